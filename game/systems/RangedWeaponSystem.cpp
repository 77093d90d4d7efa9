/*
 * Carries a queued request from target to flight: it settles the aim point, gathers the launch
 * points, works out velocity and acceleration, and builds one component draft per pairing of
 * muzzle and launch point. A draft enters the entity store at once or waits in delayedShots_,
 * which a later update counts down before it takes new requests. Acting set, ammunition and fired
 * mark are handled while the drafts are built, and the Fire events for shots launched at once
 * follow after the loop. Raising an event may run scripts, so component data needed across a raise
 * is copied or looked up again.
 */
#include "game/systems/RangedWeaponSystem.h"

#include "game/art/ModelResource.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/components/AirSupportComponent.h"
#include "game/components/BlueprintManager.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/BehaviourTreeSystem.h"

#include <cmath>
#include <memory>
#include <optional>

namespace systems
{

using behaviours::findTurnCounter;

using logic::componentOf;

namespace
{

// Speed-ups of an out-of-reach ballistic shot before it is fired at 45 degrees anyway.
constexpr int kSpeedUps = 10;
// In radians, just under a quarter of pi, so the sideways and upward parts of the speed come out
// nearly equal.
constexpr double kFallbackAngle = 0.785;

// The component of the type in the draft, made when the blueprint gave none.
template <class T> T& slot(components::ComponentSlots& draft, components::ComponentType type)
{
  // A reference into the draft, so a component made here stays in the draft and is handed on with
  // it.
  std::unique_ptr<components::Component>& held = draft[type];
  if (held == nullptr)
  {
    held = std::make_unique<T>();
  }
  // The cast is unchecked: T has to be the class that belongs to the given type.
  return static_cast<T&>(*held);
}

// One place a shot leaves from. The position is a copy, while facing points into the figure's
// component; a null facing means the shot starts at the position itself, with no muzzle offset and
// no stagger.
struct FiringPoint
{
  engine::Vector3F position;
  const engine::Vector2F* facing = nullptr;
};

// Null when the entity has no ModelDraw component or its model resource is not set.
const staticmodel::ModelSpec* modelOf(const state::EntityManager& entities, uint32_t id)
{
  const auto* draw = componentOf<components::ModelDrawComponent>(entities, id, components::ModelDraw);
  return draw != nullptr && draw->modelResource != nullptr ? &draw->modelResource->modelSpec() : nullptr;
}

// The firing figures of the shooter's formation, and the model their muzzles are taken from when
// exactly one of them is drawn with a model.
std::vector<FiringPoint> firingPoints(const state::EntityManager& entities, uint32_t shooter,
                                      uint32_t firingEntity, const staticmodel::ModelSpec*& sharedModel)
{
  std::vector<FiringPoint> points;
  sharedModel = nullptr;
  const auto* links = componentOf<components::ChildLinksComponent>(entities, shooter, components::ChildLinks);
  // A shooter that fires for itself and has its own ModelDraw counts as a single launch point,
  // even if it has a formation.
  const bool drawnItself =
      shooter == firingEntity && entities.getComponent(shooter, components::ModelDraw) != nullptr;
  if (links != nullptr && links->formationLayout != nullptr && !drawnItself)
  {
    int models = 0;
    const auto& figures = links->formationLayout->figures();
    // Figure i of the layout belongs to link i. The shorter list ends the loop, so a layout of
    // five figures with three links left looks at the first three.
    for (std::size_t i = 0; i < figures.size() && i < links->links.size(); ++i)
    {
      const uint32_t figure = links->links[i].entity;
      const auto* position =
          componentOf<components::PositionComponent>(entities, figure, components::Position);
      if (!figures[i].takesPartInRangedCombat() || position == nullptr)
      {
        continue;
      }
      const auto* facing = componentOf<components::FacingComponent>(entities, figure, components::Facing);
      points.push_back({position->position, facing != nullptr ? &facing->direction : nullptr});
      if (const staticmodel::ModelSpec* model = modelOf(entities, figure))
      {
        // The first model found is kept, the second sets the pointer back to null, and later ones
        // leave it null because the count never returns to 1.
        sharedModel = ++models == 1 ? model : nullptr;
      }
    }
  }
  // Also reached when a formation has no figure that can fire. The result therefore holds at least
  // one point, and a valid request yields a shot for each of its muzzles.
  if (points.empty())
  {
    const auto* position =
        componentOf<components::PositionComponent>(entities, shooter, components::Position);
    const auto* facing = componentOf<components::FacingComponent>(entities, shooter, components::Facing);
    points.push_back({position != nullptr ? position->position : engine::Vector3F(),
                      facing != nullptr ? &facing->direction : nullptr});
  }
  return points;
}

} // namespace

RangedWeaponSystem::RangedWeaponSystem(state::EntityManager& entities,
                                       components::BlueprintManager& blueprints, const staticmodel::Mod& mod,
                                       BehaviourTreeSystem& behaviourTrees, scripting::EventManager& events)
    : entities_(entities), blueprints_(blueprints), mod_(mod), behaviourTrees_(behaviourTrees),
      events_(events)
{
}

void RangedWeaponSystem::gameClosed()
{
  world_ = nullptr;
  delayedShots_.clear();
}

void RangedWeaponSystem::update(bool, float)
{
  if (world_ == nullptr)
  {
    return;
  }
  // Must come before the new requests: a shot queued below with countdown 6 is then first counted
  // in the next update and leaves in the sixth update from now. The other order would release it
  // one step early.
  spawnDelayedShots();
  auto& queue = behaviourTrees_.fireRequests();
  for (const FireRequest& request : queue)
  {
    if (!fire(request))
    {
      break;
    }
  }
  // Runs after an early break too, so the requests left over are dropped and not tried again in
  // the next step.
  queue.clear();
}

void RangedWeaponSystem::spawnDelayedShots()
{
  // Runs backwards so that erasing entry i does not shift entries still to be visited. Shots due
  // in the same step are therefore released last queued first.
  for (std::size_t i = delayedShots_.size(); i-- > 0;)
  {
    DelayedShot& shot = delayedShots_[i];
    // Compares the value before the decrement: 2 becomes 1 and waits, 1 becomes 0 and is released
    // now.
    if (shot.countdown-- > 1)
    {
      continue;
    }
    const uint32_t id = entities_.createEntity();
    // Without a free id the projectile is lost, yet Fire is still raised and the entry removed, so
    // the shot is not retried.
    if (id != state::NO_ENTITY)
    {
      entities_.addComponents(shot.projectile, id);
    }
    // Raised directly and not through raiseFire, so a late release leaves the shooter's buffs
    // alone. It has to precede the erase, which ends the life of the shot it reads from.
    events_.raise(scripting::EventDataFire(shot.firingEntity, shot.targetEntity,
                                           static_cast<uint32_t>(shot.muzzleIndex), shot.weaponName));
    delayedShots_.erase(delayedShots_.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

// The event names the entity that fires, but the buff is taken from the shooter, which may be the
// formation above it. The buff component is fetched after the raise, so changes made by handlers
// are seen.
void RangedWeaponSystem::raiseFire(uint32_t firingEntity, uint32_t target, int32_t muzzle,
                                   const std::string& weapon, uint32_t shooter)
{
  events_.raise(scripting::EventDataFire(firingEntity, target, static_cast<uint32_t>(muzzle), weapon));
  if (auto* buffs = componentOf<components::BuffComponent>(entities_, shooter, components::Buff))
  {
    buffs->removeBuff(components::BuffType::GoneToGround);
  }
}

bool RangedWeaponSystem::fire(const FireRequest& request)
{
  auto* weapons = componentOf<components::RangedWeaponComponent>(entities_, request.firingEntity,
                                                                 components::RangedWeapon);
  // A request that fails on its own data returns true, so update skips it and carries on with the
  // next one.
  if (weapons == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedWeaponSystem: No ranged weapon component on %u", request.shooter);
    return true;
  }
  // The index arrives from the actions as a signed value and, in network games, from the wire: it is
  // never trusted to index the entries.
  if (request.weaponIndex < 0 || static_cast<std::size_t>(request.weaponIndex) >= weapons->links.size() ||
      request.weapon == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedWeaponSystem: No weapon entry %d on %u", request.weaponIndex,
               request.firingEntity);
    return true;
  }
  const staticmodel::RangedWeaponSpec& weapon = *request.weapon;
  const components::Blueprint* blueprint = blueprints_.getBlueprint(weapon.projectileName(), false);
  if (blueprint == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedWeaponSystem: No blueprint '%s'", weapon.projectileName().c_str());
    return false;
  }

  // Where the shot goes.
  std::optional<engine::Vector3F> aim;
  // A hex index, 0 included, takes precedence over the target entity. If the world has no such hex
  // the aim stays empty and the entity is not tried instead.
  if (request.targetHex >= 0)
  {
    if (const staticmodel::Hex* hex = world_->hexAt(request.targetHex))
    {
      aim = hex->positionRef();
    }
  }
  else if (const auto* target = componentOf<components::PositionComponent>(entities_, request.targetEntity,
                                                                           components::Position))
  {
    aim = target->position;
  }
  const auto* shooterPosition =
      componentOf<components::PositionComponent>(entities_, request.shooter, components::Position);
  // The shooter needs a position even when its figures do the firing, because direction and
  // distance are measured from it.
  if (!aim || shooterPosition == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "RangedWeaponSystem: No aim point for the shot of %u", request.shooter);
    return true;
  }

  const staticmodel::ModelSpec* sharedModel = nullptr;
  const std::vector<FiringPoint> points =
      firingPoints(entities_, request.shooter, request.firingEntity, sharedModel);
  const staticmodel::ModelSpec* ownModel = modelOf(entities_, request.firingEntity);
  // The firing entity's own model wins over the one found among the figures. With neither, shots
  // start at the bare positions and are not staggered.
  const staticmodel::ModelSpec* muzzleModel = ownModel != nullptr ? ownModel : sharedModel;
  components::WeaponLink& entry = weapons->links[static_cast<std::size_t>(request.weaponIndex)];
  // A copy, because events raised inside the loop may change the component. An entry without
  // muzzles launches nothing, uses no ammunition and is not marked as fired.
  const std::vector<int32_t> muzzles = entry.muzzles;

  const float scale = mod_.physicsGroundScale();
  // Gravity and projectile speed are both divided by the ground scale to match map distances: at a
  // scale of 2, a gravity of 9.8 becomes 4.9.
  const double gravity = static_cast<double>(mod_.accelerationDueToGravity()) / scale;
  const double dx = static_cast<double>(aim->x) - shooterPosition->position.x;
  const double dy = static_cast<double>(aim->y) - shooterPosition->position.y;
  const double distance = std::sqrt(dx * dx + dy * dy);
  // Unit direction on the ground, shared by the whole volley, so the figures of a formation fire
  // along parallel courses. The test avoids dividing by zero when the aim is straight above or
  // below the shooter.
  const double ux = distance > 0.0 ? dx / distance : 0.0;
  const double uy = distance > 0.0 ? dy / distance : 0.0;

  // Grows over the whole volley: two muzzles and three staggered points give six shots, released
  // after 0, 6, 12, 18, 24 and 30 steps.
  int32_t delay = 0;
  bool anyDelayed = false;
  bool first = true;
  int32_t immediateMuzzle = 0;
  for (std::size_t m = 0; m < muzzles.size(); ++m)
  {
    const int32_t muzzle = muzzles[m];
    for (std::size_t j = 0; j < points.size(); ++j)
    {
      components::ComponentSlots draft;
      draft.fillFromBlueprint(*blueprint);
      engine::Vector3F launch = points[j].position;
      bool staggered = false;
      if (points[j].facing != nullptr && muzzleModel != nullptr && muzzleModel->getMuzzleCount() > 0)
      {
        // A muzzle number the model does not have leaves the launch at the figure's position; the
        // model's stagger setting still applies.
        if (muzzle >= 0 && static_cast<std::size_t>(muzzle) < muzzleModel->getMuzzleCount())
        {
          const engine::Vector3F& point = muzzleModel->getMuzzle(static_cast<std::size_t>(muzzle));
          const double r =
              std::sqrt(static_cast<double>(point.x) * point.x + static_cast<double>(point.y) * point.y);
          // Turns the muzzle offset with the figure; the model's forward direction is +y, hence
          // the quarter turn taken off. With facing (1, 0), a muzzle at (0, 2) gets angle 0 and
          // moves the launch 2 along +x.
          const double angle = std::atan2(points[j].facing->y, points[j].facing->x) - M_PI / 2.0 +
                               std::atan2(point.y, point.x);
          launch.x += static_cast<float>(r * std::cos(angle));
          launch.y += static_cast<float>(r * std::sin(angle));
          launch.z += point.z;
        }
        staggered = muzzleModel->delaysMultiMuzzleFirings();
      }
      slot<components::PositionComponent>(draft, components::Position).position = launch;

      auto& move = slot<components::MoveComponent>(draft, components::Move);
      // Bombs and ballistic shots keep this downward pull; the guided branch clears it again.
      move.acceleration = engine::Vector3F(0.0f, 0.0f, static_cast<float>(-gravity));
      if (weapon.isAirBomb())
      {
        const auto* carrier =
            componentOf<components::MoveComponent>(entities_, request.shooter, components::Move);
        // A bomb starts with the motion of its carrier and falls from there; without a Move
        // component it drops from rest.
        move.velocity = carrier != nullptr ? carrier->velocity : engine::Vector3F();
      }
      else if (weapon.isGuided())
      {
        const double speed = weapon.projectileSpeed() / scale;
        // Guided shots fly level at constant speed, whatever the height of the aim point.
        move.velocity =
            engine::Vector3F(static_cast<float>(ux * speed), static_cast<float>(uy * speed), 0.0f);
        move.acceleration = engine::Vector3F();
      }
      else
      {
        double speed = weapon.projectileSpeed() / scale;
        const double rise = static_cast<double>(aim->z) - launch.z;
        // Picks one of the two angles that reach the same point: plus for the steep arc, minus for
        // the flat one.
        const double side = weapon.isHighAngle() ? 1.0 : -1.0;
        const auto elevation = [&](double v)
        {
          const double v2 = v * v;
          // Launch angle for a drag-free throw. With speed 40, gravity 10, distance 100 and no
          // rise, the root is about 1249, giving roughly 19 degrees flat or 71 degrees steep. If
          // the target is out of reach the root is taken of a negative number and the result is
          // NaN, which the caller tests for.
          return std::atan(
              (v2 + side * std::sqrt(v2 * v2 - gravity * (gravity * distance * distance + 2.0 * rise * v2))) /
              (gravity * distance));
        };
        double angle = elevation(speed);
        for (int tries = 0; std::isnan(angle) && tries < kSpeedUps; ++tries)
        {
          // The raised speed is kept for the launch. At gravity 10, distance 100 and no rise, a
          // speed of 20 fails, as do 25 and 31.25, and about 39.1 succeeds after three tries.
          speed *= 1.25;
          angle = elevation(speed);
        }
        if (std::isnan(angle))
        {
          logger_log(
              LOG_LEVEL_WARNING,
              "Tried to fire the weapon '%s' at a target %fm away and %fm up, which is beyond its range.",
              weapon.displayName().c_str(), distance * scale, rise * scale);
          // The speed has by now grown ten times by a quarter, to about 9.3 times the weapon's
          // own, and the shot leaves with it.
          angle = kFallbackAngle;
        }
        move.velocity = engine::Vector3F(static_cast<float>(ux * std::cos(angle) * speed),
                                         static_cast<float>(uy * std::cos(angle) * speed),
                                         static_cast<float>(std::sin(angle) * speed));
      }

      const bool followUp = j > 0 || m > 0;
      auto& projectile = slot<components::ProjectileComponent>(draft, components::Projectile);
      projectile.attacker = request.shooter;
      projectile.innerAttacker = request.firingEntity;
      projectile.target = request.targetEntity;
      projectile.targetHex = request.targetHex;
      projectile.linkIndex = request.weaponIndex;
      projectile.spec = &weapon;
      projectile.secondary = followUp;

      uint32_t id = state::NO_ENTITY;
      // The first shot of a volley is never held back, so the entity put into the acting set below
      // exists from this step on, provided the store gave an id.
      if (staggered && followUp)
      {
        delay += STAGGER_STEPS;
        anyDelayed = true;
        // The draft is moved into the queue and must not be used after this; id stays NO_ENTITY
        // for a waiting shot.
        delayedShots_.push_back(DelayedShot{delay, std::move(draft), request.firingEntity,
                                            request.targetEntity, muzzle, weapon.name()});
      }
      else
      {
        id = entities_.createEntity();
        if (id != state::NO_ENTITY)
        {
          entities_.addComponents(draft, id);
        }
        immediateMuzzle = muzzle;
      }

      // Once per request, however many projectiles it makes: one entry in the acting set and one
      // round of ammunition. Follow-up shots are not added to the set here.
      if (first)
      {
        first = false;
        if (auto* counter = findTurnCounter(entities_); counter != nullptr && id != state::NO_ENTITY)
        {
          counter->actingEntities.insert(id);
        }
        auto* inventory =
            componentOf<components::InventoryComponent>(entities_, request.shooter, components::Inventory);
        if (weapon.maxAmmoLevel() > 0 && inventory != nullptr)
        {
          const auto held = inventory->counts.find(weapon.name());
          // The event is raised only on the step from 1 to 0; going from 3 to 2 is silent, and a
          // count already at 0 stays there without stopping the shot.
          if (held != inventory->counts.end() && held->second > 0 && --held->second == 0)
          {
            events_.raise(scripting::EventDataU(scripting::events::AmmoStatusChange, request.shooter));
          }
        }
      }
      // The entry is looked up again: raising events may have run scripts.
      if (auto* now = componentOf<components::RangedWeaponComponent>(entities_, request.firingEntity,
                                                                     components::RangedWeapon);
          now != nullptr && static_cast<std::size_t>(request.weaponIndex) < now->links.size())
      {
        now->links[static_cast<std::size_t>(request.weaponIndex)].fired = true;
      }
    }
  }

  // A firing entity with a ModelDraw gets a Fire per muzzle; otherwise the shooter's permanent
  // members each get one.
  if (entities_.getComponent(request.firingEntity, components::ModelDraw) != nullptr)
  {
    // A copy: Fire handlers may change the component.
    const auto* current = componentOf<components::RangedWeaponComponent>(entities_, request.firingEntity,
                                                                         components::RangedWeapon);
    const std::vector<components::WeaponLink> entries =
        current != nullptr ? current->links : std::vector<components::WeaponLink>();
    for (const components::WeaponLink& link : entries)
    {
      // Compared by spec, not by index, so other entries carrying the same weapon raise Fire as
      // well.
      if (link.spec != &weapon)
      {
        continue;
      }
      for (const int32_t muzzle : link.muzzles)
      {
        // In a staggered volley only the muzzle that has already launched is announced here. With
        // muzzles 0, 1 and 2 and one launch point, 0 fires now, while 1 and 2 are announced by
        // spawnDelayedShots 6 and 12 steps later.
        if (!anyDelayed || muzzle == immediateMuzzle)
        {
          raiseFire(request.firingEntity, request.targetEntity, muzzle, weapon.name(), request.shooter);
        }
      }
    }
  }
  else if (const auto* links = componentOf<components::ChildLinksComponent>(entities_, request.shooter,
                                                                            components::ChildLinks))
  {
    // The ids are gathered before the first raise, since a handler may change the links being
    // walked.
    std::vector<uint32_t> members;
    for (const components::ChildLink& link : links->links)
    {
      if (link.permanent)
      {
        members.push_back(link.entity);
      }
    }
    for (const uint32_t member : members)
    {
      raiseFire(member, request.targetEntity, 0, weapon.name(), request.shooter);
    }
  }
  // Reached only by requests that passed the checks above; a rejected one leaves the flag as it
  // was.
  if (auto* airSupport =
          componentOf<components::AirSupportComponent>(entities_, request.shooter, components::AirSupport))
  {
    airSupport->attacked = true;
  }
  return true;
}

} // namespace systems
