// Shared by the armature file form tests: a fixture with a scratch folder, the Director and the
// sprite-sheet fixtures, which empties the data store after each test; record lookups; and a writer
// of binary JSON documents from JSON text, so that binary fixtures are made by the tests.
#pragma once

#include "engine/editor/BinaryJson.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/DataReaderHelper.h"
#include "tests/engine/editor/BinaryJsonTestSupport.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace armatureformtest
{

class FormFixture : public spritesheettest::SheetFixture
{
protected:
  void TearDown() override
  {
    editor::ArmatureDataManager* manager = editor::ArmatureDataManager::singleton();
    for (const std::string& file : files)
      manager->unloadFile(file);
    manager->prepare();
    SheetFixture::TearDown();
  }

  // A context as readFile makes it for the path; the path's records are unloaded after the test.
  editor::ReadContext contextFor(const std::string& path)
  {
    files.insert(path);
    editor::ReadContext context;
    context.fileName = path;
    const std::size_t slash = path.find_last_of('/');
    context.baseDirectory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return context;
  }
  // Marks a path read through readFile or loadFile for unloading after the test.
  const std::string& remember(const std::string& path)
  {
    files.insert(path);
    return path;
  }

  static editor::ArmatureDataManager& store() { return *editor::ArmatureDataManager::singleton(); }

  // The key frames of one bone in one movement of the named animation; null when any is missing.
  static editor::MovementBoneData* boneMovementOf(const std::string& animation, const std::string& movement,
                                                  const std::string& bone)
  {
    editor::AnimationData* data = store().findAnimation(animation);
    editor::MovementData* clip = data != nullptr ? data->findMovement(movement) : nullptr;
    return clip != nullptr ? clip->findBoneMovement(bone) : nullptr;
  }

  std::set<std::string> files;
};

// Writes JSON text as a binary JSON document, members and elements in text order. Every object
// gets a class of its own whose attributes are its plain members. An object member named "@text"
// is not written as a member: it becomes the object's own value text. Text that is not JSON gives
// no bytes.
class BinaryFromJson
{
public:
  static std::string bytes(const std::string& json, bool compressed = false)
  {
    rapidjson::Document document;
    document.Parse(json.c_str());
    if (document.HasParseError() || !isContainer(document))
      return std::string();
    BinaryFromJson writer;
    const int rootClass = document.IsObject() ? writer.classOf(document) : -1;
    writer.out.nodes(
        {{static_cast<std::int16_t>(rootClass), -1, memberCount(document), writer.out.text(""), 0}});
    writer.writeChildren(0, document, rootClass);
    const std::vector<std::uint8_t> raw = writer.out.bytes(compressed);
    return std::string(raw.begin(), raw.end());
  }

private:
  using Value = rapidjson::Value;
  using Node = binaryjsontest::DocumentWriter::Node;

  static bool isContainer(const Value& value) { return value.IsObject() || value.IsArray(); }
  static bool isOwnText(const Value::ConstMemberIterator& member)
  {
    return std::string(member->name.GetString()) == "@text";
  }
  static std::uint8_t memberCount(const Value& value)
  {
    if (value.IsArray())
      return static_cast<std::uint8_t>(value.Size());
    int count = 0;
    for (auto m = value.MemberBegin(); m != value.MemberEnd(); ++m)
      count += isOwnText(m) ? 0 : 1;
    return static_cast<std::uint8_t>(count);
  }
  static int typeCode(const Value& value)
  {
    if (value.IsTrue())
      return editor::binaryJsonTrue;
    if (value.IsFalse())
      return editor::binaryJsonFalse;
    if (value.IsString())
      return editor::binaryJsonString;
    if (value.IsNumber())
      return editor::binaryJsonNumber;
    return editor::binaryJsonNull;
  }
  static std::string textOf(const Value& value)
  {
    if (value.IsString())
      return value.GetString();
    if (value.IsBool())
      return value.IsTrue() ? "1" : "0";
    if (value.IsNumber())
    {
      rapidjson::StringBuffer buffer;
      rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
      value.Accept(writer);
      return buffer.GetString();
    }
    return "";
  }
  static std::string ownTextOf(const Value& object)
  {
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
      if (isOwnText(m))
        return textOf(m->value);
    return "";
  }

  int classOf(const Value& object)
  {
    std::vector<std::pair<char, std::string>> attributes;
    for (auto m = object.MemberBegin(); m != object.MemberEnd(); ++m)
      if (!isOwnText(m) && !isContainer(m->value))
        attributes.emplace_back(static_cast<char>('N' + typeCode(m->value)), m->name.GetString());
    return out.objectClass("C" + std::to_string(classes++), attributes);
  }

  Node containerRecord(const Value& value, const std::string& key, int* classIndex)
  {
    if (value.IsObject())
    {
      *classIndex = classOf(value);
      const std::string text = key.empty() ? ownTextOf(value) : key;
      return {static_cast<std::int16_t>(*classIndex), -1, memberCount(value), out.text(text), 0};
    }
    *classIndex = -1;
    return {-1, -1, memberCount(value), out.text(key), 0};
  }

  void writeChildren(std::uint32_t selfOffset, const Value& container, int selfClass)
  {
    std::vector<Node> records;
    std::vector<std::pair<const Value*, int>> nested; // container children with their record index
    std::vector<int> nestedClasses;
    if (container.IsObject())
    {
      std::int16_t leaf = 0;
      for (auto m = container.MemberBegin(); m != container.MemberEnd(); ++m)
      {
        if (isOwnText(m))
          continue;
        if (isContainer(m->value))
        {
          int cls = -1;
          records.push_back(containerRecord(m->value, m->name.GetString(), &cls));
          nested.emplace_back(&m->value, static_cast<int>(records.size() - 1));
          nestedClasses.push_back(cls);
        }
        else
          records.push_back({static_cast<std::int16_t>(selfClass), leaf++, 0, out.text(textOf(m->value)), 0});
      }
    }
    else
    {
      for (rapidjson::SizeType i = 0; i < container.Size(); ++i)
      {
        const Value& element = container[i];
        if (isContainer(element))
        {
          int cls = -1;
          records.push_back(containerRecord(element, "", &cls));
          nested.emplace_back(&element, static_cast<int>(records.size() - 1));
          nestedClasses.push_back(cls);
        }
        else
          records.push_back({-1, static_cast<std::int16_t>(i), static_cast<std::uint8_t>(typeCode(element)),
                             out.text(textOf(element)), out.text("")});
      }
    }
    if (records.empty())
      return;
    const std::uint32_t at = out.nodes(records);
    out.patchChildren(selfOffset, at);
    for (std::size_t k = 0; k < nested.size(); ++k)
      writeChildren(at + static_cast<std::uint32_t>(nested[k].second) * 16, *nested[k].first,
                    nestedClasses[k]);
  }

  binaryjsontest::DocumentWriter out;
  int classes = 0;
};

} // namespace armatureformtest
