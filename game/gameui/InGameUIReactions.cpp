// The battle screen following the game: the selection after actions, the remaining shots of a weapon
// group, turn changes and deployment, destroyed units, and the end of the battle.

#include "game/components/ComponentType.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/RangedCombat.h"
#include "game/gameui/DeploymentView.h" // deployment view
#include "game/gameui/InGameUI.h"
#include "game/gameui/RadarDots.h" // radar dots

#include "game/gameui/CameraHandler.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/mapview/HexHighlight.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/scripting/Timer.h"
#include "game/sound/SoundManager.h"
#include "game/staticmodel/Mod.h"
#include "game/wincontrollers/UnitInfoController.h"
#include "game/wincontrollers/UnitRoster.h"

#include <algorithm>
#include <vector>

namespace gameui
{

namespace
{

constexpr float kPositiveResult = 1.1920929e-7f;
// Two seconds at sixty frames: the end of the battle shows on the map before the objectives cover it.
constexpr int32_t kObjectivesDelayFrames = 120;
constexpr const char* kShowObjectives = "showWindow(\"objectives\");";
// The orders that keep a unit selected after its action: it still has something to do.
constexpr int32_t kActingOrders[] = {orders::Move,   orders::RangedAttack, orders::Morph,    orders::Charge,
                                     orders::Unload, orders::Melee,        orders::AttackHex};

} // namespace

void InGameUI::actionCompleted()
{
  if (!screen_)
  {
    return;
  }
  refreshHudViews();
  if (possibleOrders_ != nullptr)
  {
    const int64_t selection = possibleOrders_->selectedEntity();
    if (selection < 0)
    {
      possibleOrders_->rebuild();
      markReadyUnits(kNoUnit);
      refreshStatusLine();
      pulse_.reset();
    }
    else if (!screen_->entities.entityExists(static_cast<uint32_t>(selection)))
    {
      clearSelection(kNoUnit);
      pulse_.reset();
    }
    else
    {
      const uint32_t unit = static_cast<uint32_t>(selection);
      const auto hasActionLeft = [this, unit]
      {
        return std::any_of(possibleOrders_->orders().begin(), possibleOrders_->orders().end(),
                           [unit](const auto& entry)
                           {
                             return entry != nullptr && entry->order != nullptr &&
                                    entry->order->entity() == unit &&
                                    std::find(std::begin(kActingOrders), std::end(kActingOrders),
                                              entry->order->type()) != std::end(kActingOrders);
                           });
      };
      if (continueRangedFire(unit))
      {
        selectEntity(unit, false, true);
      }
      else if (hasActionLeft() || possibleOrders_->canChangeFacing())
      {
        selectEntity(unit, false, false);
      }
      else
      {
        clearSelection(kNoUnit);
      }
    }
  }
}

bool InGameUI::continueRangedFire(uint32_t unit)
{
  Screen& s = *screen_;
  possibleOrders_->rebuild();
  if (s.replay.holdsLocalOrders() || s.entities.getComponent(unit, components::SpaceDefence) == nullptr ||
      unit != s.replay.lastFireAttacker())
  {
    return false;
  }
  const uint32_t target = s.replay.lastFireDefender();
  int32_t group = 0;
  // The count is one more than the highest group.
  if (s.combatInfo.weaponGroupCount(unit) - 1 >= 2)
  {
    group = s.replay.lastFireWeaponGroup();
    std::vector<logic::RangedWeaponRef> entries;
    s.combatInfo.collectWeaponGroup(unit, entries, group);
    if (std::all_of(entries.begin(), entries.end(),
                    [](const logic::RangedWeaponRef& ref) { return ref.hasFired(); }))
    {
      return false;
    }
  }
  // Copied: issuing an order rebuilds nothing, but the dispatch may raise events that do.
  const orders::PossibleOrderList candidates = possibleOrders_->orders();
  for (const auto& entry : candidates)
  {
    if (entry == nullptr || entry->order == nullptr || entry->order->type() != orders::RangedAttack)
    {
      continue;
    }
    const auto& attack = static_cast<const orders::RangedAttackOrder&>(*entry->order);
    int32_t entryGroup = 0;
    const auto* weapons = logic::componentOf<components::RangedWeaponComponent>(
        s.entities, attack.firingEntity(), components::RangedWeapon);
    if (weapons == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Ranged attacking %d lacks RangedWeaponCom", attack.firingEntity());
    }
    else if (attack.weaponIndex() >= 0 &&
             static_cast<std::size_t>(attack.weaponIndex()) < weapons->links.size())
    {
      entryGroup = weapons->links[static_cast<std::size_t>(attack.weaponIndex())].group;
    }
    if (entryGroup != group || attack.targetEntity() != target || world_ == nullptr)
    {
      continue;
    }
    const auto combat =
        attack.makeCombat(*world_, s.entities, s.mod, s.combatInfo, s.positions, s.entityInfo, s.replay);
    if (combat != nullptr && combat->result() > kPositiveResult)
    {
      possibleOrders_->issueOrder(entry->order);
      return true;
    }
  }
  return false;
}

void InGameUI::turnStarted()
{
  if (!screen_)
  {
    return;
  }
  Screen& s = *screen_;
  // In a game between two local players the lister changes with the phasing side.
  possibleOrders_ = s.players.localPossibleOrders();
  if (possibleOrders_ != nullptr)
  {
    possibleOrders_->clearSelection();
  }
  // The buttons follow the lister; the end-turn button shows only in the listed side's turn.
  attachButtons();
  targetOrders_.clear();
  mapMarkersFollowLister();
  // Area outline and radar dots: no outline, the dots follow the lister.
  showRangeOutline(kNoUnit);
  if (radarDots_)
  {
    radarDots_->setPossibleOrders(possibleOrders_);
  }
  markReadyUnits(kNoUnit);
  // The view moves to where the (possibly new) local side last looked.
  s.camera.applyCameras();
  refreshHudViews();
  refreshStatusLine();

  const components::TurnCounterComponent* counter = orders::findTurnCounter(s.entities);
  const bool listedSidePhasing =
      possibleOrders_ != nullptr && counter != nullptr && counter->phasingSide == possibleOrders_->side();
  if (endTurnButton() == nullptr || counter == nullptr || !listedSidePhasing)
  {
    clearSelection(kNoUnit);
  }
  if (counter == nullptr || counter->deploymentPhase != 1)
  {
    deploymentSide_ = -1;
  }
  // Once play has begun the set-up's lock on the end-turn button is over, also where the deployment
  // ended elsewhere than through this screen's "End deployment" (a network peer's set-up).
  if (endTurnButton_ && counter != nullptr && counter->state != 0)
  {
    endTurnButton_->setEnabled(true);
  }
  deploymentTurnStarted(); // deployment view
}

void InGameUI::gameLoaded()
{
  if (!screen_)
  {
    return;
  }
  turnStarted();
  // The lister was last built for the saved game's turn before the save, if at all: built anew, it
  // lists what the loaded units can still do, and their hexes are marked as the live game marked them.
  if (possibleOrders_ != nullptr && possibleOrders_->selectedEntity() < 0)
  {
    possibleOrders_->rebuild();
    markReadyUnits(kNoUnit);
  }
}

void InGameUI::gameOver()
{
  if (!screen_)
  {
    return;
  }
  Screen& s = *screen_;
  targetOrders_.clear();
  showRangeOutline(kNoUnit); // area outline
  markReadyUnits(kNoUnit);
  // The status line says that the game is over, until its objectives and result take the screen.
  refreshStatusLine();

  const components::TurnCounterComponent* counter = orders::findTurnCounter(s.entities);
  if (counter != nullptr && s.sounds != nullptr)
  {
    s.sounds->playSound(counter->winnerSide == s.players.localSide() ? "victory" : "defeat");
  }
  if (s.players.isNetworkGame())
  {
    // The opponent's last steps may still be replaying: the objectives wait for them.
    const int32_t remoteSteps = s.replay.lastRemoteStepIndex() + 1;
    if (s.replay.replayInProgress() || (counter != nullptr && counter->stepIndex <= remoteSteps))
    {
      objectivesTimer_ =
          static_cast<int32_t>(s.timer.addFrameCommand(kObjectivesDelayFrames, kShowObjectives));
    }
    return;
  }
  s.commands.runText("autosave();");
  objectivesTimer_ = static_cast<int32_t>(s.timer.addFrameCommand(kObjectivesDelayFrames, kShowObjectives));
}

void InGameUI::entityDestroyed(uint32_t entity)
{
  if (radarDots_)
  {
    radarDots_->removeEntity(entity); // radar dots
  }
  if (possibleOrders_ != nullptr && possibleOrders_->selectedEntity() == static_cast<int64_t>(entity))
  {
    clearSelection(kNoUnit);
  }
}

void InGameUI::entityRemoved()
{
  if (possibleOrders_ == nullptr || !screen_)
  {
    return;
  }
  const int64_t selection = possibleOrders_->selectedEntity();
  if (selection >= 0 && !screen_->entities.entityExists(static_cast<uint32_t>(selection)))
  {
    clearSelection(kNoUnit);
  }
}

void InGameUI::entityWillBeDestroyed(uint32_t entity)
{
  if (possibleOrders_ != nullptr && possibleOrders_->selectedEntity() == static_cast<int64_t>(entity))
  {
    clearSelection(kNoUnit);
  }
}

void InGameUI::entitySpawned(uint32_t entity, uint32_t spawnType)
{
  (void)entity;
  (void)spawnType;
  if (!screen_)
  {
    return;
  }
  scripting::Timer& timer = screen_->timer;
  if (statusTimer_ >= 0)
  {
    timer.cancel(static_cast<uint32_t>(statusTimer_));
  }
  // A burst of spawns in one frame refreshes the status line once, in the next frame.
  statusTimer_ = static_cast<int32_t>(timer.addFrameCallback(1,
                                                             [this]
                                                             {
                                                               statusTimer_ = -1;
                                                               refreshStatusLine();
                                                             }));
}

void InGameUI::showMainMenu()
{
  if (!screen_)
  {
    return;
  }
  const std::string& menu = screen_->mod.mainMenuWindow();
  screen_->windows.showWindow(screen_->players.isNetworkGame() ? menu + "-multiplayer" : menu);
}

void InGameUI::confirmResign()
{
  if (!screen_)
  {
    return;
  }
  screen_->windows.closeWindow("confirm-resign");
  screen_->windows.closeWindow(screen_->mod.mainMenuWindow() + "-multiplayer");
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  const orders::PossibleOrderList& entries = possibleOrders_->orders();
  const auto resign = std::find_if(entries.rbegin(), entries.rend(),
                                   [](const auto& entry) {
                                     return entry != nullptr && entry->order != nullptr &&
                                            entry->order->type() == orders::Resign;
                                   });
  if (resign != entries.rend())
  {
    possibleOrders_->issueOrder((*resign)->order);
  }
}

void InGameUI::showForces(bool own)
{
  if (!screen_ || possibleOrders_ == nullptr)
  {
    return;
  }
  const wincontrollers::UnitRoster forces(possibleOrders_->side(), screen_->entities);
  const uint32_t first = own ? forces.firstOwnUnit() : forces.firstOtherUnit();
  screen_->windows.showWindow("unit-info");
  if (auto* info =
          dynamic_cast<wincontrollers::UnitInfoController*>(screen_->windows.findController("unit-info")))
  {
    info->showEntity(first);
  }
}

} // namespace gameui
