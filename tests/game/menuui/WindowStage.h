// A window's stage for the menu tests: the headless GL device under a Director with a headless view
// of the stage's size and a running scene, so that frames run as in the program and scripted
// touches arrive through the platform's view; and solid images written into a private folder.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/device/GLViewImpl.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "platform/uikit/TouchInput.h"
#include "tests/support/GLStage.h"
#include "tests/support/PngPicture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace menuuitest
{

class WindowStage : public ::testing::Test, protected testsupport::GLStage
{
protected:
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    openStage(stageWidth, stageHeight, "window stage");
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(stageWidth, stageHeight));
    view->assignDesignResolution(stageWidth, stageHeight, engine::ResolutionPolicy::Stretch);
    director->assignView(view);
    scene = engine::Scene::make();
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    director->applyProjection(engine::Director::Flat2D);
  }
  // The test's own objects go first (dropStage), while the Director still stands.
  virtual void dropStage() {}
  void TearDown() override
  {
    dropStage();
    engine::GLView::forgetAllTouches();
    closeStage();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  void frame() { director->runFrameWithStep(1.0f / 60.0f); }
  // One touch phase at a scene point (y up), delivered through the view at the next frame.
  void touchAt(float x, float y, platform::uikit::TouchPhase phase)
  {
    // A press comes after the screen has shown what it presses: what just opened takes no touch before.
    if (phase == platform::uikit::TouchPhase::Began)
    {
      frame();
      frame();
    }
    platform::uikit::pushScriptedTouch({1, x, stageHeight - y, phase});
    frame();
  }
  void tap(float x, float y)
  {
    touchAt(x, y, platform::uikit::TouchPhase::Began);
    touchAt(x, y, platform::uikit::TouchPhase::Ended);
  }
  // A solid RGBA image of that size in the test's folder; its full path.
  std::string solidImage(const std::string& name, int width, int height, std::vector<unsigned char> rgba)
  {
    std::vector<unsigned char> texels;
    for (int i = 0; i < width * height; ++i)
      texels.insert(texels.end(), rgba.begin(), rgba.end());
    const std::string path = folder.path(name + ".png");
    EXPECT_TRUE(testsupport::writePngFile(path, texels, width, height));
    return path;
  }

  // A test may choose another size before SetUp.
  int stageWidth = kWidth;
  int stageHeight = kHeight;
  testsupport::TempFolder folder{"menuui"};
  engine::Scene* scene = nullptr;
};

} // namespace menuuitest
