// The sample campaign played through as its windows lead: each battle chosen through the difficulty
// window and the briefing, fought to its end by computer players on both sides, closed through the
// objectives and the score screen; the first battle's surviving core force marches into the second,
// and the won campaign ends in its victory window.
#include "game/armies/ArmySession.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/PlayerManager.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"

#include <gtest/gtest.h>

namespace
{

using battletest::ComputerBattle;
// Dice under which the French win each battle when the computer plays every side; each battle starts
// from its own, so that the second does not hang on how the first one left the die.
const std::string CAMPAIGN_DIE = "2";
const std::string VILLAGE_DIE = "4";
using battletest::FRAME_CAP;

class CampaignPlayThroughTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Chooses the campaign's battle through the difficulty window and the briefing and starts it.
  // With a core force given, it is handed to the difficulty window as the force chooser hands it.
  void startThroughTheWindows(ComputerBattle& game, const staticmodel::Campaign& campaign, int32_t index,
                              std::unique_ptr<armies::ForceList> core = nullptr)
  {
    const std::string path = campaign.scenarioStatePathAt(index).substr(5);
    windows->showWindow("choose-difficulty-level");
    frame();
    wincontrollers::ChooseDifficultyController* difficulty =
        windows->findChooseDifficultyController("choose-difficulty-level");
    ASSERT_NE(difficulty, nullptr);
    difficulty->setScenario(path, &campaign);
    if (core != nullptr)
    {
      difficulty->setForces(std::move(core), std::make_unique<armies::ForceList>(), "");
    }
    tapControl("choose-difficulty-level", "standardButton");
    frame();
    ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
    tapControl("scenario-briefing", "playButton");
    frame();
    ASSERT_NE(game.game().session.world(), nullptr);
    EXPECT_EQ(game.game().session.campaignUid(), campaign.getUid());
  }
  // The computer plays the player's side too, to the end of the battle; each turn begins with the
  // autosave the battle screen writes, which the campaign's army history follows.
  void fightToTheEnd(ComputerBattle& game)
  {
    if (!game.game().players.aiTestMode())
    {
      game.game().players.toggleAITest();
    }
    ASSERT_TRUE(game.playToEnd(game.frames() + FRAME_CAP,
                               [&game](int32_t, uint32_t) { game.game().commands.runText("autosave();"); }));
  }
  // Objectives, then the score screen, then its continue.
  std::string closeTheBattle()
  {
    open("objectives");
    tapControl("objectives", "continueButton");
    frame();
    std::string scoreWindow;
    for (const char* name : {"score-screen-victory", "score-screen-draw", "score-screen-defeat"})
    {
      if (windows->isWindowOpen(name))
      {
        scoreWindow = name;
      }
    }
    return scoreWindow;
  }
};

TEST_F(CampaignPlayThroughTest, TheSampleCampaignIsFoughtThroughToItsVictoryWindowWithTheCoreForceCarried)
{
  ComputerBattle& game = newBattle();
  const staticmodel::Campaign* danube = game.game().mod.campaigns().findByUid("danube");
  ASSERT_NE(danube, nullptr);
  ASSERT_EQ(danube->scenarioCount(), 2);

  // The campaign's core force, as the force chooser makes it from the campaign's fixed army.
  armies::FixedArmies fixedArmies(game.game().blueprints);
  const armies::FixedArmy* coreArmy = fixedArmies.getFixedArmy(danube->getCoreForceName());
  ASSERT_NE(coreArmy, nullptr);
  auto core = std::make_unique<armies::ForceList>();
  armies::forceListFromFixedArmy(*core, *coreArmy);
  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        startThroughTheWindows(game, *danube, 0, std::move(core));
        return game.game().session.world() != nullptr;
      },
      CAMPAIGN_DIE));
  fightToTheEnd(game);
  ASSERT_EQ(game.counter()->winnerSide, 0u) << "the French must win the crossing to go on";
  const armies::ForceList survivors = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_FALSE(survivors.empty());
  ASSERT_EQ(closeTheBattle(), "score-screen-victory");
  tapControl("score-screen-victory", "continueButton");
  frame();
  // Not the last battle: back to the campaign's own window.
  EXPECT_TRUE(windows->isWindowOpen(danube->getWindow()));
  picture("campaign-danube");
  // The campaign's window stands alone after the battle: its Back leads to the start menu, not to an
  // empty screen.
  EXPECT_EQ(windows->openWindowCount(), 1u);
  tapControl(danube->getWindow(), "backButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen(danube->getWindow()));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));

  // The second battle starts with the first one's survivors as its core force.
  windows->closeAllWindows();
  frame();
  startThroughTheWindows(game, *danube, 1);
  ASSERT_TRUE(game.game().die.restoreStateText(VILLAGE_DIE));
  const armies::ForceList carried = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_EQ(carried.size(), survivors.size());
  for (size_t i = 0; i < carried.size(); ++i)
  {
    EXPECT_EQ(carried[i].blueprint, survivors[i].blueprint) << i;
    EXPECT_EQ(carried[i].hp, survivors[i].hp) << i;
  }
  fightToTheEnd(game);
  ASSERT_EQ(game.counter()->winnerSide, 0u) << "the French must win the village to end the campaign";
  ASSERT_EQ(closeTheBattle(), "score-screen-victory");
  tapControl("score-screen-victory", "continueButton");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("campaign-victory"));
  EXPECT_EQ(textOf("campaign-victory", "campaignNameLabel"), "On the Danube completed!");
  picture("campaign-victory-danube");
  tapControl("campaign-victory", "continueButton");
  frame();
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

} // namespace
