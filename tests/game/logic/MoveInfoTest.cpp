/*
 * Checks the movement rules that depend on a unit's surroundings: zones of control, static
 * obstacles, movement allowances, and the formations a hex forces or admits. A shared fixture owns
 * a rig with an 8 x 8 map, an entity store and the queried move info object, and derived fixtures
 * switch rules by passing extra setting text to the rig. Tests build the map, add units and
 * objects, and change single component fields to see which one turns an answer. Zone views are
 * snapshots: removing a unit shows there after a refresh, while a side's visible hexes are read at
 * query time.
 */
#include "game/logic/MoveInfo.h"

#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/scripting/EventData.h"
#include "game/utils/InternedString.h"
#include "tests/game/gamerules/MovementRig.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace
{

using components::MorphTo;
using components::NapoleonicFormation;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// makeWorld is not called by the constructor, so that a test can supply its own hex values. It has
// to run before the helpers that dereference rig.rules.world.
class MoveInfoTest : public ::testing::Test
{
protected:
  // The text reaches the rig in the initialiser list, so a derived fixture's settings are in force
  // from the moment the rig exists.
  explicit MoveInfoTest(const std::string& extraSet = "") : rig(extraSet)
  {
    // Both factories are registered here so that they are in place before a test loads a
    // blueprint.
    rig.rules.entityFactory.addFactory(morphableFactory);
    rig.rules.entityFactory.addFactory(napoleonicFactory);
  }

  // The default gives 8 * 8 = 64 plain hexes, so valid indices run from 0 to 63 and 64 is the
  // first one off the map. A test that passes its own vector indexes it by hex.
  void makeWorld(std::vector<rulestest::HexValues> hexes = std::vector<rulestest::HexValues>(8 * 8))
  {
    rig.rules.makeWorld(8, 8, hexes);
    rig.sideRecord(1);
    rig.sideRecord(2);
  }

  // Builds and refreshes a new view on each call, so it reflects the units as they are now. The
  // returned reference lives in the fixture and dangles after the next zoneOf call, which replaces
  // the object.
  const logic::SideZoneOfControl& zoneOf(uint32_t side)
  {
    zone = std::make_unique<logic::SideZoneOfControl>(rig.rules.world.get(), side, rig.rules.store);
    zone->refresh();
    return *zone;
  }

  // Directions run from 0 to 5. getNeighbour returns null where the map ends, so a border hex
  // yields fewer than six indices.
  std::set<int32_t> neighboursOf(int32_t hex) const
  {
    std::set<int32_t> out;
    for (int32_t d = 0; d < 6; ++d)
    {
      if (const staticmodel::Hex* n = rig.rules.world->hexAt(hex)->getNeighbour(d))
      {
        out.insert(n->getIndex());
      }
    }
    return out;
  }

  // A unit in Napoleonic formation that may morph.
  uint32_t formedUnit(int32_t hex, NapoleonicFormation formation, const std::string& target = "")
  {
    const uint32_t id = rig.unit(hex, 1, "foot");
    rig.rules.add<components::NapoleonicDefenceComponent>(id).formation = formation;
    auto& morphable = rig.rules.add<components::MorphableComponent>(id);
    // With an empty target the field keeps its default value, and the unit names no blueprint to
    // morph into.
    if (!target.empty())
    {
      morphable.targetBlueprint = z2d::utils::InternedString::intern(target.c_str());
    }
    rig.rules.add<components::MobilityComponent>(id);
    return id;
  }

  // Members are destroyed in reverse order: zone, which was built from the rig's world and store,
  // goes first, and the factories registered with the rig outlive it.
  components::MorphableComponentFactory morphableFactory;
  components::NapoleonicDefenceComponentFactory napoleonicFactory;
  rulestest::MovementRig rig;
  std::unique_ptr<logic::SideZoneOfControl> zone;
};

// One unit that meets the conditions sets the baseline; the table below then breaks a single
// condition at a time.
TEST_F(MoveInfoTest, ZonesComeFromLivingGroundUnitsThatExertThem)
{
  makeWorld();
  const int32_t hex = rig.rules.at(3, 3);
  rig.unit(hex, 1, "foot", true);
  EXPECT_THAT(zoneOf(1).occupiedHexes(), ElementsAre(hex));
  EXPECT_EQ(zoneOf(1).zoneHexes(), neighboursOf(hex));
  EXPECT_TRUE(zoneOf(2).zoneHexes().empty());

  // Each entry changes one property of a unit that would otherwise exert a zone, so an empty
  // result can be traced to that property alone.
  const struct
  {
    const char* why;
    std::function<void(uint32_t)> spoil;
  } cases[] = {
      {"no zone flag", [this](uint32_t id)
       { rig.rules.get<components::HitPointsComponent>(id, components::HitPoints)->zoc = false; }},
      {"strength 0", [this](uint32_t id)
       { rig.rules.get<components::HitPointsComponent>(id, components::HitPoints)->current = 0; }},
      {"flying", [this](uint32_t id)
       { rig.rules.get<components::PositionComponent>(id, components::Position)->position.z = 0.6f; }},
      {"carried", [this](uint32_t id) { rig.rules.add<components::ParentLinkComponent>(id).parent = 5; }},
      {"off the map", [this](uint32_t id)
       { rig.rules.get<components::PositionComponent>(id, components::Position)->position.x = -9.0f; }},
  };
  for (const auto& c : cases)
  {
    // The baseline unit stands in the same hex and would still exert its zone, so the store is
    // emptied before each case.
    rig.rules.store.clear();
    makeWorld();
    // The change is made before zoneOf builds its view; a view built earlier would not show it.
    c.spoil(rig.unit(hex, 1, "foot", true));
    EXPECT_TRUE(zoneOf(1).zoneHexes().empty()) << c.why;
    // A unit that fails a condition is dropped as an occupant too, not just as the source of a
    // zone.
    EXPECT_TRUE(zoneOf(1).occupiedHexes().empty()) << c.why;
  }
}

TEST_F(MoveInfoTest, ALargeUnitOccupiesSevenHexesAndProjectsOntoTheSecondRing)
{
  makeWorld();
  const int32_t hex = rig.rules.at(3, 3);
  const uint32_t id = rig.unit(hex, 1, "foot", true);
  // 63 is 0b111111, one bit for each of the six neighbours, so the unit covers 1 + 6 = 7 hexes.
  rig.rules.get<components::ObstructionComponent>(id, components::Obstruction)->neighbourMask = 63;
  const auto& sideZone = zoneOf(1);
  std::set<int32_t> seven = neighboursOf(hex);
  seven.insert(hex);
  EXPECT_EQ(sideZone.occupiedHexes(), seven);
  // The zone starts outside the covered hexes: the ring at distance 2 has 12 hexes, and none of
  // the seven occupied ones belongs to it.
  EXPECT_EQ(sideZone.zoneHexes().size(), 12u);
  for (int32_t z : sideZone.zoneHexes())
  {
    EXPECT_EQ(rig.rules.world->hexAt(z)->distanceTo(rig.rules.world->hexAt(hex)), 2) << z;
  }
}

// Near the map's edges some neighbours are missing; every hex of the second ring that is on the map
// still belongs to the zone, whichever neighbour leads to it.
TEST_F(MoveInfoTest, ALargeUnitNearTheEdgeKeepsEverySecondRingHexOnTheMap)
{
  struct Position
  {
    int32_t column;
    int32_t row;
  };
  std::vector<Position> positions;
  for (int32_t column = 0; column < 8; ++column)
  {
    for (int32_t row = 0; row < 8; ++row)
    {
      // Columns and rows 2 to 5 are left out, 16 of the 64 hexes, because two steps from there
      // stay on the map in every direction. The other 48 positions are tried.
      const bool nearEdge = column < 2 || column > 5 || row < 2 || row > 5;
      if (nearEdge)
      {
        positions.push_back({column, row});
      }
    }
  }
  for (const Position& p : positions)
  {
    SCOPED_TRACE(::testing::Message() << "column " << p.column << ", row " << p.row);
    rig.rules.store.clear();
    makeWorld();
    const int32_t hex = rig.rules.at(p.column, p.row);
    const uint32_t id = rig.unit(hex, 1, "foot", true);
    rig.rules.get<components::ObstructionComponent>(id, components::Obstruction)->neighbourMask = 63;
    // The expected ring comes from distances over the whole map and not from neighbour links, so a
    // hex reachable through just one existing neighbour still counts.
    std::set<int32_t> ring;
    for (int32_t other = 0; other < 64; ++other)
    {
      if (rig.rules.world->hexAt(other)->distanceTo(rig.rules.world->hexAt(hex)) == 2)
      {
        ring.insert(other);
      }
    }
    EXPECT_EQ(zoneOf(1).zoneHexes(), ring);
  }
}

TEST_F(MoveInfoTest, EnemyZonesHiddenOccupantsAndOwnZones)
{
  makeWorld();
  const int32_t a = rig.rules.at(3, 3);
  const int32_t b = rig.rules.at(4, 3);
  const uint32_t ours = rig.unit(a, 1, "foot", true);
  const uint32_t theirs = rig.unit(b, 2, "foot", true);
  // Both units are placed before the world is handed over, so the zones taken at that point
  // include them.
  rig.moveInfo.setWorld(rig.rules.world.get());
  EXPECT_TRUE(rig.moveInfo.unitInEnemyZone(ours));
  EXPECT_TRUE(rig.moveInfo.unitInEnemyZone(theirs));

  // (5, 3) touches the enemy at (4, 3) but is two steps from our unit at (3, 3), so side 2 alone
  // claims it.
  const int32_t beyond = rig.rules.at(5, 3);
  EXPECT_TRUE(rig.moveInfo.hexClaimedByOther(1, beyond));
  EXPECT_FALSE(rig.moveInfo.hexClaimedByOther(2, beyond)) << "a side's own zone";
  EXPECT_FALSE(rig.moveInfo.hexInVisibleEnemyZone(1, beyond)) << "the enemy's hex is not seen";
  // What has to be seen is the hex of the unit exerting the zone, b, not the zone hex being asked
  // about. No refresh is needed for this to take effect.
  rig.sideRecord(1).visibleHexes[static_cast<std::size_t>(b)] = true;
  EXPECT_TRUE(rig.moveInfo.hexInVisibleEnemyZone(1, beyond));
  // (6, 3) is two steps from the enemy and outside its zone; the answer is true because its
  // neighbour (5, 3) lies inside.
  EXPECT_TRUE(rig.moveInfo.neighbourInEnemyZone(1, rig.rules.at(6, 3)));
  EXPECT_TRUE(rig.moveInfo.neighbourInVisibleEnemyZone(1, rig.rules.at(6, 3)));
  EXPECT_FALSE(rig.moveInfo.neighbourInEnemyZone(1, rig.rules.at(7, 7)));

  // Units and hexes off the map are in no zone, and nothing off the map is read.
  EXPECT_FALSE(rig.moveInfo.neighbourInEnemyZone(1, -1));
  EXPECT_FALSE(rig.moveInfo.neighbourInEnemyZone(1, 64));
  EXPECT_FALSE(rig.moveInfo.hexInVisibleEnemyZone(1, 999));
  // The position is changed in place with no refresh, and the answer still changes: the unit's hex
  // comes from its current position.
  rig.rules.get<components::PositionComponent>(ours, components::Position)->position.x = -9.0f;
  EXPECT_FALSE(rig.moveInfo.unitInEnemyZone(ours));

  // The views change only on a refresh: after an action completes.
  rig.rules.store.destroyEntity(theirs, systems::RemovalReason::Removed);
  // The destroyed unit's zone is still reported, because the query reads the snapshot.
  EXPECT_TRUE(rig.moveInfo.hexClaimedByOther(1, beyond));
  // Raising this event is what refreshes the snapshot here; refresh is not called directly.
  rig.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  EXPECT_FALSE(rig.moveInfo.hexClaimedByOther(1, beyond));
}

TEST_F(MoveInfoTest, StaticObstaclesAreOnlyThoseWithoutMoveOrStrength)
{
  makeWorld();
  rig.object(9, "wall");
  rig.unit(10, 1, "camp");
  rig.moveInfo.setWorld(rig.rules.world.get());
  // The result is the obstacle's type, compared by pointer with the rig's own record, and null
  // means that there is no static obstacle.
  EXPECT_EQ(rig.moveInfo.staticInterpenetrationAt(9), rig.type("wall"));
  EXPECT_EQ(rig.moveInfo.staticInterpenetrationAt(10), nullptr);
  // -1 and 64 lie just outside the valid range 0 to 63, and both give null.
  EXPECT_EQ(rig.moveInfo.staticInterpenetrationAt(-1), nullptr);
  EXPECT_EQ(rig.moveInfo.staticInterpenetrationAt(64), nullptr);
  rig.moveInfo.reset();
  EXPECT_FALSE(rig.moveInfo.hexClaimedByOther(2, 9));
}

// The units share hex 3 and no world is handed to the move info object, so the differing modes
// come from their components and the rule settings.
TEST_F(MoveInfoTest, ZoneOfControlModes)
{
  makeWorld();
  const uint32_t line = rig.unit(3, 1, "foot");
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(line), 2);
  const uint32_t walker = rig.unit(3, 1, "foot");
  rig.rules.add<components::SpaceDefenceComponent>(walker).armoured = true;
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(walker), 0) << "armoured and unable to charge";
  // SpaceDefence alone does not lower the mode; this unit has the component without the armoured
  // flag and keeps mode 2.
  const uint32_t trooper = rig.unit(3, 1, "foot");
  rig.rules.add<components::SpaceDefenceComponent>(trooper);
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(trooper), 2);
}

// The setting is a bare JSON member without enclosing braces.
class MoveInfoModernTest : public MoveInfoTest
{
protected:
  MoveInfoModernTest() : MoveInfoTest(R"("era": "Modern")") {}
};

// The armoured walker repeats the setup that gives mode 0 under the default settings, which shows
// that the era takes precedence over the unit's components.
TEST_F(MoveInfoModernTest, EveryUnitUsesModeOneInTheModernEra)
{
  makeWorld();
  const uint32_t walker = rig.unit(3, 1, "foot");
  rig.rules.add<components::SpaceDefenceComponent>(walker).armoured = true;
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(walker), 1);
  EXPECT_EQ(rig.moveInfo.zoneOfControlMode(rig.unit(3, 1, "foot")), 1);
}

class MoveInfoActionPointsTest : public MoveInfoTest
{
protected:
  MoveInfoActionPointsTest() : MoveInfoTest(R"("actionPoints": true)") {}
};

TEST_F(MoveInfoTest, AllowancesOfCarriedUnits)
{
  makeWorld();
  // The carrier is a transport with sea movement, and the carried units below point to it through
  // their ParentLink.
  const uint32_t ship = rig.unit(3, 1, "");
  rig.rules.add<components::ChildLinksComponent>(ship).transport = true;
  rig.rules.add<components::MobilityComponent>(ship).movementAbility = &rig.sea;
  const auto carried = [&](float speed)
  {
    const uint32_t id = rig.unit(3, 1, "foot");
    rig.rules.add<components::MobilityComponent>(id).speed = speed;
    rig.rules.add<components::ParentLinkComponent>(id).parent = ship;
    return id;
  };
  // A carried unit that can move gets at least 2 points: 1.5 is raised to 2, 3 stays 3, and a
  // speed of 0 is not raised.
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(carried(1.5f)), 2.0f);
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(carried(0.0f)), 0.0f);
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(carried(3.0f)), 3.0f);
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(rig.unit(3, 1, "foot")), 0.0f) << "no Mobility";
  const uint32_t marched = rig.unit(3, 1, "foot");
  auto& mobility = rig.rules.add<components::MobilityComponent>(marched);
  mobility.speed = 2.0f;
  mobility.forceMarched = true;
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(marched), 2.0f) << "without action points";
}

// The same unit has an allowance of 2 without action points; here it is 2 + 1 = 3.
TEST_F(MoveInfoActionPointsTest, AForcedMarchAddsOnePointUnderActionPoints)
{
  makeWorld();
  const uint32_t marched = rig.unit(3, 1, "foot");
  auto& mobility = rig.rules.add<components::MobilityComponent>(marched);
  mobility.speed = 2.0f;
  mobility.forceMarched = true;
  EXPECT_FLOAT_EQ(rig.moveInfo.movementAllowance(marched), 3.0f);
}

TEST_F(MoveInfoTest, FormationsForcedOnEnteringAHex)
{
  std::vector<rulestest::HexValues> hexes(64);
  const int32_t woods = 10;
  const int32_t stream = 11;
  // The terrain is written into the vector first, because makeWorld builds the map from it.
  hexes[woods].secondary = rulestest::LIGHT_WOODS;
  // The stream is stored on side 4 of hex 11, the side crossed when moving there from hex 10.
  hexes[stream].sides = rulestest::sideText({{4, rulestest::STREAM}});
  hexes[18].sides = rulestest::sideText({{1, rulestest::ROAD}});
  makeWorld(hexes);
  rig.moveInfo.setWorld(rig.rules.world.get());
  // An output parameter. It starts as Standard, so finding Unformed below proves that the call
  // wrote it.
  MorphTo morphTo = MorphTo::Standard;

  // The unit stands in hex 2 throughout; the move being judged is given by the two hex arguments,
  // not by its position.
  const uint32_t column = formedUnit(2, NapoleonicFormation::Column);
  EXPECT_TRUE(rig.moveInfo.forcedMorphOnEntering(column, 9, woods, morphTo, rig.entityInfo));
  EXPECT_EQ(morphTo, MorphTo::Unformed);
  EXPECT_TRUE(rig.moveInfo.forcedMorphOnEntering(column, 10, stream, morphTo, rig.entityInfo)) << "a stream";
  EXPECT_FALSE(rig.moveInfo.forcedMorphOnEntering(column, 8, 9, morphTo, rig.entityInfo)) << "open ground";
  EXPECT_FALSE(rig.moveInfo.forcedMorphOnEntering(column, 9, 99, morphTo, rig.entityInfo)) << "off the map";

  // A unit that is already Unformed has nothing to lose in the woods, so no morph is forced.
  const uint32_t loose = formedUnit(2, NapoleonicFormation::Unformed);
  EXPECT_FALSE(rig.moveInfo.forcedMorphOnEntering(loose, 9, woods, morphTo, rig.entityInfo));

  rig.rules.bundle.write("data/blueprints/skirmish.json", R"({"components": {"ndef": {"f": "OpenOrder"}}})");
  // The unit's own target blueprint decides the result: its formation is OpenOrder, so the woods
  // force that and not Unformed.
  const uint32_t light = formedUnit(2, NapoleonicFormation::Line, "skirmish");
  EXPECT_TRUE(rig.moveInfo.forcedMorphOnEntering(light, 9, woods, morphTo, rig.entityInfo));
  EXPECT_EQ(morphTo, MorphTo::OpenOrder);

  const uint32_t dismounting = formedUnit(2, NapoleonicFormation::Line);
  // A morph of type Dismount is not a change of formation, so entering the woods does not trigger
  // it.
  rig.rules.get<components::MorphableComponent>(dismounting, components::Morphable)->morphType =
      components::MorphType::Dismount;
  EXPECT_FALSE(rig.moveInfo.forcedMorphOnEntering(dismounting, 9, woods, morphTo, rig.entityInfo));

  // An obstruction that forces Unformed, except along a road for units that may keep their order.
  const uint32_t village = rig.object(17, "camp");
  rig.rules.get<components::ObstructionComponent>(village, components::Obstruction)->firstMorphTo =
      MorphTo::Unformed;
  rig.moveInfo.refresh();
  EXPECT_TRUE(rig.moveInfo.forcedMorphOnEntering(column, 16, 17, morphTo, rig.entityInfo));
  EXPECT_EQ(morphTo, MorphTo::Unformed);
  const int32_t roadFrom = 18;
  // The road was set on side 1 of hex 18, so its far end is looked up through the same direction.
  const int32_t roadTo = rig.rules.world->hexAt(roadFrom)->getNeighbour(1)->getIndex();
  const uint32_t onRoad = rig.object(roadTo, "camp");
  rig.rules.get<components::ObstructionComponent>(onRoad, components::Obstruction)->firstMorphTo =
      MorphTo::Unformed;
  // The flag alone lifts nothing: the move from 16 to 17 has no road and stays forced while it is
  // set.
  rig.rules.get<components::MobilityComponent>(column, components::Mobility)->rpu = true;
  EXPECT_FALSE(rig.moveInfo.forcedMorphOnEntering(column, roadFrom, roadTo, morphTo, rig.entityInfo));
  EXPECT_TRUE(rig.moveInfo.forcedMorphOnEntering(column, 16, 17, morphTo, rig.entityInfo))
      << "not along the road";
}

// Asks the opposite question to the forced morphs: whether a blueprint's formation may stand in a
// hex, with no unit involved.
TEST_F(MoveInfoTest, FormationsAHexAdmits)
{
  std::vector<rulestest::HexValues> hexes(64);
  hexes[10].secondary = rulestest::LIGHT_WOODS;
  makeWorld(hexes);
  rig.rules.bundle.write("data/blueprints/line.json", R"({"components": {"ndef": {"f": "Line"}}})");
  rig.rules.bundle.write("data/blueprints/loose.json", R"({"components": {"ndef": {"f": "Unformed"}}})");
  rig.rules.bundle.write("data/blueprints/column.json", R"({"components": {"ndef": {"f": "Column"}}})");
  const auto* line = rig.blueprints.getBlueprint("line", true);
  const auto* loose = rig.blueprints.getBlueprint("loose", true);
  const auto* column = rig.blueprints.getBlueprint("column", true);
  rig.moveInfo.setWorld(rig.rules.world.get());
  EXPECT_FALSE(rig.moveInfo.formationAllowedInHex(line, 10));
  EXPECT_TRUE(rig.moveInfo.formationAllowedInHex(loose, 10));
  EXPECT_TRUE(rig.moveInfo.formationAllowedInHex(line, 11));
  EXPECT_TRUE(rig.moveInfo.formationAllowedInHex(line, 99)) << "off the map";

  // The obstruction names Column, so that formation is admitted here and Line is refused.
  const uint32_t bridgeEnd = rig.object(12, "camp");
  rig.rules.get<components::ObstructionComponent>(bridgeEnd, components::Obstruction)->firstMorphTo =
      MorphTo::Column;
  EXPECT_FALSE(rig.moveInfo.formationAllowedInHex(line, 12));
  EXPECT_TRUE(rig.moveInfo.formationAllowedInHex(column, 12));

  std::vector<const components::Blueprint*> candidates{line, loose, column};
  // The list is filtered in place, so it is filled again before each further call.
  rig.moveInfo.filterMorphCandidates(candidates, 12, 0xFFFFFFFF);
  EXPECT_THAT(candidates, ElementsAre(column));
  candidates = {line, loose, column};
  // Column is dropped in the woods as well as Line; Unformed is what remains.
  rig.moveInfo.filterMorphCandidates(candidates, 10, 0xFFFFFFFF);
  EXPECT_THAT(candidates, ElementsAre(loose));
  candidates = {line, column};
  rig.moveInfo.filterMorphCandidates(candidates, 99, 0xFFFFFFFF);
  EXPECT_THAT(candidates, ElementsAre(line, column)) << "off the map every form counts";
}

} // namespace
