// The sample window as the game will show it: converted at build time, loaded and drawn on the
// headless GL device, with a picture for a person to look at.
#include "engine/device/FileUtilsApple.h"
#include "engine/editor/LayoutLoader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace
{

class SampleWindowDrawingTest : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    engine::LayoutLoader::registerReaders();
    pool.emplace("sample window drawing");
  }
  void TearDown() override
  {
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    GLSceneDrawing::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  testsupport::ScopedEnv bundle{"BUNDLE_DIR", TARVEL_BUNDLE_DIR};
  std::optional<engine::DeferredReleasePool> pool;
};

TEST_F(SampleWindowDrawingTest, TheWindowDrawsItsTintedBackdropAndNothingAboveIt)
{
  engine::Node* window =
      engine::LayoutLoader::makeNodeFromFile(std::string(TARVEL_WINDOWS_DIR) + "/testwindow.csb");
  ASSERT_NE(window, nullptr);
  // 320 x 200 points into the 64-pixel frame.
  window->assignScale(0.2f);
  const testsupport::Frame frame = drawFrame(window);
  ASSERT_EQ(frame.width, kSide);
  testsupport::writePicture("editor-sample-window", frame.pixels, frame.width, frame.height);

  // Above the window (rows 0-20 from the top) only the black background shows.
  EXPECT_TRUE(frame.pixelIs(32, 5, {0, 0, 0, 255}));
  // The backdrop's water tile fills the window's middle, its flat (70, 119, 201) darkened by the
  // record's colour (40, 60, 90).
  EXPECT_TRUE(frame.pixelIs(32, 44, {11, 28, 71, 255}, 6));
}

} // namespace
