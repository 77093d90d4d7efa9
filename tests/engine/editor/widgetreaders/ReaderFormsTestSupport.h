// Shared helpers of the container, slider, tab control and text atlas reader tests: small binary JSON
// documents of one widget object, parsed JSON objects, option records of converted sources and
// widgets loaded from a source element through the converter and the loader.
#pragma once

#include "engine/editor/BinaryJson.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace readertest
{

// One member of a widget object: a key and a value text, or an object of scalar members.
struct FormMember
{
  std::string key;
  std::string value;
  std::vector<std::pair<std::string, std::string>> members = {};
};

inline FormMember object(std::string key, std::vector<std::pair<std::string, std::string>> members)
{
  return FormMember{std::move(key), std::string(), std::move(members)};
}

// A resource object as the editor writes it: path first, sheet second, resource type third.
inline FormMember resource(std::string key, const std::string& path, const std::string& type)
{
  return object(std::move(key), {{"path", path}, {"plistFile", ""}, {"resourceType", type}});
}

// The bytes of a binary JSON document whose root is one widget object with these members.
inline std::vector<std::uint8_t> binaryJsonOf(const std::vector<FormMember>& members)
{
  binaryjsontest::DocumentWriter w;
  std::vector<std::pair<char, std::string>> keys;
  for (const FormMember& m : members)
  {
    keys.push_back({'S', m.key});
  }
  const auto widget = static_cast<std::int16_t>(w.objectClass("Widget", keys));
  std::vector<std::int16_t> classes;
  for (const FormMember& m : members)
  {
    std::vector<std::pair<char, std::string>> inner;
    for (const auto& [key, value] : m.members)
    {
      inner.push_back({'S', key});
    }
    classes.push_back(m.members.empty() ? -1
                                        : static_cast<std::int16_t>(w.objectClass(m.key + "Object", inner)));
  }
  const std::uint32_t rootAt =
      w.nodes({{widget, -1, static_cast<std::uint8_t>(members.size()), w.text(""), 0}});
  std::vector<binaryjsontest::DocumentWriter::Node> records;
  for (std::size_t i = 0; i < members.size(); ++i)
  {
    if (classes[i] < 0)
    {
      records.push_back({widget, static_cast<std::int16_t>(i), 0, w.text(members[i].value), 0});
    }
    else
    {
      records.push_back(
          {classes[i], -1, static_cast<std::uint8_t>(members[i].members.size()), w.text(members[i].key), 0});
    }
  }
  const std::uint32_t membersAt = w.nodes(records);
  w.patchChildren(rootAt, membersAt);
  for (std::size_t i = 0; i < members.size(); ++i)
  {
    if (classes[i] < 0)
    {
      continue;
    }
    std::vector<binaryjsontest::DocumentWriter::Node> inner;
    for (std::size_t j = 0; j < members[i].members.size(); ++j)
    {
      inner.push_back({classes[i], static_cast<std::int16_t>(j), 0, w.text(members[i].members[j].second), 0});
    }
    w.patchChildren(membersAt + static_cast<std::uint32_t>(i) * 16, w.nodes(inner));
  }
  return w.bytes(false);
}

// A prepared binary JSON document with its bytes.
struct BinaryWidget
{
  explicit BinaryWidget(const std::vector<FormMember>& members) : bytes(binaryJsonOf(members))
  {
    EXPECT_TRUE(document.prepare(bytes.data(), bytes.size()));
  }
  BinaryWidget(std::initializer_list<FormMember> members) : BinaryWidget(std::vector<FormMember>(members)) {}
  BinaryWidget(const BinaryWidget&) = delete;
  BinaryWidget& operator=(const BinaryWidget&) = delete;
  const editor::BinaryJsonNode* root() const { return document.root(); }

  std::vector<std::uint8_t> bytes;
  editor::BinaryJsonDocument document;
};

inline rapidjson::Document jsonOf(const std::string& text)
{
  rapidjson::Document document;
  document.Parse(text.c_str());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// The option record of the root node of a converted document.
template <typename Record> const Record* rootRecordOf(const std::vector<std::uint8_t>& bytes)
{
  const editor::CsbDocument* document = editor::GetCsbDocument(bytes.data());
  const editor::CsbNode* root = document->node_tree();
  if (root == nullptr || root->options() == nullptr)
  {
    return nullptr;
  }
  return reinterpret_cast<const Record*>(root->options()->data());
}

class ReaderFixture : public editortest::EditorFixture
{
protected:
  // The node of one source element, converted and loaded; null when the loader refuses the document.
  engine::Node* load(const std::string& objectData)
  {
    converted = editortest::convert(editortest::csdDocument(objectData));
    return engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(converted));
  }
  template <typename Record> const Record* convertedRecord(const std::string& objectData)
  {
    converted = editortest::convert(editortest::csdDocument(objectData));
    return rootRecordOf<Record>(converted);
  }
  std::vector<std::string> convertedSheets() const
  {
    std::vector<std::string> names;
    if (const auto* sheets = editor::GetCsbDocument(converted.data())->textures())
    {
      for (const flatbuffers::String* sheet : *sheets)
      {
        names.push_back(sheet->str());
      }
    }
    return names;
  }

  std::vector<std::uint8_t> converted;
};

} // namespace readertest
