/*
 * Checks that interning gives equal texts one shared object, so that comparing pointers is enough
 * to compare texts. intern takes a C string and internString a std::string, and both draw on the
 * same pool, whose objects must keep their addresses as it grows. The JSON array reader is checked
 * through the same property, by comparing the pointers it appends.
 */
#include "game/utils/InternedString.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{

using z2d::utils::InternedString;

TEST(InternedStringTest, EqualTextsGiveTheSameObjectWhateverTheirSource)
{
  const InternedString* fromPointer = InternedString::intern("sprite-frame.png");
  std::string built = "sprite-";
  built += "frame.png";
  const InternedString* fromString = InternedString::internString(built);
  char buffer[32];
  std::strcpy(buffer, "sprite-frame.png");
  const InternedString* fromBuffer = InternedString::intern(buffer);

  EXPECT_EQ(fromPointer, fromString);
  EXPECT_EQ(fromPointer, fromBuffer);
  EXPECT_EQ("sprite-frame.png", fromPointer->str());
  EXPECT_STREQ("sprite-frame.png", fromPointer->cStr());
  // The pool holds its own copy: changing the caller's text changes nothing.
  buffer[0] = 'X';
  EXPECT_EQ("sprite-frame.png", fromPointer->str());
}

TEST(InternedStringTest, DifferentTextsGiveDifferentObjects)
{
  // Case, a trailing space and an embedded NUL all make a text different. The last one needs its
  // explicit length of 3: without it the text would end at the NUL and equal "a".
  const std::vector<std::string> texts = {"", "a", "A", "a ", "ab", std::string("a\0b", 3)};
  std::vector<const InternedString*> objects;
  for (const std::string& text : texts)
    objects.push_back(InternedString::internString(text));
  for (std::size_t i = 0; i < texts.size(); ++i)
  {
    EXPECT_EQ(texts[i], objects[i]->str());
    for (std::size_t j = i + 1; j < texts.size(); ++j)
      EXPECT_NE(objects[i], objects[j]) << i << " " << j;
  }
}

TEST(InternedStringTest, ObjectsStayValidWhileThePoolGrows)
{
  const InternedString* first = InternedString::intern("kept-while-growing");
  // The string's own address is kept as well, so moving either the object or its text during the
  // 5000 insertions would show.
  const std::string& firstText = first->str();
  for (int i = 0; i < 5000; ++i)
    InternedString::internString("growing-" + std::to_string(i));
  EXPECT_EQ(first, InternedString::intern("kept-while-growing"));
  EXPECT_EQ(&firstText, &first->str());
  EXPECT_EQ("kept-while-growing", firstText);
  EXPECT_EQ(InternedString::intern("growing-17"), InternedString::internString("growing-17"));
}

TEST(InternedStringTest, ReadInternedStringArrayTakesOnlyStringElements)
{
  rapidjson::Document document;
  document.Parse(R"({"names": ["tank", 1, "gun", null, ["x"], "tank"], "one": "tank", "obj": {"a": "b"}})");
  ASSERT_FALSE(document.HasParseError());

  // The reader appends: the entry already there stays first, elements that are not strings are
  // skipped, and the repeated "tank" is kept.
  std::vector<const InternedString*> names = {InternedString::intern("before")};
  z2d::utils::readInternedStringArray(document["names"], names);
  const std::vector<const InternedString*> expected = {
      InternedString::intern("before"), InternedString::intern("tank"), InternedString::intern("gun"),
      InternedString::intern("tank")};
  EXPECT_EQ(expected, names);

  std::vector<const InternedString*> none;
  // A lone string or an object is not an array and adds nothing.
  z2d::utils::readInternedStringArray(document["one"], none);
  z2d::utils::readInternedStringArray(document["obj"], none);
  EXPECT_TRUE(none.empty());
}

} // namespace
