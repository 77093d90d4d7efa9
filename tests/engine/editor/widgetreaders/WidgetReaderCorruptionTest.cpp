// Widget options from outside in the two JSON forms: binary JSON documents cut at every length and
// mutated by a seeded generator, and JSON objects whose every member has the wrong type, go through
// every widget reader; each is refused or read within its bytes, and nothing crashes.
#include "tests/engine/editor/widgetreaders/EveryWidgetReader.h"
#include "tests/engine/editor/widgetreaders/WidgetReaderTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using widgetreadertest::BinaryObject;
using widgetreadertest::Member;
using widgetreadertest::readersUnderTest;
using widgetreadertest::ReaderUnderTest;

// Every key any of the readers takes, with a plausible value.
std::vector<Member> everyKey()
{
  // One resource group serves every key that takes a nested resource; type 0 sends its path
  // through the layout folder.
  const std::vector<Member> resource = {{"path", "page.png"}, {"plistFile", ""}, {"resourceType", "0"}};
  // All leaf values are texts, as binary JSON has them, while the layout parameter and the
  // resources nest a level deeper, so damage can also strike child counts and links. The JSON test
  // takes only the key names from here.
  return {{"name", "w"},
          {"x", "3"},
          {"width", "40"},
          {"height", "20"},
          {"ignoreSize", "0"},
          {"sizeType", "1"},
          {"sizePercentX", "0.5"},
          {"visible", "1"},
          {"ZOrder", "2"},
          {"layoutParameter", {{"type", "2"}, {"align", "5"}, {"relativeName", "r"}, {"marginLeft", "3"}}},
          {"opacity", "200"},
          {"colorR", "9"},
          {"anchorPointX", "0.5"},
          {"flipX", "1"},
          {"text", "AAA"},
          {"fontSize", "12"},
          {"fontName", "digits.fnt"},
          {"areaWidth", "30"},
          {"hAlignment", "2"},
          {"placeHolder", "p"},
          {"maxLengthEnable", "1"},
          {"maxLength", "4"},
          {"passwordEnable", "1"},
          {"passwordStyleText", "#"},
          {"touchSizeWidth", "9"},
          {"fileNameData", resource},
          {"scale9Enable", "1"},
          {"capInsetsX", "2"},
          {"scale9Width", "30"},
          {"normalData", resource},
          {"pressedData", resource},
          {"textColorR", "5"},
          {"backGroundBoxData", resource},
          {"frontCrossData", resource},
          {"textureData", resource},
          {"direction", "1"},
          {"percent", "40"}};
}

// One damaged copy: bit flips, or a 32- or 16-bit field set to 0, -1 or its maximum.
std::vector<std::uint8_t> damagedCopy(const std::vector<std::uint8_t>& input, std::uint32_t& state)
{
  // A linear congruential step whose unsigned arithmetic wraps at 32 bits. The low eight bits are
  // dropped because they repeat with short periods. The state belongs to the caller, so the
  // sequence runs on from one copy to the next.
  const auto next = [&state]
  {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  std::vector<std::uint8_t> out = input;
  // One to three edits are made, and a later one may land on an earlier one.
  const int edits = 1 + static_cast<int>(next() % 3);
  for (int e = 0; e < edits; ++e)
  {
    // The position is a remainder by the size, so the input must not be empty.
    const std::size_t at = next() % out.size();
    const std::uint32_t values[] = {0u, 0xFFFFFFFFu, 0x7FFFFFFFu, 0xFFFFu};
    // Kinds 0 to 3 pick from the table of values, and kind 4 flips a single bit, so about one edit
    // in five is a flip.
    const std::uint32_t kind = next() % 5;
    if (kind == 4)
    {
      out[at] ^= static_cast<std::uint8_t>(1u << (next() % 8));
      continue;
    }
    // Only kind 3, the value 0xFFFF, is written as two bytes; the other three fill four.
    const std::size_t width = kind == 3 ? 2 : 4;
    // A field that starts near the end is cut off there: at two bytes before the end, a four-byte
    // value writes only its first two.
    for (std::size_t i = 0; i < width && at + i < out.size(); ++i)
    {
      // The lowest byte goes first, so 0x7FFFFFFF is stored as FF FF FF 7F.
      out[at + i] = static_cast<std::uint8_t>(values[kind] >> (8 * i));
    }
  }
  return out;
}

class WidgetReaderCorruptionTest : public widgetreadertest::WidgetReaderFixture
{
protected:
  // Writes the bitmap font that everyKey names as "digits.fnt", so readers that take a font name
  // have a file to open.
  void SetUp() override
  {
    WidgetReaderFixture::SetUp();
    writeBytes("digits.fnt", widgetreadertest::bitmapFontText);
  }
};

TEST_F(WidgetReaderCorruptionTest, DamagedBinaryJsonOptionsAreReadWithinTheirBytes)
{
  // The undamaged document must first work with each reader; otherwise the damaged copies might be
  // refused for a reason that has nothing to do with the damage.
  const BinaryObject valid(everyKey());
  // The whole document reads through every reader.
  for (const ReaderUnderTest& r : readersUnderTest())
  {
    engine::ui::Widget* widget = r.make();
    r.reader->applyBinaryJsonProperties(widget, valid.doc(), valid.root());
    EXPECT_EQ(widget->readName(), "w") << r.name;
  }

  const std::vector<std::uint8_t> bytes = valid.bytesOf();
  std::vector<std::vector<std::uint8_t>> inputs;
  // Cuts fall at 0, 7, 14 and so on, below the full size. Each prefix is copied into a vector of
  // just that length, so a read beyond the cut also leaves the vector.
  for (std::size_t length = 0; length < bytes.size(); length += 7)
  {
    inputs.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
  }
  // A fixed seed gives the same 1500 damaged copies on each run, so a failure can be repeated.
  std::uint32_t state = 0xB1D;
  for (int i = 0; i < 1500; ++i)
  {
    inputs.push_back(damagedCopy(bytes, state));
  }
  const std::vector<ReaderUnderTest> readers = readersUnderTest();
  int count = 0;
  testsupport::capturedLog(
      [&]
      {
        for (const auto& input : inputs)
        {
          editor::BinaryJsonDocument document;
          // Damaged bytes may be refused by prepare or leave no root. Either way the input is
          // skipped, and only a document that passes both checks reaches a reader.
          if (document.prepare(input.data(), input.size()) && document.root() != nullptr)
          {
            // Inputs are dealt to the readers in turn rather than multiplied by them. The count
            // also advances on refused inputs, so the choice depends only on the input's position
            // in the list.
            const ReaderUnderTest& r = readers[static_cast<std::size_t>(count) % readers.size()];
            r.reader->applyBinaryJsonProperties(r.make(), document, document.root());
          }
          // Draining at each 128th input releases pooled objects during the run instead of holding
          // them until the end.
          if (++count % 128 == 0)
          {
            pool->drain();
          }
        }
      });
}

TEST_F(WidgetReaderCorruptionTest, JsonMembersOfTheWrongTypeTakeTheirDefaults)
{
  std::string wrong = "{";
  for (const Member& m : everyKey())
  {
    // An array stands where a text, number, switch or object belongs. It also holds an object with
    // a "path" of the wrong type, for code that looks inside.
    wrong += "\"" + m.key + "\": [1, {\"path\": 3}], ";
  }
  // Each member above ends with a comma, so one last member without a comma is needed to close the
  // object as valid JSON.
  wrong += "\"resourceType\": \"x\"}";
  const rapidjson::Document object = widgetreadertest::parseJson(wrong);
  for (const ReaderUnderTest& r : readersUnderTest())
  {
    SCOPED_TRACE(r.name);
    engine::ui::Widget* widget = r.make();
    r.reader->applyJsonProperties(widget, object);
    // Colour keys are read by a separate operation, so they would go untested if only the common
    // one were called.
    r.reader->applyJsonColourProperties(widget, object);
    EXPECT_EQ(widget->readName(), "default");
    // No scale key is in the list, so 1 is the default for an absent key, reached in spite of the
    // malformed members around it.
    EXPECT_FLOAT_EQ(widget->readScaleX(), 1.0f);
  }
}

} // namespace
