#!/usr/bin/env python3
"""Writes the large sample battle (bundle/data/scenarios/pack-battles/marchfeld): a 60x40 map with a
river crossed by three bridges and two fords, a ridge with a windmill hill, woods, marsh and fields,
six villages and farms held as control points, and two armies of over 100 units each with reserves that
the scenario script brings on. Run it again after changing it; the output is deterministic."""

import base64
import json
import os
import sys

COLS, ROWS = 60, 40
WIDTH = 1.1547005  # column centres 2/sqrt(3) apart; odd rows shifted half a column to smaller x
SIDE_TYPES = 12
ROAD, EDGE_RIVER = 0, 10
OPEN, BEACH, WATER = 0, 1, 2
LIGHT_WOODS, DENSE_WOODS, MARSH, FIELDS = 1, 2, 3, 7

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "bundle", "data", "scenarios",
                   "pack-battles", "marchfeld")


def index(col, row):
    return row * COLS + col


def centre(col, row):
    return [round(col * WIDTH - (WIDTH / 2 if row % 2 else 0.0), 4), float(row), 0.0]


def neighbours(col, row):
    """The hexes around (col, row) that lie on the map."""
    shift = 0 if row % 2 == 0 else -1
    cand = [(col + 1 + shift, row + 1), (col + 1, row), (col + 1 + shift, row - 1), (col + shift, row - 1),
            (col - 1, row), (col + shift, row + 1)]
    return [(c, r) for c, r in cand if 0 <= c < COLS and 0 <= r < ROWS]


def disc(col, row, radius):
    seen = {(col, row)}
    edge = [(col, row)]
    for _ in range(radius):
        nxt = []
        for c, r in edge:
            for n in neighbours(c, r):
                if n not in seen:
                    seen.add(n)
                    nxt.append(n)
        edge = nxt
    return sorted(seen, key=lambda h: index(*h))


class Map:
    def __init__(self):
        self.hexes = [dict() for _ in range(COLS * ROWS)]
        self.sides = [set() for _ in range(COLS * ROWS)]

    def set(self, col, row, **fields):
        if 0 <= col < COLS and 0 <= row < ROWS:
            self.hexes[index(col, row)].update(fields)

    def get(self, col, row, key, default=0):
        return self.hexes[index(col, row)].get(key, default)

    def side(self, col, row, direction, kind):
        self.sides[index(col, row)].add(direction * SIDE_TYPES + kind)

    def written(self):
        out = []
        for i, fields in enumerate(self.hexes):
            h = {k: v for k, v in fields.items() if v}
            if self.sides[i]:
                bits = bytearray(SIDE_TYPES * 6 // 8)
                for k in self.sides[i]:
                    bits[k // 8] |= 1 << (k % 8)
                h["s"] = base64.b64encode(bytes(bits)).decode()
            out.append(h)
        return out


# The river: one hex wide, wandering between columns 26 and 29; each row's hex touches the next.
RIVER = {}
col = 27
for row in range(ROWS):
    RIVER[row] = col
    wander = [0, 0, 1, 0, -1, 0, 0, 1, 0, 0, -1, 0][row % 12]
    if row % 2 == 0:
        col = max(26, min(29, col + max(0, wander)))  # an even row's next neighbours: cols c, c+1
    else:
        col = max(26, min(29, col + min(0, wander)))  # an odd row's next neighbours: cols c-1, c

ROAD_ROWS = [8, 20, 32]
FORD_ROWS = [14, 26]

# Control points: name, column, row, first holder.
POINTS = [
    ("north-village", 33, 8, 1),
    ("centre-village", 34, 20, 1),
    ("south-village", 33, 32, 1),
    ("windmill-hill", 42, 14, 1),
    ("west-farm", 14, 14, 0),
    ("west-village", 14, 26, 0),
]

# The buildings and orchards: a farmhouse on every village's point, an orchard beside it, a church
# in the two largest villages, and the windmill on its hill.
STATIC_ITEMS = [("windmill", 42, 14)]
for _name, _c, _r, _ in POINTS:
    if _name != "windmill-hill":
        STATIC_ITEMS += [("farmhouse", _c, _r), ("orchard", _c - 1, _r + 1)]
STATIC_ITEMS += [("church", 32, 21), ("church", 15, 27)]

# Every French brigade leaves a battalion behind, and light woods cover the Allied front line
# (build_map): with both armies whole and that line in the open, the French carried the field in nine
# battles of ten at every difficulty.
FRENCH_SHORT_BRIGADES = tuple(range(8))

# The brigades whose second line counter-charges at any odds (those before the northern village, the
# windmill hill and the centre village); the southern two keep the computer's own caution. A careful
# battalion only takes a close fight it expects to win, which the computer always keeps to at Hard,
# nine times in ten at Standard and never at Casual, so careful Allies make Hard the harder for the
# French by far: with every Allied line careful the French won one battle of thirty at Hard and five at
# Standard (eleven at Casual), with every second line counter-charging sixteen at Hard and twelve at
# Standard.
ALLIED_COUNTER_CHARGING_BRIGADES = (0, 1, 2, 3, 4, 5)


def allied_line(brigade):
    """The two columns an Allied brigade stands on: back from the river where it bends east."""
    front = max(35, RIVER[5 * brigade] + 4)
    return [front, front + 1]


def build_map():
    m = Map()
    # The ridge east of the river, with the windmill hill on it; a low rise in the west.
    for row in range(3, 38):
        for col in range(38, 47):
            m.set(col, row, e=1)
    for c, r in disc(42, 14, 2):
        m.set(c, r, e=2)
    for c, r in disc(42, 26, 1):
        m.set(c, r, e=2)
    for row in range(16, 23):
        for col in range(4, 8):
            m.set(col, row, e=1)
    # Woods, marsh along the river, fields around the villages.
    for c, r in disc(20, 4, 2) + disc(9, 33, 2) + disc(50, 8, 2) + disc(48, 30, 1):
        m.set(c, r, t2=LIGHT_WOODS)
    for c, r in disc(38, 25, 1) + disc(21, 36, 1):
        m.set(c, r, t2=DENSE_WOODS)
    for row in (2, 3, 17, 18, 35, 36):
        m.set(RIVER[row] + 1, row, t2=MARSH)
    # Static items bring their own secondary terrain, so the fields leave their hexes alone.
    taken = {(c, r) for _, c, r in STATIC_ITEMS}
    for name, c0, r0, _ in POINTS:
        for c, r in disc(c0, r0, 2):
            if (c, r) not in taken and (c, r) != (c0, r0) and m.get(c, r, "t2") == 0:
                m.set(c, r, t2=FIELDS)
    # The river, its fords, and the roads that cross it on bridges.
    for row, col in RIVER.items():
        m.set(col, row, t=WATER, t2=0)
        if row in FORD_ROWS:
            m.set(col, row, t=BEACH)
    for row in ROAD_ROWS:
        for col in range(COLS):
            if col > 0:
                m.side(col, row, 4, ROAD)
            if col < COLS - 1:
                m.side(col, row, 1, ROAD)
            if m.get(col, row, "t2") in (DENSE_WOODS, MARSH):
                m.set(col, row, t2=0)
    # Light woods along the Allied front line wherever it stands in the open: the French cross the
    # river into a line with cover rather than a bare one.
    for brigade in range(8):
        col = allied_line(brigade)[0]
        for row in range(5 * brigade, 5 * brigade + 5):
            if m.get(col, row, "t") == OPEN and m.get(col, row, "t2") == 0 and (col, row) not in taken:
                m.set(col, row, t2=LIGHT_WOODS)
    return m


def world(m):
    areas = {}
    for name, c, r, _ in POINTS:
        areas[name] = [index(*h) for h in disc(c, r, 1)]
    areas["french-reserve"] = [index(c, r) for r in range(ROWS) for c in (0, 1)]
    areas["allied-reserve"] = [index(c, r) for r in range(ROWS) for c in (58, 59)]
    areas["east-bank"] = [index(c, r) for r in range(ROWS) for c in range(COLS) if c > RIVER[r]]
    statics = [{"spec": spec, "pos": centre(c, r)} for spec, c, r in STATIC_ITEMS]
    return {
        "humanfirst": True,
        "map": {"cols": COLS, "rows": ROWS, "hsttc": SIDE_TYPES, "saf": 0, "baseterrain": "open",
                "hexes": m.written()},
        "staticitems": statics,
        "areas": areas,
    }


# Brigades by the rows they stand on, and the point each one makes for.
BRIGADE_GOALS = ["north-village", "north-village", "windmill-hill", "windmill-hill", "centre-village",
                 "centre-village", "south-village", "south-village"]


def ai_for(side, goal, counter_charges=False):
    """The French storm the far bank at any odds: a careful attacker trades fire with the Allies in
    their villages until their army breaks, which leaves a defender who plays as well no chance. The
    Allied battalions that counter-charge (ALLIED_COUNTER_CHARGING_BRIGADES) take the same stance."""
    ai = {"da": goal}
    if side == 0 or counter_charges:
        ai["s"] = "Fanatical"
    return ai


def army(side, first_id):
    code = "fr" if side == 0 else "br"
    face = [1, 0] if side == 0 else [-1, 0]
    line, horse = (f"{code}-line-infantry", "fr-hussars" if side == 0 else "br-light-dragoons")
    foot_cols = (9, 10) if side == 0 else (35, 36)
    gun_col = 11 if side == 0 else 34
    horse_col = 6 if side == 0 else 47
    entities = []
    next_id = first_id

    def add(blueprint, col, row, goal, counter_charges=False):
        nonlocal next_id
        entity = {"blueprint": blueprint, "pos": centre(col, row), "face": face}
        if goal is not None:
            entity["ai"] = ai_for(side, goal, counter_charges)
        entities.append((next_id, entity))
        next_id += 1

    for brigade, goal in enumerate(BRIGADE_GOALS):
        rows = range(5 * brigade, 5 * brigade + 5)
        cols = list(foot_cols) if side == 0 else allied_line(brigade)
        add(f"{code}-general", cols[0], rows[2], goal)
        for row in rows:
            for col in cols:
                if side == 0 and brigade in FRENCH_SHORT_BRIGADES and row == rows[-1] and col == cols[0]:
                    next_id += 1  # its id stays unused, so every other unit keeps its own
                    continue
                second_line = side == 1 and col == cols[1]
                add(line, col, row, goal, second_line and brigade in ALLIED_COUNTER_CHARGING_BRIGADES)
    for k in range(10):
        row = 2 + 4 * k
        col = gun_col if side == 0 else max(gun_col, RIVER[row] + 3)
        add(f"{code}-foot-battery", col, row, BRIGADE_GOALS[row // 5])
    for k in range(12):
        row = 1 + 3 * k + (k // 6)
        add(horse, horse_col, row, BRIGADE_GOALS[min(7, row // 5)])
    if side == 0:
        # The French train: a supply wagon carrying the grenadier battalion.
        wagon_id = next_id
        add("fr-supply-wagon", 7, 20, None)
        entities[-1][1]["chil"] = {"tr": True, "trs": "supply-wagon", "l": [{"e": next_id, "p": False}]}
        add("fr-line-infantry_grenadiers", 7, 20, None)
        entities[-1][1]["parl"] = wagon_id
    return entities


def check_placement(m, entities):
    """No unit may start in the river or in a church."""
    blocked = {(c, r) for spec, c, r in STATIC_ITEMS if spec == "church"}
    blocked |= {(c, r) for r, c in RIVER.items() if r not in FORD_ROWS}
    for entity_id, entity in entities:
        x, y = entity["pos"][0], int(entity["pos"][1])
        c = round((x + (WIDTH / 2 if y % 2 else 0.0)) / WIDTH)
        assert (c, y) not in blocked, f"entity {entity_id} stands on a blocked hex {c},{y}"


def state():
    entities = [0, {"side": {"code": "fr", "aid": "Standard"}}, 1, {"side": {"code": "br", "aid": "Standard"}},
                {"tc": {"gt": 1, "ps": 0, "st": 0}, "scr": {}, "bt": {"t": "turn"}}]
    armies = army(0, 100) + army(1, 300)
    check_placement(build_map(), armies)
    for entity_id, entity in armies:
        entities += [entity_id, entity]
    point_id = 500
    for name, c, r, holder in POINTS:
        entities += [point_id, {"cp": {"nwv": False}, "al": {"s": holder}, "pos": centre(c, r), "vp": {"v": 1.0}}]
        point_id += 1
    bridge_id = 520
    for row in ROAD_ROWS:
        entities += [bridge_id, {"brid": 1, "pos": centre(RIVER[row], row)}]
        bridge_id += 1
    spawnable = {
        "french-reserve": {"blueprint": "fr-line-infantry", "ai": ai_for(0, "centre-village"),
                           "pos": centre(0, 20), "face": [1, 0]},
        "allied-reserve": {"blueprint": "br-line-infantry", "ai": {"da": "windmill-hill"},
                           "pos": centre(59, 20), "face": [-1, 0]},
    }
    return {
        "title": "The Battle of the Marchfeld",
        "desc": [
            {"for": 0, "text": "Cross the Russbach and carry the villages and the windmill hill beyond it."},
            {"for": 1, "text": "Hold the villages and the windmill hill behind the Russbach until nightfall."},
        ],
        "world": "world.json",
        "script": "scenario.script",
        "aiSides": [1],
        "entities": entities,
        "spawnable": spawnable,
    }


def write(name, value):
    with open(os.path.join(OUT, name), "w") as out:
        json.dump(value, out, indent=1)
        out.write("\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write("world.json", world(build_map()))
    write("state.json", state())
    return 0


if __name__ == "__main__":
    sys.exit(main())
