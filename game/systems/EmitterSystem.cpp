/*
 * Plays the visual effects of entities: lasting effects described by their components, brief
 * effects set off by events, muzzle flashes and frame animations. Hit, Fire, StartMuzzleFlash and
 * Miss events start the brief ones, and update moves everything forward and retires what has
 * ended. Lasting effects are not started by events: each update compares the Emitters components
 * with the slots held per entity and acquires or releases emitters to match. Flash and animation
 * players are made on demand and then move between a playing list and a free list, so their
 * sprites stay on the effects layer until the system is destroyed.
 */
#include "game/systems/EmitterSystem.h"

#include "engine/foundation/FileUtils.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"
#include "game/art/FrameAnimationPlayer.h"
#include "game/art/Frames.h"
#include "game/art/MapEmitters.h"
#include "game/art/ModelResource.h"
#include "game/art/MuzzleFlash.h"
#include "game/art/ParticleSystemManager.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/EmittersComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/core/log/Logger.h"
#include "game/logic/ComponentLookup.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"
#include "game/systems/NonRuleRandom.h"
#include "game/utils/InternedString.h"

#include <cmath>
#include <numbers>

namespace systems
{
namespace
{

using logic::componentOf;
namespace ev = scripting::events;

// Stands for "no entity" in parent and child links; walks up the parents stop at it and child
// slots holding it are skipped.
constexpr uint32_t kNoEntity = 0xFFFFFFFFu;
// A velocity no longer than this is standing still.
constexpr float kStandingSpeed = 0.0001f;
// Parent chains are walked at most this far; a broken save could link entities in a circle.
constexpr int kMostAncestors = 64;

// Tells whether an event of this kind starts an entry. An undefended target satisfies all three
// hit activations, while a soft or armoured one satisfies Hit and its own. For example
// HitArmouredKind starts Hit and HitArmoured entries but not HitSoft ones.
bool activationMatches(components::EmitterActivation activation, int32_t kind)
{
  using components::EmitterActivation;
  switch (activation)
  {
  case EmitterActivation::Destruction:
    return kind == EmitterSystem::DestroyedKind;
  case EmitterActivation::Hit:
    // The range test relies on the numbering of the kinds: the soft kind has to lie between the
    // undefended and the armoured one, and no unrelated kind may be put among them.
    return kind >= EmitterSystem::HitUndefendedKind && kind <= EmitterSystem::HitArmouredKind;
  case EmitterActivation::HitSoft:
    return kind == EmitterSystem::HitUndefendedKind || kind == EmitterSystem::HitSoftKind;
  case EmitterActivation::HitArmoured:
    return kind == EmitterSystem::HitUndefendedKind || kind == EmitterSystem::HitArmouredKind;
  // Constant and Moving entries end here, because updateEntityEmitters runs them from the entity's
  // state and no event may start them a second time.
  default:
    return false;
  }
}

const std::string& effectName(const components::EmitterEntry& entry)
{
  // The function returns a reference, so the fallback for an entry without an effect must outlive
  // the call.
  static const std::string none;
  return entry.effect != nullptr ? entry.effect->str() : none;
}

} // namespace

// Registers the event handlers with this object as their owner. The handlers capture this, so the
// destructor has to unsubscribe every event subscribed here; a new subscription needs its event
// added to the list there.
EmitterSystem::EmitterSystem(const staticmodel::Mod& mod, state::EntityManager& store,
                             engine::Node& effectsLayer, art::ParticleSystemManager& pool,
                             scripting::EventManager& events, staticmodel::WeaponSpecManager& weapons,
                             core::PlayerManager& players, art::FrameAnimationManager& frameSets,
                             art::Frames& frames, NonRuleRandom& random)
    : mod_(mod), store_(store), layer_(effectsLayer), pool_(pool), events_(events), weapons_(weapons),
      players_(players), frameSets_(frameSets), frames_(frames), random_(random)
{
  if (engine::FileUtils* files = engine::FileUtils::shared(); files != nullptr)
  {
    files->addSearchDirectory("particle3d/materials");
    files->addSearchDirectory("particle3d/scripts");
  }
  events_.subscribeHit(ev::Hit, this,
                       [this](uint32_t causedBy, uint32_t hit, const std::string& weapon, int32_t type,
                              uint32_t, uint32_t, float x, float y, float z, uint32_t, int32_t)
                       { onHit(causedBy, hit, weapon, type, engine::Vector3F(x, y, z)); });
  // The muzzle number arrives unsigned and is turned back into a signed one: 0xFFFFFFFF becomes
  // -1, which updateFlashes takes as "no muzzle" and then draws the flash at the entity's own
  // position.
  events_.subscribeUUUS(
      ev::Fire, this,
      [this](uint32_t attacker, uint32_t defender, uint32_t muzzle, const std::string& weapon)
      { onFire(attacker, defender, static_cast<int32_t>(muzzle), weapon); });
  events_.subscribeUUSIII(ev::StartMuzzleFlash, this,
                          [this](uint32_t entity, uint32_t other, const std::string& weapon, int32_t, int32_t,
                                 int32_t muzzle) { onStartMuzzleFlash(entity, other, weapon, muzzle); });
  events_.subscribeUUS(ev::Miss, this,
                       [this](uint32_t, uint32_t target, const std::string& weapon)
                       { onMiss(target, weapon); });
}

EmitterSystem::~EmitterSystem()
{
  for (int32_t event : {ev::Hit, ev::Fire, ev::StartMuzzleFlash, ev::Miss})
  {
    events_.unsubscribe(event, this);
  }
  // The made lists own every player, whether playing or free, so walking them drops each sprite's
  // reference exactly once. It balances the addReference made when the sprite was created.
  for (const auto& flash : madeFlashes_)
  {
    flash->sprite().dropReference();
  }
  for (const auto& player : madeAnimations_)
  {
    player->sprite().dropReference();
  }
}

bool EmitterSystem::has(uint32_t entity, uint64_t mask) const
{
  return store_.hasAllComponents(entity, mask);
}

// Projects a map position to whole pixels. Height moves the point along the screen's y axis,
// scaled by the hex side angle's sine. With a hex of 100 by 80 and a sine of 0.5, position (2, 3,
// 1) gives x = 200 and y = 80 * (3 + 0.5) = 280.
engine::Vector2F EmitterSystem::screenPoint(const engine::Vector3F& position) const
{
  const engine::Extent2F& hex = mod_.hexSize();
  return engine::Vector2F(std::nearbyint(hex.width * position.x),
                          std::nearbyint(hex.height * (position.y + mod_.hexSideAngleSine() * position.z)));
}

// Turns an offset given for an entity facing straight up the map, (0, 1), into the entity's
// present facing; the height part stays as it is. Without a Facing component the offset is
// returned unturned.
engine::Vector3F EmitterSystem::turnedOffset(uint32_t entity, const engine::Vector3F& offset) const
{
  const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing);
  if (facing == nullptr)
  {
    return offset;
  }
  const double r =
      std::sqrt(static_cast<double>(offset.x) * offset.x + static_cast<double>(offset.y) * offset.y);
  // The quarter turn is taken off because an upward facing must mean no rotation. Facing (1, 0)
  // has angle 0, so offset (0, 1) at 90 degrees ends at 0 - 90 + 90 = 0 degrees, which is (1, 0).
  const double a =
      std::atan2(static_cast<double>(facing->direction.y), static_cast<double>(facing->direction.x)) -
      std::numbers::pi / 2 + std::atan2(static_cast<double>(offset.y), static_cast<double>(offset.x));
  return engine::Vector3F(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), offset.z);
}

// Grades the target for choosing effects: 0 without a defence component, 1 for soft, 2 for
// armoured. TankDefence decides first, and SpaceDefence is looked at only when it is absent.
int32_t EmitterSystem::armourOf(uint32_t entity) const
{
  if (const auto* tank =
          componentOf<components::TankDefenceComponent>(store_, entity, components::TankDefence))
  {
    return tank->armoured ? 2 : 1;
  }
  if (const auto* space =
          componentOf<components::SpaceDefenceComponent>(store_, entity, components::SpaceDefence))
  {
    return space->armoured ? 2 : 1;
  }
  return 0;
}

void EmitterSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  pool_.update(dt);
  updateEntityEmitters();
  // Walking from the back lets an expired effect be erased without shifting the entries still to
  // be visited.
  for (std::size_t i = oneShots_.size(); i-- > 0;)
  {
    oneShots_[i].age += dt;
    if (oneShots_[i].age > ONE_SHOT_LIFE)
    {
      pool_.release(oneShots_[i].emitter);
      oneShots_.erase(oneShots_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  updateFlashes(dt);
  updateAnimations(dt);
}

// Decides whether Moving entries run. The speed comes from the nearest holder of a Move component,
// starting with the entity and going up its parents, so a member without its own Move follows its
// unit. The hex tested for visibility is the entity's own, though.
bool EmitterSystem::isMovingVisibly(uint32_t entity) const
{
  const components::MoveComponent* move = nullptr;
  uint32_t holder = entity;
  for (int depth = 0; depth < kMostAncestors && holder != kNoEntity; ++depth)
  {
    move = componentOf<components::MoveComponent>(store_, holder, components::Move);
    if (move != nullptr)
    {
      // The first Move component found settles the matter even if it is at rest; a moving ancestor
      // further up is not considered.
      break;
    }
    const auto* link = componentOf<components::ParentLinkComponent>(store_, holder, components::ParentLink);
    holder = link != nullptr ? link->parent : kNoEntity;
  }
  if (move == nullptr)
  {
    return false;
  }
  const engine::Vector3F& v = move->velocity;
  if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) <= kStandingSpeed)
  {
    return false;
  }
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  const staticmodel::Hex* hex =
      world_ != nullptr && position != nullptr ? world_->hexAtPosition(position->position) : nullptr;
  const auto* side = componentOf<components::SideComponent>(store_, players_.localSide(), components::Side);
  // With no world, no position, no hex under the entity or no local side there is no visibility to
  // test, so movement alone is enough.
  if (hex == nullptr || side == nullptr)
  {
    return true;
  }
  const auto index = static_cast<std::size_t>(hex->getIndex());
  // A hex index beyond the side's list counts as not visible, which also covers a list that is
  // still empty.
  return index < side->visibleHexes.size() && side->visibleHexes[index];
}

// Moves an emitter to its entity's current position plus the entry's turned offset. An entity
// without Position leaves the emitter where it was; one without Facing is treated as facing up the
// map.
void EmitterSystem::placeEmitter(art::AbstractEmitter& emitter, uint32_t entity,
                                 const components::EmitterEntry& entry)
{
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (position == nullptr)
  {
    return;
  }
  const engine::Vector3F offset = turnedOffset(entity, entry.offset);
  const engine::Vector3F at(position->position.x + offset.x, position->position.y + offset.y,
                            position->position.z + offset.z);
  const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing);
  const engine::Vector2F direction = facing != nullptr ? facing->direction : engine::Vector2F(0.0f, 1.0f);
  if (engine::Node* node = emitter.node(); node != nullptr)
  {
    node->assignPosition(screenPoint(at));
    // Depth falls the further up the map the effect is, and height counts against that. With a hex
    // height of 80, y = 3 and z = 0 give -240, while raising it to z = 1 gives -160.
    node->assignLocalDepth(static_cast<int32_t>((at.y - at.z) * -mod_.hexSize().height));
  }
  // A sprite emitter also needs the map position and direction, not only the screen position of
  // its node.
  if (auto* trail = dynamic_cast<art::SpriteEmitter*>(&emitter); trail != nullptr)
  {
    trail->moveTo(at, direction);
  }
}

// Brings the running effects in line with the components. Slot i of an entity belongs to entry i
// of its Emitters component, and null means that entry has no emitter at present.
void EmitterSystem::updateEntityEmitters()
{
  const uint64_t placed = components::componentBit(components::Position);
  for (const auto& [id, component] : store_.componentMap(components::Emitters))
  {
    if (!has(id, placed))
    {
      continue;
    }
    const auto& entries = static_cast<const components::EmittersComponent&>(*component).entries;
    std::vector<art::AbstractEmitter*>& slots = entityEmitters_[id];
    // A component replaced without a morph notice: surplus effects go.
    while (slots.size() > entries.size())
    {
      pool_.release(slots.back());
      slots.pop_back();
    }
    // After the surplus is released this can only lengthen the list, so no emitter is lost by it.
    slots.resize(entries.size(), nullptr);
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
      const components::EmitterEntry& entry = entries[i];
      // Entries for hits and destruction never run here, so their slots stay null.
      const bool runs = entry.activation == components::EmitterActivation::Constant ||
                        (entry.activation == components::EmitterActivation::Moving && isMovingVisibly(id));
      if (!runs)
      {
        if (slots[i] != nullptr)
        {
          pool_.release(slots[i]);
          slots[i] = nullptr;
        }
        continue;
      }
      if (slots[i] == nullptr)
      {
        // An emitter is acquired only when its entry begins to run. If none is given, the slot
        // stays null and the next update asks again.
        slots[i] = pool_.acquire(entry.effect, id);
        if (slots[i] != nullptr && slots[i]->node() != nullptr)
        {
          slots[i]->node()->assignScale(entry.scale);
        }
      }
      if (slots[i] != nullptr)
      {
        placeEmitter(*slots[i], id, entry);
      }
    }
  }
}

// Keeps each flash on its entity's muzzle while both move, and hands finished flashes to the free
// list. An entity needs Position and Facing for its flashes to be advanced.
void EmitterSystem::updateFlashes(float dt)
{
  std::vector<std::pair<uint32_t, art::MuzzleFlash*>> ended;
  const uint64_t needed =
      components::componentBit(components::Position) | components::componentBit(components::Facing);
  for (const auto& [entity, flash] : flashes_)
  {
    if (!has(entity, needed))
    {
      continue;
    }
    const auto& position =
        componentOf<components::PositionComponent>(store_, entity, components::Position)->position;
    const auto& facing =
        componentOf<components::FacingComponent>(store_, entity, components::Facing)->direction;
    engine::Vector3F at = position;
    const auto* draw = componentOf<components::ModelDrawComponent>(store_, entity, components::ModelDraw);
    // The tag is the muzzle number given at the start. When it is negative or not below the
    // model's muzzle count, the flash stays at the entity's position.
    if (draw != nullptr && draw->modelResource != nullptr && flash->tag() >= 0 &&
        static_cast<std::size_t>(flash->tag()) < draw->modelResource->modelSpec().getMuzzleCount())
    {
      const engine::Vector3F muzzle = turnedOffset(
          entity, draw->modelResource->modelSpec().getMuzzle(static_cast<std::size_t>(flash->tag())));
      at = engine::Vector3F(at.x + muzzle.x, at.y + muzzle.y, at.z + muzzle.z);
    }
    // Flash angles are zero when facing up the map: facing (0, 1) gives 90 - 90 = 0 degrees, and
    // facing (1, 0) gives -90.
    float angle = std::atan2(facing.y, facing.x) - std::numbers::pi_v<float> / 2;
    const auto* weapons =
        componentOf<components::RangedWeaponComponent>(store_, entity, components::RangedWeapon);
    if (weapons != nullptr && !weapons->links.empty())
    {
      angle += weapons->links.front().sfo;
    }
    if (!flash->update(screenPoint(at), dt, angle))
    {
      ended.emplace_back(entity, flash);
    }
  }
  // Finished flashes are removed only after the walk, since erasing inside it would invalidate the
  // loop. A flash is in the playing list at most once, so each pair removes one entry.
  for (const auto& done : ended)
  {
    std::erase(flashes_, done);
    freeFlashes_.push_back(done.second);
  }
}

void EmitterSystem::updateAnimations(float dt)
{
  std::vector<std::size_t> ended;
  for (std::size_t i = 0; i < animations_.size(); ++i)
  {
    if (!animations_[i]->advance(dt))
    {
      ended.push_back(i);
    }
  }
  // The indices were gathered in rising order and are used from the last. With 1 and 3 ended,
  // erasing 3 first leaves 1 valid; the other way round, 3 would point one entry too far.
  for (std::size_t k = ended.size(); k-- > 0;)
  {
    art::FrameAnimationPlayer* player = animations_[ended[k]];
    player->stop();
    freeAnimations_.push_back(player);
    animations_.erase(animations_.begin() + static_cast<std::ptrdiff_t>(ended[k]));
  }
}

// Starts a frame animation at a screen point, reusing a free player before making one. The frame
// set is looked up first, so a missing one takes no player from the free list.
void EmitterSystem::playAnimation(const std::string& name, const engine::Vector2F& point, bool logMissing)
{
  const art::FrameAnimation* animation = frameSets_.frameSet(name);
  if (animation == nullptr)
  {
    if (logMissing)
    {
      // Callers that ask for logging add a slash to the name for the lookup; it is cut off again
      // for the message.
      logger_log(LOG_LEVEL_WARNING, "Missing frame animation: '%s'", name.substr(0, name.size() - 1).c_str());
    }
    return;
  }
  art::FrameAnimationPlayer* player = nullptr;
  if (!freeAnimations_.empty())
  {
    player = freeAnimations_.back();
    freeAnimations_.pop_back();
  }
  else
  {
    engine::Sprite* sprite = engine::Sprite::make();
    if (sprite == nullptr)
    {
      return;
    }
    // This reference belongs to the system and keeps the sprite alive for reuse; the destructor
    // gives it back.
    sprite->addReference();
    layer_.attachChild(sprite);
    frames_.applyScale(*sprite);
    // The playing and free lists hold plain pointers. Owning each player through its own pointer
    // keeps those valid when this list grows.
    madeAnimations_.push_back(std::make_unique<art::FrameAnimationPlayer>(*sprite));
    player = madeAnimations_.back().get();
  }
  player->start(animation, point);
  animations_.push_back(player);
}

// Starts the entity's entries that match the event kind. An effect name is tried as a particle
// effect first and, if the pool gives no emitter, as a frame animation, which then plays at the
// entity's position without the entry's offset or scale.
void EmitterSystem::startEventEmitters(uint32_t entity, int32_t kind)
{
  const auto* emitters = componentOf<components::EmittersComponent>(store_, entity, components::Emitters);
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (emitters == nullptr || position == nullptr)
  {
    return;
  }
  for (const components::EmitterEntry& entry : emitters->entries)
  {
    if (!activationMatches(entry.activation, kind))
    {
      continue;
    }
    art::AbstractEmitter* emitter = pool_.acquire(entry.effect, entity);
    if (emitter == nullptr)
    {
      const std::string& name = effectName(entry);
      if (frameSets_.frameSet(name) != nullptr)
      {
        playAnimation(name, screenPoint(position->position), false);
      }
      else
      {
        logger_log(LOG_LEVEL_WARNING, "EmitterSystem: Missing particle system and frame anim: '%s'",
                   name.c_str());
      }
      return;
    }
    if (emitter->node() != nullptr)
    {
      emitter->node()->assignScale(entry.scale);
    }
    // From here update ages the emitter and releases it after ONE_SHOT_LIFE. It is placed once
    // only, so it does not follow an entity that moves on.
    oneShots_.push_back({0.0f, emitter});
    placeEmitter(*emitter, entity, entry);
  }
}

// Chooses effects by whether the target survived. A living target gets the weapon's hit animation
// at the point of impact, while a destroyed one sets off its own destruction effects and those of
// its children. Type 2 looks the weapon up among close weapons and type 0 among ranged ones; other
// types play no hit animation.
void EmitterSystem::onHit(uint32_t causedBy, uint32_t hit, const std::string& weapon, int32_t type,
                          const engine::Vector3F& at)
{
  const auto* points = componentOf<components::HitPointsComponent>(store_, hit, components::HitPoints);
  // A target without HitPoints counts as not alive and takes the destruction branch.
  const bool alive = points != nullptr && points->current > 0;
  const int32_t armour = armourOf(hit);
  // Close combat effects belong to the attacker's Emitters component, but their kind follows the
  // armour of the target.
  const auto closeCombatPart = [&]
  {
    const uint64_t attacker = components::componentBit(components::Position) |
                              components::componentBit(components::CloseWeapon) |
                              components::componentBit(components::Emitters);
    if (has(causedBy, attacker))
    {
      startEventEmitters(causedBy, armour == 2   ? HitArmouredKind
                                   : armour == 1 ? HitSoftKind
                                                 : HitUndefendedKind);
    }
  };
  if (!alive)
  {
    const uint64_t wreck = components::componentBit(components::Position) |
                           components::componentBit(components::HitPoints) |
                           components::componentBit(components::Emitters);
    if (has(hit, wreck))
    {
      startEventEmitters(hit, DestroyedKind);
    }
    if (const auto* children =
            componentOf<components::ChildLinksComponent>(store_, hit, components::ChildLinks))
    {
      const uint64_t child =
          components::componentBit(components::Position) | components::componentBit(components::Emitters);
      // A copy: starting effects must not disturb the walk.
      const std::vector<components::ChildLink> links = children->links;
      for (const components::ChildLink& link : links)
      {
        // Only permanent children take part, and only one level down; children of children are not
        // visited.
        if (link.permanent && link.entity != kNoEntity && has(link.entity, child))
        {
          startEventEmitters(link.entity, DestroyedKind);
        }
      }
    }
    // The attacker's close combat effects show for a killing blow too, which returns before the
    // branch for living targets.
    if (type == 2)
    {
      closeCombatPart();
    }
    return;
  }
  std::string animation;
  if (type == 2)
  {
    closeCombatPart();
    if (const staticmodel::CloseWeaponSpec* spec = weapons_.closeWeaponSpec(weapon); spec != nullptr)
    {
      // Armour 0 and 1 share the soft animation; only an armoured target gets the other.
      animation = armour == 2 ? spec->animHitArmoured() : spec->animHitSoft();
    }
  }
  else if (type == 0)
  {
    if (const staticmodel::RangedWeaponSpec* spec = weapons_.rangedWeaponSpecQuiet(weapon); spec != nullptr)
    {
      animation = armour == 2 ? spec->animHitArmoured() : spec->animHitSoft();
    }
  }
  if (!animation.empty())
  {
    playAnimation(animation + "/", screenPoint(at), true);
  }
}

// Shows the weapon's impact animation beside the target instead of on it, picking soft or armoured
// by the target as a hit would.
void EmitterSystem::onMiss(uint32_t target, const std::string& weapon)
{
  const auto* position = componentOf<components::PositionComponent>(store_, target, components::Position);
  const staticmodel::RangedWeaponSpec* spec = weapons_.rangedWeaponSpecQuiet(weapon);
  if (position == nullptr || spec == nullptr)
  {
    return;
  }
  const std::string& animation = armourOf(target) == 2 ? spec->animHitArmoured() : spec->animHitSoft();
  if (animation.empty())
  {
    return;
  }
  const auto* obstruction =
      componentOf<components::ObstructionComponent>(store_, target, components::Obstruction);
  // A target whose obstruction covers neighbouring hexes gets the wider circle, so the impact
  // lands further from its centre.
  const float radius = obstruction != nullptr && obstruction->neighbourMask != 0 ? 1.0f : 0.5f;
  // Picks a whole degree on the circle around the target. With radius 0.5 and 90 degrees, a target
  // at (5, 5) shows the impact at (5, 5.5).
  const float angle = static_cast<float>(random_.next() % 360) * std::numbers::pi_v<float> / 180.0f;
  const engine::Vector3F& t = position->position;
  playAnimation(
      animation + "/",
      screenPoint(engine::Vector3F(t.x + radius * std::cos(angle), t.y + radius * std::sin(angle), t.z)),
      true);
}

void EmitterSystem::onFire(uint32_t attacker, uint32_t defender, int32_t muzzle, const std::string& weapon)
{
  // Firing may search the attacker's parents for the weapon, as a member can fire a weapon listed
  // on its unit; onStartMuzzleFlash looks at the given entity alone.
  startFlash(attacker, defender, muzzle, weapon, true);
}

void EmitterSystem::onStartMuzzleFlash(uint32_t entity, uint32_t other, const std::string& weapon,
                                       int32_t muzzle)
{
  startFlash(entity, other, muzzle, weapon, false);
}

// Starts a muzzle flash for the attacker if it has a Position and its weapon names a flash with a
// known frame set. All of that is checked before a flash is taken, so an early return never loses
// one from the free list.
void EmitterSystem::startFlash(uint32_t attacker, uint32_t other, int32_t muzzle, const std::string& weapon,
                               bool fromParent)
{
  const auto* position = componentOf<components::PositionComponent>(store_, attacker, components::Position);
  const staticmodel::RangedWeaponSpec* spec =
      position != nullptr ? weapons_.rangedWeaponSpecQuiet(weapon) : nullptr;
  const z2d::utils::InternedString* flashName = spec != nullptr ? spec->muzzleFlashName() : nullptr;
  const art::FrameAnimation* animation =
      flashName != nullptr ? frameSets_.frameSet(flashName->str()) : nullptr;
  if (animation == nullptr)
  {
    return;
  }
  art::MuzzleFlash* flash = nullptr;
  if (!freeFlashes_.empty())
  {
    flash = freeFlashes_.back();
    freeFlashes_.pop_back();
  }
  else
  {
    engine::Sprite* sprite = engine::Sprite::make();
    if (sprite == nullptr)
    {
      return;
    }
    sprite->addReference();
    layer_.attachChild(sprite);
    madeFlashes_.push_back(std::make_unique<art::MuzzleFlash>(mod_, *sprite));
    flash = madeFlashes_.back().get();
  }

  const components::RangedWeaponComponent* weapons =
      componentOf<components::RangedWeaponComponent>(store_, attacker, components::RangedWeapon);
  uint32_t holder = attacker;
  // Climbs to the nearest ancestor with a RangedWeapon component. The flash itself stays tied to
  // the attacker, not to the ancestor found.
  for (int depth = 0; fromParent && weapons == nullptr && depth < kMostAncestors; ++depth)
  {
    const auto* link = componentOf<components::ParentLinkComponent>(store_, holder, components::ParentLink);
    if (link == nullptr || link->parent == kNoEntity)
    {
      break;
    }
    holder = link->parent;
    weapons = componentOf<components::RangedWeaponComponent>(store_, holder, components::RangedWeapon);
  }
  bool fixed = false;
  float angle = 0.0f;
  const auto* target = componentOf<components::PositionComponent>(store_, other, components::Position);
  if (weapons != nullptr && target != nullptr)
  {
    // The first link with this spec decides, compared by address. If it shoots without facing, the
    // flash gets a fixed angle towards the target, measured once at the start: a target directly
    // to the right gives 0 - 90 = -90 degrees.
    for (const components::WeaponLink& link : weapons->links)
    {
      if (link.spec == spec)
      {
        if (link.shootsWithoutFacing)
        {
          fixed = true;
          angle = std::atan2(target->position.y - position->position.y,
                             target->position.x - position->position.x) -
                  std::numbers::pi_v<float> / 2;
        }
        break;
      }
    }
  }
  flash->start(animation, muzzle, fixed, angle);
  flashes_.emplace_back(attacker, flash);
}

// Sets off a projectile's impact effects while its components can still be read, which is why this
// is not done in entityRemoved. The kind follows the target's TankDefence; a target without one
// starts nothing.
void EmitterSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  (void)reason;
  const uint64_t projectile = components::componentBit(components::Position) |
                              components::componentBit(components::Projectile) |
                              components::componentBit(components::Emitters);
  if (!has(entity, projectile))
  {
    return;
  }
  const auto* shell = componentOf<components::ProjectileComponent>(store_, entity, components::Projectile);
  const auto* tank =
      componentOf<components::TankDefenceComponent>(store_, shell->target, components::TankDefence);
  if (tank != nullptr)
  {
    startEventEmitters(entity, tank->armoured ? HitArmouredKind : HitSoftKind);
  }
}

// Hands the entity's flashes back for reuse. Both steps are needed: a flash left in the playing
// list as well as the free one could be started for another entity while still updated for this
// one.
void EmitterSystem::stopFlashesOf(uint32_t entity)
{
  for (const auto& [owner, flash] : flashes_)
  {
    if (owner == entity)
    {
      flash->stop();
      freeFlashes_.push_back(flash);
    }
  }
  std::erase_if(flashes_, [entity](const auto& playing) { return playing.first == entity; });
}

// Releases the entity's lasting effects and flashes. One-shot effects are kept in a separate list
// and play out their time, so an explosion outlasts the entity that caused it.
void EmitterSystem::entityRemoved(uint32_t entity)
{
  const auto slots = entityEmitters_.find(entity);
  if (slots != entityEmitters_.end())
  {
    for (art::AbstractEmitter* emitter : slots->second)
    {
      if (emitter != nullptr)
      {
        pool_.release(emitter);
      }
    }
    entityEmitters_.erase(slots);
  }
  stopFlashesOf(entity);
}

// Drops the lasting effects of all entities. Nothing has to be restored by hand, because the next
// update builds the slots again from the components.
void EmitterSystem::reset()
{
  for (auto& [entity, slots] : entityEmitters_)
  {
    for (art::AbstractEmitter* emitter : slots)
    {
      if (emitter != nullptr)
      {
        pool_.releaseNow(emitter);
      }
    }
  }
  entityEmitters_.clear();
  pool_.reset();
}

// Ends everything brief that is playing. Flash and animation players go to the free lists instead
// of being destroyed, so the next game reuses their sprites.
void EmitterSystem::gameClosed()
{
  for (const OneShot& shot : oneShots_)
  {
    pool_.releaseNow(shot.emitter);
  }
  oneShots_.clear();
  for (const auto& [entity, flash] : flashes_)
  {
    flash->stop();
    freeFlashes_.push_back(flash);
  }
  flashes_.clear();
  for (art::FrameAnimationPlayer* player : animations_)
  {
    player->stop();
    freeAnimations_.push_back(player);
  }
  animations_.clear();
  pool_.reset();
  world_ = nullptr;
}

// Gives the entity's slots in the order of its entries, with null for those not running, or null
// when it has no slots. The pointer leads into this system's own state and must not be kept past
// the entity's removal or a reset.
const std::vector<art::AbstractEmitter*>* EmitterSystem::entityEmitters(uint32_t entity) const
{
  const auto found = entityEmitters_.find(entity);
  return found != entityEmitters_.end() ? &found->second : nullptr;
}

std::vector<art::AbstractEmitter*> EmitterSystem::oneShotEmitters() const
{
  std::vector<art::AbstractEmitter*> emitters;
  for (const OneShot& shot : oneShots_)
  {
    emitters.push_back(shot.emitter);
  }
  return emitters;
}

// Returns the flashes in the order they were started; one entity can have several playing at once.
std::vector<art::MuzzleFlash*> EmitterSystem::flashesOf(uint32_t entity) const
{
  std::vector<art::MuzzleFlash*> found;
  for (const auto& [owner, flash] : flashes_)
  {
    if (owner == entity)
    {
      found.push_back(flash);
    }
  }
  return found;
}

} // namespace systems
