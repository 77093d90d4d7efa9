// The mouse resting over the battle screen, in the frame loop with the platform layer's scripted pointer
// moves and clicks: the overlay's button under the pointer lights up and shows its tool tip, which goes
// when the pointer leaves; a control over the map keeps the pointer from the map beneath it, and a
// panel over the map keeps the click from it; a lit button whose window closes, or that its window drops, is
// let go safely; and the action points follow a move the moment it is given by clicks.
#include "tests/game/gameui/MapInputRig.h"

#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/Text.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/SideComponent.h"
#include "game/gameui/ActionPointsView.h"
#include "game/gameui/PathArrow.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace gameuitest
{
namespace
{

using core::testing::FRENCH;
using core::testing::FRENCH_LINE;
constexpr uint32_t HUSSARS = 11;
constexpr uint32_t FRENCH_GENERAL = 13;

class PointerHover : public MapInputRig
{
protected:
  // The ridge started and its greeting closed: the French phasing in play, the overlay on top.
  void startPlaying() { startRidgeGreetingsClosed(); }

  void select(uint32_t id)
  {
    ASSERT_TRUE(game().commands.runText("selectEntity(" + std::to_string(id) + ");"));
    frames_(1);
  }

  // The middle of a control, as a scene point.
  static engine::Vector2F middleOf(engine::Node& node)
  {
    const engine::Extent2F size = node.readContentExtent();
    return node.mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
  }

  // Where the hex's centre shows in the window now.
  engine::Vector2F viewPointOf(int32_t hex)
  {
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    engine::Vector2F point(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
    input->mapToView(point);
    return point;
  }

  wincontrollers::TooltipCollection& overlayTips()
  {
    wincontrollers::WindowController* overlay = game().windows.findController("map-overlay");
    EXPECT_NE(overlay, nullptr);
    EXPECT_NE(overlay->tooltips, nullptr);
    return *overlay->tooltips;
  }

  engine::ui::Button* overlayButton(const std::string& name)
  {
    return menuui::findNamedButton(overlayRoot(), name);
  }

  // Whether the button's normal image draws with the brightening program.
  bool lit(engine::ui::Button& button)
  {
    engine::Sprite* image = button.normalRenderer();
    const engine::backend::ProgramState* state = image != nullptr ? image->readProgramState() : nullptr;
    return state != nullptr &&
           state->readProgram() == shaders->getProgram(z2d::utils::ShaderManager::kBrighten);
  }

  // A map point clear of every overlay control (the middle of the map area, between the bars).
  engine::Vector2F openMapPoint() { return engine::Vector2F(kWidth / 2.0f, kHeight / 2.0f); }
};

// The general's join button carries its tool tip "Join Unit": the pointer resting on it shows the
// tip on the window's tool-tip label over its background, next to the pointer, and lights the button;
// the pointer moving off it takes both away.
TEST_F(PointerHover, TheButtonUnderThePointerShowsItsToolTipAndLightsUpUntilThePointerLeaves)
{
  startPlaying();
  game().store.addComponent(std::make_unique<components::ChildLinksComponent>(), FRENCH_LINE);
  select(FRENCH_GENERAL);
  engine::ui::Button* join = overlayButton("unitJoinButton0");
  ASSERT_NE(join, nullptr);
  ASSERT_TRUE(join->readVisibility());
  ASSERT_TRUE(join->readEnabled());
  wincontrollers::TooltipCollection& tips = overlayTips();
  ASSERT_EQ(tips.tooltipOf(join), "Join Unit");
  ASSERT_NE(tips.label(), nullptr);
  ASSERT_NE(tips.background(), nullptr);
  EXPECT_EQ(tips.label()->currentText(), "");
  EXPECT_FALSE(tips.background()->readVisibility());
  EXPECT_FALSE(lit(*join));

  const engine::Vector2F over = middleOf(*join);
  hoverAt(over.x, over.y);
  EXPECT_EQ(tips.label()->currentText(), "Join Unit");
  EXPECT_TRUE(tips.label()->readVisibility());
  EXPECT_TRUE(tips.background()->readVisibility());
  // One label height below the pointer's line, kept inside the window.
  const engine::Extent2F size = tips.label()->readContentExtent();
  const float width = overlayRoot()->readContentExtent().width;
  EXPECT_FLOAT_EQ(tips.label()->readPositionX(),
                  std::rint(std::min(width - size.width / 2, std::rint(std::max(over.x, size.width / 2)))));
  EXPECT_FLOAT_EQ(tips.label()->readPositionY(), std::rint(std::max(over.y - size.height, size.height / 2)));
  EXPECT_FLOAT_EQ(tips.background()->readContentExtent().width, size.width + 8.0f);
  EXPECT_EQ(game().windows.hoveredButton(), join);
  EXPECT_TRUE(lit(*join));
  picture("pointer-hover-join-tooltip");

  // Resting further along the same button leaves the label where it was.
  const float labelX = tips.label()->readPositionX();
  hoverAt(over.x + 3.0f, over.y);
  EXPECT_EQ(tips.label()->readPositionX(), labelX);
  EXPECT_EQ(tips.label()->currentText(), "Join Unit");

  // Off the button, over the open map: no tip, no light.
  const engine::Vector2F away = openMapPoint();
  hoverAt(away.x, away.y);
  EXPECT_EQ(tips.label()->currentText(), "");
  EXPECT_FALSE(tips.background()->readVisibility());
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  EXPECT_FALSE(lit(*join));
  picture("pointer-hover-left");

  // A hidden button is passed over: neither its tip nor its light comes back.
  join->assignVisibility(false);
  hoverAt(over.x, over.y);
  EXPECT_EQ(tips.label()->currentText(), "");
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
}

// The general joined by a click on his join button, the pointer resting there: the button hides with
// the selection, and its light and its tip go with it at the next frame, the pointer not moved.
TEST_F(PointerHover, ALitButtonHiddenUnderTheRestingPointerTakesItsTipAndLightAlong)
{
  startPlaying();
  select(FRENCH_GENERAL);
  engine::ui::Button* join = overlayButton("unitJoinButton0");
  ASSERT_NE(join, nullptr);
  ASSERT_TRUE(join->readVisibility());
  wincontrollers::TooltipCollection& tips = overlayTips();
  const engine::Vector2F over = middleOf(*join);
  hoverAt(over.x, over.y);
  ASSERT_EQ(tips.label()->currentText(), "Join Unit");
  ASSERT_TRUE(lit(*join));

  ASSERT_TRUE(game().commands.runText("selectEntity(4294967295);"));
  frames_(1);
  ASSERT_FALSE(join->readVisibility() && join->readParent() != nullptr &&
               join->readParent()->readVisibility())
      << "the join button hides with nothing selected";
  EXPECT_EQ(tips.label()->currentText(), "") << "the hidden button's tip stays over the bar";
  EXPECT_FALSE(tips.background()->readVisibility());
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  EXPECT_FALSE(lit(*join));
}

// The line's weapons are named by the pointer, not on a strip over the map: resting on a weapon's button
// shows its name one label height below the pointer, and the name strip at the map's bottom left, which
// covered the player's units there, stays hidden.
TEST_F(PointerHover, AWeaponsNameShowsByThePointerRestingOnItsButton)
{
  startPlaying();
  select(FRENCH_LINE);
  wincontrollers::TooltipCollection& tips = overlayTips();
  ASSERT_NE(tips.label(), nullptr);
  for (const char* strip : {"weaponInfoLabel", "weaponInfoBackground"})
  {
    engine::Node* node = menuui::findTextByName(overlayRoot(), strip);
    ASSERT_NE(node, nullptr) << strip;
    EXPECT_FALSE(node->readVisibility()) << strip;
  }
  for (const auto& [name, weapon] :
       {std::pair<const char*, const char*>{"weaponButton0", "Smoothbore Musket"},
        std::pair<const char*, const char*>{"weaponButton1", "Bayonet"}})
  {
    SCOPED_TRACE(name);
    engine::ui::Button* button = overlayButton(name);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->readVisibility());
    const engine::Vector2F over = middleOf(*button);
    hoverAt(over.x, over.y);
    EXPECT_EQ(tips.label()->currentText(), weapon);
    EXPECT_TRUE(tips.background()->readVisibility());
    const engine::Vector2F at = tips.label()->mapLocalToWorld(engine::Vector2F(
        tips.label()->readContentExtent().width / 2, tips.label()->readContentExtent().height / 2));
    EXPECT_NEAR(at.y,
                std::max(over.y - tips.label()->readContentExtent().height,
                         tips.label()->readContentExtent().height / 2),
                1.0f);
    EXPECT_LT(std::abs(at.x - over.x), tips.label()->readContentExtent().width / 2 + 1.0f);
    picture(std::string("pointer-hover-") + name);
    hoverAt(openMapPoint().x, openMapPoint().y);
  }
}

// Two enabled buttons under the pointer: only the one on top is lit, and leaving them leaves neither lit.
TEST_F(PointerHover, OfOverlappingButtonsOnlyTheTopOneLightsAndNoneStaysLitAfter)
{
  startPlaying();
  game().store.addComponent(std::make_unique<components::ChildLinksComponent>(), FRENCH_LINE);
  select(FRENCH_GENERAL);
  engine::ui::Button* join = overlayButton("unitJoinButton0");
  engine::ui::Button* menu = overlayButton("mainMenuButton");
  ASSERT_NE(join, nullptr);
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(join->readVisibility() && join->readEnabled());
  ASSERT_TRUE(menu->readVisibility() && menu->readEnabled());
  const engine::Vector2F over = middleOf(*join);
  const engine::Vector2F from = middleOf(*menu);
  menu->assignPositionXY(menu->readPositionX() + over.x - from.x, menu->readPositionY() + over.y - from.y);

  hoverAt(over.x, over.y);
  engine::ui::Button* top = game().windows.hoveredButton();
  ASSERT_TRUE(top == join || top == menu);
  engine::ui::Button* beneath = top == join ? menu : join;
  EXPECT_TRUE(lit(*top));
  EXPECT_FALSE(lit(*beneath));

  const engine::Vector2F away = openMapPoint();
  hoverAt(away.x, away.y);
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  EXPECT_FALSE(lit(*join));
  EXPECT_FALSE(lit(*menu));
}

// With the hussars selected, resting on one of their move destinations draws the path arrow there;
// the same point under an overlay button is the button's, and the map beneath is not hovered.
// The ridge opens with no set-up stage, so nobody is told to deploy: the map starts clear. A script's
// message stands on the battle window (no warning of a missing window) until a click puts it away; a
// later message brings the panel back.
TEST_F(PointerHover, TheScriptsMessageShowsOnTheBattleWindowUntilItIsClicked)
{
  startRidge();
  if (game().windows.isWindowOpen("objectives"))
  {
    clickControl("objectives", "continueButton");
    frames_(2);
  }
  engine::ui::Button* message = menuui::findNamedButton(overlayRoot(), "messagePanel");
  ASSERT_NE(message, nullptr);
  EXPECT_FALSE(message->readVisibility());
  engine::ui::Text* text = menuui::findNamedText(overlayRoot(), "messageText");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->currentText(), "");
  for (const char* said : {"Reserves arrive.", "The bridge is down."})
  {
    ASSERT_TRUE(game().commands.runText(std::string("setControlText(\"map-overlay\", \"messageText\", \"") +
                                        said + "\"); showControl(\"map-overlay\", \"messagePanel\");"));
    EXPECT_TRUE(message->readVisibility());
    EXPECT_EQ(text->currentText(), said);
    clickControl("map-overlay", "messagePanel");
    EXPECT_FALSE(message->readVisibility());
  }
}

TEST_F(PointerHover, AControlOverTheMapKeepsThePointerFromTheMapBeneath)
{
  startPlaying();
  select(HUSSARS);
  const engine::Vector2F inside = openMapPoint();
  // A move destination in the open part of the window.
  int32_t destination = -1;
  engine::Vector2F at;
  for (const auto& [hex, entry] : screen.targetOrders())
  {
    const engine::Vector2F p = viewPointOf(hex);
    if (entry->order->type() == orders::Move && std::fabs(p.x - inside.x) < kWidth * 0.3f &&
        std::fabs(p.y - inside.y) < kHeight * 0.25f)
    {
      destination = hex;
      at = p;
      break;
    }
  }
  ASSERT_GE(destination, 0) << "the hussars may move within the open map";
  gameui::PathArrow* arrow = screen.pathArrow();
  ASSERT_NE(arrow, nullptr);
  hoverAt(at.x, at.y);
  EXPECT_FALSE(arrow->pieces().empty()) << "the map sees the pointer over the open map";
  // Straight from the destination onto a button: the path goes with the pointer.
  engine::ui::Button* endTurn = overlayButton("endTurnButton");
  ASSERT_NE(endTurn, nullptr);
  ASSERT_TRUE(endTurn->readVisibility());
  const engine::Vector2F onButton = middleOf(*endTurn);
  hoverAt(onButton.x, onButton.y);
  ASSERT_EQ(game().windows.hoveredButton(), endTurn);
  EXPECT_TRUE(arrow->pieces().empty()) << "no path is left on the map under a button";
  hoverAt(at.x, at.y);
  ASSERT_FALSE(arrow->pieces().empty());
  const engine::Vector2F own = viewPointOf(game().positions.hexIndexOfEntity(HUSSARS));
  hoverAt(own.x, own.y);
  EXPECT_TRUE(arrow->pieces().empty());

  // The menu button moved over the destination.
  engine::ui::Button* menu = overlayButton("mainMenuButton");
  ASSERT_NE(menu, nullptr);
  ASSERT_TRUE(menu->readVisibility());
  engine::Node* parent = menu->readParent();
  ASSERT_NE(parent, nullptr);
  const engine::Vector2F to = parent->mapWorldToLocal(at);
  const engine::Vector2F from = parent->mapWorldToLocal(middleOf(*menu));
  menu->assignPositionXY(menu->readPositionX() + to.x - from.x, menu->readPositionY() + to.y - from.y);
  frames_(1);
  hoverAt(at.x, at.y);
  EXPECT_EQ(game().windows.hoveredButton(), menu);
  EXPECT_TRUE(arrow->pieces().empty()) << "the button took the pointer";
  picture("pointer-hover-button-over-map");

  // Hidden, the button lets the pointer through again.
  menu->assignVisibility(false);
  hoverAt(at.x, at.y);
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  EXPECT_FALSE(arrow->pieces().empty());
}

// A click on a panel of the heads-up display is the panel's, whatever the panel is drawn with: the
// terrain panel (a layout coloured by its backdrop, showing the hussars' hex) laid over a hex the
// selected hussars may ride to takes the click there, and no order is given; the hussars stay selected
// where they are. With the panel put away, the same click moves them.
TEST_F(PointerHover, AClickOnTheTerrainPanelOverAHexGivesNoOrder)
{
  startPlaying();
  core::GameServices& g = game();
  const int32_t start = g.positions.hexIndexOfEntity(HUSSARS);
  const engine::Vector2F unit = viewPointOf(start);
  clickAt(unit.x, unit.y);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), HUSSARS);
  engine::Node* panel = menuui::findTextByName(overlayRoot(), "panelTerrain");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->readVisibility()) << "the panel shows the clicked hex";
  int32_t destination = -1;
  for (const auto& [hex, entry] : screen.targetOrders())
  {
    const engine::Vector2F p = viewPointOf(hex);
    if (entry->order->type() == orders::Move && p.x > kWidth * 0.25f && p.x < kWidth * 0.75f &&
        p.y > kHeight * 0.25f && p.y < kHeight * 0.75f)
    {
      destination = hex;
      break;
    }
  }
  ASSERT_GE(destination, 0) << "the hussars may ride within the open map";
  const engine::Vector2F there = viewPointOf(destination);
  engine::Node* parent = panel->readParent();
  ASSERT_NE(parent, nullptr);
  const engine::Vector2F to = parent->mapWorldToLocal(there);
  const engine::Vector2F from = parent->mapWorldToLocal(middleOf(*panel));
  panel->assignPositionXY(panel->readPositionX() + to.x - from.x, panel->readPositionY() + to.y - from.y);
  frames_(1);
  const auto dispatched = [this]
  {
    const std::vector<std::string> lines = log.at(LOG_LEVEL_INFO);
    return std::count_if(lines.begin(), lines.end(),
                         [](const std::string& line) { return line.rfind("Dispatched an order", 0) == 0; });
  };
  const auto before = dispatched();
  clickAt(there.x, there.y);
  frames_(30);
  picture("pointer-hover-terrain-panel-over-map");
  EXPECT_EQ(dispatched(), before) << "the click went through the panel to the map";
  EXPECT_EQ(g.positions.hexIndexOfEntity(HUSSARS), start);
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), HUSSARS);

  panel->assignVisibility(false);
  clickAt(there.x, there.y);
  EXPECT_EQ(dispatched(), before + 1) << "the hex under the panel is no move destination";
}

// The greeting's continue button lit under the pointer, and its window then closed by a command (as a
// script or a key closes it): the manager lets the button go with the window, and later moves and
// windows never reach the freed button (the sanitizers watch).
TEST_F(PointerHover, ALitButtonWhoseWindowACommandClosesIsLetGo)
{
  startRidge();
  ASSERT_TRUE(game().windows.isWindowOpen("objectives"));
  wincontrollers::WindowController* objectives = game().windows.findController("objectives");
  engine::ui::Button* cont = menuui::findNamedButton(objectives->rootNode(), "continueButton");
  ASSERT_NE(cont, nullptr);
  const engine::Vector2F over = middleOf(*cont);
  hoverAt(over.x, over.y);
  ASSERT_EQ(game().windows.hoveredButton(), cont);
  EXPECT_TRUE(lit(*cont));

  ASSERT_TRUE(game().commands.runText("closeCurrentWindow();"));
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  frames_(3);
  ASSERT_FALSE(game().windows.isWindowOpen("objectives"));
  hoverAt(over.x, over.y);
  hoverAt(over.x + 40.0f, over.y + 40.0f);
  game().windows.showWindow("objectives");
  frames_(2);
}

// A lit button that its window drops from the tree (rows built anew) and that nothing else holds: the
// manager keeps it alive until it lets it go, so the next move makes it plain without touching freed
// memory.
TEST_F(PointerHover, ALitButtonDroppedByItsWindowStaysSafeUntilLetGo)
{
  startPlaying();
  engine::ui::Button* row = engine::ui::Button::makeWithImages("core-ingame/button-join.png", "", "", 1);
  ASSERT_NE(row, nullptr);
  overlayRoot()->attachChild(row);
  row->assignPositionXY(kWidth / 2.0f, kHeight / 2.0f);
  frames_(1);
  const engine::Vector2F over = middleOf(*row);
  hoverAt(over.x, over.y);
  ASSERT_EQ(game().windows.hoveredButton(), row);
  EXPECT_TRUE(lit(*row));
  row->detachFromParent();
  frames_(2);
  hoverAt(over.x + 1.0f, over.y);
  EXPECT_EQ(game().windows.hoveredButton(), nullptr);
  game().windows.showWindow("objectives");
  frames_(2);
}

// Orders spend action points: a move given by two clicks takes its point off the battle screen's
// icons on the frame it is given, while the hussars are still on their way.
TEST_F(PointerHover, TheActionPointsShowTheMovesCostAsSoonAsTheMoveIsGiven)
{
  startPlaying();
  core::GameServices& g = game();
  // A budget for the French as a scenario gives one: five points, two of them carried.
  const uint32_t holder = g.store.createEntity();
  auto allegiance = std::make_unique<components::AllegianceComponent>();
  allegiance->side = FRENCH;
  allegiance->sideSpec =
      static_cast<components::SideComponent*>(g.store.getComponent(FRENCH, components::Side))->sideSpec;
  g.store.addComponent(std::move(allegiance), holder);
  auto budget = std::make_unique<components::ActionPointsComponent>();
  budget->side = FRENCH;
  budget->available = 5;
  budget->perTurn = 3;
  budget->deduction = 1;
  components::ActionPointsComponent& points = *budget;
  g.store.addComponent(std::move(budget), holder);
  g.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  frames_(1);
  gameui::ActionPointsView* view = screen.actionPointsView();
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(view->icons().size(), 7u);
  auto shownIcons = [&]
  {
    std::pair<int, int> silverGold{0, 0};
    for (engine::ui::ImageView* icon : view->icons())
    {
      if (icon->readVisibility())
      {
        (icon->imageName() == gameui::ActionPointsView::kCarriedFrame ? silverGold.first
                                                                      : silverGold.second) += 1;
      }
    }
    return silverGold;
  };
  ASSERT_EQ(shownIcons(), std::make_pair(2, 3));

  const int32_t start = g.positions.hexIndexOfEntity(HUSSARS);
  const engine::Vector2F unit = viewPointOf(start);
  clickAt(unit.x, unit.y);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), HUSSARS);
  int32_t destination = -1;
  for (const auto& [hex, entry] : screen.targetOrders())
  {
    const engine::Vector2F p = viewPointOf(hex);
    if (entry->order->type() == orders::Move && p.x > kWidth * 0.2f && p.x < kWidth * 0.8f &&
        p.y > kHeight * 0.25f && p.y < kHeight * 0.75f &&
        game().world()->hexAt(start)->distanceTo(game().world()->hexAt(hex)) >= 2)
    {
      destination = hex;
      break;
    }
  }
  ASSERT_GE(destination, 0);
  const engine::Vector2F there = viewPointOf(destination);
  clickAt(there.x, there.y);
  ASSERT_EQ(points.available, 4u) << "the move was given and paid";
  ASSERT_NE(g.positions.hexIndexOfEntity(HUSSARS), destination) << "still on the way";
  EXPECT_EQ(shownIcons(), std::make_pair(2, 2));
  picture("pointer-hover-action-points-after-move");
}

} // namespace
} // namespace gameuitest
