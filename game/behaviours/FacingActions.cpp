/*
 * Turns orders, hits, charges and shorelines into a wanted direction, then compares that direction
 * with the current facing on each tick until the two agree. Node ticks are const, so a unit's
 * progress sits in the actionData of its behaviour tree component, keyed by node type. The target
 * and turret nodes read the order once, latch it with a started flag and raise AttackOrdered for
 * attacks at that moment. The attacker node is fed from outside its tick: onHit and handleEvent
 * record a point, and a later tick does the turning. The shore node keeps no record and works its
 * direction out anew each time.
 */
#include "game/behaviours/FacingActions.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/behaviours/BehaviourTree.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/replay/ReplaySystem.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"

#include <cmath>
#include <memory>

namespace behaviours
{

using logic::componentOf;

namespace
{

// Below this the unit faces its aim.
constexpr float kFacingTolerance = 0.001f;
// A floating unit already facing land along a hex facing within this turns no further.
constexpr float kShoreTolerance = 0.01f;
// The first three are compared with a hex's main terrain id and the last with its secondary id.
// The two are separate numberings: a main id of 6 does not make a hex impassable here.
constexpr int32_t kWater = 2;
constexpr int32_t kImpassable = 3;
constexpr int32_t kBlocked = 4;
constexpr int32_t kImpassableSecondary = 6;

// Finds or creates the unit's record for one node type. The cast is unchecked, so a key must go
// with the same Data type at each use; FaceAttacker, for instance, is paired with
// FaceAttackerActionData in onHit, handleEvent and tick.
template <class Data> Data& recordOf(components::BehaviourTreeComponent& component, uint32_t key)
{
  std::unique_ptr<NodeData>& slot = component.actionData[key];
  // operator[] has just inserted an empty pointer if the key was new, so null here means the first
  // use for this unit.
  if (slot == nullptr)
  {
    slot = std::make_unique<Data>();
  }
  return static_cast<Data&>(*slot);
}

// The unit vector from one point to another in the map plane; (0, 0) for equal points.
engine::Vector2F directionBetween(const engine::Vector3F& from, const engine::Vector3F& to)
{
  const float dx = to.x - from.x;
  const float dy = to.y - from.y;
  const float length = std::hypot(dx, dy);
  // The guard avoids dividing by zero when both points coincide. An offset of (3, 4) has length 5
  // and gives (0.6, 0.8). Height is ignored.
  return length > 0.0f ? engine::Vector2F(dx / length, dy / length) : engine::Vector2F(0.0f, 0.0f);
}

// Leaves the facing component as it is. Callers therefore return Running and measure the angle
// again on the next tick, queueing a fresh request if it is still too large.
void turn(BehaviourContext& context, uint32_t entity, const engine::Vector2F& direction)
{
  context.turnRequests.push({entity, direction.x, direction.y, 1.0f});
}

// An attack on an entity passes hex -1, and an attack on a hex passes NO_ENTITY as the target, so
// listeners can tell the two apart.
void raiseAttackOrdered(BehaviourContext& context, uint32_t entity, uint32_t target, int32_t hex)
{
  context.events.raise(scripting::EventDataUUI(scripting::events::AttackOrdered, entity, target, hex));
}

// Ground a unit may face or land on: on the map, neither water, impassable nor blocked.
bool isLand(const staticmodel::Hex* hex)
{
  // A null hex counts as no land, which lets callers pass the result of stepsAway without checking
  // it.
  if (hex == nullptr)
  {
    return false;
  }
  const int32_t terrain = hex->getTerrainId();
  return terrain != kWater && terrain != kImpassable && terrain != kBlocked &&
         hex->getSecondaryTerrainId() != kImpassableSecondary;
}

// Walks in a straight line and stops at the first missing neighbour, so the result is null when
// the line ends before the wanted number of steps.
const staticmodel::Hex* stepsAway(const staticmodel::Hex* hex, int32_t direction, int steps)
{
  for (int i = 0; i < steps && hex != nullptr; ++i)
  {
    hex = hex->getNeighbour(direction);
  }
  return hex;
}

} // namespace

NodeStatus FaceTargetAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float) const
{
  const auto* position =
      componentOf<components::PositionComponent>(context.entities, entity, components::Position);
  const auto* facing = componentOf<components::FacingComponent>(context.entities, entity, components::Facing);
  if (position == nullptr || facing == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "FaceTagetAction: %u lacks necessary components", entity);
    return NodeStatus::Failed;
  }
  auto& data = recordOf<FaceTargetActionData>(component, FaceTarget);
  // This shared copy keeps the order object alive for the whole tick, even once component.order is
  // reset. The typed pointers below point into it.
  const std::shared_ptr<orders::Order> order = component.order;
  bool withoutTurning = false;
  // Entered only until an order has been latched. Later ticks work from the record, so
  // AttackOrdered is raised once per order and not on each step of the turn.
  if (!data.started)
  {
    if (order == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "FaceTargetAction: %u lacks an order", entity);
    }
    else if (const auto* attack = dynamic_cast<const orders::RangedAttackOrder*>(order.get()))
    {
      // Ids are stored signed because -1 marks "face the angle". The cast back to unsigned further
      // down restores the id: 2147483649 is held as -2147483647 and returns unchanged.
      data.target = static_cast<int32_t>(attack->targetEntity());
      data.started = true;
      data.angle = 0.0f;
      raiseAttackOrdered(context, entity, attack->targetEntity(), -1);
      // The weapon is looked up on the firing entity, which the order names separately from the
      // unit being ticked.
      const auto* weapons = componentOf<components::RangedWeaponComponent>(
          context.entities, attack->firingEntity(), components::RangedWeapon);
      const int32_t index = attack->weaponIndex();
      // An index that is negative or past the end leaves the flag false, and the unit turns as
      // usual. The flag can stay a local variable because the tick that sets it also ends the
      // action further down, provided the target has a position.
      withoutTurning = weapons != nullptr && index >= 0 &&
                       static_cast<std::size_t>(index) < weapons->links.size() &&
                       weapons->links[static_cast<std::size_t>(index)].shootsWithoutFacing;
    }
    else if (const auto* hexAttack = dynamic_cast<const orders::AttackHexOrder*>(order.get()))
    {
      data.target = -1;
      data.started = true;
      data.angle = 0.0f;
      const staticmodel::Hex* own = context.positionInfo.hexOfEntity(entity);
      const staticmodel::Hex* aim =
          context.world != nullptr ? context.world->hexAt(hexAttack->targetHex()) : nullptr;
      // The angle runs from hex to hex, not from the unit's exact position. A target hex straight
      // along +y gives pi/2. If either hex is not found, the angle stays 0, which is the +x
      // direction.
      if (own != nullptr && aim != nullptr)
      {
        const engine::Vector2F from = own->getPosition();
        const engine::Vector2F to = aim->getPosition();
        data.angle = std::atan2(to.y - from.y, to.x - from.x);
      }
      raiseAttackOrdered(context, entity, state::NO_ENTITY, hexAttack->targetHex());
    }
    else if (const auto* face = dynamic_cast<const orders::FaceOrder*>(order.get()))
    {
      data.target = -1;
      data.started = true;
      data.angle = face->facing();
    }
    else if (const auto* melee = dynamic_cast<const orders::MeleeOrder*>(order.get()))
    {
      data.target = static_cast<int32_t>(melee->targetEntity());
      data.started = true;
      data.angle = 0.0f;
      raiseAttackOrdered(context, entity, melee->targetEntity(), -1);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "FaceTargetAction: %u has wrong kind of order (%d)", entity,
                 order->type());
    }
  }

  if (data.target == -1)
  {
    // Cosine and sine give a unit vector, so the angle needs no normalising: 0 and 2 pi mean the
    // same direction.
    const engine::Vector2F desired(std::cos(data.angle), std::sin(data.angle));
    if (gamerules::angleBetween(desired, facing->direction) < kFacingTolerance)
    {
      // Clearing the flag makes the next tick read the order afresh; otherwise a new order would
      // be answered with the old angle.
      data.started = false;
      // A hex attack still has its shot to fire.
      if (order != nullptr && order->type() != orders::AttackHex)
      {
        // A Face order is fulfilled by the turn itself, so it is removed here. Left in place, it
        // would be latched again on the next tick.
        component.order.reset();
      }
      return NodeStatus::Succeeded;
    }
    turn(context, entity, desired);
    if (systems::ReplaySystem* replay = replay_ != nullptr ? replay_ : context.replaySystem)
    {
      replay->setLastFacedEntity(entity);
    }
    return NodeStatus::Running;
  }

  const uint32_t target = static_cast<uint32_t>(data.target);
  const auto* aim =
      componentOf<components::PositionComponent>(context.entities, target, components::Position);
  // The target is looked up on each tick because it may disappear during the turn. Dropping the
  // order as well as the flag stops the next tick from latching the same lost target.
  if (aim == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "FaceTargetAction: Target %u lacks position component", target);
    data.started = false;
    component.order.reset();
    return NodeStatus::Failed;
  }
  engine::Vector2F desired = directionBetween(position->position, aim->position);
  if (const auto* weapons =
          componentOf<components::RangedWeaponComponent>(context.entities, entity, components::RangedWeapon);
      weapons != nullptr && !weapons->links.empty())
  {
    // A broadside weapon points the unit's side, not its bow, at the target.
    const float offset = weapons->links.front().sfo;
    // Rotates the direction by the offset of the first weapon link, whichever weapon was ordered.
    // With an offset of pi/2, a target along (1, 0) gives c = 0 and s = 1, so the unit must face
    // (0, 1).
    const float c = std::cos(offset);
    const float s = std::sin(offset);
    desired = engine::Vector2F(desired.x * c - desired.y * s, desired.x * s + desired.y * c);
  }
  // The order is kept on this path, since facing the target does not complete a ranged attack or
  // melee.
  if (withoutTurning || gamerules::angleBetween(desired, facing->direction) < kFacingTolerance)
  {
    data.started = false;
    return NodeStatus::Succeeded;
  }
  turn(context, entity, desired);
  return NodeStatus::Running;
}

FaceAttackerAction::FaceAttackerAction(uint32_t id, staticmodel::WeaponSpecManager& weapons,
                                       state::EntityManager& entities, logic::CombatInfo* combatInfo,
                                       scripting::EventManager& events)
    : BehaviourNode(id), weapons_(weapons), entities_(entities), combatInfo_(combatInfo), events_(events)
{
  // The callback captures this, so the node must stay at the same address while subscribed. The
  // same pointer serves as the key for unsubscribing.
  events_.subscribeHit(scripting::events::Hit, this,
                       [this](uint32_t attacker, uint32_t hit, const std::string& weapon, int32_t, uint32_t,
                              uint32_t indirect, float, float, float, uint32_t primary, int32_t)
                       { onHit(attacker, hit, weapon, indirect, primary); });
}

FaceAttackerAction::~FaceAttackerAction()
{
  // Without this the event bus would keep a callback to a destroyed node.
  events_.unsubscribe(scripting::events::Hit, this);
}

void FaceAttackerAction::collectEvents(std::set<int32_t>& events) const
{
  // CollisionWarning is the one event handleEvent acts on. Hit is not listed because it arrives
  // through the subscription made in the constructor.
  events.insert(scripting::events::CollisionWarning);
}

void FaceAttackerAction::onHit(uint32_t attacker, uint32_t hit, const std::string& weapon, uint32_t indirect,
                               uint32_t primary)
{
  auto* tree = componentOf<components::BehaviourTreeComponent>(entities_, hit, components::BehaviourTree);
  const auto* from = componentOf<components::PositionComponent>(entities_, attacker, components::Position);
  // The bus reports hits on any unit to each subscribed node, so a node must first establish that
  // it belongs to the tree of the unit that was hit, as its root or somewhere below it. Otherwise
  // nodes of other trees would write into this unit's record.
  if (primary != 1 || weapon.empty() || tree == nullptr || tree->tree == nullptr || from == nullptr ||
      !(&tree->tree->root() == this || tree->tree->root().contains(this)))
  {
    return;
  }
  const staticmodel::RangedWeaponSpec* spec = weapons_.rangedWeaponSpecQuiet(weapon);
  // Names without a ranged weapon spec, air bombs and indirect fire give no direction worth
  // turning to, so they end here.
  if (spec == nullptr || spec->isAirBomb() || indirect != 0)
  {
    return;
  }
  // A unit already hit by ranged fire, or one whose defence does not care where hits come from, stays.
  if (const auto* tank =
          componentOf<components::TankDefenceComponent>(entities_, hit, components::TankDefence))
  {
    // Turning pays only if the front is the stronger side: front 5 against flank 3 goes on, while
    // 3 against 3 stays. The first defence component found decides, and a unit with none of the
    // four kinds passes straight through.
    if (tank->tookRangedFire || tank->frontArmour <= tank->flankArmour)
    {
      return;
    }
  }
  else if (const auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
               entities_, hit, components::NapoleonicDefence))
  {
    if (napoleonic->tookRangedFire ||
        (napoleonic->affectedByFlankAttacks != components::AffectedByFlankAttacks::Ranged &&
         napoleonic->affectedByFlankAttacks != components::AffectedByFlankAttacks::All))
    {
      return;
    }
  }
  else if (const auto* space =
               componentOf<components::SpaceDefenceComponent>(entities_, hit, components::SpaceDefence))
  {
    if (space->tookRangedFire || space->frontArmour <= space->sideArmour)
    {
      return;
    }
  }
  else if (const auto* ancient =
               componentOf<components::AncientDefenceComponent>(entities_, hit, components::AncientDefence))
  {
    // No armour or flank comparison is made for this kind; only earlier ranged fire holds the unit
    // back.
    if (ancient->tookRangedFire)
    {
      return;
    }
  }
  const auto* links = componentOf<components::ChildLinksComponent>(entities_, hit, components::ChildLinks);
  // A unit under way must not be pulled off its path, and one whose tree accepts Face orders is
  // left to those orders. A transporter with open doors also keeps its facing.
  if (isFollowingPath(*tree) || treeHandlesOrderType(tree->tree->root(), orders::Face) ||
      (links != nullptr && links->transporterSpec != nullptr && links->doorsOpen))
  {
    return;
  }
  auto& data = recordOf<FaceAttackerActionData>(*tree, FaceAttacker);
  data.active = true;
  // The position is copied, so the unit turns to where the attacker stood when it hit, even if the
  // attacker moves on. A further qualifying hit before the turn ends overwrites the point.
  data.point = from->position;
}

void FaceAttackerAction::handleEvent(const scripting::EventData* event,
                                     components::BehaviourTreeComponent& component, BehaviourContext& context,
                                     uint32_t entity) const
{
  if (event == nullptr || event->event != scripting::events::CollisionWarning)
  {
    return;
  }
  const auto& warning = static_cast<const scripting::EventDataUU&>(*event);
  const uint32_t moving = warning.arg0;
  // The first argument is the moving unit and the second the one being warned; warnings meant for
  // other units are ignored.
  if (warning.arg1 != entity)
  {
    return;
  }
  const state::EntityManager& store = context.entities;
  const auto* movingTree =
      componentOf<components::BehaviourTreeComponent>(store, moving, components::BehaviourTree);
  if (movingTree == nullptr)
  {
    return;
  }
  // A moving unit without an order yields null here, as dynamic_cast accepts a null pointer. The
  // null is then handled in chargedAndReady.
  const auto* charge = dynamic_cast<const orders::ChargeOrder*>(movingTree->order.get());
  const auto* napoleonic =
      componentOf<components::NapoleonicDefenceComponent>(store, entity, components::NapoleonicDefence);
  const bool firedThisTurn = combatInfo_ != nullptr && combatInfo_->hasRangedAttackedThisPlayerTurn(entity);
  // True only if the mover is charging this very unit, and this unit has neither fought in close
  // combat, as far as its Napoleonic defence records it, nor made a ranged attack in this player
  // turn.
  const auto chargedAndReady = [&]()
  {
    return charge != nullptr && charge->targetEntity() == entity &&
           !(napoleonic != nullptr && napoleonic->tookCloseCombat) && !firedThisTurn;
  };
  // Dereferences charge without a check, so it may be called only after chargedAndReady has
  // returned true.
  const auto face = [&]()
  {
    if (context.world == nullptr || context.world->hexAt(charge->destinationHex()) == nullptr)
    {
      return;
    }
    auto& data = recordOf<FaceAttackerActionData>(component, FaceAttacker);
    // The point is the centre of the charge's destination hex, not the charger's present position,
    // which may still lie in another direction.
    const engine::Vector2F centre = context.world->gridGeometry().hexCentre(charge->destinationHex());
    data.active = true;
    data.point = engine::Vector3F(centre.x, centre.y, 0.0f);
  };
  // Units without a ranged weapon are settled in this block, unless they are Unformed. It returns
  // in any case, so the check below sees only units that have a ranged weapon or are Unformed.
  if (store.getComponent(entity, components::RangedWeapon) == nullptr &&
      !(napoleonic != nullptr && napoleonic->formation == components::NapoleonicFormation::Unformed))
  {
    const bool evades =
        combatInfo_ != nullptr && combatInfo_->closeCombatReaction(entity, moving, nullptr) != 0;
    // A unit that will react by evading does not turn to receive the charge.
    if (!evades && chargedAndReady())
    {
      face();
    }
    return;
  }
  const auto* space = componentOf<components::SpaceDefenceComponent>(store, entity, components::SpaceDefence);
  // Of the remaining units, only unarmoured ones with a space defence and a close weapon turn, and
  // only if their own tree can carry out a Charge order.
  if (space != nullptr && !space->armoured &&
      store.getComponent(entity, components::CloseWeapon) != nullptr && component.tree != nullptr &&
      treeHandlesOrderType(component.tree->root(), orders::Charge) && chargedAndReady())
  {
    face();
  }
}

NodeStatus FaceAttackerAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                    uint32_t entity, float) const
{
  // Uses find instead of recordOf, so units that were never hit or charged do not gain an empty
  // record just by being ticked.
  const auto found = component.actionData.find(FaceAttacker);
  auto* data = found != component.actionData.end() ? static_cast<FaceAttackerActionData*>(found->second.get())
                                                   : nullptr;
  const auto* position =
      componentOf<components::PositionComponent>(context.entities, entity, components::Position);
  const auto* facing = componentOf<components::FacingComponent>(context.entities, entity, components::Facing);
  if (data == nullptr || !data->active || position == nullptr || facing == nullptr)
  {
    return NodeStatus::NotApplicable;
  }
  const engine::Vector2F desired = directionBetween(position->position, data->point);
  if (gamerules::angleBetween(desired, facing->direction) < kFacingTolerance)
  {
    // The next tick then reports NotApplicable until a new hit or charge sets the flag again.
    data->active = false;
    return NodeStatus::Succeeded;
  }
  turn(context, entity, desired);
  return NodeStatus::Running;
}

NodeStatus FaceShoreAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context,
                                 uint32_t entity, float) const
{
  const state::EntityManager& store = context.entities;
  const auto* facing = componentOf<components::FacingComponent>(store, entity, components::Facing);
  const staticmodel::Hex* here = context.positionInfo.hexOfEntity(entity);
  // Success here means there is nothing to turn for: the unit is not on water, or lacks what is
  // needed to decide.
  if (facing == nullptr || store.getComponent(entity, components::ChildLinks) == nullptr || here == nullptr ||
      here->getTerrainId() != kWater)
  {
    return NodeStatus::Succeeded;
  }
  const int32_t ahead = gamerules::facingFromVector(facing->direction);
  // Land two hexes ahead settles the direction, so the unit only straightens onto the exact hex
  // facing. Being 5 degrees off is about 0.087 rad, above the 0.01 tolerance, and still causes a
  // turn.
  if (isLand(stepsAway(here, ahead, 2)))
  {
    const engine::Vector2F desired = gamerules::vectorFromFacing(ahead);
    if (gamerules::angleBetween(facing->direction, desired) <= kShoreTolerance)
    {
      return NodeStatus::Succeeded;
    }
    turn(context, entity, desired);
    return NodeStatus::Running;
  }

  const auto* allegiance =
      componentOf<components::AllegianceComponent>(store, entity, components::Allegiance);
  const auto* mobility = componentOf<components::MobilityComponent>(store, entity, components::Mobility);
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store, entity, components::Obstruction);
  if (allegiance == nullptr || mobility == nullptr || mobility->movementAbility == nullptr ||
      store.getComponent(allegiance->side, components::Side) == nullptr || context.world == nullptr)
  {
    return NodeStatus::Succeeded;
  }
  const bool large = obstruction != nullptr && obstruction->neighbourMask != 0;
  const auto* links = componentOf<components::ChildLinksComponent>(store, entity, components::ChildLinks);
  int32_t best = -1;
  float bestAngle = 0.0f;
  for (int32_t direction = 0; direction < 6; ++direction)
  {
    // A unit whose obstruction covers neighbouring hexes looks two hexes out, others just one.
    const staticmodel::Hex* land = stepsAway(here, direction, large ? 2 : 1);
    if (!isLand(land))
    {
      continue;
    }
    const gamerules::StepResult step = mobility->movementAbility->terrainStepResult(
        obstruction != nullptr ? obstruction->interpenetrationType : nullptr, here->getIndex(),
        land->getIndex(), *context.world, large, links);
    // Land counts only if this unit's own movement ability lets it enter; land it could not step
    // onto is no reason to turn.
    if (step != gamerules::StepResult::Enter && step != gamerules::StepResult::EnterAndStop)
    {
      continue;
    }
    const float angle = gamerules::angleBetween(facing->direction, gamerules::vectorFromFacing(direction));
    // Picks the direction needing the smallest turn. The strict comparison keeps the earlier one
    // on a tie: if directions 1 and 5 both lie 60 degrees away, 1 is chosen.
    if (best < 0 || angle < bestAngle)
    {
      best = direction;
      bestAngle = angle;
    }
  }
  if (best < 0)
  {
    return NodeStatus::Succeeded;
  }
  turn(context, entity, gamerules::vectorFromFacing(best));
  return NodeStatus::Running;
}

NodeStatus AimTurretAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                 uint32_t entity, float) const
{
  const state::EntityManager& store = context.entities;
  const auto* facing = componentOf<components::FacingComponent>(store, entity, components::Facing);
  if (store.getComponent(entity, components::Position) == nullptr ||
      store.getComponent(entity, components::ChildLinks) == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "AimTurretAction: %u lacks necessary components", entity);
    return NodeStatus::Failed;
  }
  auto& data = recordOf<AimTurretActionData>(component, AimTurret);
  if (!data.started)
  {
    const auto* attack = dynamic_cast<const orders::RangedAttackOrder*>(component.order.get());
    if (attack == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "AimTurretAction: %u lacks an order", entity);
      return NodeStatus::Failed;
    }
    data.target = static_cast<int32_t>(attack->targetEntity());
    data.started = true;
    raiseAttackOrdered(context, entity, attack->targetEntity(), -1);
    int32_t slot = -1;
    // Yields the id of the part and, through slot, its link index. Both are kept: the id to read
    // the turret's position and facing, the index to address it in the request.
    data.turret = context.entityInfo != nullptr
                      ? context.entityInfo->partWithWeapon(entity, &attack->weaponSpec(), slot)
                      : -1;
    data.slot = slot;
    // Automatic entity ids lie above 2^31, so the part's id read as a signed number says nothing; the
    // link index is -1 exactly when no part carries the weapon.
    if (slot < 0)
    {
      // Nothing to aim: the order is given up rather than aiming a turret that does not exist.
      logger_log(LOG_LEVEL_WARNING, "AimTurretAction: %u lacks a turret with the required weapon", entity);
      data.started = false;
      component.order.reset();
      return NodeStatus::Failed;
    }
  }
  const uint32_t target = static_cast<uint32_t>(data.target);
  const auto* aim = componentOf<components::PositionComponent>(store, target, components::Position);
  if (aim == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "AimTurretAction: Target %u lacks position component", target);
    data.started = false;
    component.order.reset();
    return NodeStatus::Failed;
  }
  const uint32_t turret = static_cast<uint32_t>(data.turret);
  const auto* turretPosition =
      componentOf<components::PositionComponent>(store, turret, components::Position);
  const auto* turretFacing = componentOf<components::FacingComponent>(store, turret, components::Facing);
  // The hull's facing is needed too, because the request below is expressed relative to it.
  if (turretPosition == nullptr || turretFacing == nullptr || facing == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "AimTurretAction: %u lacks a turret with the required weapon", entity);
    data.started = false;
    component.order.reset();
    return NodeStatus::Failed;
  }
  // Measured from the turret's own position, as it may sit away from the unit's centre and see the
  // target at a different angle.
  const engine::Vector2F desired = directionBetween(turretPosition->position, aim->position);
  if (gamerules::angleBetween(desired, turretFacing->direction) < kFacingTolerance)
  {
    // Only the latch is cleared; the order stays, so the ranged attack can still follow.
    data.started = false;
    return NodeStatus::Succeeded;
  }
  // The member's direction is relative to the hull, whose forward is at +90 degrees.
  const float r = std::atan2(desired.y, desired.x) -
                  (std::atan2(facing->direction.y, facing->direction.x) - static_cast<float>(M_PI) / 2.0f);
  // With the hull facing 0 degrees and the target also at 0, r is 0 - (0 - 90) = 90 degrees,
  // giving (0, 1), which is straight ahead for the member. The angle needs no wrapping, since sine
  // and cosine repeat after a full turn. The request names the unit and the link index, not the
  // turret's id.
  context.facingRequests.push({entity, data.slot, std::cos(r), std::sin(r)});
  return NodeStatus::Running;
}

} // namespace behaviours
