/*
 * Checks the picture of the enemy that an AICache keeps for one side, and the attack scores it
 * works out from that picture. The base fixture builds a small fully seen map, the side's entity
 * and a cache over them; tests place units and then query the cache, which gathers enemies when
 * asked and holds the result until an ActionCompleted event is raised. Tests that change the
 * battle after a query therefore have to raise that event before expecting new answers. The
 * derived fixture adds an armed unit and compares scores by weapon, range, ownership, visibility
 * and line of fire.
 */
#include "game/ai/AICache.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SightBlockComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/VisionComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using namespace components;

class AICacheTest : public combattest::CombatWorld
{
protected:
  // The cache is made while the map holds no units, so whatever a test later finds in it was
  // gathered by a query and not by the constructor. The 40 visibility flags are one for each hex
  // of the 8 x 5 map.
  AICacheTest()
  {
    makeMap(8, 5);
    side = store.createEntity();
    add<SideComponent>(side).visibleHexes.assign(40, true);
    cache = std::make_unique<ai::AICache>(*world, store, events, side, factory, positions, combatInfo,
                                          entityInfo, *mod, replay);
  }
  // The cache goes first, while the store, the event source and the factory it was given still
  // exist.
  ~AICacheTest() override { cache.reset(); }

  // A unit with hit points on the side (the AI's own unless told otherwise), with a defence.
  template <class Defence = NapoleonicDefenceComponent> uint32_t unit(int32_t hex, uint32_t onSide)
  {
    const uint32_t id = place(hex, onSide);
    add<HitPointsComponent>(id).current = 4;
    add<Defence>(id);
    return id;
  }
  uint32_t enemy(int32_t hex) { return unit(hex, enemySide); }

  std::vector<int32_t> indices(const ai::AICache::HexSet& hexes) const
  {
    std::vector<int32_t> out;
    for (const staticmodel::Hex* hex : hexes)
    {
      out.push_back(hex->getIndex());
    }
    return out;
  }

  // The neighbours of the hexes, less the hexes themselves, ascending.
  std::vector<int32_t> around(const std::set<int32_t>& held) const
  {
    // The set merges a hex that borders several held ones and yields ascending indices, the order
    // in which the tests expect the cache's own hex sets to iterate.
    std::set<int32_t> out;
    for (int32_t hex : held)
    {
      for (int32_t d = 0; d < 6; ++d)
      {
        // A hex on the map's edge has no neighbour in some directions, hence the null check before
        // the index is read.
        if (const staticmodel::Hex* n = world->hexAt(hex)->getNeighbour(d);
            n != nullptr && !held.count(n->getIndex()))
        {
          out.insert(n->getIndex());
        }
      }
    }
    return {out.begin(), out.end()};
  }

  // Writes the position straight into the component, so the hex occupancy has to be invalidated by
  // hand; otherwise lookups by hex could still answer from the old place.
  void moveTo(uint32_t id, int32_t hex)
  {
    const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
    rules.get<PositionComponent>(id, Position)->position = {centre.x, centre.y, 0.0f};
    positions.invalidateOccupancy();
  }

  uint32_t side = 0;
  uint32_t enemySide = 7777;
  gamerules::CombatFactory factory{*mod, store, entityInfo, positions, combatInfo};
  std::unique_ptr<ai::AICache> cache;
};

// Each of the five rejected entities misses one condition and meets the others, so a dropped check
// would show up as one extra entry in the map. The four accepted ones cover three kinds of defence
// component besides sharing a hex, which keeps the enemy list per unit but the hex set per hex.
TEST_F(AICacheTest, RecordsEveryEnemyCombatUnitOnTheMapAndTheFreeHexesAroundThem)
{
  const uint32_t line = enemy(at(2, 2));
  const uint32_t tank = unit<TankDefenceComponent>(at(2, 2), enemySide);
  const uint32_t ship = unit<SpaceDefenceComponent>(at(3, 2), enemySide);
  const uint32_t warband = unit<AncientDefenceComponent>(at(6, 0), enemySide);
  // Not enemies: off the map, own side, no defence, no hit points, no side.
  enemy(-1);
  unit(at(5, 4), side);
  const uint32_t wagon = place(at(0, 4), enemySide);
  add<HitPointsComponent>(wagon).current = 4;
  const uint32_t fort = place(at(1, 4), enemySide);
  add<NapoleonicDefenceComponent>(fort);
  const uint32_t stray = rules.entityInHex(at(4, 4));
  add<HitPointsComponent>(stray).current = 4;
  add<NapoleonicDefenceComponent>(stray);

  std::map<uint32_t, int32_t> recorded;
  for (const auto& [id, hex] : cache->enemyPositions())
  {
    recorded[id] = hex->getIndex();
  }
  EXPECT_EQ(recorded, (std::map<uint32_t, int32_t>{
                          {line, at(2, 2)}, {tank, at(2, 2)}, {ship, at(3, 2)}, {warband, at(6, 0)}}));
  // Two enemies in one hex: the hex once. Held hexes are never "next to" an enemy, although (2, 2)
  // and (3, 2) are neighbours.
  EXPECT_EQ(indices(cache->enemyHexes()), (std::vector<int32_t>{at(6, 0), at(2, 2), at(3, 2)}));
  EXPECT_EQ(indices(cache->hexesNextToEnemies()), around({at(6, 0), at(2, 2), at(3, 2)}));
}

TEST_F(AICacheTest, KeepsItsPictureUntilAnActionCompletes)
{
  const uint32_t scout = enemy(at(1, 1));
  // This first query is what fixes the picture. Without it the move and the new enemy below would
  // simply be part of the first gathering, and the test would prove nothing about keeping it.
  EXPECT_EQ(indices(cache->enemyHexes()), std::vector<int32_t>{at(1, 1)});

  moveTo(scout, at(5, 3));
  const uint32_t second = enemy(at(6, 3));
  EXPECT_EQ(indices(cache->enemyHexes()), std::vector<int32_t>{at(1, 1)});
  // The new enemy must be absent by unit as well as by hex, since the two queries return separate
  // containers.
  EXPECT_EQ(cache->enemyPositions().count(second), 0u);

  events.raise(scripting::EventData(scripting::events::ActionCompleted));
  EXPECT_EQ(indices(cache->enemyHexes()), (std::vector<int32_t>{at(5, 3), at(6, 3)}));
  EXPECT_EQ(indices(cache->hexesNextToEnemies()), around({at(5, 3), at(6, 3)}));
  EXPECT_EQ(cache->enemyPositions().at(scout)->getIndex(), at(5, 3));
}

TEST_F(AICacheTest, ADestroyedCacheHearsNoMoreEvents)
{
  enemy(at(1, 1));
  // The query makes the cache gather its data before it is destroyed, so it goes away in its used
  // state and not freshly built.
  cache->enemyHexes();
  cache.reset();
  // Under the address sanitiser a handler left behind would touch freed memory here.
  events.raise(scripting::EventData(scripting::events::ActionCompleted));
  SUCCEED();
}

class BestAttackScore : public AICacheTest
{
protected:
  BestAttackScore()
  {
    // The weapon has two byrange entries, and the tests rely on it still scoring at an enemy two
    // hexes away but not from the far corner.
    musket = weapon("musket", R"([{"formation": 0, "byrange": [1, 0.5]}])");
    shooter = unit(at(1, 1), side);
    arm(shooter, musket);
  }

  const staticmodel::RangedWeaponSpec* musket = nullptr;
  uint32_t shooter = 0;
};

TEST_F(BestAttackScore, IsTheBestEstimateOfAnyWeaponAgainstAnyEnemyInRange)
{
  // Hex distances from (1, 1): (3, 1) is 2 away, (5, 1) 4 away.
  const uint32_t near = enemy(at(3, 1));
  enemy(at(5, 1));
  float secondary = 0.0f;
  const double expected =
      factory.estimateRangedAttackForAI(shooter, shooter, near, world->hexAt(at(1, 1)), *world, musket, 0, 0,
                                        nullptr, nullptr, nullptr, secondary, replay);
  // A zero here would let the comparison below pass for a cache that scores nothing at all.
  ASSERT_GT(expected, 0.0);
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(shooter, at(1, 1)), static_cast<float>(expected));
  // Out of range from the far corner.
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(shooter, at(7, 4)), 0.0f);

  // A stronger second weapon wins.
  arm(shooter, weapon("rifle", R"([{"formation": 0, "byrange": [2, 2]}])"));
  // At distance 2 the rifle's entry is 2 against the musket's 0.5, so the maximum has to come from
  // the weapon that was armed last.
  EXPECT_GT(cache->bestAttackScoreFrom(shooter, at(1, 1)), static_cast<float>(expected));
}

TEST_F(BestAttackScore, IsZeroForWhatCannotShootForThisSide)
{
  enemy(at(3, 1));
  const uint32_t foreign = unit(at(1, 2), enemySide + 1);
  arm(foreign, musket);
  const uint32_t unarmed = unit(at(1, 3), side);
  // The same hex gives the side's own shooter a positive score, so the zeros that follow come from
  // the unit or the hex asked about and not from a lack of targets.
  ASSERT_GT(cache->bestAttackScoreFrom(shooter, at(1, 1)), 0.0f);

  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(foreign, at(1, 1)), 0.0f);
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(unarmed, at(1, 1)), 0.0f);
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(shooter, -1), 0.0f);
  // With 40 hexes the indices run from 0 to 39, so 40 is the first one past the end and -1 the
  // last one before the start.
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(shooter, 40), 0.0f);
  // Stays last: once the side's entity has lost its Side component, the shooter that scored above
  // gets zero too.
  store.removeComponent(side, Side);
  EXPECT_FLOAT_EQ(cache->bestAttackScoreFrom(shooter, at(1, 1)), 0.0f);
}

// The gun is always two hexes from its target with one blocker between them. In the last three
// cases the blocker is soft and the fire goes over units, so the line is clear and sight alone
// decides: vision 2 reaches the target, vision 1 does not.
TEST_F(BestAttackScore, NeedsAClearLineUnlessFiringOverEverythingAtASeenHex)
{
  // A blocker between the gun at (1, 1) and the enemy two hexes away at (3, 1).
  struct Case
  {
    const char* name;
    const char* indirect;
    bool hardBlocker;
    bool seen;
    int32_t vision; // -1: no Vision component
    bool hits;
  };
  const std::vector<Case> cases = {
      {"soft blocker stops direct fire", "None", false, true, 5, false},
      {"fire over units passes a soft blocker", "OverUnits", false, true, 5, true},
      {"fire over units is stopped by a hard blocker", "OverUnits", true, true, 5, false},
      {"fire over everything at a seen hex", "OverEverything", true, true, 5, true},
      {"fire over everything at an unseen hex needs the line", "OverEverything", true, false, 5, false},
      {"clear line to an unseen hex within sight", "OverUnits", false, false, 2, true},
      {"clear line to an unseen hex beyond sight", "OverUnits", false, false, 1, false},
      {"no Vision component sees nothing unseen", "OverUnits", false, false, -1, false},
  };
  for (const Case& c : cases)
  {
    // Clearing the store also removes the side's entity, so each case creates a new one and, once
    // its units are placed, a new cache for that side's id.
    store.clear();
    side = store.createEntity();
    std::vector<bool>& seen = add<SideComponent>(side).visibleHexes;
    seen.assign(40, true);
    seen[static_cast<std::size_t>(at(3, 1))] = c.seen;
    enemy(at(3, 1));
    const uint32_t blocker = rules.entityInHex(at(2, 1));
    // A false flag leaves a blocker that stops direct fire only; true makes it the hard kind that
    // also stops fire over units.
    add<SightBlockComponent>(blocker).blocksSight = c.hardBlocker;
    const uint32_t gun = unit(at(1, 1), side);
    // The case's text is part of the weapon's name, so each case defines a weapon of its own and
    // not one name with changing rules.
    arm(gun, weapon(std::string("gun-") + c.name, R"([{"formation": 0, "byrange": [1, 1]}])",
                    std::string(R"("indirectfire": ")") + c.indirect + "\""));
    if (c.vision >= 0)
    {
      add<VisionComponent>(gun).range = c.vision;
    }
    cache = std::make_unique<ai::AICache>(*world, store, events, side, factory, positions, combatInfo,
                                          entityInfo, *mod, replay);
    EXPECT_EQ(cache->bestAttackScoreFrom(gun, at(1, 1)) > 0.0f, c.hits) << c.name;
  }
}

} // namespace
