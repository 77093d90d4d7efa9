// The sample campaign played through as its windows lead: each battle chosen in the campaign's window,
// the difficulty window and the briefing, fought to its end by computer players on both sides, closed
// through the objectives and the score screen. Nothing is handed in by hand: the first battle fields the
// campaign's core army, the game's own turn-start autosaves and the victory keep the army history, and
// the first battle's survivors, with the hit points they left it with, march into the second; the won
// campaign ends in its victory window.
#include "game/armies/ArmyHistory.h"
#include "game/armies/ArmySession.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/SavedGames.h"
#include "game/orders/PlayerManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

namespace
{

using battletest::ComputerBattle;
// Dice under which the French win each battle when the computer plays every side, the core army taking
// the field at its deployment points and coming through the crossing whole; each battle starts from its
// own, so that the second does not hang on how the first one left the die.
const std::string CAMPAIGN_DIE = "11";
const std::string VILLAGE_DIE = "4";
using battletest::FRAME_CAP;

class CampaignPlayThroughTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Chooses the campaign's battle by its button in the campaign's open window, then through the
  // difficulty window and the briefing, and starts it.
  void startThroughTheWindows(ComputerBattle& game, const staticmodel::Campaign& campaign, int32_t index)
  {
    ASSERT_TRUE(windows->isWindowOpen(campaign.getWindow()));
    tapControl(campaign.getWindow(), "scenarioButton" + std::to_string(index + 1));
    frame();
    ASSERT_TRUE(windows->isWindowOpen("choose-difficulty-level"));
    tapControl("choose-difficulty-level", "standardButton");
    frame();
    ASSERT_TRUE(windows->isWindowOpen("scenario-briefing"));
    tapControl("scenario-briefing", "playButton");
    frame();
    ASSERT_NE(game.game().session.world(), nullptr);
    EXPECT_EQ(game.game().session.campaignUid(), campaign.getUid());
  }
  // The computer plays the player's side too, to the end of the battle. Each turn that starts finds
  // the autosave the game itself writes in place; no test step writes one.
  void fightToTheEnd(ComputerBattle& game)
  {
    if (!game.game().players.aiTestMode())
    {
      game.game().players.toggleAITest();
    }
    int32_t turnsSaved = 0;
    ASSERT_TRUE(game.playToEnd(game.frames() + FRAME_CAP,
                               [&](int32_t turn, uint32_t side)
                               {
                                 ASSERT_TRUE(core::savedGameExists("autosave.json")) << turn << "/" << side;
                                 ++turnsSaved;
                               }));
    EXPECT_GT(turnsSaved, 1);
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
  testsupport::LogLines log;
  ComputerBattle& game = newBattle();
  const staticmodel::Campaign* danube = game.game().mod.campaigns().findByUid("danube");
  ASSERT_NE(danube, nullptr);
  ASSERT_EQ(danube->scenarioCount(), 2);
  const std::string crossing = danube->scenarioStatePathAt(0);

  ASSERT_TRUE(game.beginThrough(
      [&]
      {
        open(danube->getWindow());
        startThroughTheWindows(game, *danube, 0);
        return game.game().session.world() != nullptr;
      },
      CAMPAIGN_DIE));
  // The campaign's core army, which its first battle fields.
  armies::FixedArmies fixedArmies(game.game().blueprints);
  const armies::FixedArmy* coreArmy = fixedArmies.getFixedArmy(danube->getCoreForceName());
  ASSERT_NE(coreArmy, nullptr);
  armies::ForceList fielded;
  armies::forceListFromFixedArmy(fielded, *coreArmy);
  ASSERT_FALSE(fielded.empty());
  const armies::ForceList atStart = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_EQ(atStart.size(), fielded.size());
  for (size_t i = 0; i < atStart.size(); ++i)
  {
    EXPECT_EQ(atStart[i].blueprint, fielded[i].blueprint) << i;
    EXPECT_EQ(atStart[i].hp, fielded[i].hp) << i;
  }
  fightToTheEnd(game);
  ASSERT_EQ(game.counter()->winnerSide, 0u) << "the French must win the crossing to go on";
  // Under this die the core force comes through the crossing whole; it leaves the field with a wound, so
  // that what it carries on differs from what it came with.
  std::vector<uint32_t> coreUnits;
  for (const auto& [id, component] : game.game().store.componentMap(components::CoreForce))
  {
    (void)component;
    coreUnits.push_back(id);
  }
  ASSERT_FALSE(coreUnits.empty());
  auto* wounded = static_cast<components::HitPointsComponent*>(
      game.game().store.getComponent(coreUnits.front(), components::HitPoints));
  ASSERT_NE(wounded, nullptr);
  ASSERT_GT(wounded->current, 2u);
  wounded->current -= 2u;
  const armies::ForceList survivors = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_EQ(survivors.size(), fielded.size());
  int32_t hpFielded = 0;
  int32_t hpLeft = 0;
  for (size_t i = 0; i < survivors.size(); ++i)
  {
    hpFielded += fielded[i].hp;
    hpLeft += survivors[i].hp;
  }
  ASSERT_EQ(hpLeft, hpFielded - 2);
  ASSERT_EQ(closeTheBattle(), "score-screen-victory");
  // The victory wrote the campaign's army history as the campaign autosave.
  const armies::ArmyHistory history(core::campaignHistoryPath("autosave.json"), game.game().blueprints);
  ASSERT_NE(history.entryFor(crossing), nullptr);
  EXPECT_EQ(history.entryFor(crossing)->size(), survivors.size());
  tapControl("score-screen-victory", "continueButton");
  frame();
  // Not the last battle: back to the campaign's own window, which leads to the second battle.
  ASSERT_TRUE(windows->isWindowOpen(danube->getWindow()));
  picture("campaign-danube");
  // The campaign's window stands alone after the battle: its Back leads to the start menu, not to an
  // empty screen.
  EXPECT_EQ(windows->openWindowCount(), 1u);
  tapControl(danube->getWindow(), "backButton");
  frame();
  EXPECT_FALSE(windows->isWindowOpen(danube->getWindow()));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
  open(danube->getWindow());

  // The second battle starts with the first one's survivors as its core force, the wounded unit still
  // short of its full strength (the standard difficulty gives a wounded unit one hit point back).
  startThroughTheWindows(game, *danube, 1);
  ASSERT_TRUE(game.game().die.restoreStateText(VILLAGE_DIE));
  const armies::ForceList carried = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_EQ(carried.size(), survivors.size());
  int32_t hpCarried = 0;
  for (size_t i = 0; i < carried.size(); ++i)
  {
    EXPECT_EQ(carried[i].blueprint, survivors[i].blueprint) << i;
    EXPECT_EQ(carried[i].hp, survivors[i].hp < fielded[i].hp ? survivors[i].hp + 1 : survivors[i].hp) << i;
    hpCarried += carried[i].hp;
  }
  EXPECT_EQ(hpCarried, hpFielded - 1);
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
  // No history was ever missing on the way.
  EXPECT_FALSE(log.warned("ArmyHistory: Error parsing")) << log.warnings().front();
}

} // namespace
