// The combat analysis tests' rig: the battle screen with its overlay window on the composition root,
// and an input handler over the map as the program has it (the map root under a battle layer drawn by
// the map camera). Clicks arrive as the platform layer's scripted touches and every frame is a frame
// of the Director's loop; pictures are drawn through the scene's cameras.
#pragma once

#include "tests/game/gameui/MapInputRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/scene/Camera.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Text.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ComponentType.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/InputHandler.h"
#include "game/gameui/MapSpriteButton.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/Hex.h"
#include "tests/support/FrameCapture.h"

#include <gtest/gtest.h>

#include <cmath>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace gameuitest
{

inline constexpr uint32_t kAnalysisNoUnit = 0xFFFFFFFF;

// The battle screen with its overlay, and an input handler over the map as the program has it: the map
// root under a battle layer drawn by the map camera.
class AnalysisRig : public MapInputRig
{
protected:
  // Every row icon the panels asked for is on the icon sheets.
  void TearDown() override
  {
    for (const std::string& line : log.warnings())
    {
      EXPECT_EQ(line.find("Missing modifier icon"), std::string::npos) << line;
    }
    MapInputRig::TearDown();
  }

  // Frames as the program runs them: input, the input handler's step (the simulation and the screen),
  // drawing.
  void loop(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      director->runFrameWithStep(kFrame);
    }
  }
  void press(float x, float y)
  {
    // The player presses what the screen has shown: what was just shown takes no touch before that.
    loop(2);
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Began});
    loop(1);
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, platform::uikit::TouchPhase::Ended});
    loop(1);
  }
  // Where the hex's centre shows now; the view first moves there when it is off screen or under the
  // overlay's bars.
  engine::Vector2F viewPointOf(int32_t hex)
  {
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    const engine::Extent2F& size = game().mod.hexSize();
    engine::Vector2F point(centre.x * size.width, centre.y * size.height);
    input->mapToView(point);
    if (point.x < 200 || point.y < 150 || point.x >= kWidth - 200 || point.y >= kHeight - 150)
    {
      game().camera.startPan(static_cast<int32_t>(game().players.localSide()), centre);
      loop(90);
      point = engine::Vector2F(centre.x * size.width, centre.y * size.height);
      input->mapToView(point);
    }
    return point;
  }
  void clickHex(int32_t hex)
  {
    const engine::Vector2F at = viewPointOf(hex);
    press(at.x, at.y);
  }
  void clickOverlay(const std::string& control)
  {
    engine::Node* node = menuui::findTextByName(overlayRoot(), control);
    ASSERT_NE(node, nullptr) << control;
    ASSERT_TRUE(node->readVisibility()) << control;
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    press(middle.x, middle.y);
  }
  bool shown(const std::string& control)
  {
    engine::Node* node = menuui::findTextByName(overlayRoot(), control);
    return node != nullptr && node->readVisibility();
  }

  // The shown turn buttons the facing view draws on the map, each by name with its box in the overlay's
  // points.
  std::vector<std::pair<std::string, layoutcheck::Box>> mapTurnButtons()
  {
    std::vector<std::pair<std::string, layoutcheck::Box>> buttons;
    gameui::FacingView* view = screen.facingView();
    if (view == nullptr)
    {
      return buttons;
    }
    const std::pair<const char*, gameui::MapSpriteButton*> each[] = {
        {"map turn button \"<\"", view->leftButton()}, {"map turn button \">\"", view->rightButton()}};
    for (const auto& [name, button] : each)
    {
      const engine::Sprite* sprite = button != nullptr ? button->sprite() : nullptr;
      if (sprite == nullptr || !sprite->readVisibility() || sprite->readParent() == nullptr ||
          !sprite->readParent()->readVisibility())
      {
        continue;
      }
      const engine::Box2F box = sprite->readBoundingBox();
      engine::Vector2F a = box.origin;
      engine::Vector2F b(box.origin.x + box.size.width, box.origin.y + box.size.height);
      game().camera.worldToScreen(a);
      game().camera.worldToScreen(b);
      buttons.emplace_back(name, layoutcheck::Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                                                  std::max(a.y, b.y)});
    }
    return buttons;
  }

  // The objectives window closed by its continue command (a click at a scene point is a pixel only at
  // the rig's own size).
  void closeObjectivesByCommand()
  {
    core::GameServices& g = game();
    if (g.windows.findController("objectives") != nullptr)
    {
      ASSERT_TRUE(g.commands.runText("objectivesContinue();"));
      loop(2);
    }
    ASSERT_EQ(g.windows.findController("objectives"), nullptr);
  }

  // The scenario started, its objectives closed, the view on the local side's camera.
  void startBattle(const std::string& scenario)
  {
    core::GameServices& g = game();
    ASSERT_TRUE(g.startScenario(scenario));
    loop(2);
    g.camera.applyCameras();
    loop(1);
    if (g.windows.findController("objectives") != nullptr)
    {
      clickOverlayIn("objectives", "continueButton");
    }
    ASSERT_EQ(g.windows.findController("objectives"), nullptr);
    ASSERT_TRUE(screen.combatAnalysis() != nullptr || screen.combatAnalysisPanel() != nullptr)
        << "the overlay has the analysis panels or the analysis text panel";
  }
  // The ridge with the British line moved into the battery's reach.
  void startRidgeBattle()
  {
    startBattle(core::testing::RIDGE);
    if (HasFatalFailure())
    {
      return;
    }
    // The battery's guns walk out to their places first.
    loop(40);
    standOn(core::testing::BRITISH_LINE, 8);
    loop(2);
  }
  void clickOverlayIn(const std::string& window, const std::string& control)
  {
    engine::Node* node = menuui::findTextByName(game().windows.findController(window)->rootNode(), control);
    ASSERT_NE(node, nullptr) << control;
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    press(middle.x, middle.y);
  }

  void standOn(uint32_t unit, int32_t hex)
  {
    auto* position =
        static_cast<components::PositionComponent*>(game().store.getComponent(unit, components::Position));
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    position->position = engine::Vector3F(centre.x, centre.y, position->position.z);
    game().positions.invalidateOccupancy();
    // Every side sees the whole map.
    for (const auto& [id, component] : game().store.componentMap(components::Side))
    {
      auto& side = static_cast<components::SideComponent&>(*component);
      std::fill(side.visibleHexes.begin(), side.visibleHexes.end(), true);
    }
  }
  // The first unit (by id) made from the named blueprint.
  uint32_t unitOf(const std::string& blueprint)
  {
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      const components::Blueprint* named = gameui::namedBlueprintOf(game().store, id);
      if (named != nullptr && named->name() == blueprint)
      {
        return id;
      }
    }
    ADD_FAILURE() << "no unit of " << blueprint;
    return kAnalysisNoUnit;
  }
  // An empty hex next to the unit's.
  int32_t besideOf(uint32_t unit)
  {
    const staticmodel::Hex* at = game().positions.hexOfEntity(unit);
    for (int32_t i = 0; at != nullptr && i < game().world()->hexCount(); ++i)
    {
      if (at->distanceTo(game().world()->hexAt(i)) == 1 &&
          !game().positions.anyEntityInHexWith(i, components::componentBit(components::Selectable)))
      {
        return i;
      }
    }
    ADD_FAILURE() << "no free hex beside " << unit;
    return -1;
  }
  // The unit selected, and its listed order of that type at the target; null when none.
  std::shared_ptr<orders::PossibleOrder> listed(uint32_t unit, int32_t type, uint32_t target)
  {
    screen.selectEntity(unit, false, false);
    for (const auto& entry : screen.possibleOrders()->orders())
    {
      if (entry->order->type() == type && gameui::CombatAnalysis::attackTarget(*entry->order) == target)
      {
        return entry;
      }
    }
    ADD_FAILURE() << "unit " << unit << " has no order of type " << type << " at " << target;
    return nullptr;
  }
  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }
  int64_t selection() { return screen.possibleOrders()->selectedEntity(); }
  std::vector<std::string> dispatched()
  {
    std::vector<std::string> lines;
    for (const std::string& line : log.at(LOG_LEVEL_INFO))
    {
      if (line.rfind("Dispatched an order", 0) == 0)
      {
        lines.push_back(line);
      }
    }
    return lines;
  }
  bool analysisShown() { return screen.shownAttack() != nullptr; }
  // The game scene as its cameras draw it (the map through the map camera, the overlay over it),
  // written as a picture.
  testsupport::Frame scenePicture(const std::string& name)
  {
    testsupport::Frame frame;
    engine::CaptureScreenCallbackCommand capture;
    testsupport::captureInto(capture, frame, 1000);
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0.08f, 0.12f, 0.18f, 1.0f), 1.0f, 0, -10000);
    gameScene->renderAllCameras(renderer, engine::Matrix4F(), nullptr);
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    testsupport::writePicture(name, frame.pixels, frame.width, frame.height);
    return frame;
  }
  // The ridge's hill the program's first turn draws the battery up to: two columns on from where it
  // stands, in its row; -1 if the map has none.
  int32_t batteryHill()
  {
    const engine::Vector2F start = game().world()->hexAt(hexOf(core::testing::BATTERY))->getPosition();
    for (int32_t i = 0; i < game().world()->hexCount(); ++i)
    {
      const engine::Vector2F at = game().world()->hexAt(i)->getPosition();
      if (std::abs(at.y - start.y) < 0.01f && std::abs(at.x - start.x - 2.3094f) < 0.01f)
      {
        return i;
      }
    }
    return -1;
  }
  // The battery selected and the British line clicked once.
  void clickBatteryThenEnemy()
  {
    clickHex(hexOf(core::testing::BATTERY));
    ASSERT_EQ(selection(), core::testing::BATTERY);
    clickHex(hexOf(core::testing::BRITISH_LINE));
  }
};

} // namespace gameuitest
