/*
 * Resolves ranged attacks between two sides and checks the result in the report text, the recorded
 * rolls, the components and the published events. A typical test places units, assigns `die` so
 * that the coming draws are known, calls `fire`, then inspects what changed. The draw lists also
 * pin the order in which an attack consumes its rolls: hits first, then saves or armour rolls,
 * then damage. `fire` advances `die`, so it has to be set again before another attack with chosen
 * rolls. `reports`, `hits` and `buffEvents` grow with each attack, so a test that fires repeatedly
 * clears them or reads the last entry.
 */
#include "game/components/BuffComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/QualityComponent.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/game/gamerules/FireTeamTestSupport.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using fireteamtest::BLUE;
using fireteamtest::RED;

using components::BuffType;
using gamerules::EventReport;
using gamerules::ModernCombat;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A die whose next draws are these: a roll of value on a die of that many sides, or (sides 0) a
// fraction from value up to below high.
struct Draw
{
  // Selects the kind of draw: 0 takes a fraction, 10 rolls a d10, and any other number rolls a d6.
  int sides;
  double value;
  // Used for fractions alone, as the exclusive end of the interval; face draws leave it at 0.
  double high = 0.0;
};

// Hands `dieWhere` a predicate that makes the wanted draws one by one and rejects the die at the
// first mismatch. The predicate borrows `draws`, so it must not outlive this call. Every added
// draw makes a match rarer: two d10 faces followed by two d6 faces fit one sequence in 10*10*6*6 =
// 3600. Draws beyond the list are left open, so a test must not depend on them.
gamerules::Die dieDrawing(const std::vector<Draw>& draws)
{
  return combattest::dieWhere(
      [&draws](gamerules::Die& die)
      {
        for (const Draw& draw : draws)
        {
          if (draw.sides == 0)
          {
            const double fraction = die.nextFraction();
            // The interval is half open, so neighbouring cases can share a bound without
            // overlapping: 0.5 fails for 0.45 to 0.5 and passes for 0.5 to 0.55.
            if (fraction < draw.value || fraction >= draw.high)
            {
              return false;
            }
            continue;
          }
          const int face = draw.sides == 10 ? die.rollD10() : die.rollD6();
          if (face != static_cast<int>(draw.value))
          {
            return false;
          }
        }
        return true;
      });
}

Draw d10(int face)
{
  return {10, static_cast<double>(face)};
}
Draw d6(int face)
{
  return {6, static_cast<double>(face)};
}
Draw fraction(double low, double high)
{
  return {0, low, high};
}

// The rolls of a line as (value, outcome) pairs.
std::vector<std::pair<int32_t, std::string>> rollsOf(const EventReport& report, int32_t line)
{
  // A line without a roll set gives an empty vector, the same as a set with no rolls. A test that
  // must tell the two apart asks `rollsOfLine` for nullptr itself.
  std::vector<std::pair<int32_t, std::string>> rolls;
  if (const EventReport::RollSet* set = report.rollsOfLine(line))
  {
    for (const EventReport::Roll& roll : set->rolls)
    {
      rolls.emplace_back(roll.value, roll.outcome);
    }
  }
  return rolls;
}

using Rolls = std::vector<std::pair<int32_t, std::string>>;

// Fixture that adds event recording and unit builders to the fire team field. Attackers made by
// `team` stand at (1, 1) and targets stand on the same row, so the range is simply the difference
// in the first coordinate.
class ModernResolutionTest : public ::testing::Test, public fireteamtest::FireTeamField
{
protected:
  ModernResolutionTest()
  {
    // Runs in the constructor body, when both vectors already exist. The handler stores copies, so
    // tests can read the events after `fire` has returned. The event id decides the cast, so a new
    // branch must pair its id with the matching struct; other events are ignored.
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == scripting::events::BuffAdded)
          {
            buffEvents.push_back(static_cast<const scripting::EventDataUUI&>(*event));
          }
          else if (event->event == scripting::events::Hit)
          {
            hits.push_back(static_cast<const scripting::EventDataHit&>(*event));
          }
        });
  }

  void SetUp() override { makeMap(14, 4); }

  // Calling this twice puts two units in the same hex, which gives two attackers at an equal
  // range. `baseSkill` is the first number in the report's hit ability sum, before the range
  // modifier.
  uint32_t team(uint32_t strength, const staticmodel::RangedWeaponSpec* spec, int32_t baseSkill = 4)
  {
    const uint32_t id = unit(at(1, 1), BLUE, strength);
    arm(id, spec, baseSkill);
    return id;
  }
  uint32_t target(int32_t range, uint32_t strength = 5) { return unit(at(1 + range, 1), RED, strength); }
  // Dereferences the lookup without a check, so the unit must have a space defence component.
  components::SpaceDefenceComponent& defence(uint32_t id)
  {
    return *get<components::SpaceDefenceComponent>(id, components::SpaceDefence);
  }
  // A unit without a buff component counts as not carrying the buff, so this can be asked of a
  // unit that was never suppressed.
  bool carries(uint32_t id, BuffType type)
  {
    const auto* buffs = get<components::BuffComponent>(id, components::Buff);
    return buffs != nullptr && buffs->hasBuff(type);
  }
  // Builds the weapon from JSON text with the same strength in both entries of
  // `byrangevsarmoured`. `byrange` holds 1, so a report that shows strength 6 against a vehicle
  // must have read the armoured table.
  const staticmodel::RangedWeaponSpec* armourGun(int32_t strength, int32_t ap, int32_t rate = 1)
  {
    const std::string s = std::to_string(strength);
    return madeWeapon("gun", R"("displayname": "Gun", "rateoffire": )" + std::to_string(rate) +
                                 R"(, "armourpiercing": )" + std::to_string(ap) +
                                 R"(, "attacks": [{"byrange": [1, 1], "byrangevsarmoured": [)" + s + ", " +
                                 s + R"(], "guaranteedhitrange": 0}])");
  }
  // All three sides get the same armour, so the value a shot meets does not depend on the sector
  // it comes from. The strength is 3, so a complete kill shows as a loss of 3.
  uint32_t vehicle(int32_t range, float armour)
  {
    const uint32_t id = target(range, 3);
    defence(id).armoured = true;
    defence(id).frontArmour = armour;
    defence(id).sideArmour = armour;
    defence(id).rearArmour = armour;
    return id;
  }
  std::string name(uint32_t id) { return std::to_string(id); }

  std::vector<scripting::EventDataUUI> buffEvents;
  std::vector<scripting::EventDataHit> hits;
};

TEST_F(ModernResolutionTest, SoftTargetReportListsEveryRoll)
{
  // Base skill 4, range 2 (+1): hit on 5. Inherent save 3. The rifle's strength 3 destroys on 3 or
  // less and suppresses on 4.
  const uint32_t attacker = team(1, weapon("rifle"));
  const uint32_t defender = target(2);
  defence(defender).invulnerableSave = 3;
  die = dieDrawing({d10(3), d10(7), d6(5), d6(2)});
  ModernCombat::FireOutcome outcome;
  // Preset to true so that the later check for false shows that `fire` cleared the flag after a
  // hit.
  outcome.allMissed = true;
  EXPECT_FALSE(fire(attacker, defender, outcome));

  ASSERT_EQ(reports.size(), 1u);
  const EventReport& report = reports[0];
  // The percentages follow from the thresholds. One attack destroys with 5/10 * 3/6 * 3/6 = 0.125,
  // so two give 1 - 0.875 * 0.875 = 23.4%. The 6.9% matches one attack suppressing while the other
  // does nothing: 2 * 0.0417 * 0.8333.
  EXPECT_THAT(report.lines,
              ElementsAre(name(attacker) + " attacks " + name(defender) + " with Rifle",
                          "Hit modifiers: range +1", "Hit ability=4+1=5; hit on 5 or less; rate of fire=2",
                          "Save on 3 or less", "Weapon strength=3; destroy on 3 or less, suppress on 4",
                          // Per attack: destroy 0.125, suppress 0.0417; two attacks.
                          "Chance to destroy 23.4%; chance to suppress 6.9%; outcome: destroyed"));
  // The element type is spelled out because `ElementsAre` is a template and cannot deduce a type
  // from a bare braced list.
  EXPECT_THAT(rollsOf(report, 2), ElementsAre(Rolls::value_type{3, "hit"}, Rolls::value_type{7, "miss"}));
  EXPECT_EQ(report.rollsOfLine(2)->die, 10);
  EXPECT_THAT(rollsOf(report, 3), ElementsAre(Rolls::value_type{5, "no save"}));
  EXPECT_THAT(rollsOf(report, 4), ElementsAre(Rolls::value_type{2, "destroy"}));
  EXPECT_EQ(report.rollsOfLine(4)->die, 6);
  EXPECT_EQ(report.rollsOfLine(5), nullptr);
  EXPECT_EQ(strengthOf(defender), 4u);
  EXPECT_FLOAT_EQ(outcome.strengthLost, 1.0f);
  EXPECT_FALSE(outcome.allMissed);
  EXPECT_EQ(outcome.attackSector, 0);
  EXPECT_TRUE(blastVictims.empty());
}

TEST_F(ModernResolutionTest, HitLineShowsTheClampedAbility)
{
  struct Case
  {
    int32_t baseSkill;
    std::vector<Draw> rolls;
    std::string line;
    Rolls outcomes;
  };
  // The sum is printed unclamped while the threshold stays within 1 to 9. With -4 or 0 a roll of 1
  // still hits, and with 13 a roll of 10 still misses.
  const std::vector<Case> cases = {
      {-5, {d10(1), d10(2)}, "Hit ability=-5+1=-4; hit on 1; rate of fire=2", {{1, "hit"}, {2, "miss"}}},
      {12,
       {d10(10), d10(9)},
       "Hit ability=12+1=13; hit on 9 or less; rate of fire=2",
       {{10, "miss"}, {9, "hit"}}},
      {-1, {d10(10), d10(10)}, "Hit ability=-1+1=0; hit on 1; rate of fire=2", {{10, "miss"}, {10, "miss"}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.line);
    reports.clear();
    const uint32_t attacker = team(1, weapon("rifle"), c.baseSkill);
    const uint32_t defender = target(2);
    die = dieDrawing(c.rolls);
    ModernCombat::FireOutcome outcome;
    fire(attacker, defender, outcome);
    ASSERT_EQ(reports.size(), 1u);
    ASSERT_GE(reports[0].lines.size(), 3u);
    EXPECT_EQ(reports[0].lines[2], c.line);
    EXPECT_EQ(rollsOf(reports[0], 2), c.outcomes);
    // Removes this pass's units, so the next pass does not stack new ones on the same two hexes.
    store.clear();
  }
  // With no modifier the ability is shown alone.
  reports.clear();
  const uint32_t attacker = team(1, weapon("rifle"));
  die = dieDrawing({d10(10), d10(10)});
  ModernCombat::FireOutcome outcome;
  fire(attacker, target(3), outcome);
  // Without a modifier line the ability moves up from index 2 to index 1.
  EXPECT_EQ(reports.at(0).lines.at(1), "Hit ability=4; hit on 4 or less; rate of fire=2");
  EXPECT_TRUE(outcome.allMissed);
  // The save here succeeds on a 1 only, so one attack destroys with 4/10 * 5/6 * 3/6 = 1/6, and
  // two give 1 - 25/36 = 30.6%.
  EXPECT_EQ(reports.at(0).lines.back(),
            "Chance to destroy 30.6%; chance to suppress 8.6%; outcome: no effect");
}

TEST_F(ModernResolutionTest, ArmourRuleByStrengthAgainstArmour)
{
  struct Case
  {
    int32_t strength;
    float armour;
    std::string rule;
  };
  // A hit compares strength + roll - 6 with the armour: equal glances, higher penetrates. For
  // strength 6 against armour 3, a roll of 3 gives 3 and glances, while 4 gives 4 and penetrates.
  // Strength 8 against armour 1 reaches 3 even on a 1, so nothing can glance.
  const std::vector<Case> cases = {
      {8, 1.0f, "all hits penetrate"},
      {6, 1.0f, "glancing hit on 1; penetrate otherwise"},
      {6, 3.0f, "glancing hit on 3; penetrate on 4 or more"},
      {6, 5.0f, "glancing hit on 5; penetrate on 6"},
      {6, 6.0f, "glancing hit on 6"},
      {6, 7.0f, "hits will have no effect"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.rule);
    reports.clear();
    const uint32_t attacker = team(1, armourGun(c.strength, 3), 8);
    const uint32_t defender = vehicle(2, c.armour);
    // One hit, and a six on the armour roll: even the best roll does nothing against armour 7.
    die = dieDrawing({d10(1), d6(6)});
    ModernCombat::FireOutcome outcome;
    fire(attacker, defender, outcome);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].lines.at(3),
              "Weapon strength=" + std::to_string(c.strength) +
                  "; target's Front armour=" + std::to_string(static_cast<int>(c.armour)) + "; " + c.rule);
    // The same rule with the fixed roll of 6 put in, which leaves the strength itself to compare
    // with the armour. Any damage rolls that follow are not fixed by the die, so only the armour
    // line is checked.
    const std::string expected = c.strength + 6 - 6 < c.armour    ? "no effect"
                                 : c.strength + 6 - 6 == c.armour ? "glance"
                                                                  : "penetrate";
    EXPECT_THAT(rollsOf(reports[0], 3), ElementsAre(Rolls::value_type{6, expected}));
    store.clear();
  }
}

TEST_F(ModernResolutionTest, GlancesAndPenetrationsOfAVehicle)
{
  // Strength 6 against armour 3: a 3 glances, a 5 penetrates; armour piercing 3.
  const uint32_t attacker = team(1, armourGun(6, 3, 3), 8);
  const uint32_t defender = vehicle(2, 3.0f);
  // Three hit rolls come first, of which 1 and 2 hit and 10 misses. Next are the armour rolls for
  // the two hits, then the damage roll for the glance, then the one for the penetration.
  die = dieDrawing({d10(1), d10(2), d10(10), d6(3), d6(5), d6(2), d6(4)});
  ModernCombat::FireOutcome outcome;
  EXPECT_FALSE(fire(attacker, defender, outcome));
  ASSERT_EQ(reports.size(), 1u);
  const EventReport& report = reports[0];
  ASSERT_EQ(report.lines.size(), 8u);
  EXPECT_EQ(report.lines[3],
            "Weapon strength=6; target's Front armour=3; glancing hit on 3; penetrate on 4 or more");
  EXPECT_THAT(rollsOf(report, 3),
              ElementsAre(Rolls::value_type{3, "glance"}, Rolls::value_type{5, "penetrate"}));
  EXPECT_EQ(report.lines[4], "Armour Piercing=3");
  EXPECT_EQ(report.lines[5], "Glancing hits suppress on 3 or less");
  EXPECT_THAT(rollsOf(report, 5), ElementsAre(Rolls::value_type{2, "suppress"}));
  EXPECT_EQ(report.lines[6], "Penetrating hits destroy on 3 or less, suppress otherwise");
  // The 4 is above the armour piercing of 3, so even the penetrating hit only suppresses and the
  // vehicle keeps its strength of 3.
  EXPECT_THAT(rollsOf(report, 6), ElementsAre(Rolls::value_type{4, "suppress"}));
  EXPECT_TRUE(report.lines[7].ends_with("; outcome:  suppressed")) << report.lines[7];

  EXPECT_EQ(strengthOf(defender), 3u);
  EXPECT_TRUE(carries(defender, BuffType::Suppressed));
  EXPECT_TRUE(carries(defender, BuffType::GoneToGround));
  // Two hits suppress, yet there are two events rather than four: one per buff, not one per hit.
  // The vector keeps the order of arrival, so the checks on 4 and then 3 also fix the order in
  // which the buffs are added.
  ASSERT_EQ(buffEvents.size(), 2u);
  EXPECT_EQ(std::tie(buffEvents[0].arg0, buffEvents[0].arg1, buffEvents[0].arg2),
            std::make_tuple(defender, attacker, 4));
  EXPECT_EQ(buffEvents[1].arg2, 3);
  EXPECT_EQ(outcome.attackSector, 0);
}

TEST_F(ModernResolutionTest, SuppressedAgainByAnotherUnitCostsAStrengthPoint)
{
  // Rifle at range 2 without a save: the hit is not saved on a 2 and suppresses on a 4.
  const std::vector<Draw> suppressing = {d10(1), d10(10), d6(2), d6(4)};
  const uint32_t first = team(1, weapon("rifle"));
  const uint32_t second = team(1, weapon("rifle"));
  const uint32_t defender = target(2);

  ModernCombat::FireOutcome outcome;
  // The same four draws serve all three attacks, but `die` must be reassigned each time because
  // the previous attack used them up.
  die = dieDrawing(suppressing);
  EXPECT_FALSE(fire(first, defender, outcome));
  EXPECT_EQ(strengthOf(defender), 5u);
  EXPECT_TRUE(carries(defender, BuffType::Suppressed));
  EXPECT_TRUE(reports.back().lines.back().ends_with("outcome:  suppressed"));

  // The unit that suppressed it does so again: no further loss.
  die = dieDrawing(suppressing);
  fire(first, defender, outcome);
  EXPECT_EQ(strengthOf(defender), 5u);

  // Another unit suppresses it again.
  die = dieDrawing(suppressing);
  // Set again because the outcome object is reused; the check below then shows that the strength
  // lost through repeated suppression also counts as an effect.
  outcome.allMissed = true;
  fire(second, defender, outcome);
  EXPECT_EQ(strengthOf(defender), 4u);
  EXPECT_FALSE(outcome.allMissed);
  EXPECT_FLOAT_EQ(outcome.strengthLost, 1.0f);
  const std::vector<std::string>& lines = reports.back().lines;
  // The explanation stands just before the summary, which then reports "destroyed" although the
  // damage roll itself was only a suppression.
  EXPECT_EQ(lines[lines.size() - 2], "Suffering 1 strength loss: suppressed when already suppressed.");
  EXPECT_TRUE(lines.back().ends_with("outcome: destroyed")) << lines.back();
}

TEST_F(ModernResolutionTest, UnitsWithoutZoneOfControlAreNotSuppressed)
{
  const uint32_t attacker = team(1, weapon("rifle"));
  const uint32_t defender = target(2);
  // Switched off before firing. The attack still rolls and reports a suppression, but no buff and
  // no event follow, so the report text alone does not prove that a unit is suppressed.
  get<components::HitPointsComponent>(defender, components::HitPoints)->zoc = false;
  die = dieDrawing({d10(1), d10(10), d6(2), d6(4)});
  ModernCombat::FireOutcome outcome;
  fire(attacker, defender, outcome);
  EXPECT_FALSE(carries(defender, BuffType::Suppressed));
  EXPECT_TRUE(buffEvents.empty());
  EXPECT_TRUE(reports.back().lines.back().ends_with("outcome:  suppressed"));
}

TEST_F(ModernResolutionTest, GuaranteedHitDestroysAPointWhenEveryRollMisses)
{
  // The guaranteed range of 2 equals the distance to the target, so this covers the outer edge of
  // the rule.
  const auto* sure = madeWeapon("sure", R"("displayname": "Sure", "rateoffire": 1,
                                "attacks": [{"byrange": [1, 1], "guaranteedhitrange": 2}])");
  const uint32_t attacker = team(1, sure);
  const uint32_t defender = target(2);
  // Only the missing hit roll is fixed. The loss of exactly one point, from 5 to 4, must hold
  // whatever the die would give next.
  die = dieDrawing({d10(10)});
  ModernCombat::FireOutcome outcome;
  outcome.allMissed = false;
  fire(attacker, defender, outcome);
  EXPECT_FALSE(outcome.allMissed);
  EXPECT_EQ(strengthOf(defender), 4u);
  EXPECT_EQ(reports.at(0).lines.at(1), "guaranteed at least one hit");
}

TEST_F(ModernResolutionTest, CloseAssaultOfAVehicle)
{
  // Armour 8 is beyond the rifle's shooting, since 3 + 6 - 6 = 3, so a loss here has to come from
  // the assault. `arm` must run before `assaultValue` is set, because the component is
  // dereferenced directly. The value 3 appears in the report as "Attack succeeds on 3 or less".
  const auto prepare = [this](bool openTopped, bool advances)
  {
    const uint32_t attacker = team(1, weapon("rifle"));
    arm(attacker, weapon("machine-gun"));
    get<components::RangedWeaponComponent>(attacker, components::RangedWeapon)->assaultValue = 3;
    add<components::MobilityComponent>(attacker).aac = advances;
    const uint32_t defender = vehicle(1, 8.0f);
    defence(defender).openTopped = openTopped;
    return std::pair{attacker, defender};
  };
  // Two weapons are armed, and an assault must mark both as fired although the report names just
  // the rifle. An empty list would also pass, so this relies on `prepare` having armed the unit.
  const auto allFired = [this](uint32_t id)
  {
    const auto& links = get<components::RangedWeaponComponent>(id, components::RangedWeapon)->links;
    return std::all_of(links.begin(), links.end(),
                       [](const components::WeaponLink& link) { return link.fired; });
  };
  {
    // Average troops need a 5: a 4 fails, and no further die is rolled.
    const auto [attacker, defender] = prepare(false, false);
    die = dieDrawing({d6(4)});
    // A copy taken before the attack and advanced by one d6. Equal state texts afterwards prove
    // that the assault drew exactly once.
    gamerules::Die afterOneRoll = die;
    afterOneRoll.rollD6();
    ModernCombat::FireOutcome outcome;
    // Values that the attack must leave alone, chosen so that an overwrite with sector 0 or a
    // cleared flag would be noticed.
    outcome.attackSector = 2;
    outcome.allMissed = true;
    EXPECT_FALSE(fire(attacker, defender, outcome));
    EXPECT_EQ(die.stateText(), afterOneRoll.stateText());
    EXPECT_TRUE(allFired(attacker));
    const EventReport& report = reports.at(0);
    EXPECT_EQ(report.lines.at(1), "Close assault: quality Average; pass skill test on 5 or more");
    EXPECT_THAT(rollsOf(report, 1), ElementsAre(Rolls::value_type{4, "fail"}));
    // Passing on 5 or more, succeeding on 3 or less and destroying on 3 or more gives 2/6 * 3/6 *
    // 4/6 = 11.1%.
    EXPECT_EQ(report.lines.at(2), "Chance to destroy 11.1%; chance to suppress 0.0%; outcome: no effect");
    // The caller's sector and miss flag stand.
    EXPECT_EQ(outcome.attackSector, 2);
    EXPECT_TRUE(outcome.allMissed);
    store.clear();
    reports.clear();
  }
  {
    // Against an open top the 4 passes with its +1; a 3 succeeds and a 5 destroys.
    const auto [attacker, defender] = prepare(true, true);
    // The bonus turns the 4 into a 5, which lifts the pass chance to 3/6 and the total to 3/6 *
    // 3/6 * 4/6 = 16.7%.
    die = dieDrawing({d6(4), d6(3), d6(5)});
    ModernCombat::FireOutcome outcome;
    EXPECT_TRUE(fire(attacker, defender, outcome));
    const EventReport& report = reports.at(0);
    EXPECT_THAT(report.lines,
                ElementsAre(name(attacker) + " attacks " + name(defender) + " with Rifle",
                            "Close assault: +1 vs open-topped; quality Average; pass skill test on 5 or more",
                            "Attack succeeds on 3 or less", "Destroy on 3 or more, suppress otherwise",
                            "Chance to destroy 16.7%; chance to suppress 0.0%; outcome: destroyed"));
    // The modifier is kept beside the roll, whose recorded value remains the natural 4.
    EXPECT_EQ(report.rollsOfLine(1)->modifier, 1);
    EXPECT_THAT(rollsOf(report, 1), ElementsAre(Rolls::value_type{4, "pass"}));
    EXPECT_THAT(rollsOf(report, 2), ElementsAre(Rolls::value_type{3, "succeed"}));
    EXPECT_THAT(rollsOf(report, 3), ElementsAre(Rolls::value_type{5, "destroy"}));
    // One destroying assault removes all 3 strength points at once. This is also the case in which
    // `fire` returns true, whereas attacks that leave the defender some strength return false.
    EXPECT_EQ(strengthOf(defender), 0u);
    EXPECT_FLOAT_EQ(outcome.strengthLost, 3.0f);
    EXPECT_TRUE(allFired(attacker));
    // The assaulting unit may take the hex it cleared.
    EXPECT_EQ(replay.advanceOfferEntity(), attacker);
    EXPECT_THAT(replay.advanceOfferHexes(), ElementsAre(at(2, 1)));
  }
}

TEST_F(ModernResolutionTest, BlastCatchesOnlyEnemiesByDistance)
{
  // A single-model attacker at (1, 1) whose one attack on the target at (3, 1) misses. Inside the
  // Apocalyptic radius of 3 stand an enemy in the target's own hex, a friend next to the target at
  // (2, 1) and an enemy the case's distance away along the row.
  const auto* shell = madeWeapon("shell", R"("displayname": "Shell", "rateoffire": 1, "blast": "Apocalyptic",
                                 "attacks": [{"byrange": [2, 2, 2, 2], "guaranteedhitrange": 0}])");
  struct Case
  {
    int32_t distance;
    double low;
    double high;
    bool caught;
  };
  // Each distance has two intervals that meet at its limit: 0.5 at distance 1, 0.25 at 2 and 0.15
  // at 3. A draw below the limit is caught, and the limit itself is not.
  const std::vector<Case> cases = {
      {1, 0.45, 0.5, true},  {1, 0.5, 0.55, false}, {2, 0.2, 0.25, true},
      {2, 0.25, 0.3, false}, {3, 0.1, 0.15, true},  {3, 0.15, 0.25, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "distance " << c.distance << ", draw from " << c.low);
    hits.clear();
    blastVictims.clear();
    reports.clear();
    // A skill of -10 leaves only a roll of 1 as a hit, so the fixed 7 misses and any effect must
    // come from the blast.
    const uint32_t attacker = team(1, shell, -10);
    defence(attacker).usesHitPoints = true;
    const uint32_t defender = target(2, 3);
    defence(defender).usesHitPoints = true;
    // Creation order matters from here on: this enemy has to precede the one at the tested
    // distance, so that it takes the first fraction. The friend is created between them, where it
    // would shift the second fraction if it were counted.
    target(2, 3);
    unit(at(2, 1), BLUE, 3);
    const uint32_t enemy = unit(at(3 + c.distance, 1), RED, 3);
    // Draw order: the main attack's roll, then one fraction per candidate in entity order. The
    // enemy in the target's hex draws low and is never caught; were the friend a candidate, it would
    // take the enemy's draw.
    die = dieDrawing({d10(7), fraction(0.0, 0.1), fraction(c.low, c.high)});
    ModernCombat::FireOutcome outcome;
    EXPECT_FALSE(fire(attacker, defender, outcome));
    EXPECT_EQ(reports.at(0).lines.at(1), "Apocalyptic Blast");
    if (c.caught)
    {
      EXPECT_THAT(blastVictims, ElementsAre(enemy));
      ASSERT_EQ(hits.size(), 1u);
      EXPECT_EQ(hits[0].entityThatCausedHit, attacker);
      EXPECT_EQ(hits[0].hitEntity, enemy);
      EXPECT_EQ(hits[0].weaponSpec, "shell");
      EXPECT_EQ(hits[0].type, 0);
      EXPECT_EQ(hits[0].primaryHitEvent, 1u);
      // The blast's damage rolls are not fixed, so the expected change is worked out from the
      // strength that is left: 2 remaining of 3 would give -1.
      EXPECT_EQ(hits[0].deltaStrength, static_cast<int32_t>(strengthOf(enemy)) - 3);
      EXPECT_FLOAT_EQ(hits[0].hitx, world->gridGeometry().hexCentre(at(3 + c.distance, 1)).x);
      // The victim's own attack is reported too, without a blast of its own.
      EXPECT_EQ(reports.size(), 2u);
    }
    else
    {
      // No hit event at all also shows that the missed main attack publishes none.
      EXPECT_THAT(blastVictims, IsEmpty());
      EXPECT_THAT(hits, IsEmpty());
    }
    store.clear();
  }
}

TEST_F(ModernResolutionTest, NothingHappensWithoutTheWeaponOrTheDefendersStrength)
{
  const uint32_t attacker = team(1, weapon("rifle"));
  const uint32_t defender = target(2);
  // Compared after both refused attacks, so neither may use up a draw.
  const std::string before = die.stateText();
  {
    store.removeComponent(attacker, components::RangedWeapon);
    testsupport::LogLines log;
    ModernCombat::FireOutcome outcome;
    EXPECT_FALSE(fire(attacker, defender, outcome));
    EXPECT_THAT(log.warnings(),
                ::testing::Contains("Entity " + name(attacker) + " (inner " + name(attacker) +
                                    ") was asked to do a ranged attack, but lacks ranged weapon com"));
  }
  // Armed again so that the missing hit points are the one reason left for the second refusal. The
  // reports are not cleared in between, so the empty check covers both calls.
  arm(attacker, weapon("rifle"));
  store.removeComponent(defender, components::HitPoints);
  ModernCombat::FireOutcome outcome;
  EXPECT_FALSE(fire(attacker, defender, outcome));
  EXPECT_THAT(reports, IsEmpty());
  EXPECT_EQ(die.stateText(), before);
}

} // namespace
