#pragma once
// Carries armies between the windows that choose them, the game that deploys them and the campaign
// that continues them: the forces a starting window offers, the carry-over of a campaign's core
// force from the history of the previous battle, the army choices of a new game, and the army
// history that belongs to each saved game ("campaigns/" + the saved game's name).

#include "game/armies/ArmyHistory.h"
#include "game/armies/ComputerArmyChoice.h"
#include "game/armies/ForceList.h"

#include <memory>
#include <string>

namespace components
{
class BlueprintManager;
}
namespace core
{
class PlayerManager;
}
namespace state
{
class EntityManager;
struct StartSetup;
} // namespace state
namespace staticmodel
{
class Campaign;
class Mod;
class World;
} // namespace staticmodel

namespace armies
{

class ArmySpec;
class ArmySpecList;
class DeploymentPlanner;
class FixedArmies;
class RecentArmySaves;

class ArmySession
{
public:
  // draw is the seeded source of the computer's army choices.
  ArmySession(const staticmodel::Mod& mod, components::BlueprintManager& blueprints,
              DeploymentPlanner& deployer, RecentArmySaves& recentSaves, ArmySpecList& specs,
              ArmyChoiceDraw draw, core::PlayerManager& players, state::EntityManager& store);
  ~ArmySession();
  ArmySession(const ArmySession&) = delete;
  ArmySession& operator=(const ArmySession&) = delete;

  // What a starting window hands over before it starts a scenario: the core and the other force, and
  // the history file (in "campaigns/") to continue from, empty for none.
  void offerArmies(std::unique_ptr<ForceList> core, std::unique_ptr<ForceList> other,
                   const std::string& historySource);
  // The UI side's saved army and the AI side's army template; empty names for none.
  void setArmyChoices(const std::string& uiArmyName, const std::string& aiArmySpecName);
  // The nation code of a player's saved army (its spec's side); empty when it does not load.
  std::string nationOfArmy(const std::string& armyName) const;

  // A scenario is about to start from its state path ("data/" + campaign folder + state + ".json"). The
  // first battle of a campaign that names a core force fields that force's fixed army; a later one the
  // force its previous battle left in the history.
  void prepareForScenario(const std::string& path);
  // The new game's entities are read: each side takes the side of the army chosen for it.
  void applyArmyChoices(const state::StartSetup& options);
  void setWorld(const staticmodel::World* world);
  // The new game has been read: true when it cannot take the chosen armies, which is logged and drops
  // the choices. A game that keeps a share of each army in reserve is refused, as army reserves have
  // no arrival point to come on at and would never take the field.
  bool refusesChosenArmies();
  // The new game has started: the carried or chosen armies take the field.
  void deployArmies();

  void setHistoryName(const std::string& name);
  void afterSavedGameLoad(bool ok, const std::string& originalState);
  void saveWritten(const std::string& name, bool isAutosave);
  void flushHistory();
  // The surviving units of a won scenario become its entry in the history, which is written at once:
  // beside the current saved game, or as the campaign autosave when the battle has none. True when the
  // history was written.
  bool recordVictory(std::unique_ptr<ForceList> units, const std::string& scenarioPath);

  const std::string& historyName() const { return historyName_; }
  std::string recentSaveForCampaign(const staticmodel::Campaign& campaign) const;

  // For the windows and tests: what waits for the next deployment.
  const ForceList* pendingCore() const { return pendingCore_.get(); }
  const ForceList* pendingOther() const { return pendingOther_.get(); }
  const ArmyHistory* history() const { return history_.get(); }

private:
  void readHistory(const std::string& name);
  bool writeHistory(const std::string& name);
  void rememberRecentSave(const std::string& name);
  void dropPending();
  std::unique_ptr<ForceList> fixedCoreForce(const staticmodel::Campaign& campaign);
  void clearArmyChoices();

  const staticmodel::Mod& mod_;
  DeploymentPlanner& deployer_;
  components::BlueprintManager& blueprints_;
  ArmySpecList& specs_;
  ArmyChoiceDraw draw_;
  core::PlayerManager& players_;
  state::EntityManager& store_;
  std::unique_ptr<ForceList> pendingCore_;
  std::unique_ptr<ForceList> pendingOther_;
  std::unique_ptr<ArmyHistory> history_;
  bool historyDirty_ = false;
  std::string historyName_;
  std::unique_ptr<ForceList> offeredCore_;
  std::unique_ptr<ForceList> offeredOther_;
  RecentArmySaves& recentSaves_;
  std::string historySource_;
  std::string uiArmyName_;
  std::string aiArmySpecName_;
  const ArmySpec* uiArmySpec_ = nullptr;
  const ArmySpec* aiArmySpec_ = nullptr;
  // The campaigns' core armies, read when a campaign's first battle needs one.
  std::unique_ptr<FixedArmies> fixedArmies_;
};

} // namespace armies
