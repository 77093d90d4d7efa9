/*
 * Checks that an optional JSON help file is read once, that its entries are found by interned
 * name, and that a missing or malformed file is handled without a crash or repeated reports. Each
 * test builds a HelpBundle, which replaces the shared file service with a recording one over a
 * temporary folder, and writes the file, if it needs one, before the first find. The record of
 * look-ups is static, so it is shared by all bundles and emptied when a new one is built.
 * Destroying the bundle puts the platform service back.
 */
#include "game/staticmodel/BlueprintHelp.h"

#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/ListsTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::ScopedEnv;
using testing::TempFolder;
using z2d::utils::InternedString;

const char* const helpFile = "data/documentation/blueprinthelp.json";

// The platform file service, noting the missing-file notice switch at every look-up of the help
// file.
class RecordingFiles : public engine::FileUtilsApple
{
public:
  std::string resolveFullPath(const std::string& name) const override
  {
    if (name == helpFile)
    {
      // The switch has to be read during the look-up, because its value is restored by the time
      // find returns. The length of the list also serves as the count of look-ups.
      noticesAtLookUp().push_back(readMissingFileNotice());
    }
    return FileUtilsApple::resolveFullPath(name);
  }
  // Static so that the const override can append to it and tests can read it without a pointer to
  // the installed service.
  static std::vector<bool>& noticesAtLookUp()
  {
    static std::vector<bool> notices;
    return notices;
  }
};

// A bundle folder served by RecordingFiles for the life of the object.
class HelpBundle
{
public:
  HelpBundle() : bundle_("BUNDLE_DIR", folder_.path())
  {
    RecordingFiles::noticesAtLookUp().clear();
    // The old service goes first and the maker is set next, so that the shared() call below works
    // on a RecordingFiles.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker([]() -> std::unique_ptr<engine::FileUtils>
                                         { return std::make_unique<RecordingFiles>(); });
    engine::FileUtils::shared()->assignSearchDirectories({folder_.path()});
  }
  ~HelpBundle()
  {
    // A test may leave the switch off, as the second pass of the missing-file test does; later
    // tests must not inherit that.
    engine::FileUtils::shared()->assignMissingFileNotice(true);
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
  }
  // A copy would run the destructor twice and tear down the shared service a second time.
  HelpBundle(const HelpBundle&) = delete;
  HelpBundle& operator=(const HelpBundle&) = delete;

  void write(const std::string& text) const { folder_.writeFile(helpFile, text); }

private:
  // Must stay above bundle_, whose initialiser calls folder_.path(): members are built in
  // declaration order.
  TempFolder folder_;
  ScopedEnv bundle_;
};

// Equal texts give the same handle, so the tests can compare handles as plain pointers.
const InternedString* name(const char* text)
{
  return InternedString::intern(text);
}

TEST(BlueprintHelpTest, WithoutTheFileEveryLookupIsNullAndNoNoticeIsRaised)
{
  // Both starting states are tried, since code that simply switched notices back on afterwards
  // would pass with true and fail with false.
  for (bool noticesBefore : {true, false})
  {
    HelpBundle bundle;
    engine::FileUtils::shared()->assignMissingFileNotice(noticesBefore);
    LogCapture log;
    BlueprintHelp help;

    EXPECT_EQ(help.find(name("fr-line-infantry")), nullptr);
    EXPECT_EQ(help.find(name("fr-line-infantry")), nullptr);

    // Without at least one recorded look-up the loop below would check nothing and still pass.
    ASSERT_FALSE(RecordingFiles::noticesAtLookUp().empty());
    for (bool notice : RecordingFiles::noticesAtLookUp())
    {
      EXPECT_FALSE(notice) << "the optional file was looked for with notices on";
    }
    EXPECT_EQ(engine::FileUtils::shared()->readMissingFileNotice(), noticesBefore);
    EXPECT_TRUE(log.warnings().empty());
  }
}

TEST(BlueprintHelpTest, ReadsEntriesOnceAndFindsThemByInternedName)
{
  HelpBundle bundle;
  // The key "hussars" appears twice on purpose: the later entry replaces the earlier one whole.
  // The fields are not merged, so the name "Hussars" is gone and nonSelectableName is null.
  bundle.write(R"({
    "hussars": {"nonSelectableName": "Hussars", "helpText": "Light cavalry."},
    "gun-team": {"helpText": "Draws the guns."},
    "bridge": {"nonSelectableName": "Old bridge"},
    "hussars": {"helpText": "Light cavalry, later entry."}
  })");
  BlueprintHelp help;

  const BlueprintHelp::BlueprintHelpEntry* gunTeam = help.find(name("gun-team"));
  // Taken as a baseline instead of expecting exactly 1, so the test does not depend on how many
  // path look-ups one read makes.
  const size_t lookUpsOfFirstFind = RecordingFiles::noticesAtLookUp().size();
  ASSERT_NE(gunTeam, nullptr);
  EXPECT_EQ(gunTeam->nonSelectableName, nullptr);
  EXPECT_EQ(gunTeam->helpText, name("Draws the guns."));

  const BlueprintHelp::BlueprintHelpEntry* bridge = help.find(name("bridge"));
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->nonSelectableName->str(), "Old bridge");
  EXPECT_EQ(bridge->helpText, nullptr);

  // A name built at run time and interned on its own is the same handle.
  const std::string runtimeName = std::string("huss") + "ars";
  const BlueprintHelp::BlueprintHelpEntry* hussars = help.find(InternedString::internString(runtimeName));
  ASSERT_NE(hussars, nullptr);
  EXPECT_EQ(hussars->helpText->str(), "Light cavalry, later entry.");
  EXPECT_EQ(hussars->nonSelectableName, nullptr);

  EXPECT_EQ(help.find(name("unknown-blueprint")), nullptr);
  EXPECT_EQ(RecordingFiles::noticesAtLookUp().size(), lookUpsOfFirstFind) << "the file is read once";
}

TEST(BlueprintHelpTest, AnUnparsableFileIsReportedOnceAndNeverRetried)
{
  HelpBundle bundle;
  // The outer closing brace is left out, which makes the whole file unparsable.
  bundle.write(R"({"hussars": {"helpText": "Light cavalry."})");
  LogCapture log;
  BlueprintHelp help;

  EXPECT_EQ(help.find(name("hussars")), nullptr);
  ASSERT_EQ(log.warnings().size(), 1u);
  // rfind with position 0 matches only at the start, so this tests the prefix and leaves the rest
  // of the message open.
  EXPECT_EQ(log.warnings()[0].rfind("BlueprintHelp: Error parsing", 0), 0u) << log.warnings()[0];

  // The file is valid now, yet the same BlueprintHelp still answers null: a failed read counts as
  // the one read.
  bundle.write(R"({"hussars": {"helpText": "Light cavalry."}})");
  EXPECT_EQ(help.find(name("hussars")), nullptr);
  EXPECT_EQ(log.warnings().size(), 1u);
}

TEST(BlueprintHelpTest, MalformedEntriesAreSkippedWithAWarning)
{
  HelpBundle bundle;
  // The two faults differ in reach: "lancers" is not an object and is dropped whole, while
  // "dragoons" loses only its numeric name and keeps its help text. Each gives one warning, hence
  // 2.
  bundle.write(R"({
    "lancers": "Lancers",
    "dragoons": {"nonSelectableName": 3, "helpText": "Mounted infantry."}
  })");
  LogCapture log;
  BlueprintHelp help;

  EXPECT_EQ(help.find(name("lancers")), nullptr);
  const BlueprintHelp::BlueprintHelpEntry* dragoons = help.find(name("dragoons"));
  ASSERT_NE(dragoons, nullptr);
  EXPECT_EQ(dragoons->nonSelectableName, nullptr);
  EXPECT_EQ(dragoons->helpText, name("Mounted infantry."));
  EXPECT_EQ(log.warnings().size(), 2u);
}

} // namespace
} // namespace staticmodel
