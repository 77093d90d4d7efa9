/*
 * Moves force lists from an offer, a fixed army or the previous battle's history into the pending
 * slots, and from there onto the map. prepareForScenario fills those slots before the game is
 * read; applyArmyChoices must then run before deployArmies, which uses the computer's spec
 * resolved there. A pending core force takes precedence over a chosen army. After a victory the
 * surviving force enters the history, which is read and written under the name in historyName_.
 */
#include "game/armies/ArmySession.h"

#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/DeploymentPlanner.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/RecentArmySaves.h"
#include "game/components/SideComponent.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/orders/PlayerManager.h"
#include "game/state/EntityManager.h"
#include "game/state/StateBuilder.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SafeName.h"
#include "game/staticmodel/SideSpecList.h"

namespace armies
{

namespace
{

// Searching backwards from position 0 tests only the start: "data/x/y.json" becomes "x/y.json",
// while "x/data/y.json" is returned unchanged.
std::string withoutDataPrefix(const std::string& path)
{
  return path.rfind("data/", 0) == 0 ? path.substr(5) : path;
}

// Names from windows and saved games become file names in "campaigns/": only a plain name is taken.
std::string plainOrEmpty(const std::string& name, const char* what)
{
  // An empty name means none and passes without a check. A refused name also becomes empty, so
  // callers treat both alike.
  if (name.empty() || staticmodel::acceptPlainResourceName(name, what))
  {
    return name;
  }
  return std::string();
}

} // namespace

ArmySession::ArmySession(const staticmodel::Mod& mod, components::BlueprintManager& blueprints,
                         DeploymentPlanner& deployer, RecentArmySaves& recentSaves, ArmySpecList& specs,
                         ArmyChoiceDraw draw, core::PlayerManager& players, state::EntityManager& store)
    : mod_(mod), deployer_(deployer), blueprints_(blueprints), specs_(specs), draw_(std::move(draw)),
      players_(players), store_(store), recentSaves_(recentSaves)
{
}

ArmySession::~ArmySession() = default;

void ArmySession::offerArmies(std::unique_ptr<ForceList> core, std::unique_ptr<ForceList> other,
                              const std::string& historySource)
{
  // The offer waits here until prepareForScenario, which takes it only when both forces are
  // present.
  offeredCore_ = std::move(core);
  offeredOther_ = std::move(other);
  historySource_ = plainOrEmpty(historySource, "army history");
}

void ArmySession::setArmyChoices(const std::string& uiArmyName, const std::string& aiArmySpecName)
{
  uiArmyName_ = uiArmyName;
  aiArmySpecName_ = aiArmySpecName;
  // A choice made for this game must not meet the specs resolved for an earlier one.
  uiArmySpec_ = nullptr;
  aiArmySpec_ = nullptr;
}

std::string ArmySession::nationOfArmy(const std::string& armyName) const
{
  // The choice is loaded for this lookup only, so the code is returned as a string of its own.
  const std::unique_ptr<ArmySpecChoice> army = ArmySpecChoice::load(armyName, specs_);
  if (army == nullptr || army->spec().sideSpec() == nullptr)
  {
    return std::string();
  }
  return army->spec().sideSpec()->code();
}

void ArmySession::prepareForScenario(const std::string& path)
{
  // The old name is kept before clearing, because a later campaign battle looks for its
  // predecessor's history under it.
  std::string lastName = historyName_;
  historyName_.clear();
  uiArmySpec_ = nullptr;
  aiArmySpec_ = nullptr;

  // Moving the forces out empties the offer, so it serves one scenario. The offered history file
  // is read only when no history is in memory, which keeps results recorded since then.
  if (offeredCore_ != nullptr && offeredOther_ != nullptr)
  {
    pendingCore_ = std::move(offeredCore_);
    pendingOther_ = std::move(offeredOther_);
    if (history_ == nullptr && !historySource_.empty() && core::campaignHistoryExists(historySource_))
    {
      readHistory(historySource_);
    }
    return;
  }

  int32_t index = 0;
  const staticmodel::Campaign* campaign = mod_.campaigns().findCampaignForScenario(path, index);
  if (campaign == nullptr || campaign->scenarioEntryFor(withoutDataPrefix(path)) == nullptr)
  {
    return;
  }
  if (index == 0)
  {
    dropPending();
    // An army chosen for this game takes the place of the campaign's own.
    if (uiArmyName_.empty())
    {
      pendingCore_ = fixedCoreForce(*campaign);
    }
    return;
  }
  // The carried force is the one recorded for the scenario just before: at index 3, the entry of
  // scenario 2.
  const staticmodel::CampaignScenario* previous = campaign->scenarioAt(index - 1);
  if (previous == nullptr)
  {
    return;
  }
  // If the old name has neither a saved game nor a history file, the campaign autosave is the
  // source.
  if (!core::savedGameExists(lastName) && !core::campaignHistoryExists(lastName))
  {
    lastName = "autosave.json";
  }
  if (campaign->coreForceName().empty())
  {
    dropPending();
    return;
  }
  readHistory(lastName);
  // readHistory has just set history_, so it is not null here. The force is copied, so that
  // deploying or dropping the pending one leaves the history entry intact. Without an entry no
  // core force is pending.
  const ForceList* carried = history_->entryFor(campaign->scenarioStatePath(*previous));
  pendingCore_ = carried != nullptr ? std::make_unique<ForceList>(*carried) : nullptr;
  pendingOther_.reset();
}

void ArmySession::applyArmyChoices(const state::StartSetup& options)
{
  uiArmySpec_ = nullptr;
  aiArmySpec_ = nullptr;
  // The computer's template is looked up only when the player has named an army; on its own it has
  // no effect.
  if (!uiArmyName_.empty())
  {
    if (const std::unique_ptr<ArmySpecChoice> army = ArmySpecChoice::load(uiArmyName_, specs_))
    {
      uiArmySpec_ = &army->spec();
    }
    if (!aiArmySpecName_.empty())
    {
      aiArmySpec_ = specs_.getSpec(aiArmySpecName_);
    }
  }
  for (const auto& [side, component] : store_.componentMap(components::Side))
  {
    // With side 2 in aiSides, side 2 gets the computer's spec and the others the player's. If
    // aiSides is empty, all sides get the player's. A side whose spec is null keeps the side
    // specification it was read with.
    const ArmySpec* chosen =
        !options.aiSides.empty() && options.aiSides.contains(side) ? aiArmySpec_ : uiArmySpec_;
    if (chosen != nullptr && chosen->sideSpec() != nullptr)
    {
      static_cast<components::SideComponent*>(component.get())->sideSpec = chosen->sideSpec();
    }
  }
}

void ArmySession::setWorld(const staticmodel::World* world)
{
  deployer_.setWorld(world);
}

bool ArmySession::refusesChosenArmies()
{
  // The reserve rule concerns chosen armies only; a carried core force is not refused here.
  if (pendingCore_ != nullptr || uiArmyName_.empty())
  {
    return false;
  }
  const float share = deployer_.reservePercentage();
  if (share <= 0.0f)
  {
    return false;
  }
  logger_log(LOG_LEVEL_ERROR,
             "Army battle refused: the map keeps %.0f%% of each army in reserve, but army reserves have no "
             "place where they arrive",
             static_cast<double>(share));
  clearArmyChoices();
  return true;
}

void ArmySession::deployArmies()
{
  // A carried core force takes the field with or without another force beside it.
  if (pendingCore_ != nullptr)
  {
    // A missing second force is passed as an empty list. The pending forces are dropped only after
    // the call, which reads them.
    deployer_.deployForces(*pendingCore_, pendingOther_ != nullptr ? *pendingOther_ : ForceList());
    dropPending();
    clearArmyChoices();
    return;
  }
  pendingOther_.reset();
  if (uiArmyName_.empty())
  {
    clearArmyChoices();
    return;
  }
  const uint32_t local = players_.localSide();
  if (const std::unique_ptr<ArmySpecChoice> army = ArmySpecChoice::load(uiArmyName_, specs_))
  {
    logger_log(LOG_LEVEL_INFO, "Deploying UI side army \"%s\" (\"%s\")", army->name().c_str(),
               army->spec().name().c_str());
    // Both armies are placed in one go, so that each general's hex is chosen with the enemy's troops
    // standing.
    std::vector<std::pair<const ArmySpecChoice*, uint32_t>> armies{{army.get(), local}};
    // Declared outside the loop because armies holds plain pointers: both choices must live until
    // deployArmies returns.
    std::unique_ptr<ArmySpecChoice> aiArmy;
    if (aiArmySpec_ != nullptr)
    {
      // The computer's army is sized by the points limit of the player's army.
      aiArmy = makeComputerArmyChoice(*aiArmySpec_, army->maxPointsSize(), draw_);
      for (const auto& [side, component] : store_.componentMap(components::Side))
      {
        (void)component;
        // Only the first side in the map's order that is not the local one receives the computer's
        // army; the break leaves further sides without one.
        if (side != local && aiArmy != nullptr)
        {
          logger_log(LOG_LEVEL_INFO, "Deploying AI side army \"%s\" (\"%s\")", aiArmy->name().c_str(),
                     aiArmy->spec().name().c_str());
          armies.emplace_back(aiArmy.get(), side);
          break;
        }
      }
    }
    deployer_.deployArmies(armies);
  }
  // Reached also when the army did not load, so the next game does not inherit the choices.
  clearArmyChoices();
}

void ArmySession::setHistoryName(const std::string& name)
{
  historyName_ = plainOrEmpty(name, "saved game");
  // Leaves the writing to flushHistory, unless a recorded victory writes first and clears the
  // mark.
  historyDirty_ = true;
}

void ArmySession::afterSavedGameLoad(bool ok, const std::string& originalState)
{
  if (!ok)
  {
    historyName_.clear();
    return;
  }
  int32_t index = 0;
  const staticmodel::Campaign* campaign = mod_.campaigns().findCampaignForScenario(originalState, index);
  // Only a later battle, with index above 0, has a predecessor whose force matters, so a
  // campaign's first battle reads no history here.
  if (campaign != nullptr && campaign->offersOptionalForces() && index > 0 &&
      campaign->scenarioEntryFor(withoutDataPrefix(originalState)) != nullptr && !historyName_.empty())
  {
    readHistory(historyName_);
  }
}

void ArmySession::saveWritten(const std::string& name, bool isAutosave)
{
  // The name is taken even for an autosave, so that a later victory is written beside the latest
  // save. Only the history file and the recent-save entry are skipped then.
  historyName_ = plainOrEmpty(name, "saved game");
  if (isAutosave || history_ == nullptr || historyName_.empty())
  {
    return;
  }
  writeHistory(historyName_);
  rememberRecentSave(historyName_);
}

void ArmySession::flushHistory()
{
  if (!historyDirty_)
  {
    return;
  }
  if (history_ != nullptr && !historyName_.empty())
  {
    writeHistory(historyName_);
  }
  historyDirty_ = false;
}

bool ArmySession::recordVictory(std::unique_ptr<ForceList> units, const std::string& scenarioPath)
{
  int32_t index = 0;
  const staticmodel::Campaign* campaign = mod_.campaigns().findCampaignForScenario(scenarioPath, index);
  if (history_ != nullptr)
  {
    int32_t firstIndex = 0;
    const staticmodel::Campaign* first =
        mod_.campaigns().findCampaignForScenario(history_->firstScenarioName(), firstIndex);
    // One history serves one campaign. The campaign of its first key decides, and a victory in
    // another campaign starts an empty history.
    if (first != campaign)
    {
      history_.reset();
    }
  }
  if (history_ == nullptr)
  {
    history_ = std::make_unique<ArmyHistory>(std::string(), blueprints_);
  }
  // Winning the same scenario again replaces its earlier force; null units are recorded as an
  // empty force.
  history_->set(scenarioPath, units != nullptr ? std::move(units) : std::make_unique<ForceList>());
  // A battle won before any save was written has no saved game to stand beside: its force goes to the
  // campaign autosave, which the next battle reads when no saved game names another history. Held back
  // instead, it would be lost when the next battle reads that file.
  if (historyName_.empty())
  {
    historyName_ = core::autosaveFileName();
  }
  const bool written = writeHistory(historyName_);
  // The history has just been through a write, so flushHistory has nothing left to do.
  historyDirty_ = false;
  rememberRecentSave(historyName_);
  return written;
}

std::string ArmySession::recentSaveForCampaign(const staticmodel::Campaign& campaign) const
{
  if (!campaign.offersOptionalForces())
  {
    return std::string();
  }
  return recentSaves_.latestFor(campaign.getDir());
}

void ArmySession::readHistory(const std::string& name)
{
  // The constructor yields an empty history for a missing file, so history_ is never null after
  // this call. Whatever was in memory before is discarded.
  history_ = std::make_unique<ArmyHistory>(core::campaignHistoryPath(name), blueprints_);
}

bool ArmySession::writeHistory(const std::string& name)
{
  return history_ != nullptr && history_->write(core::campaignHistoryPath(name));
}

void ArmySession::rememberRecentSave(const std::string& name)
{
  int32_t index = 0;
  // Needs a history in memory: saveWritten returns early without one, and recordVictory creates
  // one first.
  const staticmodel::Campaign* campaign =
      mod_.campaigns().findCampaignForScenario(history_->firstScenarioName(), index);
  if (campaign != nullptr && campaign->offersOptionalForces())
  {
    recentSaves_.remember(name, campaign->getDir());
  }
}

std::unique_ptr<ForceList> ArmySession::fixedCoreForce(const staticmodel::Campaign& campaign)
{
  if (campaign.coreForceName().empty())
  {
    return nullptr;
  }
  // Created on first need and kept, so later campaigns use the same object.
  if (fixedArmies_ == nullptr)
  {
    fixedArmies_ = std::make_unique<FixedArmies>(blueprints_);
  }
  const FixedArmy* army = fixedArmies_->getFixedArmy(campaign.coreForceName());
  if (army == nullptr)
  {
    return nullptr;
  }
  // The force is built as a new list, separate from the fixed army, which stays available for
  // another start of the campaign.
  auto force = std::make_unique<ForceList>();
  forceListFromFixedArmy(*force, *army);
  return force;
}

void ArmySession::dropPending()
{
  pendingCore_.reset();
  pendingOther_.reset();
}

void ArmySession::clearArmyChoices()
{
  // Names and specs go together, because a name left behind would be resolved again by the next
  // applyArmyChoices.
  uiArmyName_.clear();
  aiArmySpecName_.clear();
  uiArmySpec_ = nullptr;
  aiArmySpec_ = nullptr;
}

} // namespace armies
