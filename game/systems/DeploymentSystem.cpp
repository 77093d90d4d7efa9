/*
 * Brings waiting units onto the map at named deployment points. StartTurn and MoveCompleted both
 * lead to placeReinforcements, which picks the due units of the phasing side and hands them to
 * deployReinforcement; that tries the named points in random order and may then search outward
 * from them. A unit counts as waiting while its position lies on no hex. At the start of a turn
 * the arrival markers are refreshed afterwards, so that those expecting units next turn are shown.
 * Random tries use up values of the rule die, so changing their number or order changes later
 * results.
 */
#include "game/systems/DeploymentSystem.h"

#include "game/behaviours/GameFlowActions.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gamerules/base/Die.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <deque>
#include <map>

namespace systems
{

namespace
{

using components::ComponentType;
using logic::componentOf;

// An occupant needs a side, an obstruction and hit points to count when the arrival points are
// checked for friends.
constexpr uint64_t BLOCKER_MASK = components::componentBit(components::Allegiance) |
                                  components::componentBit(components::Obstruction) |
                                  components::componentBit(components::HitPoints);

// The name of the points a waiting unit arrives at; empty when it never arrives by itself.
std::string arrivalName(const components::DeploymentComponent& deployment)
{
  return deployment.arrivalArea != nullptr ? deployment.arrivalArea->str() : std::string();
}

// Whether the step rules let a unit enter a hex straight from outside the map.
bool acceptsArrival(const gamerules::MovementAbility& ability, gamerules::MoverContext& mover, int32_t hex)
{
  // Only the two hex fields of the caller's mover are set here, so one context can serve for every
  // hex tested.
  mover.fromHex = -1;
  mover.toHex = hex;
  gamerules::StepNote note = gamerules::StepNote::None;
  const gamerules::StepResult result = ability.stepResult(mover, note);
  // PassThrough is refused as well, since an arriving unit has to stay in the hex it enters.
  return result != gamerules::StepResult::Blocked && result != gamerules::StepResult::PassThrough;
}

} // namespace

DeploymentSystem::DeploymentSystem(scripting::EventManager& events, state::EntityManager& entities,
                                   logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo,
                                   gamerules::Die& die)
    : events_(events), entities_(entities), positionInfo_(positionInfo), entityInfo_(entityInfo), die_(die)
{
  events_.subscribe(scripting::events::StartGame, this, [this] { gameStarted(); });
  // The flag tells placeReinforcements whether a move has just ended: false allows as many
  // arrivals as the area has points and refreshes the markers, true allows one per area and leaves
  // the markers alone.
  events_.subscribe(scripting::events::StartTurn, this, [this] { placeReinforcements(false); });
  events_.subscribe(scripting::events::MoveCompleted, this, [this] { placeReinforcements(true); });
}

DeploymentSystem::~DeploymentSystem()
{
  events_.unsubscribe(scripting::events::StartGame, this);
  events_.unsubscribe(scripting::events::StartTurn, this);
  events_.unsubscribe(scripting::events::MoveCompleted, this);
}

void DeploymentSystem::placeReinforcements(bool afterMove)
{
  const components::TurnCounterComponent* counter = behaviours::findTurnCounter(entities_);
  if (world_ == nullptr || counter == nullptr)
  {
    return;
  }
  const uint32_t phasing = counter->phasingSide;
  std::map<std::string, std::size_t> placed;
  std::set<int32_t> markers;

  // The ids are copied out first because deploying a unit may change the component map while it is
  // being walked.
  std::vector<uint32_t> waiting;
  for (const auto& entry : entities_.componentMap(components::Deployment))
  {
    waiting.push_back(entry.first);
  }
  for (uint32_t id : waiting)
  {
    const auto* deployment =
        componentOf<components::DeploymentComponent>(entities_, id, components::Deployment);
    const auto* position = componentOf<components::PositionComponent>(entities_, id, components::Position);
    const auto* allegiance =
        componentOf<components::AllegianceComponent>(entities_, id, components::Allegiance);
    // A unit is due once the game turn has reached its own, so one that found no room on turn 3 is
    // tried again later while its side is phasing. Components are read afresh, as an earlier
    // arrival may have altered them.
    if (deployment == nullptr || position == nullptr || allegiance == nullptr ||
        static_cast<int64_t>(deployment->turn) > counter->gameTurn || allegiance->side != phasing ||
        world_->hexAtPosition(position->position) != nullptr)
    {
      continue;
    }
    const std::string name = arrivalName(*deployment);
    if (name.empty())
    {
      continue;
    }
    const std::vector<const staticmodel::Deployment*> points = world_->findDeploymentsContaining(name);
    if (points.empty())
    {
      logger_log(LOG_LEVEL_WARNING, "No deployments named '%s'", name.c_str());
      continue;
    }
    // With three points and five due units, up to three arrive at the turn's start and at most one
    // more after each completed move.
    const std::size_t allowed = afterMove ? 1 : points.size();
    // The limit is tested first, so a full area draws no dice. Only a successful arrival counts,
    // and the subscript starts a new name at 0.
    if (placed[name] < allowed && deployReinforcement(id, phasing, points, name))
    {
      ++placed[name];
      const int32_t marker = world_->deploymentFlag(name);
      if (marker != -1)
      {
        // Remembered because the area may have no waiting unit left after this; the refresh would
        // then miss its marker, which could stay visible.
        markers.insert(marker);
      }
    }
  }
  if (!afterMove)
  {
    updateReinforcementMarkers(std::move(markers));
  }
}

// Places one unit and returns whether that worked. Points are first drawn at random and judged by
// the unit's movement rules; if none takes it, and they are not all held by friends, the hexes
// around them are searched.
bool DeploymentSystem::deployReinforcement(uint32_t entity, uint32_t side,
                                           const std::vector<const staticmodel::Deployment*>& points,
                                           const std::string& name)
{
  if (world_ == nullptr || points.empty())
  {
    return false;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(entities_, entity, components::Mobility);
  const gamerules::MovementAbility* ability = mobility != nullptr ? mobility->movementAbility : nullptr;

  const auto* obstruction =
      componentOf<components::ObstructionComponent>(entities_, entity, components::Obstruction);
  const auto* hitPoints =
      componentOf<components::HitPointsComponent>(entities_, entity, components::HitPoints);
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(entities_, entity, components::Allegiance);
  const auto* facing = componentOf<components::FacingComponent>(entities_, entity, components::Facing);
  // Describes the unit once for all the step tests below; only the hexes change between them, and
  // absent components are passed on as null or 0.
  gamerules::MoverContext mover;
  mover.sideRecord = componentOf<components::SideComponent>(entities_, side, components::Side);
  mover.interpenetrationType = obstruction != nullptr ? obstruction->interpenetrationType : nullptr;
  mover.neighbourMask = obstruction != nullptr ? obstruction->neighbourMask : 0;
  mover.loadable = obstruction != nullptr && obstruction->lt;
  mover.world = world_;
  mover.side = side;
  mover.mover = entity;
  mover.zoneOfControlRule = 2;
  mover.quality = componentOf<components::QualityComponent>(entities_, entity, components::Quality);
  mover.troopCategory = static_cast<int32_t>(entityInfo_.troopCategory(entity));
  mover.childLinks = componentOf<components::ChildLinksComponent>(entities_, entity, components::ChildLinks);
  mover.disrupted = entityInfo_.isDisrupted(entity);
  mover.hitPoints = hitPoints != nullptr ? static_cast<int32_t>(hitPoints->current) : 0;
  mover.rangedWeapon =
      componentOf<components::RangedWeaponComponent>(entities_, entity, components::RangedWeapon);
  mover.sideSpec = allegiance != nullptr ? allegiance->sideSpec : nullptr;
  mover.blueprint = entities_.blueprintOf(entity);
  mover.direction = facing != nullptr ? gamerules::facingFromVector(facing->direction) : 0;

  // Random phase: points are drawn with the rule die until one takes the unit.
  std::vector<const staticmodel::Deployment*> left = points;
  const staticmodel::Deployment* drawn = nullptr;
  while (!left.empty())
  {
    // With three points left, a die value of 7 picks index 1. A refused point is erased below, so
    // the loop makes at most one draw per point.
    const std::size_t index = die_.next() % left.size();
    drawn = left[index];
    const staticmodel::Hex* hex = world_->hexAtPosition(drawn->position);
    // Without a movement ability there are no step rules to ask, so the first point drawn is used
    // if it is on the map; if it is not, drawing stops and the alternative phase follows.
    if (ability == nullptr)
    {
      if (hex == nullptr)
      {
        break;
      }
      return behaviours::DeploymentAction::deploy(entity, hex->getIndex(), entities_, *world_, events_, true,
                                                  drawn->facing, positionInfo_);
    }
    // A point off the map has no hex for the step rules to judge: it is refused like a blocked one.
    if (hex != nullptr && acceptsArrival(*ability, mover, hex->getIndex()))
    {
      return behaviours::DeploymentAction::deploy(entity, hex->getIndex(), entities_, *world_, events_, true,
                                                  drawn->facing, positionInfo_);
    }
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(index));
  }

  // Alternative phase: only when some point is blocked by something other than friends.
  const uint32_t ownSide = allegiance != nullptr ? allegiance->side : side;
  bool allHeldByFriends = true;
  std::vector<uint32_t> occupants;
  // A point needs at least one friendly occupant to count as held by friends. One empty or
  // enemy-held point therefore opens the search, while friends on every point make the unit wait.
  for (const staticmodel::Deployment* point : world_->findDeploymentsContaining(name))
  {
    const staticmodel::Hex* hex = world_->hexAtPosition(point->position);
    occupants.clear();
    positionInfo_.entitiesInHexRecord(hex, BLOCKER_MASK, occupants);
    bool friendThere = false;
    for (uint32_t occupant : occupants)
    {
      friendThere =
          friendThere ||
          componentOf<components::AllegianceComponent>(entities_, occupant, components::Allegiance)->side ==
              ownSide;
    }
    allHeldByFriends = allHeldByFriends && friendThere;
  }
  if (allHeldByFriends)
  {
    return false;
  }
  logger_log(LOG_LEVEL_INFO, "Allowing alternative reinforcement hex for entity %u", entity);

  // Starting from all the points at once makes the search spread outward, so hexes next to a point
  // are tried before those further away.
  std::deque<const staticmodel::Hex*> queue;
  for (const staticmodel::Deployment* point : points)
  {
    if (const staticmodel::Hex* hex = world_->hexAtPosition(point->position))
    {
      queue.push_back(hex);
    }
  }
  std::set<int32_t> visited;
  // The last point drawn gives the facing even though the unit lands elsewhere. The fallback is
  // only a guard: points is not empty, so at least one was drawn.
  const engine::Vector2F facingOfDrawn = drawn != nullptr ? drawn->facing : engine::Vector2F(0.0f, 1.0f);
  while (!queue.empty())
  {
    const staticmodel::Hex* hex = queue.front();
    queue.pop_front();
    visited.insert(hex->getIndex());
    for (int32_t direction = 0; direction < staticmodel::Hex::kDirectionCount; ++direction)
    {
      const staticmodel::Hex* next = hex->getNeighbour(direction);
      if (next == nullptr || visited.count(next->getIndex()) != 0)
      {
        continue;
      }
      // Neighbours are tried in direction order without dice, so this phase depends only on the
      // map and the step rules.
      if (ability == nullptr || acceptsArrival(*ability, mover, next->getIndex()))
      {
        return behaviours::DeploymentAction::deploy(entity, next->getIndex(), entities_, *world_, events_,
                                                    true, facingOfDrawn, positionInfo_);
      }
      queue.push_back(next);
    }
  }
  return false;
}

// Takes the markers of areas just used, adds those of areas still waited for, then shows or hides
// each. A marker outside that set is not touched.
void DeploymentSystem::updateReinforcementMarkers(std::set<int32_t> markers)
{
  const components::TurnCounterComponent* counter = behaviours::findTurnCounter(entities_);
  if (world_ == nullptr)
  {
    return;
  }
  std::set<int32_t> announcing;
  for (const auto& [id, component] : entities_.componentMap(components::Deployment))
  {
    const auto* deployment = static_cast<const components::DeploymentComponent*>(component.get());
    const auto* position = componentOf<components::PositionComponent>(entities_, id, components::Position);
    const std::string name = arrivalName(*deployment);
    if (name.empty() || position == nullptr ||
        entities_.getComponent(id, components::Allegiance) == nullptr ||
        world_->hexAtPosition(position->position) != nullptr)
    {
      continue;
    }
    const int32_t marker = world_->deploymentFlag(name);
    if (marker == -1)
    {
      continue;
    }
    markers.insert(marker);
    // A unit due on turn 4 calls for its marker while the game turn is 3, and no longer once turn
    // 4 begins. One such unit is enough to keep a shared marker visible.
    if (counter != nullptr &&
        static_cast<int64_t>(counter->gameTurn) + 1 == static_cast<int64_t>(deployment->turn))
    {
      announcing.insert(marker);
    }
  }
  for (int32_t marker : markers)
  {
    // A marker number is the id of the entity that carries the image to show or hide.
    auto* draw = componentOf<components::StaticDrawComponent>(entities_, static_cast<uint32_t>(marker),
                                                              components::StaticDraw);
    if (draw == nullptr)
    {
      continue;
    }
    const bool hide = announcing.count(marker) == 0;
    if (draw->hidden != hide)
    {
      draw->hidden = hide;
      draw->refresh = true;
    }
  }
}

} // namespace systems
