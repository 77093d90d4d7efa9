/*
 * Checks how a single step of a land, air or sea mover is judged, and how partial verdicts combine
 * into one. The land cases are data: each gets its own rig, edits the hex values, makes the world,
 * places units, builds the mover's context and only then adjusts that context. This order matters,
 * because units need a world and the context reads the mover's components when it is built.
 * stepResult judges a mover together with what stands on the map, while terrainStepResult takes a
 * type and two hexes and no mover.
 */
#include "game/components/BridgeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "tests/game/gamerules/MovementRig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gamerules::combineStepResults;
using gamerules::MoverContext;
using gamerules::StepNote;
using gamerules::StepResult;
using rulestest::HexValues;
using rulestest::MovementRig;
using rulestest::sideText;

constexpr StepResult B = StepResult::Blocked;
constexpr StepResult E = StepResult::Enter;
constexpr StepResult S = StepResult::EnterAndStop;
constexpr StepResult P = StepResult::PassThrough;

TEST(CombineStepResults, BlockedAbsorbsEnterIsNeutralAndStopContradictsPass)
{
  // Rows are the first argument and columns the second, both in the numeric order B, E, S, P. Row
  // 1 repeats the column order because Enter changes nothing. table[2][3] is Blocked: one verdict
  // makes the mover stop in the hex, the other forbids stopping there. The table is symmetric, so
  // the order of the arguments does not matter for these four values.
  const StepResult table[4][4] = {{B, B, B, B}, {B, E, S, P}, {B, S, S, B}, {B, P, B, P}};
  for (int a = 0; a < 4; ++a)
  {
    for (int b = 0; b < 4; ++b)
    {
      EXPECT_EQ(combineStepResults(static_cast<StepResult>(a), static_cast<StepResult>(b)), table[a][b])
          << a << ", " << b;
    }
  }
  // Starts at 1 because Blocked as the first value has its own check below. An unknown second
  // value is handed back as it is: Enter with 7 gives 7.
  for (int a = 1; a < 4; ++a)
  {
    EXPECT_EQ(combineStepResults(static_cast<StepResult>(a), static_cast<StepResult>(7)),
              static_cast<StepResult>(7));
  }
  // With unknown values the order counts: 9 before S gives S, while S before 7 gave 7 above.
  EXPECT_EQ(combineStepResults(static_cast<StepResult>(9), S), S);
  // Blocked stays final even against a value outside the four; any unknown first value gives way.
  EXPECT_EQ(combineStepResults(B, static_cast<StepResult>(7)), B);
  for (int b = 0; b < 4; ++b)
  {
    EXPECT_EQ(combineStepResults(static_cast<StepResult>(-1), static_cast<StepResult>(b)),
              static_cast<StepResult>(b))
        << b;
  }
}

// The land step from hex 14 (column 2, row 2) to its right-hand neighbour 15 on a 6 x 6 map, unless
// the case moves the ends.
struct LandCase
{
  const char* name;
  StepResult expected;
  StepNote note = StepNote::None;
  // JSON members added to the mod's "set" object, written without a leading comma.
  std::string extraSet = {};
  // Edits the 36 hex values before the world is made from them; null keeps the defaults.
  std::function<void(std::vector<HexValues>&)> map = nullptr;
  // Makes the mover (and whatever else the case needs) and returns it.
  std::function<uint32_t(MovementRig&)> units = nullptr;
  // Runs after the context is built, for fields such as loadable, purpose and zoneOfControlRule
  // that context() does not fill in.
  std::function<void(MoverContext&)> tweak = nullptr;
  // Either end may lie off the map; the cases use -1 and 999 for that.
  int32_t from = 14;
  int32_t to = 15;
};

// Hexes are numbered row * 6 + column, so 14, 15 and 16 lie side by side in row 2. Hex 16 touches
// the target but not the origin, so a zone claimed from there covers the target alone.
constexpr int32_t F = 14;
constexpr int32_t TARGET_HEX = 15;
constexpr int32_t BEYOND_TARGET_HEX = 16;

// Movers in the land cases belong to side 1 and enemies to side 2.
uint32_t foot(MovementRig& rig)
{
  return rig.unit(F, 1, "foot");
}

// The direction uses the same numbers as a step's direction, where 1 leads from hex 14 to hex 15.
uint32_t bridge(MovementRig& rig, int32_t hex, uint32_t direction)
{
  const uint32_t id = rig.rules.entityInHex(hex);
  rig.rules.add<components::BridgeComponent>(id).direction = direction;
  return id;
}

// Call this on a mover before its context is built, since context() looks up the quality component
// at that moment.
void makeLeader(MovementRig& rig, uint32_t id)
{
  rig.rules.add<components::QualityComponent>(id).leader = true;
}

// A friendly transport in TARGET_HEX with one free place, itself of a type that ends a move.
void transport(MovementRig& rig)
{
  // The camp type ends a foot unit's move whether or not it loads, so only the note tells loading
  // from merely stopping there.
  const uint32_t id = rig.unit(TARGET_HEX, 1, "camp");
  auto& links = rig.rules.add<components::ChildLinksComponent>(id);
  links.transport = true;
  links.links.push_back({0xFFFFFFFF, -1, {0.0f, 1.0f}, false});
}

std::vector<LandCase> landCases()
{
  // Values are given in field order and omitted ones keep their defaults, so a case that needs
  // only a later field has to fill the earlier ones with None, "" or nullptr.
  return {
      {"open ground", E},
      {"water", B, StepNote::None, "", [](auto& h) { h[TARGET_HEX].terrain = rulestest::WATER; }},
      {"a bridge along the step", E, StepNote::None, "",
       [](auto& h) { h[TARGET_HEX].terrain = rulestest::WATER; },
       [](MovementRig& rig)
       {
         // The bridge's direction equals the step's, 1, which lifts the block that water alone
         // gives.
         bridge(rig, TARGET_HEX, 1);
         return foot(rig);
       }},
      {"a bridge across the step", B, StepNote::None, "",
       [](auto& h) { h[TARGET_HEX].terrain = rulestest::WATER; },
       [](MovementRig& rig)
       {
         // Direction 0 differs from the step's 1, so the bridge does not help and the water still
         // blocks.
         bridge(rig, TARGET_HEX, 0);
         return foot(rig);
       }},
      {"leaving a bridge along it", E, StepNote::None, "", [](auto& h) { h[F].terrain = rulestest::WATER; },
       [](MovementRig& rig)
       {
         // Here the water is under the mover. The bridge in the hex being left is held to the same
         // test of direction.
         bridge(rig, F, 1);
         return foot(rig);
       }},
      {"leaving a bridge across it", B, StepNote::None, "", [](auto& h) { h[F].terrain = rulestest::WATER; },
       [](MovementRig& rig)
       {
         bridge(rig, F, 2);
         return foot(rig);
       }},
      {"leaving a stream hex", S, StepNote::None, "",
       [](auto& h) {
         // The step crosses side 1, not side 3. A stream counts for its whole hex, so leaving the
         // hex ends the move although the stream's side is not crossed.
         h[F].sides = sideText({{3, rulestest::STREAM}});
       }},
      {"leaving a stream hex along its bridge", E, StepNote::None, "",
       [](auto& h) {
         h[F].sides = sideText({{3, rulestest::STREAM}});
       },
       [](MovementRig& rig)
       {
         // The bridge along the step removes the stop that the same stream causes in the case
         // above.
         bridge(rig, F, 1);
         return foot(rig);
       }},
      {"entering a stream hex", S, StepNote::None, "",
       [](auto& h) {
         h[TARGET_HEX].sides = sideText({{0, rulestest::STREAM}});
       }},
      {"a wall on the border", B, StepNote::None, "",
       [](auto& h) {
         // Side 1 of hex 14 is the border that the step crosses.
         h[F].sides = sideText({{1, rulestest::WALL}});
       }},
      {"a wall on the far side of the target", B, StepNote::None, "",
       [](auto& h) {
         // Opposite sides differ by 3, so side 4 of hex 15 is the same border as side 1 of hex 14.
         // A wall blocks whichever of the two hexes it is recorded on.
         h[TARGET_HEX].sides = sideText({{4, rulestest::WALL}});
       }},
      {"a wall elsewhere", E, StepNote::None, "",
       [](auto& h) {
         // Unlike a stream, a wall counts only on the side that is crossed.
         h[F].sides = sideText({{3, rulestest::WALL}});
       }},
      {"marsh ends the move", S, StepNote::None, "",
       [](auto& h) { h[TARGET_HEX].secondary = rulestest::MARSH; }},
      {"impassable ground", B, StepNote::None, "",
       [](auto& h) { h[TARGET_HEX].secondary = rulestest::IMPASSABLE_GROUND; }},
      {"uphill without the hill rule", E, StepNote::None, "", [](auto& h) { h[TARGET_HEX].elevation = 1; }},
      {"uphill ends the move", S, StepNote::None, R"("hillsEndMovement": true)",
       [](auto& h) { h[TARGET_HEX].elevation = 1; }},
      {"downhill goes on", E, StepNote::None, R"("hillsEndMovement": true)",
       [](auto& h) { h[F].elevation = 1; }},
      {"an impassable hill stays blocked", B, StepNote::None, R"("hillsEndMovement": true)",
       [](auto& h)
       {
         // The climb alone would give EnterAndStop; Blocked has to win when the two are combined.
         h[TARGET_HEX].elevation = 1;
         h[TARGET_HEX].secondary = rulestest::IMPASSABLE_GROUND;
       }},
      {"a wall up a hill stays blocked", B, StepNote::None, R"("hillsEndMovement": true)",
       [](auto& h)
       {
         h[TARGET_HEX].elevation = 1;
         h[F].sides = sideText({{1, rulestest::WALL}});
       }},
      {"an enemy unit", B, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // By type alone foot may enter a hex with foot, so the block comes from the occupant
         // being on another side.
         rig.unit(TARGET_HEX, 2, "foot");
         return foot(rig);
       }},
      {"a friendly unit", E, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         rig.unit(TARGET_HEX, 1, "foot");
         return foot(rig);
       }},
      {"horse may only pass horse", P, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // The horse type lists horse under movingCannotStop, so the mover may cross the hex but
         // not end there.
         rig.unit(TARGET_HEX, 1, "horse");
         return rig.unit(F, 1, "horse");
       }},
      {"a camp ends the move", S, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // An object has no side, so its interpenetration type alone decides the result.
         rig.object(TARGET_HEX, "camp");
         return foot(rig);
       }},
      {"an enemy leader blocks", B, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         makeLeader(rig, rig.unit(TARGET_HEX, 2, "foot"));
         return foot(rig);
       }},
      {"an enemy leader does not block under action points", E, StepNote::None, R"("actionPoints": true)",
       nullptr,
       [](MovementRig& rig)
       {
         // Same placing as the case above; only the actionPoints setting turns Blocked into Enter.
         makeLeader(rig, rig.unit(TARGET_HEX, 2, "foot"));
         return foot(rig);
       }},
      {"an enemy zone may not be entered", B, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // The last argument gives the enemy a zone, which reaches hex 15 but not hex 14. With the
         // context's default rule, entering it is forbidden.
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", true);
         return foot(rig);
       }},
      {"an enemy zone ends the move under rule 1", S, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", true);
         return foot(rig);
       },
       [](MoverContext& c) { c.zoneOfControlRule = 1; }},
      {"leaving an enemy zone ends the move under rule 1", S, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // Hex 13 touches 14 but not 15, so only the origin lies in the zone and the stop comes
         // from leaving it.
         rig.unit(13, 2, "foot", true);
         return foot(rig);
       },
       [](MoverContext& c) { c.zoneOfControlRule = 1; }},
      {"a unit without a zone claims none", E, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", false);
         return foot(rig);
       }},
      {"a charge ends in an enemy zone", S, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // The same placing blocks an ordinary move under the default rule; a charge, purpose 1,
         // may enter the zone and has to stop there.
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", true);
         return foot(rig);
       },
       [](MoverContext& c) { c.purpose = 1; }},
      {"a charge only passes open ground", P, StepNote::None, "", nullptr, nullptr,
       [](MoverContext& c) { c.purpose = 1; }},
      {"a charge may end next to an enemy without a zone", E, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // An enemy next to the target changes a charge's PassThrough into Enter even without a
         // zone; with a zone it becomes EnterAndStop.
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", false);
         return foot(rig);
       },
       [](MoverContext& c) { c.purpose = 1; }},
      {"loading into a transport", S, StepNote::Load, "", nullptr,
       [](MovementRig& rig)
       {
         transport(rig);
         return foot(rig);
       },
       [](MoverContext& c) { c.loadable = true; }},
      {"a unit that may not load stays out", S, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         // Without loadable the note stays None, but the camp type still ends the move.
         transport(rig);
         return foot(rig);
       }},
      {"a charge that would end by loading", B, StepNote::Load, "", nullptr,
       [](MovementRig& rig)
       {
         // The target holds the transport and also lies in the zone of the enemy in hex 16. The
         // note says Load although the step is refused, so a note does not by itself mean that the
         // step is allowed.
         transport(rig);
         rig.unit(BEYOND_TARGET_HEX, 2, "foot", true);
         return foot(rig);
       },
       [](MoverContext& c)
       {
         c.loadable = true;
         c.purpose = 1;
       }},
      {"a leader joins a unit with a leader variant", E, StepNote::JoinLeader, "", nullptr,
       [](MovementRig& rig)
       {
         // Joining depends on a line-leader blueprint existing beside line. Without it, a friendly
         // foot unit in the target gives Enter with no note.
         rig.rules.bundle.write("data/blueprints/line.json", R"({"components": {}})");
         rig.rules.bundle.write("data/blueprints/line-leader.json", R"({"components": {}})");
         const uint32_t line = rig.unit(TARGET_HEX, 1, "foot");
         rig.rules.store.setBlueprint(line, rig.blueprints.getBlueprint("line", true));
         const uint32_t mover = foot(rig);
         makeLeader(rig, mover);
         return mover;
       }},
      {"no joining where a leader is already", P, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         rig.rules.bundle.write("data/blueprints/line.json", R"({"components": {}})");
         rig.rules.bundle.write("data/blueprints/line-leader.json", R"({"components": {}})");
         const uint32_t line = rig.unit(TARGET_HEX, 1, "foot");
         rig.rules.store.setBlueprint(line, rig.blueprints.getBlueprint("line", true));
         // This second unit in the target is already a leader, so the note stays None and the
         // result drops from Enter to PassThrough.
         makeLeader(rig, rig.unit(TARGET_HEX, 1, "foot"));
         const uint32_t mover = foot(rig);
         makeLeader(rig, mover);
         return mover;
       }},
      {"placed without an origin", E, StepNote::None, "", nullptr, nullptr, nullptr, -1, TARGET_HEX},
      {"an origin beyond the map counts as none", E, StepNote::None, "", nullptr, nullptr, nullptr, 999,
       TARGET_HEX},
      {"a target beyond the map", B, StepNote::None, "", nullptr, nullptr, nullptr, F, 999},
      {"a large unit at the map's edge", B, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         const uint32_t mover = rig.unit(16, 1, "foot");
         // 63 sets six bits, one for each neighbour. Hex 17 is the last column of row 2, so its
         // right-hand neighbour would lie off the map.
         rig.rules.get<components::ObstructionComponent>(mover, components::Obstruction)->neighbourMask = 63;
         return mover;
       },
       nullptr, 16, 17},
      {"a large unit away from the edge", E, StepNote::None, "", nullptr,
       [](MovementRig& rig)
       {
         const uint32_t mover = rig.unit(F, 1, "foot");
         // The neighbours of hex 15 are 9, 10, 14, 16, 21 and 22, which are all on the map.
         rig.rules.get<components::ObstructionComponent>(mover, components::Obstruction)->neighbourMask = 63;
         return mover;
       }},
  };
}

TEST(LandMovementAbility, StepCases)
{
  for (const LandCase& c : landCases())
  {
    // A new rig for each case keeps units, blueprints and mod settings from reaching the next one.
    MovementRig rig(c.extraSet);
    std::vector<HexValues> hexes(36);
    if (c.map)
    {
      c.map(hexes);
    }
    // Has to come before any unit is placed, because a side's visibility list is sized from the
    // world's hex count.
    rig.rules.makeWorld(6, 6, hexes);
    // A case without its own units gets a foot unit at the origin, or in hex 0 when the origin is
    // off the map, so that the mover always stands in a real hex.
    const uint32_t mover =
        c.units ? c.units(rig) : rig.unit(c.from >= 0 && c.from < 36 ? c.from : 0, 1, "foot");
    MoverContext context = rig.context(mover, c.from, c.to);
    if (c.tweak)
    {
      c.tweak(context);
    }
    // No case expects Merge, so a matching note proves that stepResult wrote it, None included.
    StepNote note = StepNote::Merge;
    EXPECT_EQ(rig.land.stepResult(context, note), c.expected) << c.name;
    EXPECT_EQ(note, c.note) << c.name;
  }
}

TEST(LandMovementAbility, HiddenOccupantsCountOnlyWhenTheSideCanKnowThem)
{
  MovementRig rig;
  rig.rules.makeWorld(6, 6);
  rig.object(TARGET_HEX, "camp");
  const uint32_t mover = foot(rig);
  MoverContext context = rig.context(mover, F, TARGET_HEX);
  // Nothing has been marked visible yet, so under fog the camp must not affect the result and
  // thereby give itself away.
  context.fog = true;
  StepNote note;
  EXPECT_EQ(rig.land.stepResult(context, note), E) << "a camp in a hex the side cannot see";
  // The context points to this same side record, so the change takes effect without building a new
  // context.
  rig.sideRecord(1).visibleHexes[TARGET_HEX] = true;
  EXPECT_EQ(rig.land.stepResult(context, note), S) << "once the hex is seen";
  rig.sideRecord(1).visibleHexes[TARGET_HEX] = false;
  context.fog = false;
  EXPECT_EQ(rig.land.stepResult(context, note), S) << "without fog everything counts";
}

TEST(LandMovementAbility, TerrainStepIgnoresUnitsButNotStaticObstaclesOrMinefields)
{
  MovementRig rig;
  std::vector<HexValues> hexes(36);
  hexes[16].secondary = rulestest::MARSH;
  hexes[17].terrain = rulestest::WATER;
  rig.rules.makeWorld(6, 6, hexes);
  rig.unit(TARGET_HEX, 2, "foot");
  // No context is built in this test, so the world has to be handed to moveInfo here.
  rig.moveInfo.setWorld(rig.rules.world.get());
  // This local is the interpenetration type and hides the foot() helper inside the test.
  const auto* foot = rig.type("foot");
  const staticmodel::World& world = *rig.rules.world;
  EXPECT_EQ(rig.land.terrainStepResult(foot, F, TARGET_HEX, world, false, nullptr), E)
      << "units do not count";
  EXPECT_EQ(rig.land.terrainStepResult(foot, TARGET_HEX, 16, world, false, nullptr), S) << "marsh";
  EXPECT_EQ(rig.land.terrainStepResult(foot, 16, 17, world, false, nullptr), B) << "water";
  EXPECT_EQ(rig.land.terrainStepResult(foot, 8, 9, world, false, nullptr), E);
  // Repeats the step from 8 to 9 that was free a moment ago. The refresh comes after the wall is
  // placed and before the query, so that moveInfo takes account of the new object.
  rig.object(9, "wall");
  rig.moveInfo.refresh();
  EXPECT_EQ(rig.land.terrainStepResult(foot, 8, 9, world, false, nullptr), B) << "a static wall";
  // There is no origin, and hex 0 is a corner, so a large unit would hang over the edge.
  EXPECT_EQ(rig.land.terrainStepResult(foot, -1, 0, world, true, nullptr), B) << "a large unit at the edge";
}

TEST(AirMovementAbility, FliesOverWhatItMayNotStopOn)
{
  MovementRig rig;
  std::vector<HexValues> hexes(36);
  hexes[15].terrain = rulestest::WATER;
  hexes[16].terrain = rulestest::BLOCKED;
  hexes[17].terrain = rulestest::CLIFF;
  rig.rules.makeWorld(6, 6, hexes);
  // An empty type name leaves the plane without an interpenetration type, which is why the wall in
  // hex 8 does not matter in the first round of cases.
  const uint32_t plane = rig.unit(14, 1, "");
  rig.object(8, "wall");
  rig.rules.add<components::StaticDrawComponent>(rig.object(9, "camp"));
  const struct
  {
    int32_t to;
    StepResult expected;
    const char* why;
  } cases[] = {{13, E, "open ground"},
               {15, P, "water"},
               {16, B, "blocked"},
               {17, P, "a cliff"},
               {8, E, "a wall, for a plane without a type"}};
  for (const auto& c : cases)
  {
    StepNote note;
    EXPECT_EQ(rig.air.stepResult(rig.context(plane, 14, c.to), note), c.expected) << c.why;
  }
  // Each check below builds its own context, so the new type is picked up. The wall now forbids
  // stopping, the camp ends the move, and water changes from PassThrough to Enter.
  rig.rules.get<components::ObstructionComponent>(plane, components::Obstruction)->interpenetrationType =
      rig.type("horse");
  StepNote note;
  EXPECT_EQ(rig.air.stepResult(rig.context(plane, 14, 8), note), P) << "a wall it may not stop on";
  EXPECT_EQ(rig.air.stepResult(rig.context(plane, 14, 9), note), S) << "a camp";
  EXPECT_EQ(rig.air.stepResult(rig.context(plane, 14, 15), note), E) << "water, for a plane with a type";
  // Hex 16 blocks in stepResult above, but the terrain query for air still answers Enter.
  EXPECT_EQ(rig.air.terrainStepResult(nullptr, 14, 16, *rig.rules.world, false, nullptr), E);
}

TEST(SeaMovementAbility, WaterOnlyAndNeverIntoALivingUnit)
{
  MovementRig rig;
  std::vector<HexValues> hexes(36);
  for (HexValues& hex : hexes)
  {
    hex.terrain = rulestest::WATER;
  }
  hexes[20].terrain = 0;                              // land beside hex 14's neighbours
  hexes[26].secondary = rulestest::IMPASSABLE_GROUND; // reefs
  rig.rules.makeWorld(6, 6, hexes);
  const uint32_t ship = rig.unit(14, 1, "foot");
  rig.unit(8, 2, "foot");
  const uint32_t wreck = rig.unit(9, 2, "foot");
  // No strength left makes this unit a wreck, which a ship may enter; the unit in hex 8 keeps its
  // strength of 1 and blocks.
  rig.rules.get<components::HitPointsComponent>(wreck, components::HitPoints)->current = 0;
  const struct
  {
    int32_t to;
    StepResult expected;
    const char* why;
  } cases[] = {
      {13, E, "open water"}, {20, B, "land"}, {26, B, "reefs"}, {8, B, "a living unit"}, {9, E, "a wreck"}};
  for (const auto& c : cases)
  {
    StepNote note;
    EXPECT_EQ(rig.sea.stepResult(rig.context(ship, 14, c.to), note), c.expected) << c.why;
  }

  // A transport keeps off the shore: hex 13 lies next to the land at 20, hex 15 does not.
  auto& links = rig.rules.add<components::ChildLinksComponent>(ship);
  links.transport = true;
  MoverContext context = rig.context(ship, 14, 13);
  // context() does not fill in childLinks, so the shore rule applies only where a test sets it.
  context.childLinks = &links;
  StepNote note;
  EXPECT_EQ(rig.sea.stepResult(context, note), B);
  context = rig.context(ship, 14, 15);
  context.childLinks = &links;
  EXPECT_EQ(rig.sea.stepResult(context, note), E);
  EXPECT_EQ(rig.sea.terrainStepResult(nullptr, 14, 13, *rig.rules.world, false, &links), B);
  EXPECT_EQ(rig.sea.terrainStepResult(nullptr, 14, 15, *rig.rules.world, false, &links), E);
  EXPECT_EQ(rig.sea.terrainStepResult(nullptr, 14, 20, *rig.rules.world, false, nullptr), B);

  // A large ship's covered neighbours, counted from the step's direction: bit i is direction + i.
  context = rig.context(ship, 13, 14);
  // The step from 13 to 14 has direction 1, so bit 0 means direction 1 as seen from the target.
  // The ship itself stays in hex 14; context() takes the two ends as given.
  context.neighbourMask = 1;
  EXPECT_EQ(rig.sea.stepResult(context, note), E) << "ahead of 14 lies 15, water";
  // Bit 4 means direction 1 + 4 = 5, up-left.
  context.neighbourMask = 1 << 4;
  EXPECT_EQ(rig.sea.stepResult(context, note), E) << "up-left of 14 lies 20, land, but not cliff";
  context = rig.context(ship, 13, 12);
  // The step now runs left, direction 4, so the same bit 0 points to the other side, beyond column
  // 0.
  context.neighbourMask = 1;
  EXPECT_EQ(rig.sea.stepResult(context, note), B) << "ahead of 12 lies the map's edge";
  context = rig.context(ship, 13, 14);
  // Bit 2 means direction 3, hex 8. A living unit blocks a step into its own hex, but under a
  // covered neighbour it only forbids stopping.
  context.neighbourMask = 1 << 2;
  EXPECT_EQ(rig.sea.stepResult(context, note), P) << "down-left of 14 lies 8, a living unit: pass only";
  context.neighbourMask = 1 << 1;
  EXPECT_EQ(rig.sea.stepResult(context, note), E) << "down-right of 14 lies 9, a wreck";
}

} // namespace
