// The choose-force window as a player meets it before a campaign battle with optional forces: the
// campaign, the faction, the core force and one panel per support force filled from the fixed armies,
// a support force chosen by a click, and the choice carried through the difficulty window and the
// briefing into the battle, where the chosen units take the field beside the core force.
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/Mod.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseForceController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

class ChooseForceWindowTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Puts a bundle file of the test's own in front of the bundle's.
  void useFile(const std::string& name, const std::string& text)
  {
    own.writeFile(name, text);
    std::vector<std::string> folders = searchFolders();
    folders.insert(folders.begin(), own.path(""));
    engine::FileUtils::shared()->assignSearchDirectories(folders);
  }

  // The Danube campaign's first battle, offering the given fixed armies as support forces.
  std::unique_ptr<staticmodel::Campaign> campaignOffering(const std::string& forces)
  {
    const rapidjson::Document document = z2d::utils::testing::parseJson(
        R"({"dir": "scenarios/campaign-danube/", "window": "campaign-danube", "uid": "danube-forces",
            "title": "On the Danube", "coreForceName": "danube-core", "primaryHumanSide": "fr",
            "primaryAISide": "br", "scenarios": [{"state": "crossing/state", "humanside": 0,
            "optionalForces": )" +
        forces + "}]}");
    return std::make_unique<staticmodel::Campaign>(document, battle->game().sides);
  }

  wincontrollers::ChooseForceController* openFor(const staticmodel::Campaign& campaign)
  {
    windows->showWindow("choose-campaign-force");
    frame();
    auto* chooser = dynamic_cast<wincontrollers::ChooseForceController*>(
        windows->findChooseForceController("choose-campaign-force"));
    if (chooser != nullptr)
    {
      chooser->setup(&campaign, campaign.scenarioAt(0), "forces-history");
      frame();
    }
    return chooser;
  }

  bool highlighted(const std::string& name)
  {
    auto* button = dynamic_cast<engine::ui::Button*>(control("choose-campaign-force", name));
    return button != nullptr && button->readHighlighted();
  }

  // The units of side 0 on the field by blueprint name.
  std::map<std::string, int> frenchUnits()
  {
    std::map<std::string, int> units;
    state::EntityManager& store = battle->game().store;
    for (const auto& [id, component] : store.componentMap(components::Allegiance))
    {
      const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
      const components::Blueprint* blueprint = store.blueprintOf(id);
      if (allegiance.side == 0 && blueprint != nullptr &&
          store.hasAllComponents(id, components::componentBit(components::Selectable)))
      {
        ++units[blueprint->name()];
      }
    }
    return units;
  }

  testsupport::TempFolder own{"choose-force"};
};

TEST_F(ChooseForceWindowTest, TheChosenSupportForceTakesTheFieldBesideTheCoreForce)
{
  ComputerBattle& game = newBattle();
  // Each place of the crossing holds one unit: the support forces take the one the core leaves.
  useFile("data/fixedarmies/danube-horse.json",
          R"({"entities": [{"blueprint": "fr-hussars", "place": "bridgehead"},
                           {"blueprint": "fr-hussars", "place": "bridgehead"}]})");
  useFile("data/fixedarmies/danube-guns.json",
          R"({"entities": [{"blueprint": "fr-foot-battery", "place": "bridgehead"}]})");
  const std::unique_ptr<staticmodel::Campaign> campaign =
      campaignOffering(R"(["danube-horse", "danube-guns"])");
  ASSERT_TRUE(campaign->malformation().empty()) << campaign->malformation();
  testsupport::LogLines log;
  wincontrollers::ChooseForceController* chooser = openFor(*campaign);
  ASSERT_NE(chooser, nullptr);

  EXPECT_EQ(textOf("choose-campaign-force", "textCampaignTitle"), "On the Danube");
  EXPECT_EQ(textOf("choose-campaign-force", "textFactionTitle"), "France");
  // The side's flag beside the campaign's title and the faction's.
  for (const char* flag : {"imgCampaignFaction", "imgFactionFaction"})
  {
    auto* image = dynamic_cast<engine::ui::ImageView*>(control("choose-campaign-force", flag));
    ASSERT_NE(image, nullptr) << flag;
    EXPECT_EQ(image->imageName(), "core-start-4444/panel-player-fr.png") << flag;
  }
  // The core force: three kinds of one unit each; the fourth panel hides.
  const std::vector<std::pair<std::string, std::string>> core{
      {"Ligne Battalion", "x1"}, {"Hussar Regiment", "x1"}, {"Foot Artillery Company", "x1"}};
  for (std::size_t j = 0; j < core.size(); ++j)
  {
    const std::string slot = "CoreUnit" + std::to_string(j);
    EXPECT_TRUE(isShown("choose-campaign-force", "panel" + slot)) << slot;
    EXPECT_EQ(textOf("choose-campaign-force", "text" + slot + "Name"), core[j].first) << slot;
    EXPECT_EQ(textOf("choose-campaign-force", "text" + slot + "Qty"), core[j].second) << slot;
  }
  EXPECT_FALSE(isShown("choose-campaign-force", "panelCoreUnit3"));
  // The horse: one kind of two units; the guns: one battery.
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport0Unit0Name"), "Hussar Regiment");
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport0Unit0Qty"), "x2");
  EXPECT_FALSE(isShown("choose-campaign-force", "panelSupport0Unit1"));
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport1Unit0Name"), "Foot Artillery Company");
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport1Unit0Qty"), "x1");
  EXPECT_FALSE(isShown("choose-campaign-force", "panelSupport1Unit1"));
  // A unit picture is shown 140 wide at its own proportions.
  auto* picture0 = dynamic_cast<engine::Sprite*>(control("choose-campaign-force", "imgCoreUnit0"));
  ASSERT_NE(picture0, nullptr);
  EXPECT_TRUE(picture0->readVisibility());
  EXPECT_FLOAT_EQ(picture0->readContentExtent().width, 140.0f);
  EXPECT_EQ(chooser->selectedSupport(), 0u);
  EXPECT_TRUE(highlighted("btnSupport0"));
  EXPECT_FALSE(highlighted("btnSupport1"));

  // The guns chosen by a click; an index past the forces changes nothing and says nothing.
  tapControl("choose-campaign-force", "btnSupport1");
  EXPECT_EQ(chooser->selectedSupport(), 1u);
  EXPECT_FALSE(highlighted("btnSupport0"));
  EXPECT_TRUE(highlighted("btnSupport1"));
  ASSERT_TRUE(commands->runText("selectSupport(2);"));
  frame();
  EXPECT_EQ(chooser->selectedSupport(), 1u);
  EXPECT_TRUE(highlighted("btnSupport1"));
  picture("choose-campaign-force");

  // Confirmed: the army-builder difficulty window holds both lists for the crossing.
  tapControl("choose-campaign-force", "confirmButton");
  frame();
  const std::string difficultyWindow = "choose-difficulty-level-army-builder";
  ASSERT_TRUE(windows->isWindowOpen(difficultyWindow));
  wincontrollers::ChooseDifficultyController* difficulty =
      windows->findChooseDifficultyController(difficultyWindow);
  ASSERT_NE(difficulty, nullptr);
  EXPECT_TRUE(difficulty->holdsForces());
  EXPECT_EQ(difficulty->readScenarioPath(), "scenarios/campaign-danube/crossing/state.json");
  EXPECT_EQ(difficulty->readCampaign(), campaign.get());

  // Through the briefing into the battle: the scenario's own French units (two battalions, one
  // battery, one hussar regiment), the core force and the guns' battery on the field; the horse stays
  // behind.
  tapControl(difficultyWindow, "casualButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        tapControl("scenario-briefing", "playButton");
        frame();
        return game.game().session.world() != nullptr;
      },
      DIE));
  const std::map<std::string, int> after = frenchUnits();
  EXPECT_EQ(after.at("fr-foot-battery"), 3) << "the scenario's, the core force's and the guns'";
  EXPECT_EQ(after.at("fr-line-infantry") + after.at("fr-line-infantry-leader"), 3)
      << "the scenario's two, one of them carrying the general, and the core force's";
  EXPECT_EQ(after.at("fr-hussars"), 2) << "the scenario's and the core force's: the horse was not chosen";
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
}

// A support force whose file is missing keeps its index: the next force fills its own group; without
// a campaign nothing is filled and confirming does nothing.
TEST_F(ChooseForceWindowTest, AMissingForceKeepsItsPlaceAndAnUnsetWindowStaysInert)
{
  newBattle();
  useFile("data/fixedarmies/danube-horse.json",
          R"({"entities": [{"blueprint": "fr-hussars", "place": "guard-horse"}]})");
  const std::unique_ptr<staticmodel::Campaign> campaign =
      campaignOffering(R"(["no-such-force", "danube-horse"])");
  wincontrollers::ChooseForceController* chooser = openFor(*campaign);
  ASSERT_NE(chooser, nullptr);
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport0Unit0Qty"), "x0");
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport1Unit0Name"), "Hussar Regiment");
  EXPECT_EQ(textOf("choose-campaign-force", "textSupport1Unit0Qty"), "x1");
  EXPECT_FALSE(isShown("choose-campaign-force", "panelSupport1Unit1"));

  // The missing force chosen and confirmed: the support list is empty, the core force still comes.
  tapControl("choose-campaign-force", "confirmButton");
  frame();
  wincontrollers::ChooseDifficultyController* difficulty =
      windows->findChooseDifficultyController("choose-difficulty-level-army-builder");
  ASSERT_NE(difficulty, nullptr);
  EXPECT_TRUE(difficulty->holdsForces());
  windows->closeAllWindows();
  frame();
  frame();

  windows->showWindow("choose-campaign-force");
  frame();
  auto* unset = windows->findChooseForceController("choose-campaign-force");
  ASSERT_NE(unset, nullptr);
  ASSERT_TRUE(commands->runText("confirmForcesChoice();"));
  frame();
  EXPECT_FALSE(windows->isWindowOpen("choose-difficulty-level-army-builder"));
  unset->setup(nullptr, nullptr, "");
  ASSERT_TRUE(commands->runText("selectSupport(0);"));
  frame();
  EXPECT_EQ(unset->selectedSupport(), 0u);
  EXPECT_EQ(textOf("choose-campaign-force", "textCampaignTitle"), "Campaign");
}

} // namespace
