/*
 * Checks how ArtInfo answers look-ups of frame counts, durations and substitution sets, and how a
 * single set is built straight from a JSON value. ArtInfo reads data/artinfo.json while it is
 * constructed, so the tests that use it start a LogCapture, set up an ArtBundle, write the file
 * and only then create the ArtInfo. Warnings raised during loading are caught that way. Bad input
 * shows up as empty answers plus a definite number of warnings.
 */
#include "game/art/info/ArtInfo.h"

#include "game/utils/InternedString.h"
#include "tests/game/utils/JsonTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

namespace art
{
namespace
{

using z2d::utils::testing::LogCapture;
using z2d::utils::testing::ScopedEnv;
using z2d::utils::testing::SharedFiles;
using z2d::utils::testing::TempFolder;

// A private bundle searched by the file service, holding data/artinfo.json when text is given.
class ArtBundle
{
public:
  ArtBundle() : bundle_("BUNDLE_DIR", folder_.path()) { files_->assignSearchDirectories({folder_.path()}); }
  void writeArtInfo(const std::string& text) { folder_.writeFile("data/artinfo.json", text); }

private:
  // Must stay the first member: members are built in declaration order, and the constructor takes
  // the path from it to set up the other two.
  TempFolder folder_;
  // The bundle is set first: the file service searches it as its default root.
  ScopedEnv bundle_;
  SharedFiles files_;
};

TEST(ArtInfo, FrameCountsAndDurations)
{
  LogCapture log;
  ArtBundle bundle;
  bundle.writeArtInfo(R"({"animations": {"hussar_walk-0/": 15, "gun_fire-2/": 4, "hussar_walk-0/": 99},
                          "substitutions": {}})");
  const ArtInfo info;
  EXPECT_EQ(info.frameCount("hussar_walk-0/"), 15u); // a repeated name keeps its first count
  // Durations are frame count / 30: 15 frames give exactly 0.5, while 4 / 30 has no exact float
  // form and needs the tolerant comparison.
  EXPECT_EQ(info.animationDuration("hussar_walk-0/"), 0.5f);
  EXPECT_FLOAT_EQ(info.animationDuration("gun_fire-2/"), 4.0f / 30.0f);
  EXPECT_EQ(info.frameCount("unknown"), 0u);
  EXPECT_EQ(info.animationDuration("unknown"), 0.0f);
  // An empty substitutions object is valid: there is no default set and no warning.
  EXPECT_EQ(info.defaultSubstitutionSet(), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ArtInfo, SubstitutionSetsAndTheDefault)
{
  LogCapture log;
  ArtBundle bundle;
  bundle.writeArtInfo(R"({"animations": {},
    "substitutions": {
      "winter": {"grass": "snow", "tree": "bare-tree", "grass": "ice"},
      "desert": {"grass": "sand"},
      "winter": {"grass": "mud"}}})");
  const ArtInfo info;
  const ArtSubstitutionSet* winter = info.substitutionSet("winter");
  const ArtSubstitutionSet* desert = info.substitutionSet("desert");
  ASSERT_NE(winter, nullptr);
  ASSERT_NE(desert, nullptr);
  // The default is the first set in file order, not in name order, since desert would sort before
  // winter.
  EXPECT_EQ(info.defaultSubstitutionSet(), winter);
  // Interned strings are compared by pointer, as equal text yields the same object.
  EXPECT_EQ(winter->name(), z2d::utils::InternedString::intern("winter"));
  // The first set of a name and the first replacement of a name stay.
  EXPECT_EQ(winter->substitute("grass"), "snow");
  EXPECT_EQ(winter->substitute("tree"), "bare-tree");
  // A name without a replacement comes back unchanged, so callers need no separate check for a
  // miss.
  EXPECT_EQ(winter->substitute("house"), "house");
  EXPECT_EQ(desert->substitute("grass"), "sand");
  EXPECT_EQ(info.substitutionSet("jungle"), nullptr);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ArtInfo, MissingOrIncompleteFilesLeaveItEmpty)
{
  struct Case
  {
    const char* text; // null: no file
    const char* warningStart;
  };
  // The cases are no file, JSON cut off midway, a missing animations member, and a root that is an
  // array. In the third, the winter set is well formed but is still not loaded, because the
  // missing member leaves everything empty.
  const Case cases[] = {
      {nullptr, "ArtInfo: cannot find 'data/artinfo.json' (no full path)"},
      {"{\"animations\": ", "ArtInfo: Error parsing 'data/artinfo.json'"},
      {R"({"substitutions": {"winter": {"grass": "snow"}}})",
       "Error parsing 'data/artinfo.json': Missing mnember 'animations'"},
      {"[]", "Error parsing 'data/artinfo.json': Missing mnember 'animations'"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.warningStart);
    // A fresh capture for each case keeps the warning count at one instead of adding up over the
    // loop.
    LogCapture log;
    ArtBundle bundle;
    if (c.text != nullptr)
    {
      bundle.writeArtInfo(c.text);
    }
    const ArtInfo info;
    EXPECT_EQ(info.substitutionSet("winter"), nullptr);
    EXPECT_EQ(info.defaultSubstitutionSet(), nullptr);
    ASSERT_EQ(log.warnings().size(), 1u);
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix and leaves the rest of the message free.
    EXPECT_EQ(log.warnings()[0].rfind(c.warningStart, 0), 0u) << log.warnings()[0];
  }
}

TEST(ArtInfo, BadValuesAreSkippedWithAWarning)
{
  LogCapture log;
  ArtBundle bundle;
  // Three values are bad: a negative count, a fractional count and a replacement that is not a
  // string. Each costs one warning, and the good entries beside them still load.
  bundle.writeArtInfo(
      R"({"animations": {"a": -3, "b": 2.5, "c": 6}, "substitutions": {"s": {"x": 1, "y": "z"}}})");
  const ArtInfo info;
  EXPECT_EQ(info.frameCount("a"), 0u);
  EXPECT_EQ(info.frameCount("b"), 0u);
  EXPECT_EQ(info.frameCount("c"), 6u);
  ASSERT_NE(info.substitutionSet("s"), nullptr);
  EXPECT_EQ(info.substitutionSet("s")->substitute("x"), "x");
  EXPECT_EQ(info.substitutionSet("s")->substitute("y"), "z");
  EXPECT_EQ(log.warnings().size(), 3u);
}

TEST(ArtSubstitutionSet, BuildsFromOneJsonObjectKeepingTheFirstReplacement)
{
  struct Case
  {
    const char* json;
    std::vector<std::pair<std::string, std::string>> lookups; // name -> expected replacement
    std::size_t warnings;
  };
  // Lookups need the full name and run one way: tree1.png does not match the entry with the
  // folder, and B does not lead back to A. A repeated name is dropped silently, while each
  // non-string value warns. An array root gives one warning in total and a set that returns names
  // unchanged.
  const Case cases[] = {
      {R"({"A": "B"})", {{"A", "B"}, {"X", "X"}, {"B", "B"}}, 0},
      {R"({"A": "B", "A": "C"})", {{"A", "B"}}, 0},
      {R"({"core-ingame-4444/tree1.png": "core-ingame-4444/snowtree1.png"})",
       {{"core-ingame-4444/tree1.png", "core-ingame-4444/snowtree1.png"}, {"tree1.png", "tree1.png"}},
       0},
      {R"({"A": 1, "C": "D", "E": null})", {{"A", "A"}, {"C", "D"}, {"E", "E"}}, 2},
      {R"(["A", "B"])", {{"A", "A"}}, 1},
  };
  const auto* name = z2d::utils::InternedString::intern("winter");
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.json);
    LogCapture log;
    rapidjson::Document document;
    document.Parse(c.json);
    // Stops here on a mistyped case, so that the set is built only from a parsed document.
    ASSERT_FALSE(document.HasParseError());
    const ArtSubstitutionSet set(document, name);
    EXPECT_EQ(set.name(), name);
    for (const auto& [from, to] : c.lookups)
    {
      EXPECT_EQ(set.substitute(from), to) << from;
    }
    EXPECT_EQ(log.warnings().size(), c.warnings);
  }
}

} // namespace
} // namespace art
