/*
 * Checks how a ranged weapon is read from JSON: first the table of effects by range for one
 * formation, then the whole weapon that combines such tables. Each test parses a small document,
 * builds the object from it and compares the getters with values worked out by hand. A weapon's
 * minimum and maximum range are drawn from all its attack entries, so the range rules tested first
 * carry over to the weapon tests. Where messages matter, a log capture is created before the
 * weapon, because the constructor is what writes them.
 */
#include "game/staticmodel/RangedWeaponSpec.h"

#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;

// Every message at any level, in order.
std::vector<std::string> allMessages(const LogCapture& log)
{
  // Drops the level and keeps the text, so a comparison with the whole list also catches an extra
  // message at a level the test did not expect.
  std::vector<std::string> texts;
  for (const auto& line : log.messages())
  {
    texts.push_back(line.second);
  }
  return texts;
}

RangeEffectTable readEntry(const std::string& json)
{
  RangeEffectTable entry;
  // The parsed document is a temporary that is gone after this statement, so the tests rely on the
  // entry keeping its own values.
  entry.read(parseJson(json));
  return entry;
}

TEST(RangeEffectTable, RangesComeFromTheFirstEffectAndTheLongerList)
{
  // Position i in a list is range i + 1. The first effect stands at position 2, so the minimum
  // range is 3, and the four elements make the maximum 4. Neither guaranteed range is given, and
  // both come out as 4, the maximum range.
  const RangeEffectTable entry = readEntry(R"({"byrange": [0, 0, 0.5, 0.5]})");
  EXPECT_EQ(entry.minRange(), 3);
  EXPECT_EQ(entry.maxRange(), 4);
  EXPECT_EQ(entry.guaranteedHitRange(), 4);
  EXPECT_EQ(entry.guaranteedHitRangeVsArmoured(), 4);
  EXPECT_TRUE(entry.hasEffect());
  // Ranges start at 1, so 0 and -1 have no element and must give no effect instead of reading
  // before the list.
  EXPECT_FLOAT_EQ(entry.effectAtRange(0, false), 0.0f);
  EXPECT_FLOAT_EQ(entry.effectAtRange(-1, false), 0.0f);
  EXPECT_FLOAT_EQ(entry.effectAtRange(3, false), 0.5f);
  EXPECT_FLOAT_EQ(entry.effectAtRange(4, false), 0.5f);
  EXPECT_FLOAT_EQ(entry.effectAtRange(5, false), 0.0f);
  // No fall-back from one list to the other.
  EXPECT_FLOAT_EQ(entry.effectAtRange(3, true), 0.0f);

  // Both lists count for the ranges. The nearest effects are at 3 and 2, so the minimum is 2; the
  // lengths are 3 and 5, so the maximum is 5.
  const RangeEffectTable armoured =
      readEntry(R"({"byrange": [0, 0, 0.5], "byrangevsarmoured": [0, 0.2, 0, 0, 0.1],
                    "guaranteedhitrange": 1, "vscharging": 0.75})");
  EXPECT_EQ(armoured.minRange(), 2); // the armoured list has the nearer effect
  EXPECT_EQ(armoured.maxRange(), 5);
  EXPECT_EQ(armoured.guaranteedHitRange(), 1);
  // Without a key of its own, the guaranteed range against armour follows the general one: 1 here,
  // not the maximum range 5.
  EXPECT_EQ(armoured.guaranteedHitRangeVsArmoured(), 1);
  EXPECT_FLOAT_EQ(armoured.effectAtRange(2, true), 0.2f);
  EXPECT_FLOAT_EQ(armoured.effectAtRange(2, false), 0.0f);
  EXPECT_FLOAT_EQ(armoured.vsCharging(), 0.75f);

  // Its own key takes precedence, and 7 is kept although the list reaches only range 1.
  EXPECT_EQ(
      readEntry(R"({"byrange": [0.5], "guaranteedhitrangevsarmoured": 7})").guaranteedHitRangeVsArmoured(),
      7);
}

TEST(RangeEffectTable, TheThresholdIsStrict)
{
  // An effect of exactly 0.0001 counts as none, so no minimum range is found and it stays 0. The
  // maximum depends on list length alone and is still 2, from the longer list.
  const RangeEffectTable entry = readEntry(R"({"byrange": [0.0001], "byrangevsarmoured": [0, 0.0001]})");
  EXPECT_FALSE(entry.hasEffect());
  EXPECT_EQ(entry.minRange(), 0);
  EXPECT_EQ(entry.maxRange(), 2);
}

TEST(RangedWeaponSpec, ReadsEveryKey)
{
  LogCapture log;
  // Nearly every value differs from the default, so a key that is not read shows up as a failure.
  // A few values have the wrong kind on purpose, to show that they are skipped without spoiling
  // the weapon.
  const auto document = parseJson(R"({
    "projectile": "shell", "displayname": "Field Gun", "helpicon": "help-gun", "buttonimage": "btn-gun",
    "soundshoot": ["boom", 3, "bang"], "soundhitsoft": ["thud"], "soundhitarmoured": "not-a-list",
    "attacks": [{"byrange": [0, 0.3, 0.3]}, {"formation": 2, "byrange": [0.5, 0.5, 0.5, 0.5, 0.5]}],
    "airbomb": true, "muzzle-flash-name": "flash-big", "muzzle-flash-emitter-scale": 2.5,
    "muzzle-flash-release-frame": 4, "indirectfire": "OverUnits", "rateoffire": 3, "movingrateoffire": 0,
    "armourpiercing": 2, "rending": true, "ordnance": true, "primary": true, "blast": "Massive",
    "heavybeam": true, "animhitsoft": "splash", "animhitarmoured": "spark", "projectilespeed": 12,
    "guided": true, "highangle": true, "post-attack-blueprint": "gun-limbered", "hitinstantly": true,
    "maxammolevel": 8, "no-ammo-recovery": true, "antiaircrafteffectiveness": 2, "antiaircraftrange": 5})");
  const RangedWeaponSpec spec(document, "fieldgun", false);
  EXPECT_TRUE(spec.isValid());
  EXPECT_EQ(spec.name(), "fieldgun");
  EXPECT_EQ(spec.projectileName(), "shell");
  EXPECT_EQ(spec.displayName(), "Field Gun");
  EXPECT_EQ(spec.helpIcon(), "help-gun");
  EXPECT_EQ(spec.buttonImage(), "btn-gun");
  // The number 3 between the two names is skipped, and the names keep their order.
  ASSERT_EQ(spec.shootSounds().size(), 2u);
  EXPECT_EQ(spec.shootSounds()[0]->str(), "boom");
  EXPECT_EQ(spec.shootSounds()[1]->str(), "bang");
  ASSERT_EQ(spec.hitSoftSounds().size(), 1u);
  // A plain string is not taken as a list of one sound. The list stays empty, and the last check
  // shows that no warning is written.
  EXPECT_TRUE(spec.hitArmouredSounds().empty());
  // Taken over both entries: formation 0 has its first effect at range 2 and ends at 3, formation
  // 2 covers 1 to 5. Together they span 1 to 5.
  EXPECT_EQ(spec.minimumRange(), 1);
  EXPECT_EQ(spec.maximumRange(), 5);
  EXPECT_TRUE(spec.hasEffectiveRange());
  EXPECT_TRUE(spec.isAirBomb());
  ASSERT_NE(spec.muzzleFlashName(), nullptr);
  // Interned strings with equal text share one object, so comparing the pointers is enough.
  EXPECT_EQ(spec.muzzleFlashName(), z2d::utils::InternedString::intern("flash-big"));
  EXPECT_FLOAT_EQ(spec.muzzleFlashEmitterScale(), 2.5f);
  EXPECT_EQ(spec.muzzleFlashReleaseFrame(), 4);
  EXPECT_EQ(spec.indirectFire(), RangedWeaponSpec::IndirectFire::OverUnits);
  EXPECT_EQ(spec.rateOfFire(), 3);
  // An explicit 0 is kept and not mistaken for a missing key, which would give 1.
  EXPECT_EQ(spec.movingRateOfFire(), 0);
  EXPECT_EQ(spec.armourPiercing(), 2);
  EXPECT_TRUE(spec.isRending());
  EXPECT_TRUE(spec.isOrdnance());
  EXPECT_TRUE(spec.isPrimary());
  EXPECT_FALSE(spec.isSpawning());
  EXPECT_EQ(spec.blast(), RangedWeaponSpec::Blast::Massive);
  EXPECT_TRUE(spec.isHeavyBeam());
  EXPECT_EQ(spec.animHitSoft(), "splash");
  EXPECT_EQ(spec.animHitArmoured(), "spark");
  EXPECT_FLOAT_EQ(spec.projectileSpeed(), 12.0f);
  EXPECT_TRUE(spec.isGuided());
  EXPECT_TRUE(spec.isHighAngle());
  EXPECT_EQ(spec.postAttackBlueprint(), "gun-limbered");
  EXPECT_TRUE(spec.hitsInstantly());
  EXPECT_EQ(spec.maxAmmoLevel(), 8);
  EXPECT_TRUE(spec.hasNoAmmoRecovery());
  EXPECT_EQ(spec.antiAircraftEffectiveness(), 2);
  EXPECT_EQ(spec.antiAircraftRange(), 5);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(RangedWeaponSpec, DefaultsOfAMinimalWeapon)
{
  // Holds just what a valid weapon needs, a projectile and one attack, plus two keys with unusable
  // values that must give way to their defaults.
  const RangedWeaponSpec spec(parseJson(R"({"projectile": "ball", "attacks": [{"byrange": [0.1]}],
                                            "displayname": "", "movingrateoffire": "fast"})"),
                              "musket", false);
  EXPECT_TRUE(spec.isValid());
  EXPECT_EQ(spec.displayName(), "musket"); // an empty display name is the weapon's name
  EXPECT_EQ(spec.rateOfFire(), 1);
  EXPECT_EQ(spec.movingRateOfFire(), 1); // not a number: stays 1
  EXPECT_EQ(spec.muzzleFlashName(), nullptr);
  EXPECT_FLOAT_EQ(spec.muzzleFlashEmitterScale(), 1.0f);
  EXPECT_FLOAT_EQ(spec.projectileSpeed(), 30.0f);
  // Without the key the level is -1, which keeps a missing key apart from an explicit 0.
  EXPECT_EQ(spec.maxAmmoLevel(), -1);
  EXPECT_EQ(spec.indirectFire(), RangedWeaponSpec::IndirectFire::None);
  EXPECT_EQ(spec.blast(), RangedWeaponSpec::Blast::None);
  EXPECT_TRUE(spec.postAttackBlueprint().empty());
}

TEST(RangedWeaponSpec, DependentKeysAreReadOnlyWhenTheirSwitchIsOn)
{
  // Both switches are present but 0, so the keys that depend on them are ignored: the recovery
  // flag stays false although it is true in the data, and the range 4 is read as 0.
  const RangedWeaponSpec off(
      parseJson(R"({"projectile": "p", "attacks": [{"byrange": [1]}], "maxammolevel": 0,
                                           "no-ammo-recovery": true, "antiaircrafteffectiveness": 0,
                                           "antiaircraftrange": 4})"),
      "w", false);
  EXPECT_FALSE(off.hasNoAmmoRecovery());
  EXPECT_EQ(off.antiAircraftRange(), 0);
}

TEST(RangedWeaponSpec, UnknownEnumerationNamesGiveNone)
{
  // Names are matched with their case: "overunits" is not "OverUnits". An unknown name gives None.
  const RangedWeaponSpec spec(parseJson(R"({"projectile": "p", "attacks": [{"byrange": [1]}],
                                            "indirectfire": "overunits", "blast": "Huge"})"),
                              "w", false);
  EXPECT_EQ(spec.indirectFire(), RangedWeaponSpec::IndirectFire::None);
  EXPECT_EQ(spec.blast(), RangedWeaponSpec::Blast::None);

  // Small has radius 0 like None, so the radius alone cannot tell whether a weapon has a blast.
  const std::pair<RangedWeaponSpec::Blast, int> radii[] = {{RangedWeaponSpec::Blast::None, 0},
                                                           {RangedWeaponSpec::Blast::Small, 0},
                                                           {RangedWeaponSpec::Blast::Large, 1},
                                                           {RangedWeaponSpec::Blast::Massive, 2},
                                                           {RangedWeaponSpec::Blast::Apocalyptic, 3}};
  for (const auto& [blast, radius] : radii)
  {
    EXPECT_EQ(blastRadiusInHexes(blast), radius);
  }
}

TEST(RangedWeaponSpec, AttackEntriesByFormation)
{
  const RangedWeaponSpec twice(
      parseJson(R"({"projectile": "p", "attacks": [{"byrange": [0.1]}, {"byrange": [0.9, 0.9]}]})"), "w",
      false);
  ASSERT_EQ(twice.attacks().size(), 1u); // the later entry for formation 0 replaces the earlier one
  ASSERT_NE(twice.defaultAttack(), nullptr);
  // The first entry reaches range 1 and the second range 2, so 2 shows which one was kept.
  EXPECT_EQ(twice.defaultAttack()->maxRange(), 2);

  // Formation 2 is written before formation 1, so a default taken from the order in the file would
  // differ from one taken by lowest number.
  const RangedWeaponSpec noZero(parseJson(R"({"projectile": "p", "attacks": [
      {"formation": 2, "byrange": [0, 0, 0, 0.5]}, {"formation": 1, "byrange": [0.5, 0.5]}]})"),
                                "w", false);
  EXPECT_EQ(noZero.findAttackForFormation(0), nullptr);
  ASSERT_NE(noZero.findAttackForFormation(2), nullptr);
  EXPECT_EQ(noZero.findAttackForFormation(2)->minRange(), 4);
  // Without formation 0 the default is the same entry every time: the lowest formation.
  EXPECT_EQ(noZero.defaultAttack(), noZero.findAttackForFormation(1));
  // The entries cover 4 to 4 and 1 to 2, which gives 1 as the smallest minimum and 4 as the
  // largest maximum.
  EXPECT_EQ(noZero.minimumRange(), 1);
  EXPECT_EQ(noZero.maximumRange(), 4);

  // An entry without effect brings the weapon's minimum range down to 0.
  const RangedWeaponSpec idle(
      parseJson(
          R"({"projectile": "p", "attacks": [{"byrange": [0, 0.5]}, {"formation": 1, "byrange": [0]}]})"),
      "w", false);
  EXPECT_EQ(idle.minimumRange(), 0);
  // One entry with an effect is enough for the weapon as a whole, even though the other has none.
  EXPECT_TRUE(idle.hasEffectiveRange());
}

// One document that gives an invalid weapon, with the name it is read under, since the name
// appears in the message and can also suppress it.
struct InvalidCase
{
  const char* json;
  const char* name;
  const char* message; // the debug line when not quiet; null when none is written
};

TEST(RangedWeaponSpec, InvalidWeaponsAndTheirMessages)
{
  // The first two documents are equal and differ only in the weapon's name: for "sabre-melee"
  // missing attacks are not reported, though the weapon is still invalid. The last two show that a
  // wrong kind and an empty list have messages of their own.
  const InvalidCase cases[] = {
      {R"({"projectile": "p"})", "carbine", "RangedWeapon 'carbine': missing key 'attacks'"},
      {R"({"projectile": "p"})", "sabre-melee", nullptr},
      {R"({"projectile": "p", "attacks": {"byrange": [1]}})", "w",
       "RangedWeapon 'w': key 'attacks' is not an array"},
      {R"({"projectile": "p", "attacks": []})", "w", "RangedWeapon 'w': key 'attacks' is empty"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.json);
    for (const bool quiet : {false, true})
    {
      // A new capture for each weapon keeps the messages of one round out of the next.
      LogCapture log;
      const RangedWeaponSpec spec(parseJson(c.json), c.name, quiet);
      EXPECT_FALSE(spec.isValid());
      const auto expected =
          c.message != nullptr && !quiet ? std::vector<std::string>{c.message} : std::vector<std::string>{};
      // Compares the complete list, so a second message or one written in quiet mode fails too.
      EXPECT_EQ(allMessages(log), expected) << "quiet " << quiet;
    }
  }

  // A missing projectile is reported whatever the quiet flag says.
  LogCapture log;
  const RangedWeaponSpec noProjectile(parseJson(R"({"attacks": [{"byrange": [1]}]})"), "w", true);
  EXPECT_FALSE(noProjectile.isValid());
  EXPECT_EQ(allMessages(log), std::vector<std::string>{"RangedWeaponSpec 'w': missing key 'projectile'"});
}

TEST(RangedWeaponSpec, SpawningWeaponsNeedNoAttacksButAProjectile)
{
  LogCapture log;
  // A spawning weapon may leave out its attacks without becoming invalid. It then has no default
  // attack, so callers must expect null, and both ranges are 0.
  const RangedWeaponSpec spawner(parseJson(R"({"spawning": true, "projectile": "smoke"})"), "smoke-pot",
                                 false);
  EXPECT_TRUE(spawner.isValid());
  EXPECT_TRUE(spawner.isSpawning());
  EXPECT_EQ(spawner.minimumRange(), 0);
  EXPECT_EQ(spawner.maximumRange(), 0);
  EXPECT_EQ(spawner.defaultAttack(), nullptr);

  // Spawning lifts the need for attacks but not for a projectile.
  const RangedWeaponSpec noProjectile(parseJson(R"({"spawning": true})"), "smoke-pot", true);
  EXPECT_FALSE(noProjectile.isValid());
}

TEST(RangedWeaponSpec, ADocumentThatIsNoObjectIsInvalid)
{
  LogCapture log;
  const RangedWeaponSpec spec(parseJson("[1, 2]"), "w", false);
  EXPECT_FALSE(spec.isValid());
  // The root is an array, which is reported as one warning and not once per missing key.
  EXPECT_EQ(log.warnings().size(), 1u);
}

} // namespace
} // namespace staticmodel
