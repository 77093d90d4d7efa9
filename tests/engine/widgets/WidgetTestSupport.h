// Shared pieces of the widget tests: a Director on the recording device with a headless 960 x 640
// view and a running scene, touches delivered through the platform's view at scene points, and small
// solid PNG images written into a per-test folder.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Scene.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace widgettest
{

class WidgetFixture : public testsupport::DirectorFixture
{
protected:
  static constexpr float kViewWidth = 960.0f;
  static constexpr float kViewHeight = 640.0f;

  WidgetFixture() : bundle("BUNDLE_DIR", folder.path("")) {}

  void SetUp() override
  {
    DirectorFixture::SetUp();
    engine::FileUtils::destroyShared();
    engine::FileUtilsApple::installShared();
    attachView(kViewWidth, kViewHeight);
    scene = engine::Scene::make();
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    director->applyProjection(engine::Director::Flat2D);
  }

  // Widgets owed to the pool go before the Director and its renderer.
  void TearDown() override
  {
    pool.drain();
    DirectorFixture::TearDown();
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  // One touch phase at a scene point, delivered through the view at the next frame.
  void touchAt(std::intptr_t id, float x, float y, platform::uikit::TouchPhase phase)
  {
    platform::uikit::pushScriptedTouch({id, x, kViewHeight - y, phase});
    director->runFrameWithStep(0.0f);
  }
  void press(float x, float y) { touchAt(1, x, y, platform::uikit::TouchPhase::Began); }
  void move(float x, float y) { touchAt(1, x, y, platform::uikit::TouchPhase::Moved); }
  void release(float x, float y) { touchAt(1, x, y, platform::uikit::TouchPhase::Ended); }
  void tap(float x, float y)
  {
    press(x, y);
    release(x, y);
  }

  // A solid RGBA PNG of the given size in this test's folder; its full path.
  std::string imageFile(const std::string& name, std::int32_t width, std::int32_t height,
                        std::vector<unsigned char> rgba = {255, 255, 255, 255})
  {
    std::vector<unsigned char> texels;
    for (std::int32_t i = 0; i < width * height; ++i)
      texels.insert(texels.end(), rgba.begin(), rgba.end());
    const std::string path = folder.path(name + ".png");
    EXPECT_TRUE(testsupport::writePngFile(path, texels, width, height));
    return path;
  }

  engine::DeferredReleasePool pool{"widget test"};
  testsupport::TempFolder folder{"widgets"};
  testsupport::ScopedEnv bundle;
  engine::Scene* scene = nullptr;
};

} // namespace widgettest
