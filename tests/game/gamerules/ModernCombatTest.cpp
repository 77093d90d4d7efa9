/*
 * Checks the estimate of one ranged attack in the modern fire team model: number of attacks, hit
 * modifiers, saves, armour, and the resulting losses, survival and suppression. A test places a
 * firer and a target in one row, adjusts their components, asks for an estimate and reads the
 * parts of the ModernCombat it gets back. Most tables of cases share one world and clear the
 * entity store at the end of each round, so that the next pair starts alone in the same hexes. The
 * last test compares the combat factory with the same direct estimates.
 */
#include "game/components/BuffComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "game/gamerules/CombatFactory.h"
#include "game/staticmodel/TerrainTypes.h"
#include "tests/game/gamerules/FireTeamTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>

namespace
{

using fireteamtest::BLUE;
using fireteamtest::RED;

using components::BuffType;
using components::TroopQuality;
using gamerules::AttackSector;
using gamerules::ModernCombat;
using M = gamerules::ModernRangedModifier;
using staticmodel::testing::HexValues;
using staticmodel::testing::sideText;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using Modifiers = std::vector<ModernCombat::Modifier>;

TEST(FireTeamTestMod, BuildsThroughTheModBuildWithoutAWarning)
{
  // The log has to listen before the field is created and loaded, or a warning from the build
  // would be missed.
  testsupport::LogLines log;
  fireteamtest::FireTeamField field;
  field.loadCrossroads();
  std::vector<const staticmodel::RangedWeaponSpec*> weapons;
  // The order of the names matters, because the weapons are read by index further down: 2 is the
  // missile and 4 the mortar.
  for (const char* name :
       {"rifle", "machine-gun", "anti-tank-missile", "tank-gun", "mortar", "grenade-launcher"})
  {
    weapons.push_back(field.weapon(name));
    ASSERT_NE(weapons.back(), nullptr) << name;
    EXPECT_TRUE(weapons.back()->isValid()) << name;
  }
  EXPECT_THAT(log.warnings(), IsEmpty());
  EXPECT_THAT(log.errors(), IsEmpty());

  const staticmodel::Mod& mod = field.bundle.mod;
  // The checks below read the tables of the mod, so there is no point in going on if it was not
  // built.
  ASSERT_TRUE(mod.isBuilt());
  EXPECT_EQ(mod.era(), staticmodel::Era::Modern);
  EXPECT_TRUE(mod.fireTeamCombat());
  ASSERT_NE(field.bundle.sides.getSideSpec("blue"), nullptr);
  ASSERT_NE(field.bundle.sides.getSideSpec("red"), nullptr);
  EXPECT_EQ(field.bundle.sides.findByDisplayName("Red Force"), field.bundle.sides.getSideSpec("red"));
  // The tables the model reads: cover of woods and rocks, and of walls and hedges.
  EXPECT_EQ(mod.secondaryHexTerrains().spec(2)->hardCover(), staticmodel::TerrainCover::Partial);
  EXPECT_EQ(mod.hexSideTerrains().spec(11)->hexTerrainSoftCover(), staticmodel::TerrainCover::Partial);
  EXPECT_EQ(field.world->columnCount(), 8);
  EXPECT_EQ(field.world->hexAt(field.at(2, 4))->getElevation(), 1);
  EXPECT_TRUE(field.world->hexAt(field.at(3, 3))->hasSideTerrain(4, 1));
  EXPECT_EQ(weapons[4]->indirectFire(), staticmodel::RangedWeaponSpec::IndirectFire::OverEverything);
  // The same lookup takes the range and whether the target is armoured; the missile has effect 10
  // at three hexes against armour.
  EXPECT_EQ(weapons[2]->defaultAttack()->effectAtRange(3, true), 10.0f);
}

// Joins the gtest fixture with the field of units and weapons. Each test gets a new object, so
// maps and units do not carry over from test to test.
class ModernCombatTest : public ::testing::Test, public fireteamtest::FireTeamField
{
protected:
  // Fourteen columns are just enough for the longest shot tried: the firer stands in column 1 and
  // a target at range 12 in column 13, the last one.
  void SetUp() override { makeMap(14, 4); }

  // A fire team of one weapon at (1, 1) and a target range hexes along the row.
  uint32_t team(uint32_t strength, const staticmodel::RangedWeaponSpec* spec, int32_t baseSkill = 4)
  {
    const uint32_t id = unit(at(1, 1), BLUE, strength);
    arm(id, spec, baseSkill);
    return id;
  }
  uint32_t target(int32_t range, uint32_t strength = 5) { return unit(at(1 + range, 1), RED, strength); }

  // The component is dereferenced without a check, so the unit must still have it when this is
  // called.
  components::SpaceDefenceComponent& defence(uint32_t id)
  {
    return *get<components::SpaceDefenceComponent>(id, components::SpaceDefence);
  }
  void rate(uint32_t id, TroopQuality quality) { add<components::QualityComponent>(id).quality = quality; }
  // An existing component is reused, so a second buff joins the first instead of needing a second
  // component.
  void buff(uint32_t id, BuffType type)
  {
    auto* buffs = get<components::BuffComponent>(id, components::Buff);
    if (buffs == nullptr)
    {
      buffs = &add<components::BuffComponent>(id);
    }
    buffs->addBuff(type, 0);
  }
  void moved(uint32_t id)
  {
    add<components::MobilityComponent>(id).movedThisTurn = components::MovedThisTurn::Normal;
  }
  // The index follows the order in which the weapons were armed. The unit must have been armed,
  // and the index must exist.
  components::WeaponLink& link(uint32_t id, std::size_t index = 0)
  {
    return get<components::RangedWeaponComponent>(id, components::RangedWeapon)->links[index];
  }
};

// Strength 3 with two shots each gives 6 attacks. Moving at 0.4 leaves 2.4, which is rounded up to
// 3, so 3 are lost. A single model fires only its own 2 shots. A blast multiplies by the strength
// of the target, 6 * 4 = 24, unless the target is a single model.
TEST_F(ModernCombatTest, AttacksFollowStrengthRateOfFireAndMovement)
{
  const auto* twoShots = madeWeapon("carbine", R"("rateoffire": 2, "movingrateoffire": 2,
                                    "attacks": [{"byrange": [3, 3, 3]}])");
  const auto* blast = madeWeapon("bomblet", R"("rateoffire": 2, "blast": "Small",
                                 "attacks": [{"byrange": [3, 3, 3]}])");
  struct Case
  {
    const char* name;
    const staticmodel::RangedWeaponSpec* spec;
    bool hasMoved;
    float masm;
    bool singleModel;
    bool targetSingleModel;
    int32_t attacks;
    int32_t fewer;
  };
  const std::vector<Case> cases = {
      {"standing", twoShots, false, 1.0f, false, false, 6, 0},
      {"moved at half rate", twoShots, true, 0.5f, false, false, 3, 3},
      {"moved: the next whole attack counts", twoShots, true, 0.4f, false, false, 3, 3},
      {"one model does not multiply", twoShots, false, 1.0f, true, false, 2, 0},
      {"a blast multiplies by the target's strength", blast, false, 1.0f, false, false, 24, 0},
      {"not against a single model", blast, false, 1.0f, false, true, 6, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(3, c.spec);
    link(attacker).moveAndShootMultiplier = c.masm;
    // Using hit points is what marks a unit as a single model, for the firer here and for the
    // target below.
    defence(attacker).usesHitPoints = c.singleModel;
    if (c.hasMoved)
    {
      moved(attacker);
    }
    const uint32_t defender = target(3, 4);
    defence(defender).usesHitPoints = c.targetSingleModel;
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.attacks(), c.attacks);
    EXPECT_EQ(combat.fewerAttacks(), c.fewer);
    EXPECT_EQ(combat.hasMoved(), c.hasMoved);
    // The next case uses the same hexes, so the units of this one have to go first.
    store.clear();
  }
}

// The steps for the rifle are +1 up to 2 hexes, nothing at 3 and 4, -1 from 5, -2 from 8 and -3
// from 11. Where the step is nothing, no entry is listed at all, not one with amount 0.
TEST_F(ModernCombatTest, RangeModifierByDistance)
{
  const auto* rifle = weapon("rifle");
  const std::vector<std::pair<int32_t, std::optional<int32_t>>> cases = {
      {1, 1},  {2, 1},  {3, std::nullopt}, {4, std::nullopt}, {5, -1},
      {7, -1}, {8, -2}, {10, -2},          {11, -3},          {12, -3}};
  for (const auto& [range, amount] : cases)
  {
    SCOPED_TRACE(range);
    const ModernCombat combat = estimate(team(1, rifle), target(range));
    EXPECT_EQ(combat.range(), range);
    if (amount)
    {
      EXPECT_THAT(combat.modifiers(), ElementsAre(ModernCombat::Modifier{M::Range, *amount}));
    }
    else
    {
      EXPECT_THAT(combat.modifiers(), IsEmpty());
    }
    store.clear();
  }
}

// Each point of hit ability is worth a tenth, so base skill 4 with a total of -5 gives -1, which
// is raised to 0.1. In the second half 4 + 8 = 12 would be above certainty and is lowered to 0.9.
// The hit ability itself is not clamped, only the chance.
TEST_F(ModernCombatTest, HitChanceIsClampedBetweenOneAndNineTenths)
{
  const auto* rifle = weapon("rifle");
  {
    // Levy -1, range 5 -1, gone to ground -1, elite defender -2: a total of -5.
    const uint32_t attacker = team(1, rifle);
    rate(attacker, TroopQuality::Levy);
    const uint32_t defender = target(5);
    rate(defender, TroopQuality::Elite);
    // The modifiers come in a fixed order that differs from the order of the setup: the buff is
    // added last here but listed first.
    buff(defender, BuffType::GoneToGround);
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_THAT(combat.modifiers(),
                ElementsAre(ModernCombat::Modifier{M::GoneToGround, -1}, ModernCombat::Modifier{M::Range, -1},
                            ModernCombat::Modifier{M::AttackerGreen, -1},
                            ModernCombat::Modifier{M::DefenderElite, -2}));
    EXPECT_EQ(combat.modifierTotal(), -5);
    EXPECT_EQ(combat.hitAbility(), -1);
    EXPECT_FLOAT_EQ(combat.hitChance(), 0.1f);
    store.clear();
  }
  {
    // Rangefinder +4, range 1 +1, elite +2: a total of +7 against green troops +1.
    const uint32_t attacker = team(1, rifle);
    link(attacker).rangefinder = 4;
    rate(attacker, TroopQuality::Elite);
    const uint32_t defender = target(1);
    // Raw and levy troops share the green modifiers. As defenders they make the hit easier, while
    // as attackers they make it harder.
    rate(defender, TroopQuality::Raw);
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_THAT(combat.modifiers(),
                ElementsAre(ModernCombat::Modifier{M::Rangefinder, 4}, ModernCombat::Modifier{M::Range, 1},
                            ModernCombat::Modifier{M::AttackerElite, 2},
                            ModernCombat::Modifier{M::DefenderGreen, 1}));
    EXPECT_EQ(combat.hitAbility(), 12);
    EXPECT_FLOAT_EQ(combat.hitChance(), 0.9f);
  }
}

// The lists are compared whole, so a modifier too many fails as surely as a missing one. A second
// stabiliser is listed although it adds 0, and a stabiliser value of 3 counts as none. Average
// quality gives the same empty list as no quality at all would.
TEST_F(ModernCombatTest, ModifiersOfMovementQualityAndVisibility)
{
  const auto* rifle = weapon("rifle");
  const auto* lobbed =
      madeWeapon("lobbed", R"("rateoffire": 1, "movingrateoffire": 1, "indirectfire": "OverUnits",
                                  "attacks": [{"byrange": [3, 3, 3, 3]}])");
  struct Case
  {
    const char* name;
    const staticmodel::RangedWeaponSpec* spec;
    bool hasMoved;
    int32_t stabiliser;
    bool overworked;
    std::optional<TroopQuality> attacker;
    std::optional<TroopQuality> defender;
    Modifiers expected;
  };
  const std::vector<Case> cases = {
      {"moved without stabiliser", rifle, true, 0, false, {}, {}, {{M::MovedNoStabiliser, -2}}},
      {"first stabiliser", rifle, true, 1, false, {}, {}, {{M::MovedStabiliser1, -1}}},
      {"second stabiliser is listed at 0",
       rifle,
       true,
       2,
       true,
       {},
       {},
       {{M::MovedStabiliser2, 0}, {M::MovedOverworked, -1}}},
      {"overworked without stabiliser",
       rifle,
       true,
       3,
       true,
       {},
       {},
       {{M::MovedNoStabiliser, -2}, {M::MovedOverworked, -1}}},
      {"veterans on both sides",
       rifle,
       false,
       0,
       false,
       TroopQuality::Veteran,
       TroopQuality::Veteran,
       {{M::AttackerVeteran, 1}, {M::DefenderVeteran, -1}}},
      {"average troops add nothing",
       rifle,
       false,
       0,
       false,
       TroopQuality::Average,
       TroopQuality::Average,
       {}},
      {"levy defender", rifle, false, 0, false, {}, TroopQuality::Levy, {{M::DefenderGreen, 1}}},
      {"indirect fire at a visible target",
       lobbed,
       false,
       0,
       false,
       {},
       {},
       {{M::IndirectTargetVisible, -2}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(1, c.spec);
    link(attacker).stabiliser = c.stabiliser;
    link(attacker).overworked = c.overworked;
    if (c.hasMoved)
    {
      moved(attacker);
    }
    if (c.attacker)
    {
      rate(attacker, *c.attacker);
    }
    // Three hexes is a distance without a range modifier, so only the modifiers under test appear
    // in the list.
    const uint32_t defender = target(3);
    if (c.defender)
    {
      rate(defender, *c.defender);
    }
    EXPECT_THAT(estimate(attacker, defender).modifiers(), ElementsAreArray(c.expected));
    store.clear();
  }
}

// The list of hexes fills the map row by row, so with 14 columns its nineteenth entry is hex (4,
// 1). That is on the straight line from the mortar at (1, 1) to the target at (7, 1).
TEST_F(ModernCombatTest, IndirectFireOverEverythingNeedsTheLineOfSight)
{
  // A cliff between the mortar and its target blocks the view; the fire still lands, harder.
  makeMap(14, 4, {{}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {3, 0, 0, ""}});
  const auto* mortar = weapon("mortar");
  const uint32_t attacker = team(1, mortar);
  const uint32_t behindCliff = target(6);
  const ModernCombat blind = estimate(attacker, behindCliff);
  EXPECT_TRUE(blind.isNotVisible());
  // Contains is used because the range may add an entry of its own, which is not the point here.
  EXPECT_THAT(blind.modifiers(), Contains(ModernCombat::Modifier{M::IndirectTargetNotVisible, -3}));

  // Only the target moves. From (7, 3) the line to the mortar no longer crosses the cliff, and the
  // penalty drops from -3 to -2.
  moveTo(behindCliff, at(7, 3));
  const ModernCombat seen = estimate(attacker, behindCliff);
  EXPECT_FALSE(seen.isNotVisible());
  EXPECT_THAT(seen.modifiers(), Contains(ModernCombat::Modifier{M::IndirectTargetVisible, -2}));
}

TEST_F(ModernCombatTest, AnAttackerOffTheMapFiresBlindAtItsWeaponsShortRange)
{
  const auto* rifle = weapon("rifle");
  // Hex -1 puts the unit off the map, so there is neither a distance nor a line of sight to work
  // with.
  const uint32_t attacker = unit(-1, BLUE, 1);
  arm(attacker, rifle);
  const ModernCombat combat = estimate(attacker, target(2));
  // The rifle reaches 8 hexes: without hexes the range is taken as 3.
  EXPECT_EQ(combat.range(), 3);
  EXPECT_TRUE(combat.isNotVisible());
  // The exact match also shows that the assumed range of 3 brings no range modifier with it.
  EXPECT_THAT(combat.modifiers(), ElementsAre(ModernCombat::Modifier{M::IndirectTargetNotVisible, -3}));
}

// The chance to penetrate is the strength above the armour in sixths: 9 against 4 gives 5/6. An ap
// of 6, 3 or 0 lets all, half or none of the penetrations destroy; the others suppress. Glances
// suppress and are scaled by ap in the same way. For 9 against 4 with ap 3 that makes 0.5 * 0.5 *
// 5/6 = 0.2083 destroyed and 0.0417 + 0.2083 = 0.25 suppressed.
TEST_F(ModernCombatTest, ArmouredTargetsPenetrateOrGlanceByStrengthAgainstArmour)
{
  // Base skill 4 at range 1 or 2: hit ability 5, hit chance 0.5.
  struct Case
  {
    int32_t strength;
    float armour;
    int32_t ap;
    float penetrate;
    float destroy;
    float suppress;
  };
  const std::vector<Case> cases = {
      {6, 7.0f, 6, 0.0f, 0.0f, 0.0f},                      // armour above the strength: nothing
      {6, 6.9f, 6, 0.0f, 0.0f, 0.5f * 0.166667f},          // armour is truncated to 6: only the glance
      {6, 3.0f, 6, 0.5f, 0.25f, 0.5f * 0.166667f},         // penetrate half the time, glance too
      {9, 3.0f, 3, 1.0f, 0.25f, 0.25f},                    // armour 6 below: always penetrates, no glance
      {9, 4.0f, 0, 5.0f / 6.0f, 0.0f, 0.5f * 5.0f / 6.0f}, // no armour piercing: penetrations only suppress
      {9, 4.0f, 3, 5.0f / 6.0f, 0.5f * 0.5f * 5.0f / 6.0f, // half the penetrations destroy
       0.5f * 0.166667f * 0.5f + 0.5f * 0.5f * 5.0f / 6.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.strength << " against " << c.armour << " ap " << c.ap);
    // Strength and ap are part of the weapon text, so each case needs a weapon of its own.
    const auto* gun = madeWeapon("gun", R"("rateoffire": 1, "armourpiercing": )" + std::to_string(c.ap) +
                                            R"(, "attacks": [{"byrange": [1, 1], "byrangevsarmoured": [)" +
                                            std::to_string(c.strength) + ", " + std::to_string(c.strength) +
                                            R"(], "guaranteedhitrange": 0}])");
    const uint32_t attacker = team(1, gun);
    const uint32_t defender = target(2, 1);
    defence(defender).armoured = true;
    // All three sides get the same armour, so the sector that is hit makes no difference to the
    // result.
    defence(defender).frontArmour = c.armour;
    defence(defender).sideArmour = c.armour;
    defence(defender).rearArmour = c.armour;
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.weaponStrength(), c.strength);
    // The armour is cut to a whole number before it is compared, so 6.9 is met by strength 6 as if
    // it were 6.
    EXPECT_EQ(combat.armour(), static_cast<int32_t>(c.armour));
    EXPECT_FLOAT_EQ(combat.penetrateChance(), c.penetrate);
    EXPECT_FLOAT_EQ(combat.destroyChance(), c.destroy);
    EXPECT_FLOAT_EQ(combat.suppressChance(), c.suppress);
    store.clear();
  }
}

TEST_F(ModernCombatTest, SavesOfSoftTargetsAddCoverAndAreClamped)
{
  // Hex (4, 1) is light woods (partial soft cover), (5, 1) dense woods (full).
  std::vector<HexValues> hexes(20);
  // Twenty entries reach just to (5, 1), which is index 5 + 14 = 19. A hex further along the row
  // would need a longer vector.
  hexes[static_cast<std::size_t>(at(4, 1))] = {0, 1, 0, ""};
  hexes[static_cast<std::size_t>(at(5, 1))] = {0, 2, 0, ""};
  makeMap(14, 4, hexes);
  const auto* rifle = weapon("rifle");
  struct Case
  {
    const char* name;
    int32_t range;
    int32_t inherent;
    std::optional<components::TerrainCover> building;
    int32_t save;
    bool warned;
  };
  // The inherent save and the cover bonus are added and then held between 1 and 5. With 4 and full
  // cover the sum is 6, so one point of cover is lost and the warning appears; a plain 6 loses a
  // point without one. Woods and a building do not add up: 1 with partial woods and a full
  // building gives 3, not 4.
  const std::vector<Case> cases = {
      {"no cover, no save is clamped to 1", 1, 0, std::nullopt, 1, false},
      {"a save of 6 without cover becomes 5 quietly", 1, 6, std::nullopt, 5, false},
      {"partial cover adds 1", 3, 3, std::nullopt, 4, false},
      {"full cover adds 2 up to 5 with a warning", 4, 4, std::nullopt, 5, true},
      {"a building's full cover counts", 1, 2, components::TerrainCover::Full, 4, false},
      {"the better of woods and building", 3, 1, components::TerrainCover::Full, 3, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(1, rifle);
    const uint32_t defender = target(c.range);
    defence(defender).invulnerableSave = c.inherent;
    if (c.building)
    {
      const uint32_t building = store.createEntity();
      auto& position = add<components::PositionComponent>(building);
      // The building takes the defender's exact position, which places it in the same hex.
      position.position = get<components::PositionComponent>(defender, components::Position)->position;
      add<components::CoverComponent>(building).softCover = *c.building;
    }
    // Listening starts after the setup, so only warnings of the estimate itself are compared.
    testsupport::LogLines log;
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.save(), c.save);
    const std::string warning = "Defender effectively doesn't get its full cover benefit because rolling a 6 "
                                "always prevents a cover save.";
    // The comparison is true only if the log holds exactly this one warning, so a case that
    // expects it also rules out others.
    EXPECT_EQ(log.warnings() == std::vector<std::string>{warning}, c.warned);
    store.clear();
  }
}

// Height and cover lead to the same -1. A wall helps only on the side towards the firer, here side
// 4, while a hedge covers the hex from any side. A vehicle needs hard cover, so light woods do
// nothing for it and rocks do.
TEST_F(ModernCombatTest, UphillAndCoverGiveOneModifier)
{
  constexpr int32_t WALL = 1;
  constexpr int32_t HEDGE = 11;
  struct Case
  {
    const char* name;
    HexValues defenderHex;
    bool armoured;
    bool expected;
  };
  // The defender stands at (3, 1), the firer at (1, 1): the defender's side 4 faces the firer.
  const std::vector<Case> cases = {
      {"open and level", {}, false, false},
      {"uphill", {0, 0, 1, ""}, false, true},
      {"light woods: soft cover only", {0, 1, 0, ""}, false, true},
      {"light woods give a vehicle nothing", {0, 1, 0, ""}, true, false},
      {"rocks give a vehicle hard cover", {0, 5, 0, ""}, true, true},
      {"a wall towards the firer", {0, 0, 0, sideText(12, {{4, WALL}})}, false, true},
      {"a wall on the far side", {0, 0, 0, sideText(12, {{1, WALL}})}, false, false},
      {"a hedge on any side covers the hex", {0, 0, 0, sideText(12, {{1, HEDGE}})}, false, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    std::vector<HexValues> hexes(20);
    hexes[static_cast<std::size_t>(at(3, 1))] = c.defenderHex;
    // The terrain differs from case to case, so the map is built anew before the units are placed
    // on it.
    makeMap(14, 4, hexes);
    const uint32_t attacker = team(1, weapon("rifle"));
    const uint32_t defender = target(2);
    defence(defender).armoured = c.armoured;
    const ModernCombat combat = estimate(attacker, defender);
    const ModernCombat::Modifier cover{M::DefenderUphillOrCover, -1};
    // Counting, rather than looking for one match, also fails if the modifier were listed twice.
    EXPECT_EQ(std::count(combat.modifiers().begin(), combat.modifiers().end(), cover), c.expected ? 1 : 0);
    store.clear();
  }
}

// The sector comes from the defender's facing: (-1, 0) looks at the firer and shows the front, (1,
// 0) shows the rear. If the side armour is no weaker than the front, the front counts even from
// behind. An adjacent unit with aac set hits the rear even when the defender faces it.
TEST_F(ModernCombatTest, ArmouredTargetsAreHitInTheSectorFacingTheFirer)
{
  const auto* gun = weapon("tank-gun");
  struct Case
  {
    const char* name;
    engine::Vector2F facing;
    float sideArmour;
    bool advancer;
    AttackSector sector;
    int32_t armour;
  };
  // The firer stands to the left (smaller x) of the defender.
  const std::vector<Case> cases = {
      {"facing the firer", {-1.0f, 0.0f}, 2.0f, false, AttackSector::Front, 6},
      {"side on", {0.0f, 1.0f}, 2.0f, false, AttackSector::Flank, 2},
      {"turned away", {1.0f, 0.0f}, 2.0f, false, AttackSector::Rear, 1},
      {"no weaker flank: always the front", {1.0f, 0.0f}, 6.0f, false, AttackSector::Front, 6},
      {"an adjacent advancing unit strikes the rear", {-1.0f, 0.0f}, 2.0f, true, AttackSector::Rear, 1},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(1, gun);
    add<components::MobilityComponent>(attacker).aac = c.advancer;
    const uint32_t defender = target(1, 1);
    defence(defender).armoured = true;
    // Front 6, rear 1 and a side of 2 in most cases make the armour value show which sector was
    // used.
    defence(defender).frontArmour = 6.0f;
    defence(defender).sideArmour = c.sideArmour;
    defence(defender).rearArmour = 1.0f;
    add<components::FacingComponent>(defender).direction = c.facing;
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_EQ(combat.attackSector(), static_cast<int32_t>(c.sector));
    EXPECT_EQ(combat.armour(), c.armour);
    store.clear();
  }
}

// The arc is a quarter circle, and the target lies towards larger x. A firer that faces (-1, 0)
// has it behind its back, so the moving rate of 1 replaces the 2 shots and the penalty for moving
// applies.
TEST_F(ModernCombatTest, FiringOutOfTheHullArcCountsAsMoving)
{
  const auto* twoShots = madeWeapon("carbine", R"("rateoffire": 2, "movingrateoffire": 1,
                                    "attacks": [{"byrange": [3, 3, 3]}])");
  const uint32_t attacker = team(1, twoShots);
  get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)->hullArc = 1.5707964f;
  const uint32_t defender = target(2);
  // A unit without a facing has no arc to leave.
  EXPECT_EQ(estimate(attacker, defender).attacks(), 2);

  add<components::FacingComponent>(attacker).direction = {-1.0f, 0.0f};
  const ModernCombat behind = estimate(attacker, defender);
  EXPECT_EQ(behind.attacks(), 1);
  // The moving rate is already the lower one, so the loss of a shot is not reported as fewer
  // attacks.
  EXPECT_EQ(behind.fewerAttacks(), 0);
  // The unit is still reported as not having moved; only the effects of moving are applied to the
  // shot.
  EXPECT_FALSE(behind.hasMoved());
  EXPECT_THAT(behind.modifiers(), Contains(ModernCombat::Modifier{M::MovedNoStabiliser, -2}));

  // The facing the unit had before its order counts, not the one it turned to.
  replay.recordFacing(attacker, {1.0f, 0.0f});
  // The component still faces away from the target, but the recorded facing (1, 0) takes
  // precedence and brings back both shots.
  EXPECT_EQ(estimate(attacker, defender).attacks(), 2);
}

TEST_F(ModernCombatTest, ExpectationIsBinomialWhenTheTargetHasFewerPointsThanAttacks)
{
  // Base skill 8 at range 1: hit chance 0.9; no save (1); strength 4: destroy 0.9 * 5/6 * 4/6 = 0.5,
  // suppress 0.75 * 0.166667.
  const auto* gun =
      madeWeapon("carbine", R"("rateoffire": 3, "attacks": [{"byrange": [4, 4], "guaranteedhitrange": 0}])");
  // The three targets stand in the same hex. They do not disturb each other, as each estimate
  // names its defender.
  const uint32_t attacker = team(1, gun, 8);
  const ModernCombat few = estimate(attacker, target(1, 1));
  EXPECT_FLOAT_EQ(few.destroyChance(), 0.5f);
  // 1 - P(no hit in 3) = 1 - 0.125.
  EXPECT_FLOAT_EQ(few.result(), 0.875f);
  const ModernCombat two = estimate(attacker, target(1, 2));
  // P(1) * 1 + (P(2) + P(3)) * 2 = 0.375 + 0.5 * 2.
  EXPECT_FLOAT_EQ(two.result(), 1.375f);
  // With as many points as attacks no hit is wasted, and the result is simply 3 * 0.5.
  const ModernCombat many = estimate(attacker, target(1, 3));
  EXPECT_FLOAT_EQ(many.result(), 1.5f);

  // An already suppressed target also falls to suppressions.
  const uint32_t cowering = target(1, 5);
  buff(cowering, BuffType::Suppressed);
  // For a suppressed target a further suppression counts as a loss, so each attack is worth 0.5 +
  // 0.125 and the three together 1.875.
  EXPECT_FLOAT_EQ(estimate(attacker, cowering).result(), 3.0f * (0.5f + 0.75f * 0.166667f));
}

// Here survival means that no attack of the volley destroys anything, whatever the strength of the
// target.
TEST_F(ModernCombatTest, VolleySurvivalAndSuppression)
{
  // Destroy 0.5 and suppress 0.125 per attack (see above).
  const auto* single =
      madeWeapon("single", R"("rateoffire": 1, "attacks": [{"byrange": [4, 4], "guaranteedhitrange": 0}])");
  const auto* twice =
      madeWeapon("twice", R"("rateoffire": 2, "attacks": [{"byrange": [4, 4], "guaranteedhitrange": 0}])");
  const float pS = 0.75f * 0.166667f;
  // The chance that an attack does nothing at all: 1 - 0.5 - 0.125 = 0.375.
  const float a = 1.0f - 0.5f - pS;

  const ModernCombat one = estimate(team(1, single, 8), target(1));
  EXPECT_FLOAT_EQ(one.survivalChance(), 0.5f);
  EXPECT_FLOAT_EQ(one.suppressedChance(), pS);

  const ModernCombat volley = estimate(team(1, twice, 8), target(1));
  // The second attack destroys after a first one that did nothing or only suppressed. The sum is
  // 0.5 + 0.1875 + 0.0625 = 0.75, which leaves a survival of 0.25.
  EXPECT_FLOAT_EQ(volley.survivalChance(), 1.0f - (0.5f + 0.5f * a + 0.5f * pS));
  // One attack suppresses and the other does nothing, in either order: 2 * 0.375 * 0.125 =
  // 0.09375.
  EXPECT_FLOAT_EQ(volley.suppressedChance(), 2.0f * a * pS);
  EXPECT_FLOAT_EQ(volley.reportedSurvival(), volley.survivalChance());

  const uint32_t cowering = target(1);
  buff(cowering, BuffType::Suppressed);
  const ModernCombat again = estimate(team(1, twice, 8), cowering);
  // What would have suppressed a fresh target now removes this one, so that share moves from
  // suppression to loss: 0.25 - 0.09375 = 0.15625.
  EXPECT_FLOAT_EQ(again.survivalChance(), 1.0f - (0.5f + 0.5f * a + 0.5f * pS) - 2.0f * a * pS);
  EXPECT_FLOAT_EQ(again.suppressedChance(), 0.0f);
}

TEST_F(ModernCombatTest, AWeaponThatCanOnlySuppressStillCountsForSomething)
{
  // Strength 6 against armour 6 only glances: suppress 0.5 * 0.166667, never destroy.
  const auto* gun = madeWeapon("gun", R"("rateoffire": 1, "armourpiercing": 6,
                               "attacks": [{"byrange": [1, 1], "byrangevsarmoured": [6, 6], "guaranteedhitrange": 0}])");
  const uint32_t defender = target(2, 1);
  defence(defender).armoured = true;
  defence(defender).frontArmour = 6.0f;
  const ModernCombat combat = estimate(team(1, gun), defender);
  EXPECT_FLOAT_EQ(combat.destroyChance(), 0.0f);
  // A weapon that can suppress but not destroy is given this small fixed result, so that it ranks
  // above one that can do nothing.
  EXPECT_FLOAT_EQ(combat.result(), 0.0051f);
  EXPECT_FLOAT_EQ(combat.survivalChance(), 0.9949f);
  // The small result lowers the survival used for calculation, but the reported survival stays at
  // 1, as nothing can be destroyed.
  EXPECT_FLOAT_EQ(combat.reportedSurvival(), 1.0f);

  // Armour beyond the strength: not even a suppression, no floor.
  defence(defender).frontArmour = 7.0f;
  // The estimate reads the components again, so the changed armour takes effect on the same
  // defender.
  const ModernCombat hopeless = estimate(team(1, gun), defender);
  EXPECT_FLOAT_EQ(hopeless.result(), 0.0f);
  EXPECT_FLOAT_EQ(hopeless.survivalChance(), 1.0f);
}

TEST_F(ModernCombatTest, GuaranteedHitMakesAtLeastOnePoint)
{
  const auto* sure = madeWeapon("sure", R"("rateoffire": 1, "attacks": [{"byrange": [1, 1, 1],
                                "guaranteedhitrange": 0, "guaranteedhitrangevsarmoured": 2}])");
  const ModernCombat near = estimate(team(1, sure), target(2));
  EXPECT_TRUE(near.isGuaranteedHit());
  // A single shot at base skill 4 would expect far less than one point, so the value of 1 comes
  // from the guarantee.
  EXPECT_FLOAT_EQ(near.result(), 1.0f);
  // Three hexes is one beyond the limit of 2 given in the weapon, and the hit is no longer sure.
  EXPECT_FALSE(estimate(team(1, sure), target(3)).isGuaranteedHit());

  const uint32_t mover = team(1, sure);
  moved(mover);
  // The target is well within the limit here; having moved is what takes the guarantee away.
  EXPECT_FALSE(estimate(mover, target(1)).isGuaranteedHit());
}

// The result is a product of chances: to pass the test, to succeed with the assault value, and a
// fixed 2/3. For average troops with value 3 that is 2/6 * 3/6 * 2/3, about 0.111. Veterans
// against an open top pass in 4 cases of 6, which doubles it. A zero in any factor makes the whole
// assault hopeless.
TEST_F(ModernCombatTest, CloseAssaultOfAnAdjacentVehicle)
{
  const auto* rifle = weapon("rifle");
  struct Case
  {
    const char* name;
    std::optional<TroopQuality> quality;
    bool openTopped;
    int32_t assault;
    float expected;
  };
  const std::vector<Case> cases = {
      {"average troops: pass on 5, succeed on 3", std::nullopt, false, 3, 2.0f / 6.0f * 0.5f * 0.666667f},
      {"veterans against an open top", TroopQuality::Veteran, true, 3, 4.0f / 6.0f * 0.5f * 0.666667f},
      {"elite against an open top pass on 3, 6 always succeeds", TroopQuality::Elite, true, 6,
       5.0f / 6.0f * 0.666667f},
      {"levy against a closed vehicle", TroopQuality::Levy, false, 2, 0.0f},
      {"an assault value of 0 never succeeds", TroopQuality::Elite, false, 0, 0.0f},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(1, rifle);
    get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)->assaultValue = c.assault;
    if (c.quality)
    {
      rate(attacker, *c.quality);
    }
    const uint32_t defender = target(1, 3);
    // Armour is needed as well as adjacency; the rifle then no longer shoots but assaults.
    defence(defender).armoured = true;
    defence(defender).openTopped = c.openTopped;
    const ModernCombat combat = estimate(attacker, defender);
    EXPECT_TRUE(combat.isCloseAssault());
    // An assault is one attempt, so its chance of success is also the loss in survival, and it
    // leaves nothing suppressed.
    EXPECT_EQ(combat.attacks(), 1);
    EXPECT_FLOAT_EQ(combat.result(), c.expected);
    EXPECT_FLOAT_EQ(combat.survivalChance(), 1.0f - c.expected);
    EXPECT_FLOAT_EQ(combat.suppressedChance(), 0.0f);
    store.clear();
  }
  // Two hexes away it is an ordinary shot.
  const uint32_t attacker = team(1, rifle);
  get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)->assaultValue = 3;
  const uint32_t defender = target(2, 3);
  defence(defender).armoured = true;
  EXPECT_FALSE(estimate(attacker, defender).isCloseAssault());
}

// Each case takes away one part that the estimate needs. The estimate must not fail but give a
// result of 0 and full survival, with exactly one warning that names the entity.
TEST_F(ModernCombatTest, MissingPartsGiveAHarmlessAttackWithAWarning)
{
  const auto* rifle = weapon("rifle");
  struct Case
  {
    const char* name;
    std::function<void(uint32_t, uint32_t)> spoil;
    std::string warning;
  };
  // The ids are not known until the units exist, so the texts hold {a} for the attacker and {d}
  // for the defender.
  const std::vector<Case> cases = {
      {"attacker without defence",
       [this](uint32_t a, uint32_t) { store.removeComponent(a, components::SpaceDefence); },
       "Entity {a} lacks necessary components for attack"},
      {"defender without strength",
       [this](uint32_t, uint32_t d) { store.removeComponent(d, components::HitPoints); },
       "Entity {d} lacks necessary components for defence"},
      {"no weapons", [this](uint32_t a, uint32_t) { store.removeComponent(a, components::RangedWeapon); },
       "Entity {a} (inner {a}) lacks ranged weapon component in combat"},
      {"no weapon at the index",
       [this](uint32_t a, uint32_t)
       { get<components::RangedWeaponComponent>(a, components::RangedWeapon)->links.clear(); },
       "Entity {a}/{a} lacks ranged weapon spec at index 0"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    const uint32_t attacker = team(3, rifle);
    const uint32_t defender = target(1);
    // The damage is done after both units are complete and before the log listens, so each case
    // lacks just this one part.
    c.spoil(attacker, defender);
    testsupport::LogLines log;
    const ModernCombat combat = estimate(attacker, defender);
    std::string warning = c.warning;
    for (auto [key, id] : {std::pair{"{a}", attacker}, std::pair{"{d}", defender}})
    {
      // A text can name the same unit twice, so the search repeats until none is left. It ends
      // because the digits put in can never form the key again.
      for (std::size_t at = warning.find(key); at != std::string::npos; at = warning.find(key))
      {
        warning.replace(at, 3, std::to_string(id));
      }
    }
    EXPECT_THAT(log.warnings(), ElementsAre(warning));
    EXPECT_FLOAT_EQ(combat.result(), 0.0f);
    EXPECT_FLOAT_EQ(combat.survivalChance(), 1.0f);
    store.clear();
  }
}

TEST_F(ModernCombatTest, FireTeamFactorMultipliesTheSurvivalOfTheTeamsOtherWeapons)
{
  // Rifle and machine gun of group 0 on the unit, a missile of group 0 on a linked turret, and a
  // mortar of group 1.
  const uint32_t attacker = team(2, weapon("rifle"));
  arm(attacker, weapon("machine-gun"));
  // The mortar goes into another group and must therefore stay out of the product below.
  arm(attacker, weapon("mortar")).group = 1;
  const uint32_t defender = target(3, 4);
  const ModernCombat rifle = estimate(attacker, defender, 0);
  const ModernCombat gun = estimate(attacker, defender, 1);
  // Both chances have to be below 1, or the product could not show whether each weapon was
  // counted.
  ASSERT_LT(rifle.survivalChance(), 1.0f);
  ASSERT_LT(gun.survivalChance(), 1.0f);
  EXPECT_FLOAT_EQ(rifle.secondaryFactor(store, *world, combatInfo, positions, bundle.mod, replay),
                  rifle.survivalChance() * gun.survivalChance());

  // Weapons that have fired no longer help.
  link(attacker, 1).fired = true;
  // The rifle estimate is the old one, yet the answer changes, so the factor looks at the weapons
  // at the time of the call.
  EXPECT_FLOAT_EQ(rifle.secondaryFactor(store, *world, combatInfo, positions, bundle.mod, replay),
                  rifle.survivalChance());
}

// Adds nothing to its base; it only gives the factory test a suite name of its own.
class FireTeamEstimateTest : public ModernCombatTest
{
};

TEST_F(FireTeamEstimateTest, TheFactoryEstimatesWithTheFireTeamModel)
{
  // The factory is made before any unit exists and works on the same store, so it sees units that
  // are placed later.
  gamerules::CombatFactory factory(bundle.mod, store, entityInfo, positions, combatInfo);
  const uint32_t attacker = team(2, weapon("rifle"));
  arm(attacker, weapon("machine-gun"));
  const uint32_t defender = target(3, 4);
  const ModernCombat rifle = estimate(attacker, defender, 0);
  // No chance can be -1, so the check below also notices if the output is never written.
  float secondary = -1.0f;
  EXPECT_FLOAT_EQ(factory.estimateRangedAttack(attacker, attacker, defender, *world, weapon("rifle"), 0,
                                               secondary, replay),
                  rifle.result());
  // The survival of this one weapon, not of the team.
  EXPECT_FLOAT_EQ(secondary, rifle.survivalChance());

  // A hypothetical attack still fires from the present hex, with the given weapons.
  components::RangedWeaponComponent machineGunOnly;
  // This component is filled by hand, so it needs the same skill of 4 that the team was armed with
  // for the results to agree.
  machineGunOnly.ballisticSkill = 4;
  // The machine gun is the second weapon of the unit but the only one here, so it is asked for at
  // index 0 below and compared with index 1 of the unit.
  machineGunOnly.links.push_back(link(attacker, 1));
  secondary = -1.0f;
  const double hypothetical = factory.estimateRangedAttackForAI(
      attacker, attacker, defender, world->hexAt(at(9, 2)), *world, weapon("machine-gun"), 0, 0,
      &machineGunOnly, nullptr, nullptr, secondary, replay);
  // Hex (9, 2) is passed to the call, yet the result equals the estimate from where the unit
  // stands.
  EXPECT_FLOAT_EQ(static_cast<float>(hypothetical), estimate(attacker, defender, 1).result());
  EXPECT_FLOAT_EQ(secondary, estimate(attacker, defender, 1).survivalChance());
}

} // namespace
