/*
 * Adds up the current player's scores over a campaign's scenarios, writes the sum and the title
 * into the window's labels, and leaves the window through a script command. setCampaign has to run
 * before that command, because the command picks the next window from the stored campaign pointer.
 * The load test queues the same command as text on the frame timer, so an automatic exit follows
 * the same path as a manual one.
 */
#include "game/wincontrollers/CampaignVictoryController.h"

#include "engine/widgets/Text.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/Timer.h"
#include "game/scripting/commands/TestCommands.h"
#include "game/staticmodel/Campaign.h"
#include "game/wincontrollers/TranslatedText.h"

#include <cmath>

namespace wincontrollers
{

namespace
{

// The points the player scored with each scenario's own side against the computer.
float campaignTotal(const staticmodel::Campaign& campaign, const scores::LocalPlayer* player)
{
  // A null player leaves the total at zero, since the loop condition tests the pointer before each
  // pass.
  float total = 0.0f;
  for (int32_t i = 0; player != nullptr && i < campaign.scenarioCount(); ++i)
  {
    const staticmodel::CampaignScenario* entry = campaign.scenarioAt(i);
    const scores::ScenarioScoreCollection* record =
        player->findScenarioScores(campaign.scenarioStatePath(*entry));
    const scores::ScenarioScore* score =
        record != nullptr ? record->findScore(static_cast<uint32_t>(entry->humanSide), true) : nullptr;
    // A scenario with no record, or none for its human side, adds nothing: scores of 120, none and
    // 80 give 200.
    if (score != nullptr)
    {
      total += static_cast<float>(score->score());
    }
  }
  return total;
}

} // namespace

CampaignVictoryController::CampaignVictoryController(engine::Node* root,
                                                     scripting::CommandManager& commandManager,
                                                     menuui::WindowManager& windowManager,
                                                     scores::LocalPlayerCollection& localPlayers,
                                                     core::Config& config, scripting::Timer& timer,
                                                     scripting::TestCommands& developerCommands)
    : root(root), commandManager(commandManager), windowManager(windowManager), localPlayers(localPlayers),
      config(config), timer(timer), developerCommands(developerCommands)
{
  // The callback captures this, so the command is registered with this as its owner and the
  // destructor can remove it before the pointer dangles.
  commandManager.registerCommand(
      "campaignVictoryContinue", [this] { campaignVictoryContinue(); }, "", this);
}

CampaignVictoryController::~CampaignVictoryController()
{
  commandManager.removeOwner(this);
}

void CampaignVictoryController::setCampaign(const staticmodel::Campaign* won)
{
  // Only the pointer is kept, so the campaign must outlive its use here. It is stored before the
  // null test, so passing null also clears an earlier campaign.
  campaign = won;
  if (campaign == nullptr)
  {
    return;
  }
  const float total = campaignTotal(*campaign, localPlayers.getCurrentLocalPlayer());
  // lround rounds to the nearest whole number, with halves away from zero: 1249.5 is shown as
  // 1250.
  const std::string score =
      translatedWithNumber("Campaign score of %i points!", std::lround(static_cast<double>(total)));
  // The label may be either of two text kinds; the bitmap font lookup runs only when the plain one
  // finds nothing.
  if (auto* text = menuui::findNamedText(root, "scoreLabel"))
  {
    text->replaceText(score);
  }
  else if (auto* bitmapText = menuui::findNamedTextBMFont(root, "scoreLabel"))
  {
    bitmapText->replaceText(score);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Missing label '%s'", "scoreLabel");
  }
  if (auto* name = menuui::findNamedText(root, "campaignNameLabel"))
  {
    name->replaceText(translatedWithText("%s completed!", campaign->getTitle()));
  }
  // The automatic load test goes through every campaign once: it stops when one comes round again.
  if (config.getBool("auto-load-test"))
  {
    if (developerCommands.markCampaignVisited(*campaign))
    {
      timer.addFrameCommand(AUTO_CONTINUE_FRAMES, "campaignVictoryContinue();");
    }
    else
    {
      developerCommands.finishAutoLoadTest();
    }
  }
}

void CampaignVictoryController::campaignVictoryContinue()
{
  // Closing retires this controller; what the next step needs is copied first.
  menuui::WindowManager& windows = windowManager;
  const staticmodel::Campaign* won = campaign;
  windows.closeAllWindows();
  // Tested only after the windows are closed, so a missing campaign still ends at the start menu.
  if (won == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "CampaignVictoryController: missing campaign");
    windows.showWindow("start-menu");
    return;
  }
  // The successor must be named and its window file must exist; otherwise control falls through to
  // the start menu.
  if (!won->getNextWindow().empty() && windows.windowFileExists(won->getNextWindow()))
  {
    windows.showWindowClosingOthers(won->getNextWindow());
    return;
  }
  windows.showWindow("start-menu");
}

} // namespace wincontrollers
