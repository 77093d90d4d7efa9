// The all-widgets window as the game will show it: converted at build time, loaded and drawn on the
// headless GL device at a third of its size, with a picture for a person to look at.
#include "engine/device/FileUtilsApple.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/FontAtlasRegistry.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace
{

class AllWidgetsDrawingTest : public scenetest::GLSceneDrawing
{
protected:
  AllWidgetsDrawingTest() : GLSceneDrawing(320, 214), bundle("BUNDLE_DIR", folder.path("")) {}

  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::LayoutLoader::registerReaders();
    editor::LayoutSourceConverter::registerReaders();
    pool.emplace("all widgets drawing");
    solidImage("ui/button.png", 120, 40, {230, 180, 40, 255});
    solidImage("ui/box.png", 24, 24, {240, 240, 240, 255});
    solidImage("ui/tick.png", 24, 24, {40, 160, 40, 255});
    solidImage("ui/bar.png", 200, 14, {120, 120, 200, 255});
    solidImage("ui/digits.png", 160, 24, {255, 255, 255, 255});
  }
  void TearDown() override
  {
    pool.reset();
    // Character-map and font atlases stay registered after their labels go.
    engine::FontAtlasRegistry::purgeAll();
    engine::SpriteFrameCache::discardSingleton();
    GLSceneDrawing::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  void solidImage(const std::string& name, int width, int height, const std::vector<unsigned char>& rgba)
  {
    std::vector<unsigned char> texels;
    for (int i = 0; i < width * height; ++i)
      texels.insert(texels.end(), rgba.begin(), rgba.end());
    std::filesystem::create_directories(std::filesystem::path(folder.path(name)).parent_path());
    ASSERT_TRUE(testsupport::writePngFile(folder.path(name), texels, width, height));
  }

  testsupport::TempFolder folder;
  testsupport::ScopedEnv bundle;
  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(AllWidgetsDrawingTest, TheWindowDrawsItsPanelsImagesAndTabs)
{
  engine::Node* window =
      engine::LayoutLoader::makeNodeFromFile(std::string(TARVEL_FIXTURE_WINDOWS_DIR) + "/allwidgets.csb");
  ASSERT_NE(window, nullptr);
  window->assignScale(1.0f / 3.0f);
  const testsupport::Frame frame = drawFrame(window);
  ASSERT_EQ(frame.width, 320);
  testsupport::writePicture("editor-all-widgets-window", frame.pixels, frame.width, frame.height);

  // Rows count from the top. The window's solid backdrop (30, 40, 60) fills its free space.
  EXPECT_TRUE(frame.pixelIs(160, 200, {30, 40, 60, 255}, 3));
  // The button's yellow image around (100, 560) in window points.
  EXPECT_TRUE(frame.pixelIs(100 / 3, 214 - 560 / 3, {230, 180, 40, 255}, 6));
  // The list's first item, a grey panel at the list's top, centred across it.
  EXPECT_TRUE(frame.pixelIs((250 + 100) / 3, 214 - (260 + 150 - 15) / 3, {90, 90, 90, 255}, 6));
  // The tab control shows its second tab's green page.
  EXPECT_TRUE(frame.pixelIs((710 + 120) / 3, 214 - (260 + 60) / 3, {40, 90, 40, 255}, 6));
}

} // namespace
