/*
 * Carries out the movement requests that the behaviour tree system has queued: it turns units and
 * their members, converts wanted speeds into accelerations, then integrates velocity and position
 * once per step. Accelerations and velocities live in the move components, which the stages of
 * update hand on to one another, so their order matters. Starts, stops and turns are pushed to
 * queues of this class as they happen. Idle aircraft that stand still hover up and down instead,
 * with a phase remembered per entity between steps.
 */
#include "game/systems/MoveSystem.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/EntityLinkSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/SpeedController.h"

#include <algorithm>
#include <cmath>

namespace systems
{

using logic::componentOf;

namespace
{

using components::ComponentType;

// Speeds at or below this count as none when a unit is placed outside the map.
constexpr float NO_SPEED = 1.1920929e-7f;
constexpr float PI = 3.14159265358979f;
constexpr float TWO_PI = 6.28318530717959f;
// A member of a model without standing frames turns 10 degrees per step-length unit, times three.
constexpr float MEMBER_STEP_WITHOUT_FRAMES = 0.17453292f;
// The hover phase is searched in steps of this much.
constexpr float BOB_PHASE_STEP = 0.1f;

float length3(float x, float y, float z)
{
  return std::sqrt(x * x + y * y + z * z);
}
float length2(float x, float y)
{
  return std::sqrt(x * x + y * y);
}

// The angle between two unit vectors; the dot product is kept inside acos's domain.
float angleBetween(float ax, float ay, float bx, float by)
{
  return std::acos(std::clamp(ax * bx + ay * by, -1.0f, 1.0f));
}

// Turns (x, y) by step towards (dx, dy): anticlockwise when d lies to its left, else clockwise.
void rotateTowards(float& x, float& y, float dx, float dy, float step)
{
  // The sign of the cross product picks the side: facing (1, 0) and wanting (0, 1) gives 1, so the
  // turn is anticlockwise. For an exactly opposite direction it is 0 and the turn goes clockwise.
  const float angle = x * dy - y * dx > 0.0f ? step : -step;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  // Both results are computed before either is stored, because each needs the old x and the old y.
  const float nx = x * c - y * s;
  const float ny = x * s + y * c;
  x = nx;
  y = ny;
}

// False also for an entity without mobility, so callers that mean a ground unit must test the
// pointer as well.
bool isAircraft(const components::MobilityComponent* mobility)
{
  return mobility != nullptr && mobility->movementAbility != nullptr &&
         mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air;
}

bool carriesAirBomb(const components::RangedWeaponComponent* weapons)
{
  if (weapons == nullptr)
  {
    return false;
  }
  return std::any_of(weapons->links.begin(), weapons->links.end(),
                     [](const components::WeaponLink& link)
                     { return link.spec != nullptr && link.spec->isAirBomb(); });
}

// The height of a hovering aircraft at a phase.
float bobHeight(float ground, float phase)
{
  // Phase 0 and half a period lie at cruise height, a quarter period at the top of the swing and
  // three quarters at the bottom.
  return ground + MoveSystem::CRUISE_HEIGHT +
         MoveSystem::BOB_AMPLITUDE * std::sin(TWO_PI * phase / MoveSystem::BOB_PERIOD);
}

} // namespace

MoveSystem::MoveSystem(state::EntityManager& entities, const staticmodel::Mod& mod,
                       BehaviourTreeSystem& trees, logic::EntityInfo& entityInfo,
                       logic::PositionInfo& positionInfo, scripting::EventManager& events,
                       core::SpeedController& speed, NonRuleRandom& random)
    : entities_(entities), positionInfo_(positionInfo), mod_(mod), trees_(trees), entityInfo_(entityInfo),
      speed_(speed), events_(events), random_(random)
{
  events_.subscribeUU(scripting::events::EntitySpawned, this,
                      [this](uint32_t entity, uint32_t spawnType) { entitySpawned(entity, spawnType); });
}

MoveSystem::~MoveSystem()
{
  // The handler captures this, so it has to go before the object does.
  events_.unsubscribe(scripting::events::EntitySpawned, this);
}

float MoveSystem::groundHeight(float x, float y) const
{
  return elevationModel_ != nullptr ? elevationModel_->heightAt(x, y) : 0.0f;
}

void MoveSystem::activateLinks(uint32_t entity)
{
  if (linkSystem_ != nullptr)
  {
    linkSystem_->activate(entity);
  }
}

void MoveSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  if (world_ == nullptr)
  {
    return;
  }
  const auto& counters = entities_.componentMap(components::TurnCounter);
  // Returning here or above leaves the queued requests untouched, as only the stages below clear
  // them.
  if (counters.empty())
  {
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  const bool fast = speed_.fastMode();
  // Turning comes first because applySpeeds accelerates along the new facing. applyClimbs then
  // sets only the vertical acceleration, and applyDrifts replaces all three parts, so a drift wins
  // over a speed or climb request for the same unit. integrate comes last and uses what the others
  // left in the move components.
  turnUnits(dt, fast);
  turnMembers(dt, fast);
  applySpeeds(dt, fast);
  applyClimbs(dt);
  applyDrifts(dt);
  integrate(dt, fast, counter);
}

// Requests that cannot be carried out are skipped and dropped with the rest when the queue is
// cleared.
void MoveSystem::turnUnits(float dt, bool fast)
{
  RequestQueue<TurnRequest>& queue = trees_.turnRequests();
  for (const TurnRequest& request : queue)
  {
    auto* facing = componentOf<components::FacingComponent>(entities_, request.entity, components::Facing);
    const float wanted = length2(request.directionX, request.directionY);
    // A direction of no length names no direction; it would leave the unit without a facing.
    if (facing == nullptr || !(wanted > 0.0f))
    {
      continue;
    }
    const float dx = request.directionX / wanted;
    const float dy = request.directionY / wanted;
    engine::Vector2F& f = facing->direction;
    const float angle = angleBetween(f.x, f.y, dx, dy);

    auto* move = componentOf<components::MoveComponent>(entities_, request.entity, components::Move);
    const auto* mobility =
        componentOf<components::MobilityComponent>(entities_, request.entity, components::Mobility);
    // The largest angle, in radians, that the unit may turn in this step. Aircraft use it
    // unscaled.
    float step = entityInfo_.modelTurnStep(request.entity) * dt;
    if (!isAircraft(mobility))
    {
      // A unit moving faster than half its top speed turns ten times as fast, whatever factor was
      // requested: with a top speed of 4, this applies above 2.
      const bool hurrying =
          move != nullptr && mobility != nullptr &&
          length3(move->velocity.x, move->velocity.y, move->velocity.z) > 0.5f * move->maxSpeed;
      step *= hurrying ? 10.0f : request.turnRateFactor;
    }
    // Taking the wanted direction exactly once it is within one step keeps the unit from swinging
    // past it and back. Fast mode finishes any turn at once.
    if (angle <= step || fast)
    {
      f = engine::Vector2F(dx, dy);
    }
    else
    {
      rotateTowards(f.x, f.y, dx, dy, step);
    }

    activateLinks(request.entity);
    turned_.push(request.entity);
    const auto* links =
        componentOf<components::ChildLinksComponent>(entities_, request.entity, components::ChildLinks);
    // The angle is the one before this step's turn. Entering the entity in wheelPending_ succeeds
    // only the first time, so a long turn queues one formation turn: in steps of 30 degrees it may
    // measure 170, 140, 110 and 80, where 170 queues it and 80 clears the entry for the next large
    // turn.
    if (angle > PI / 2.0f)
    {
      if (links != nullptr && links->formationLayout != nullptr &&
          wheelPending_.insert(request.entity).second)
      {
        formationTurns_.push({request.entity, dx, dy});
      }
    }
    else
    {
      wheelPending_.erase(request.entity);
    }
    if (auto* draw =
            componentOf<components::ModelDrawComponent>(entities_, request.entity, components::ModelDraw))
    {
      draw->redraw = true;
    }
    // The horizontal speed is kept but pointed along the new facing, so the unit does not slide
    // sideways: velocity (3, 4) with facing (0, 1) becomes (0, 5). The vertical speed is left
    // alone.
    if (move != nullptr)
    {
      const float planar = length2(move->velocity.x, move->velocity.y);
      move->velocity.x = f.x * planar;
      move->velocity.y = f.y * planar;
    }
  }
  queue.clear();
}

// Turns single members inside a unit, each by its own direction in the unit's child links; the
// facing of the unit itself stays as it is.
void MoveSystem::turnMembers(float dt, bool fast)
{
  RequestQueue<FacingRequest>& queue = trees_.facingRequests();
  for (const FacingRequest& request : queue)
  {
    auto* links =
        componentOf<components::ChildLinksComponent>(entities_, request.entity, components::ChildLinks);
    const auto* facing =
        componentOf<components::FacingComponent>(entities_, request.entity, components::Facing);
    const float wanted = length2(request.directionX, request.directionY);
    // The sign of the member index is tested before the cast, which would turn a negative number
    // into a huge one.
    if (links == nullptr || facing == nullptr || request.member < 0 ||
        static_cast<std::size_t>(request.member) >= links->links.size() || !(wanted > 0.0f))
    {
      continue;
    }
    auto* draw =
        componentOf<components::ModelDrawComponent>(entities_, request.entity, components::ModelDraw);
    // A unit that has no model of its own borrows the first one found among its permanent
    // children; that model supplies the frame count and is the one marked for redrawing.
    if (draw == nullptr)
    {
      for (const components::ChildLink& link : links->links)
      {
        if (link.permanent && link.entity != request.entity)
        {
          draw = componentOf<components::ModelDrawComponent>(entities_, link.entity, components::ModelDraw);
          if (draw != nullptr)
          {
            break;
          }
        }
      }
    }
    if (draw == nullptr)
    {
      continue;
    }
    components::ChildLink& member = links->links[static_cast<std::size_t>(request.member)];
    membersTurned_.push(member.entity);
    const float dx = request.directionX / wanted;
    const float dy = request.directionY / wanted;
    const float angle = angleBetween(member.f[0], member.f[1], dx, dy);
    const art::FrameAnimation* standing =
        draw->modelResource != nullptr ? draw->modelResource->standingFrames() : nullptr;
    // The turning rate follows the number of standing frames: with 36 frames a unit of dt is worth
    // 10 degrees, times three below, so a dt of 0.1 turns the member by up to 3 degrees.
    const float perUnit = standing != nullptr && standing->frameCount() > 0
                              ? TWO_PI / static_cast<float>(standing->frameCount())
                              : MEMBER_STEP_WITHOUT_FRAMES;
    const float step = perUnit * dt * 3.0f;
    if (angle <= step || fast)
    {
      member.f = {dx, dy};
    }
    else
    {
      rotateTowards(member.f[0], member.f[1], dx, dy, step);
    }
    activateLinks(request.entity);
    draw->redraw = true;
  }
  queue.clear();
}

// Turns wanted ground speeds into accelerations along the facing; integrate later limits them and
// changes the velocity. Units outside the map's corners get their velocity directly.
void MoveSystem::applySpeeds(float dt, bool fast)
{
  RequestQueue<SpeedRequest>& queue = trees_.speedRequests();
  const gamerules::HexGrid& grid = world_->gridGeometry();
  for (const SpeedRequest& request : queue)
  {
    const auto* facing =
        componentOf<components::FacingComponent>(entities_, request.entity, components::Facing);
    auto* move = componentOf<components::MoveComponent>(entities_, request.entity, components::Move);
    if (facing == nullptr || move == nullptr)
    {
      continue;
    }
    // Only the upper end is limited here; fast mode replaces the unit's own top speed with the
    // common one.
    const float target = std::min(request.groundSpeed, fast ? FAST_MAX_SPEED : move->maxSpeed);
    const auto* position =
        componentOf<components::PositionComponent>(entities_, request.entity, components::Position);
    // An entity without a position counts as inside.
    const bool outside =
        position != nullptr &&
        (position->position.x < grid.lowerCorner().x || position->position.y < grid.lowerCorner().y ||
         position->position.x > grid.upperCorner().x || position->position.y > grid.upperCorner().y);
    engine::Vector3F& v = move->velocity;
    if (outside)
    {
      // Entering or leaving over the edge: no acceleration to wait for.
      const float old = length3(v.x, v.y, v.z);
      v = engine::Vector3F(facing->direction.x * target, facing->direction.y * target, 0.0f);
      move->acceleration.x = 0.0f;
      move->acceleration.y = 0.0f;
      // The start or stop must be noted here, because integrate compares speeds after the velocity
      // has already been replaced and would see no change.
      if (target > NO_SPEED && old <= NO_SPEED)
      {
        startedMoving_.push(request.entity);
      }
      else if (target <= NO_SPEED && old > NO_SPEED)
      {
        stoppedMoving_.push(request.entity);
      }
      continue;
    }
    const float planar = length2(v.x, v.y);
    // This is the acceleration that would close the whole gap in one step: going from 3 to 5 with
    // a dt of 0.1 asks for 20. integrate cuts it to the limit, which spreads the change over
    // several steps. A target below the present speed gives a negative value and brakes. The
    // division needs a dt above zero.
    move->acceleration.x = facing->direction.x * (target - planar) / dt;
    move->acceleration.y = facing->direction.y * (target - planar) / dt;
  }
  queue.clear();
}

void MoveSystem::applyClimbs(float dt)
{
  RequestQueue<ClimbRequest>& queue = trees_.climbRequests();
  for (const ClimbRequest& request : queue)
  {
    auto* move = componentOf<components::MoveComponent>(entities_, request.entity, components::Move);
    if (move == nullptr)
    {
      continue;
    }
    // Climbing and sinking share the unit's top speed as their limit, which must not be negative
    // for the clamp to be valid.
    const float w = std::clamp(request.verticalSpeed, -move->maxSpeed, move->maxSpeed);
    const float a = (w - move->velocity.z) / dt;
    // Tiny remainders from rounding are dropped, so a unit already at its wanted vertical speed
    // gets no acceleration.
    move->acceleration.z = std::fabs(a) < 1e-6f ? 0.0f : a;
  }
  queue.clear();
}

// Pushes a unit along a given direction regardless of its facing.
void MoveSystem::applyDrifts(float dt)
{
  RequestQueue<DriftRequest>& queue = trees_.driftRequests();
  for (const DriftRequest& request : queue)
  {
    auto* move = componentOf<components::MoveComponent>(entities_, request.entity, components::Move);
    if (move == nullptr)
    {
      continue;
    }
    const float g = length2(request.x, request.y);
    const engine::Vector3F& v = move->velocity;
    // The gap is measured against the length of the present velocity, whatever its direction. For
    // a drift of (3, 4), a unit at rest with a top speed of 10 and a dt of 0.5, the change is 5 /
    // 0.5 = 10 and the acceleration (6, 8, 0).
    const float change = (std::min(move->maxSpeed, g) - length3(v.x, v.y, v.z)) / dt;
    // A drift of no length has no direction to push in.
    move->acceleration = g > 0.0f ? engine::Vector3F(request.x / g * change, request.y / g * change, 0.0f)
                                  : engine::Vector3F(0.0f, 0.0f, 0.0f);
  }
  queue.clear();
}

// Applies the accelerations to every entity with a move component, requested or not. Velocity is
// updated first and the position then uses the new velocity.
void MoveSystem::integrate(float dt, bool fast, const components::TurnCounterComponent& counter)
{
  bobbedThisStep_.clear();
  const float maxAcceleration = FAST_MAX_ACCELERATION;
  for (const auto& [entity, component] : entities_.componentMap(components::Move))
  {
    auto& move = static_cast<components::MoveComponent&>(*component);
    engine::Vector3F& a = move.acceleration;
    // Fast mode lifts the acceleration limit, never lowers it: moves plan their braking on the
    // unit's own limit, and a unit held to less overshoots its end (off the map at an edge).
    const float limitA = fast ? std::max(maxAcceleration, move.maxAcceleration) : move.maxAcceleration;
    const float accel = length3(a.x, a.y, a.z);
    if (accel > limitA)
    {
      // All three parts shrink by the same factor, so the direction is kept: a length of 10 under
      // a limit of 4 is scaled by 0.4.
      const float scale = accel > 0.0f ? limitA / accel : 0.0f;
      a = engine::Vector3F(a.x * scale, a.y * scale, a.z * scale);
    }
    engine::Vector3F& v = move.velocity;
    const float oldSpeed = length3(v.x, v.y, v.z);
    engine::Vector3F next(v.x + a.x * dt, v.y + a.y * dt, v.z + a.z * dt);
    float speed = length3(next.x, next.y, next.z);
    auto* position = componentOf<components::PositionComponent>(entities_, entity, components::Position);
    const auto* mobility =
        componentOf<components::MobilityComponent>(entities_, entity, components::Mobility);

    // Slower than this counts as standing, and the velocity is set to exactly zero. A unit at rest
    // therefore starts only if one step's acceleration brings it to STOP_SPEED; smaller gains do
    // not add up.
    if (speed < STOP_SPEED)
    {
      v = engine::Vector3F(0.0f, 0.0f, 0.0f);
      // Compared with the speed before this step, so a stop is reported once and not for every
      // step spent standing.
      if (oldSpeed >= STOP_SPEED)
      {
        stoppedMoving_.push(entity);
      }
      // Hovering is for idle aircraft that are not acting, are already well above the ground and
      // were given a phase by setUpEntity.
      if (position != nullptr && isAircraft(mobility) && mobility->flightIdle &&
          counter.actingEntities.count(entity) == 0)
      {
        const float ground = groundHeight(position->position.x, position->position.y);
        if (position->position.z > ground + AIRBORNE_HEIGHT && bobPhases_.count(entity) != 0)
        {
          bob(entity, dt, position->position.z, ground);
        }
      }
      // A standing entity skips everything below: its links are not activated and the occupancy
      // stays valid.
      continue;
    }

    const float limitV = fast ? FAST_MAX_SPEED : move.maxSpeed;
    if (speed > limitV)
    {
      const float scale = limitV / speed;
      next = engine::Vector3F(next.x * scale, next.y * scale, next.z * scale);
      speed = limitV;
    }
    v = next;
    if (oldSpeed < STOP_SPEED)
    {
      startedMoving_.push(entity);
    }
    // Without a position the entity still gets its new velocity and its start report, but is not
    // placed anywhere.
    if (position == nullptr)
    {
      continue;
    }
    engine::Vector3F& p = position->position;
    p = engine::Vector3F(p.x + v.x * dt, p.y + v.y * dt, p.z + v.z * dt);
    const float ground = groundHeight(p.x, p.y);
    // The order of these cases matters: a carrier of air bombs is held at cruise height over the
    // ground before its mobility is looked at. Ground units follow the terrain. Other aircraft
    // keep the height they flew to and are only stopped from sinking into the ground, losing any
    // downward speed and acceleration. Entities without mobility keep the computed height.
    if (carriesAirBomb(
            componentOf<components::RangedWeaponComponent>(entities_, entity, components::RangedWeapon)))
    {
      p.z = ground + CRUISE_HEIGHT;
    }
    else if (mobility != nullptr && !isAircraft(mobility))
    {
      p.z = ground;
    }
    else if (isAircraft(mobility) && p.z < ground)
    {
      p.z = ground;
      v.z = std::max(v.z, 0.0f);
      a.z = std::max(a.z, 0.0f);
    }
    if (auto* draw = componentOf<components::ModelDrawComponent>(entities_, entity, components::ModelDraw))
    {
      // Measured after the height correction, so a downward speed just cancelled at the ground is
      // not counted.
      draw->travelledDistance += length3(v.x, v.y, v.z) * dt;
    }
    if (entities_.getComponent(entity, components::ChildLinks) != nullptr)
    {
      activateLinks(entity);
    }
    positionInfo_.invalidateOccupancy();
  }
  // From here on bobbing_ holds exactly the aircraft that hovered in this step, which tells bob in
  // the next one whether to continue or to join anew.
  bobbing_.swap(bobbedThisStep_);
}

// Writes the hover height straight into the caller's z. An aircraft that also hovered in the
// previous step moves on by dt; any other first looks for a fitting phase.
void MoveSystem::bob(uint32_t entity, float dt, float& z, float ground)
{
  float& phase = bobPhases_[entity];
  if (bobbing_.count(entity) != 0)
  {
    phase += dt;
  }
  else
  {
    // Join the hover where it passes closest to the present height, so the aircraft does not jump.
    float best = 0.0f;
    float bestOff = std::fabs(z - bobHeight(ground, 0.0f));
    // Phase 0 is already the first candidate, so the search begins at 1. Of equally close phases
    // the earliest is kept.
    for (int32_t i = 1; static_cast<float>(i) * BOB_PHASE_STEP < BOB_PERIOD; ++i)
    {
      const float t = static_cast<float>(i) * BOB_PHASE_STEP;
      const float off = std::fabs(z - bobHeight(ground, t));
      if (off < bestOff)
      {
        best = t;
        bestOff = off;
      }
    }
    phase = best;
  }
  // One subtraction is enough as long as dt does not exceed a period.
  if (phase >= BOB_PERIOD)
  {
    phase -= BOB_PERIOD;
  }
  z = bobHeight(ground, phase);
  bobbedThisStep_.insert(entity);
}

// Forgets the hover and turning state, so an entity that later had the same id would not inherit
// it.
void MoveSystem::entityRemoved(uint32_t entity)
{
  bobPhases_.erase(entity);
  bobbing_.erase(entity);
  bobbedThisStep_.erase(entity);
  wheelPending_.erase(entity);
}

void MoveSystem::scenarioLoaded(const staticmodel::World& world)
{
  // World and heights must be set before the loop, since setUpEntity places ground units with
  // groundHeight, which gives 0 without a height field.
  world_ = &world;
  elevationModel_ = &world.elevationModel();
  for (const auto& [entity, component] : entities_.componentMap(components::Mobility))
  {
    (void)component;
    setUpEntity(entity);
  }
}

void MoveSystem::gameClosed()
{
  // Setting the counts to zero empties the queues, so no report from this game reaches the next.
  // bobbedThisStep_ needs no clearing here because integrate empties it before use.
  formationTurns_.count = 0;
  startedMoving_.count = 0;
  stoppedMoving_.count = 0;
  turned_.count = 0;
  membersTurned_.count = 0;
  world_ = nullptr;
  elevationModel_ = nullptr;
  bobPhases_.clear();
  bobbing_.clear();
  wheelPending_.clear();
}

void MoveSystem::setUpEntity(uint32_t entity)
{
  const auto* mobility = componentOf<components::MobilityComponent>(entities_, entity, components::Mobility);
  auto* position = componentOf<components::PositionComponent>(entities_, entity, components::Position);
  if (mobility == nullptr || position == nullptr)
  {
    return;
  }
  if (!isAircraft(mobility))
  {
    position->position.z = groundHeight(position->position.x, position->position.y);
  }
  else if (mobility->flightIdle)
  {
    // The draw is spread over the period in thousandths, so aircraft do not all rise and sink
    // together: a remainder of 250 starts a quarter of the way through. The result stays below a
    // full period.
    bobPhases_[entity] = static_cast<float>(random_.next() % 1000u) * BOB_PERIOD * 0.001f;
    // Counting the aircraft as already hovering makes bob continue from the random phase in the
    // next step, where it would otherwise search for one matching the present height.
    bobbing_.insert(entity);
  }
}

void MoveSystem::entitySpawned(uint32_t entity, uint32_t spawnType)
{
  (void)spawnType;
  // Entities the state reader spawns before the world is handed over are set up with the scenario.
  if (world_ == nullptr)
  {
    return;
  }
  setUpEntity(entity);
  // Activated after the set-up, so the unit already stands at its ground height.
  if (entities_.getComponent(entity, components::ChildLinks) != nullptr)
  {
    activateLinks(entity);
  }
}

} // namespace systems
