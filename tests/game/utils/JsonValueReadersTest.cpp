// Built as a release build would be, so that RapidJSON's own assert() is gone: only the project's
// RAPIDJSON_ASSERT (set on the RapidJSON target) can still stop a wrong-type access.
#ifndef NDEBUG
#define NDEBUG
#endif

#include "game/utils/JsonValueReaders.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

namespace z2d::utils
{
namespace
{

rapidjson::Document parse(const char* text)
{
  rapidjson::Document document;
  document.Parse(text);
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

TEST(JsonValueReaders, ReadMembersOfTheExpectedType)
{
  const rapidjson::Document d = parse(R"({"s": "text", "i": -42, "u": 7, "whole": 2.0, "f": 1.25, "fi": 3,
    "b": false, "t": true, "v2": [1.5, 2, 9], "v3": [1, -2.5, 3e1], "rgb": [300, -1, 7, 99],
    "rgba": [1, 2, 3, 4294967551]})");
  EXPECT_EQ(getJsonString(d, "s"), "text");
  EXPECT_EQ(getJsonInt(d, "i", 9), -42);
  EXPECT_EQ(getJsonInt(d, "u", 9), 7);
  EXPECT_EQ(getJsonInt(d, "whole", 9), 2);
  EXPECT_FLOAT_EQ(getJsonFloat(d, "f", 9.0f), 1.25f);
  EXPECT_FLOAT_EQ(getJsonFloat(d, "fi", 9.0f), 3.0f);
  EXPECT_FALSE(getJsonBool(d, "b", true));
  EXPECT_TRUE(getJsonBool(d, "t", false));
  EXPECT_TRUE(isJsonTrue(d, "t"));
  EXPECT_FALSE(isJsonTrue(d, "b"));
  EXPECT_EQ(getJsonVector2F(d, "v2").x, 1.5f);
  EXPECT_EQ(getJsonVector2F(d, "v2").y, 2.0f);
  const engine::Vector3F v3 = getJsonVector3F(d, "v3");
  EXPECT_EQ(v3.x, 1.0f);
  EXPECT_EQ(v3.y, -2.5f);
  EXPECT_EQ(v3.z, 30.0f);
  // The low 8 bits of each element; extra elements are ignored.
  EXPECT_EQ(getJsonByteRGB(d, "rgb", engine::ByteRGB(1, 1, 1)), engine::ByteRGB(44, 255, 7));
  EXPECT_EQ(getJsonByteRGBA(d, "rgba", engine::ByteRGBA()), engine::ByteRGBA(1, 2, 3, 255));
  EXPECT_EQ(getJsonByteRGBA(d, "rgb", engine::ByteRGBA()), engine::ByteRGBA(44, 255, 7, 99));
}

TEST(JsonValueReaders, MissingMembersGiveTheDefaults)
{
  const rapidjson::Document d = parse(R"({"other": 1})");
  EXPECT_EQ(getJsonString(d, "x"), "");
  EXPECT_EQ(getJsonInt(d, "x", -3), -3);
  EXPECT_FLOAT_EQ(getJsonFloat(d, "x", 0.5f), 0.5f);
  EXPECT_TRUE(getJsonBool(d, "x", true));
  EXPECT_FALSE(isJsonTrue(d, "x"));
  EXPECT_EQ(getJsonVector2F(d, "x").x, 0.0f);
  EXPECT_EQ(getJsonVector3F(d, "x").z, 0.0f);
  EXPECT_EQ(getJsonByteRGB(d, "x", engine::ByteRGB(4, 5, 6)), engine::ByteRGB(4, 5, 6));
  EXPECT_EQ(getJsonByteRGBA(d, "x", engine::ByteRGBA(4, 5, 6, 7)), engine::ByteRGBA(4, 5, 6, 7));
}

// RapidJSON's assertions abort the program in every build (see the RapidJSON target), so each
// of these calls would end the test run if a reader touched a value as the wrong type.
TEST(JsonValueReaders, WrongTypesGiveTheDefaultsWithoutTouchingTheValue)
{
  // Each reader meets every member of its document, none of which has the type it wants.
  const rapidjson::Document notString = parse(R"({"a": 5, "b": null, "c": {}, "d": [], "e": true})");
  const rapidjson::Document notInt = parse(R"({"a": "7", "b": null, "c": {}, "d": [], "e": true,
    "f": 4294967296, "g": 2.5, "h": 1e300, "i": -3000000000})");
  const rapidjson::Document notNumber = parse(R"({"a": "7", "b": null, "c": {}, "d": [7], "e": true})");
  const rapidjson::Document notBool = parse(R"({"a": 1, "b": "true", "c": null, "d": {}, "e": []})");
  const rapidjson::Document notTrue = parse(R"({"a": 1, "b": "true", "c": false, "d": null, "e": [true]})");
  const rapidjson::Document notVector = parse(R"({"a": "1,2,3", "b": {}, "c": ["1", "2", "3"],
    "d": [1, null, 3], "e": 5})");
  const rapidjson::Document notColour = parse(R"({"a": [1.5, 2, 3, 4], "b": ["1", 2, 3, 4],
    "c": [1, 2, null, 4], "d": "1,2,3,4", "e": {}, "f": [1, 2, 3.0, 4]})");
  const engine::ByteRGB rgb(4, 5, 6);
  const engine::ByteRGBA rgba(4, 5, 6, 7);
  for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h", "i"})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(getJsonString(notString, name), "");
    EXPECT_EQ(getJsonInt(notInt, name, -3), -3);
    EXPECT_FLOAT_EQ(getJsonFloat(notNumber, name, 0.5f), 0.5f);
    EXPECT_TRUE(getJsonBool(notBool, name, true));
    EXPECT_FALSE(isJsonTrue(notTrue, name));
    EXPECT_EQ(getJsonVector2F(notVector, name).x, 0.0f);
    EXPECT_EQ(getJsonVector3F(notVector, name).z, 0.0f);
    EXPECT_EQ(getJsonByteRGB(notColour, name, rgb), rgb);
    EXPECT_EQ(getJsonByteRGBA(notColour, name, rgba), rgba);
  }
}

TEST(JsonValueReaders, ShortArraysGiveTheDefaults)
{
  const rapidjson::Document d = parse(R"({"one": [1.5], "two": [1, 2], "three": [1, 2, 3]})");
  EXPECT_EQ(getJsonVector2F(d, "one").x, 0.0f);
  EXPECT_EQ(getJsonVector2F(d, "one").y, 0.0f);
  EXPECT_EQ(getJsonVector3F(d, "two").x, 0.0f);
  EXPECT_EQ(getJsonByteRGB(d, "two", engine::ByteRGB(9, 9, 9)), engine::ByteRGB(9, 9, 9));
  EXPECT_EQ(getJsonByteRGBA(d, "three", engine::ByteRGBA(9, 9, 9, 9)), engine::ByteRGBA(9, 9, 9, 9));
}

TEST(JsonValueReaders, ValueThatIsNotAnObjectGivesTheDefaults)
{
  for (const char* text : {"[1, 2]", "\"s\"", "3", "null"})
  {
    SCOPED_TRACE(text);
    const rapidjson::Document d = parse(text);
    EXPECT_EQ(getJsonString(d, "x"), "");
    EXPECT_EQ(getJsonInt(d, "x", 5), 5);
    EXPECT_FALSE(isJsonTrue(d, "x"));
    EXPECT_EQ(getJsonByteRGB(d, "x", engine::ByteRGB(1, 2, 3)), engine::ByteRGB(1, 2, 3));
  }
}

TEST(JsonValueReadersDeathTest, RapidJsonAssertionsAreFatal)
{
  // The guard that the tests above rely on: a wrong-type access ends the program even here.
  EXPECT_DEATH(
      {
        const rapidjson::Value number(5);
        (void)number.GetString();
      },
      "");
}

} // namespace
} // namespace z2d::utils
