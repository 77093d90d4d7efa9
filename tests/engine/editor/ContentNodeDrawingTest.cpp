// A tile map placed by a layout file, drawn on the headless GL device with a picture for a person to
// look at: the map shows its own tiles at its own size wherever the record moves it.
#include "engine/device/FileUtilsApple.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/device/image/ImageFixtures.h"
#include "tests/engine/editor/EditorTestSupport.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

class ContentNodeDrawingTest : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::LayoutLoader::registerReaders();
    editor::LayoutSourceConverter::registerReaders();
    pool.emplace("content node drawing");
  }
  void TearDown() override
  {
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    GLSceneDrawing::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  testsupport::TempFolder folder{"content-drawing"};
  testsupport::ScopedEnv bundle{"BUNDLE_DIR", folder.path("")};
  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(ContentNodeDrawingTest, ATileMapDrawsItsTilesAtItsOwnSizeWhereTheRecordPutsIt)
{
  // A tileset of two 16x16 tiles: red, then blue.
  imagefixtures::Bytes rgba(32 * 16 * 4);
  for (int y = 0; y < 16; ++y)
  {
    for (int x = 0; x < 32; ++x)
    {
      unsigned char* pixel = &rgba[static_cast<std::size_t>((y * 32 + x) * 4)];
      pixel[0] = x < 16 ? 220 : 30;
      pixel[1] = 40;
      pixel[2] = x < 16 ? 30 : 220;
      pixel[3] = 255;
    }
  }
  const imagefixtures::Bytes png = imagefixtures::encodeRgbaPng(32, 16, rgba);
  folder.writeFile("terrain.png", std::string(png.begin(), png.end()));
  folder.writeFile("ground.tmx", R"(<?xml version="1.0"?>
<map version="1.10" orientation="orthogonal" width="2" height="1" tilewidth="16" tileheight="16">
 <tileset firstgid="1" name="t" tilewidth="16" tileheight="16" tilecount="2" columns="2">
  <image source="terrain.png" width="32" height="16"/>
 </tileset>
 <layer name="g" width="2" height="1"><data encoding="csv">1,2</data></layer>
</map>)");
  // The record asks for a 60x60 node at (16, 24): the map keeps its 32x16.
  const std::vector<std::uint8_t> layout = editortest::convert(editortest::csdDocument(R"(
      <ObjectData Name="ground" ctype="GameMapObjectData"><Position X="16" Y="24"/><Size X="60" Y="60"/>
        <FileData Type="Normal" Path="ground.tmx"/></ObjectData>)"));
  engine::Node* map = engine::LayoutLoader::singleton()->makeNodeFromCsbData(editortest::dataOf(layout));
  ASSERT_NE(map, nullptr);
  const testsupport::Frame frame = drawFrame(map);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("editor-tile-map", frame.pixels, frame.width, frame.height);

  // Rows from the top: the map spans y 24..40 from the bottom, that is rows 24..39 from the top.
  EXPECT_TRUE(frame.pixelIs(20, 32, {220, 40, 30, 255}, 6));
  EXPECT_TRUE(frame.pixelIs(40, 32, {30, 40, 220, 255}, 6));
  EXPECT_TRUE(frame.pixelIs(52, 32, {0, 0, 0, 255}, 6)); // beyond the map's own width
  EXPECT_TRUE(frame.pixelIs(20, 10, {0, 0, 0, 255}, 6));
}

} // namespace
