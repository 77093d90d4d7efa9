/*
 * Keeps linked children, such as the figures of a formation or the units aboard a transporter, in
 * place around their parent. An update works on the root groups whose countdown still runs, and
 * activate is called on load, on a morph, on an unload and when a child stops acting. Parents pass
 * through a queue from the roots down: handle works out one target position and facing per link,
 * applyTargets moves the children and queues those with links of their own. The target, spec and
 * rider lists are shared scratch, indexed by link, so the helpers depend on the order handle calls
 * them in.
 */
#include "game/systems/EntityLinkSystem.h"

#include "game/art/ModelResource.h"
#include "game/behaviours/Path.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/TransporterSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/MoveSystem.h"
#include "game/systems/SpeedController.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace systems
{

using logic::componentOf;

using state::NO_ENTITY;

namespace
{

using components::ComponentType;
using logic::parentOf;

// The angle of (0, 1), the direction in which layouts and models are laid out. Subtracting it from
// a facing's angle gives the turn to apply to an offset: a parent facing (0, 1) turns its offsets
// by 0, one facing (-1, 0) by a quarter turn.
constexpr float HALF_PI = 1.57079637f;
// A formation figure turns at most 60 degrees per unit of time (10 per step).
constexpr float FIGURE_TURN_RATE = 3.0f * 3.14159265f / 9.0f;
// Within this angle a parent has finished a wheel.
constexpr float WHEEL_DONE = 0.01f;
// Above this speed a parent is moving.
constexpr float PARENT_MOVING = 0.001f;
// Loading points no further apart than this count as one point, and carried units are then not
// spread.
constexpr float LOADING_LINE_MINIMUM = 1.1920929e-7f;

// Radians between -pi and pi; atan2 also copes with x = 0, where a plain y / x would not.
float angleOf(const engine::Vector2F& v)
{
  return std::atan2(v.y, v.x);
}
engine::Vector2F direction(float angle)
{
  return {std::cos(angle), std::sin(angle)};
}
// A positive angle turns counter-clockwise: (1, 0) by HALF_PI becomes (0, 1). The length is kept.
engine::Vector2F rotated(const engine::Vector2F& v, float angle)
{
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}
engine::Vector2F linkFacing(const std::array<float, 2>& f)
{
  return {f[0], f[1]};
}

float distance3(const engine::Vector3F& a, const engine::Vector3F& b)
{
  const float dx = a.x - b.x;
  const float dy = a.y - b.y;
  const float dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The figure a link names, or null.
const staticmodel::FormationFigure* figureOf(const staticmodel::FormationLayout* layout, int32_t index)
{
  // The negative test has to come before the cast, which would turn -1 into a huge index. Callers
  // treat null as a child that stands on the parent itself.
  if (layout == nullptr || index < 0 || static_cast<std::size_t>(index) >= layout->figures().size())
  {
    return nullptr;
  }
  return &layout->figures()[static_cast<std::size_t>(index)];
}

} // namespace

EntityLinkSystem::EntityLinkSystem(state::EntityManager& entities, const staticmodel::Mod& mod,
                                   MoveSystem& moveSystem, scripting::EventManager& events,
                                   core::SpeedController& speed)
    : entities_(entities), mod_(mod), moveSystem_(moveSystem), speed_(speed), events_(events)
{
  // Ids gathered here last until the end of the next full update. applyTargets puts such figures
  // straight on their slots instead of letting them walk there.
  events_.subscribeU(scripting::events::SpawnedOnMorph, this,
                     [this](uint32_t entity) { spawnedOnMorph_.insert(entity); });
  events_.subscribeU(scripting::events::Morph, this, [this](uint32_t entity) { activate(entity); });
  // The first id is the unit that left, so its own group is activated and not that of the unit it
  // left.
  events_.subscribeUU(scripting::events::UnloadUnit, this,
                      [this](uint32_t unloaded, uint32_t) { activate(unloaded); });
}

// The handlers capture this, so they must be gone from the event manager before the object is.
EntityLinkSystem::~EntityLinkSystem()
{
  for (int32_t event :
       {scripting::events::SpawnedOnMorph, scripting::events::Morph, scripting::events::UnloadUnit})
  {
    events_.unsubscribe(event, this);
  }
}

// Height 0 stands in while no scenario is loaded.
float EntityLinkSystem::groundHeight(float x, float y) const
{
  return elevationModel_ != nullptr ? elevationModel_->heightAt(x, y) : 0.0f;
}

// A path without items counts as no path, so targetsAlongPath can rely on at least one item being
// there to search.
const behaviours::Path* EntityLinkSystem::followedPath(uint32_t parent) const
{
  const auto* tree =
      componentOf<components::BehaviourTreeComponent>(entities_, parent, components::BehaviourTree);
  if (tree == nullptr || !behaviours::isFollowingPath(*tree))
  {
    return nullptr;
  }
  const behaviours::Path* path = behaviours::pathCurveOf(*tree);
  return path != nullptr && !path->items().empty() ? path : nullptr;
}

// Null when the entity has no draw component or its model resource is not set. The callers then
// treat it as a model without attachment points.
const staticmodel::ModelSpec* EntityLinkSystem::modelSpecOf(uint32_t entity) const
{
  const auto* draw = componentOf<components::ModelDrawComponent>(entities_, entity, components::ModelDraw);
  return draw != nullptr && draw->modelResource != nullptr ? &draw->modelResource->modelSpec() : nullptr;
}

// The id must leave lastActing_ too; otherwise the next update would take the removed entity for a
// child that has just finished acting and look up its parents.
void EntityLinkSystem::entityRemoved(uint32_t entity)
{
  countdowns_.erase(entity);
  facingOverrides_.erase(entity);
  lastActing_.erase(entity);
}

// Compares the entities that acted at the previous update with those acting now. A child that
// dropped out may stand or face away from its slot, so the root of its group is activated, since
// update starts from roots only. An entity that is its own root is passed over.
void EntityLinkSystem::activateGroupsOfFinishedChildren(const components::TurnCounterComponent& counter)
{
  for (const uint32_t entity : lastActing_)
  {
    if (counter.actingEntities.count(entity) != 0)
    {
      continue;
    }
    // The root of its group; a chain of links that loops ends where it comes round again.
    uint32_t root = entity;
    // With A linked under B and B under A, the walk from A takes B as root, then meets A again,
    // fails to insert it and stops. Without the set it would never end.
    std::set<uint32_t> seen{entity};
    for (uint32_t above = parentOf(entities_, root); above != NO_ENTITY && seen.insert(above).second;
         above = parentOf(entities_, above))
    {
      root = above;
    }
    if (root != entity)
    {
      activate(root);
    }
  }
  // Taken over only after the comparison, which needs the previous set.
  lastActing_ = counter.actingEntities;
}

// Keeps a pointer into the world, so the world must live until gameClosed or the next load. Groups
// below the top need no activation of their own, because the queue reaches them through their
// roots.
void EntityLinkSystem::scenarioLoaded(const staticmodel::World& world)
{
  elevationModel_ = &world.elevationModel();
  lastActing_.clear();
  for (const auto& [entity, component] : entities_.componentMap(components::ChildLinks))
  {
    (void)component;
    if (parentOf(entities_, entity) == NO_ENTITY)
    {
      activate(entity);
    }
  }
}

void EntityLinkSystem::gameClosed()
{
  elevationModel_ = nullptr;
  countdowns_.clear();
  facingOverrides_.clear();
  lastActing_.clear();
}

// Does nothing until a turn counter exists; formation turns and morph marks are then left for a
// later update.
void EntityLinkSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  const auto& counters = entities_.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  activateGroupsOfFinishedChildren(counter);
  // The count goes down before the groups are picked, so an entry of 3 is handled at 2 and at 1
  // and erased at 0: two updates, unless it is activated again meanwhile.
  for (auto it = countdowns_.begin(); it != countdowns_.end();)
  {
    it = --it->second <= 0 ? countdowns_.erase(it) : std::next(it);
  }
  queue_.clear();
  for (const auto& [entity, component] : entities_.componentMap(components::ChildLinks))
  {
    (void)component;
    // Only roots start here. Children join the queue in applyTargets, after their own position is
    // set, so that a nested group is placed around where its parent stands now and not where it
    // stood a step earlier.
    if (countdowns_.count(entity) != 0 && parentOf(entities_, entity) == NO_ENTITY)
    {
      queue_.push_back(entity);
    }
  }
  while (!queue_.empty())
  {
    const uint32_t parent = queue_.front();
    queue_.pop_front();
    handle(parent, dt, counter);
  }
  // Cleared only once the queue is empty, as handle reads the turns and applyTargets the morph
  // marks for each group. A turn therefore lasts for one full update, and what must outlive it is
  // kept in facingOverrides_.
  moveSystem_.formationTurns().count = 0;
  spawnedOnMorph_.clear();
}

// Chooses between two ways of placing children: rigidly on the parent's attachment points, or as a
// formation whose figures walk to their slots. For a formation it finds the riders, computes
// targets, adjusts them for carried units, trades places on a wheel and then applies the result.
void EntityLinkSystem::handle(uint32_t parent, float dt, const components::TurnCounterComponent& counter)
{
  const auto* links = componentOf<components::ChildLinksComponent>(entities_, parent, components::ChildLinks);
  if (links == nullptr)
  {
    return;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(entities_, parent, components::Mobility);
  const bool air = mobility != nullptr && mobility->movementAbility != nullptr &&
                   mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air;
  const staticmodel::FormationLayout* layout = links->formationLayout;
  // A single figure has no formation to hold, so it takes the rigid way, as do groups without a
  // layout.
  if (layout == nullptr || layout->figures().size() == 1)
  {
    followAttachments(parent, *links, counter);
    return;
  }

  targetPositions_.clear();
  targetFacings_.clear();
  bool wheel = false;
  // During a wheel the slots are laid out for the final facing at once, while the parent itself
  // may still be turning. The override is stored per parent because the turn is announced for one
  // update only.
  const engine::Vector2F* facingSource = nullptr;
  for (const FormationTurn& turn : moveSystem_.formationTurns())
  {
    if (turn.entity == parent)
    {
      facingSource = &(facingOverrides_[parent] = engine::Vector2F(turn.x, turn.y));
      wheel = true;
      break;
    }
  }
  if (facingSource == nullptr)
  {
    const auto found = facingOverrides_.find(parent);
    facingSource = found != facingOverrides_.end() ? &found->second : nullptr;
  }

  const std::size_t n = links->links.size();
  // Both lists are reset to one slot per link, so nothing remains from the group handled before.
  specs_.assign(n, nullptr);
  riders_.assign(n, NOT_A_RIDER);
  for (std::size_t i = 0; i < n; ++i)
  {
    specs_[i] = modelSpecOf(links->links[i].entity);
  }
  for (std::size_t i = 0; i < n; ++i)
  {
    const components::ChildLink& link = links->links[i];
    const staticmodel::ModelSpec* spec = specs_[i];
    // A rider is a permanent child whose model has no attachment points and that shares its
    // attachment index with one that has them, the carrier. As a carrier must have points and a
    // rider must not, a carrier is never itself a rider, and placeRiders needs no particular
    // order.
    if (spec == nullptr || spec->getAttachmentPointCount() != 0 || spec->isLockedToParent() ||
        !link.permanent)
    {
      continue;
    }
    for (std::size_t j = 0; j < n; ++j)
    {
      if (j != i && links->links[j].attachment == link.attachment && specs_[j] != nullptr &&
          specs_[j]->getAttachmentPointCount() != 0)
      {
        riders_[i] = static_cast<int32_t>(j);
        break;
      }
    }
  }

  const behaviours::Path* path = followedPath(parent);
  if (path != nullptr)
  {
    targetsAlongPath(parent, *links, *path, air);
  }
  else if (!stationaryTargets(parent, *links, facingSource, air, dt))
  {
    // Without a facing or position the target lists stay incomplete, so nothing that reads them
    // may run. The children keep their places and any override stays.
    return;
  }
  if (links->transporterSpec != nullptr)
  {
    // Has to come before the trade, which compares distances to the final targets.
    spreadCarried(parent, *links);
  }
  if (wheel)
  {
    tradePlaces(*links);
  }
  if (facingSource != nullptr)
  {
    const auto* facing = componentOf<components::FacingComponent>(entities_, parent, components::Facing);
    const auto* move = componentOf<components::MoveComponent>(entities_, parent, components::Move);
    // Rounding can push the dot product of two unit vectors just past 1, where acos gives NaN and
    // the wheel would never count as reached; the clamp prevents that.
    const bool reached = facing != nullptr && std::acos(std::clamp(facing->direction.dotWith(*facingSource),
                                                                   -1.0f, 1.0f)) <= WHEEL_DONE;
    const bool moving = move != nullptr && std::sqrt(move->velocity.dotWith(move->velocity)) > PARENT_MOVING;
    if (reached || moving)
    {
      // The override ends when the parent has turned far enough or starts to move; from then on
      // the slots follow its real facing. facingSource may point at this entry, so it must not be
      // read after the erase.
      facingOverrides_.erase(parent);
    }
  }
  applyTargets(parent, *links, air, dt, counter);
}

// Places the children at once, without a walking pace or ground height: each takes the parent's
// position plus its attachment point turned with the parent. A child without a valid point sits on
// the parent's position. Child groups are not queued from here.
void EntityLinkSystem::followAttachments(uint32_t parent, const components::ChildLinksComponent& links,
                                         const components::TurnCounterComponent& counter)
{
  const auto* position = componentOf<components::PositionComponent>(entities_, parent, components::Position);
  if (position == nullptr)
  {
    return;
  }
  const auto* facing = componentOf<components::FacingComponent>(entities_, parent, components::Facing);
  const staticmodel::ModelSpec* spec = modelSpecOf(parent);
  const float turn = facing != nullptr ? angleOf(facing->direction) - HALF_PI : 0.0f;
  for (const components::ChildLink& link : links.links)
  {
    auto* child = componentOf<components::PositionComponent>(entities_, link.entity, components::Position);
    if (child == nullptr)
    {
      continue;
    }
    engine::Vector3F offset;
    if (spec != nullptr && link.attachment >= 0 &&
        static_cast<std::size_t>(link.attachment) < spec->getAttachmentPointCount())
    {
      offset = spec->getAttachmentPoint(static_cast<std::size_t>(link.attachment));
      const engine::Vector2F planar = rotated({offset.x, offset.y}, turn);
      offset.x = planar.x;
      offset.y = planar.y;
    }
    child->position = engine::Vector3F(position->position.x + offset.x, position->position.y + offset.y,
                                       position->position.z + offset.z);
    // In a transport the links of each child are moved along as well, all to that child's own
    // position, since nothing below this level is queued.
    if (links.transport)
    {
      if (const auto* grandchildren =
              componentOf<components::ChildLinksComponent>(entities_, link.entity, components::ChildLinks))
      {
        for (const components::ChildLink& inner : grandchildren->links)
        {
          if (auto* p =
                  componentOf<components::PositionComponent>(entities_, inner.entity, components::Position))
          {
            p->position = child->position;
          }
        }
      }
    }
    auto* childFacing = componentOf<components::FacingComponent>(entities_, link.entity, components::Facing);
    // A child that is acting keeps the facing its action gives it.
    if (facing != nullptr && childFacing != nullptr && counter.actingEntities.count(link.entity) == 0)
    {
      childFacing->direction = rotated(linkFacing(link.f), turn);
    }
    if (auto* draw =
            componentOf<components::ModelDrawComponent>(entities_, link.entity, components::ModelDraw))
    {
      draw->redraw = true;
    }
  }
}

// Targets for a parent that follows no path. Slots are turned by the override if there is one, but
// figure facings follow the parent's real facing. Returns false if the parent has no facing or
// position, and then no targets are added.
bool EntityLinkSystem::stationaryTargets(uint32_t parent, const components::ChildLinksComponent& links,
                                         const engine::Vector2F* facingSource, bool air, float dt)
{
  const auto* facing = componentOf<components::FacingComponent>(entities_, parent, components::Facing);
  const auto* position = componentOf<components::PositionComponent>(entities_, parent, components::Position);
  if (facing == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %u lacks facing com", parent);
    return false;
  }
  if (position == nullptr)
  {
    return false;
  }
  const staticmodel::FormationLayout& layout = *links.formationLayout;
  const float formationAngle = angleOf(facingSource != nullptr ? *facingSource : facing->direction);
  const float parentAngle = angleOf(facing->direction);
  const float maxTurn = dt * FIGURE_TURN_RATE;
  const engine::Vector3F& p = position->position;
  for (std::size_t i = 0; i < links.links.size(); ++i)
  {
    const components::ChildLink& link = links.links[i];
    if (riders_[i] != NOT_A_RIDER)
    {
      // A placeholder keeps the lists in step with the links; placeRiders sets the real place
      // later.
      targetPositions_.emplace_back(0.0f, 0.0f, 0.0f);
      targetFacings_.emplace_back(0.0f, 1.0f);
      continue;
    }
    const staticmodel::FormationFigure* figure = figureOf(&layout, link.attachment);
    engine::Vector3F offset;
    if (figure != nullptr)
    {
      const engine::Vector2F planar = rotated({figure->pos().x, figure->pos().y}, formationAngle - HALF_PI);
      offset = engine::Vector3F(planar.x, planar.y, figure->pos().z);
    }
    engine::Vector3F target(p.x + offset.x, p.y + offset.y, p.z + offset.z);
    if (!air)
    {
      // On the ground the layout's height is replaced by that of the terrain under the slot; only
      // air groups keep it.
      target.z = groundHeight(target.x, target.y);
    }
    targetPositions_.push_back(target);

    // Only figures with a facing of their own in the layout are subject to maxTurn; the others
    // take the wanted direction at once.
    const bool perFigure = layout.hasCustomFacings() && figure != nullptr;
    const float g = perFigure ? figure->facing() : angleOf(linkFacing(link.f));
    // The figure's angle is relative to a parent facing (0, 1). With a figure angle of pi/2 and a
    // parent angle of pi the result is pi, so the figure looks the same way as its parent.
    engine::Vector2F wanted = direction(g - HALF_PI + parentAngle);
    const auto* childFacing =
        componentOf<components::FacingComponent>(entities_, link.entity, components::Facing);
    if (perFigure && childFacing != nullptr)
    {
      const engine::Vector2F& current = childFacing->direction;
      const float apart = std::acos(std::clamp(current.dotWith(wanted), -1.0f, 1.0f));
      if (apart > maxTurn)
      {
        const float cross = facing->direction.x * wanted.y - facing->direction.y * wanted.x;
        wanted = rotated(current, cross > 0.0f ? maxTurn : -maxTurn);
      }
    }
    targetFacings_.push_back(wanted);
  }
  return true;
}

// Bends the formation along the path: a slot's y is a distance along the curve from the point
// nearest the parent, and its x a distance to the side. The facings still come from the parent and
// not from the curve.
void EntityLinkSystem::targetsAlongPath(uint32_t parent, const components::ChildLinksComponent& links,
                                        const behaviours::Path& path, bool air)
{
  const auto* position = componentOf<components::PositionComponent>(entities_, parent, components::Position);
  const auto* facing = componentOf<components::FacingComponent>(entities_, parent, components::Facing);
  const engine::Vector3F p = position != nullptr ? position->position : engine::Vector3F();
  const float turn = (facing != nullptr ? angleOf(facing->direction) : HALF_PI) - HALF_PI;
  std::size_t item = 0;
  float along = 0.0f;
  const engine::Vector2F nearest = path.nearestPoint({p.x, p.y}, item, along);
  for (std::size_t i = 0; i < links.links.size(); ++i)
  {
    const components::ChildLink& link = links.links[i];
    if (riders_[i] != NOT_A_RIDER)
    {
      targetPositions_.emplace_back(0.0f, 0.0f, 0.0f);
      targetFacings_.emplace_back(0.0f, 1.0f);
      continue;
    }
    targetFacings_.push_back(rotated(linkFacing(link.f), turn));
    const staticmodel::FormationFigure* figure = figureOf(links.formationLayout, link.attachment);
    if (figure == nullptr)
    {
      targetPositions_.emplace_back(p.x, p.y, air ? p.z : groundHeight(p.x, p.y));
      continue;
    }
    const engine::Vector3F& pos = figure->pos();
    engine::Vector2F heading(0.0f, 1.0f);
    // Both calls get a distance that is not negative and put the path's direction at the point
    // they reach into heading, which the sideways step needs.
    const engine::Vector2F onPath = pos.y >= 0.0f ? path.advance(item, nearest, pos.y, heading)
                                                  : path.retreat(item, nearest, -pos.y, heading);
    // To the right of the heading (hx, hy) lies (hy, -hx).
    const float x = onPath.x + pos.x * heading.y;
    // With heading (1, 0) and a slot x of 2 the figure stands 2 below the path point; with heading
    // (0, 1) it stands 2 further along x.
    const float y = onPath.y - pos.x * heading.x;
    targetPositions_.emplace_back(x, y, air ? pos.z + p.z : groundHeight(x, y));
  }
}

// Lines the carried units up between the aft and the forward loading point. The offsets are added
// to targets that already exist, so this must follow the target step.
void EntityLinkSystem::spreadCarried(uint32_t parent, const components::ChildLinksComponent& links)
{
  const staticmodel::TransporterSpec& spec = *links.transporterSpec;
  // A negative capacity would become a huge number in the cast below. Together with the test for
  // carried units this also keeps m above 0 for the division.
  if (spec.capacity <= 0)
  {
    return;
  }
  std::size_t carried = 0;
  for (const components::ChildLink& link : links.links)
  {
    carried += !link.permanent && link.entity != NO_ENTITY ? 1 : 0;
  }
  const engine::Vector3F& forward = spec.forwardLoadingPoint;
  const engine::Vector3F& aft = spec.aftLoadingPoint;
  if (carried == 0 || distance3(forward, aft) <= LOADING_LINE_MINIMUM)
  {
    return;
  }
  const std::size_t m = std::min(static_cast<std::size_t>(spec.capacity), carried);
  const auto* facing = componentOf<components::FacingComponent>(entities_, parent, components::Facing);
  const float turn = angleOf(facing != nullptr ? facing->direction : engine::Vector2F(0.0f, 1.0f)) - HALF_PI;
  std::size_t k = 0;
  // Units beyond the capacity get no offset and keep the target they had.
  for (std::size_t i = 0; i < links.links.size() && k < m; ++i)
  {
    const components::ChildLink& link = links.links[i];
    if (link.permanent || link.entity == NO_ENTITY)
    {
      continue;
    }
    // Each unit takes the middle of its share of the line: two units stand at 0.25 and 0.75 of the
    // way from aft to forward, a single one at 0.5.
    const float t = (static_cast<float>(k) + 0.5f) / static_cast<float>(m);
    const engine::Vector2F along =
        rotated({aft.x + t * (forward.x - aft.x), aft.y + t * (forward.y - aft.y)}, turn);
    engine::Vector3F& target = targetPositions_[i];
    target.x += along.x;
    target.y += along.y;
    // For parents on the ground applyTargets takes the child's height from the terrain again.
    target.z += t * forward.z + (1.0f - t) * aft.z;
    ++k;
  }
}

// Shortens the walks of a wheel by swapping the current positions of like figures; links and
// targets stay as they are. Take A at 10 with target 0 and B at 1 with target 9: B is nearer to 0,
// so they swap, and each then has 1 to go instead of 10 and 8.
void EntityLinkSystem::tradePlaces(const components::ChildLinksComponent& links)
{
  const std::size_t n = links.links.size();
  std::vector<bool> chosen(n, false);
  for (std::size_t i = 0; i < n; ++i)
  {
    const uint32_t child = links.links[i].entity;
    auto* own = componentOf<components::PositionComponent>(entities_, child, components::Position);
    const components::Blueprint* blueprint = entities_.blueprintOf(child);
    if (riders_[i] != NOT_A_RIDER || own == nullptr || blueprint == nullptr)
    {
      continue;
    }
    const engine::Vector3F& target = targetPositions_[i];
    float best = distance3(own->position, target);
    std::size_t pick = n;
    for (std::size_t j = 0; j < n; ++j)
    {
      const uint32_t other = links.links[j].entity;
      // Only entities of the same blueprint may swap, so that the jump does not show as one kind
      // of figure turning into another.
      if (j == i || chosen[j] || riders_[j] != NOT_A_RIDER || entities_.blueprintOf(other) != blueprint)
      {
        continue;
      }
      const auto* theirs = componentOf<components::PositionComponent>(entities_, other, components::Position);
      // The strict comparison leaves a figure where it is when another is only equally near.
      if (theirs != nullptr && distance3(theirs->position, target) < best)
      {
        best = distance3(theirs->position, target);
        pick = j;
      }
    }
    if (pick == n)
    {
      continue;
    }
    chosen[pick] = true;
    const uint32_t other = links.links[pick].entity;
    auto* theirs = componentOf<components::PositionComponent>(entities_, other, components::Position);
    std::swap(own->position, theirs->position);
    auto* ownFacing = componentOf<components::FacingComponent>(entities_, child, components::Facing);
    auto* theirFacing = componentOf<components::FacingComponent>(entities_, other, components::Facing);
    if (ownFacing != nullptr && theirFacing != nullptr)
    {
      // The facing goes along with the position, or the swap would be seen as a sudden turn.
      std::swap(ownFacing->direction, theirFacing->direction);
    }
  }
}

// Moves each child that is not a rider towards its target, or straight onto it, then sets its
// facing and redraw mark. Riders come last, since they need the final places of their carriers.
void EntityLinkSystem::applyTargets(uint32_t parent, const components::ChildLinksComponent& links, bool air,
                                    float dt, const components::TurnCounterComponent& counter)
{
  const auto* position = componentOf<components::PositionComponent>(entities_, parent, components::Position);
  const engine::Vector3F parentPosition = position != nullptr ? position->position : engine::Vector3F();
  const uint32_t grandparent = parentOf(entities_, parent);
  const bool nested = grandparent != NO_ENTITY;
  std::size_t shown = std::numeric_limits<std::size_t>::max();
  bool hasShown = false;
  if (nested)
  {
    const auto* above =
        componentOf<components::ChildLinksComponent>(entities_, grandparent, components::ChildLinks);
    bool carried = false;
    // The single figure is for a unit carried by a parent that is not a transport; the link in the
    // grandparent tells by not being permanent.
    if (above != nullptr && !above->transport)
    {
      for (const components::ChildLink& link : above->links)
      {
        if (link.entity == parent)
        {
          carried = !link.permanent;
          break;
        }
      }
    }
    // A unit carried inside another shows one figure only: the first that shoots.
    if (carried)
    {
      const auto& figures = links.formationLayout->figures();
      for (std::size_t i = 0; i < figures.size(); ++i)
      {
        if (figures[i].takesPartInRangedCombat())
        {
          // An index into the layout's figures that is compared with link indexes below, so links
          // and figures must run in the same order. If no figure shoots, hasShown stays false and
          // all are shown.
          shown = i;
          hasShown = true;
          break;
        }
      }
    }
  }
  const auto* move = componentOf<components::MoveComponent>(entities_, parent, components::Move);
  const float speed = move == nullptr ? STILL_PARENT_SPEED
                                      : (speed_.fastMode() ? MoveSystem::FAST_MAX_SPEED : move->maxSpeed);
  // Half as fast again as the parent's top speed, so that figures that lag behind can catch up
  // while it moves.
  const float pace = 1.5f * dt * speed;

  for (std::size_t i = 0; i < links.links.size(); ++i)
  {
    if (riders_[i] != NOT_A_RIDER)
    {
      continue;
    }
    const components::ChildLink& link = links.links[i];
    auto* child = componentOf<components::PositionComponent>(entities_, link.entity, components::Position);
    if (child == nullptr)
    {
      continue;
    }
    auto* draw = componentOf<components::ModelDrawComponent>(entities_, link.entity, components::ModelDraw);
    if (hasShown && i != shown)
    {
      if (draw != nullptr)
      {
        draw->linkHidden = true;
      }
      continue;
    }
    if (draw != nullptr)
    {
      // Shows the figures again once the unit is no longer carried.
      draw->linkHidden = false;
    }
    engine::Vector3F target = targetPositions_[i];
    const staticmodel::ModelSpec* spec = specs_[i];
    if (spec != nullptr && spec->formationMemberOffsetOnlyAffectsZOrder())
    {
      // Drawn at its place, but sorted with the parent.
      if (draw != nullptr)
      {
        draw->positionOverride = target;
      }
      target = parentPosition;
    }
    if (hasShown)
    {
      target = parentPosition;
    }
    engine::Vector3F& p = child->position;
    const float dx = target.x - p.x;
    const float dy = target.y - p.y;
    const float apart = distance3(p, target);
    // The walk is over the ground and the height follows the ground, so only the planar gap is
    // measured against the pace: on a slope the height difference would otherwise keep a figure
    // striding past its slot and back, step after step.
    const float planar = std::sqrt(dx * dx + dy * dy);
    const bool locked = spec != nullptr && spec->isLockedToParent();
    float moved = 0.0f;
    // With dt 0.5 and speed 4 the pace is 3. A gap of (3, 4) has length 5, so the scale is 0.6 and
    // the figure moves by (1.8, 2.4). Within the pace it lands exactly on the target. Newly
    // morphed, nested, locked and air children skip the walk and are set down at once.
    if (planar > pace && spawnedOnMorph_.count(link.entity) == 0 && !nested && !locked && !air)
    {
      const float scale = pace / planar;
      p.x += dx * scale;
      p.y += dy * scale;
      p.z = groundHeight(p.x, p.y);
      moved = pace;
    }
    else
    {
      moved = apart;
      p = engine::Vector3F(target.x, target.y, air ? target.z : groundHeight(target.x, target.y));
    }
    if (auto* childFacing =
            componentOf<components::FacingComponent>(entities_, link.entity, components::Facing))
    {
      // Permanent figures take the formation's facing even while they act; other children keep
      // theirs until they have finished.
      if (link.permanent || counter.actingEntities.count(link.entity) == 0)
      {
        childFacing->direction = targetFacings_[i];
      }
    }
    if (draw != nullptr)
    {
      draw->redraw = true;
      draw->travelledDistance += moved;
    }
    // Contents of a transport are followed further down only while they are visible. Hidden
    // figures left the loop earlier, so their groups are not queued.
    if (entities_.getComponent(link.entity, components::ChildLinks) != nullptr &&
        (links.contentsVisible || !links.transport))
    {
      queue_.push_back(link.entity);
    }
  }
  placeRiders(links);
}

// Sets each rider on the first attachment point of its carrier, turned with the carrier. It reads
// the carrier's position and facing as applyTargets has just left them; run earlier, riders would
// trail a step behind.
void EntityLinkSystem::placeRiders(const components::ChildLinksComponent& links)
{
  for (std::size_t i = 0; i < links.links.size(); ++i)
  {
    if (riders_[i] == NOT_A_RIDER)
    {
      continue;
    }
    const uint32_t carrier = links.links[static_cast<std::size_t>(riders_[i])].entity;
    const staticmodel::ModelSpec* spec = specs_[static_cast<std::size_t>(riders_[i])];
    const auto* carrierPosition =
        componentOf<components::PositionComponent>(entities_, carrier, components::Position);
    const auto* carrierFacing =
        componentOf<components::FacingComponent>(entities_, carrier, components::Facing);
    auto* rider =
        componentOf<components::PositionComponent>(entities_, links.links[i].entity, components::Position);
    if (carrierPosition == nullptr || rider == nullptr || spec == nullptr)
    {
      continue;
    }
    const float turn = (carrierFacing != nullptr ? angleOf(carrierFacing->direction) : HALF_PI) - HALF_PI;
    // Point 0 exists, because handle only marks a rider when the carrier's model has attachment
    // points.
    const engine::Vector3F& point = spec->getAttachmentPoint(0);
    const engine::Vector2F planar = rotated({point.x, point.y}, turn);
    // The height comes from the carrier and the point, not from the terrain, so a rider stays
    // mounted on a slope.
    rider->position =
        engine::Vector3F(carrierPosition->position.x + planar.x, carrierPosition->position.y + planar.y,
                         carrierPosition->position.z + point.z);
    if (auto* riderFacing =
            componentOf<components::FacingComponent>(entities_, links.links[i].entity, components::Facing))
    {
      riderFacing->direction = rotated(linkFacing(links.links[i].f), turn);
    }
    if (auto* draw = componentOf<components::ModelDrawComponent>(entities_, links.links[i].entity,
                                                                 components::ModelDraw))
    {
      draw->redraw = true;
    }
  }
}

} // namespace systems
