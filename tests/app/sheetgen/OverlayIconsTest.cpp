/*
 * Runs the overlay icon generator against a small bundle written to a temporary folder and checks
 * which frames it adds to a list that already holds one. The fixture makes the folders, and each
 * test writes its own mod data before calling the generator. One test follows buffs, weapons and
 * morph icons from the data to frame names and drawn pixels; the other checks that unusable mod
 * data gives false and leaves the list as it was.
 */
#include "app/sheetgen/OverlayIcons.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{

using sheetgen::Frame;

class OverlayIconsTest : public ::testing::Test
{
protected:
  void SetUp() override { temp.makeFolder("data/weapons"); }

  void write(const std::string& relative, const std::string& text) { temp.writeFile(relative, text); }

  std::set<std::string> namesOf(const std::vector<Frame>& frames)
  {
    std::set<std::string> names;
    for (const Frame& frame : frames)
      names.insert(frame.name);
    return names;
  }

  testsupport::TempFolder temp{"overlayicons"};
  // Must stay declared below temp: members are initialised in declaration order, and this one
  // reads temp's root.
  const std::filesystem::path bundle = temp.root();
};

TEST_F(OverlayIconsTest, FollowsTheBundlesBuffsWeaponsAndMorphIcons)
{
  // Only Alert and GoneToGround yield buff frames: a visual of None, a name with no drawing and an
  // entry that is no object are each passed over without failing the call. A morph icon counts
  // only when its path starts with the requested sheet's name, so the infantry one is left out.
  write("data/mod.json", R"({
    "buffs": {"Alert": {"visual": "Still"}, "GoneToGround": {"visual": "Still"},
              "Suppressed": {"visual": "None"}, "NoSuchMark": {"visual": "Still"}, "Broken": 3},
    "interpenetrationtypes": {
      "cavalry": {"morphIcon": "core-ingame-4444/icon-morph-cavalry.png"},
      "infantry": {"morphIcon": "elsewhere/icon-morph-infantry.png"},
      "hedge": {"description": "Hedge"}}})");
  write("data/weapons/musket.json", R"({"projectile": "ball"})");
  write("data/weapons/cannon-6pdr.json", R"({"projectile": "shot"})");
  write("data/weapons/sabre-melee.json", R"({"damage": 2})");
  // Unparsable on purpose: one bad weapon file costs its own icon, while the call still returns
  // true.
  write("data/weapons/broken.json", "{");

  std::vector<Frame> frames = {Frame("already-there.png", 4, 4, nullptr)};
  ASSERT_TRUE(sheetgen::appendOverlayFrames(bundle, "core-ingame-4444", frames));
  ASSERT_FALSE(frames.empty());
  EXPECT_EQ(frames.front().name, "already-there.png") << "appended, not replaced";
  const std::set<std::string> names = namesOf(frames);
  for (const char* expected :
       {"core-ingame-4444/health-bar.png", "core-ingame-4444/health-bar-empty.png",
        "core-ingame-4444/low-ammo.png", "core-ingame-4444/cohesion-disrupted.png",
        "core-ingame-4444/flank-attack-symbol-ranged.png", "core-ingame-4444/rear-attack-symbol-ranged.png",
        "core-ingame-4444/buff-alert.png", "core-ingame-4444/buff-gone-to-ground.png",
        "core-ingame-4444/icon-unit-musket.png", "core-ingame-4444/icon-unit-cannon-6pdr.png",
        "core-ingame-4444/icon-morph-cavalry.png"})
    EXPECT_TRUE(names.count(expected)) << expected;
  for (const char* absent : {"core-ingame-4444/buff-suppressed.png", "core-ingame-4444/buff-no-such-mark.png",
                             "core-ingame-4444/icon-unit-sabre-melee.png",
                             "core-ingame-4444/icon-unit-broken.png", "elsewhere/icon-morph-infantry.png"})
    EXPECT_FALSE(names.count(absent)) << absent;
  // The set folds repeated names together, so the sizes match only if every name is unique; the
  // frame put in beforehand counts on both sides.
  EXPECT_EQ(names.size(), frames.size()) << "no frame named twice";
  for (const Frame& frame : frames)
  {
    // This frame was built with a null shade, so it can't be sampled below.
    if (frame.name == "already-there.png")
      continue;
    EXPECT_TRUE(frame.shade) << frame.name;
    // A drawn icon shows something: some point of it is opaque.
    bool shows = false;
    // Samples pixel centres, (0.5, 0.5) first, and both loops stop at the first point with full
    // alpha.
    for (int y = 0; y < frame.height && !shows; ++y)
      for (int x = 0; x < frame.width && !shows; ++x)
        shows = frame.shade(x + 0.5f, y + 0.5f).a == 255;
    EXPECT_TRUE(shows) << frame.name;
  }
}

TEST_F(OverlayIconsTest, RefusesABundleWithoutReadableModData)
{
  const struct
  {
    const char* what;
    const char* text; // nullptr: no file
  } cases[] = {{"missing", nullptr}, {"cut short", R"({"buffs": {)"}, {"not an object", "[1, 2]"}};
  for (const auto& c : cases)
  {
    // Clears the previous case's text; on the first pass there is no file, which remove reports by
    // returning false, not by throwing.
    std::filesystem::remove(bundle / "data" / "mod.json");
    if (c.text != nullptr)
      write("data/mod.json", c.text);
    std::vector<Frame> frames = {Frame("kept.png", 4, 4, nullptr)};
    EXPECT_FALSE(sheetgen::appendOverlayFrames(bundle, "core-ingame-4444", frames)) << c.what;
    ASSERT_EQ(frames.size(), 1u) << c.what;
    EXPECT_EQ(frames.front().name, "kept.png") << c.what;
  }
}

} // namespace
