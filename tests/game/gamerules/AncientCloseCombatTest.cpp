/*
 * Checks close combat under the ancient era's rules: dice and hit numbers, modifiers, evasion,
 * losses and the events that report them. The era's tables come from the fixture mod file. They
 * are first built into a mod on their own, then passed to the shared combat world that the fixture
 * class extends. Most tests place an attacker and a defender, adjust their components, and either
 * build a combat to read its figures or resolve it and read back strengths, logged events and the
 * die state. Entities, map and event log live in the fixture, so cases that run in a loop clear
 * the store or rebuild the map first, and ids from an earlier case must not be used again.
 */
#include "game/gamerules/AncientCloseCombat.h"

#include "game/components/AncientDefenceComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/TroopList.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/state/StateTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <optional>
#include <set>
#include <sstream>

namespace
{

using components::ArmourType;
using components::FragileType;
using components::PhalanxType;
using gamerules::AncientCloseCombat;
using gamerules::EvadeOutcome;
using staticmodel::AncientTroopType;
using staticmodel::HexSideTerrainType;
using staticmodel::testing::HexValues;
using T = gamerules::AncientCloseModifierType;
using ::testing::ElementsAreArray;

// The file is read anew on each call. TARVEL_FIXTURES_DIR must be defined for the build as a
// string, without a trailing slash.
std::string ancientModText()
{
  return staticmodel::testing::readText(std::string(TARVEL_FIXTURES_DIR) + "/ancient/mod.json");
}

// The members of the era mod's "set" (all but the era, which the combat world names itself).
std::string ancientSetMembers()
{
  // The document must outlive the loop, since the loop refers to its members. The file needs an
  // object called "set"; RapidJSON asserts on a missing member.
  const rapidjson::Document change = staticmodel::testing::parseJson(ancientModText());
  std::string members;
  for (const auto& member : change["set"].GetObject())
  {
    if (std::string(member.name.GetString()) == "era")
    {
      continue;
    }
    // A RapidJSON writer takes one root value, so each member gets a fresh buffer and writer.
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    member.value.Accept(writer);
    // The comma goes before every member but the first, which leaves no trailing comma whether or
    // not the era is skipped. Names are copied without escaping, so they must hold no quote or
    // backslash.
    members +=
        (members.empty() ? "\"" : ",\"") + std::string(member.name.GetString()) + "\":" + buffer.GetString();
  }
  return members;
}

// The warning lines of a log, without their time stamps.
std::set<std::string> warningsIn(const std::string& log)
{
  std::set<std::string> warnings;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);)
  {
    const std::size_t at = line.find(" warning : ");
    if (at != std::string::npos)
    {
      warnings.insert(line.substr(at));
    }
  }
  return warnings;
}

// Builds a mod with only the era set, then one with the full tables, and compares their warnings.
// The figures read afterwards are ones that the combat tests below rely on, such as the flank's 3
// points.
TEST(AncientEraMod, BuildsWithoutWarningAndCarriesItsTables)
{
  // The minimal mod under the era's tables has no art; the tables must add no warning of their own.
  std::set<std::string> baseWarnings;
  {
    // The inner scope ends this bundle and its log capture before the second pair is created, so
    // the two builds do not share a log.
    staticmodel::testing::ModBundle bundle;
    statetest::LogCapture log;
    ASSERT_TRUE(bundle.buildMinimalWith(R"({"set": {"era": "Ancient"}})")->isBuilt());
    baseWarnings = warningsIn(log.text());
  }
  staticmodel::testing::ModBundle bundle;
  statetest::LogCapture log;
  const std::unique_ptr<staticmodel::Mod> mod = bundle.buildMinimalWith(ancientModText());
  const std::string text = log.text();
  // An assertion that ends the test here keeps the table lookups below from running on a mod that
  // failed to build.
  ASSERT_TRUE(mod->isBuilt());
  EXPECT_EQ(warningsIn(text), baseWarnings) << text;
  EXPECT_EQ(text.find(" error : "), std::string::npos) << text;
  EXPECT_EQ(mod->era(), staticmodel::Era::Ancient);
  const staticmodel::AncientTroop* skirmishers =
      mod->ancientTroops().troop(static_cast<int32_t>(AncientTroopType::LightInfantry));
  // This entry is what makes an attack by skirmishers on beasts a forbidden one in the later
  // tests.
  EXPECT_EQ(skirmishers->modifier(static_cast<int32_t>(AncientTroopType::Beast)),
            staticmodel::TROOP_MODIFIER_IMPOSSIBLE);
  // The woods cases depend on this flag: light infantry is the terrain-capable side there.
  EXPECT_TRUE(skirmishers->isTerrainCapable());
  EXPECT_EQ(skirmishers->retreat(static_cast<int32_t>(AncientTroopType::LightInfantry)), 0);
  const staticmodel::AncientTroop* horse =
      mod->ancientTroops().troop(static_cast<int32_t>(AncientTroopType::LightCavalry));
  EXPECT_EQ(horse->retreat(static_cast<int32_t>(AncientTroopType::LightInfantry)), 2);
  EXPECT_FALSE(horse->isFoot());
  const gamerules::AncientCloseModifier& flank =
      mod->ancientCloseModifiers().entry(static_cast<int32_t>(T::AttackingFlank));
  EXPECT_EQ(flank.amount(), 3);
  EXPECT_EQ(flank.description(), "flank");
  EXPECT_EQ(flank.icon(), "flank.png");
}

// Supplies the two fixed hexes, builders for fighters and weapons, and short forms of the calls
// under test. The constructor makes a plain map of 8 by 6, which is enough for tests that need no
// special ground.
class AncientCloseCombatTest : public combattest::CombatWorld
{
protected:
  AncientCloseCombatTest() : CombatWorld("Ancient", ancientSetMembers()) { makeMap(8, 6); }

  // This hex and the attack hex are neighbours, which the cases with walls, ditches and streams
  // need, since hex side terrain counts between adjacent hexes.
  int32_t defenderHex() const { return at(3, 2); }
  int32_t attackHex() const { return at(2, 2); }

  // Gives the two combat hexes their own terrain. It empties the store, so fighters must be placed
  // after this call, never before it. The map keeps the constructor's size, so hex indexes stay
  // the same.
  void remap(const HexValues& attackFrom, const HexValues& defendIn)
  {
    store.clear();
    // The list ends at the defender's hex, so the attack hex must have the lower index. Hexes
    // between and before them get default values.
    std::vector<HexValues> values(static_cast<std::size_t>(defenderHex() + 1));
    values[static_cast<std::size_t>(attackHex())] = attackFrom;
    values[static_cast<std::size_t>(defenderHex())] = defendIn;
    makeMap(8, 6, values);
  }

  // Creates a fighter with what a combat needs: hit points, an ancient defence and a facing.
  // Quality, mobility and weapon are left off and added by the tests that need them. A hex of -1
  // gives a fighter that is off the map.
  uint32_t warrior(int32_t hex, uint32_t side, uint32_t strength, AncientTroopType troop,
                   ArmourType armour = ArmourType::None)
  {
    const uint32_t id = place(hex, side);
    add<components::HitPointsComponent>(id).current = strength;
    auto& defence = add<components::AncientDefenceComponent>(id);
    defence.troopType = troop;
    defence.armour = armour;
    add<components::FacingComponent>(id).direction = gamerules::vectorFromFacing(1);
    return id;
  }
  // The pointer is dereferenced unchecked, so the entity must carry an AncientDefence. The result
  // is a reference into the store, which lets tests change fragility, phalanx or engagement in
  // place.
  components::AncientDefenceComponent& defenceOf(uint32_t id)
  {
    return *rules.get<components::AncientDefenceComponent>(id, components::AncientDefence);
  }
  // Works on a fighter as well as on a bare entity from place; a bare entity rated with leader set
  // serves as a general without troops.
  void rate(uint32_t id, components::TroopQuality quality, bool leader = false)
  {
    auto& component = add<components::QualityComponent>(id);
    component.quality = quality;
    component.leader = leader;
  }

  // Builds the combat from the attacker's current hex. Tests use it to read modifiers, hit numbers
  // and expectations; losses are applied through resolve instead. Without further arguments it is
  // a melee with no weapon.
  AncientCloseCombat combat(uint32_t attacker, uint32_t defender, bool impact = false,
                            const staticmodel::CloseWeaponSpec* weapon = nullptr)
  {
    return AncientCloseCombat(attacker, defender, weapon, store, positions.hexOfEntity(attacker),
                              mod->ancientCloseModifiers(), combatInfo, positions, mod->ancientTroops(),
                              impact);
  }
  // Fights the combat through the static entry point, which writes losses to the store, raises
  // events and advances the caller's die. The return value tells whether the defender was struck
  // in the flank.
  bool resolve(uint32_t attacker, uint32_t defender, gamerules::Die& die,
               const staticmodel::CloseWeaponSpec* weapon = nullptr)
  {
    bool flank = false;
    AncientCloseCombat::resolve(attacker, defender, weapon, store, mod->ancientCloseModifiers(), combatInfo,
                                positions, flank, mod->ancientTroops(), events, false, die);
    return flank;
  }
  // The entity must have HitPoints. A fighter reduced to zero still has the component in these
  // tests, so its 0 can be read.
  uint32_t strengthOf(uint32_t id) const
  {
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }

  // Keeps the order of the list, so comparing with an expected vector checks the order in which
  // modifiers were added and not just which ones apply.
  static std::vector<T> typesOf(const gamerules::CloseModifierList& list)
  {
    std::vector<T> types;
    for (const gamerules::CloseModifier* modifier : list)
    {
      types.push_back(static_cast<T>(modifier->type()));
    }
    return types;
  }

  // The first string after the document, "spear", is what hit events report as the weapon,
  // whatever the shock. The shock word is pasted into the JSON as it stands: the tests use "None",
  // "Normal" and "Heavy".
  static std::unique_ptr<staticmodel::CloseWeaponSpec> weapon(const char* shock)
  {
    const rapidjson::Document document =
        staticmodel::testing::parseJson(std::string(R"({"strength": 1, "shock": ")") + shock + "\"}");
    return std::make_unique<staticmodel::CloseWeaponSpec>(document, "spear", "", "Spear");
  }

  // A die whose draws give each side the number of hits (faces of at least its hit number among its
  // dice), each followed, when given, by a smoothing fraction below (true) or not below a value.
  struct Side
  {
    int dice;
    int hitNumber;
    int hits;
    // Left empty when loss smoothing is off, because no fraction is drawn then and the following
    // draws would otherwise be out of step.
    std::optional<std::pair<double, bool>> fraction;
  };
  // Finds a die whose coming draws give a chosen result, so a test can state hits rather than
  // seeds. The order has to match the resolution: attacker's dice, attacker's fraction, defender's
  // dice, defender's fraction. If the resolution drew in another order, the chosen die would give
  // other losses.
  static gamerules::Die dieFor(const Side& attacker, const Side& defender)
  {
    const auto draws = [](gamerules::Die& d, const Side& side)
    {
      int hits = 0;
      for (int i = 0; i < side.dice; ++i)
      {
        // The remainder plus one is a face from 1 to 12. With hit number 8 the faces 8 to 12
        // count, 5 in 12; hit number 1 always hits and 13 never does.
        hits += static_cast<int>(d.next() % 12u) + 1 >= side.hitNumber ? 1 : 0;
      }
      // The dice have all been drawn before the count is compared, so the fraction is the next
      // draw after them, as in a real fight.
      return hits == side.hits &&
             (!side.fraction || (d.nextFraction() < side.fraction->first) == side.fraction->second);
    };
    return combattest::dieWhere([&](gamerules::Die& d) { return draws(d, attacker) && draws(d, defender); });
  }

  // Weapon components receive only a bare pointer, so the fixture owns this weapon and keeps it
  // alive for as long as the tests' fights need it.
  std::unique_ptr<staticmodel::CloseWeaponSpec> spare = weapon("Normal");
};

// The expected dice in each row equal the smaller of a side's own strength and its opponent's
// strength plus two: 6 against 3 gives 5 and 3, while 10 against 4 gives 6 and 4.
TEST_F(AncientCloseCombatTest, DiceAndExpectationsFollowBothStrengths)
{
  // Legion against skirmishers: troop factor 2, no modifiers, so the attacker needs 8 and the
  // defender 10.
  const struct
  {
    uint32_t attacker;
    uint32_t defender;
    int32_t attackerDice;
    int32_t defenderDice;
    // Expected losses are the enemy's dice times the enemy's hit chance. In the first row the
    // defender's 3 dice at 3/12 cost the attacker 0.75, and the attacker's 5 dice at 5/12 cost the
    // defender 2.083.
    float expectedAttackerLosses;
    float expectedDefenderLosses;
  } cases[] = {
      {6, 3, 5, 3, 0.75f, 2.0833333f},
      {10, 4, 6, 4, 1.0f, 2.5f},
      {4, 10, 4, 6, 1.5f, 4.0f / 12.0f * 5.0f},
      {0, 5, 0, 2, 0.5f, 0.0f},
  };
  for (const auto& c : cases)
  {
    // Without this the previous row's fighters would still stand on the same two hexes.
    store.clear();
    const uint32_t attacker = warrior(attackHex(), 0, c.attacker, AncientTroopType::HeavyInfantry);
    const uint32_t defender = warrior(defenderHex(), 1, c.defender, AncientTroopType::LightInfantry);
    const AncientCloseCombat fight = combat(attacker, defender);
    EXPECT_EQ(fight.baseAdvantage(), 2);
    EXPECT_EQ(fight.attackerRoll(), 8);
    EXPECT_EQ(fight.defenderRoll(), 10);
    EXPECT_EQ(fight.attackerHitNumber(), 0);
    // A hit number n leaves 13 - n faces of twelve, so 8 gives 5/12 and 10 gives 3/12.
    EXPECT_FLOAT_EQ(fight.attackerHitChance(), 5.0f / 12.0f);
    EXPECT_FLOAT_EQ(fight.defenderHitChance(), 3.0f / 12.0f);
    EXPECT_EQ(fight.attackerAttacks(), c.attackerDice) << c.attacker << " against " << c.defender;
    EXPECT_EQ(fight.defenderAttacks(), c.defenderDice) << c.attacker << " against " << c.defender;
    EXPECT_NEAR(fight.expectedAttackerLosses(), c.expectedAttackerLosses, 1e-5f);
    EXPECT_NEAR(fight.expectedDefenderLosses(), c.expectedDefenderLosses, 1e-5f);
    EXPECT_TRUE(fight.isValid());
    EXPECT_EQ(fight.defenderId(), defender);
  }
}

// Beasts attack every kind of defender here because their factors cover the whole range, from -15
// to +15, the clamped values beyond it and the forbidden ones.
TEST_F(AncientCloseCombatTest, AdvantageTableEdgesAndInvalidCombats)
{
  // The war beasts' factors in the era mod reach every edge of the table.
  const struct
  {
    AncientTroopType defender;
    // A roll is the lowest face that hits. Therefore 1 means a certain hit and 13, which no
    // twelve-sided die shows, means none.
    int32_t attackerRoll;
    int32_t defenderRoll;
    // Validity is separate from the rolls: +16 and +101 both end at 1 and 13, but only the factor
    // of 101 makes the combat invalid, and so does -101.
    bool valid;
  } cases[] = {
      {AncientTroopType::HeavyCavalry, 8, 8, true},    // 0
      {AncientTroopType::LightInfantry, 1, 13, true},  // +15
      {AncientTroopType::MediumInfantry, 13, 1, true}, // -15
      {AncientTroopType::HeavyInfantry, 1, 13, true},  // +16, clamped
      {AncientTroopType::LightCavalry, 13, 1, true},   // -16, clamped
      {AncientTroopType::MediumCavalry, 1, 13, false}, // +101
      {AncientTroopType::LightChariots, 13, 1, false}, // -101
      {AncientTroopType::Baggage, 8, 13, true},        // 0, but baggage never hits back
      {AncientTroopType::Monster, 13, 1, false},       // "n": no chance, and the defender always hits
  };
  for (const auto& c : cases)
  {
    store.clear();
    const uint32_t attacker = warrior(attackHex(), 0, 4, AncientTroopType::Beast);
    const uint32_t defender = warrior(defenderHex(), 1, 4, c.defender);
    const AncientCloseCombat fight = combat(attacker, defender);
    const auto name = staticmodel::ancientTroopTypeName(static_cast<int32_t>(c.defender));
    EXPECT_EQ(fight.attackerRoll(), c.attackerRoll) << name;
    EXPECT_EQ(fight.defenderRoll(), c.defenderRoll) << name;
    EXPECT_EQ(fight.isValid(), c.valid) << name;
  }

  // Baggage hits back only when the attacker may not attack it at all.
  store.clear();
  const uint32_t skirmishers = warrior(attackHex(), 0, 4, AncientTroopType::LightInfantry);
  const uint32_t beasts = warrior(defenderHex(), 1, 4, AncientTroopType::Beast);
  const AncientCloseCombat forbidden = combat(skirmishers, beasts);
  EXPECT_FALSE(forbidden.isValid());
  EXPECT_EQ(forbidden.attackerRoll(), 13);
  EXPECT_EQ(forbidden.defenderRoll(), 1);
  // The defender has 4 dice that each hit with certainty, so the expected loss is the full 4,
  // while the attacker's chance is 0.
  EXPECT_FLOAT_EQ(forbidden.expectedAttackerLosses(), 4.0f);
  EXPECT_FLOAT_EQ(forbidden.expectedDefenderLosses(), 0.0f);
}

// Each case lists the exact modifiers of both sides in order, so an extra one fails as surely as a
// missing one.
TEST_F(AncientCloseCombatTest, ModifiersOfQualityArmourAndFighting)
{
  struct Case
  {
    const char* name;
    AncientTroopType attackerTroop;
    ArmourType attackerArmour;
    AncientTroopType defenderTroop;
    ArmourType defenderArmour;
    // Runs after both fighters exist and receives their ids, attacker first. It adds what the
    // warrior builder leaves off.
    std::function<void(uint32_t, uint32_t)> setUp;
    bool impact;
    // Null means that the attacker has no weapon at all, which is different from a weapon whose
    // shock is "None".
    const char* shock;
    std::vector<T> attacker;
    std::vector<T> defender;
  };
  const auto none = [](uint32_t, uint32_t) {};
  using A = AncientTroopType;
  // Against a monster the armour modifier is halved: Heavy falls from Armour4 to Armour2, Normal
  // from Armour2 to Armour1, and Leather from Armour1 to nothing. Average quality adds no
  // modifier. Fragility counts in a melee only, so the very fragile cavalry of the first impact
  // case shows just its shock. A phalanx on either side cancels the enemy's shock and adds its own
  // impact modifier.
  const std::vector<Case> cases = {
      {"quality then armour",
       A::HeavyInfantry,
       ArmourType::Heavy,
       A::LightInfantry,
       ArmourType::Normal,
       [&](uint32_t a, uint32_t d)
       {
         rate(a, components::TroopQuality::Elite);
         rate(d, components::TroopQuality::Levy);
       },
       false,
       nullptr,
       {T::Elite, T::Armour4},
       {T::Levy, T::Armour2}},
      {"average and raw",
       A::HeavyInfantry,
       ArmourType::Leather,
       A::LightInfantry,
       ArmourType::None,
       [&](uint32_t a, uint32_t d)
       {
         rate(a, components::TroopQuality::Average);
         rate(d, components::TroopQuality::Raw);
       },
       false,
       nullptr,
       {T::Armour1},
       {T::Raw}},
      {"heavy armour against a monster counts as normal",
       A::HeavyInfantry,
       ArmourType::Heavy,
       A::Monster,
       ArmourType::Leather,
       none,
       false,
       nullptr,
       {T::Armour2},
       {T::Armour1}},
      {"leather against a monster counts for nothing",
       A::HeavyInfantry,
       ArmourType::Leather,
       A::Monster,
       ArmourType::None,
       none,
       false,
       nullptr,
       {},
       {}},
      {"a monster lowers the defender's armour",
       A::Monster,
       ArmourType::None,
       A::HeavyInfantry,
       ArmourType::Normal,
       none,
       false,
       nullptr,
       {},
       {T::Armour1}},
      {"melee: fragility and phalanx, defender first",
       A::HeavyInfantry,
       ArmourType::None,
       A::MediumInfantry,
       ArmourType::None,
       [&](uint32_t a, uint32_t d)
       {
         defenceOf(a).fragile = FragileType::Normal;
         defenceOf(a).phalanx = PhalanxType::Spear;
         defenceOf(d).fragile = FragileType::Very;
         defenceOf(d).phalanx = PhalanxType::Pike;
       },
       false,
       nullptr,
       {T::Fragile1, T::PhalanxSpearMelee},
       {T::Fragile2, T::PhalanxPikeMelee}},
      {"impact: shock against a line without phalanx",
       A::HeavyCavalry,
       ArmourType::None,
       A::MediumInfantry,
       ArmourType::None,
       [&](uint32_t a, uint32_t) { defenceOf(a).fragile = FragileType::Very; },
       true,
       "Heavy",
       {T::Shock2},
       {}},
      {"impact: a spear wall stops the shock",
       A::HeavyCavalry,
       ArmourType::None,
       A::MediumInfantry,
       ArmourType::None,
       [&](uint32_t, uint32_t d) { defenceOf(d).phalanx = PhalanxType::Spear; },
       true,
       "Heavy",
       {},
       {T::PhalanxSpearImpact}},
      {"impact: the defender's shock against an attacker without phalanx",
       A::HeavyInfantry,
       ArmourType::None,
       A::MediumInfantry,
       ArmourType::None,
       [&](uint32_t, uint32_t d) { add<components::CloseWeaponComponent>(d).spec = spare.get(); },
       true,
       nullptr,
       {},
       {T::Shock1}},
      {"impact: the attacker's pike stops the defender's shock",
       A::HeavyInfantry,
       ArmourType::None,
       A::MediumInfantry,
       ArmourType::None,
       [&](uint32_t a, uint32_t d)
       {
         defenceOf(a).phalanx = PhalanxType::Pike;
         add<components::CloseWeaponComponent>(d).spec = spare.get();
       },
       true,
       nullptr,
       {T::PhalanxPikeImpact},
       {}},
      {"cavalry against foot in houses",
       A::LightCavalry,
       ArmourType::None,
       A::HeavyInfantry,
       ArmourType::None,
       [&](uint32_t, uint32_t) {
         // The cover comes from a third entity in the defender's hex, not from a component of the
         // defender itself.
         add<components::CoverComponent>(place(defenderHex(), 2)).softCover =
             components::TerrainCover::Partial;
       },
       false,
       nullptr,
       {T::CavalryVsInfantryInBuilding},
       {}},
  };
  for (const Case& c : cases)
  {
    store.clear();
    const uint32_t attacker = warrior(attackHex(), 0, 4, c.attackerTroop, c.attackerArmour);
    const uint32_t defender = warrior(defenderHex(), 1, 4, c.defenderTroop, c.defenderArmour);
    c.setUp(attacker, defender);
    // Held in a local so that the weapon outlives the combat that was given its bare pointer.
    const std::unique_ptr<staticmodel::CloseWeaponSpec> spec = c.shock != nullptr ? weapon(c.shock) : nullptr;
    const AncientCloseCombat fight = combat(attacker, defender, c.impact, spec.get());
    EXPECT_THAT(typesOf(fight.attackerModifiers()), ElementsAreArray(c.attacker)) << c.name;
    EXPECT_THAT(typesOf(fight.defenderModifiers()), ElementsAreArray(c.defender)) << c.name;
  }
}

// Checks the modifiers that depend on the two hexes. Each case rebuilds the map, since elevation,
// woods and hex sides are fixed when it is made.
TEST_F(AncientCloseCombatTest, ModifiersOfGroundWallsAndTerrain)
{
  constexpr int32_t STREAM = static_cast<int32_t>(HexSideTerrainType::Stream);
  constexpr int32_t DITCH = static_cast<int32_t>(HexSideTerrainType::Ditch);
  constexpr int32_t WALL = static_cast<int32_t>(HexSideTerrainType::DefensiveWall);
  constexpr int32_t PALISADE = static_cast<int32_t>(HexSideTerrainType::Palisade);
  // Marks all six sides alike, so a case does not depend on which side number faces the other hex.
  const auto allSides = [](int32_t type)
  {
    std::vector<std::pair<int32_t, int32_t>> flags;
    for (int32_t side = 0; side < 6; ++side)
    {
      flags.emplace_back(side, type);
    }
    return flags;
  };
  // A negative side type leaves the side text empty, which means a hex with no side terrain.
  const auto hex = [&](int32_t elevation, int32_t secondary, int32_t sideType)
  {
    return HexValues{0, secondary, elevation,
                     sideType < 0 ? std::string() : staticmodel::testing::sideText(12, allSides(sideType))};
  };
  constexpr int32_t WOODS = 1;
  using A = AncientTroopType;
  struct Case
  {
    const char* name;
    HexValues attackFrom;
    HexValues defendIn;
    A attackerTroop;
    A defenderTroop;
    bool impact;
    PhalanxType defenderPhalanx;
    std::vector<T> attacker;
    std::vector<T> defender;
  };
  // Height is judged before streams and ditches, and two fighters who both stand in a stream
  // cancel out. Edge terrain helps a defender on foot in melee and impact, but the attacker in
  // melee only. In woods a phalanx loses its own modifier, yet the pike case shows that it still
  // keeps the enemy's shock from counting.
  const std::vector<Case> cases = {
      {"higher attacker",
       hex(1, 0, -1),
       hex(0, 0, -1),
       A::HeavyInfantry,
       A::HeavyInfantry,
       false,
       PhalanxType::None,
       {T::Uphill},
       {}},
      {"uphill outweighs the stream",
       hex(0, 0, -1),
       hex(1, 0, STREAM),
       A::HeavyInfantry,
       A::HeavyInfantry,
       false,
       PhalanxType::None,
       {},
       {T::Uphill}},
      {"defender in a ditch at equal height",
       hex(0, 0, -1),
       hex(0, 0, DITCH),
       A::HeavyInfantry,
       A::HeavyInfantry,
       false,
       PhalanxType::None,
       {},
       {T::InDitchOrStream}},
      {"both in streams",
       hex(0, 0, STREAM),
       hex(0, 0, STREAM),
       A::HeavyInfantry,
       A::HeavyInfantry,
       false,
       PhalanxType::None,
       {},
       {}},
      {"foot behind a wall, and the attacker behind a palisade in a melee",
       hex(0, 0, PALISADE),
       hex(0, 0, WALL),
       A::HeavyInfantry,
       A::HeavyInfantry,
       false,
       PhalanxType::None,
       {T::BehindHexEdgeTerrain},
       {T::BehindHexEdgeTerrain}},
      {"the attacker's palisade counts for nothing in an impact",
       hex(0, 0, PALISADE),
       hex(0, 0, WALL),
       A::HeavyInfantry,
       A::HeavyInfantry,
       true,
       PhalanxType::None,
       {T::Shock2},
       {T::BehindHexEdgeTerrain}},
      {"mounted defenders get nothing from a wall",
       hex(0, 0, -1),
       hex(0, 0, WALL),
       A::HeavyInfantry,
       A::HeavyCavalry,
       false,
       PhalanxType::None,
       {},
       {}},
      {"a terrain-capable attacker into woods; no phalanx there",
       hex(0, 0, -1),
       hex(0, WOODS, -1),
       A::LightInfantry,
       A::MediumInfantry,
       false,
       PhalanxType::Spear,
       {T::TerrainCapable},
       {}},
      {"a terrain-capable defender in woods, no shock against its phalanx",
       hex(0, 0, -1),
       hex(0, WOODS, -1),
       A::HeavyCavalry,
       A::LightInfantry,
       true,
       PhalanxType::Pike,
       {},
       {T::TerrainCapable}},
      {"both terrain-capable: neither",
       hex(0, WOODS, -1),
       hex(0, 0, -1),
       A::LightInfantry,
       A::LightInfantry,
       false,
       PhalanxType::None,
       {},
       {}},
  };
  // Every attacker carries this weapon, yet only one case expects Shock2: the melee cases ignore
  // shock, and in the other impact case the defender's phalanx stops it.
  const std::unique_ptr<staticmodel::CloseWeaponSpec> lance = weapon("Heavy");
  for (const Case& c : cases)
  {
    remap(c.attackFrom, c.defendIn);
    const uint32_t attacker = warrior(attackHex(), 0, 4, c.attackerTroop);
    const uint32_t defender = warrior(defenderHex(), 1, 4, c.defenderTroop);
    defenceOf(defender).phalanx = c.defenderPhalanx;
    const AncientCloseCombat fight = combat(attacker, defender, c.impact, lance.get());
    EXPECT_THAT(typesOf(fight.attackerModifiers()), ElementsAreArray(c.attacker)) << c.name;
    EXPECT_THAT(typesOf(fight.defenderModifiers()), ElementsAreArray(c.defender)) << c.name;
  }
}

// A flank attack needs two things: the defender must already have been in close combat, and the
// attacker must stand at 90 degrees or more from its facing.
TEST_F(AncientCloseCombatTest, FlankFromExactlyARightAngleOnceEngaged)
{
  const engine::Vector2F from = world->gridGeometry().hexCentre(attackHex());
  const engine::Vector2F to = world->gridGeometry().hexCentre(defenderHex());
  // Runs from the defender to the attacker and is scaled to length 1, so the 0.01 used below is a
  // true proportion.
  engine::Vector2F towards;
  engine::Vector2F::difference(from, to, towards);
  towards.makeUnit();
  // Swapping the components and negating one turns the vector by a right angle. Its dot product
  // with the original is -y*x + x*y, exactly 0, which hits the limit without rounding error.
  const engine::Vector2F across{-towards.y, towards.x};
  const struct
  {
    const char* name;
    engine::Vector2F facing;
    bool engaged;
    bool flank;
  } cases[] = {
      {"facing the attacker", towards, true, false},
      {"at exactly 90 degrees", across, true, true},
      {"just inside 90 degrees", engine::Vector2F{across.x + towards.x * 0.01f, across.y + towards.y * 0.01f},
       true, false},
      {"from behind", engine::Vector2F{-towards.x, -towards.y}, true, true},
      {"from behind, not yet engaged", engine::Vector2F{-towards.x, -towards.y}, false, false},
  };
  for (const auto& c : cases)
  {
    store.clear();
    const uint32_t attacker = warrior(attackHex(), 0, 4, AncientTroopType::HeavyInfantry);
    const uint32_t defender = warrior(defenderHex(), 1, 4, AncientTroopType::HeavyInfantry);
    rules.get<components::FacingComponent>(defender, components::Facing)->direction = c.facing;
    // Set directly instead of fighting a first combat, which would also change strengths.
    defenceOf(defender).tookCloseCombat = c.engaged;
    const AncientCloseCombat fight = combat(attacker, defender);
    EXPECT_EQ(typesOf(fight.attackerModifiers()),
              c.flank ? std::vector<T>{T::AttackingFlank} : std::vector<T>{})
        << c.name;
    EXPECT_EQ(fight.attackerModifierTotal(), c.flank ? 3 : 0) << c.name;
  }
}

// Both generals stand in the hex of their own troops, yet only the attacker counts as being with
// one. The defender's general is one hex away from the attack hex and so counts as adjacent.
TEST_F(AncientCloseCombatTest, GeneralsAreMeasuredFromTheAttackHex)
{
  const uint32_t attacker = warrior(attackHex(), 0, 4, AncientTroopType::HeavyInfantry);
  const uint32_t defender = warrior(defenderHex(), 1, 4, AncientTroopType::HeavyInfantry);
  // These generals are separate entities with a quality but no defence or hit points; being in the
  // right hex on the right side is enough.
  rate(place(attackHex(), 0), components::TroopQuality::Average, true);
  rate(place(defenderHex(), 1), components::TroopQuality::Average, true);
  const AncientCloseCombat fight = combat(attacker, defender);
  EXPECT_EQ(typesOf(fight.attackerModifiers()), std::vector<T>{T::WithGeneral});
  EXPECT_EQ(typesOf(fight.defenderModifiers()), std::vector<T>{T::AdjacentGeneral});
  // With general 2 against adjacent general 1: advantage +1, table indexes 14 and 16.
  EXPECT_EQ(fight.attackerModifierTotal(), 2);
  EXPECT_EQ(fight.defenderModifierTotal(), 1);
  EXPECT_EQ(fight.attackerRoll(), 8);
  EXPECT_EQ(fight.defenderRoll(), 9);
}

// Tests the decision on the combat object itself, with troop pairs for each evade rule and then
// the things that override the rule: walls, earlier evasion and leadership.
TEST_F(AncientCloseCombatTest, EvadeOutcomes)
{
  using A = AncientTroopType;
  constexpr int32_t WALL = static_cast<int32_t>(HexSideTerrainType::DefensiveWall);
  std::vector<std::pair<int32_t, int32_t>> walls;
  for (int32_t side = 0; side < 6; ++side)
  {
    walls.emplace_back(side, WALL);
  }
  const HexValues walled{0, 0, 0, staticmodel::testing::sideText(12, walls)};
  struct Case
  {
    const char* name;
    A attackerTroop;
    A defenderTroop;
    bool wall;
    bool leader;
    components::RoutedOrEvaded state;
    EvadeOutcome outcome;
  };
  // An evasion that is in progress or completed bars ordinary troops from another. The last row
  // shows that a leader is exempt, as the same Completed state still gives LeaderEvades.
  const std::vector<Case> cases = {
      {"rule 2: skirmishers evade horse archers", A::LightCavalry, A::LightInfantry, false, false,
       components::RoutedOrEvaded::No, EvadeOutcome::Evades},
      {"rule 0: the legion stands", A::LightCavalry, A::HeavyInfantry, false, false,
       components::RoutedOrEvaded::No, EvadeOutcome::Stands},
      {"rule 1 without a missile weapon stands", A::LightCavalry, A::LightCavalry, false, false,
       components::RoutedOrEvaded::No, EvadeOutcome::Stands},
      {"foot behind a wall stands", A::LightCavalry, A::MediumInfantry, true, false,
       components::RoutedOrEvaded::No, EvadeOutcome::Stands},
      {"a leader evades", A::LightCavalry, A::LightInfantry, false, true, components::RoutedOrEvaded::No,
       EvadeOutcome::LeaderEvades},
      {"once evaded never again", A::LightCavalry, A::LightInfantry, false, false,
       components::RoutedOrEvaded::InProgress, EvadeOutcome::Stands},
      {"completed evasions too", A::LightCavalry, A::LightInfantry, false, false,
       components::RoutedOrEvaded::Completed, EvadeOutcome::Stands},
      {"a leader evades again", A::LightCavalry, A::LightInfantry, false, true,
       components::RoutedOrEvaded::Completed, EvadeOutcome::LeaderEvades},
  };
  for (const Case& c : cases)
  {
    // Called for every case, even without a wall, because it also clears the fighters of the case
    // before.
    remap({}, c.wall ? walled : HexValues{});
    const uint32_t attacker = warrior(attackHex(), 0, 4, c.attackerTroop);
    const uint32_t defender = warrior(defenderHex(), 1, 4, c.defenderTroop);
    if (c.leader)
    {
      rate(defender, components::TroopQuality::Average, true);
    }
    add<components::MobilityComponent>(defender).routedOrEvaded = c.state;
    EXPECT_EQ(combat(attacker, defender).evadeOutcome(), c.outcome) << c.name;
  }
}

// Asks the same question through the combat information object, which answers with a number: 0
// when the defender stands, 1 when troops evade and 2 when a lone leader does.
TEST_F(AncientCloseCombatTest, TheEraAsksTheAncientEvadeRule)
{
  constexpr int32_t WALL = static_cast<int32_t>(HexSideTerrainType::DefensiveWall);
  remap({}, HexValues{0, 0, 0,
                      staticmodel::testing::sideText(
                          12, {{0, WALL}, {1, WALL}, {2, WALL}, {3, WALL}, {4, WALL}, {5, WALL}})});
  const uint32_t horse = warrior(attackHex(), 0, 4, AncientTroopType::LightCavalry);
  const uint32_t walledFoot = warrior(defenderHex(), 1, 4, AncientTroopType::LightInfantry);
  const uint32_t openFoot = warrior(at(5, 4), 1, 4, AncientTroopType::LightInfantry);
  const uint32_t legion = warrior(at(5, 0), 1, 4, AncientTroopType::HeavyInfantry);
  // Rule 2, but a wall on the side towards the attacker holds the skirmishers.
  EXPECT_EQ(combatInfo.closeCombatReaction(walledFoot, horse, nullptr), 0);
  // Not adjacent: the wall does not matter, and skirmishers in the open evade.
  EXPECT_EQ(combatInfo.closeCombatReaction(walledFoot, horse, world->hexAt(at(0, 2))), 1);
  EXPECT_EQ(combatInfo.closeCombatReaction(openFoot, horse, nullptr), 1);
  EXPECT_EQ(combatInfo.closeCombatReaction(legion, horse, nullptr), 0);
  // Leadership does not override rule 0: the legion stands with a leader as it did without one.
  rate(legion, components::TroopQuality::Average, true);
  EXPECT_EQ(combatInfo.closeCombatReaction(legion, horse, nullptr), 0);
  // A leader of no troop type evades whatever attacks it.
  const uint32_t general = place(at(6, 4), 1);
  rate(general, components::TroopQuality::Average, true);
  EXPECT_EQ(combatInfo.closeCombatReaction(general, horse, nullptr), 2);
}

// Follows two fights between the same pair, the second starting from the strengths and the
// engagement that the first one left behind.
TEST_F(AncientCloseCombatTest, TheFightDrawsInOrderSmoothsAndReports)
{
  // Equal troops, 6 dice each hitting on 8: 2.5 hits expected on each side.
  const uint32_t attacker = warrior(attackHex(), 0, 6, AncientTroopType::HeavyInfantry);
  const uint32_t defender = warrior(defenderHex(), 1, 6, AncientTroopType::HeavyInfantry);
  // The attacker rolls 3 hits: (2.5 + 3) / 2 = 2.75, a fraction below 0.75 makes it 3. The defender
  // rolls 3 too, a fraction of at least 0.75 leaves 2.
  gamerules::Die die = dieFor({6, 8, 3, std::make_pair(0.75, true)}, {6, 8, 3, std::make_pair(0.75, false)});
  // The copy is taken before the fight uses the die. Fourteen steps are the 6 dice and 1 fraction
  // of each side, so equal states afterwards prove that the resolution drew exactly that many
  // numbers.
  gamerules::Die after = die;
  for (int i = 0; i < 14; ++i)
  {
    after.next();
  }
  EXPECT_FALSE(resolve(attacker, defender, die));
  EXPECT_EQ(die.stateText(), after.stateText());
  // The smoothed counts are applied, not the rolled ones: the defender goes from 6 to 3 and the
  // attacker from 6 to 4, although both rolled 3 hits.
  EXPECT_EQ(strengthOf(defender), 3u);
  EXPECT_EQ(strengthOf(attacker), 4u);
  // Only the defender is marked as engaged, and this mark is what allows the flank attack in the
  // second fight.
  EXPECT_TRUE(defenceOf(defender).tookCloseCombat);
  EXPECT_FALSE(defenceOf(attacker).tookCloseCombat);

  // From here on this name hides the fixture's method for finding a hex, so no fighter can be
  // placed through it in the rest of the test.
  const engine::Vector2F at = world->gridGeometry().hexCentre(defenderHex());
  // Ends the test on a wrong count, since the lines below index into the list. The attacker's hit
  // is reported first.
  ASSERT_EQ(eventLog.hits.size(), 2u);
  EXPECT_EQ(eventLog.hits[0].entityThatCausedHit, attacker);
  EXPECT_EQ(eventLog.hits[0].hitEntity, defender);
  EXPECT_EQ(eventLog.hits[0].weaponSpec, "none");
  EXPECT_EQ(eventLog.hits[0].type, 2);
  EXPECT_FLOAT_EQ(eventLog.hits[0].hitx, at.x);
  EXPECT_EQ(eventLog.hits[0].deltaStrength, -3);
  EXPECT_EQ(eventLog.hits[1].entityThatCausedHit, defender);
  EXPECT_EQ(eventLog.hits[1].type, 1);
  EXPECT_EQ(eventLog.hits[1].deltaStrength, -2);
  ASSERT_EQ(eventLog.closeCombats.size(), 1u);
  EXPECT_EQ(eventLog.closeCombats[0].hexIndex, defenderHex());
  EXPECT_EQ(eventLog.closeCombats[0].retreat, 2);
  // Counts the hits on the defender, 3, and not the 2 that the attacker suffered.
  EXPECT_EQ(eventLog.closeCombats[0].hits, 3);

  // Now engaged and struck from behind: the flank is reported, and "dls" takes the rolled count.
  eventLog.hits.clear();
  // The switch is found on a separate entity and holds for the whole fight. With it on, no
  // fraction is drawn, which is why both sides of the next die leave theirs empty.
  add<components::TurnCounterComponent>(store.createEntity()).disableLossSmoothing = true;
  const engine::Vector2F from = world->gridGeometry().hexCentre(attackHex());
  // Points from the attack hex to the defender's hex, so the defender looks directly away from its
  // attacker.
  rules.get<components::FacingComponent>(defender, components::Facing)->direction =
      engine::Vector2F{at.x - from.x, at.y - from.y};
  // The flank's 3 points: the attacker needs 7 with 4 dice, the defender 10 with 3.
  gamerules::Die plain = dieFor({4, 7, 4, std::nullopt}, {3, 10, 0, std::nullopt});
  const std::unique_ptr<staticmodel::CloseWeaponSpec> sword = weapon("None");
  EXPECT_TRUE(resolve(attacker, defender, plain, sword.get()));
  // Four hits meet a strength of 3. The strength stops at 0 instead of wrapping round, while the
  // event further down still reports the full -4.
  EXPECT_EQ(strengthOf(defender), 0u);
  EXPECT_EQ(strengthOf(attacker), 4u);
  EXPECT_EQ(eventLog.hits[0].weaponSpec, "spear");
  EXPECT_EQ(eventLog.hits[0].flankAttack, 1u);
  EXPECT_EQ(eventLog.hits[0].deltaStrength, -4);
}

// The defender's hit number is 1, so its 3 dice all hit and the attacker drops from 5 to 2. The
// attacker's is 13, so it does no harm. The outcome is the same for every die state, and the one
// restored below is arbitrary.
TEST_F(AncientCloseCombatTest, AForbiddenAttackHitsOnEveryDefenderDie)
{
  // Keeps the result to the plain rolled count, with no smoothing between the dice and the losses.
  add<components::TurnCounterComponent>(store.createEntity()).disableLossSmoothing = true;
  const uint32_t attacker = warrior(attackHex(), 0, 5, AncientTroopType::LightInfantry);
  const uint32_t defender = warrior(defenderHex(), 1, 3, AncientTroopType::Beast);
  gamerules::Die die;
  die.restoreStateText("12345");
  resolve(attacker, defender, die);
  EXPECT_EQ(strengthOf(attacker), 2u);
  EXPECT_EQ(strengthOf(defender), 3u);
}

// Separates two kinds of gap: some leave an empty combat that can still be queried or resolved,
// while missing hit points stop the resolution before it starts.
TEST_F(AncientCloseCombatTest, MissingPartsLeaveTheCombatEmpty)
{
  const uint32_t attacker = warrior(attackHex(), 0, 4, AncientTroopType::HeavyInfantry);
  const uint32_t defender = warrior(defenderHex(), 1, 4, AncientTroopType::HeavyInfantry);
  // Has hit points and a hex, so the missing defence is what the log message names.
  const uint32_t bare = place(at(4, 2), 1);
  add<components::HitPointsComponent>(bare).current = 4;
  const uint32_t offMap = warrior(-1, 1, 4, AncientTroopType::HeavyInfantry);
  const struct
  {
    uint32_t defender;
    const char* message;
  } cases[] = {
      {bare, "Close combat defender %u lacks AncientDefence"},
      {offMap, "Close combat defender %u is off-map"},
  };
  for (const auto& c : cases)
  {
    // Created inside the loop so that each case searches only its own messages.
    statetest::LogCapture log;
    const AncientCloseCombat fight = combat(attacker, c.defender);
    char expected[128];
    std::snprintf(expected, sizeof expected, c.message, c.defender);
    EXPECT_NE(log.text().find(expected), std::string::npos) << expected;
    EXPECT_EQ(fight.attackerAttacks(), 0);
    // An empty combat keeps the number that cannot be rolled and has no dice. It still reports
    // itself as valid, so validity alone does not show that the combat was fully set up.
    EXPECT_EQ(fight.attackerRoll(), 13);
    EXPECT_TRUE(fight.attackerModifiers().empty());
    EXPECT_TRUE(fight.isValid());
  }

  // A defender without HitPoints: the resolution touches nothing and raises nothing.
  store.removeComponent(defender, components::HitPoints);
  gamerules::Die die;
  // Comparing the state before and after shows that not a single die was drawn, so later fights
  // with this die would be unaffected.
  const std::string before = die.stateText();
  resolve(attacker, defender, die);
  EXPECT_EQ(strengthOf(attacker), 4u);
  EXPECT_EQ(die.stateText(), before);
  EXPECT_TRUE(eventLog.hits.empty());
  EXPECT_FALSE(defenceOf(defender).tookCloseCombat);

  // Without Facing the combat is empty, yet its resolution still reports a fight with no losses.
  const uint32_t unfaced = warrior(at(3, 3), 1, 4, AncientTroopType::HeavyInfantry);
  store.removeComponent(unfaced, components::Facing);
  // Unlike the case before, this one raises a close combat event. The log was not cleared in
  // between, so the count of one also proves that the fight without hit points raised none.
  resolve(attacker, unfaced, die);
  EXPECT_EQ(strengthOf(unfaced), 4u);
  ASSERT_EQ(eventLog.closeCombats.size(), 1u);
  EXPECT_EQ(eventLog.closeCombats[0].hits, 0);
}

} // namespace
