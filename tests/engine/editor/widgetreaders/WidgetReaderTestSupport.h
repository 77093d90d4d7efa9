// Shared pieces of the widget reader tests: binary JSON objects written from a list of members, JSON
// objects parsed from text, option tables converted from a source element and kept with their
// buffer, and the editor fixture (a Director over a temporary bundle).
#pragma once

#include "engine/editor/BinaryJson.h"
#include "engine/editor/widgetreaders/WidgetReader.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <tinyxml2.h>

#include <cstdint>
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

class WidgetReaderFixture : public editortest::EditorFixture
{
};

} // namespace widgetreadertest
