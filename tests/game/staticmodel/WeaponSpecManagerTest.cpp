/*
 * Checks how weapon specs are found by name under data/weapons/ and how a close weapon spec is
 * read from a parsed document. The lookup tests set up a bundle directory first, then a
 * WeaponSpecManager, and judge the outcome by the returned pointer and the lines that LogCapture
 * collected. The same pointer on a repeated lookup shows that a spec was kept, and a repeated log
 * line shows that a failure was not. One file can be asked for as a ranged and as a close weapon,
 * with different outcomes. The CloseWeaponSpec tests need neither files nor manager and build the
 * spec straight from JSON text.
 */
#include "game/staticmodel/WeaponSpecManager.h"

#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::parseJson;
using testing::ScopedEnv;
using testing::SharedFiles;
using testing::TempBundle;

// The file service and the bundle pointed at the read-only weapon fixtures.
class FixtureBundle
{
public:
  // Members are initialised in declaration order, so files_ is constructed after bundle_ although
  // it does not appear in this list. Swapping the two fields would create the file service before
  // BUNDLE_DIR points at the fixtures.
  FixtureBundle() : bundle_("BUNDLE_DIR", root()) { files_->assignSearchDirectories({root()}); }
  static std::string root() { return std::string(TARVEL_FIXTURES_DIR) + "/staticmodel/specs/"; }

private:
  // The bundle is set first: the file service searches it as its default root.
  ScopedEnv bundle_;
  SharedFiles files_;
};

TEST(WeaponSpecManager, NoneIsNoWeaponAndTouchesNoFile)
{
  LogCapture log;
  FixtureBundle bundle;
  WeaponSpecManager weapons;
  EXPECT_EQ(weapons.rangedWeaponSpec("none"), nullptr);
  EXPECT_EQ(weapons.rangedWeaponSpecQuiet("none"), nullptr);
  EXPECT_EQ(weapons.closeWeaponSpec("none"), nullptr);
  // A name without a file logs "cannot find", as the cannon lookups below show, so an empty log
  // means that "none" was answered before a file was looked for.
  EXPECT_TRUE(log.messages().empty());
}

TEST(WeaponSpecManager, ReadsAValidWeaponOnceAndKeepsIt)
{
  LogCapture log;
  TempBundle bundle;
  bundle.write(
      "data/weapons/musket.json",
      R"({"projectile": "ball", "attacks": [{"byrange": [0.4, 0.2]}, {"formation": 3, "byrange": [0.1]}]})");
  WeaponSpecManager weapons;
  const RangedWeaponSpec* musket = weapons.rangedWeaponSpec("musket");
  ASSERT_NE(musket, nullptr);
  // The first attack lists two byrange values and the second one, so the longest reach is 2.
  // Ranges count from 1: effectAtRange(1, ...) below gives the first value, 0.4, of the attack
  // that names no formation.
  EXPECT_EQ(musket->maximumRange(), 2);
  ASSERT_NE(musket->findAttackForFormation(3), nullptr);
  EXPECT_FLOAT_EQ(musket->defaultAttack()->effectAtRange(1, false), 0.4f);

  // Loading again by hand never replaces the weapon spec that was handed out.
  EXPECT_EQ(weapons.loadRangedWeaponSpec("musket", true), musket);

  // Kept for the run: the file is not read again.
  std::filesystem::remove(bundle.path("data/weapons/musket.json"));
  EXPECT_EQ(weapons.rangedWeaponSpec("musket"), musket);
  // The quiet lookup shares the kept specs with the ordinary one; with the file gone it could not
  // have built its own.
  EXPECT_EQ(weapons.rangedWeaponSpecQuiet("musket"), musket);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(WeaponSpecManager, FailuresAreNotRememberedAndLogAgain)
{
  LogCapture log;
  FixtureBundle bundle;
  WeaponSpecManager weapons;
  EXPECT_EQ(weapons.rangedWeaponSpec("cannon"), nullptr);
  EXPECT_EQ(weapons.rangedWeaponSpec("cannon"), nullptr);
  const std::string missing = "WeaponSpecManager: cannot find 'data/weapons/cannon.json' (no full path)";
  // Two requests give two identical warnings, so the missing file was looked for both times.
  EXPECT_EQ(log.warnings(), (std::vector<std::string>{missing, missing}));

  log.clear();
  EXPECT_EQ(weapons.rangedWeaponSpec("broken"), nullptr);
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with start position 0 can match at the beginning alone, which makes this a "starts with"
  // test. The parser's own error text after the prefix is left open.
  EXPECT_EQ(log.warnings()[0].rfind("WeaponSpecManager: Error parsing 'data/weapons/broken.json'", 0), 0u);

  // An invalid spec (no projectile) is discarded and built again on the next request.
  log.clear();
  EXPECT_EQ(weapons.rangedWeaponSpec("howitzer"), nullptr);
  EXPECT_EQ(weapons.rangedWeaponSpec("howitzer"), nullptr);
  size_t projectileLines = 0;
  for (const auto& line : log.messages())
  {
    // The comparison adds 0 or 1, so the sum counts the matching lines and ignores whatever else
    // was logged.
    projectileLines += line.second == "RangedWeaponSpec 'howitzer': missing key 'projectile'";
  }
  EXPECT_EQ(projectileLines, 2u);
}

TEST(WeaponSpecManager, QuietLookupLeavesOutTheAttacksLines)
{
  FixtureBundle bundle;
  WeaponSpecManager weapons;
  {
    // The two blocks have their own LogCapture so that the line from the ordinary lookup cannot
    // count against the quiet one. Since a failed spec is not kept, the quiet lookup meets the
    // same missing key again.
    LogCapture log;
    EXPECT_EQ(weapons.rangedWeaponSpec("lance"), nullptr);
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_EQ(log.messages()[0].second, "RangedWeapon 'lance': missing key 'attacks'");
  }
  {
    LogCapture log;
    EXPECT_EQ(weapons.rangedWeaponSpecQuiet("lance"), nullptr);
    EXPECT_EQ(weapons.rangedWeaponSpec("bayonet-melee"), nullptr); // melee names are never reported
    EXPECT_TRUE(log.messages().empty());
  }
}

TEST(WeaponSpecManager, NamesThatAreNotPlainAreRefused)
{
  LogCapture log;
  TempBundle bundle;
  // A weapon file outside data/weapons/ that a crafted name could reach.
  bundle.write("data/secret.json",
               R"({"projectile": "p", "attacks": [{"byrange": [1]}], "closecombat": true})");
  WeaponSpecManager weapons;
  // The length 7 is needed for the last name: built from the bare literal, the string would end at
  // the zero byte and become the plain name "mus". The file written above is complete for both
  // views, so reaching it through "../secret" would give a non-null spec.
  const std::string names[] = {"../secret", "sub/musket", "..", "", std::string("mus\0ket", 7)};
  for (const std::string& name : names)
  {
    SCOPED_TRACE(name);
    log.clear();
    EXPECT_EQ(weapons.rangedWeaponSpec(name), nullptr);
    EXPECT_EQ(weapons.closeWeaponSpec(name), nullptr);
    // One refusal comes from the ranged lookup and one from the close lookup; clearing the log per
    // name keeps the count at 2.
    ASSERT_EQ(log.warnings().size(), 2u);
    EXPECT_EQ(log.warnings()[0].rfind("Refused weapon name", 0), 0u);
  }
}

TEST(WeaponSpecManager, CloseLookupKeepsOnlyCloseCombatWeapons)
{
  LogCapture log;
  FixtureBundle bundle;
  WeaponSpecManager weapons;
  const CloseWeaponSpec* bayonet = weapons.closeWeaponSpec("bayonet-melee");
  ASSERT_NE(bayonet, nullptr);
  EXPECT_EQ(bayonet->buttonImage(), "button-bayonet");
  EXPECT_EQ(bayonet->displayName(), "Bayonet");
  EXPECT_TRUE(bayonet->hasUserStrength());
  EXPECT_FALSE(bayonet->isAvailableInFormation(7));
  EXPECT_EQ(weapons.closeWeaponSpec("bayonet-melee"), bayonet);

  // The same file is refused as a ranged weapon for its missing "attacks", yet it is complete as a
  // close weapon: the two views have separate requirements.
  const CloseWeaponSpec* lance = weapons.closeWeaponSpec("lance");
  ASSERT_NE(lance, nullptr);
  EXPECT_TRUE(lance->displayName().empty()); // no fall-back to the name in the close view
  EXPECT_EQ(lance->strength(), 3);

  // A purely ranged weapon: null without a message, however complete the file.
  EXPECT_EQ(weapons.closeWeaponSpec("musket"), nullptr);
  EXPECT_TRUE(log.warnings().empty());
  // Unlike the wrong kind of weapon above, a file that does not exist is reported, which accounts
  // for the single warning.
  EXPECT_EQ(weapons.closeWeaponSpec("missing"), nullptr);
  EXPECT_EQ(log.warnings().size(), 1u);
}

// The file is rewritten under the same name between two lookups. If the first null answer were
// remembered, the second lookup would miss the change to "closecombat": true.
TEST(WeaponSpecManager, ARangedWeaponFileIsNeverKeptAsACloseWeapon)
{
  TempBundle bundle;
  bundle.write("data/weapons/rifle.json", R"({"closecombat": false, "strength": 2})");
  WeaponSpecManager weapons;
  EXPECT_EQ(weapons.closeWeaponSpec("rifle"), nullptr);
  // Read again on the next request: now it is a close weapon.
  bundle.write("data/weapons/rifle.json", R"({"closecombat": true, "strength": 2})");
  ASSERT_NE(weapons.closeWeaponSpec("rifle"), nullptr);
  EXPECT_EQ(weapons.closeWeaponSpec("rifle")->strength(), 2);
}

TEST(WeaponSpecManager, WeaponNamesListTheJsonFiles)
{
  TempBundle bundle;
  bundle.write("data/weapons/musket.json", "{}");
  bundle.write("data/weapons/x.json", "{}");
  bundle.write("data/weapons/notes.txt", "");
  bundle.write("data/weapons/musket.json.bak", "{}");
  // A directory whose name ends in .json is neither listed itself nor searched for files inside.
  bundle.write("data/weapons/folder.json/inside.json", "{}");
  WeaponSpecManager weapons;
  // Listing goes by file name and not by content: "{}" would fail as a ranged weapon, but its name
  // is still returned.
  std::vector<std::string> names = weapons.weaponNames();
  // Sorted so that the comparison does not depend on the order in which the directory is read.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"musket", "x"}));
}

// ---- close weapon specs read from documents

CloseWeaponSpec closeSpec(const std::string& json)
{
  // The name "w" turns up in the expected warning text further down; the two empty strings are the
  // button image and the display name.
  return CloseWeaponSpec(parseJson(json), "w", "", "");
}

TEST(CloseWeaponSpec, Strength)
{
  // Halves round to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -1.5 gives -2. A missing key,
  // an unknown word or a boolean gives the default 1.
  const std::pair<const char*, int> cases[] = {
      {R"({})", 1},
      {R"({"strength": 3})", 3},
      {R"({"strength": 2.5})", 2},
      {R"({"strength": 3.5})", 4},
      {R"({"strength": -1.5})", -2},
      {R"({"strength": "strong"})", 1},
      {R"({"strength": true})", 1},
  };
  for (const auto& [json, strength] : cases)
  {
    SCOPED_TRACE(json);
    const CloseWeaponSpec spec = closeSpec(json);
    EXPECT_EQ(spec.strength(), strength);
    EXPECT_FALSE(spec.hasUserStrength());
  }
  // "user" is the one word with a meaning: the number stays at the default 1 and the flag tells
  // callers about it.
  const CloseWeaponSpec user = closeSpec(R"({"strength": "user"})");
  EXPECT_EQ(user.strength(), 1);
  EXPECT_TRUE(user.hasUserStrength());
}

TEST(CloseWeaponSpec, ReadsItsKeys)
{
  LogCapture log;
  const CloseWeaponSpec spec(
      parseJson(R"({"closecombat": true, "minefield": 1, "soundshoot": ["clash"], "soundhitsoft": ["cut", 4],
                    "soundhitarmoured": ["clang"], "animhitsoft": "blood", "animhitarmoured": "sparks",
                    "helpicon": "help-sword", "shock": "Heavy", "unavailableformations": [1, 3],
                    "rateoffire": 2, "armourpiercing": 1})"),
      "sword", "btn-sword", "Sword");
  EXPECT_EQ(spec.name(), "sword");
  EXPECT_EQ(spec.buttonImage(), "btn-sword");
  EXPECT_EQ(spec.displayName(), "Sword");
  EXPECT_TRUE(spec.isCloseCombat());
  EXPECT_TRUE(spec.isMinefield());
  ASSERT_EQ(spec.shootSounds().size(), 1u);
  EXPECT_EQ(spec.shootSounds()[0]->str(), "clash");
  // The list in the document is ["cut", 4]; the number is dropped without a warning, which leaves
  // one sound.
  EXPECT_EQ(spec.hitSoftSounds().size(), 1u);
  EXPECT_EQ(spec.hitArmouredSounds().size(), 1u);
  EXPECT_EQ(spec.animHitSoft(), "blood");
  EXPECT_EQ(spec.animHitArmoured(), "sparks");
  EXPECT_EQ(spec.helpIcon(), "help-sword");
  EXPECT_EQ(spec.shockType(), CloseWeaponSpec::ShockType::Heavy);
  EXPECT_EQ(spec.unavailableFormations(), (std::vector<int32_t>{1, 3}));
  EXPECT_EQ(spec.rateOfFire(), 2);
  EXPECT_EQ(spec.armourPiercing(), 1);
  for (const int formation : {0, 2, 4})
  {
    EXPECT_TRUE(spec.isAvailableInFormation(formation)) << formation;
  }
  EXPECT_FALSE(spec.isAvailableInFormation(1));
  EXPECT_FALSE(spec.isAvailableInFormation(3));
  EXPECT_TRUE(log.warnings().empty());
}

TEST(CloseWeaponSpec, DefaultsAndOddValues)
{
  LogCapture log;
  // The value 2 does not count as true for "minefield", though 1 does in the test above. The shock
  // type is case-sensitive, and it is the one odd value here that logs; the bad rate of fire falls
  // back to 1 silently.
  const CloseWeaponSpec spec = closeSpec(R"({"minefield": 2, "shock": "heavy", "rateoffire": "x"})");
  EXPECT_FALSE(spec.isCloseCombat());
  EXPECT_FALSE(spec.isMinefield());
  EXPECT_EQ(spec.shockType(), CloseWeaponSpec::ShockType::None);
  EXPECT_EQ(spec.rateOfFire(), 1);
  EXPECT_EQ(spec.armourPiercing(), 0);
  EXPECT_TRUE(spec.isAvailableInFormation(5)); // nothing listed: every formation
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"Weapon 'w': Invalid shock type 'heavy'"});
}

} // namespace
} // namespace staticmodel
