// The layout check over the battle screen and every bundled window, at the window sizes 1024 x 768,
// 1280 x 800, 1280 x 720 and 1920 x 1080: the design resolution is the one the program takes for that
// window (the nearest aspect of data/start.json, shown whole), the windows are opened through the window
// manager with their controllers and filled as a player meets them (a saved army listed and played, the
// computer's army picked, a scenario chosen), and each laid-out window must keep its visible texts inside
// its panels and the window, its captions inside their buttons, and its texts, buttons and check boxes
// apart; the new-game window's scenario list shows its rows whole from its top, also with the last
// scenario picked.
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/device/GLViewImpl.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/menuui/ControlLookup.h"
#include "game/shell/StartUp.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/ChooseArmyBuilderScenarioController.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "game/wincontrollers/EditArmyController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"

#include "engine/widgets/ListView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace wincontrollerstest
{
namespace
{

using battletest::ComputerBattle;

const std::string kLayoutRidge = "data/scenarios/pack-skirmishes/ridge/state.json";
const std::string kLayoutDie = "12345";
const std::string kLayoutArmySpec = "napoleonic/french-corps";
// The player's saved army the army-builder windows are filled with, and the computer's.
const std::string kLayoutPlayerArmy = "layout-army";
const std::string kLayoutPlayerSpec = "napoleonic/british-division";

struct LayoutWindowSize
{
  int width;
  int height;
};
constexpr LayoutWindowSize kLayoutSizes[] = {{1024, 768}, {1280, 800}, {1280, 720}, {1920, 1080}};

class WindowLayout : public GameWindowsRig
{
protected:
  // The view of a window of that size, with the design resolution the program chooses for it.
  void useWindowSize(const LayoutWindowSize& size)
  {
    windows->closeAllWindows();
    frame();
    frame();
    engine::GLView* view = engine::GLViewImpl::makeHeadless(
        engine::Extent2F(static_cast<float>(size.width), static_cast<float>(size.height)));
    ASSERT_NE(view, nullptr);
    const core::StartUpFile start = core::readStartUpFile();
    ASSERT_TRUE(start.read);
    const core::DesignRatio ratio = core::chooseDesignRatio(
        &start.document, static_cast<float>(size.width) / static_cast<float>(size.height));
    view->assignDesignResolution(ratio.designWidth, ratio.designHeight, engine::ResolutionPolicy::Contain);
    director->assignView(view);
    director->adoptDesignResolution();
    director->applyProjection(engine::Director::Flat2D);
    label = std::to_string(size.width) + "x" + std::to_string(size.height);
  }

  // The check's faults of the open window, each line naming the window and the size.
  std::vector<std::string> faultsOf(const std::string& window)
  {
    std::vector<std::string> found;
    wincontrollers::WindowController* controller = windows->findController(window);
    if (controller == nullptr || controller->rootNode() == nullptr)
    {
      found.push_back(window + " at " + label + ": did not open");
      return found;
    }
    // The window fills the visible area of the design resolution.
    const engine::Extent2F visible = director->readVisibleSize();
    const engine::Extent2F root = controller->rootNode()->readContentExtent();
    if (root.width != visible.width || root.height != visible.height)
    {
      found.push_back(window + " at " + label + ": the window is " + std::to_string(root.width) + "x" +
                      std::to_string(root.height) + ", not the visible area");
    }
    for (const std::string& fault : layoutcheck::checkLayout(controller->rootNode()))
    {
      found.push_back(window + " at " + label + ": " + fault);
    }
    return found;
  }

  static std::vector<std::string> bundledWindows()
  {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(TARVEL_BUNDLE_DIR) + "/ui-src"))
    {
      const std::string name = entry.path().stem().string();
      // The window manager's own test window and the battle screen, which the battle's test checks.
      if (entry.path().extension() == ".csd" && name != "testwindow" && name != "map-overlay")
      {
        names.push_back(name);
      }
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Fills the open window with what a player has chosen before it opens; false for a window that opens
  // filled by itself.
  bool fillAsPlayed(const std::string& window)
  {
    wincontrollers::WindowController* controller = windows->findController(window);
    const std::string ridge = kLayoutRidge.substr(5);
    if (auto* ai = dynamic_cast<wincontrollers::ChooseAIArmyController*>(controller))
    {
      // The player's army given, then the second nation picked: its armies listed, the first nation's
      // row still there to go back to.
      ai->setPlayerArmy(kLayoutPlayerArmy);
      ai->selectNation(1);
      return true;
    }
    if (auto* types = dynamic_cast<wincontrollers::ChooseArmyBuilderScenarioController*>(controller))
    {
      types->setArmies(kLayoutPlayerArmy, kLayoutArmySpec);
      return true;
    }
    if (auto* maps = dynamic_cast<wincontrollers::ChooseMapController*>(controller))
    {
      maps->setup(kLayoutPlayerArmy, kLayoutArmySpec, "meeting");
      return true;
    }
    if (auto* briefing = dynamic_cast<wincontrollers::ScenarioBriefingController*>(controller))
    {
      briefing->setScenario(ridge, nullptr, 1, false);
      return true;
    }
    if (auto* difficulty = dynamic_cast<wincontrollers::ChooseDifficultyController*>(controller))
    {
      difficulty->setScenario(ridge, nullptr);
      return true;
    }
    return false;
  }

  // The computer's army window: every nation row lies inside its list, and the highlight covers the
  // picked nation's row (a row drawn half above the list can be neither read nor picked again).
  std::vector<std::string> nationRowFaults()
  {
    std::vector<std::string> found;
    wincontrollers::WindowController* controller = windows->findController("choose-ai-army");
    engine::Node* list =
        controller != nullptr ? menuui::findTextByName(controller->rootNode(), "nationScrollView") : nullptr;
    engine::Node* highlight = list != nullptr ? menuui::findTextByName(list, "nationSelectedImage") : nullptr;
    if (list == nullptr || highlight == nullptr)
    {
      return {"choose-ai-army at " + label + ": no nation list"};
    }
    const auto boxOf = [](engine::Node* node)
    {
      const engine::Vector2F low = node->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
      const engine::Extent2F size = node->readContentExtent();
      return layoutcheck::Box{low.x, low.y, low.x + size.width, low.y + size.height};
    };
    const layoutcheck::Box listBox = boxOf(list);
    std::vector<engine::Node*> rows;
    std::vector<engine::Node*> pending{list};
    while (!pending.empty())
    {
      engine::Node* node = pending.back();
      pending.pop_back();
      if (node->readName() == "nationSelectedLabel")
      {
        rows.push_back(node);
      }
      for (engine::Node* child : node->readChildren())
      {
        pending.push_back(child);
      }
    }
    if (rows.size() < 2)
    {
      found.push_back("choose-ai-army at " + label + ": " + std::to_string(rows.size()) + " nation rows");
    }
    bool covered = false;
    for (engine::Node* row : rows)
    {
      const layoutcheck::Box rowBox = boxOf(row);
      if (!rowBox.inside(listBox))
      {
        found.push_back("choose-ai-army at " + label + ": a nation row " + rowBox.text() +
                        " leaves its list " + listBox.text());
      }
      const layoutcheck::Box band = boxOf(highlight);
      covered = covered || (band.bottom <= rowBox.bottom + 1.0f && band.top >= rowBox.top - 1.0f &&
                            band.inside(listBox));
    }
    if (!covered)
    {
      found.push_back("choose-ai-army at " + label + ": the highlight " + boxOf(highlight).text() +
                      " covers no nation row");
    }
    return found;
  }

  // The new-game window's scenario list: its rows start at the list's top (no empty band above the
  // first), and every row the list shows is whole, also after the player picks the last scenario.
  std::vector<std::string> scenarioRowFaults()
  {
    std::vector<std::string> found;
    wincontrollers::WindowController* controller = windows->findController("new-game");
    auto* list = controller != nullptr ? dynamic_cast<engine::ui::ListView*>(
                                             menuui::findTextByName(controller->rootNode(), "scenarioList"))
                                       : nullptr;
    if (list == nullptr || list->allItems().size() < 2)
    {
      return {"new-game at " + label + ": no scenario list"};
    }
    const auto check = [&](const std::string& when)
    {
      const layoutcheck::Box listBox = layoutcheck::boxOf(list);
      const layoutcheck::Box first = layoutcheck::boxOf(list->allItems().front());
      if (std::abs(first.top - listBox.top) > 1.0f)
      {
        found.push_back("new-game at " + label + " " + when + ": the first row " + first.text() +
                        " does not start at the list's top " + listBox.text());
      }
      for (engine::ui::Widget* row : list->allItems())
      {
        const layoutcheck::Box box = layoutcheck::boxOf(row);
        if (box.overlaps(listBox) && !box.inside(listBox))
        {
          found.push_back("new-game at " + label + " " + when + ": the row " + box.text() +
                          " is cut by the list " + listBox.text());
        }
      }
    };
    check("as it opens");
    engine::ui::Widget* last = list->allItems().back();
    const engine::Vector2F middle = last->mapLocalToWorld(
        engine::Vector2F(last->readContentExtent().width / 2, last->readContentExtent().height / 2));
    tapAt(middle.x, middle.y);
    frame();
    frame();
    check("with the last scenario picked");
    return found;
  }

  std::string label;
};

TEST_F(WindowLayout, EveryBundledWindowKeepsItsTextsAndButtonsInPlaceAtEachWindowSize)
{
  ComputerBattle& game = newBattle();
  ASSERT_TRUE(game.start(kLayoutRidge, kLayoutDie));
  // A saved army, so that the armies list has a row and the army-builder windows an army to show.
  const armies::ArmySpec* playerSpec = game.game().armySpecs.getSpec(kLayoutPlayerSpec);
  ASSERT_NE(playerSpec, nullptr);
  ASSERT_TRUE(armies::ArmySpecChoice(*playerSpec, kLayoutPlayerArmy, 200).save());
  std::vector<std::string> faults;
  for (const LayoutWindowSize& size : kLayoutSizes)
  {
    useWindowSize(size);
    for (const std::string& window : bundledWindows())
    {
      windows->showWindow(window);
      frame();
      frame();
      if (fillAsPlayed(window))
      {
        frame();
        frame();
      }
      // Nobody is logged in on the test's machine: the lobby hands over to its log-in window at once.
      const std::string shown =
          window == "multiplayer" && !windows->isWindowOpen(window) ? "multiplayer-login" : window;
      std::vector<std::string> found = faultsOf(shown);
      if (window == "new-game")
      {
        const std::vector<std::string> rows = scenarioRowFaults();
        found.insert(found.end(), rows.begin(), rows.end());
      }
      if (window == "choose-ai-army")
      {
        const std::vector<std::string> rows = nationRowFaults();
        found.insert(found.end(), rows.begin(), rows.end());
      }
      faults.insert(faults.end(), found.begin(), found.end());
      // The army editor as a player meets it: showing an army, its rows laid out under their titles.
      if (window == "edit-army")
      {
        const armies::ArmySpec* spec = game.game().armySpecs.getSpec(kLayoutArmySpec);
        auto* editor = dynamic_cast<wincontrollers::EditArmyController*>(windows->findController(window));
        ASSERT_NE(spec, nullptr);
        ASSERT_NE(editor, nullptr);
        editor->startNewArmy(*spec, 40);
        frame();
        found = faultsOf(window);
        faults.insert(faults.end(), found.begin(), found.end());
      }
      windows->closeWindow(shown);
      frame();
      frame();
    }
  }
  std::string all;
  for (const std::string& line : faults)
  {
    all += line + "\n";
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

TEST_F(WindowLayout, TheBattleScreenKeepsItsTextsAndButtonsInPlaceAtEachWindowSize)
{
  std::vector<std::string> faults;
  for (const LayoutWindowSize& size : kLayoutSizes)
  {
    ComputerBattle& game = newBattle();
    useWindowSize(size);
    ASSERT_TRUE(game.start(kLayoutRidge, kLayoutDie));
    frame();
    frame();
    ASSERT_TRUE(windows->isWindowOpen("map-overlay"));
    std::vector<std::string> found = faultsOf("map-overlay");
    faults.insert(faults.end(), found.begin(), found.end());
  }
  std::string all;
  for (const std::string& line : faults)
  {
    all += line + "\n";
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults:\n" << all;
}

} // namespace
} // namespace wincontrollerstest
