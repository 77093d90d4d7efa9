// The battle screen with its overlay, and an input handler over the map as the program has it: the map
// root inside a battle layer drawn by the map camera, so clicks reach the map through the platform
// layer's scripted touches as a player's do.
#pragma once

#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/Button.h"
#include "game/menuui/ControlLookup.h"
#include "game/gameui/InputHandler.h"

#include <initializer_list>
#include <optional>

namespace gameuitest
{

class MapInputRig : public BattleScreenRig
{
protected:
  // The ridge started, its objectives and the battle window's greeting closed by clicks as a player
  // closes them: the French phasing in play, the overlay on top, the map's camera placed.
  void startRidgeGreetingsClosed()
  {
    startRidge();
    if (game().windows.isWindowOpen("objectives"))
    {
      clickControl("objectives", "continueButton");
      frames_(2);
    }
    ASSERT_FALSE(game().windows.isWindowOpen("objectives"));
    engine::ui::Button* message = menuui::findNamedButton(overlayRoot(), "messagePanel");
    ASSERT_NE(message, nullptr);
    if (message->readVisibility())
    {
      clickControl("map-overlay", "messagePanel");
    }
    ASSERT_FALSE(message->readVisibility());
    game().camera.applyCameras();
    frames_(1);
  }

  void SetUp() override
  {
    BattleScreenRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    battleLayer = engine::Layer::make();
    battleLayer->addReference();
    mapRoot->addReference();
    mapRoot->detachFromParent();
    battleLayer->attachChild(mapRoot);
    mapRoot->dropReference();
    gameScene->attachChildAtDepth(battleLayer, -1);
    // The map is drawn in the view's pixels, as the program's map camera draws it.
    const engine::Extent2F mapExtent = director->readView()->viewportArea().size;
    mapCamera = engine::Camera::makeOrthographic(mapExtent.width, mapExtent.height, -1024.0f, 1024.0f);
    mapCamera->addReference();
    mapCamera->assignCameraFlag(gameui::InputHandler::MAP_CAMERA_MASK);
    gameScene->attachChild(mapCamera);
    core::GameServices& g = game();
    input.emplace(*battleLayer, screen, g.windows, g.speed, g.session, *mapCamera, *battleLayer,
                  g.achievements, config, g.mod, false);
    g.camera.setInputHandler(&*input);
  }

  void TearDown() override
  {
    if (root != nullptr && root->isBuilt())
    {
      game().camera.setInputHandler(nullptr);
    }
    input.reset();
    for (engine::Ref* made : std::initializer_list<engine::Ref*>{mapCamera, battleLayer})
    {
      if (made != nullptr)
      {
        made->dropReference();
      }
    }
    BattleScreenRig::TearDown();
  }

  // The mouse resting at a scene point (y up) with no button held, as the host reports it; one frame.
  void hoverAt(float x, float y)
  {
    platform::uikit::pushScriptedPointer({x, kHeight - y});
    frames_(1);
  }

  engine::Layer* battleLayer = nullptr;
  engine::Camera* mapCamera = nullptr;
  std::optional<gameui::InputHandler> input;
};

} // namespace gameuitest
