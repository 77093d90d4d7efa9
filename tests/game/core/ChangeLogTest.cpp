// The change log read from data/changelog.json, and the saved-game folders and names beside it.
#include "game/core/ChangeLog.h"
#include "game/core/SavedGames.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/SeededDamage.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

using core::ChangeLog;

std::vector<std::string> versionsOf(const ChangeLog& log)
{
  std::vector<std::string> versions;
  for (const core::ChangeLogEntry& entry : log)
  {
    // The text form fills up missing parts, so a title of v1.4 shows here as 1.4.0.
    versions.push_back(entry.version.toString());
  }
  return versions;
}

// The log written back as a change-log file, so that a read can be checked to read again the same.
std::string written(const ChangeLog& log)
{
  std::string text = R"({"versions":[)";
  for (std::size_t i = 0; i < log.size(); ++i)
  {
    // The title gets a leading v, which the reader takes off again. Version 1.4.0 is written as
    // v1.4.0 and reads back as 1.4.0.
    text +=
        (i == 0 ? "" : ",") + std::string(R"({"title":"v)") + log[i].version.toString() + R"(","lines":[)";
    for (std::size_t j = 0; j < log[i].lines.size(); ++j)
    {
      std::string line;
      for (const char c : log[i].lines[j])
      {
        // Where char is signed, a byte of 0x80 or more is negative and would pass the test for
        // control characters below. The cast keeps such bytes, as found in UTF-8 text, out of that
        // branch, and they are copied unchanged.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
        {
          line += '\\';
          line += c;
        }
        else if (byte < 0x20)
        {
          // The escape takes a backslash, the letter u and four hex digits, six characters in all,
          // so with the closing zero it needs 7 of the 8 bytes.
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
          line += escaped;
        }
        else
        {
          line += c;
        }
      }
      text += (j == 0 ? "\"" : ",\"") + line + "\"";
    }
    text += "]}";
  }
  return text + "]}";
}

bool sameLog(const ChangeLog& a, const ChangeLog& b)
{
  // The sizes must match before the loop runs, because it uses the index of one log on the other.
  if (a.size() != b.size())
  {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i)
  {
    if (a[i].lines != b[i].lines || a[i].version.toString() != b[i].version.toString())
    {
      return false;
    }
  }
  return true;
}

TEST(ChangeLogReader, KeepsWellFormedVersionsInFileOrderAndDropsTheRest)
{
  // The two lists run in parallel, with one element for each entry that is kept. An entry with an
  // empty lines array is kept and counts 0, while one without any lines array is dropped, so 0 and
  // a missing element mean different things.
  struct Case
  {
    const char* text;
    std::vector<std::string> versions;
    std::vector<std::size_t> lineCounts;
  };
  const Case cases[] = {
      // A title with two lines, then a title without lines: one entry, version 1.4.0.
      {R"({"versions":[{"title":"v1.4","lines":["a","b"]},{"title":"v1.5"}]})", {"1.4.0"}, {2}},
      {R"({"versions":[{"title":"V2.0.1","lines":[]},{"title":"0.9","lines":["x"]}]})",
       {"2.0.1", "0.9.0"},
       {0, 1}},
      // "lines" that is not an array, a title that is not a string, elements that are not objects.
      {R"({"versions":[{"title":"1.0","lines":"x"},{"title":3,"lines":[]},7,"v",{"title":"1.1","lines":["y"]}]})",
       {"1.1.0"},
       {1}},
      // Lines that are not strings are left out; the rest keep their order.
      {R"({"versions":[{"title":"1.2","lines":["a",4,null,"b"]}]})", {"1.2.0"}, {2}},
      {R"({"versions":{}})", {}, {}},
      {R"({"other":[]})", {}, {}},
      {R"([])", {}, {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    const ChangeLog log = core::parseChangeLog(c.text);
    EXPECT_EQ(versionsOf(log), c.versions);
    std::vector<std::size_t> counts;
    for (const core::ChangeLogEntry& entry : log)
    {
      counts.push_back(entry.lines.size());
    }
    EXPECT_EQ(counts, c.lineCounts);
  }
  const ChangeLog log = core::parseChangeLog(R"({"versions":[{"title":"v1.4","lines":["first","second"]}]})");
  ASSERT_EQ(core::changeLogEntryCount(log), 1u);
  EXPECT_EQ(core::changeLogEntryAt(log, 0)->lines, (std::vector<std::string>{"first", "second"}));
  // Index 1 is one past the only entry and must give null.
  EXPECT_EQ(core::changeLogEntryAt(log, 1), nullptr);
}

TEST(ChangeLogReader, TheNewestVersionIsComparedByNumberNotByText)
{
  // The newest version stands in the middle, so neither the first nor the last entry will do.
  // Compared as text, 1.9.3 would win over 1.10.0, because 9 sorts after 1.
  const ChangeLog log = core::parseChangeLog(
      R"({"versions":[{"title":"1.2.0","lines":[]},{"title":"1.10.0","lines":[]},{"title":"1.9.3","lines":[]}]})");
  EXPECT_EQ(core::newestChangeLogVersion(log).toString(), "1.10.0");
  // An empty log still gives a version, 0.0.0, so callers need no special case for it.
  EXPECT_EQ(core::newestChangeLogVersion(ChangeLog()).toString(), "0.0.0");
}

TEST(ChangeLogReader, TextThatIsNotJsonGivesAnEmptyLogAndSaysWhere)
{
  testsupport::LogLines log;
  // The entry itself is complete and only the closing brackets of the outer array and object are
  // absent. Even so, nothing of it may be kept.
  EXPECT_TRUE(core::parseChangeLog(R"({"versions":[{"title":"1.0","lines":["a"]})").empty());
  ASSERT_EQ(log.warnings().size(), 1u);
  EXPECT_NE(log.warnings()[0].find("ChangeLog: Error parsing 'data/changelog.json'"), std::string::npos)
      << log.warnings()[0];
  // Nesting far deeper than any real file is refused by the parser, not by the stack.
  log.clear();
  EXPECT_TRUE(core::parseChangeLog(std::string(200000, '[')).empty());
  EXPECT_TRUE(log.warned("ChangeLog: Error parsing"));
  log.clear();
  // This is 2097152 spaces, or 2 MiB, refused for its size. The log is emptied before each of
  // these inputs, so that an earlier warning cannot satisfy a later check.
  EXPECT_TRUE(core::parseChangeLog(std::string(2u << 20, ' ')).empty());
  EXPECT_TRUE(log.warned("larger than"));
}

TEST(ChangeLogReader, DamagedFilesAreRefusedOrReadIntoALogThatReadsAgainTheSame)
{
  // The text holds escaped quotes, an empty list of lines and three versions, so that cuts and
  // damage can fall on each of these.
  const std::string valid = R"({"versions":[{"title":"v1.4.2","lines":["Saves \"ask\" first.","Two"]},)"
                            R"({"title":"v1.3","lines":[]},{"title":"0.1.0","lines":["Start"]}]})";
  testsupport::LogLines log;
  // Damaged text need not give an empty log, and what it should give is not known beforehand. The
  // rule tested instead is that whatever the reader accepts must survive being written out and
  // read again.
  const auto check = [](const std::string& input)
  {
    const ChangeLog first = core::parseChangeLog(input);
    EXPECT_TRUE(sameLog(first, core::parseChangeLog(written(first)))) << input;
  };
  // The loop starts with the empty text and includes the full length, so the undamaged text is
  // checked too.
  for (std::size_t length = 0; length <= valid.size(); ++length)
  {
    check(valid.substr(0, length));
  }
  testsupport::SeededDamage damage(75);
  for (int i = 0; i < 3000; ++i)
  {
    // Each round damages the valid text afresh, so damage does not pile up until nothing but
    // refusals is left.
    check(damage.mutate(valid));
  }
}

TEST(ChangeLogReader, TheBundledChangeLogDescribesTheApplicationsVersion)
{
  z2d::utils::testing::SharedFiles files;
  // The search directories must point at the bundle before the log is read, since readChangeLog is
  // given no path.
  files->assignSearchDirectories({std::string(TARVEL_BUNDLE_DIR) + "/"});
  const ChangeLog log = core::readChangeLog();
  ASSERT_GE(log.size(), 2u);
  for (const core::ChangeLogEntry& entry : log)
  {
    EXPECT_FALSE(entry.lines.empty()) << entry.version.toString();
  }
  // The log may run ahead of the application's version but must not lag behind it, hence the test
  // for not being less.
  EXPECT_FALSE(core::newestChangeLogVersion(log) < z2d::utils::VersionNumber::appVersion());
}

TEST(SavedGameLocations, PathsCreateTheirFolderAndAnEmptyNameNeverExists)
{
  core::testing::WritableFolder folder;
  const std::string saved = folder.path("savedgames/");
  // The folder must be absent at the start, or the checks below could not tell which call creates
  // it.
  ASSERT_FALSE(std::filesystem::exists(saved));
  EXPECT_FALSE(core::savedGameExists(""));
  EXPECT_FALSE(std::filesystem::exists(saved));
  // Asking for a path is what creates the folder, so this call has to come after the checks that
  // it is absent.
  EXPECT_EQ(core::savedGamePath("save_local_1.json"), saved + "save_local_1.json");
  EXPECT_TRUE(std::filesystem::is_directory(saved));
  EXPECT_EQ(core::autosaveFileName(), "autosave.json");
  // This test never creates such a save, and the name comes back as it was given.
  EXPECT_EQ(core::resolveSaveFilePath("save_local_7.json"), "save_local_7.json");
  EXPECT_FALSE(core::campaignHistoryExists(""));
  EXPECT_EQ(core::campaignHistoryPath(core::autosaveFileName()), folder.path("campaigns/autosave.json"));
}

} // namespace
