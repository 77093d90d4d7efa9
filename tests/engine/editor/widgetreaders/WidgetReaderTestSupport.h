// Shared helpers of the widget reader tests: binary JSON objects written from a list of members, JSON
// objects parsed from text, option tables converted from a source element and kept with their
// buffer, and the editor fixture (a Director over a temporary bundle).
#pragma once

#include "engine/editor/BinaryJson.h"
#include "engine/editor/GUIReader.h"
#include "engine/editor/LocalizationManager.h"
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include "engine/editor/LocalizationTable_generated.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Extents and points compared field by field.
#define EXPECT_EXTENT(actual, w, h)                                                                          \
  do                                                                                                         \
  {                                                                                                          \
    const engine::Extent2F extent_ = (actual);                                                               \
    EXPECT_FLOAT_EQ(extent_.width, (w));                                                                     \
    EXPECT_FLOAT_EQ(extent_.height, (h));                                                                    \
  } while (false)
#define EXPECT_POINT(actual, px, py)                                                                         \
  do                                                                                                         \
  {                                                                                                          \
    const engine::Vector2F point_ = (actual);                                                                \
    EXPECT_FLOAT_EQ(point_.x, (px));                                                                         \
    EXPECT_FLOAT_EQ(point_.y, (py));                                                                         \
  } while (false)

namespace widgetreadertest
{

// The three forms a reader takes a widget in (the fourth, the option table, is what the source
// form becomes).
enum class Form
{
  Json,
  BinaryJson,
  Source,
};

// One member of a binary JSON object: a text value, or a nested object of members.
struct Member
{
  std::string key;
  std::string value;
  std::vector<Member> members;
  bool isObject = false;

  Member(std::string k, std::string v) : key(std::move(k)), value(std::move(v)) {}
  Member(std::string k, std::vector<Member> nested)
      : key(std::move(k)), members(std::move(nested)), isObject(true)
  {
  }
};

// A prepared binary JSON document whose root is an object of the given members.
class BinaryObject
{
public:
  explicit BinaryObject(const std::vector<Member>& members)
  {
    binaryjsontest::DocumentWriter writer;
    const int rootClass = classOf(writer, members);
    const std::uint32_t rootAt =
        writer.nodes({{static_cast<std::int16_t>(rootClass), -1, static_cast<std::uint8_t>(members.size()),
                       writer.text(""), 0}});
    writeMembers(writer, rootAt, rootClass, members);
    bytes = writer.bytes(false);
    EXPECT_TRUE(document.prepare(bytes.data(), bytes.size()));
  }

  const editor::BinaryJsonDocument& doc() const { return document; }
  const editor::BinaryJsonNode* root() const { return document.root(); }
  const std::vector<std::uint8_t>& bytesOf() const { return bytes; }

private:
  // Every object gets a class whose attributes are its text members, in order.
  static int classOf(binaryjsontest::DocumentWriter& writer, const std::vector<Member>& members)
  {
    std::vector<std::pair<char, std::string>> attributes;
    for (const Member& m : members)
    {
      attributes.emplace_back('S', m.isObject ? std::string() : m.key);
    }
    return writer.objectClass("options", attributes);
  }

  static void writeMembers(binaryjsontest::DocumentWriter& writer, std::uint32_t parentAt, int parentClass,
                           const std::vector<Member>& members)
  {
    std::vector<binaryjsontest::DocumentWriter::Node> records;
    std::vector<int> nestedClasses;
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      const Member& m = members[i];
      if (m.isObject)
      {
        const int nested = classOf(writer, m.members);
        nestedClasses.push_back(nested);
        records.push_back({static_cast<std::int16_t>(nested), -1, static_cast<std::uint8_t>(m.members.size()),
                           writer.text(m.key), 0});
      }
      else
      {
        nestedClasses.push_back(-1);
        records.push_back({static_cast<std::int16_t>(parentClass), static_cast<std::int16_t>(i), 0,
                           writer.text(m.value), 0});
      }
    }
    if (records.empty())
    {
      return;
    }
    const std::uint32_t first = writer.nodes(records);
    writer.patchChildren(parentAt, first);
    for (std::size_t i = 0; i < members.size(); ++i)
    {
      if (members[i].isObject)
      {
        writeMembers(writer, first + static_cast<std::uint32_t>(16 * i), nestedClasses[i],
                     members[i].members);
      }
    }
  }

  std::vector<std::uint8_t> bytes;
  editor::BinaryJsonDocument document;
};

inline rapidjson::Document parseJson(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// The option table that a reader writes for one source element, kept with its buffer.
template <typename Options> struct Converted
{
  flatbuffers::FlatBufferBuilder builder;
  const Options* options = nullptr;
  const flatbuffers::Table* table() const { return reinterpret_cast<const flatbuffers::Table*>(options); }
  bool has(flatbuffers::voffset_t slot) const { return table()->CheckField(slot); }
};

template <typename Options>
std::unique_ptr<Converted<Options>> convertElement(editor::WidgetReader* reader,
                                                   const std::string& elementText)
{
  auto converted = std::make_unique<Converted<Options>>();
  tinyxml2::XMLDocument document;
  EXPECT_EQ(document.Parse(elementText.c_str()), tinyxml2::XML_SUCCESS) << elementText;
  const auto table = reader->convertXmlToOptions(document.RootElement(), &converted->builder);
  converted->builder.Finish(table);
  flatbuffers::Verifier verifier(converted->builder.GetBufferPointer(), converted->builder.GetSize());
  const auto* root = flatbuffers::GetRoot<flatbuffers::Table>(converted->builder.GetBufferPointer());
  EXPECT_TRUE(reader->verifyOptions(verifier, root));
  converted->options = flatbuffers::GetRoot<Options>(converted->builder.GetBufferPointer());
  return converted;
}

// A bitmap font of one glyph ("A") on the fixture's 64 by 64 page "page.png".
inline const char* const bitmapFontText =
    "info face=\"T\" size=16 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
    "padding=0,0,0,0 "
    "spacing=1,1\n"
    "common lineHeight=16 base=13 scaleW=64 scaleH=64 pages=1 packed=0\n"
    "page id=0 file=\"page.png\"\n"
    "chars count=1\n"
    "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";

class WidgetReaderFixture : public editortest::EditorFixture
{
protected:
  void TearDown() override
  {
    if (editor::GUIReader* gui = editor::GUIReader::singleton())
    {
      gui->assignFilePath("");
    }
    editor::currentLocalizationManager()->loadTable("no such table"); // empties it
    editortest::EditorFixture::TearDown();
  }

  // The current localisation table holds these entries.
  void loadTexts(const std::vector<std::pair<std::string, std::string>>& entries)
  {
    flatbuffers::FlatBufferBuilder builder;
    std::vector<flatbuffers::Offset<editor::LocalizationEntry>> offsets;
    for (const auto& [key, text] : entries)
    {
      auto k = builder.CreateString(key);
      auto t = builder.CreateString(text);
      offsets.push_back(editor::CreateLocalizationEntry(builder, k, t));
    }
    auto list = builder.CreateVector(offsets);
    builder.Finish(editor::CreateLocalizationTable(builder, list));
    writeBytes("texts.bin",
               std::string(reinterpret_cast<const char*>(builder.GetBufferPointer()), builder.GetSize()));
    ASSERT_TRUE(editor::currentLocalizationManager()->loadTable("texts.bin"));
  }

  // The bundle's TrueType font, copied into the test's bundle under the given name.
  void copyBundledFont(const std::string& name)
  {
    std::ifstream in(std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf", std::ios::binary);
    writeBytes(name, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
  }
};

} // namespace widgetreadertest
