#pragma once
// The battle screen as the game flow, the replay system and the scenario commands reach it. Headless
// games have no screen: every operation here does nothing, and the screen's own layer overrides them.

#include "game/gameui/EndTurnButton.h"
#include "game/gameui/PulseValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>

namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace state
{
class EntityManager;
}
namespace scripting
{
class CommandManager;
class EventManager;
class Timer;
} // namespace scripting
namespace core
{
class Config;
class PlayerManager;
} // namespace core
namespace menuui
{
class WindowManager;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace orders
{
class PossibleOrders;
struct PossibleOrder;
} // namespace orders
namespace systems
{
class ReplaySystem;
}
namespace sound
{
class SoundManager;
}

namespace gameui
{

class HexHighlight;

class InGameUI
{
public:
  InGameUI() = default;
  virtual ~InGameUI() = default;
  InGameUI(const InGameUI&) = delete;
  InGameUI& operator=(const InGameUI&) = delete;

  // Adds the interface art the loaded game needs.
  virtual void collectResources(std::set<std::string>& resources) { (void)resources; }
  virtual void setWorld(const staticmodel::World* world) { attachSelectionWorld(world); }
  // Starts the battle screen for the loaded game.
  virtual void beginPlay() {}
  // Drops every per-game view and selection.
  virtual void gameClosed() { attachSelectionWorld(nullptr); }
  // Opens the objectives window (cancelling a pending request to open it).
  virtual void showObjectives() {}

  // Rereads the status line ("Replay in progress..." while the opponent's steps replay).
  virtual void refreshStatusLine() {}

  // The screen's end-turn button; null while the screen has none.
  EndTurnButton* endTurnButton() const { return endTurnButton_.get(); }
  // A new end-turn button replaces the old one.
  void assignEndTurnButton(std::unique_ptr<EndTurnButton> button) { endTurnButton_ = std::move(button); }

private:
  std::unique_ptr<EndTurnButton> endTurnButton_;

  // ---- Selection, possible orders and map taps; reactions to game events and the end of the game
  // (InGameUISelection.cpp, InGameUIReactions.cpp) ----
public:
  // Target hex to the possible orders a tap there gives, in insertion order per hex.
  using TargetOrders = std::multimap<int32_t, std::shared_ptr<orders::PossibleOrder>>;

  // The game's services the selection and the reactions work with; all must outlive the binding.
  struct BattleServices
  {
    const staticmodel::Mod& mod;
    state::EntityManager& store;
    scripting::CommandManager& commands;
    scripting::EventManager& events;
    core::PlayerManager& players;
    menuui::WindowManager& windows;
    logic::CombatInfo& combatInfo;
    logic::EntityInfo& entityInfo;
    logic::PositionInfo& positions;
    core::Config& config;
    scripting::Timer& timer;
    systems::ReplaySystem& replay;
    // Null where the game has no sound.
    sound::SoundManager* sounds = nullptr;
  };
  // Binds the screen to a game's services and subscribes its handlers of game events; once only.
  void bindBattleServices(const BattleServices& services);
  // The hex marks of the attached world; not owned, null for none.
  void assignHexHighlight(HexHighlight* highlight);
  // Follows the loaded world (null: the game closed): the local side's lister is taken, or dropped
  // with the selection and every mark.
  void attachSelectionWorld(const staticmodel::World* world);

  void selectEntity(uint32_t id, bool keepWeapon, bool suppressLossMarkers);
  void clearSelection(uint32_t keptUnit);
  // A finished touch at map coordinates (scene units); moved: it was a drag.
  void tapMap(bool moved, bool fromMouse, float x, float y);
  void markReadyUnits(uint32_t exceptUnit);
  void logHex(int32_t hex);
  // The commands "selectNextEntity" and "selectNextEntitySequential".
  void selectNextEntity();
  void selectNextEntitySequential(uint32_t forward);

  // Event handlers.
  void actionCompleted();
  bool continueRangedFire(uint32_t unit);
  void turnStarted();
  void gameOver();
  void entityDestroyed(uint32_t entity);
  void entityRemoved();
  void entityWillBeDestroyed(uint32_t entity);
  void entitySpawned(uint32_t entity, uint32_t spawnType);
  // The commands "showMainMenu" and "confirmResign".
  void showMainMenu();
  void confirmResign();

  orders::PossibleOrders* possibleOrders() const { return possibleOrders_; }
  const TargetOrders& targetOrders() const { return targetOrders_; }
  const PulseValue& pulse() const { return pulse_; }
  int32_t objectivesTimer() const { return objectivesTimer_; }
  int32_t deploymentSide() const { return deploymentSide_; }
  bool fogDirty() const { return fogDirty_; }

private:
  // Stores the order under its target hexes, through the move and weapon filters; the ranged target
  // hexes and the extra hexes around large targets are gathered on the way.
  void addTarget(const std::shared_ptr<orders::PossibleOrder>& entry, std::set<int32_t>& rangedHexes,
                 std::set<int32_t>& extraHexes, int32_t& rangedCount, int32_t& lowCount);
  // The reset after a tap's order or a tap that selected nothing.
  void resetAfterTap(bool issued, bool valid, uint32_t keptUnit, int32_t hex);
  // Selects or cycles the own units in the tapped hex (hex0; hex, where a large body took the tap,
  // is the one that must be in sight).
  void selectInHex(int32_t hex0, int32_t hex, bool fromMouse);
  // Whether a tap on the hex must be swallowed: the unit last ordered there is still walking.
  bool stillWalkingThere(int32_t hex);
  bool hasLargeBody(uint32_t entity) const;

  std::unique_ptr<BattleServices> services_;
  HexHighlight* hexHighlight_ = nullptr;
  const staticmodel::World* world_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  TargetOrders targetOrders_;
  PulseValue pulse_;
  int32_t lastOrderedUnit_ = -1;
  int32_t lastOrderedHex_ = -1;
  int32_t objectivesTimer_ = -1;
  int32_t statusTimer_ = -1;
  int32_t deploymentSide_ = -1;
  bool fogDirty_ = false;
};

} // namespace gameui
