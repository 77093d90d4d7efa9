// Shared pieces of the editor-file tests: a Director with a temporary bundle (sprite sheets drawn on
// demand), layout documents written from source text through the converter, and a reader that records
// what it makes, registered under the class names the tests invent.
#pragma once

#include "engine/editor/ComExtensionData.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"
#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace editortest
{

// The source document around one node element.
inline std::string csdDocument(const std::string& objectData)
{
  return "<GameFile><Content ctype=\"GameProjectContent\"><Content>" + objectData +
         "</Content></Content></GameFile>";
}

// The binary document of a source text; fails the test when the converter refuses it.
inline std::vector<std::uint8_t> convert(const std::string& sourceText)
{
  std::vector<std::uint8_t> bytes;
  EXPECT_TRUE(editor::LayoutSourceConverter::singleton()->convertDocument(sourceText, "test source", &bytes));
  return bytes;
}

inline engine::Data dataOf(const std::vector<std::uint8_t>& bytes)
{
  engine::Data data;
  if (!bytes.empty())
  {
    auto* block = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    data.adoptBytes(block, static_cast<std::int64_t>(bytes.size()));
  }
  return data;
}

// A plain-node reader that logs the name of every node it makes, in making order.
class RecordingReader : public editor::NodeReader
{
public:
  static RecordingReader* instance()
  {
    static RecordingReader* shared = new RecordingReader();
    return shared;
  }
  static engine::Ref* instanceForFactory() { return instance(); }
  static void registerAs(const std::string& readerName)
  {
    engine::ObjectFactory::TypeEntry(readerName, &RecordingReader::instanceForFactory);
  }

  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override
  {
    engine::Node* node = NodeReader::createNodeWithFlatBuffers(options);
    made.push_back(node->readName());
    if (onMake)
    {
      onMake(node);
    }
    return node;
  }

  std::vector<std::string> made;
  std::function<void(engine::Node*)> onMake;
};

// A Director on the recording device over a temporary bundle, with a release pool per test.
class EditorFixture : public spritesheettest::SheetFixture
{
protected:
  void SetUp() override
  {
    SheetFixture::SetUp();
    // The last test's Director took the class factory with it when it ended.
    engine::LayoutLoader::registerReaders();
    editor::LayoutSourceConverter::registerReaders();
    RecordingReader::instance()->made.clear();
    RecordingReader::instance()->onMake = nullptr;
  }

  // A format-0 sheet "<name>.plist" over a 32x32 page "<name>.png" with the given frames.
  struct FrameSpec
  {
    std::string name;
    int x, y, width, height;
  };
  void writeSheet(const std::string& name, const std::vector<FrameSpec>& frames)
  {
    std::string plist =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict><key>frames</key><dict>";
    for (const FrameSpec& f : frames)
    {
      plist += "<key>" + f.name + "</key><dict><key>x</key><real>" + std::to_string(f.x) +
               "</real><key>y</key><real>" + std::to_string(f.y) + "</real><key>width</key><real>" +
               std::to_string(f.width) + "</real><key>height</key><real>" + std::to_string(f.height) +
               "</real><key>originalWidth</key><integer>" + std::to_string(f.width) +
               "</integer><key>originalHeight</key><integer>" + std::to_string(f.height) +
               "</integer></dict>";
    }
    plist += "</dict></dict></plist>";
    writeBytes(name + ".plist", plist);
    writePage(name + ".png", spritesheettest::Page(32, 32));
  }

  std::string writeLayout(const std::string& name, const std::vector<std::uint8_t>& bytes)
  {
    writeBytes(name, std::string(bytes.begin(), bytes.end()));
    return name;
  }

  static editor::ComExtensionData* extensionOf(engine::Node* node)
  {
    return static_cast<editor::ComExtensionData*>(node->findComponent("ComExtensionData"));
  }
};

} // namespace editortest
