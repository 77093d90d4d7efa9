// The army-builder route of starting a game as a player meets it: a saved army played from the armies
// list, the computer's army template chosen, then the kind of battle and a map of the data packs;
// play starts that map with both armies and the computer at Standard. Maps whose files are missing or
// damaged are shown without a title or size and fail to start with a message.
#include "engine/widgets/Button.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/components/SideComponent.h"
#include "game/shell/Session.h"
#include "game/staticmodel/DataPackList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/ChooseArmyBuilderScenarioController.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "game/wincontrollers/NewArmyController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

const std::string RIVER_BEND = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";

class ArmyBuilderWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void tapNode(engine::Node* node)
  {
    ASSERT_NE(node, nullptr);
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    tapAt(middle.x, middle.y);
  }
  // The nodes of one name under a control of an open window, top down.
  std::vector<engine::Node*> named(const std::string& window, const std::string& under,
                                   const std::string& name)
  {
    std::vector<engine::Node*> found;
    engine::Node* start = control(window, under);
    if (start == nullptr)
    {
      return found;
    }
    std::vector<engine::Node*> pending{start};
    while (!pending.empty())
    {
      engine::Node* node = pending.back();
      pending.pop_back();
      if (node->readName() == name && node->readVisibility())
      {
        found.push_back(node);
      }
      for (engine::Node* child : node->readChildren())
      {
        pending.push_back(child);
      }
    }
    std::sort(found.begin(), found.end(),
              [](engine::Node* a, engine::Node* b) {
                return a->mapLocalToWorld(engine::Vector2F()).y > b->mapLocalToWorld(engine::Vector2F()).y;
              });
    return found;
  }
  std::string sideCode(uint32_t side)
  {
    const auto* component = static_cast<const components::SideComponent*>(
        battle->game().store.getComponent(side, components::Side));
    return component != nullptr && component->sideSpec != nullptr ? component->sideSpec->code() : "";
  }
  uint32_t difficultyOfSide(uint32_t side)
  {
    const auto* component = static_cast<const components::SideComponent*>(
        battle->game().store.getComponent(side, components::Side));
    return component != nullptr ? component->aiDifficulty : 99;
  }
  // The player's saved army played from the armies list against the template of that name; leaves
  // the scenario-type window open.
  void chooseArmies(const std::string& aiSpec)
  {
    open("armies-list");
    std::vector<engine::Node*> use = named("armies-list", "mainScrollView", "useArmyButton");
    ASSERT_EQ(use.size(), 1u);
    tapNode(use[0]);
    auto* ai =
        dynamic_cast<wincontrollers::ChooseAIArmyController*>(windows->findController("choose-ai-army"));
    ASSERT_NE(ai, nullptr);
    // The computer's template is found by its nation's row, then its own row.
    std::vector<engine::Node*> nations = named("choose-ai-army", "nationScrollView", "nationSelectedLabel");
    for (engine::Node* nation : nations)
    {
      tapNode(nation);
      const auto& listed = ai->listedSpecs();
      const auto at = std::find_if(listed.begin(), listed.end(),
                                   [&](const armies::ArmySpec* s) { return s->name() == aiSpec; });
      if (at != listed.end())
      {
        std::vector<engine::Node*> selects = named("choose-ai-army", "mainScrollView", "selectArmyButton");
        ASSERT_GT(selects.size(), static_cast<std::size_t>(at - listed.begin()));
        tapNode(selects[static_cast<std::size_t>(at - listed.begin())]);
        break;
      }
    }
    ASSERT_TRUE(windows->isWindowOpen("choose-army-builder-scenario"));
  }
  // The new-army window's choices by clicks: the British nation, 300 points, its template; the army
  // editor opens, and the army is saved under "mine" with those choices as the editor saves it.
  void makeArmyInNewArmyWindow()
  {
    open("new-army");
    auto* army = dynamic_cast<wincontrollers::NewArmyController*>(windows->findController("new-army"));
    ASSERT_NE(army, nullptr);
    std::vector<std::string> points;
    for (engine::Node* row : named("new-army", "pointsScrollView", "maxPointsLabel"))
    {
      points.push_back(dynamic_cast<engine::ui::Text*>(row)->currentText());
    }
    // The sample mod's sizes: 100 to 400 by 50, 200 chosen at first.
    EXPECT_EQ(points, (std::vector<std::string>{"100", "150", "200", "250", "300", "350", "400"}));
    EXPECT_EQ(army->pointsLimit(), 200);
    std::vector<engine::Node*> eras = named("new-army", "eraScrollView", "eraLabel");
    ASSERT_EQ(eras.size(), 1u);
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(eras[0])->currentText(),
              battle->game().armySpecs.getEraTitle("napoleonic"));
    std::vector<engine::Node*> nations = named("new-army", "listNation", "textNation");
    ASSERT_EQ(nations.size(), 2u);
    ASSERT_EQ(army->listedNations().size(), 2u);
    EXPECT_EQ(army->nation(), army->listedNations()[0]);
    const auto titlesShown = [&]
    {
      std::vector<std::string> titles;
      for (engine::Node* button : named("new-army", "mainScrollView", "selectArmyButton"))
      {
        titles.push_back(menuui::findNamedText(button, "selectArmyButtonLabel")->currentText());
      }
      return titles;
    };
    const auto titlesOf = [&](const staticmodel::SideSpec* side)
    {
      std::vector<const armies::ArmySpec*> specs;
      battle->game().armySpecs.getSpecsFor(specs, side, "napoleonic");
      std::vector<std::string> titles;
      for (const armies::ArmySpec* spec : specs)
      {
        titles.push_back(spec->title());
      }
      return titles;
    };
    EXPECT_EQ(titlesShown(), titlesOf(army->listedNations()[0]));
    picture("new-army");

    // The British row, then 300 points, each by a tap.
    const staticmodel::SideSpec* british = nullptr;
    for (std::size_t i = 0; i < nations.size(); ++i)
    {
      if (dynamic_cast<engine::ui::Text*>(nations[i])->currentText() == "Britain")
      {
        tapNode(nations[i]);
        british = army->nation();
      }
    }
    ASSERT_NE(british, nullptr);
    EXPECT_EQ(british->code(), "br");
    EXPECT_EQ(titlesShown(), titlesOf(british));
    std::vector<engine::Node*> pointRows = named("new-army", "pointsScrollView", "maxPointsLabel");
    tapNode(pointRows.at(4));
    EXPECT_EQ(army->pointsLimit(), 300);
    EXPECT_EQ(control("new-army", "maxPointsSelectedImage")->readPositionY(), pointRows[4]->readPositionY());
    picture("new-army-british-300");

    std::vector<engine::Node*> buttons = named("new-army", "mainScrollView", "selectArmyButton");
    ASSERT_EQ(buttons.size(), 1u);
    tapNode(buttons[0]);
    EXPECT_TRUE(windows->isWindowOpen("edit-army"));
    ASSERT_NE(army->chosenSpec(), nullptr);
    EXPECT_EQ(army->chosenSpec()->name(), "napoleonic/british-division");
    EXPECT_EQ(army->chosenPointsLimit(), 300);
    // The editor starts the new army on the chosen template within the chosen limit.
    const std::string used = textOf("edit-army", "pointsUsedText");
    EXPECT_EQ(used.substr(used.find(" / ")), " / 300");
    armies::ArmySpecChoice saved(*army->chosenSpec(), "mine", army->chosenPointsLimit());
    ASSERT_TRUE(saved.save());
    windows->closeAllWindows();
    frame();
  }
  wincontrollers::ChooseMapController* maps()
  {
    return dynamic_cast<wincontrollers::ChooseMapController*>(windows->findController("choose-map"));
  }

  // The army templates and their entity groups are read from the bundle folder.
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
};

// The whole route by clicks: a new army's template and points, the computer's army, the kind of
// battle, the map; the started game is the map's scenario with the player's army on the player's side and the
// computer's template on the other, the computer at Standard.
TEST_F(ArmyBuilderWindowsTest, ABuiltArmyReachesTheBattleThroughTheScenarioTypeAndMapWindows)
{
  ComputerBattle& game = newBattle();
  testsupport::LogLines log;
  makeArmyInNewArmyWindow();
  chooseArmies("napoleonic/french-corps");
  auto* types = dynamic_cast<wincontrollers::ChooseArmyBuilderScenarioController*>(
      windows->findController("choose-army-builder-scenario"));
  ASSERT_NE(types, nullptr);
  EXPECT_EQ(types->playerArmy(), "mine");
  EXPECT_EQ(types->aiArmy(), "napoleonic/french-corps");
  std::vector<engine::Node*> typeRows = named("choose-army-builder-scenario", "listScenario", "lblTitle");
  ASSERT_EQ(typeRows.size(), 1u);
  EXPECT_EQ(dynamic_cast<engine::ui::Text*>(typeRows[0])->currentText(), "Meeting Engagement");
  EXPECT_EQ(textOf("choose-army-builder-scenario", "lblDesc"),
            "Both armies arrive on the field from opposite sides and fight for the crossing between them.");
  // The highlight lies in the selected row, under its title.
  engine::Node* highlight = control("choose-army-builder-scenario", "selectedBackground");
  ASSERT_NE(highlight, nullptr);
  EXPECT_EQ(highlight->readParent(), typeRows[0]->readParent());
  EXPECT_TRUE(highlight->readVisibility());
  picture("choose-army-builder-scenario");

  tapControl("choose-army-builder-scenario", "continueButton");
  ASSERT_TRUE(windows->isWindowOpen("choose-map"));
  ASSERT_NE(maps(), nullptr);
  EXPECT_EQ(maps()->listedMaps(), std::vector<std::string>{"rhine/river-bend"});
  std::vector<engine::Node*> mapRows = named("choose-map", "listMap", "lblTitle");
  ASSERT_EQ(mapRows.size(), 1u);
  // The row names the map, not its pack and folder.
  EXPECT_EQ(dynamic_cast<engine::ui::Text*>(mapRows[0])->currentText(), "River Bend");
  EXPECT_EQ(textOf("choose-map", "lblDesc"), "River Bend");
  const staticmodel::ScenarioDetails details(RIVER_BEND, game.game().mod.campaigns());
  ASSERT_GT(details.mapHexCount(), 0);
  EXPECT_EQ(textOf("choose-map", "lblSize"), std::to_string(details.mapHexCount()));
  // The pack names the map's preview on its own sheet; the border frames it with 5 pixels each side.
  EXPECT_TRUE(isShown("choose-map", "mapPreview"));
  EXPECT_FALSE(log.warned("ChooseMap: Missing preview"));
  const engine::Extent2F border = control("choose-map", "imgBorder")->readContentExtent();
  EXPECT_EQ(border.width, 250.0f);
  EXPECT_EQ(border.height, 250.0f);
  picture("choose-map");

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("choose-map", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  EXPECT_FALSE(windows->isWindowOpen("choose-map"));
  EXPECT_EQ(game.game().session.gamePath(), RIVER_BEND);
  EXPECT_EQ(game.game().session.campaignUid(), "");
  // The British army takes the map's British side; the computer's French corps the French one.
  EXPECT_TRUE(game.game().players.isAISide(0));
  EXPECT_FALSE(game.game().players.isAISide(1));
  EXPECT_EQ(difficultyOfSide(0), 1u);
  EXPECT_EQ(sideCode(0), "fr");
  EXPECT_EQ(sideCode(1), "br");
  const std::vector<std::string> infos = log.at(LOG_LEVEL_INFO);
  EXPECT_NE(std::find(infos.begin(), infos.end(),
                      "Play scenario data-packs/rhine/scenarios/meeting/river-bend/state.json"),
            infos.end());
  EXPECT_NE(std::find(infos.begin(), infos.end(),
                      "Deploying UI side army \"mine\" (\"napoleonic/british-division\")"),
            infos.end());
}

// Maps of two data packs: pack a's before pack b's, hidden folders left out; a damaged or missing map
// shows no title and size -1, and playing it says that it could not start, back at the start menu.
TEST_F(ArmyBuilderWindowsTest, MapsOfEveryPackAreListedAndAMapWithoutFilesFailsToStartWithAMessage)
{
  ComputerBattle& game = newBattle();
  testsupport::TempFolder bundle{"army-builder-bundle"};
  const std::string real =
      std::string(TARVEL_BUNDLE_DIR) + "/data/data-packs/rhine/scenarios/meeting/river-bend";
  for (const char* file : {"state.json", "world.json", "scenario.script"})
  {
    bundle.writeFile(std::string("data/data-packs/a/scenarios/meeting/river/") + file,
                     testsupport::readFile(real + "/" + file));
  }
  bundle.writeFile("data/data-packs/a/data-pack.json", "{}");
  bundle.makeFolder("data/data-packs/a/scenarios/meeting/.draft");
  bundle.writeFile("data/data-packs/b/data-pack.json", "{}");
  bundle.writeFile("data/data-packs/b/scenarios/meeting/river/state.json", "{\"title\": \"Cut");
  bundle.makeFolder("data/data-packs/b/scenarios/meeting/gone");
  // A pack without the type's folder offers nothing.
  bundle.writeFile("data/data-packs/c/data-pack.json", "{}");
  bundle.makeFolder("data/data-packs/c/scenarios/assault/hill");

  testsupport::ScopedEnv otherBundle{"BUNDLE_DIR", bundle.path()};
  const staticmodel::DataPackList packs;
  // The program's services with the data packs of the test's bundle.
  wincontrollers::ControllerServices services = gameWindows->services();
  services.dataPacks = &packs;
  factory->assignServices(services);

  testsupport::LogLines log;
  open("choose-map");
  ASSERT_NE(maps(), nullptr);
  maps()->setup("mine", "napoleonic/french-corps", "meeting");
  frame();
  // Pack by pack in the data packs' order; within a pack as the file system lists its folders.
  std::vector<std::string> expected;
  for (uint32_t i = 0; i < packs.count(); ++i)
  {
    if (packs.packAt(i)->name == "a")
    {
      expected.push_back("a/river");
    }
    else if (packs.packAt(i)->name == "b")
    {
      expected.push_back("b/gone");
      expected.push_back("b/river");
    }
  }
  std::vector<std::string> listed = maps()->listedMaps();
  ASSERT_EQ(listed.size(), 3u);
  const auto bFirst = std::find(listed.begin(), listed.end(), "b/gone") - listed.begin();
  const auto bSecond = std::find(listed.begin(), listed.end(), "b/river") - listed.begin();
  // The two folders of b lie next to each other; their order is the file system's.
  ASSERT_EQ(std::abs(bFirst - bSecond), 1);
  std::sort(listed.begin() + std::min(bFirst, bSecond), listed.begin() + std::max(bFirst, bSecond) + 1);
  EXPECT_EQ(listed, expected);
  EXPECT_FALSE(isShown("choose-map", "mapPreview"));

  // Each row by a tap; an index outside the list changes nothing.
  std::vector<engine::Node*> rows = named("choose-map", "listMap", "lblTitle");
  ASSERT_EQ(rows.size(), 3u);
  std::size_t gone = 0;
  for (std::size_t i = 0; i < rows.size(); ++i)
  {
    const std::string map = maps()->listedMaps()[i];
    SCOPED_TRACE(map);
    // A row names its map by its scenario's title; one whose state cannot be read keeps pack and folder.
    EXPECT_EQ(dynamic_cast<engine::ui::Text*>(rows[i])->currentText(), map == "a/river" ? "River Bend" : map);
    tapNode(rows[i]);
    EXPECT_EQ(maps()->selectedMap(), static_cast<std::int32_t>(i));
    EXPECT_EQ(control("choose-map", "selectedBackground")->readParent(), rows[i]->readParent());
    if (map == "a/river")
    {
      EXPECT_EQ(textOf("choose-map", "lblDesc"), "River Bend");
      // Pack a names no preview for the map: the random-map sheet's frame is asked for.
      EXPECT_TRUE(log.warned("ChooseMap: Missing preview 'map-preview-random-map-a/river.png'"));
      EXPECT_FALSE(isShown("choose-map", "mapPreview"));
      EXPECT_NE(textOf("choose-map", "lblSize"), "-1");
      continue;
    }
    EXPECT_EQ(textOf("choose-map", "lblDesc"), "");
    EXPECT_EQ(textOf("choose-map", "lblSize"), "-1");
    if (map == "b/gone")
    {
      gone = i;
    }
  }
  maps()->selectMap(3);
  maps()->selectMap(-1);
  EXPECT_EQ(maps()->selectedMap(), static_cast<std::int32_t>(rows.size() - 1));
  picture("choose-map-damaged");

  tapNode(rows[gone]);
  tapControl("choose-map", "playButton");
  frame();
  frame();
  EXPECT_EQ(game.game().session.world(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen("choose-map"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "The scenario could not be started: its files are missing or damaged.");
}

} // namespace
