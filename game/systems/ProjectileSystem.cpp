/*
 * Watches projectile entities in flight, draws each with a shadow, and carries out the weapon's
 * effect when one reaches its aim point. In each step update hands the projectiles to handle,
 * which either draws them or ends their flight; velocities are read here, not integrated. An
 * arrival goes through arrive to resolveHit for a unit or to spawnAtHex for a hex, and a heavy
 * beam sends further units through resolveHit. The projectile entity has to outlive its own hit,
 * because resolveHit looks it up again by id. Arrivals also remove ids from the turn counter's
 * actingEntities, and emptying that set raises ActionCompleted.
 */
#include "game/systems/ProjectileSystem.h"

#include "game/art/FrameAnimation.h"
#include "game/art/Sprite.h"
#include "game/behaviours/GameFlowActions.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/AncientDefenceComponent.h"
#include "game/components/BridgeComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/LineOfSight.h"
#include "game/gamerules/ModernCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/state/EntityTree.h"
#include "game/state/SpawnableManager.h"
#include "game/state/Spawner.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>

namespace systems
{

using behaviours::findTurnCounter;

using logic::componentOf;

namespace
{

// A projectile whose course turns further than this from the line to its aim point has passed it.
constexpr double kArrivalAngle = 1.4137166566647041;
// At or below this ground speed a vector gives no usable heading, so drawProjectile leaves the
// sprite's rotation as it was.
constexpr float kShortestVelocity = std::numeric_limits<float>::epsilon();
// The spawn type of entities left by a shot at a hex.
constexpr uint32_t kWeaponSpawn = 3;

// An entity without a parent link component counts as unattached, just like one whose link names
// no parent.
bool attached(const state::EntityManager& entities, uint32_t id)
{
  const auto* parent = componentOf<components::ParentLinkComponent>(entities, id, components::ParentLink);
  return parent != nullptr && parent->parent != state::NO_ENTITY;
}

// The image name with its "-0.png" ending turned into "-<value>.png"; unchanged otherwise.
const z2d::utils::InternedString* turnedImage(const z2d::utils::InternedString* image, uint32_t value)
{
  static const std::string ending = "-0.png";
  if (image == nullptr)
  {
    return nullptr;
  }
  const std::string& name = image->str();
  // The length is compared first because the subtraction is unsigned and would wrap for a name
  // shorter than the ending.
  if (name.size() < ending.size() || name.compare(name.size() - ending.size(), ending.size(), ending) != 0)
  {
    return image;
  }
  // "bridge-0.png" with value 2 keeps its first 6 of 12 characters and becomes "bridge-2.png".
  return z2d::utils::InternedString::internString(name.substr(0, name.size() - ending.size()) + "-" +
                                                  std::to_string(value) + ".png");
}

} // namespace

ProjectileSystem::ProjectileSystem(state::EntityManager& entities, scripting::EventManager& events,
                                   const staticmodel::Mod& mod, logic::CombatInfo& combatInfo,
                                   logic::PositionInfo& positionInfo, logic::EntityInfo& entityInfo,
                                   art::FrameAnimationManager& frameSets, art::SpriteLayer& layer,
                                   art::RecordedFrames& frames, state::Spawner& spawner,
                                   state::SpawnableManager& spawnables, core::PlayerManager& players,
                                   ReplaySystem& replay, gamerules::Die& die)
    : entities_(entities), events_(events), mod_(mod), combatInfo_(combatInfo), positionInfo_(positionInfo),
      entityInfo_(entityInfo), frameSets_(frameSets), layer_(layer), frames_(frames), spawner_(spawner),
      spawnables_(spawnables), players_(players), replay_(replay), die_(die)
{
}

// The layer was given plain pointers to sprites that are owned here, so they are taken off it
// before the members free them. The layer must therefore still exist at this point.
ProjectileSystem::~ProjectileSystem()
{
  for (auto& [id, drawn] : sprites_)
  {
    layer_.removeChild(drawn.sprite.get());
  }
  for (auto& [id, shadow] : shadows_)
  {
    layer_.removeChild(shadow.get());
  }
  // Pooled shadows are only hidden, not detached, so they are still children of the layer.
  for (auto& shadow : shadowPool_)
  {
    layer_.removeChild(shadow.get());
  }
}

// Does nothing until there is a world, since aim points on hexes and ground heights are read from
// it.
void ProjectileSystem::update(bool, float dt)
{
  if (world_ == nullptr)
  {
    return;
  }
  // The ids are copied first because handle destroys projectiles and may spawn entities, which
  // would change the component map during the loop.
  std::vector<uint32_t> snapshot;
  for (const auto& [id, projectile] : entities_.componentMap(components::Projectile))
  {
    snapshot.push_back(id);
  }
  const components::TurnCounterComponent* counter = findTurnCounter(entities_);
  // Read before the loop, because arrivals shrink the set. Without it there would be no telling a
  // set that was emptied in this step from one that was already empty.
  const bool wasActing = counter != nullptr && !counter->actingEntities.empty();
  bool emptied = false;
  for (const uint32_t id : snapshot)
  {
    // The call stands left of the || so that it runs for each projectile; the other way round, the
    // first true result would skip the rest.
    emptied = handle(id, dt) || emptied;
  }
  // Raised after the loop and at most once per step, when the remaining projectiles have been
  // handled too.
  if (wasActing && emptied)
  {
    events_.raise(scripting::EventData(scripting::events::ActionCompleted));
  }
}

// Moves one projectile's flight on by a decision: draw it, retire it, or let it arrive. Returns
// true only when its arrival took the last id out of actingEntities.
bool ProjectileSystem::handle(uint32_t id, float dt)
{
  auto* projectile = componentOf<components::ProjectileComponent>(entities_, id, components::Projectile);
  auto* position = componentOf<components::PositionComponent>(entities_, id, components::Position);
  auto* move = componentOf<components::MoveComponent>(entities_, id, components::Move);
  // An id from the snapshot may have lost its components through an earlier projectile's hit in
  // the same step.
  if (projectile == nullptr || position == nullptr || move == nullptr)
  {
    return false;
  }
  engine::Vector3F aim;
  const staticmodel::Hex* hex = nullptr;
  // The target's position is read anew in each step, so the aim point follows a unit that moves.
  // If the unit has no position, the target hex serves instead, where a negative index means none.
  // With neither, the projectile is retired without any effect.
  if (const auto* target =
          componentOf<components::PositionComponent>(entities_, projectile->target, components::Position))
  {
    aim = target->position;
  }
  else if (projectile->targetHex >= 0 && (hex = world_->hexAt(projectile->targetHex)) != nullptr)
  {
    aim = hex->positionRef();
  }
  else
  {
    entities_.destroyEntity(id, RemovalReason::Retired);
    return false;
  }

  const engine::Vector3F& v = move->velocity;
  // The test uses the place the projectile would reach in this step, so it ends before it
  // overshoots. Flying along x at speed 1 towards x = 1 with dt 0.1, it goes on from 0.5 (next
  // 0.6, angle 0) but arrives from 0.95 (next 1.05, the aim point now behind it, angle pi).
  const double nextX = position->position.x + static_cast<double>(v.x) * dt;
  const double nextY = position->position.y + static_cast<double>(v.y) * dt;
  const double toX = aim.x - nextX;
  const double toY = aim.y - nextY;
  const double speed = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                                 static_cast<double>(v.z) * v.z);
  const double toLength = std::sqrt(toX * toX + toY * toY);
  // Half a turn is the default, so a projectile that stands still or would land exactly on the aim
  // point counts as arrived, and the division below never sees a zero.
  double angle = M_PI;
  if (speed > 0.0 && toLength > 0.0)
  {
    // Rounding can push the quotient slightly past 1, where acos gives NaN, hence the clamp. The
    // speed includes the vertical part while the distance does not, so climbing or diving widens
    // the angle: velocity (1, 0, -1) straight towards the point gives 45 degrees, still below the
    // limit of 81.
    angle = std::acos(std::clamp((v.x * toX + v.y * toY) / (speed * toLength), -1.0, 1.0));
  }
  // Only a shot at a hex is tested for height: it also arrives once it has sunk to the hex's
  // level, even if the aim point still lies ahead.
  const bool aboveHex = hex == nullptr || position->position.z > aim.z;
  if (angle < kArrivalAngle && aboveHex)
  {
    drawProjectile(id, *projectile, position->position, v, dt);
    return false;
  }

  // A secondary projectile is only drawn in flight; it ends without a hit and leaves
  // actingEntities alone.
  if (projectile->secondary)
  {
    entities_.destroyEntity(id, RemovalReason::Retired);
    return false;
  }
  // A copy, because v refers to the velocity that is cleared below, and spawnAtHex still needs the
  // course.
  const engine::Vector3F flight = move->velocity;
  position->position = aim;
  move->velocity = engine::Vector3F();
  move->acceleration = engine::Vector3F();
  arrive(id, *projectile, aim, flight);

  bool emptied = false;
  // Looked up only after the hit has been resolved. The erase comes first, then the emptiness
  // test: with {7}, projectile 7 gives true; with {7, 9} it gives false; an id that was not in the
  // set gives false even when the set is empty.
  if (auto* counter = findTurnCounter(entities_))
  {
    emptied = counter->actingEntities.erase(id) != 0 && counter->actingEntities.empty();
  }
  // Must follow arrive, which finds the projectile's weapon and attacker through this entity.
  entities_.destroyEntity(id, RemovalReason::Retired);
  return emptied;
}

// Sends the shot to the unit or to the hex. A target that still has a position wins over a hex,
// even if both are set.
void ProjectileSystem::arrive(uint32_t id, components::ProjectileComponent& projectile,
                              const engine::Vector3F& at, const engine::Vector3F& flight)
{
  if (projectile.spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Projectile %u lacks a weapon", id);
    return;
  }
  // An ordinary shot is lost when its attacker is gone; an air bomb still takes effect.
  if (!entities_.entityExists(projectile.attacker) && !projectile.spec->isAirBomb())
  {
    logger_log(LOG_LEVEL_WARNING, "Attacker %u (which fired projectile %u) does not exist.",
               projectile.attacker, id);
    return;
  }
  const bool atUnit = entities_.getComponent(projectile.target, components::Position) != nullptr;
  if (atUnit || projectile.targetHex < 0)
  {
    // The target is resolved before the others on a heavy beam's line, and hitAlongBeam leaves it
    // out so that it is not struck twice.
    resolveHit(id, projectile.target, at);
    if (projectile.spec->isHeavyBeam())
    {
      hitAlongBeam(id, projectile.attacker, projectile.target);
    }
    return;
  }
  spawnAtHex(projectile, at, flight);
}

// Resolves the same projectile against the unattached units in the hexes between shooter and
// target, both of these excepted. Nobody more is struck when either of the two has no hex.
void ProjectileSystem::hitAlongBeam(uint32_t projectile, uint32_t shooter, uint32_t target)
{
  const staticmodel::Hex* from = positionInfo_.hexOfEntity(shooter);
  const staticmodel::Hex* to = positionInfo_.hexOfEntity(target);
  if (from == nullptr || to == nullptr)
  {
    return;
  }
  gamerules::LineOfSightTrace trace;
  world_->gridGeometry().traceLineOfSight(from->getIndex(), to->getIndex(), from->getElevation(),
                                          to->getElevation(), trace);
  // Victims are gathered before any is hit, since a hit can remove entities from the hexes being
  // searched. The set keeps each id once and in ascending order, which also fixes the order in
  // which the hits are resolved.
  std::set<uint32_t> struck;
  std::vector<uint32_t> inHex;
  for (const int32_t hex : trace.hexes())
  {
    if (hex < 0)
    {
      continue;
    }
    inHex.clear();
    positionInfo_.entitiesInHex(hex,
                                components::componentBit(components::HitPoints) |
                                    components::componentBit(components::SpaceDefence),
                                inHex);
    for (const uint32_t entity : inHex)
    {
      if (entity != shooter && entity != target && !attached(entities_, entity))
      {
        struck.insert(entity);
      }
    }
  }
  for (const uint32_t entity : struck)
  {
    // An earlier hit of the beam may have destroyed it.
    if (const auto* position =
            componentOf<components::PositionComponent>(entities_, entity, components::Position))
    {
      // Copied, because the hit may destroy the entity and with it the component that holds the
      // position.
      const engine::Vector3F at = position->position;
      resolveHit(projectile, entity, at);
    }
  }
}

// The weapon's name selects what is left behind: a weapon called "x" needs a spawnable called
// "weapon-spawn-x". The spawned entity joins the attacker's side, so without an attacker's
// allegiance nothing is spawned. The caller has already made sure that the projectile has a
// weapon.
void ProjectileSystem::spawnAtHex(const components::ProjectileComponent& projectile,
                                  const engine::Vector3F& at, const engine::Vector3F& flight)
{
  const std::string name = "weapon-spawn-" + projectile.spec->name();
  const components::Blueprint* blueprint = spawnables_.find(name);
  if (blueprint == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing spawnable '%s'", name.c_str());
    return;
  }
  const auto* allegiance =
      componentOf<components::AllegianceComponent>(entities_, projectile.attacker, components::Allegiance);
  if (allegiance == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing attacker allegiance");
    return;
  }
  const uint32_t spawned =
      spawner_.spawnWithoutName(blueprint, state::NO_ENTITY, kWeaponSpawn, at, allegiance->side);
  auto* bridge = componentOf<components::BridgeComponent>(entities_, spawned, components::Bridge);
  auto* draw = componentOf<components::StaticDrawComponent>(entities_, spawned, components::StaticDraw);
  // What was spawned need not be a bridge; anything else stays as its blueprint made it.
  if (bridge == nullptr || draw == nullptr)
  {
    return;
  }
  // The bridge lies along the shot's course, which the projectile kept until it arrived.
  bridge->direction =
      static_cast<uint32_t>(gamerules::facingFromVector(engine::Vector2F(flight.x, flight.y)) % 3);
  // The remainder by 3 leaves directions 0 to 2, so facings 1 and 4 share the "-1.png" picture.
  // Images whose names do not end in "-0.png" are kept.
  draw->middle = turnedImage(draw->middle, bridge->direction);
  draw->base = turnedImage(draw->base, bridge->direction);
  draw->refresh = true;
}

// Settles one shot against one defender: the defender's kind of defence selects the combat rules,
// then the outcome is announced, and the dead are removed or the survivors marked. A defender
// without hit points is passed over silently.
void ProjectileSystem::resolveHit(uint32_t projectileId, uint32_t defender, const engine::Vector3F& at)
{
  const auto* projectile =
      componentOf<components::ProjectileComponent>(entities_, projectileId, components::Projectile);
  const auto* hitPoints =
      componentOf<components::HitPointsComponent>(entities_, defender, components::HitPoints);
  if (projectile == nullptr || projectile->spec == nullptr || hitPoints == nullptr)
  {
    return;
  }
  const staticmodel::RangedWeaponSpec& weapon = *projectile->spec;
  const uint32_t shooter = projectile->attacker;
  // Kept as a signed value from before the fight, so that the event can carry the loss as a
  // negative number: 3 before and 1 after gives -2, and a defender whose record has vanished gives
  // -3.
  const int32_t before = static_cast<int32_t>(hitPoints->current);
  // What this holds depends on the rules used: a value from the tank rules, 0 or 1 for Napoleonic
  // and ancient defenders, or an attack sector for space defenders.
  int32_t flank = 0;
  bool indirect = false;
  bool allMissed = false;
  bool destroyed = false;
  std::vector<uint32_t> blastVictims;
  // The first match decides, so the order of these tests matters for a defender with more than one
  // kind of defence.
  if (entities_.getComponent(defender, components::TankDefence) != nullptr)
  {
    destroyed =
        gamerules::resolveTankAttack(shooter, defender, weapon, *world_, entities_, mod_.tankModifiers(),
                                     combatInfo_, positionInfo_, die_, flank, indirect);
  }
  else if (entities_.hasAnyComponent(defender, components::componentBit(components::NapoleonicDefence) |
                                                   components::componentBit(components::AncientDefence)))
  {
    bool flanked = false;
    destroyed = gamerules::NapoleonicCombat::fire(shooter, defender, &weapon, entities_, combatInfo_,
                                                  positionInfo_, mod_, events_, die_, flanked);
    flank = flanked ? 1 : 0;
  }
  else if (entities_.getComponent(defender, components::SpaceDefence) != nullptr)
  {
    if (mod_.fireTeamCombat())
    {
      gamerules::ModernCombat::FireOutcome outcome;
      destroyed =
          gamerules::ModernCombat::fire(shooter, projectile->innerAttacker, defender, projectile->linkIndex,
                                        *world_, entities_, at, combatInfo_, positionInfo_, outcome, events_,
                                        false, blastVictims, mod_, die_, replay_, entityInfo_);
      flank = outcome.attackSector;
      indirect = outcome.notVisible;
      allMissed = outcome.allMissed;
    }
    else
    {
      gamerules::AttackSector sector{};
      const core::PlayerManager& players = players_;
      destroyed = gamerules::resolveSpaceAttack(
          shooter, projectile->innerAttacker, defender, projectile->linkIndex, *world_, entities_, at,
          combatInfo_, positionInfo_, sector, indirect, allMissed, events_, false, blastVictims,
          [&players](uint32_t side) { return players.isAISide(side); }, mod_, die_);
      flank = static_cast<int32_t>(sector);
    }
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "No applicable combat system.");
    return;
  }

  // The model may have destroyed the defender's record already; its strength is then read as lost.
  const auto* after = componentOf<components::HitPointsComponent>(entities_, defender, components::HitPoints);
  const int32_t now = after != nullptr ? static_cast<int32_t>(after->current) : 0;
  // Only the two branches for space defenders can set allMissed; under the other rules a shot
  // without effect is reported as a hit with a change of 0.
  if (allMissed)
  {
    events_.raise(scripting::EventDataUUS(scripting::events::Miss, shooter, defender, weapon.name()));
  }
  else
  {
    events_.raise(scripting::EventDataHit(shooter, defender, weapon.name(), 0, static_cast<uint32_t>(flank),
                                          indirect ? 1u : 0u, at.x, at.y, at.z, 1, now - before));
  }
  if (destroyed)
  {
    state::destroyEntityTree(defender, shooter, entities_, events_, true);
  }
  else
  {
    // Reached after a complete miss as well, so tookRangedFire tells that the unit was fired at,
    // not that it was hurt.
    markHit(defender);
  }
  // Filled only by the rules for space defenders. A victim without hit points may have gone
  // already, for instance along with the defender's tree, and is skipped; one below 1 point is
  // destroyed in the shooter's name.
  for (const uint32_t victim : blastVictims)
  {
    const auto* points =
        componentOf<components::HitPointsComponent>(entities_, victim, components::HitPoints);
    if (points == nullptr)
    {
      continue;
    }
    if (points->current < 1)
    {
      state::destroyEntityTree(victim, shooter, entities_, events_, true);
    }
    else
    {
      markHit(victim);
    }
  }
}

void ProjectileSystem::markHit(uint32_t defender)
{
  if (auto* draw = componentOf<components::ModelDrawComponent>(entities_, defender, components::ModelDraw))
  {
    draw->redraw = true;
  }
  // Only the first kind of defence found is marked.
  if (auto* tank =
          componentOf<components::TankDefenceComponent>(entities_, defender, components::TankDefence))
  {
    tank->tookRangedFire = true;
  }
  else if (auto* napoleonic = componentOf<components::NapoleonicDefenceComponent>(
               entities_, defender, components::NapoleonicDefence))
  {
    napoleonic->tookRangedFire = true;
  }
  else if (auto* space =
               componentOf<components::SpaceDefenceComponent>(entities_, defender, components::SpaceDefence))
  {
    space->tookRangedFire = true;
  }
  else if (auto* ancient = componentOf<components::AncientDefenceComponent>(entities_, defender,
                                                                            components::AncientDefence))
  {
    ancient->tookRangedFire = true;
  }
}

// Prefers a pooled shadow, which is still on the layer and only has to be shown again; a new one
// is added to the layer here. The caller sets the frame. The returned pointer is borrowed, as
// shadows_ keeps the ownership.
art::Sprite* ProjectileSystem::attachShadow(uint32_t id)
{
  std::unique_ptr<art::Sprite> shadow;
  if (!shadowPool_.empty())
  {
    shadow = std::move(shadowPool_.back());
    shadowPool_.pop_back();
  }
  else
  {
    shadow = frames_.makeSprite();
    layer_.addChild(shadow.get());
  }
  shadow->visible = true;
  shadow->opacity = 127;
  art::Sprite* kept = shadow.get();
  shadows_[id] = std::move(shadow);
  return kept;
}

// Creates sprite and shadow the first time a projectile is drawn, then updates both in each step.
// If its art is absent or cannot be found, it returns before anything is put on the layer, and the
// next step tries again.
void ProjectileSystem::drawProjectile(uint32_t id, const components::ProjectileComponent& projectile,
                                      const engine::Vector3F& position, const engine::Vector3F& velocity,
                                      float dt)
{
  auto found = sprites_.find(id);
  if (found == sprites_.end())
  {
    if (projectile.art == nullptr)
    {
      return;
    }
    ProjectileSprite drawn;
    // For an animated projectile the art names a frame set, and the frame index picks the picture;
    // otherwise it names a single picture, without the ".png".
    if (projectile.animated)
    {
      drawn.animation = frameSets_.frameSet(projectile.art->str());
      if (drawn.animation == nullptr)
      {
        return;
      }
      drawn.sprite = frames_.makeSprite();
      drawn.sprite->frame = projectile.art->str();
    }
    else
    {
      drawn.sprite = frames_.findSprite(projectile.art->str() + ".png");
      if (drawn.sprite == nullptr)
      {
        return;
      }
    }
    // The shadow goes on the layer first, so that it is drawn under its projectile.
    attachShadow(id)->frame = drawn.sprite->frame;
    layer_.addChild(drawn.sprite.get());
    found = sprites_.emplace(id, std::move(drawn)).first;
  }
  ProjectileSprite& drawn = found->second;
  art::Sprite& sprite = *drawn.sprite;
  // A sprite enters sprites_ only after its shadow was attached, so at() finds one here.
  art::Sprite& shadow = *shadows_.at(id);
  if (drawn.animation != nullptr)
  {
    const float duration = drawn.animation->getDuration();
    // Animation time runs at a tenth of dt and wraps at the duration: 0.45 with dt 1 and a
    // duration of 0.5 becomes 0.05. A duration of 0 keeps the first frame and avoids fmod by zero.
    drawn.time = duration > 0.0f ? std::fmod(drawn.time + dt / 10.0f, duration) : 0.0f;
    const auto index = static_cast<uint32_t>(drawn.time / art::FrameAnimation::FRAME_DURATION);
    // The limit keeps the index on the last frame if the division rounds up to the frame count.
    sprite.frameIndex = std::min(index, drawn.animation->frameCount() - 1);
    shadow.frameIndex = sprite.frameIndex;
  }

  const engine::Extent2F& size = mod_.hexSize();
  const float sine = mod_.hexSideAngleSine();
  const float ground = world_->elevationModel().heightAt(position.x, position.y);
  // Height shifts the picture along y by the sine of the hex side angle, and the shadow does the
  // same with the ground's height, so the gap between them shows the altitude. With hex height 64,
  // sine 0.5, y 2, z 1 and ground 0, the sprite lies at 160 and the shadow at 128.
  sprite.x = std::round(size.width * position.x);
  sprite.y = std::round(size.height * (position.y + sine * position.z));
  shadow.x = sprite.x;
  shadow.y = std::round(size.height * (position.y + sine * (ground + 0.01f)));
  if (std::hypot(velocity.x, velocity.y) > kShortestVelocity)
  {
    for (art::Sprite* each : {&sprite, &shadow})
    {
      each->transformed = true;
      each->scaleY = std::cos(mod_.hexSideAngle());
      // The quarter turn is subtracted because the pictures point along positive y: flight that
      // way gives rotation 0, flight along positive x gives -pi/2.
      each->rotation = static_cast<float>(std::atan2(velocity.y, velocity.x) - M_PI / 2.0);
    }
  }
}

void ProjectileSystem::reset()
{
  for (auto& [id, drawn] : sprites_)
  {
    // Detached before clear() frees the sprites, since the layer holds plain pointers.
    layer_.removeChild(drawn.sprite.get());
  }
  sprites_.clear();
}

// Entities that never had a sprite or shadow match neither lookup, so any id may be passed.
void ProjectileSystem::entityRemoved(uint32_t entity)
{
  if (const auto found = sprites_.find(entity); found != sprites_.end())
  {
    layer_.removeChild(found->second.sprite.get());
    sprites_.erase(found);
  }
  if (auto found = shadows_.find(entity); found != shadows_.end())
  {
    // The shadow stays a child of the layer while pooled, so it has to be hidden.
    found->second->visible = false;
    // Moved into the pool before the erase, which would otherwise free a sprite the layer still
    // points to.
    shadowPool_.push_back(std::move(found->second));
    shadows_.erase(found);
  }
}

} // namespace systems
