// Binary JSON documents, plain and compressed: keys, types and values by position, the "null" string
// rule, and refusal of headers that do not fit their bytes. JSON field access with its defaults.
#include "engine/editor/BinaryJson.h"
#include "engine/editor/JsonFieldReader.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{

using editor::BinaryJsonDocument;
using editor::BinaryJsonNode;

// Builds small binary JSON documents in memory, prepares them and walks their nodes by position,
// then checks the field getters on ordinary JSON text. Nodes refer to keys, values and children
// through the document, so each read takes the document as an argument and needs it to be prepared
// first. The bool parameter chooses a plain or a compressed sample, and both must read alike.
// Damaged input must end in a refusal or an empty answer, never in a read outside the payload.
class BinaryJsonTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(BinaryJsonTest, NodesReadTheirKeysTypesAndValues)
{
  const std::vector<std::uint8_t> bytes = binaryjsontest::sampleDocument(GetParam());
  // Kept for the comparison at the end, which shows that emptying the "null" text happened in the
  // document's own payload.
  const std::vector<std::uint8_t> untouched = bytes;
  BinaryJsonDocument document;
  ASSERT_TRUE(document.prepare(bytes.data(), bytes.size()));
  const BinaryJsonNode* root = document.root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->valueType(document), editor::binaryJsonObject);
  EXPECT_STREQ(root->keyText(document), "Widget"); // an object without a key text shows its class name
  // Fatal on a mismatch, because the loop below indexes six members.
  ASSERT_EQ(root->childCount(document), 6);

  const BinaryJsonNode* members = root->childNodes(document);
  struct Expected
  {
    const char* key;
    int type;
    const char* value;
  };
  // False and true read as the texts "0" and "1", and an array, having no text of its own, gives
  // its key.
  const Expected expected[] = {
      {"name", editor::binaryJsonString, "button"}, {"visible", editor::binaryJsonFalse, "0"},
      {"touch", editor::binaryJsonTrue, "1"},       {"text", editor::binaryJsonString, ""},
      {"width", editor::binaryJsonNumber, "12.5"},  {"list", editor::binaryJsonArray, "list"}};
  for (int i = 0; i < 6; ++i)
  {
    SCOPED_TRACE(expected[i].key);
    EXPECT_STREQ(members[i].keyText(document), expected[i].key);
    EXPECT_EQ(members[i].valueType(document), expected[i].type);
    EXPECT_STREQ(members[i].valueText(document), expected[i].value);
  }
  // The emptied "null" stays empty and is still a string.
  EXPECT_STREQ(members[3].valueText(document), "");
  EXPECT_EQ(members[3].valueType(document), editor::binaryJsonString);

  const BinaryJsonNode* items = members[5].childNodes(document);
  ASSERT_EQ(members[5].childCount(document), 2);
  EXPECT_STREQ(items[0].keyText(document), "first");
  EXPECT_EQ(items[0].valueType(document), editor::binaryJsonNumber);
  EXPECT_EQ(items[1].valueType(document), editor::binaryJsonFalse);
  EXPECT_EQ(items[0].childCount(document), 0); // a scalar's count byte is its type code
  EXPECT_EQ(bytes, untouched);                 // the caller's bytes are never written
  document.releasePayload();
  EXPECT_EQ(document.root(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(PlainAndCompressed, BinaryJsonTest, ::testing::Values(false, true));

TEST(BinaryJsonDocumentTest, AStoredLengthOfZeroCopiesThePayloadUnchanged)
{
  const std::vector<std::uint8_t> bytes = binaryjsontest::sampleDocument(false);
  BinaryJsonDocument document;
  ASSERT_TRUE(document.prepare(bytes.data(), bytes.size()));
  std::uint32_t payloadLength = 0;
  // The payload length is the 32-bit word at byte 64. memcpy reads it without relying on the
  // buffer's alignment.
  std::memcpy(&payloadLength, bytes.data() + 64, 4);
  // The header takes 88 bytes, so the payload starts right behind it.
  EXPECT_EQ(std::memcmp(document.mutablePayload(), bytes.data() + 88, payloadLength), 0);
  // A prepared document keeps its payload when prepared again.
  const std::uint8_t* payload = document.mutablePayload();
  // An empty input would be refused by a fresh document; here it succeeds because the payload
  // already held is kept and the arguments are not needed.
  EXPECT_TRUE(document.prepare(nullptr, 0));
  EXPECT_EQ(document.mutablePayload(), payload);
}

TEST(BinaryJsonDocumentTest, HeadersThatDoNotFitTheirBytesAreRefused)
{
  const auto plain = binaryjsontest::sampleDocument(false);
  const auto packed = binaryjsontest::sampleDocument(true);
  // The vector is taken by value, so each case damages its own copy and the samples stay intact.
  const auto withWord = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint32_t value)
  {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
  };
  struct Case
  {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* message;
  };
  std::vector<std::uint8_t> damaged = packed;
  // size / 2 + 44 is halfway between the 88-byte header and the end: for 288 bytes it is 188. The
  // damage therefore hits the compressed data and not the header, and flipping all eight bits is
  // sure to change the byte.
  damaged[damaged.size() / 2 + 44] ^= 0xFF;
  // The cases sit on edges: 87 bytes is one short of a header, and a node table at 0xFFFFFFF0
  // would wrap to 0 if 16 were added in 32 bits. The message tells which check refused, so a case
  // cannot pass by failing for another reason.
  const Case cases[] = {
      {"short", std::vector<std::uint8_t>(plain.begin(), plain.begin() + 87), "shorter than the header"},
      {"payload longer than the file", withWord(plain, 64, static_cast<std::uint32_t>(plain.size())),
       "claims"},
      {"stored longer than the file", withWord(packed, 68, 1u << 30), "claims"},
      {"huge payload", withWord(packed, 64, 0xFFFFFFFFu), "claims"},
      {"node table outside", withWord(plain, 80, 0xFFFFFFF0u), "outside"},
      {"payload length off by one", withWord(packed, 64, static_cast<std::uint32_t>(plain.size() - 88 + 1)),
       "does not inflate"},
      {"damaged compressed bytes", damaged, "does not inflate"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    BinaryJsonDocument document;
    // The expectation runs inside the captured call, so the refusal and its log line come from the
    // same attempt.
    const std::string log =
        testsupport::capturedLog([&] { EXPECT_FALSE(document.prepare(c.bytes.data(), c.bytes.size())); });
    EXPECT_NE(log.find(c.message), std::string::npos) << log;
    EXPECT_EQ(document.root(), nullptr);
  }
}

TEST(BinaryJsonDocumentTest, ChildrenThatPointBackOrOutsideReadAsNone)
{
  binaryjsontest::DocumentWriter w;
  const int cls = w.objectClass("Loop", {{'S', "a"}});
  // The last value is the position of the children. 0 is this node's own position, and following
  // it would never end.
  const std::uint32_t rootAt = w.nodes({{static_cast<std::int16_t>(cls), -1, 1, w.text(""), 0}}); // itself
  w.nodes({{static_cast<std::int16_t>(cls), -1, 200, w.text("x"), 16}}); // 200 children past the end
  const auto bytes = w.bytes(false);
  (void)rootAt;
  BinaryJsonDocument document;
  ASSERT_TRUE(document.prepare(bytes.data(), bytes.size()));
  EXPECT_EQ(document.root()->childNodes(document), nullptr);
  // The count drops to 0 together with the null pointer, so a loop over the children never touches
  // it.
  EXPECT_EQ(document.root()->childCount(document), 0);
  const BinaryJsonNode* second = document.nodesAt(16, 1);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->childCount(document), 0);
  // An attribute index beyond its class's list, and a class index beyond the table.
  BinaryJsonNode stray{};
  // The document has one class with one member, so 9 and 40 are both far past what exists. The
  // node then reads as an empty key of null type.
  stray.raw[0] = 9;
  stray.raw[2] = 40;
  EXPECT_STREQ(stray.keyText(document), "");
  EXPECT_EQ(stray.valueType(document), editor::binaryJsonNull);
}

TEST(JsonFieldReaderTest, GettersGiveTheirDefaultsForAbsentAndNullMembers)
{
  rapidjson::Document json;
  json.Parse(R"({"a": 5, "n": null, "one": 1, "yes": true, "s": "text", "list": [1.5, null, "x"],
                 "big": 4294967296, "half": 2.5, "neg": -3, "huge": 1e300, "tiny": -1e300})");
  // A default-built rapidjson value is null, not an empty object, so looking up a member in it
  // must be prevented by the reader.
  const rapidjson::Value nullObject;
  const editor::JsonFieldReader& r = *editor::JsonFieldReader::singleton();

  EXPECT_EQ(r.intField(json, "a", 7), 5);
  EXPECT_EQ(r.intField(json, "missing", 7), 7);
  EXPECT_EQ(r.intField(json, "n", 7), 7);
  EXPECT_EQ(r.intField(nullObject, "a", 7), 7);
  EXPECT_EQ(r.intField(json, "s", 7), 7); // another type than asked gives the default
  EXPECT_EQ(r.intField(json, "neg", 0), -3);
  // Numbers beyond the range saturate.
  EXPECT_EQ(r.intField(json, "big", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(r.intField(json, "huge", 0), std::numeric_limits<int>::max());
  EXPECT_EQ(r.intField(json, "tiny", 0), std::numeric_limits<int>::min());
  EXPECT_EQ(r.floatField(json, "huge", 0), std::numeric_limits<float>::max());
  // The lowest float is the negated maximum; numeric_limits<float>::min() is the smallest positive
  // normal value.
  EXPECT_EQ(r.floatField(json, "tiny", 0), -std::numeric_limits<float>::max());
  EXPECT_FLOAT_EQ(r.floatField(json, "half", 0), 2.5f);
  EXPECT_FLOAT_EQ(r.floatField(json, "a", 0), 5.0f);
  EXPECT_FLOAT_EQ(r.floatField(json, "big", 0), 4294967296.0f);
  EXPECT_FLOAT_EQ(r.floatField(json, "n", 1.5f), 1.5f);
  // Unlike intField, boolField does not fall back for another type: a present 1 or text reads as
  // false even when the default is true. Only a missing member gives the default.
  EXPECT_FALSE(r.boolField(json, "one", true));
  EXPECT_TRUE(r.boolField(json, "yes", false));
  EXPECT_TRUE(r.boolField(json, "missing", true));
  EXPECT_FALSE(r.boolField(json, "s", true));
  EXPECT_EQ(r.textField(json, "n", nullptr), nullptr);
  EXPECT_STREQ(r.textField(json, "s", nullptr), "text");
  EXPECT_STREQ(r.textField(json, "missing", "fallback"), "fallback");
  EXPECT_EQ(r.arrayCount(json, "list", 0), 3);
  EXPECT_EQ(r.arrayCount(json, "missing", 0), 0);
  // The default of -1 separates "not an array" from an array with no items.
  EXPECT_EQ(r.arrayCount(json, "a", -1), -1);
  EXPECT_FLOAT_EQ(r.floatArrayItem(json, "list", 0, 9), 1.5f);
  EXPECT_FLOAT_EQ(r.floatArrayItem(json, "list", 1, 9), 9.0f);
  EXPECT_FLOAT_EQ(r.floatArrayItem(json, "list", 7, 9), 9.0f); // out of range reads as absent
  EXPECT_STREQ(r.textArrayItem(json, "list", 2, "d"), "x");
  EXPECT_STREQ(r.textArrayItem(json, "missing", 0, "d"), "d");
  // A null member counts as a field here, although the value getters above treat it as absent.
  EXPECT_TRUE(r.hasField(json, "n"));
  EXPECT_FALSE(r.hasField(json, "missing"));
  EXPECT_FALSE(r.hasField(nullObject, "a"));
  EXPECT_TRUE(r.isPresent(r.memberValue(json, "a")));
  EXPECT_FALSE(r.isPresent(r.memberValue(json, "missing")));
  EXPECT_TRUE(r.isValidIndex(json["list"], 2));
  EXPECT_FALSE(r.isValidIndex(json["list"], 3));
  EXPECT_FALSE(r.isValidIndex(json["list"], -1));
  EXPECT_FALSE(r.isValidIndex(json["a"], 0));
}

// rapidjson keeps both members when it parses, so the lookup order decides and the result is 1,
// not 2. The key "ab" is there to be told apart from its prefix.
TEST(JsonFieldReaderTest, TheFirstOfTwoMembersWithOneNameCounts)
{
  rapidjson::Document json;
  json.Parse(R"({"a": 1, "a": 2, "ab": 3})");
  EXPECT_EQ(editor::JsonFieldReader::singleton()->intField(json, "a", 0), 1);
}

} // namespace
