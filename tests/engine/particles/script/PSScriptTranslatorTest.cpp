// The keyword table's slots, and the value readers and property checks every translator reads
// through, including the surprising cases ("TRUE" reads as false, "1.5x" reads as 1.5, "%u" wraps
// a minus sign).
#include "engine/particles/script/PSScriptTranslator.h"
#include "engine/particles/script/PSScriptKeywords.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using engine::PSAbstractNodeList;
using engine::PSAtomAbstractNode;
using engine::PSPropertyAbstractNode;
using engine::PSScriptKeywords;
using engine::PSScriptTranslator;
using engine::PSValueCheck;

// A property whose values are atoms of the blank-separated words; a word "<prop>" stands for a
// value that is itself a property (not an atom).
std::unique_ptr<PSPropertyAbstractNode> makeProperty(const std::string& words)
{
  auto property = std::make_unique<PSPropertyAbstractNode>("t.pu", 1, nullptr);
  property->name = "p";
  // Words are split at white space, so a value with a blank in it can't be written directly;
  // "<blank2>" stands for " 2" for that reason.
  std::istringstream in(words);
  std::string word;
  while (in >> word)
  {
    if (word == "<prop>")
    {
      // The parent is a raw pointer to the outer property. It stays valid after the return,
      // because only the owning pointer moves and not the node.
      auto inner = std::make_unique<PSPropertyAbstractNode>("t.pu", 1, property.get());
      inner->name = "inner";
      property->values.push_back(std::move(inner));
      continue;
    }
    auto atom = std::make_unique<PSAtomAbstractNode>("t.pu", 1, property.get());
    atom->value = word == "<blank2>" ? " 2" : word;
    property->values.push_back(std::move(atom));
  }
  return property;
}

TEST(PSScriptKeywords, SlotsHoldTheKeywordsInOrder)
{
  // Some words stand in two slots, such as "point" in 40 and 245, so a word alone doesn't tell its
  // slot. Code has to go by slot number, and inserting a word would shift the slots after it.
  const struct
  {
    std::size_t slot;
    const char* text;
  } slots[] = {
      {0, "group_mask"},
      {26, "material"},
      {40, "point"},
      {245, "point"},
      {46, "system"},
      {59, "technique"},
      {60, "visual_particle_quota"},
      {73, "max_velocity"},
      {74, "renderer"},
      {85, "emitter"},
      {101, "start_texture_coords_range"},
      {322, "start_texture_coords_range"},
      {102, "end_texture_coords_range"},
      {323, "end_texture_coords_range"},
      {113, "affector"},
      {120, "observer"},
      {124, "handler"},
      {125, "behaviour"},
      {314, "sinef_aff_frequency_min"},
      {422, "scene_node_position"},
      {423, ""},
      {999, ""},
      {1000, ""},
  };
  for (const auto& s : slots)
    EXPECT_EQ(PSScriptKeywords::at(s.slot), s.text) << "slot " << s.slot;

  // The named slots the translators use point at their own words.
  EXPECT_TRUE(PSScriptKeywords::matches("keep_local", PSScriptKeywords::keepLocal));
  EXPECT_TRUE(PSScriptKeywords::matches("scale_velocity", PSScriptKeywords::scaleVelocity));
  EXPECT_TRUE(PSScriptKeywords::matches("emitted_technique_quota", PSScriptKeywords::emittedTechniqueQuota));
  EXPECT_TRUE(PSScriptKeywords::matches("default_particle_depth", PSScriptKeywords::defaultParticleDepth));
  EXPECT_TRUE(PSScriptKeywords::matches("alias", PSScriptKeywords::alias));
  // Matching is whole, case-sensitive text.
  EXPECT_FALSE(PSScriptKeywords::matches("System", PSScriptKeywords::system));
  // Nothing is trimmed: one trailing blank is enough to miss the keyword.
  EXPECT_FALSE(PSScriptKeywords::matches("system ", PSScriptKeywords::system));
}

TEST(PSScriptTranslator, PropertyChecks)
{
  // The number checks want atoms that begin with a number and ignore what follows, so "1.5x"
  // passes and "x1.5" fails. Bool takes any single atom, so a misspelt word is not refused. String
  // looks only at the count, and Colour takes three or four words without asking for numbers. The
  // vector checks want their exact count. A check value of 42, which the table casts to the enum,
  // lets "anything at all" through.
  const struct
  {
    PSValueCheck check;
    const char* values;
    bool passes;
  } cases[] = {
      {PSValueCheck::Float, "", false},
      {PSValueCheck::Float, "1.5x", true},
      {PSValueCheck::Float, "x1.5", false},
      {PSValueCheck::Float, "<blank2>", true},
      {PSValueCheck::Float, "1 2", false},
      {PSValueCheck::Float, "<prop>", false},
      {PSValueCheck::UInt, "-1", true},
      {PSValueCheck::UInt, "abc", false},
      {PSValueCheck::Int, "-7", true},
      {PSValueCheck::Int, "q", false},
      {PSValueCheck::Bool, "TRUE", true},
      {PSValueCheck::Bool, "whatever", true},
      {PSValueCheck::Bool, "true true", false},
      {PSValueCheck::Bool, "<prop>", false},
      {PSValueCheck::String, "<prop>", true},
      {PSValueCheck::String, "a b", false},
      {PSValueCheck::Vector2, "1 2", true},
      {PSValueCheck::Vector2, "1", false},
      {PSValueCheck::Vector2, "1 2 3", false},
      {PSValueCheck::Vector2, "1 x", false},
      {PSValueCheck::Vector3, "1 2 3", true},
      {PSValueCheck::Vector3, "1 2", false},
      {PSValueCheck::Vector3, "1 2 3 4", false},
      {PSValueCheck::Vector4, "1 2 3 4", true},
      {PSValueCheck::Vector4, "1 2 3", false},
      {PSValueCheck::Vector4, "1 2 3 4 5", false},
      {PSValueCheck::Rotation, "1 0 0 0", true},
      {PSValueCheck::Rotation, "1 0 0 <prop>", false},
      {PSValueCheck::Colour, "a b c", true},
      {PSValueCheck::Colour, "a b c d", true},
      {PSValueCheck::Colour, "1 2", false},
      {PSValueCheck::Colour, "1 2 3 4 5", false},
      {static_cast<PSValueCheck>(42), "anything at all", true},
      {static_cast<PSValueCheck>(42), "", false},
  };
  // One translator serves all the rows, so a refusal must leave nothing behind that changes a
  // later answer.
  PSScriptTranslator translator;
  for (const auto& c : cases)
  {
    const auto property = makeProperty(c.values);
    // The first argument is null throughout, so the checks must give their answer without it, even
    // when they refuse.
    EXPECT_EQ(translator.checkPropertyValues(nullptr, property.get(), "p", c.check), c.passes)
        << "check " << static_cast<int>(c.check) << " on '" << c.values << "'";
  }
}

TEST(PSScriptTranslator, ValueCountChecks)
{
  PSScriptTranslator translator;
  const auto none = makeProperty("");
  const auto three = makeProperty("a b c");
  EXPECT_FALSE(translator.checkHasValues(nullptr, none.get()));
  EXPECT_TRUE(translator.checkHasValues(nullptr, three.get()));
  // The limit is inclusive: three values pass a limit of 3 and fail a limit of 2.
  EXPECT_TRUE(translator.checkAtMostValues(nullptr, three.get(), "p", 3));
  EXPECT_FALSE(translator.checkAtMostValues(nullptr, three.get(), "p", 2));
  // Both ends are inclusive. Three values lie within 3 to 4, fall short of 4 to 5 and exceed 1 to
  // 2.
  EXPECT_TRUE(translator.checkValueCountBetween(nullptr, three.get(), "p", 3, 4));
  EXPECT_FALSE(translator.checkValueCountBetween(nullptr, three.get(), "p", 4, 5));
  EXPECT_FALSE(translator.checkValueCountBetween(nullptr, three.get(), "p", 1, 2));
}

TEST(PSScriptTranslator, SingleValueReaders)
{
  float number = -1.0f;
  // The property is a temporary that lives until the end of the statement, so the raw atom pointer
  // is good for this call only.
  EXPECT_TRUE(PSScriptTranslator::readFloatValue(makeProperty("1.5x")->values[0].get(), number));
  EXPECT_FLOAT_EQ(number, 1.5f);
  // Set back, as the read above stored 1.5; both refused reads below must leave this -1 alone.
  number = -1.0f;
  EXPECT_FALSE(PSScriptTranslator::readFloatValue(makeProperty("x1.5")->values[0].get(), number));
  EXPECT_FALSE(PSScriptTranslator::readFloatValue(makeProperty("<prop>")->values[0].get(), number));
  EXPECT_FLOAT_EQ(number, -1.0f) << "a failed read leaves the output";

  std::uint32_t count = 0;
  // The minus sign wraps instead of failing: -1 becomes 2^32 - 1, so a script's "-1" turns into
  // the largest count.
  EXPECT_TRUE(PSScriptTranslator::readUIntValue(makeProperty("-1")->values[0].get(), count));
  EXPECT_EQ(count, 4294967295u);
  // Reading stops at the first character that is not a digit, so "12abc" gives 12 and still counts
  // as a success.
  EXPECT_TRUE(PSScriptTranslator::readUIntValue(makeProperty("12abc")->values[0].get(), count));
  EXPECT_EQ(count, 12u);

  // Starts true so that "TRUE" can be seen to store false. The return value says only that an atom
  // was read, not what it meant.
  bool flag = true;
  EXPECT_TRUE(PSScriptTranslator::readBoolValue(makeProperty("TRUE")->values[0].get(), flag));
  EXPECT_FALSE(flag);
  EXPECT_TRUE(PSScriptTranslator::readBoolValue(makeProperty("true")->values[0].get(), flag));
  EXPECT_TRUE(flag);
  EXPECT_FALSE(PSScriptTranslator::readBoolValue(makeProperty("<prop>")->values[0].get(), flag));

  std::string text = "before";
  EXPECT_TRUE(PSScriptTranslator::readStringValue(makeProperty("word")->values[0].get(), text));
  EXPECT_EQ(text, "word");
  // A String check passes a single non-atom value, but the reader refuses it.
  EXPECT_FALSE(PSScriptTranslator::readStringValue(makeProperty("<prop>")->values[0].get(), text));
  // Still the word from the earlier read: a refusal leaves the text as it was.
  EXPECT_EQ(text, "word");
}

TEST(PSScriptTranslator, MultiValueReadersStoreAsTheyRead)
{
  const struct
  {
    const char* values;
    // Both the number of values required and the point where reading stops: "1 2" fails with 3,
    // while "1 2 3 4" succeeds with 3 and never looks at the fourth.
    std::uint32_t maxCount;
    bool result;
    // What the vector holds afterwards, with 9 for a part that was not written. Values are stored
    // one by one, so "1 x 3" leaves {1, 9, 9}: the read ends at x and the 3 is not reached.
    engine::Vector3F stored;
  } cases[] = {
      {"1 2 3", 3, true, {1, 2, 3}},    {"1 2", 3, false, {1, 2, 9}},    {"1", 1, true, {1, 9, 9}},
      {"1 x 3", 3, false, {1, 9, 9}},   {"1 2 3 4", 3, true, {1, 2, 3}}, {"1 2 3 4", 4, true, {1, 2, 3}},
      {"1 2 3 x", 4, false, {1, 2, 3}}, {"1 2", 2, true, {1, 2, 9}},     {"", 0, true, {9, 9, 9}},
      {"", 2, false, {9, 9, 9}},
  };
  for (const auto& c : cases)
  {
    // Kept in a variable because the iterators passed below point into its list.
    const auto property = makeProperty(c.values);
    engine::Vector3F out(9, 9, 9);
    EXPECT_EQ(PSScriptTranslator::readVector3Values(property->values.begin(), property->values.end(), out,
                                                    c.maxCount),
              c.result)
        << c.values << " / " << c.maxCount;
    EXPECT_EQ(out.x, c.stored.x) << c.values;
    EXPECT_EQ(out.y, c.stored.y) << c.values;
    EXPECT_EQ(out.z, c.stored.z) << c.values;
  }

  const auto identity = makeProperty("1 0 0 0");
  // Filled with 5 so that the zeros expected below must have been written by the reader.
  engine::Rotation4F rotation(5, 5, 5, 5);
  EXPECT_TRUE(
      PSScriptTranslator::readRotationValues(identity->values.begin(), identity->values.end(), rotation, 4));
  // A rotation's first value is w, followed by x, y and z, so "1 0 0 0" is the identity.
  EXPECT_EQ(rotation.w, 1.0f);
  EXPECT_EQ(rotation.x, 0.0f);
  EXPECT_EQ(rotation.y, 0.0f);
  EXPECT_EQ(rotation.z, 0.0f);

  const auto pair = makeProperty("3 4");
  engine::Vector2F v2;
  EXPECT_TRUE(PSScriptTranslator::readVector2Values(pair->values.begin(), pair->values.end(), v2, 2));
  EXPECT_EQ(v2.x, 3.0f);
  EXPECT_EQ(v2.y, 4.0f);

  const auto colour = makeProperty("0.1 0.2 0.3 0.4");
  engine::Vector4F v4;
  EXPECT_TRUE(PSScriptTranslator::readVector4Values(colour->values.begin(), colour->values.end(), v4, 4));
  // Here w comes last, unlike in a rotation: 0.1 goes to x and 0.4 to w. Mixing up the two orders
  // would still read without an error.
  EXPECT_FLOAT_EQ(v4.w, 0.4f);
  EXPECT_FLOAT_EQ(v4.x, 0.1f);
}

} // namespace
