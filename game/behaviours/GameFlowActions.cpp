/*
 * Runs the leaves that take a game from set-up into play, place single units on the map and end
 * the game by resignation. The start and resign leaves share the turn counter returned by
 * findTurnCounter: its state goes from 0 to 1 when play starts and from 1 to 2 when one side is
 * left, and both fail when the state is not the one they expect. Starting play is a fixed
 * sequence, because the strength count reads Deployment components that the minefield step may
 * have removed. Deployment takes its target from the order in the unit's tree, passes the work to
 * the static deploy and then drops the order.
 */
#include "game/behaviours/GameFlowActions.h"

#include "game/behaviours/BehaviourContext.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/CameraComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/components/VictoryPointsComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/DeploymentOrder.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <algorithm>
#include <vector>

namespace behaviours
{

using logic::entitiesWith;

namespace
{

using logic::componentOf;

// The first unit of the side due to deploy on a turn (as the test says) moves the side into
// deployment: sub-phase 1 and EnterDeployment.
template <class Due>
void enterDeploymentWhenDue(state::EntityManager& entities, scripting::EventManager& events,
                            components::TurnCounterComponent& counter, Due due)
{
  // The first match in map order ends the search, so one call raises EnterDeployment at most once,
  // however many units are due.
  for (const auto& [id, component] : entities.componentMap(components::Deployment))
  {
    const auto* deployment = static_cast<const components::DeploymentComponent*>(component.get());
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities, id, components::Allegiance);
    if (allegiance != nullptr && allegiance->side == counter.phasingSide && due(*deployment))
    {
      // The phase is set before the event goes out, so whatever reacts to EnterDeployment finds
      // the counter already in sub-phase 1.
      counter.deploymentPhase = 1;
      events.raise(scripting::EventDataU(scripting::events::EnterDeployment, counter.phasingSide));
      return;
    }
  }
}

// Takes from minefields what lets them be selected, run a tree or be deployed. The entity and its
// CloseWeapon component stay.
void makeMinefieldsInert(state::EntityManager& entities)
{
  for (uint32_t id : entitiesWith(entities, components::CloseWeapon))
  {
    const auto* weapon = componentOf<components::CloseWeaponComponent>(entities, id, components::CloseWeapon);
    if (weapon->spec == nullptr || !weapon->spec->isMinefield())
    {
      continue;
    }
    // Losing Deployment also affects the steps that follow: countInitialStrength no longer skips
    // the minefield as undeployed, and it cannot be the unit that brings its side into deployment.
    for (components::ComponentType type :
         {components::Selectable, components::BehaviourTree, components::Deployment})
    {
      if (entities.getComponent(id, type) != nullptr)
      {
        entities.removeComponent(id, type);
      }
    }
  }
}

// Writes a new baseline for each side, replacing earlier values. A side without counted units gets
// zeros.
void countInitialStrength(state::EntityManager& entities)
{
  for (const auto& [sideId, sideComponent] : entities.componentMap(components::Side))
  {
    auto* side = static_cast<components::SideComponent*>(sideComponent.get());
    int32_t count = 0;
    int32_t points = 0;
    for (const auto& [id, component] : entities.componentMap(components::Allegiance))
    {
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(component.get());
      // An Allegiance alone does not make a unit: without HitPoints an entity is left out, as a
      // camera made by addMissingCameras would be.
      if (allegiance->side != sideId || allegiance->uncounted ||
          entities.getComponent(id, components::HitPoints) == nullptr)
      {
        continue;
      }
      const auto* deployment =
          componentOf<components::DeploymentComponent>(entities, id, components::Deployment);
      // A unit without a Deployment component counts as present. One that has the component counts
      // once it is deployed.
      if (deployment != nullptr && !deployment->deployed)
      {
        continue;
      }
      ++count;
      const auto* victory =
          componentOf<components::VictoryPointsComponent>(entities, id, components::VictoryPoints);
      // The cast cuts the fraction off at each step, so two units worth 1.5 each give 1 and then
      // 2, not 3.
      if (victory != nullptr)
      {
        // Kept whole after every addition, as the side record holds it.
        points = static_cast<int32_t>(static_cast<float>(points) + victory->value);
      }
    }
    side->initialUnitCount = count;
    side->initialUnitVictoryPoints = points;
    side->spawnedUnitCount = 0;
  }
}

// Works in two passes: first it notes which sides own a camera, then it creates one for each side
// not noted. A camera without an Allegiance serves no side here.
void addMissingCameras(state::EntityManager& entities, const staticmodel::World* world)
{
  std::vector<uint32_t> sidesWithCamera;
  for (const auto& entry : entities.componentMap(components::Camera))
  {
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities, entry.first, components::Allegiance);
    if (allegiance != nullptr)
    {
      sidesWithCamera.push_back(allegiance->side);
    }
  }
  // Only x and y are worked out, as the middle of the grid: corners at x 0 and 40 give 20. Without
  // a world the vector keeps its default value.
  engine::Vector3F centre;
  if (world != nullptr)
  {
    const gamerules::HexGrid& grid = world->gridGeometry();
    centre.x = (grid.lowerCorner().x + grid.upperCorner().x) * 0.5f;
    centre.y = (grid.lowerCorner().y + grid.upperCorner().y) * 0.5f;
  }
  // A side is known by the id of the entity that carries its Side component, which is the same
  // number an Allegiance stores.
  for (uint32_t side : entitiesWith(entities, components::Side))
  {
    if (std::find(sidesWithCamera.begin(), sidesWithCamera.end(), side) != sidesWithCamera.end())
    {
      continue;
    }
    const uint32_t camera = entities.createEntity();
    entities.addComponent(std::make_unique<components::CameraComponent>(1.0f), camera);
    auto allegiance = std::make_unique<components::AllegianceComponent>();
    allegiance->side = side;
    entities.addComponent(std::move(allegiance), camera);
    auto position = std::make_unique<components::PositionComponent>();
    position->position = centre;
    entities.addComponent(std::move(position), camera);
  }
}

} // namespace

// Takes the first entry of the map, so the code relies on there being one counter. The entity
// manager keeps ownership, and callers change the game state through the returned pointer even
// though the manager is const here.
components::TurnCounterComponent* findTurnCounter(const state::EntityManager& entities)
{
  const auto& counters = entities.componentMap(components::TurnCounter);
  return counters.empty() ? nullptr
                          : static_cast<components::TurnCounterComponent*>(counters.begin()->second.get());
}

NodeStatus StartGameAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context, uint32_t,
                                 float) const
{
  components::TurnCounterComponent* counter = findTurnCounter(context.entities);
  // Play starts once: after the state has left 0 another tick fails here, before anything is
  // counted or raised again.
  if (counter == nullptr || counter->state != 0 || counter->deploymentPhase == 1)
  {
    return NodeStatus::Failed;
  }
  makeMinefieldsInert(context.entities);
  // Set before StartGame is raised, so that handlers already see the game in state 1.
  counter->state = 1;
  countInitialStrength(context.entities);
  addMissingCameras(context.entities, context.world);
  context.events.raise(scripting::EventData(scripting::events::StartGame));
  // Comes after StartGame, so the start is announced before the first deployment. Only units of
  // the phasing side are considered.
  enterDeploymentWhenDue(context.entities, context.events, *counter,
                         [](const components::DeploymentComponent& d) { return d.turn == 1; });
  return NodeStatus::Succeeded;
}

NodeStatus DeploymentAction::tick(components::BehaviourTreeComponent& component, BehaviourContext& context,
                                  uint32_t entity, float) const
{
  // Failed stands when there is no world or no deployment order. NotApplicable means there was an
  // order but deploy refused it.
  NodeStatus status = NodeStatus::Failed;
  if (context.world != nullptr && component.order != nullptr && component.order->type() == orders::Deployment)
  {
    const int32_t target = static_cast<const orders::DeploymentOrder&>(*component.order).targetHex();
    bool useFacing = false;
    engine::Vector2F facing;
    // Without a turn counter the deploy points are not searched and the unit keeps its facing.
    // Otherwise the first point whose hex is the target decides, and points off the map are passed
    // over.
    if (findTurnCounter(context.entities) != nullptr)
    {
      for (const staticmodel::Deployment* point : context.world->findDeploymentsContaining("deploy"))
      {
        const staticmodel::Hex* hex = context.world->hexAtPosition(point->position);
        if (hex != nullptr && hex->getIndex() == target)
        {
          facing = point->facing;
          useFacing = true;
          break;
        }
      }
    }
    status = deploy(entity, target, context.entities, *context.world, context.events, useFacing, facing,
                    context.positionInfo)
                 ? NodeStatus::Succeeded
                 : NodeStatus::NotApplicable;
  }
  // The order is used up whatever the result, so a refused placement is not tried again on the
  // next tick. This comes last because the target hex is read from the order above.
  component.order.reset();
  return status;
}

bool DeploymentAction::deploy(uint32_t unit, int32_t hexIndex, state::EntityManager& entities,
                              const staticmodel::World& world, scripting::EventManager& events,
                              bool useFacing, const engine::Vector2F& facing,
                              logic::PositionInfo& positionInfo)
{
  auto* position = componentOf<components::PositionComponent>(entities, unit, components::Position);
  const staticmodel::Hex* hex = world.hexAt(hexIndex);
  // A hex off the map has no centre to stand on.
  if (position == nullptr || hex == nullptr)
  {
    return false;
  }
  const engine::Vector2F centre = hex->getPosition();
  const engine::Vector3F target(centre.x, centre.y, world.elevationModel().heightAt(centre.x, centre.y));
  // Copied before the position is overwritten, because the children are moved by the difference.
  const engine::Vector3F old = position->position;
  position->position = target;

  if (useFacing)
  {
    // The model is redrawn only if there was a Facing to change, while a static drawing below is
    // refreshed even without one.
    if (auto* facingComponent = componentOf<components::FacingComponent>(entities, unit, components::Facing))
    {
      facingComponent->direction = facing;
      if (auto* draw = componentOf<components::ModelDrawComponent>(entities, unit, components::ModelDraw))
      {
        draw->redraw = true;
      }
    }
    if (auto* draw = componentOf<components::StaticDrawComponent>(entities, unit, components::StaticDraw))
    {
      draw->refresh = true;
    }
  }
  if (const auto* links =
          componentOf<components::ChildLinksComponent>(entities, unit, components::ChildLinks))
  {
    // Children keep their offset: if the unit goes from (10, 5, 0) to (14, 5, 1), a child at (10,
    // 6, 0) ends at (14, 6, 1). Only direct links are moved, and a link whose entity has no
    // Position is skipped.
    const engine::Vector3F shift(target.x - old.x, target.y - old.y, target.z - old.z);
    for (const components::ChildLink& link : links->links)
    {
      if (auto* child =
              componentOf<components::PositionComponent>(entities, link.entity, components::Position))
      {
        child->position = engine::Vector3F(child->position.x + shift.x, child->position.y + shift.y,
                                           child->position.z + shift.z);
      }
    }
  }
  if (auto* deployment = componentOf<components::DeploymentComponent>(entities, unit, components::Deployment))
  {
    deployment->deployed = true;
  }
  // Must follow the moves and precede the event, or a handler asking who stands in a hex could be
  // answered from the occupancy before the move.
  positionInfo.invalidateOccupancy();
  events.raise(scripting::EventDataUU(scripting::events::Deployment, unit, static_cast<uint32_t>(hexIndex)));
  return true;
}

NodeStatus ResignAction::tick(components::BehaviourTreeComponent&, BehaviourContext& context, uint32_t,
                              float) const
{
  components::TurnCounterComponent* counter = findTurnCounter(context.entities);
  if (counter == nullptr || counter->state != 1)
  {
    return NodeStatus::Failed;
  }
  // The resignation is recorded even when the game goes on and the leaf returns Failed below.
  if (auto* side =
          componentOf<components::SideComponent>(context.entities, counter->phasingSide, components::Side))
  {
    side->resigned = true;
  }
  // Holds the last side found that has not resigned, so it names the winner only when the count is
  // exactly 1.
  uint32_t remaining = state::NO_ENTITY;
  int32_t count = 0;
  for (const auto& [id, component] : context.entities.componentMap(components::Side))
  {
    if (!static_cast<const components::SideComponent*>(component.get())->resigned)
    {
      remaining = id;
      ++count;
    }
  }
  // With two sides, one resignation leaves a count of 1 and ends the game. With three it leaves 2,
  // and play continues.
  if (count != 1)
  {
    return NodeStatus::Failed;
  }
  // State and winner are written before GameOver is raised, so handlers can read the result. State
  // 2 also makes later ticks of the start and resign leaves fail.
  counter->state = 2;
  counter->winnerSide = remaining;
  context.events.raise(scripting::EventData(scripting::events::GameOver));
  return NodeStatus::Succeeded;
}

} // namespace behaviours
