/*
 * Runs the JSON readers on fixtures, on files written to a temporary folder and on text in memory,
 * and compares both the result and the exact warnings. readJsonFile takes a path, readJsonResource
 * first resolves a name through the search directories, and parseJsonText is handed the text with
 * a name to report. A LogCapture has to exist before the call it watches. BUNDLE_DIR is set for
 * the length of a test where the messages should name files relative to that folder.
 */
#include "game/utils/JsonFile.h"

#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>
#include <vector>

namespace z2d::utils
{
namespace
{

using testing::fixture;
using testing::LogCapture;
using testing::ScopedEnv;
using testing::SharedFiles;
using testing::TempFolder;

TEST(ReadJsonFile, ParsesAFileIntoTheDocument)
{
  LogCapture log;
  TempFolder folder;
  rapidjson::Document document;
  ASSERT_TRUE(readJsonFile(document, folder.writeFile("ok.json", R"({"name": "usa", "list": [1, 2]})"),
                           "SideSpecList"));
  ASSERT_TRUE(document.IsObject());
  EXPECT_STREQ(document["name"].GetString(), "usa");
  EXPECT_EQ(document["list"].Size(), 2u);
  EXPECT_TRUE(log.warnings().empty());
}

TEST(ReadJsonFile, ErrorsAreLoggedWithReaderNameCodeTextAndPosition)
{
  // The bundle is the fixture folder, so the file is named relative to it.
  ScopedEnv bundle("BUNDLE_DIR", TARVEL_FIXTURES_DIR);
  // Each fixture is paired with the end of its message: the parser's error code, its text, and a
  // line and column that both count from 1.
  const std::pair<const char*, const char*> cases[] = {
      // The first character of the second line.
      {"error-line2.json", "3 'Invalid value.'   line 2 col 1"},
      {"missing-name-line3.json", "4 'Missing a name for object member.'   line 3 col 1"},
      {"bad-first-byte.json", "3 'Invalid value.'   line 1 col 1"},
      // A text cut short fails just past its last character: the line and column after it.
      {"unclosed.json", "6 'Missing a comma or '}' after an object member.'   line 2 col 1"},
      {"cut-mid-member.json", "11 'Missing a closing quotation mark in string.'   line 4 col 18"},
      {"empty.json", "1 'The document is empty.'   line 1 col 1"},
      {"trailing-comma.json", "3 'Invalid value.'   line 1 col 7"},
      {"comment.json", "4 'Missing a name for object member.'   line 2 col 3"},
      // The parser stops at a NUL byte; what follows it is content after the document.
      {"nul-then-junk.json", "2 'The document root must not be followed by other values.'   line 1 col 3"},
      {"nul-on-line2.json", "2 'The document root must not be followed by other values.'   line 2 col 1"},
  };
  for (const auto& [file, detail] : cases)
  {
    SCOPED_TRACE(file);
    // A new capture for each case means the comparison below also fails if a file causes more than
    // one warning.
    LogCapture log;
    rapidjson::Document document;
    EXPECT_FALSE(readJsonFile(document, fixture(file), "ModBuilder"));
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("ModBuilder: Error parsing 'json/") +
                                                       file + "': " + detail});
  }
}

TEST(ReadJsonFile, MissingFileByFullPathIsAnEmptyDocumentNotCannotFind)
{
  LogCapture log;
  TempFolder folder;
  rapidjson::Document document;
  // The file is never written. A full path is not reported as missing: it reads as empty text,
  // which gives error 1. No bundle folder is set here, and the message shows the whole path.
  const std::string missing = folder.path("absent.json");
  EXPECT_FALSE(readJsonFile(document, missing, "ArtInfo"));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"ArtInfo: Error parsing '" + missing +
                                                     "': 1 'The document is empty.'   line 1 col 1"});
}

TEST(ReadJsonFile, EmptyPathCannotBeFound)
{
  LogCapture log;
  rapidjson::Document document;
  EXPECT_FALSE(readJsonFile(document, "", "SoundManager"));
  EXPECT_EQ(log.warnings(), std::vector<std::string>{"SoundManager: cannot find ''"});
}

TEST(ReadJsonResource, ResolvesTheNameThroughTheSearchDirectories)
{
  LogCapture log;
  SharedFiles files;
  TempFolder folder;
  folder.writeFile("data/start.json", R"({"modname": "sample"})");
  folder.writeFile("data/broken.json", "{\n\"a\" 1}");
  // The temporary folder becomes the place where names are looked up. SharedFiles destroys the
  // file service at the end of the test, and this setting goes with it.
  files->assignSearchDirectories({folder.path()});
  ScopedEnv bundle("BUNDLE_DIR", folder.path());

  rapidjson::Document document;
  ASSERT_TRUE(readJsonResource(document, "data/start.json", "StartConfig"));
  EXPECT_STREQ(document["modname"].GetString(), "sample");

  // The second line of this file is "a" 1}, where the 1 stands in column 5 instead of a colon.
  EXPECT_FALSE(readJsonResource(document, "data/broken.json", "ModBuilder"));
  // This name fails while being resolved, before any parsing, so the warning has no error code or
  // position.
  EXPECT_FALSE(readJsonResource(document, "data/missing.json", "SideSpecList"));
  EXPECT_EQ(log.warnings(),
            (std::vector<std::string>{
                "ModBuilder: Error parsing 'data/broken.json': 5 'Missing a colon after a name of "
                "object member.'   line 2 col 5",
                "SideSpecList: cannot find 'data/missing.json' (no full path)"}));
}

// A file nested past the limit is refused with one line naming it and the depth, and the document
// is left null; one at the limit reads whole.
TEST(ReadJsonFile, RefusesAFileNestedPastTheLimitAndReadsOneAtIt)
{
  TempFolder folder;
  ScopedEnv bundle("BUNDLE_DIR", folder.path());
  // The last case counts mixed nesting: the object is level 1 and the 256 arrays inside it reach
  // level 257. Its line break puts the arrays on a line of their own.
  const std::pair<const char*, std::string> refused[] = {
      {"data/arrays.json", testsupport::nestedArrays(300000)},
      {"data/objects.json", testsupport::nestedObjects(300000)},
      {"data/one-past.json", "{\"a\":\n" + testsupport::nestedArrays(256) + "}"},
  };
  for (const auto& [name, text] : refused)
  {
    SCOPED_TRACE(name);
    LogCapture log;
    rapidjson::Document document;
    // A new document is already null, so it is made an object first; only then does the null check
    // below show that the reader reset it.
    document.SetObject();
    EXPECT_FALSE(readJsonFile(document, folder.writeFile(name, text), "ArmySpecChoice"));
    EXPECT_TRUE(document.IsNull());
    // One warning in total, however many levels lie beyond the limit.
    ASSERT_EQ(log.warnings().size(), 1u);
    // Where the first bracket past the limit stands.
    const std::string where = name == std::string("data/one-past.json")  ? "line 2 col 256"
                              : name == std::string("data/objects.json") ? "line 1 col 1281"
                                                                         : "line 1 col 257";
    EXPECT_EQ(log.warnings()[0], "ArmySpecChoice: Error parsing '" + std::string(name) +
                                     "' nests deeper than 256 levels   " + where);
  }

  LogCapture log;
  rapidjson::Document document;
  ASSERT_TRUE(readJsonFile(document,
                           folder.writeFile("data/deepest.json", testsupport::nestedArrays(256, "1")),
                           "ArmySpecChoice"));
  const rapidjson::Value* inner = &document;
  // The root is level 1, so 255 descents lead to the array at level 256, which holds the number.
  // The pointer refers into the document, which must stay alive and unchanged meanwhile.
  for (int level = 1; level < 256; ++level)
  {
    ASSERT_TRUE(inner->IsArray() && inner->Size() == 1u) << level;
    inner = &(*inner)[0];
  }
  ASSERT_TRUE(inner->IsArray());
  EXPECT_EQ((*inner)[0].GetInt(), 1);
  EXPECT_TRUE(log.warnings().empty());
}

// Text from elsewhere than a file (a saved game's summary, a history) is held to the same limit.
TEST(ParseJsonText, HoldsTextToTheSameLimitAndTheSameMessages)
{
  LogCapture log;
  rapidjson::Document document;
  EXPECT_FALSE(parseJsonText(document, testsupport::nestedObjects(300000), "ArmyHistory", "history.json"));
  // The same document is used again after a refusal, and exactly 256 levels parse without a
  // warning.
  EXPECT_TRUE(parseJsonText(document, testsupport::nestedObjects(256), "ArmyHistory", "history.json"));
  // The explicit length of 5 keeps the NUL and the text after it. The first object fills columns 1
  // and 2, so the error is reported at column 3.
  EXPECT_FALSE(parseJsonText(document, std::string("{}\0{}", 5), "ArmyHistory", "history.json"));
  // The successful parse before had filled the document, so a failure must also discard earlier
  // content.
  EXPECT_TRUE(document.IsNull());
  const std::vector<std::string> expected = {
      "ArmyHistory: Error parsing 'history.json' nests deeper than 256 levels   line 1 col 1281",
      "ArmyHistory: Error parsing 'history.json': 2 'The document root must not be followed by other "
      "values.'   "
      "line 1 col 3",
  };
  EXPECT_EQ(log.warnings(), expected);
}

// Codes 0 to 17 have a text of their own; a code just past either end of that range gets the
// fallback.
TEST(JsonParseErrorText, UsesTheParserTableAndAFallback)
{
  EXPECT_STREQ(jsonParseErrorText(0), "No error.");
  EXPECT_STREQ(jsonParseErrorText(1), "The document is empty.");
  EXPECT_STREQ(jsonParseErrorText(16), "Terminate parsing due to Handler error.");
  EXPECT_STREQ(jsonParseErrorText(17),
               rapidjson::GetParseError_En(rapidjson::kParseErrorUnspecificSyntaxError));
  EXPECT_STREQ(jsonParseErrorText(18), "Unknown error.");
  EXPECT_STREQ(jsonParseErrorText(-1), "Unknown error.");
}

} // namespace
} // namespace z2d::utils

namespace z2d::utils
{
namespace
{

// A data file that starts with a whole byte-order mark reads as if it had none; one that starts with a
// stray byte of a mark is damaged, refused at that byte.
TEST(ReadJsonFile, PassesOverAByteOrderMarkAndRefusesAStrayByteOfOne)
{
  TempFolder folder;
  ScopedEnv bundle("BUNDLE_DIR", folder.path());
  // A null position marks the one text that must be read. In the last case only the first mark is
  // passed over, yet its three bytes still count, so the second mark is refused at column 4.
  const std::pair<std::string, const char*> cases[] = {
      {"\xEF\xBB\xBF{\"a\": 1}", nullptr},    {"\xBF\x31", "line 1 col 1"},
      {"\xEF{\"a\": 1}", "line 1 col 1"},     {"\xBB\xBF{\"a\": 1}", "line 1 col 1"},
      {"\xEF\xBB{\"a\": 1}", "line 1 col 1"}, {"\xEF\xBB\xBF\xEF\xBB\xBF{\"a\": 1}", "line 1 col 4"},
  };
  for (const auto& [text, where] : cases)
  {
    // The texts hold bytes that are not valid UTF-8, and PrintToString turns them into something
    // readable in a failure message.
    SCOPED_TRACE(::testing::PrintToString(text));
    LogCapture log;
    rapidjson::Document document;
    // Every case writes to the same file name, so the expected message varies only in its
    // position.
    const bool read = readJsonFile(document, folder.writeFile("data/first-bytes.json", text), "ModBuilder");
    if (where == nullptr)
    {
      ASSERT_TRUE(read);
      ASSERT_TRUE(document.IsObject());
      EXPECT_EQ(document["a"].GetInt(), 1);
      EXPECT_TRUE(log.warnings().empty());
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(document.IsNull());
    EXPECT_EQ(log.warnings(), std::vector<std::string>{"ModBuilder: Error parsing 'data/first-bytes.json': 3 "
                                                       "'Invalid value.'   " +
                                                       std::string(where)});
  }
}

} // namespace
} // namespace z2d::utils
