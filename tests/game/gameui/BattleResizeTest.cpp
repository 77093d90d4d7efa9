// The battle screen when the window changes size in the middle of a battle: the view hears the new size
// as the window system tells it, the program chooses the design resolution for the new shape, and the
// frames run on. The panels the battle screen places in code (the scenario panel and the scores under
// it, the event log below them, the terrain panel below the log, the combat analysis beside its units)
// and the texts of the top bar, laid out again for the new size after they were filled, must then stand
// where a battle opened at the new size puts them, inside the window, the terrain panel clear of the
// event log and of the selected unit's turn buttons.
#include "tests/game/gameui/CombatAnalysisRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/device/GLViewImpl.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Sprite.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/MapSpriteButton.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/shell/StartUp.h"

#include <SDL.h>
#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gameuitest
{
namespace
{

struct ResizeStep
{
  int fromWidth;
  int fromHeight;
  int toWidth;
  int toHeight;
};

std::string resizeStepName(const ::testing::TestParamInfo<ResizeStep>& info)
{
  const ResizeStep& s = info.param;
  return std::to_string(s.fromWidth) + "x" + std::to_string(s.fromHeight) + "To" + std::to_string(s.toWidth) +
         "x" + std::to_string(s.toHeight);
}

// Each changes the shape of the window, and so the design resolution and the visible area: 4:3 to
// 16:9 (wider, as tall), 16:9 to 16:10 (narrower and taller) and 16:10 to a small 4:3 window.
const ResizeStep kResizeSteps[] = {{1024, 768, 1920, 1080}, {1920, 1080, 1280, 800}, {1280, 800, 800, 600}};

// The panels the battle screen places in code: the scenario panel and the scores under it, the event
// log (or its folded tab) below them, the terrain panel (or its tab) below the log, the analysis's panels.
const char* const kResizePlacedPanels[] = {"panelGeneral",        "panelVictoryPoints", "panelEventLog",
                                           "panelEventLogHidden", "panelTerrain",       "panelTerrainHidden",
                                           "panelAttacker",       "panelDefender"};

// The top bar's texts: laid out by the overlay's layout when it opens, still empty, and again for each
// new size once they hold their texts.
const char* const kResizeTopBarTexts[] = {"scenarioTitle", "turnLabel"};

// A turn label's text, the same in every battle of the test (the battle screen leaves the label empty).
constexpr const char* kResizeTurnText = "Turn 1";

// Where the map camera stands and how far it is zoomed.
struct ResizeCameraPlace
{
  engine::Vector2F position;
  float scaleX;
  float scaleY;
};

// Where each shown placed panel stands, by name.
using ResizePlacement = std::map<std::string, layoutcheck::Box>;

class BattleResize : public AnalysisRig, public ::testing::WithParamInterface<ResizeStep>
{
protected:
  void SetUp() override
  {
    const ResizeStep& step = GetParam();
    stageWidth = step.fromWidth;
    stageHeight = step.fromHeight;
    std::ifstream in(std::string(TARVEL_BUNDLE_DIR) + "/data/start.json");
    std::stringstream text;
    text << in.rdbuf();
    startUp.Parse(text.str().c_str());
    ASSERT_FALSE(startUp.HasParseError());
    const core::DesignRatio ratio = core::chooseDesignRatio(
        &startUp, static_cast<float>(step.fromWidth) / static_cast<float>(step.fromHeight));
    stageDesign = engine::Extent2F(ratio.designWidth, ratio.designHeight);
    stagePolicy = engine::ResolutionPolicy::Contain;
    AnalysisRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    // The program's answer to a size change: the design resolution of the start-up file nearest the
    // window's new shape, all of it shown.
    sizeListener = director->readEventDispatcher()->addCustomListener(
        engine::GLViewImpl::kFrameSizeChangedEvent,
        [this](engine::EventCustom*) { core::followFrameShape(&startUp, *director->readView()); });
    sizeListener->addReference();
  }

  void TearDown() override
  {
    if (sizeListener != nullptr)
    {
      director->readEventDispatcher()->dropListener(sizeListener);
      sizeListener->dropReference();
      sizeListener = nullptr;
    }
    AnalysisRig::TearDown();
  }

  // The window resized by the window system: the view is told its new size as the window system tells
  // a view with a window, and follows it at once.
  void resizeWindow(int width, int height)
  {
    auto* view = dynamic_cast<engine::GLViewImpl*>(director->readView());
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->readEngineView(), nullptr);
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    event.window.data1 = width;
    event.window.data2 = height;
    view->readEngineView()->handleEvent(event);
    ASSERT_EQ(view->readFrameSize().width, static_cast<float>(width));
    ASSERT_EQ(view->readFrameSize().height, static_cast<float>(height));
  }

  // The ridge under way: the battery selected with its turn buttons beside it, the analysis of its shot
  // at the British line shown. The analysis's panels stand beside their units, wherever the map shows
  // them: a camera given, the map is shown from there first.
  void playRidgeToTheShot(const std::optional<ResizeCameraPlace>& cameraAt = std::nullopt)
  {
    core::GameServices& g = game();
    ASSERT_TRUE(g.startScenario(core::testing::RIDGE));
    loop(2);
    engine::ui::Text* turn = menuui::findNamedText(overlayRoot(), "turnLabel");
    ASSERT_NE(turn, nullptr);
    turn->replaceText(kResizeTurnText);
    g.camera.applyCameras();
    loop(1);
    ASSERT_NO_FATAL_FAILURE(closeObjectivesByCommand());
    // The battery's guns walk out to their places, the British line comes into their reach.
    loop(40);
    standOn(core::testing::BRITISH_LINE, 8);
    // The line formed in column, which the rules count against it under fire: the analysis has a panel
    // to place beside it too.
    auto* defence = static_cast<components::NapoleonicDefenceComponent*>(
        g.store.getComponent(core::testing::BRITISH_LINE, components::NapoleonicDefence));
    ASSERT_NE(defence, nullptr);
    defence->formation = components::NapoleonicFormation::Column;
    loop(2);
    if (cameraAt)
    {
      mapCamera->assignScaleXY(cameraAt->scaleX, cameraAt->scaleY);
      mapCamera->assignPosition(cameraAt->position);
      loop(2);
    }
    const std::shared_ptr<orders::PossibleOrder> shot =
        listed(core::testing::BATTERY, orders::RangedAttack, core::testing::BRITISH_LINE);
    ASSERT_NE(shot, nullptr);
    loop(2);
    ASSERT_EQ(mapTurnButtons().size(), 2u) << "the battery's turn buttons are shown";
    ASSERT_EQ(faults(), "") << "the battery selected";
    ASSERT_NE(screen.combatAnalysis(), nullptr);
    ASSERT_TRUE(screen.combatAnalysis()->show(shot));
    loop(2);
    ASSERT_TRUE(shown("panelAttacker"));
    ASSERT_TRUE(shown("panelDefender"));
    ASSERT_TRUE(shown("panelEventLog"));
    ASSERT_TRUE(shown("panelTerrain"));
    engine::ui::Text* title = menuui::findNamedText(overlayRoot(), "scenarioTitle");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(title->currentText(), "") << "the scenario's title shown";
  }

  ResizePlacement placement()
  {
    ResizePlacement boxes;
    for (const auto& names : {std::span<const char* const>(kResizePlacedPanels),
                              std::span<const char* const>(kResizeTopBarTexts)})
    {
      for (const char* name : names)
      {
        if (shown(name))
        {
          boxes[name] = layoutcheck::boxOf(menuui::findTextByName(overlayRoot(), name));
        }
      }
    }
    return boxes;
  }

  // What stands wrong on the screen as it is: a placed panel outside the window, the terrain panel over
  // the event log or over a turn button, the analysis's panels over anything else.
  std::string faults()
  {
    std::string found;
    const layoutcheck::Box window = layoutcheck::boxOf(overlayRoot());
    const engine::Extent2F visible = director->readVisibleSize();
    if (std::abs(window.right - window.left - visible.width) > 0.5f ||
        std::abs(window.top - window.bottom - visible.height) > 0.5f)
    {
      found += "the overlay " + window.text() + " does not fill the visible area\n";
    }
    const ResizePlacement boxes = placement();
    for (const auto& [name, box] : boxes)
    {
      if (!box.inside(window))
      {
        found += name + " " + box.text() + " runs out of the window " + window.text() + "\n";
      }
    }
    // The top bar's texts stand in the bar, a line's height centred in it.
    const layoutcheck::Box bar = layoutcheck::boxOf(menuui::findTextByName(overlayRoot(), "topBar"));
    for (const char* name : kResizeTopBarTexts)
    {
      const auto text = boxes.find(name);
      if (text == boxes.end())
      {
        continue;
      }
      const float middle = (text->second.top + text->second.bottom) / 2.0f;
      if (!text->second.inside(bar) || std::abs(middle - (bar.top + bar.bottom) / 2.0f) > 1.0f)
      {
        found += std::string(name) + " " + text->second.text() + " does not stand centred in the top bar " +
                 bar.text() + "\n";
      }
    }
    const auto terrain = boxes.find("panelTerrain");
    const auto log = boxes.find("panelEventLog");
    if (terrain != boxes.end() && log != boxes.end() && terrain->second.overlaps(log->second))
    {
      found += "the terrain panel " + terrain->second.text() + " covers the event log " + log->second.text() +
               "\n";
    }
    if (terrain != boxes.end())
    {
      for (const auto& [name, box] : mapTurnButtons())
      {
        if (terrain->second.overlaps(box))
        {
          found +=
              "the terrain panel " + terrain->second.text() + " covers the " + name + " " + box.text() + "\n";
        }
      }
    }
    for (const std::string& fault : layoutcheck::checkFloatingPanels(
             overlayRoot(), {"panelAttacker", "panelDefender"},
             {"spriteCombatAnalysisLeftArrow", "spriteCombatAnalysisRightArrow"}))
    {
      found += fault + "\n";
    }
    return found;
  }

  // The start-up file's design resolutions.
  rapidjson::Document startUp;
  engine::EventListenerCustom* sizeListener = nullptr;
};

TEST_P(BattleResize, ThePanelsPlacedInCodeFollowASizeChangeInBattle)
{
  const ResizeStep& step = GetParam();
  playRidgeToTheShot();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_EQ(faults(), "") << "the shot analysed, before the size change";

  resizeWindow(step.toWidth, step.toHeight);
  ASSERT_FALSE(HasFatalFailure());
  loop(3);
  const core::DesignRatio ratio =
      core::chooseDesignRatio(&startUp, static_cast<float>(step.toWidth) / static_cast<float>(step.toHeight));
  ASSERT_EQ(director->readVisibleSize().width, ratio.designWidth);
  ASSERT_EQ(director->readVisibleSize().height, ratio.designHeight);
  EXPECT_EQ(faults(), "") << "the shot analysed, after the size change";
  const ResizePlacement followed = placement();
  // Where the map camera stands now (the map kept its centre in the new view).
  const ResizeCameraPlace cameraAfter{mapCamera->readPosition(), mapCamera->readScaleX(),
                                      mapCamera->readScaleY()};
  // The analysis put away: the battery's turn buttons show again beside it on the map.
  ASSERT_TRUE(game().commands.runText("combatCancel();"));
  loop(2);
  ASSERT_EQ(mapTurnButtons().size(), 2u) << "the battery's turn buttons are shown";
  EXPECT_EQ(faults(), "") << "the analysis put away, after the size change";

  // The same battle opened afresh in the window of the new size, played to the same point with the map
  // shown from the same place.
  game().closeGame();
  loop(2);
  playRidgeToTheShot(cameraAfter);
  ASSERT_FALSE(HasFatalFailure());
  const ResizePlacement opened = placement();
  for (const auto& [name, box] : opened)
  {
    SCOPED_TRACE(name);
    const auto at = followed.find(name);
    ASSERT_NE(at, followed.end()) << "shown in the battle opened at the new size, not after the size change";
    EXPECT_NEAR(at->second.left, box.left, 1.0f) << at->second.text() << " against " << box.text();
    EXPECT_NEAR(at->second.bottom, box.bottom, 1.0f) << at->second.text() << " against " << box.text();
    EXPECT_NEAR(at->second.right, box.right, 1.0f) << at->second.text() << " against " << box.text();
    EXPECT_NEAR(at->second.top, box.top, 1.0f) << at->second.text() << " against " << box.text();
  }
  for (const auto& [name, box] : followed)
  {
    EXPECT_TRUE(opened.contains(name))
        << name << " " << box.text() << " shown after the size change, not in the battle opened at that size";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, BattleResize, ::testing::ValuesIn(kResizeSteps), resizeStepName);

} // namespace
} // namespace gameuitest
