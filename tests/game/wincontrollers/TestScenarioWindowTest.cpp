// The tester's scenario window as a tester meets it: folders walked by taps (never above data/), a
// scenario file chosen, its sides cycled between a human and the computer's levels, and play starting
// it with those sides; files that cannot be read show only their path, and a start that fails brings
// the window back in its first state with a message.
#include "engine/foundation/FileUtils.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/components/SideComponent.h"
#include "game/shell/Session.h"
#include "game/wincontrollers/TestScenarioController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

class TestScenarioWindowTest : public wincontrollerstest::GameWindowsRig
{
protected:
  wincontrollers::TestScenarioController* window()
  {
    return dynamic_cast<wincontrollers::TestScenarioController*>(windows->findController("test-scenario"));
  }
  static std::vector<std::string> rowsOf(engine::ui::ListView* list)
  {
    std::vector<std::string> rows;
    if (list != nullptr)
    {
      for (engine::ui::Widget* item : list->allItems())
      {
        rows.push_back(dynamic_cast<engine::ui::Text*>(item)->currentText());
      }
    }
    return rows;
  }
  std::vector<std::string> files() { return rowsOf(window()->files()); }
  std::vector<std::string> details() { return rowsOf(window()->detailRows()); }
  // A tap on the row of that text, after the list has laid its rows out.
  void tapRow(engine::ui::ListView* list, const std::string& text)
  {
    ASSERT_NE(list, nullptr);
    frame();
    for (engine::ui::Widget* item : list->allItems())
    {
      if (dynamic_cast<engine::ui::Text*>(item)->currentText() == text)
      {
        const engine::Extent2F size = item->readContentExtent();
        const engine::Vector2F middle =
            item->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
        tapAt(middle.x, middle.y);
        return;
      }
    }
    FAIL() << "no row " << text;
  }
  void tapFile(const std::string& text) { tapRow(window()->files(), text); }
  void tapDetail(const std::string& text) { tapRow(window()->detailRows(), text); }
  void tapNode(engine::Node* node)
  {
    ASSERT_NE(node, nullptr);
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  uint32_t difficultyOfSide(uint32_t side)
  {
    const auto* component = static_cast<const components::SideComponent*>(
        battle->game().store.getComponent(side, components::Side));
    return component != nullptr ? component->aiDifficulty : 99;
  }

  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
};

// Up from the test folder to data/, down to the skirmishes, the ridge chosen; the computer's side
// goes from Standard through Hard, the player's stays human; play starts the ridge with those sides.
TEST_F(TestScenarioWindowTest, AScenarioFoundByWalkingTheFoldersStartsWithTheSidesCycledByTaps)
{
  ComputerBattle& game = newBattle();
  const std::string data = std::string(TARVEL_BUNDLE_DIR) + "/data/";
  open("test-scenario");
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->folder(), data + "scenarios-test/");
  EXPECT_EQ(files(), std::vector<std::string>{".."});
  EXPECT_TRUE(details().empty());
  EXPECT_FALSE(window()->play()->readVisibility());

  tapFile("..");
  EXPECT_EQ(window()->folder(), data);
  // At the data root there is no way up.
  const std::vector<std::string> atRoot = files();
  EXPECT_EQ(std::count(atRoot.begin(), atRoot.end(), ".."), 0);
  tapFile("scenarios/");
  EXPECT_EQ(files(),
            (std::vector<std::string>{"..", "campaign-danube/", "pack-battles/", "pack-skirmishes/"}));
  tapFile("pack-skirmishes/");
  EXPECT_EQ(files(),
            (std::vector<std::string>{"..", "depot/state.json", "orchard/state.json", "outpost/state.json",
                                      "ridge/state.json"}));
  tapFile("ridge/state.json");
  EXPECT_EQ(window()->chosenScenario(), "data/scenarios/pack-skirmishes/ridge/state.json");
  EXPECT_EQ(details(), (std::vector<std::string>{"Scenario: data/scenarios/pack-skirmishes/ridge/state.json",
                                                 "Side 0 'fr' ", "Side 1 'br' Standard AI"}));
  EXPECT_TRUE(window()->play()->readVisibility());

  // Four taps go round: Hard, human, Casual, Standard.
  const char* round[] = {"Side 1 'br' Hard AI", "Side 1 'br' ", "Side 1 'br' Casual AI",
                         "Side 1 'br' Standard AI"};
  for (const char* next : round)
  {
    tapDetail(details()[2]);
    EXPECT_EQ(details()[2], next);
  }
  tapDetail(details()[2]);
  EXPECT_EQ(details()[2], "Side 1 'br' Hard AI");
  // The scenario row does nothing.
  tapDetail(details()[0]);
  EXPECT_EQ(details()[1], "Side 0 'fr' ");
  picture("test-scenario");

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapNode(window()->play());
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_FALSE(windows->isWindowOpen("test-scenario"));
  EXPECT_EQ(game.game().session.gamePath(), "data/scenarios/pack-skirmishes/ridge/state.json");
  EXPECT_EQ(game.game().session.campaignUid(), "");
  EXPECT_FALSE(game.game().players.isAISide(0));
  EXPECT_TRUE(game.game().players.isAISide(1));
  EXPECT_EQ(difficultyOfSide(1), 2u);
}

// A campaign's scenario starts under the campaign's uid; the back button closes only this window.
TEST_F(TestScenarioWindowTest, ACampaignScenarioStartsUnderItsCampaignAndBackClosesOnlyThisWindow)
{
  ComputerBattle& game = newBattle();
  open("start-menu");
  open("test-scenario");
  tapFile("..");
  tapFile("scenarios/");
  tapFile("campaign-danube/");
  tapFile("crossing/state.json");
  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapNode(window()->play());
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_EQ(game.game().session.campaignUid(), "danube");

  newBattle();
  open("start-menu");
  open("test-scenario");
  ASSERT_NE(window(), nullptr);
  engine::Node* back = nullptr;
  for (engine::Node* child : window()->rootNode()->readChildren())
  {
    if (auto* button = dynamic_cast<engine::ui::Button*>(child);
        button != nullptr && button->currentCaption() == "Back")
    {
      back = button;
    }
  }
  tapNode(back);
  frame();
  EXPECT_FALSE(windows->isWindowOpen("test-scenario"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

// In a test folder of the tester's own: sub-folders with two state files give a row each, a folder
// with none gives its own row and leads into it; a damaged file shows only its path, and its start
// fails: the window opens again in the test folder, with a message.
TEST_F(TestScenarioWindowTest, DamagedFilesShowOnlyTheirPathAndAFailedStartReopensTheWindow)
{
  ComputerBattle& game = newBattle();
  testsupport::TempFolder bundle{"test-scenario-bundle"};
  bundle.writeFile("data/scenarios-test/pair/state-b.json", "{}");
  bundle.writeFile("data/scenarios-test/pair/state-a.json", "{}");
  bundle.writeFile("data/scenarios-test/pair/notes.txt", "x");
  bundle.writeFile("data/scenarios-test/other/world.json", "{}");
  bundle.writeFile("data/scenarios-test/other/inner/state.json", "{}");
  bundle.writeFile("data/scenarios-test/broken/state.json", "{\"title\": \"Cut\", \"entities\": [0, {");
  bundle.writeFile("data/scenarios-test/loose-state.json", "{}");
  bundle.makeFolder("data/scenarios-test/.hidden");
  testsupport::ScopedEnv otherBundle{"BUNDLE_DIR", bundle.path()};
  // The game flow finds the tester's files too, so that the damaged one is read and refused.
  std::vector<std::string> folders = searchFolders();
  folders.push_back(bundle.path());
  engine::FileUtils::shared()->assignSearchDirectories(folders);

  open("test-scenario");
  EXPECT_EQ(files(), (std::vector<std::string>{"..", "broken/state.json", "other/", "pair/state-a.json",
                                               "pair/state-b.json"}));
  tapFile("other/");
  EXPECT_EQ(window()->folder(), bundle.path() + "data/scenarios-test/other/");
  EXPECT_EQ(files(), (std::vector<std::string>{"..", "inner/state.json"}));
  tapFile("..");
  EXPECT_EQ(window()->folder(), bundle.path() + "data/scenarios-test/");

  testsupport::LogLines log;
  tapFile("broken/state.json");
  EXPECT_EQ(details(), std::vector<std::string>{"Scenario: data/scenarios-test/broken/state.json"});
  EXPECT_TRUE(window()->play()->readVisibility());
  EXPECT_FALSE(log.warnings().empty());
  // Changing folder empties the details and hides play.
  tapFile("..");
  EXPECT_TRUE(details().empty());
  EXPECT_FALSE(window()->play()->readVisibility());
  tapFile("scenarios-test/");
  tapFile("broken/state.json");
  picture("test-scenario-damaged");

  tapNode(window()->play());
  frame();
  frame();
  EXPECT_EQ(game.game().session.world(), nullptr);
  ASSERT_TRUE(windows->isWindowOpen("test-scenario"));
  ASSERT_NE(window(), nullptr);
  EXPECT_EQ(window()->folder(), bundle.path() + "data/scenarios-test/");
  EXPECT_TRUE(details().empty());
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "The scenario could not be started: its files are missing or damaged.");
}

} // namespace
