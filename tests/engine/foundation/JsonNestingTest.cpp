#include "engine/foundation/JsonNesting.h"

#include "tests/support/DeepJson.h"

#include <gtest/gtest.h>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

using engine::MAX_NESTING_DEPTH;
using testsupport::nestedArrays;
using testsupport::nestedObjects;

namespace
{

struct NestingCase
{
  const char* label;
  std::string text;
  bool accepted;
};

// [{"k":[{"k":...}]}] with `depth` arrays and objects in turn, outermost an array.
std::string mixedNesting(std::size_t depth)
{
  std::string open;
  std::string close;
  for (std::size_t level = 0; level < depth; ++level)
  {
    open += level % 2 == 0 ? "[" : "{\"k\":";
    close.insert(0, level % 2 == 0 ? "]" : "}");
  }
  // The innermost object needs a value for its key.
  return open + (depth % 2 == 0 ? "0" : "") + close;
}

std::string written(const rapidjson::Document& document)
{
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  document.Accept(writer);
  return buffer.GetString();
}

} // namespace

TEST(JsonNesting, RefusesWhatNestsPastTheLimitAndReadsWhatStaysWithin)
{
  const std::vector<NestingCase> cases = {
      {"arrays 300,000 deep", nestedArrays(300000), false},
      {"objects 300,000 deep", nestedObjects(300000), false},
      {"arrays one past the limit", nestedArrays(MAX_NESTING_DEPTH + 1), false},
      {"objects one past the limit", nestedObjects(MAX_NESTING_DEPTH + 1), false},
      {"a deep branch beside a flat one", "[1,{\"b\":" + nestedArrays(MAX_NESTING_DEPTH) + "}]", false},
      {"arrays at the limit", nestedArrays(MAX_NESTING_DEPTH, "7"), true},
      {"objects at the limit", nestedObjects(MAX_NESTING_DEPTH, "a", "\"z\":1"), true},
      // Depth is how far brackets stand inside each other, not how many there are.
      {"many arrays side by side", "[" + std::string(3 * MAX_NESTING_DEPTH, ' ') + "[],[],[],[],[]]", true},
      {"arrays and objects in turn at the limit", mixedNesting(MAX_NESTING_DEPTH), true},
      {"arrays and objects in turn one past the limit", mixedNesting(MAX_NESTING_DEPTH + 1), false},
      // Brackets inside strings are text, escaped quotes and backslashes included.
      {"brackets in a string", "[\"" + std::string(1000, '[') + std::string(1000, '{') + "\"]", true},
      {"brackets after an escaped quote", "[\"\\\"" + std::string(1000, '[') + "\"]", true},
      {"brackets in a key", "{\"" + std::string(1000, '{') + "\":1}", true},
      {"a string ends after an escaped backslash", "[\"\\\\\"," + nestedArrays(MAX_NESTING_DEPTH) + "]",
       false},
      {"a string of brackets at the limit", nestedArrays(MAX_NESTING_DEPTH, "\"" + nestedArrays(300) + "\""),
       true},
  };
  for (const NestingCase& c : cases)
  {
    SCOPED_TRACE(c.label);
    rapidjson::Document document;
    document.SetObject();
    const engine::JsonNestingResult result = engine::parseJsonDocument(document, c.text);
    EXPECT_EQ(result.ok(), c.accepted);
    EXPECT_EQ(result.tooDeep, !c.accepted);
    if (c.accepted)
    {
      // What was read writes back as it came, brackets and all.
      std::string compact = c.text;
      std::erase(compact, ' ');
      EXPECT_EQ(written(document), compact);
    }
    else
    {
      EXPECT_EQ(result.parse.Code(), rapidjson::kParseErrorTermination);
      EXPECT_TRUE(document.IsNull()) << "a refused text leaves nothing half read in the document";
    }
  }
}

TEST(JsonNesting, StopsAtTheBracketThatWentTooDeep)
{
  const std::string text = nestedArrays(1000);
  rapidjson::Document document;
  const engine::JsonNestingResult result = engine::parseJsonDocument(document, text);
  ASSERT_TRUE(result.tooDeep);
  // The offset counts from 0: the bracket at it is the first one past the limit.
  EXPECT_EQ(result.parse.Offset(), MAX_NESTING_DEPTH);
}

TEST(JsonNesting, OtherFaultsAreTheParsersOwnAndNotCalledTooDeep)
{
  const std::vector<std::pair<std::string, rapidjson::ParseErrorCode>> cases = {
      {"", rapidjson::kParseErrorDocumentEmpty},
      {" \n", rapidjson::kParseErrorDocumentEmpty},
      // A first value that is no value is said as such, not as an empty document.
      {"]", rapidjson::kParseErrorValueInvalid},
      {" x", rapidjson::kParseErrorValueInvalid},
      {"[1,", rapidjson::kParseErrorValueInvalid},
      {"{\"a\" 1}", rapidjson::kParseErrorObjectMissColon},
      {"[] []", rapidjson::kParseErrorDocumentRootNotSingular},
      // Cut short far inside the limit: a syntax fault, not a nesting one.
      {nestedArrays(10).substr(0, 15), rapidjson::kParseErrorArrayMissCommaOrSquareBracket},
  };
  for (const auto& [text, code] : cases)
  {
    SCOPED_TRACE(text);
    rapidjson::Document document;
    const engine::JsonNestingResult result = engine::parseJsonDocument(document, text);
    EXPECT_FALSE(result.ok());
    EXPECT_FALSE(result.tooDeep);
    EXPECT_EQ(result.parse.Code(), code);
  }
}

TEST(JsonNesting, AStreamingReadIsStoppedAtTheLimitToo)
{
  struct Counting : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Counting>
  {
    std::size_t opened = 0;
    bool StartArray()
    {
      ++opened;
      return true;
    }
  };
  const std::string text = nestedArrays(300000);
  rapidjson::StringStream stream(text.c_str());
  Counting counting;
  const engine::JsonNestingResult result = engine::parseJsonWithinLimit(stream, counting);
  EXPECT_TRUE(result.tooDeep);
  EXPECT_EQ(counting.opened, MAX_NESTING_DEPTH) << "nothing past the limit reaches the reader's handler";
}

TEST(JsonNesting, TheRefusalNamesTheFileAndTheDepth)
{
  EXPECT_EQ(engine::jsonNestingRefusal("saves/a.json"), "'saves/a.json' nests deeper than 256 levels");
}

// A whole UTF-8 byte-order mark at the start of a text is passed over; a lone byte of one, a mark cut
// short or one further on is damage, refused where it stands. Inside a string the same bytes are text.
TEST(JsonNesting, PassesOverAWholeByteOrderMarkAndRefusesAnyOtherByteOfOne)
{
  struct MarkCase
  {
    const char* label;
    std::string text;
    // What it reads as, written compactly; empty when it is refused.
    std::string reads;
    rapidjson::ParseErrorCode fault;
    std::size_t at;
  };
  const auto none = rapidjson::kParseErrorNone;
  const auto invalid = rapidjson::kParseErrorValueInvalid;
  // \x31 and \x32 are the digits 1 and 2.
  const std::vector<MarkCase> cases = {
      {"a whole mark before an object", "\xEF\xBB\xBF{\"a\":1}", "{\"a\":1}", none, 0},
      {"a whole mark before a number", "\xEF\xBB\xBF\x31\x32", "12", none, 0},
      {"a whole mark alone", "\xEF\xBB\xBF", "", rapidjson::kParseErrorDocumentEmpty, 3},
      {"a fault after a whole mark is placed past it", "\xEF\xBB\xBF]", "", invalid, 3},
      {"a lone EF", "\xEF\x31", "", invalid, 0},
      {"a lone BB", "\xBB\x31", "", invalid, 0},
      {"a lone BF", "\xBF\x31", "", invalid, 0},
      {"EF BB cut short", "\xEF\xBB\x31", "", invalid, 0},
      {"BB BF without its first byte", "\xBB\xBF\x31", "", invalid, 0},
      {"EF BF", "\xEF\xBF{}", "", invalid, 0},
      {"a second mark", "\xEF\xBB\xBF\xEF\xBB\xBF{}", "", invalid, 3},
      {"a stray byte after a whole mark", "\xEF\xBB\xBF\xBF\x31", "", invalid, 3},
      {"a mark after a space", " \xEF\xBB\xBF{}", "", invalid, 1},
      {"a stray byte between values", "[1,\xBB\x32]", "", invalid, 3},
      {"a stray byte after the document", "[1]\xBF", "", rapidjson::kParseErrorDocumentRootNotSingular, 3},
      {"the bytes inside a string", "[\"\xEF\xBB\xBF\xBF\"]", "[\"\xEF\xBB\xBF\xBF\"]", none, 0},
  };
  for (const MarkCase& c : cases)
  {
    SCOPED_TRACE(c.label);
    rapidjson::Document document;
    const engine::JsonNestingResult result = engine::parseJsonDocument(document, c.text);
    EXPECT_FALSE(result.tooDeep);
    EXPECT_EQ(result.parse.Code(), c.fault);
    if (c.fault == none)
    {
      EXPECT_EQ(written(document), c.reads);
    }
    else
    {
      EXPECT_EQ(result.parse.Offset(), c.at);
      EXPECT_TRUE(document.IsNull());
    }

    // A streaming read of the same text comes to the same.
    rapidjson::BaseReaderHandler<> ignore;
    const engine::JsonNestingResult streamed = engine::parseJsonTextWithinLimit(c.text.c_str(), ignore);
    EXPECT_EQ(streamed.parse.Code(), c.fault);
    EXPECT_EQ(streamed.parse.Offset(), c.fault == none ? 0 : c.at);
  }
}

// A refusal for depth is placed at the first bracket past the limit after a mark too.
TEST(JsonNesting, ADeepTextAfterAByteOrderMarkIsStoppedAtItsBracket)
{
  rapidjson::Document document;
  const engine::JsonNestingResult result =
      engine::parseJsonDocument(document, "\xEF\xBB\xBF" + nestedArrays(1000));
  ASSERT_TRUE(result.tooDeep);
  EXPECT_EQ(result.parse.Offset(), 3 + MAX_NESTING_DEPTH);
}
