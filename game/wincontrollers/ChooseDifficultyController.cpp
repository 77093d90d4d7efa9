/*
 * Carries a scenario from its selection to the briefing by way of a difficulty command. The caller
 * supplies the scenario and, for campaign play, two force lists; an earlier result of the current
 * player is shown when the score records hold one. The command stores the loss-smoothing choice in
 * the settings, opens the briefing and passes on what was collected. The force lists are moved out
 * on the way, so one set-up serves one hand-over.
 */
#include "game/wincontrollers/ChooseDifficultyController.h"

#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Text.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/TranslatedText.h"

#include <array>

namespace wincontrollers
{

namespace
{

constexpr const char* kLossSmoothingBox = "check-disable-loss-smoothing";
constexpr const char* kLossSmoothingSetting = "disable-loss-smoothing";

// A level outside 0 to 2 gives an empty string. The range check must precede the cast, since -1
// would turn into a huge array index.
std::string difficultyName(int32_t level)
{
  static constexpr std::array<const char*, 3> names = {"Casual", "Standard", "Hard"};
  return level >= 0 && level < 3 ? ::MessageCatalogue::translate(names[static_cast<size_t>(level)]) : "";
}

} // namespace

ChooseDifficultyController::ChooseDifficultyController(engine::Node* root,
                                                       scripting::CommandManager& commandManager,
                                                       menuui::WindowManager& windowManager,
                                                       scores::LocalPlayerCollection& localPlayers,
                                                       core::Config& config)
    : root(root), commandManager(commandManager), windowManager(windowManager), localPlayers(localPlayers),
      config(config)
{
  // The box is optional: a window without it leaves the stored setting untouched and later starts
  // with the flag false.
  if (auto* box = menuui::findNamedCheckBox(root, kLossSmoothingBox))
  {
    box->setTicked(config.getBool(kLossSmoothingSetting));
  }
  commandManager.registerCommandU(
      "chooseDifficulty", [this](uint32_t index) { chooseDifficulty(index); }, "", this);
}

ChooseDifficultyController::~ChooseDifficultyController()
{
  // The registered command captures this object, so it has to go before the object does.
  commandManager.removeOwner(this);
}

void ChooseDifficultyController::setScenario(const std::string& path, const staticmodel::Campaign* campaign)
{
  scenarioPath = path;
  this->campaign = campaign;
  fillCompletedText();
}

// Walks from campaign entry to player to record to score, each step passing null on, so a single
// check at the end covers every gap.
void ChooseDifficultyController::fillCompletedText()
{
  engine::ui::Text* text = menuui::findNamedText(root, "alreadyCompletedText");
  if (text == nullptr)
  {
    return;
  }
  const staticmodel::CampaignScenario* entry =
      campaign != nullptr ? campaign->findScenario(scenarioPath) : nullptr;
  const scores::LocalPlayer* player = entry != nullptr ? localPlayers.getCurrentLocalPlayer() : nullptr;
  const scores::ScenarioScoreCollection* record =
      player != nullptr ? player->findScenarioScores("data/" + scenarioPath) : nullptr;
  // A record exists only when the entry was found, so reading the entry's side here cannot meet a
  // null.
  const scores::ScenarioScore* score =
      record != nullptr ? record->findScore(static_cast<uint32_t>(entry->humanSide), true) : nullptr;
  if (score == nullptr)
  {
    // Blanking the text keeps a previous scenario's result from staying on show.
    text->replaceText("");
    return;
  }
  text->replaceText(translatedWithText("Already completed: %s", difficultyName(score->greatestDifficulty())) +
                    "\n" + translatedWithNumber("Score: %i", score->score()));
}

void ChooseDifficultyController::setForces(std::unique_ptr<armies::ForceList> core,
                                           std::unique_ptr<armies::ForceList> optional,
                                           const std::string& historyName)
{
  coreForce = std::move(core);
  optionalForce = std::move(optional);
  this->historyName = historyName;
}

void ChooseDifficultyController::chooseDifficulty(uint32_t index)
{
  if (index > 2)
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid difficulty index %d", static_cast<int>(index));
    return;
  }
  bool lossSmoothingOff = false;
  if (auto* box = menuui::findNamedCheckBox(root, kLossSmoothingBox))
  {
    lossSmoothingOff = box->isTicked();
    config.setBool(kLossSmoothingSetting, lossSmoothingOff);
  }
  windowManager.showWindow("scenario-briefing");
  ScenarioBriefingController* briefing = windowManager.findScenarioBriefingController("scenario-briefing");
  // Without a briefing the method ends here, with the force lists still held by this controller.
  if (briefing == nullptr)
  {
    return;
  }
  briefing->setScenario(scenarioPath, campaign, static_cast<int32_t>(index), lossSmoothingOff);
  // Both lists travel together or not at all. After the move both pointers are null, so choosing
  // again skips this step.
  if (coreForce != nullptr && optionalForce != nullptr)
  {
    briefing->setForces(std::move(coreForce), std::move(optionalForce), historyName);
  }
  briefing->setArmyNames(playerArmyName, "");
}

} // namespace wincontrollers
