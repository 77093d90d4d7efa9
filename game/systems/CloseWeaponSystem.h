#pragma once
// Turns the close attacks and contacts that actions report into hand-to-hand results: announces each
// close attack, resolves each contact with the close-combat model of the defender's era, applies
// minefields to the units that touch them and destroys the units left below strength 1.

#include "game/systems/System.h"

#include <cstdint>

namespace components
{
class CloseWeaponComponent;
class HitPointsComponent;
class PositionComponent;
} // namespace components
namespace core
{
class PlayerManager;
}
namespace gamerules
{
class Die;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel

namespace systems
{

class BehaviourTreeSystem;
class ReplaySystem;

class CloseWeaponSystem : public System
{
public:
  CloseWeaponSystem(state::EntityManager& entities, BehaviourTreeSystem& behaviourTrees,
                    scripting::EventManager& events, const staticmodel::Mod& mod,
                    logic::CombatInfo& combatInfo, logic::PositionInfo& positionInfo,
                    logic::EntityInfo& entityInfo, core::PlayerManager& players, ReplaySystem& replay,
                    gamerules::Die& die);
  CloseWeaponSystem(const CloseWeaponSystem&) = delete;
  CloseWeaponSystem& operator=(const CloseWeaponSystem&) = delete;

  // Announces the step's close attacks, then resolves its contacts; both queues are empty afterwards.
  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  void gameClosed() override {}

  // The minefield rolls one six-sided die per model of the victim (a single one for a vehicle that
  // counts hit points); each 5 or 6 costs a strength point. An enemy touch gives its position away:
  // the minefield loses its allegiance.
  void minefieldAttack(uint32_t minefield, uint32_t victim, const components::CloseWeaponComponent& weapon,
                       const components::PositionComponent& position,
                       components::HitPointsComponent& hitPoints);
  // Resolves the contact with the model the defender's defence component names; a tank-era defender
  // takes no close-combat result.
  void closeAttack(uint32_t attacker, uint32_t defender, const components::CloseWeaponComponent* weapon,
                   bool charge);

private:
  void announceCloseAttacks();
  void resolveContacts();
  void resolveContact(uint32_t first, uint32_t second);

  state::EntityManager& entities_;
  BehaviourTreeSystem& behaviourTrees_;
  scripting::EventManager& events_;
  const staticmodel::Mod& mod_;
  const staticmodel::World* world_ = nullptr;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positionInfo_;
  logic::EntityInfo& entityInfo_;
  core::PlayerManager& players_;
  ReplaySystem& replay_;
  gamerules::Die& die_;
};

} // namespace systems
