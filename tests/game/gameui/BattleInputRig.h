// The battle map as the player meets it, without its panels: the ridge skirmish on the composition
// root, a running scene whose battle layer is the map root drawn by the orthographic map camera, the
// input handler over them with the root's camera handler, the pinch adapter on the headless view,
// the key handler and a sound manager on a recording device. Input arrives as the platform layer's
// scripted touches, wheel turns, pointer moves, pinches and keys, and every frame is a real frame of
// the Director's loop. The battle screen is a probe that passes the camera forwards on as the
// screen does and records taps and hovers.
#pragma once

#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/InputHandler.h"
#include "game/gameui/Multitouch.h"
#include "game/menuui/KeyHandler.h"
#include "game/shell/GameRoot.h"
#include "game/sound/SoundManager.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TouchInput.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/sound/RecordingSoundDevice.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace gameuitest
{

// The battle screen as the input handler reaches it.
class ScreenProbe final : public gameui::InGameUI
{
public:
  struct Tap
  {
    bool moved;
    bool fromMouse;
    float x;
    float y;
  };

  void update(float dt) override
  {
    (void)dt;
    ++frames;
    if (camera != nullptr)
      camera->update();
  }
  void tapMap(bool moved, bool fromMouse, float x, float y) override
  {
    taps.push_back({moved, fromMouse, x, y});
  }
  void hoverMap(const engine::Vector2F& point) override { hovers.push_back(point); }
  void clampCameraPosition(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport) override
  {
    camera->clampPixelPosition(zoomedPosition, viewport);
  }
  void cameraMoved(const engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport) override
  {
    camera->setCentreFromPixel(zoomedPosition, viewport);
  }
  void cameraPositionForZoom(engine::Vector2F& zoomedPosition, const engine::Extent2F& viewport,
                             const engine::Vector2F& scenePoint, const engine::Vector2F& mapPoint) override
  {
    camera->anchorZoomFocus(zoomedPosition, viewport, scenePoint, mapPoint);
  }
  float minimumZoom(const engine::Extent2F& viewport) override { return camera->minimumZoom(viewport); }

  gameui::CameraHandler* camera = nullptr;
  int frames = 0;
  std::vector<Tap> taps;
  std::vector<engine::Vector2F> hovers;
};

class BattleInputRig : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  // A small window, so that the small ridge map leaves room to pan and zoom.
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 320;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    ASSERT_TRUE(searched);
    openStage(kWidth, kHeight, "battle input test");
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(kWidth, kHeight));
    view->assignDesignResolution(kWidth, kHeight, engine::ResolutionPolicy::Stretch);
    director->assignView(view);
    // Nothing left over from another test's scripted input.
    platform::uikit::takeTouchReports();
    platform::uikit::takeWheelReports();
    platform::uikit::takePointerReports();
    platform::uikit::takePinchReports();
    platform::uikit::takeKeyReports();

    keys.emplace();
    core::GameRootOptions options;
    options.inGameUI = &screen;
    options.keyHandler = &*keys;
    root.emplace(config, std::move(options));
    ASSERT_TRUE(root->isBuilt());
    core::GameServices& g = game();
    sounds.emplace(config, g.commands, std::make_unique<soundtest::RecordingSoundDevice>(soundRecord));
    g.camera.setSoundManager(&*sounds);
    screen.camera = &g.camera;
    ASSERT_TRUE(g.startScenario(core::testing::RIDGE));

    scene = engine::Scene::make();
    scene->addReference();
    layer = engine::Layer::make();
    layer->addReference();
    scene->attachChild(layer);
    mapCamera = engine::Camera::makeOrthographic(kWidth, kHeight, -1024.0f, 1024.0f);
    mapCamera->addReference();
    mapCamera->assignCameraFlag(gameui::InputHandler::MAP_CAMERA_MASK);
    scene->attachChild(mapCamera);

    input.emplace(*layer, screen, g.windows, g.speed, g.session, *mapCamera, *layer, g.achievements, config,
                  g.mod, false);
    pinch.emplace(*input);
    g.camera.setInputHandler(&*input);
    g.camera.setWorldGrid(&g.world()->gridGeometry());
    director->stackScene(scene);
    frame();
    g.camera.applyCameras();
    frame();
  }

  void TearDown() override
  {
    if (director == nullptr)
      return;
    if (root && root->isBuilt())
    {
      game().camera.setInputHandler(nullptr);
      game().camera.setSoundManager(nullptr);
    }
    pinch.reset();
    input.reset();
    for (engine::Ref* made : std::initializer_list<engine::Ref*>{mapCamera, layer, scene})
      if (made != nullptr)
        made->dropReference();
    if (root && root->isBuilt())
      game().closeGame();
    sounds.reset();
    root.reset();
    keys.reset();
    closeStage();
  }

  core::GameServices& game() { return root->game(); }
  gameui::CameraHandler& camera() { return game().camera; }

  // One frame of the loop: input, the scheduler (the input handler's step), drawing.
  void frame() { director->runFrameWithStep(1.0f / 60.0f); }
  void frames(int count)
  {
    for (int i = 0; i < count; ++i)
      frame();
  }

  // Scene points (y up) as the host reports them (view pixels, y down).
  static float hostY(float sceneY) { return static_cast<float>(kHeight) - sceneY; }
  void touch(platform::uikit::TouchPhase phase, float x, float y)
  {
    // A press comes after the screen has shown what it presses: what was just shown takes no touch.
    if (phase == platform::uikit::TouchPhase::Began)
    {
      frame();
      frame();
    }
    platform::uikit::pushScriptedTouch({1, x, hostY(y), phase});
    frame();
  }
  void click(float x, float y)
  {
    touch(platform::uikit::TouchPhase::Began, x, y);
    touch(platform::uikit::TouchPhase::Ended, x, y);
  }
  void drag(float fromX, float fromY, float toX, float toY)
  {
    touch(platform::uikit::TouchPhase::Began, fromX, fromY);
    touch(platform::uikit::TouchPhase::Moved, toX, toY);
    touch(platform::uikit::TouchPhase::Ended, toX, toY);
  }
  // Wheel notches as the host counts them (positive: away from the user) at a scene point.
  void wheel(float x, float y, float notches, int turns = 1)
  {
    for (int i = 0; i < turns; ++i)
      platform::uikit::pushScriptedWheel({x, hostY(y), 0.0f, notches});
    frame();
  }
  void pinchAt(float x, float y, float scale)
  {
    platform::uikit::pushScriptedPinch({x, hostY(y), scale});
    frame();
  }

  float zoom() const { return input->currentZoom(); }
  // The view centre (map units) that the map camera shows now.
  engine::Vector2F shownCentre()
  {
    const engine::Extent2F viewport = director->readView()->viewportArea().size;
    const engine::Vector2F zoomed(mapCamera->readPositionX() / mapCamera->readScaleX(),
                                  mapCamera->readPositionY() / mapCamera->readScaleY());
    return game().camera.pixelToCentre(zoomed, viewport);
  }
  engine::Vector2F viewInMap()
  {
    return game().camera.viewSizeInMap(director->readView()->viewportArea().size);
  }
  engine::Vector2F cameraPosition() const
  {
    return engine::Vector2F(mapCamera->readPositionX(), mapCamera->readPositionY());
  }

  std::optional<menuui::KeyHandler> keys;
  ScreenProbe screen;
  std::optional<core::GameRoot> root;
  std::shared_ptr<soundtest::DeviceRecord> soundRecord = std::make_shared<soundtest::DeviceRecord>();
  std::optional<sound::SoundManager> sounds;
  engine::Scene* scene = nullptr;
  engine::Layer* layer = nullptr;
  engine::Camera* mapCamera = nullptr;
  std::optional<gameui::InputHandler> input;
  std::optional<gameui::Multitouch> pinch;
};

} // namespace gameuitest
