/*
 * Backs the choice of a campaign and of a battle within it. ChooseCampaignController shows the
 * totals of each campaign and opens the window whose name a script command passes.
 * CampaignMenuController finds its campaign by its window's name, then enables the scenario
 * buttons and shows medals from the local player's scores. The progress it reads at construction
 * is kept in progressIndex and tested again when a scenario is chosen, before the force, briefing
 * or difficulty window takes over.
 */
#include "game/wincontrollers/CampaignMenuController.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmyHistory.h"
#include "game/armies/ArmySession.h"
#include "game/core/Config.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/CampaignProgress.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseForceController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"

#include <memory>

namespace wincontrollers
{

namespace
{

// The medals of the local player's score for the scenario's human side against the computer.
int32_t medalsOf(const scores::LocalPlayer* player, const staticmodel::Campaign& campaign,
                 const staticmodel::CampaignScenario& scenario)
{
  // Each lookup may come back null: no player, no scores under the scenario's state path, or none
  // for that side. All of these end as 0 medals.
  const scores::ScenarioScoreCollection* scores =
      player != nullptr ? player->findScenarioScores(campaign.scenarioStatePath(scenario)) : nullptr;
  const scores::ScenarioScore* score =
      scores != nullptr ? scores->findScore(static_cast<uint32_t>(scenario.humanSide), true) : nullptr;
  return score != nullptr ? score->medalCount() : 0;
}

// Progress of a player that has no scores: nothing completed.
struct NoScores
{
  // Offers the same lookup as a LocalPlayer, so CampaignProgress can be built from either and its
  // users need no separate case for a missing player.
  const scores::ScenarioScoreCollection* findScenarioScores(const std::string&) const { return nullptr; }
};

staticmodel::CampaignProgress progressOf(const staticmodel::Campaign& campaign,
                                         const scores::LocalPlayer* player)
{
  return player != nullptr ? staticmodel::CampaignProgress(campaign, *player)
                           : staticmodel::CampaignProgress(campaign, NoScores());
}

} // namespace

CampaignMenuController::CampaignMenuController(
    engine::Node* root, scripting::CommandManager& commandManager, menuui::WindowManager& windowManager,
    const staticmodel::Mod& mod, const std::string& windowName, scores::LocalPlayerCollection& localPlayers,
    core::Config& config, scripting::Timer& timer, core::Session& session,
    components::BlueprintManager& blueprints, armies::ArmySession& armySession)
    : root(root), commandManager(commandManager), windowManager(windowManager), mod(mod), config(config),
      session(session), blueprints(blueprints), campaign(mod.campaigns().findByWindow(windowName)),
      localPlayer(localPlayers.getCurrentLocalPlayer()), timer(timer), armySession(armySession)
{
  // Without a campaign neither the buttons are prepared nor the command registered, and the
  // pointer stays null, which chooseCampaignScenario also checks.
  if (campaign == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No campaign for window named '%s'", windowName.c_str());
    return;
  }
  prepareButtons(windowName);
  commandManager.registerCommandS(
      "chooseCampaignScenario", [this](const std::string& path) { chooseCampaignScenario(path); }, "", this);
}

CampaignMenuController::~CampaignMenuController() = default;

void CampaignMenuController::prepareButtons(const std::string& windowName)
{
  const bool optionalForces = campaign->hasOptionalForces();
  // The history that opens later scenarios of a campaign whose forces are chosen battle by battle.
  std::unique_ptr<armies::ArmyHistory> history;
  if (optionalForces)
  {
    std::string name = armySession.historyName();
    // The session's own history comes first and the autosave stands in when that file does not
    // exist. If neither exists, history stays null and only the first scenario can be available.
    if (!core::campaignHistoryExists(name))
    {
      name = core::autosaveFileName();
    }
    if (core::campaignHistoryExists(name))
    {
      history = std::make_unique<armies::ArmyHistory>(core::campaignHistoryPath(name), blueprints);
    }
  }
  // Optional forces override both ways of opening everything: such a campaign goes by progress and
  // history even with "unlock-all-scenarios" set, because a later battle needs the army entry of
  // the one before.
  const bool allOpen = (config.getBool("unlock-all-scenarios") || campaign->isUnordered()) && !optionalForces;
  progressIndex = progressOf(*campaign, localPlayer).lastPlayedIndex();

  for (int32_t i = 0; i < campaign->scenarioCount(); ++i)
  {
    const staticmodel::CampaignScenario* scenario = campaign->scenarioAt(i);
    // One scenario beyond the last played is open: a progressIndex of 2 reaches indexes 0 to 3,
    // which are the buttons scenarioButton1 to scenarioButton4.
    const bool reachable = allOpen || i <= progressIndex + 1;
    // With optional forces, scenario i needs a history entry for scenario i - 1, so index 3
    // depends on the entry of index 2. The first scenario and campaigns without optional forces
    // pass without a history.
    const bool available =
        i == 0 || !optionalForces ||
        (history != nullptr && history->entryFor(campaign->scenarioStatePathAt(i - 1)) != nullptr);
    const std::string buttonName = "scenarioButton" + std::to_string(i + 1);
    engine::ui::Button* button = menuui::findNamedButton(root, buttonName);
    // A missing button skips the rest of the step, so that scenario's medal images keep the state
    // the window gave them.
    if (button == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Window '%s': Missing button '%s'", windowName.c_str(),
                 buttonName.c_str());
      continue;
    }
    button->assignEnabled(reachable && available);
    // Scenarios past the player's progress show no medals even if a score is stored for them,
    // unless the whole campaign is open.
    const int32_t medals = (i > progressIndex && !allOpen) ? 0 : medalsOf(localPlayer, *campaign, *scenario);
    // Medal images are numbered from 1 like the buttons. Two medals for index 3 show s4m1 and s4m2
    // and hide s4m3; an image the window lacks is passed over silently.
    for (int32_t j = 1; j <= 3; ++j)
    {
      const std::string image = "s" + std::to_string(i + 1) + "m" + std::to_string(j);
      if (engine::ui::ImageView* medal = menuui::findNamedImageView(root, image))
      {
        medal->assignVisibility(medals >= j);
      }
    }
  }
}

void CampaignMenuController::chooseCampaignScenario(const std::string& path)
{
  if (campaign == nullptr)
  {
    return;
  }
  const staticmodel::CampaignScenario* scenario = campaign->findScenario(path);
  if (scenario == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING,
               "Campaign for window '%s' does not contain scenario with relative path '%s'",
               campaign->getWindow().c_str(), path.c_str());
    return;
  }
  // The command accepts a path from any script, so progress is tested here as well and not left to
  // the disabled buttons. Both sides are widened to 64 bits first, which keeps the comparison
  // signed and the + 1 from overflowing.
  const bool reached = campaign->isUnordered() || config.getBool("unlock-all-scenarios") ||
                       static_cast<int64_t>(scenario->position) <= static_cast<int64_t>(progressIndex) + 1;
  if (!reached)
  {
    logger_log(LOG_LEVEL_WARNING, "Have not yet got as far as scenario '%s' in campaign window '%s'",
               path.c_str(), campaign->getWindow().c_str());
    return;
  }
  // A battle whose files are gone would only fail after the difficulty and the briefing: say so here,
  // while the campaign's progress and history stay as they are.
  if (!z2d::utils::fileExists("data/" + path))
  {
    logger_log(LOG_LEVEL_WARNING, "Campaign window '%s': the battle 'data/%s' is missing",
               campaign->getWindow().c_str(), path.c_str());
    windowManager.showWindow("message");
    windowManager.setControlText("message", "windowTitle", ::MessageCatalogue::translate("Cannot start"));
    windowManager.setControlText(
        "message", "windowText",
        ::MessageCatalogue::translate("The next battle of this campaign is missing from the game's files."));
    return;
  }
  const staticmodel::Campaign* chosen = campaign;
  const std::string history = historyFileName;
  // The scenario's optional forces are tested before the campaign's tutorial flag, so a tutorial
  // battle with a choice of forces still goes to the force window. In each branch the window is
  // shown first and its controller looked up afterwards by the same name; if the lookup gives
  // null, the window stays open without being set up. Only the force window is given the history
  // name.
  if (!scenario->optionalForces.empty())
  {
    windowManager.showWindow("choose-campaign-force");
    if (ChooseForceController* force = windowManager.findChooseForceController("choose-campaign-force"))
    {
      force->setup(chosen, scenario, history);
    }
  }
  else if (chosen->isTutorial())
  {
    // A tutorial goes straight to the briefing with fixed arguments, so the player is not asked
    // for a difficulty.
    windowManager.showWindow("scenario-briefing");
    if (ScenarioBriefingController* briefing =
            windowManager.findScenarioBriefingController("scenario-briefing"))
    {
      briefing->setScenario(path, chosen, 1, true);
    }
  }
  else
  {
    windowManager.showWindow("choose-difficulty-level");
    if (ChooseDifficultyController* difficulty =
            windowManager.findChooseDifficultyController("choose-difficulty-level"))
    {
      difficulty->setScenario(path, chosen);
    }
  }
}

// Registers the window's commands and fills the labels once. Scores that change while the window
// is open do not reach the labels until a new controller is built.
ChooseCampaignController::ChooseCampaignController(engine::Node* root,
                                                   scripting::CommandManager& commandManager,
                                                   menuui::WindowManager& windowManager, core::Config& config,
                                                   const staticmodel::CampaignList& campaigns,
                                                   scores::LocalPlayerCollection& localPlayers)
    : root(root), commandManager(commandManager), windowManager(windowManager), config(config),
      campaigns(campaigns)
{
  commandManager.registerCommandS(
      "chooseCampaign", [this](const std::string& name) { chooseCampaign(name); }, "", this);
  commandManager.registerCommand(
      "campaignNext", [this] { showNextCampaign(); }, "", this);
  commandManager.registerCommand(
      "campaignPrevious", [this] { showPreviousCampaign(); }, "", this);

  const scores::LocalPlayer* player = localPlayers.getCurrentLocalPlayer();
  std::vector<const staticmodel::Campaign*> all;
  campaigns.appendAll(all);
  for (const staticmodel::Campaign* campaign : all)
  {
    const staticmodel::CampaignProgress progress = progressOf(*campaign, player);
    const std::string& uid = campaign->getUid();
    // Labels are matched by the campaign's uid, and each is optional: a campaign the window has no
    // label for is skipped without a warning.
    if (engine::ui::Text* score = menuui::findNamedText(root, "lblScore-" + uid))
    {
      const int64_t total = static_cast<int64_t>(progress.totalScore());
      // A total of 0 hides the label rather than showing "Score: 0", and its text is then left as
      // it was.
      if (total > 0)
      {
        score->replaceText("Score: " + std::to_string(total));
      }
      score->assignVisibility(total > 0);
    }
    if (engine::ui::Text* count = menuui::findNamedText(root, "lblProgress-" + uid))
    {
      // Three battles played out of ten read "3 / 10"; unlike the score, this label is written at
      // zero too.
      count->replaceText(std::to_string(progress.playedCount()) + " / " +
                         std::to_string(campaign->scenarioCount()));
    }
  }
}

ChooseCampaignController::~ChooseCampaignController() = default;

void ChooseCampaignController::chooseCampaign(const std::string& windowName)
{
  // An unknown name is turned away before showWindowClosingOthers runs, so a wrong name in a
  // script leaves the current windows open.
  if (campaigns.findByWindow(windowName) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "ChooseCampaignController: No such campaign: %s", windowName.c_str());
    return;
  }
  windowManager.showWindowClosingOthers(windowName);
}

void ChooseCampaignController::showNextCampaign()
{
  if (engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal"))
  {
    const int64_t page = pages->currentPageIndex();
    // An index of -1 is treated like the first page, 0, so both lead to page 1. Plain addition
    // would turn -1 into 0 and the first press would appear to do nothing.
    pages->glideToPage(page == -1 ? 1 : page + 1);
  }
}

void ChooseCampaignController::showPreviousCampaign()
{
  if (engine::ui::PageView* pages = menuui::findNamedPageView(root, "Portal"))
  {
    const int64_t page = pages->currentPageIndex();
    // Both the first page and an index of -1 stop here, so a negative page is never asked for.
    if (page > 0)
    {
      pages->glideToPage(page - 1);
    }
  }
}

} // namespace wincontrollers
