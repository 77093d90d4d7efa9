// Shared pieces of the widget tests: a Director on the recording device with a headless 960 x 640
// view and a running scene, touches delivered through the platform's view at scene points, and small
// solid PNG images written into a per-test folder.
#pragma once

#include "engine/device/FileUtilsApple.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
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

  // One touch phase at a scene point, delivered through the view at the next frame. A press comes
  // after the screen has shown what the test put on it, as a player's does: widgets take no touch
  // before they have been on screen.
  void touchAt(std::intptr_t id, float x, float y, platform::uikit::TouchPhase phase)
  {
    if (phase == platform::uikit::TouchPhase::Began)
      showScreen();
    platform::uikit::pushScriptedTouch({id, x, kViewHeight - y, phase});
    director->runFrameWithStep(0.0f);
  }
  // Draws the frames after which what is on stage takes touches.
  void showScreen()
  {
    director->runFrameWithStep(0.0f);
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

// A widget fixture with a bitmap font of one 20 x 24 glyph "A" on a 64 x 64 sheet; font caches are
// emptied after each test.
class BitmapFontWidgetFixture : public WidgetFixture
{
protected:
  void TearDown() override
  {
    engine::BMFontConfiguration::purgeCache();
    engine::FontAtlasRegistry::purgeAll();
    WidgetFixture::TearDown();
  }

  std::string bitmapFont()
  {
    imageFile("sheet", 64, 64);
    const std::string path = folder.path("tiny.fnt");
    std::ofstream out(path);
    out << "info face=\"Tiny\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 aa=1 "
           "padding=0,0,0,0 spacing=1,1\n"
           "common lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1 packed=0\n"
           "page id=0 file=\"sheet.png\"\n"
           "chars count=1\n"
           "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n";
    return path;
  }
};

} // namespace widgettest
