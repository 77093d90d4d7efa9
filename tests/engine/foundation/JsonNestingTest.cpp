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
