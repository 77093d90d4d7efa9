/*
 * Gives entities that have a model and a position a sprite on the unit layer, and on update
 * chooses its frame, place, depth and visibility. Event handlers draw nothing themselves: they
 * record running animations and recoils in maps keyed by entity, and the next update that reaches
 * those entities plays them. Update first refreshes the hidden hexes, the idle countdowns and the
 * member turns, then goes through the drawable entities, choosing a frame before placing the
 * sprite. Sprites come from a shared pool and go back to it instead of being destroyed. Until
 * scenarioLoaded has supplied a world, and while no turn counter exists, update does nothing.
 */
#include "game/systems/DrawSystem.h"

#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FacingAnimationSet.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/ModelResource.h"
#include "game/art/info/ArtInfo.h"
#include "game/behaviours/PathMoveAction.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/CoverComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/RemnantComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/MovementAbility.h"
#include "game/gameui/CameraHandler.h"
#include "game/logic/ActionDuration.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/PositionInfo.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/EventManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/staticmodel/World.h"
#include "game/systems/BehaviourTreeSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/RemnantSystem.h"
#include "game/utils/InternedString.h"

#include <algorithm>
#include <cmath>

namespace systems
{

namespace
{

using components::ComponentType;
using logic::componentOf;

// The single-precision machine epsilon, used as the limit below which a speed, a recoil distance
// or a door duration counts as zero.
constexpr float DRAW_EPSILON = 1.1920929e-7f;
constexpr double DRAW_TWO_PI = 6.283185307179586;
constexpr double DRAW_SIXTH_PI = 0.5235987901687622;
// A wait is 384 + random % 640, so 384 to 1023 counted updates, before it is multiplied for the
// size of the unit.
constexpr int32_t IDLE_BASE_FRAMES = 384;
constexpr uint32_t IDLE_SPREAD_FRAMES = 640;
// Marks an empty slot in a unit's child links and a failed member search. The walks up the parent
// chain end on state::NO_ENTITY instead.
constexpr uint32_t NO_ENTITY_ID = 0xFFFFFFFF;

// Unsigned angle in radians, 0 to pi, so it does not tell left from right. A vector of zero length
// gives 0, which callers read as the same direction.
float drawAngleBetween(engine::Vector2F a, engine::Vector2F b)
{
  const float la = std::sqrt(a.x * a.x + a.y * a.y);
  const float lb = std::sqrt(b.x * b.x + b.y * b.y);
  if (la <= 0.0f || lb <= 0.0f)
  {
    return 0.0f;
  }
  // Rounding can push the quotient slightly past 1 for parallel vectors, and acos would then
  // return NaN.
  const float c = std::clamp((a.x * b.x + a.y * b.y) / (la * lb), -1.0f, 1.0f);
  return std::acos(c);
}

// The standing frame a facing shows among n frames; the six-frame sets centre frame 0 on 60 degrees
// like the facing animations, the others on straight up.
int32_t drawStandingIndex(engine::Vector2F facing, int32_t n, bool sixFrameCorrection)
{
  const float a = std::atan2(facing.y, facing.x);
  // Turns the counterclockwise angle from the x axis into a clockwise one from straight up. The
  // added full turn keeps v positive, so the modulo below cannot give a negative index. Straight
  // up gives 2 pi, which is n and wraps to 0; facing right with 24 frames gives 1.25 x 24 = 30,
  // which wraps to 6.
  double v = 5.0 * 3.141592653589793 / 2.0 - static_cast<double>(a);
  if (sixFrameCorrection && n == 6)
  {
    v -= DRAW_SIXTH_PI;
  }
  const auto scaled = static_cast<float>(v / DRAW_TWO_PI * n);
  // The modulo must come after the rounding: with 24 frames, a facing just left of straight up
  // scales to about 23.9, rounds to 24 and has to become frame 0.
  return static_cast<int32_t>(std::rint(scaled)) % n;
}

float drawSpeed(const engine::Vector3F& v)
{
  return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// An opacity from a share of 0 to 1: floor(share x 255), kept within a byte when rounding in the
// remnant clocks lands a share a hair outside 0..1.
std::uint8_t drawOpacity(float share)
{
  return static_cast<std::uint8_t>(std::floor(std::clamp(share, 0.0f, 1.0f) * 255.0f));
}

// A sprite centred on its position with an odd size, such as 33 pixels, has its edges on half
// pixels. Callers add 0.5 in that case to put the edges back on whole ones.
bool drawOddSize(float size)
{
  return static_cast<int64_t>(std::rint(size)) % 2 != 0;
}

} // namespace

// The check keeps a count of zero away from the modulo in drawStandingIndex; -1 tells the caller
// that there is no frame to show.
int32_t DrawSystem::standingFrameIndex(engine::Vector2F facing, int32_t frames, bool sixFrameRule)
{
  return frames > 0 ? drawStandingIndex(facing, frames, sixFrameRule) : -1;
}

DrawSystem::DrawSystem(state::EntityManager& store, const staticmodel::Mod& mod, engine::Node& unitLayer,
                       core::PlayerManager& players, scripting::EventManager& events, core::Config& settings,
                       const art::ArtInfo& artInfo, const art::Frames& frames,
                       staticmodel::WeaponSpecManager& weapons, logic::CombatInfo& combatInfo,
                       logic::PositionInfo& positions, gameui::CameraHandler& camera, NonRuleRandom& random)
    : store_(store), mod_(mod), settings_(settings), unitLayer_(unitLayer), weapons_(weapons),
      players_(players), artInfo_(artInfo), frames_(frames), combatInfo_(combatInfo), positions_(positions),
      camera_(camera), events_(events), random_(random)
{
  namespace ev = scripting::events;
  // The handlers below capture this and are registered under it, so an event subscribed here must
  // also be in the destructor's list.
  events_.subscribeU(ev::Morph, this, [this](uint32_t entity) { onMorph(entity); });
  events_.subscribeUUUS(ev::Fire, this,
                        [this](uint32_t attacker, uint32_t, uint32_t, const std::string&)
                        { onFire(attacker); });
  events_.subscribeUUSII(ev::PreFire, this,
                         [this](uint32_t attacker, uint32_t, const std::string& weapon, int32_t, int32_t rate)
                         { onPreFire(attacker, weapon, rate); });
  events_.subscribeHit(ev::Hit, this,
                       [this](uint32_t, uint32_t hit, const std::string&, int32_t type, uint32_t, uint32_t,
                              float, float, float, uint32_t, int32_t) { onHit(hit, type); });
  events_.subscribeUU(ev::EntitySpawned, this, [this](uint32_t entity, uint32_t) { onSpawned(entity); });
  events_.subscribeUU(ev::EntityWillMove, this,
                      [this](uint32_t entity, uint32_t directions) { onWillMove(entity, directions); });
  events_.subscribeU(ev::DoorOpenClose, this, [this](uint32_t entity) { onDoorOpenClose(entity); });
}

DrawSystem::~DrawSystem()
{
  namespace ev = scripting::events;
  // Must name the same events as the constructor, or an event sent later would call a handler on a
  // destroyed object.
  for (int32_t event :
       {ev::Morph, ev::Fire, ev::PreFire, ev::Hit, ev::EntitySpawned, ev::EntityWillMove, ev::DoorOpenClose})
  {
    events_.unsubscribe(event, this);
  }
}

engine::Sprite* DrawSystem::find(const SpriteMap& map, uint32_t entity)
{
  const auto found = map.find(entity);
  return found != map.end() ? found->second : nullptr;
}

// Null when nothing is playing. The pointer leads into animations_ and is dead once that entry is
// erased, as update does when an animation ends, so do not keep it across updates.
const DrawSystem::AnimationState* DrawSystem::animationState(uint32_t entity) const
{
  const auto found = animations_.find(entity);
  return found != animations_.end() ? &found->second : nullptr;
}

// Creates and attaches a new sprite only when the pool is empty. Pooled sprites stay attached to
// the unit layer, so a reused one must not be attached again.
engine::Sprite* DrawSystem::takeSprite()
{
  engine::Sprite* sprite = nullptr;
  if (!pool_.empty())
  {
    sprite = pool_.back();
    pool_.pop_back();
  }
  else
  {
    sprite = frames_.createEmptySprite();
    unitLayer_.attachChild(sprite);
  }
  // The last user may have been a black, half-transparent shadow or a faded wreck, so these three
  // are reset. The frame, position, depth and scale stay as they were, and it is for the caller to
  // set them.
  sprite->assignOpacity(255);
  sprite->assignColour(engine::ByteRGB(255, 255, 255));
  sprite->assignVisibility(true);
  return sprite;
}

// Hides the sprite without detaching it. The caller must also drop its own map entry, as
// releaseFrom does; otherwise the next takeSprite could hand the same sprite to a second entity.
void DrawSystem::releaseSprite(engine::Sprite* sprite)
{
  sprite->assignVisibility(false);
  pool_.push_back(sprite);
}

void DrawSystem::releaseFrom(SpriteMap& map, uint32_t entity)
{
  const auto found = map.find(entity);
  if (found != map.end())
  {
    releaseSprite(found->second);
    map.erase(found);
  }
}

uint32_t DrawSystem::nextRandom()
{
  return random_.next();
}

// Keeps a countdown that is already running, so repeated calls do not postpone it. With a
// multiplier of 10 the wait is 3840 to 10230 updates: each of ten members idles a tenth as often,
// and the unit as a whole about as often as a single figure.
void DrawSystem::startIdleCountdown(uint32_t entity, int32_t multiplier)
{
  if (idleCountdowns_.count(entity) == 0)
  {
    idleCountdowns_[entity] =
        (IDLE_BASE_FRAMES + static_cast<int32_t>(nextRandom() % IDLE_SPREAD_FRAMES)) * multiplier;
  }
}

void DrawSystem::update(bool moreStepsFollow, float dt)
{
  // When several steps run in a row, drawing is done for the last one only. Countdowns, recoils
  // and animations therefore advance once per drawn update, not once per step.
  if (moreStepsFollow)
  {
    return;
  }
  const auto& counters = store_.componentMap(components::TurnCounter);
  if (counters.empty() || world_ == nullptr)
  {
    return;
  }
  // The first entry is taken as the turn counter, which is why the empty map had to be ruled out
  // above.
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);

  // Rebuilt on each drawn update from the current positions of the concealing covers; hidden()
  // reads the result further down.
  concealedHexes_.clear();
  for (const auto& [id, component] : store_.componentMap(components::Cover))
  {
    if (static_cast<const components::CoverComponent&>(*component).conceals)
    {
      concealedHexes_.insert(positions_.hexIndexOfEntity(id));
    }
  }
  // These two run before the drawing loop, so that an idle animation started here is shown in this
  // same update, and a turn target chosen by the first is handled at once by the second.
  countDownIdles(counter);
  turnMembers(counter);

  const uint32_t localSide = players_.localSide();
  const auto* side = componentOf<components::SideComponent>(store_, localSide, components::Side);
  // Points into the local side's component, so it is fetched afresh on each update instead of
  // being kept. Without such a component there is nothing to look up, and the fog is switched off
  // below.
  visibleHexes_ = side != nullptr ? &side->visibleHexes : nullptr;
  fogOff_ = settings_.getBool("no-fog") || side == nullptr;

  for (const auto& [id, component] : store_.componentMap(components::ModelDraw))
  {
    auto& draw = static_cast<components::ModelDrawComponent&>(*component);
    // place() and hidden() read the position without a check, so entities that have none must be
    // left out here.
    if (store_.getComponent(id, components::Position) == nullptr)
    {
      continue;
    }
    // An entity that starts to act drops its idle animation and falls back to its walking or
    // standing frame. Models that idle constantly are left alone, because chooseFrame does not use
    // animations_ for them.
    const auto state = animations_.find(id);
    if (state != animations_.end() && state->second.action == staticmodel::ModelSpec::Idle &&
        counter.actingEntities.count(id) != 0 &&
        (draw.modelResource == nullptr || !draw.modelResource->modelSpec().isConstantIdle()))
    {
      animations_.erase(state);
    }
    engine::Sprite* sprite = unitSprite(id);
    // Sprites are made when an entity is first drawn with a model. Redraw is forced because a
    // pooled sprite may still carry the frame of its former owner.
    if (draw.modelResource != nullptr && sprite == nullptr)
    {
      sprite = takeSprite();
      // Each side's counters wear its own colour, so that friend and foe differ at a glance.
      sprite->assignColour(sideColourOf(id));
      unitSprites_[id] = sprite;
      draw.redraw = true;
    }
    if (draw.modelResource != nullptr && draw.redraw)
    {
      chooseFrame(id, draw, *sprite, dt);
    }
    // Placing does not depend on redraw: a figure can move, recoil or drop out of sight while its
    // frame stays the same.
    if (sprite != nullptr)
    {
      place(id, draw, *sprite, counter);
    }
  }
}

// The nearest allegiance on the way up decides, even if it names no side spec. White is returned
// in that case, and also when nobody in the chain has an allegiance.
engine::ByteRGB DrawSystem::sideColourOf(uint32_t entity) const
{
  // A unit's figures belong to its side through the unit they stand in.
  for (uint32_t id = entity; id != state::NO_ENTITY; id = logic::parentOf(store_, id))
  {
    const auto* allegiance = componentOf<components::AllegianceComponent>(store_, id, components::Allegiance);
    if (allegiance != nullptr)
    {
      return allegiance->sideSpec != nullptr ? allegiance->sideSpec->colour()
                                             : engine::ByteRGB(255, 255, 255);
    }
  }
  return engine::ByteRGB(255, 255, 255);
}

// When a countdown runs out, a model with an idle animation plays it, and a unit without one may
// have a member turned to a random direction instead. In both cases the wait starts again.
void DrawSystem::countDownIdles(const components::TurnCounterComponent& counter)
{
  (void)counter;
  for (auto& [entity, countdown] : idleCountdowns_)
  {
    if (--countdown > 0)
    {
      continue;
    }
    auto* draw = componentOf<components::ModelDrawComponent>(store_, entity, components::ModelDraw);
    art::FacingAnimationSet* idle = draw != nullptr && draw->modelResource != nullptr
                                        ? draw->modelResource->actionFrames(staticmodel::ModelSpec::Idle)
                                        : nullptr;
    const int32_t frames = idle != nullptr ? idle->frameCount() : 0;
    int32_t members = 1;
    const uint32_t parent = logic::parentOf(store_, entity);
    if (parent != state::NO_ENTITY)
    {
      if (const auto* links =
              componentOf<components::ChildLinksComponent>(store_, parent, components::ChildLinks))
      {
        members = static_cast<int32_t>(links->links.size());
      }
    }
    // The new wait is set whether or not anything gets to play, so an entity out of view waits a
    // full round. Adding the frame count leaves room for the animation itself: 20 frames and 5
    // members give 20 + 5 x (384 to 1023), so 1940 to 5135 updates.
    countdown =
        frames + (IDLE_BASE_FRAMES + static_cast<int32_t>(nextRandom() % IDLE_SPREAD_FRAMES)) * members;
    // An idle does not cut off an animation that is already running, such as a shot or an opening
    // door.
    if (frames >= 1 && animations_.count(entity) == 0)
    {
      bool aligned = true;
      const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing);
      if (facing != nullptr && idle->facingCount() == 6)
      {
        // Idle animations play only for a facing within 3.75 degrees of a hex direction.
        const float a = std::atan2(facing->direction.y, facing->direction.x);
        const float sector = 1.0471975511965976f;
        // std::remainder gives the signed distance to the nearest multiple of 60 degrees: 57
        // degrees gives -3 and passes, 70 degrees gives 10 and fails.
        const float off = std::fabs(std::remainder(a, sector));
        aligned = off < 0.06544984694978735f;
      }
      // Idle animations start only where the player can see them.
      const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
      const bool inView = position == nullptr ||
                          camera_.isVisible(engine::Vector2F(position->position.x, position->position.y));
      if (aligned && inView)
      {
        animations_[entity] = AnimationState{staticmodel::ModelSpec::Idle, 0.0f, 1};
        // A standing figure has redraw cleared, and without this flag update would not call
        // chooseFrame to play the new entry.
        draw->redraw = true;
      }
    }
    else if (frames == 0 && memberTurnTargets_.count(entity) == 0 &&
             idleTurningMember(entity, nullptr) != NO_ENTITY_ID)
    {
      // Two values in five, 0 and 1, leave the angle at 0 and bring the member back to straight
      // up. The others pick from -45 to 44, from -90 to 89, or from the full circle.
      const uint32_t k = nextRandom() % 5;
      float degrees = 0.0f;
      if (k == 2)
      {
        degrees = static_cast<float>(static_cast<int32_t>(nextRandom() % 90) - 45);
      }
      else if (k == 3)
      {
        degrees = static_cast<float>(static_cast<int32_t>(nextRandom() % 180) - 90);
      }
      else if (k == 4)
      {
        degrees = static_cast<float>(nextRandom() % 360);
      }
      const float radians = degrees * 0.017453292519943295f;
      // Sine goes to x and cosine to y, since the angle is measured clockwise from up: 0 degrees
      // gives (0, 1) and 90 degrees gives (1, 0).
      memberTurnTargets_[entity] = engine::Vector2F(std::sin(radians), std::cos(radians));
    }
  }
}

// Finds the first member that has a facing and at least 24 standing frames, that is steps of 15
// degrees or finer, which can show a slow turn. Slot may be null and is written only on success.
uint32_t DrawSystem::idleTurningMember(uint32_t entity, int32_t* slot) const
{
  const auto* links = componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks);
  if (links == nullptr)
  {
    return NO_ENTITY_ID;
  }
  for (std::size_t i = 0; i < links->links.size(); ++i)
  {
    const uint32_t member = links->links[i].entity;
    if (member == NO_ENTITY_ID || store_.getComponent(member, components::Facing) == nullptr)
    {
      continue;
    }
    auto* draw = componentOf<components::ModelDrawComponent>(store_, member, components::ModelDraw);
    const art::FrameAnimation* standing =
        draw != nullptr && draw->modelResource != nullptr ? draw->modelResource->standingFrames() : nullptr;
    if (standing != nullptr && standing->frameCount() >= 24)
    {
      if (slot != nullptr)
      {
        *slot = static_cast<int32_t>(i);
      }
      return member;
    }
  }
  return NO_ENTITY_ID;
}

void DrawSystem::turnMembers(const components::TurnCounterComponent& counter)
{
  // Erasing from the map while the loop runs over it would invalidate the loop's iterator, so
  // finished targets are collected first and removed afterwards.
  std::vector<uint32_t> finished;
  for (const auto& [entity, target] : memberTurnTargets_)
  {
    // A unit that acts gives up its idle turn, so that the turn does not compete with the facing
    // its action needs.
    if (counter.actingEntities.count(entity) != 0)
    {
      finished.push_back(entity);
      continue;
    }
    if (store_.getComponent(entity, components::ChildLinks) == nullptr)
    {
      continue;
    }
    int32_t slot = -1;
    const uint32_t member = idleTurningMember(entity, &slot);
    if (member == NO_ENTITY_ID)
    {
      continue;
    }
    const auto* facing = componentOf<components::FacingComponent>(store_, member, components::Facing);
    // Less than one degree off counts as arrived.
    if (drawAngleBetween(facing->direction, target) < 0.017453292519943295f)
    {
      finished.push_back(entity);
    }
    else if (behaviourTrees_ != nullptr && behaviourTrees_->facingRequests().count <= 255)
    {
      // The request is repeated on later updates until the member has arrived. When more than 255
      // requests are waiting, nothing is pushed and the target simply stays for the next update.
      behaviourTrees_->facingRequests().push({entity, slot, target.x, target.y});
    }
  }
  for (uint32_t entity : finished)
  {
    memberTurnTargets_.erase(entity);
  }
}

// The nearest Move component on the way up decides, even when its velocity is zero. Figures
// without one of their own thus count as moving along with their unit.
bool DrawSystem::isMoving(uint32_t entity) const
{
  for (uint32_t id = entity; id != state::NO_ENTITY; id = logic::parentOf(store_, id))
  {
    if (const auto* move = componentOf<components::MoveComponent>(store_, id, components::Move))
    {
      return drawSpeed(move->velocity) > DRAW_EPSILON;
    }
  }
  return false;
}

bool DrawSystem::isFlying(uint32_t entity) const
{
  const auto* position = componentOf<components::PositionComponent>(store_, entity, components::Position);
  if (position == nullptr || world_ == nullptr)
  {
    return false;
  }
  const engine::Vector3F& p = position->position;
  // The margin of 0.5 keeps small height differences from counting as flight: over ground at 1.0,
  // a height of 1.4 is still on the ground and 1.6 is in the air.
  return p.z > world_->elevationModel().heightAt(p.x, p.y) + 0.5f;
}

// The door state is kept with the child links. An entity without links, such as a crew figure or a
// hull drawn as a member, uses its parent's; if there are none there either, the doors count as
// open.
bool DrawSystem::doorsOpen(uint32_t entity) const
{
  const auto* links = componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks);
  if (links == nullptr)
  {
    const uint32_t parent = logic::parentOf(store_, entity);
    links = parent != state::NO_ENTITY
                ? componentOf<components::ChildLinksComponent>(store_, parent, components::ChildLinks)
                : nullptr;
  }
  return links == nullptr || links->doorsOpen;
}

// The order of the branches is a ranking: a wreck comes first, then walking, constant idling, a
// running animation, flight and finally the standing frame. Moving a branch changes which of two
// states wins.
void DrawSystem::chooseFrame(uint32_t entity, components::ModelDrawComponent& draw, engine::Sprite& sprite,
                             float dt)
{
  art::ModelResource& model = *draw.modelResource;
  const staticmodel::ModelSpec& spec = model.modelSpec();
  if (!spec.isConstantIdle())
  {
    // Cleared up front so that an unchanged figure costs nothing on later updates. Branches that
    // have more to show set it to true again.
    draw.redraw = false;
  }
  if (store_.getComponent(entity, components::Remnant) != nullptr)
  {
    drawRemnant(entity, draw, sprite);
    return;
  }
  const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing);
  art::FacingAnimationSet* walk = model.actionFrames(staticmodel::ModelSpec::Walk);
  if (walk != nullptr && facing != nullptr && isMoving(entity))
  {
    // The walking frame follows the distance covered, not the time, so the steps fit the ground at
    // whatever speed. With 8 frames per distance unit and 10 frames, 1.5 units give 12, which
    // wraps to frame 2. Redraw stays cleared here, so the next step shows once it is set
    // elsewhere.
    const int32_t n = walk->frameCount();
    const int32_t i =
        n == 0
            ? 0
            : static_cast<int32_t>(std::rint(draw.travelledDistance * spec.getFramesPerDistanceUnit())) % n;
    if (engine::SpriteFrame* frame = walk->frameAtIndex(facing->direction.x, facing->direction.y,
                                                        static_cast<uint32_t>(std::max(i, 0))))
    {
      sprite.assignFrame(frame);
    }
    // Moving cancels a running animation, so that a half-played shot does not resume after the
    // walk.
    animations_.erase(entity);
    return;
  }
  if (spec.isConstantIdle())
  {
    draw.idleTime += dt / 10.0f;
    art::FacingAnimationSet* idle = model.actionFrames(staticmodel::ModelSpec::Idle);
    if (idle == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "In model '%s', constantIdle is set, but there is no idle animation.",
                 spec.getName().c_str());
      return;
    }
    if (draw.idleTime >= idle->getDuration())
    {
      // Subtracting the length, instead of going back to 0, keeps the surplus and the loop even:
      // with a length of 0.8, a time of 0.85 goes on at 0.05. One subtraction is enough as long as
      // dt / 10 is shorter than the animation.
      draw.idleTime -= idle->getDuration();
    }
    // A model without a facing is shown looking straight down the map.
    const engine::Vector2F direction = facing != nullptr ? facing->direction : engine::Vector2F(0.0f, -1.0f);
    engine::SpriteFrame* frame = idle->frameAtTime(direction.x, direction.y, draw.idleTime);
    draw.redraw = true;
    if (frame != nullptr)
    {
      sprite.assignFrame(frame);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING,
                 "Missing frame in model resource '%s', animation '%s', facing (%f, %f), time %f",
                 spec.getName().c_str(), spec.getAction(staticmodel::ModelSpec::Idle).c_str(),
                 static_cast<double>(direction.x), static_cast<double>(direction.y),
                 static_cast<double>(draw.idleTime));
    }
    return;
  }
  // The branches below, playAnimation included, read the facing without a further check.
  if (facing == nullptr)
  {
    return;
  }
  const auto state = animations_.find(entity);
  if (state != animations_.end())
  {
    // playAnimation may erase this entry, so the iterator must not be used after the call.
    playAnimation(entity, state->second, draw, sprite, dt);
    return;
  }
  if (walk != nullptr && isFlying(entity))
  {
    // A unit at rest in the air gets its Walk animation in place of a standing frame, and
    // playAnimation starts it over for as long as isFlying holds. This call leaves the sprite's
    // frame as it was.
    animations_[entity] = AnimationState{staticmodel::ModelSpec::Walk, 0.0f, 1};
    return;
  }
  const art::FrameAnimation* standing = model.standingFrames();
  if (standing == nullptr || standing->frameCount() == 0)
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %d: model %s: No standing frames.", static_cast<int32_t>(entity),
               spec.getName().c_str());
    return;
  }
  const int32_t i = drawStandingIndex(facing->direction, static_cast<int32_t>(standing->frameCount()), true);
  if (engine::SpriteFrame* frame = standing->frameAt(static_cast<uint32_t>(i)))
  {
    sprite.assignFrame(frame);
  }
  else
  {
    logger_log(LOG_LEVEL_WARNING, "Entity %d: model %s: No standing frame at index %d.",
               static_cast<int32_t>(entity), spec.getName().c_str(), i);
  }
}

// Shows the frame for the current time first and advances the clock afterwards, so an animation
// started at 0 shows its first frame. State refers into animations_: once the entry is erased it
// must not be touched, which is why the function returns right after each erase.
void DrawSystem::playAnimation(uint32_t entity, AnimationState& state, components::ModelDrawComponent& draw,
                               engine::Sprite& sprite, float dt)
{
  art::ModelResource& model = *draw.modelResource;
  const staticmodel::ModelSpec& spec = model.modelSpec();
  const auto& facing =
      componentOf<components::FacingComponent>(store_, entity, components::Facing)->direction;
  art::FacingAnimationSet* set = model.actionFrames(state.action);
  if (set != nullptr)
  {
    if (engine::SpriteFrame* frame = set->frameAtTime(facing.x, facing.y, state.time))
    {
      sprite.assignFrame(frame);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Missing frame on model '%s': (%f, %f), %f", spec.getName().c_str(),
                 static_cast<double>(facing.x), static_cast<double>(facing.y),
                 static_cast<double>(state.time));
    }
    // Asks for another call on the next update. It also covers the end: after the last frame the
    // entry is gone, and the redraw brings the standing frame back.
    draw.redraw = true;
  }
  const bool door = state.action == staticmodel::ModelSpec::DoorOpen;
  // The same animation serves both ways: while the doors are shut it runs backwards from where it
  // stands, so doors closed halfway through opening turn round without a jump.
  const float direction = door && !doorsOpen(entity) ? -1.0f : 1.0f;
  // Rate speeds up playback: with a rate of 2 and a dt of 0.5 the clock moves on by 0.1.
  state.time += direction * static_cast<float>(state.rate) * dt / 10.0f;
  // The model has no such animation, so the entry is dropped at once and the next update chooses
  // an ordinary frame.
  if (set == nullptr)
  {
    animations_.erase(entity);
    draw.redraw = true;
    return;
  }
  const float duration = set->getDuration();
  const bool ended =
      (direction > 0 && state.time >= duration - DRAW_EPSILON) || (direction < 0 && state.time <= 0.0f);
  if (!ended)
  {
    return;
  }
  switch (state.action)
  {
  case staticmodel::ModelSpec::Shoot:
    if (model.actionFrames(staticmodel::ModelSpec::Reload) != nullptr)
    {
      // Overwrites the entry in place, so the reload follows the shot directly and always plays at
      // rate 1, however fast the shot was.
      state = AnimationState{staticmodel::ModelSpec::Reload, 0.0f, 1};
      return;
    }
    break;
  case staticmodel::ModelSpec::Walk:
    if (isFlying(entity))
    {
      state = AnimationState{staticmodel::ModelSpec::Walk, 0.0f, 1};
      return;
    }
    break;
  case staticmodel::ModelSpec::DoorOpen:
    if (doorsOpen(entity))
    {
      // Holds open doors on their last frame. The clock is set one step before the end, gets there
      // on the next update and is set back again: with a length of 1.0 and a dt of 0.5 it stays
      // between 0.95 and 1.0. When the doors shut, it runs back from there.
      state = AnimationState{staticmodel::ModelSpec::DoorOpen, duration - dt / 10.0f, 1};
      return;
    }
    break;
  default:
    break;
  }
  animations_.erase(entity);
}

// A model with a death animation plays it and then fades as a wreck. One without, but with a
// remnant tile, fades out while the tile shows in its place. A model with neither keeps the last
// frame it had.
void DrawSystem::drawRemnant(uint32_t entity, components::ModelDrawComponent& draw, engine::Sprite& sprite)
{
  art::ModelResource& model = *draw.modelResource;
  const staticmodel::ModelSpec& spec = model.modelSpec();
  const auto& remnant = *componentOf<components::RemnantComponent>(store_, entity, components::Remnant);
  const auto* facing = componentOf<components::FacingComponent>(store_, entity, components::Facing);
  const engine::Vector2F direction = facing != nullptr ? facing->direction : engine::Vector2F(0.0f, -1.0f);
  if (art::FacingAnimationSet* death = model.actionFrames(staticmodel::ModelSpec::Death))
  {
    // Lifetime counts down during the destruction, so the time played is the rest: a destruction
    // time of 3 with 2 left gives 1. A negative lifetime means the destruction is over and gives
    // the full time.
    const float t =
        remnant.lifetime < 0.0f ? spec.getDestructionTime() : spec.getDestructionTime() - remnant.lifetime;
    // Held just below the length, so that the wreck stays on the final frame when the destruction
    // time is longer than the animation.
    const float used = std::min(t, death->getDuration() - 0.000001f);
    if (engine::SpriteFrame* frame = death->frameAtTime(direction.x, direction.y, used))
    {
      sprite.assignFrame(frame);
    }
    else
    {
      logger_log(LOG_LEVEL_WARNING, "Missing frame. Model spec '%s'; animation '%s'; time %f",
                 spec.getName().c_str(), death->animationName(direction.x, direction.y).c_str(),
                 static_cast<double>(used));
    }
    sprite.assignOpacity(
        drawOpacity(RemnantSystem::displayValue(&remnant, draw, RemnantSystem::WreckOpacity)));
  }
  else if (spec.getRemnantTile() != nullptr && substitutions_ != nullptr)
  {
    // The tile is made and placed once per wreck; later calls change nothing but its opacity.
    if (remnantSprite(entity) == nullptr)
    {
      engine::Sprite* tile = takeSprite();
      // Stored before the frame is looked up, so that a missing tile is reported once and not on
      // every update. The hidden sprite then stands in the map until the entity goes.
      remnantSprites_[entity] = tile;
      const std::string& name = substitutions_->substitute(spec.getRemnantTile()->str());
      engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(name);
      if (frame != nullptr)
      {
        tile->assignFrame(frame);
        const auto& p =
            componentOf<components::PositionComponent>(store_, entity, components::Position)->position;
        const engine::Extent2F& hex = mod_.hexSize();
        const float s = mod_.hexSideAngleSine();
        float x = std::rint(hex.width * p.x);
        float y = std::rint(hex.height * (p.y + s * p.z));
        x += drawOddSize(frame->untrimmedSizeInPixels.width) ? 0.5f : 0.0f;
        y += drawOddSize(frame->untrimmedSizeInPixels.height) ? 0.5f : 0.0f;
        tile->assignPositionXY(x, y);
        // The added 1 gives the tile the depth of something one hex further up the map. With a hex
        // height of 60, a tile at y 5 on level ground gets -360, where a unit without an offset
        // gets -300.
        tile->assignLocalDepth(static_cast<int32_t>((p.y + 1.0f - p.z) * -hex.height));
      }
      else
      {
        logger_log(LOG_LEVEL_WARNING, "Missing remnant tile '%s'", spec.getRemnantTile()->cStr());
        tile->assignVisibility(false);
      }
    }
    // The tile shows as the destruction plays, and fades with the wreck.
    remnantSprite(entity)->assignOpacity(
        drawOpacity(RemnantSystem::displayValue(&remnant, draw, RemnantSystem::AnimationDone)));
    const art::FrameAnimation* standing = model.standingFrames();
    if (facing != nullptr && standing != nullptr && standing->frameCount() > 0)
    {
      const int32_t i =
          drawStandingIndex(facing->direction, static_cast<int32_t>(standing->frameCount()), false);
      if (engine::SpriteFrame* frame = standing->frameAt(static_cast<uint32_t>(i)))
      {
        sprite.assignFrame(frame);
      }
      // The unit itself fades out as its destruction plays.
      sprite.assignOpacity(
          drawOpacity(RemnantSystem::displayValue(&remnant, draw, RemnantSystem::AnimationLeft)));
    }
  }
  // The opacities follow the remnant's clocks, so a wreck has to be drawn again on every update.
  draw.redraw = true;
}

// Not a plain getter: while a recoil is running, a call returns the current offset and moves on
// one step. Without a recoil the offset is zero.
engine::Vector2F DrawSystem::applyRecoil(uint32_t entity)
{
  const auto found = recoils_.find(entity);
  if (found == recoils_.end())
  {
    return engine::Vector2F(0.0f, 0.0f);
  }
  RecoilState& recoil = found->second;
  const int32_t k = recoil.step;
  // Steps start at 1, as onFire sets them. The figure jumps back by half the distance, then the
  // full distance twice, at steps 2 and 3, and slides home in ninths: 8/9 at step 4 down to 1/9 at
  // step 11, after which the entry is erased.
  const float factor = k < 3 ? recoil.distance * static_cast<float>(k) * 0.5f
                             : static_cast<float>(9 - (k - 3)) * recoil.distance / 9.0f;
  const engine::Vector2F offset(recoil.direction.x * factor, recoil.direction.y * factor);
  ++recoil.step;
  if (k > 10)
  {
    recoils_.erase(found);
  }
  return offset;
}

// Goes through the reasons to hide an entity one by one, and the first that applies settles it.
// The entity must have a position and a world must be loaded, since both are read without a check.
bool DrawSystem::hidden(uint32_t entity, const components::ModelDrawComponent& draw,
                        const components::TurnCounterComponent& counter) const
{
  const auto& p = componentOf<components::PositionComponent>(store_, entity, components::Position)->position;
  const staticmodel::Hex* hex = world_->hexAtPosition(p);
  const int32_t hexIndex = hex != nullptr ? hex->getIndex() : -1;
  if (!draw.visibleUnderFog && !fogOff_ && hexIndex != -1)
  {
    // Fog hides only what belongs to a side, directly or through a parent; things without an
    // allegiance stay visible. A hex index beyond the end of the visibility list counts as unseen.
    bool allied = false;
    for (uint32_t id = entity; id != state::NO_ENTITY && !allied; id = logic::parentOf(store_, id))
    {
      allied = store_.getComponent(id, components::Allegiance) != nullptr;
    }
    if (allied && (visibleHexes_ == nullptr || static_cast<std::size_t>(hexIndex) >= visibleHexes_->size() ||
                   !(*visibleHexes_)[static_cast<std::size_t>(hexIndex)]))
    {
      return true;
    }
  }
  // Concealment is independent of the fog: it holds for the player's own units too, and with the
  // fog switched off.
  if (concealedHexes_.count(hexIndex) != 0)
  {
    return true;
  }
  // Off the map, a unit shows only while it moves, for example on its way in or out. The nearest
  // Move component decides; if the chain has none, the later tests go on.
  if (hex == nullptr)
  {
    for (uint32_t id = entity; id != state::NO_ENTITY; id = logic::parentOf(store_, id))
    {
      if (const auto* move = componentOf<components::MoveComponent>(store_, id, components::Move))
      {
        if (drawSpeed(move->velocity) <= DRAW_EPSILON)
        {
          return true;
        }
        break;
      }
    }
  }
  const uint32_t parent = logic::parentOf(store_, entity);
  if (parent != state::NO_ENTITY)
  {
    const auto* links = componentOf<components::ChildLinksComponent>(store_, parent, components::ChildLinks);
    if (links != nullptr && links->transport && !links->contentsVisible)
    {
      // Aboard a closed transport, a unit shows only while its slot marks it present ("p"): the
      // transport's own make-up shows, passengers that boarded stay inside.
      const bool present = std::any_of(links->links.begin(), links->links.end(),
                                       [entity](const components::ChildLink& link)
                                       { return link.entity == entity && link.permanent; });
      if (!present)
      {
        return true;
      }
    }
    else
    {
      // The parent is not a closed transport, but it may itself ride in one. This catches the
      // figures of a carried unit, whose transport is two levels up.
      const uint32_t grandparent = logic::parentOf(store_, parent);
      const auto* outer =
          grandparent != state::NO_ENTITY
              ? componentOf<components::ChildLinksComponent>(store_, grandparent, components::ChildLinks)
              : nullptr;
      if (outer != nullptr && outer->transport && !outer->contentsVisible)
      {
        return true;
      }
    }
  }
  // In this state of the counter, a unit shows only if its deployment is due and it belongs to the
  // local side or to none. In game turn 1, a unit with deployment turn 3 is hidden, as is one
  // without a deployment. Figures are judged by the unit they stand in.
  if (counter.deploymentPhase == 1 && counter.state == 0)
  {
    const uint32_t unit = parent != state::NO_ENTITY ? parent : entity;
    const auto* deployment =
        componentOf<components::DeploymentComponent>(store_, unit, components::Deployment);
    const uint32_t side = logic::sideOf(store_, unit);
    const bool present = deployment != nullptr && static_cast<int32_t>(deployment->turn) <= counter.gameTurn;
    const bool own = side == components::AllegianceComponent::NO_SIDE || side == players_.localSide();
    if (!present || !own)
    {
      return true;
    }
  }
  return draw.linkHidden;
}

void DrawSystem::place(uint32_t entity, const components::ModelDrawComponent& draw, engine::Sprite& sprite,
                       const components::TurnCounterComponent& counter)
{
  const engine::Vector3F& position =
      componentOf<components::PositionComponent>(store_, entity, components::Position)->position;
  // A copy, so that the recoil shifts the picture only and leaves the entity's real position
  // alone.
  engine::Vector3F p = position;
  const engine::Vector2F recoil = applyRecoil(entity);
  p.x += recoil.x;
  p.y += recoil.y;
  const engine::Extent2F& hex = mod_.hexSize();
  const float s = mod_.hexSideAngleSine();
  // Turns hex units into whole pixels, with height lifting the sprite by the sine of the hex side
  // angle. With a hex height of 60 and a sine of 0.5, y 3 and z 1 give 60 x 3.5 = 210.
  float x = std::rint(hex.width * p.x);
  float y = std::rint(hex.height * (p.y + s * p.z));
  const engine::SpriteFrame* frame = sprite.readFrame();
  if (frame != nullptr)
  {
    x += drawOddSize(frame->untrimmedSizeInPixels.width) ? 0.5f : 0.0f;
    y += drawOddSize(frame->untrimmedSizeInPixels.height) ? 0.5f : 0.0f;
  }
  sprite.assignPositionXY(x, y);
  // The override changes the drawing order only; the place on the screen was settled above from
  // the real position.
  const engine::Vector3F q = draw.positionOverride.x != components::ModelDrawComponent::NO_POSITION_OVERRIDE
                                 ? draw.positionOverride
                                 : p;
  const float zOffset =
      draw.modelResource != nullptr ? draw.modelResource->modelSpec().getZOrderOffset() : 0.0f;
  // Depth falls with y and rises with height and with the model's own offset. With a hex height of
  // 60, y 3 and z 1 give -120, while the same spot on level ground gives -180.
  sprite.assignLocalDepth(static_cast<int32_t>((q.y - zOffset - q.z) * -hex.height));
  const bool visible = !hidden(entity, draw, counter);
  sprite.assignVisibility(visible);

  engine::Sprite* shadow = shadowSprite(entity);
  if (shadow == nullptr)
  {
    return;
  }
  // The shadow copies the sprite's scale and frame on each update, so its outline keeps to the
  // pose of the unit.
  shadow->assignScaleXY(sprite.readScaleX(), sprite.readScaleY());
  if (frame != nullptr)
  {
    shadow->assignFrame(const_cast<engine::SpriteFrame*>(frame));
  }
  engine::Vector3F ground = position;
  const engine::Vector2F second = applyRecoil(entity);
  ground.x += second.x;
  ground.y += second.y;
  // The shadow takes the height of the terrain, not that of the unit, so the gap between the two
  // grows as the unit climbs.
  const float g = world_->elevationModel().heightAt(ground.x, ground.y);
  float sx = std::rint(hex.width * ground.x);
  float sy = std::rint(hex.height * (ground.y + s * g));
  if (frame != nullptr)
  {
    sx += drawOddSize(frame->untrimmedSizeInPixels.width) ? 0.5f : 0.0f;
    sy += drawOddSize(frame->untrimmedSizeInPixels.height) ? 0.5f : 0.0f;
  }
  shadow->assignPositionXY(sx, sy);
  shadow->assignLocalDepth(static_cast<int32_t>((ground.y - g) * -hex.height));
  shadow->assignVisibility(visible);
}

// Only units that move by air or carry an air bomb weapon get a shadow. Calling this again for the
// same entity does nothing, so loading a scenario and spawning can both use it.
void DrawSystem::createShadow(uint32_t entity)
{
  if (store_.getComponent(entity, components::Position) == nullptr ||
      store_.getComponent(entity, components::ModelDraw) == nullptr || shadowSprite(entity) != nullptr)
  {
    return;
  }
  const auto* mobility = componentOf<components::MobilityComponent>(store_, entity, components::Mobility);
  const bool air = (mobility != nullptr && mobility->movementAbility != nullptr &&
                    mobility->movementAbility->abilityType() == gamerules::MovementAbilityType::Air) ||
                   combatInfo_.hasAirBombWeapon(entity);
  if (!air)
  {
    return;
  }
  engine::Sprite* shadow = takeSprite();
  // Stays hidden until place() has given it a frame and a position, since a pooled sprite still
  // has those of its last owner.
  shadow->assignVisibility(false);
  shadow->assignOpacity(127);
  shadow->assignColour(engine::ByteRGB(0, 0, 0));
  shadowSprites_[entity] = shadow;
}

void DrawSystem::reset()
{
  for (SpriteMap* map : {&unitSprites_, &remnantSprites_, &shadowSprites_})
  {
    for (const auto& [entity, sprite] : *map)
    {
      // Back to the pool, not destroyed: the sprites remain children of the unit layer and serve
      // the next game.
      releaseSprite(sprite);
    }
    map->clear();
  }
  idleCountdowns_.clear();
  recoils_.clear();
  animations_.clear();
  memberTurnTargets_.clear();
}

void DrawSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  (void)reason;
  // Update visits only entities that still have a model component, so a sprite left in these maps
  // would stay on the screen with nobody to hide it.
  releaseFrom(unitSprites_, entity);
  releaseFrom(remnantSprites_, entity);
  releaseFrom(shadowSprites_, entity);
  idleCountdowns_.erase(entity);
  animations_.erase(entity);
}

void DrawSystem::scenarioLoaded(const staticmodel::World& world)
{
  // Only the address is kept, so the world must outlive the updates that follow.
  world_ = &world;
  const z2d::utils::InternedString* base = world.baseTerrain();
  // The base terrain picks the set that replaces tile names, and the default set steps in when
  // there is no base terrain or no set for it. drawRemnant uses the result.
  substitutions_ = base != nullptr && !base->str().empty() ? artInfo_.substitutionSet(base->str()) : nullptr;
  if (substitutions_ == nullptr)
  {
    substitutions_ = artInfo_.defaultSubstitutionSet();
  }
  for (const auto& [id, component] : store_.componentMap(components::ModelDraw))
  {
    createShadow(id);
    const auto& draw = static_cast<const components::ModelDrawComponent&>(*component);
    if (draw.modelResource == nullptr)
    {
      continue;
    }
    const bool noIdle = draw.modelResource->modelSpec().isConstantIdle() ||
                        draw.modelResource->actionFrames(staticmodel::ModelSpec::Idle) == nullptr;
    if (noIdle)
    {
      const auto* links = componentOf<components::ChildLinksComponent>(store_, id, components::ChildLinks);
      const bool armedMember =
          links != nullptr &&
          std::any_of(links->links.begin(), links->links.end(),
                      [this](const components::ChildLink& link)
                      {
                        return link.entity != NO_ENTITY_ID &&
                               store_.getComponent(link.entity, components::RangedWeapon) != nullptr;
                      });
      // Without a playable idle animation of its own, a unit still gets a countdown if one of its
      // members has a ranged weapon. When it runs out and countDownIdles finds no idle frames, it
      // turns a member instead.
      if (armedMember)
      {
        startIdleCountdown(id, 1);
      }
      continue;
    }
    int32_t multiplier = 1;
    const uint32_t parent = logic::parentOf(store_, id);
    if (parent != state::NO_ENTITY)
    {
      if (const auto* links =
              componentOf<components::ChildLinksComponent>(store_, parent, components::ChildLinks))
      {
        // The wait grows with the number of links in the parent, so that a large unit does not
        // fidget more often than a small one.
        multiplier = static_cast<int32_t>(links->links.size());
      }
    }
    startIdleCountdown(id, multiplier);
  }
}

// Gathers just the sheets with the standing frames. The walking animations are fetched in
// onWillMove, shortly before they are needed.
void DrawSystem::collectResources(std::set<std::string>& sheets)
{
  for (const auto& [id, component] : store_.componentMap(components::ModelDraw))
  {
    const auto& draw = static_cast<const components::ModelDrawComponent&>(*component);
    if (draw.modelResource != nullptr)
    {
      draw.modelResource->collectStandingSheet(sheets);
    }
  }
}

float DrawSystem::longestActionDuration(uint32_t entity, int32_t action) const
{
  return logic::longestActionDuration(store_, entity, action);
}

void DrawSystem::onMorph(uint32_t entity)
{
  // A unit that still has a model component after the change keeps its sprite. Otherwise update
  // would no longer visit it, and the sprite would stay where it was.
  if (store_.getComponent(entity, components::ModelDraw) == nullptr)
  {
    releaseFrom(unitSprites_, entity);
  }
}

void DrawSystem::onFire(uint32_t attacker)
{
  const auto* facing = componentOf<components::FacingComponent>(store_, attacker, components::Facing);
  const auto* draw = componentOf<components::ModelDrawComponent>(store_, attacker, components::ModelDraw);
  if (facing == nullptr || draw == nullptr || draw->modelResource == nullptr)
  {
    return;
  }
  const float own = draw->modelResource->modelSpec().getRecoilDistance();
  if (std::fabs(own) > DRAW_EPSILON)
  {
    // The push goes against the facing and begins at step 1, because step 0 would give no offset.
    // A new shot starts a running recoil over.
    recoils_[attacker] = RecoilState{engine::Vector2F(-facing->direction.x, -facing->direction.y), own, 1};
    return;
  }
  // The attacker's model has no recoil of its own, so it may be a turret or crew whose parent
  // takes the push.
  const uint32_t parent = logic::parentOf(store_, attacker);
  const auto* parentFacing = componentOf<components::FacingComponent>(store_, parent, components::Facing);
  const auto* parentDraw = componentOf<components::ModelDrawComponent>(store_, parent, components::ModelDraw);
  if (parent == state::NO_ENTITY || parentFacing == nullptr || parentDraw == nullptr ||
      parentDraw->modelResource == nullptr)
  {
    return;
  }
  const float c = parentDraw->modelResource->modelSpec().getRecoilDistance();
  if (std::fabs(c) <= DRAW_EPSILON)
  {
    return;
  }
  // A turret firing forwards pushes its hull back; firing backwards pushes it forwards.
  const float b = drawAngleBetween(facing->direction, parentFacing->direction);
  // The limits are 120, 105, 90, 75 and 60 degrees; up to 60 the push is full. With a recoil
  // distance of 0.2 and a turret at 100 degrees, the factor -0.25 gives -0.05, which moves the
  // hull 0.05 forwards.
  float g = 1.0f;
  if (b > 2.0943951023931953f)
    g = -1.0f;
  else if (b > 1.832595714594046f)
    g = -0.5f;
  else if (b > 1.5707963267948966f)
    g = -0.25f;
  else if (b > 1.3089969389957472f)
    g = 0.25f;
  else if (b > 1.0471975511965976f)
    g = 0.5f;
  const RecoilState state{engine::Vector2F(-parentFacing->direction.x, -parentFacing->direction.y), c * g, 1};
  // Both get the same state, so turret and hull move together and do not come apart.
  recoils_[parent] = state;
  recoils_[attacker] = state;
}

void DrawSystem::onPreFire(uint32_t attacker, const std::string& weapon, int32_t rate)
{
  int32_t action = -1;
  const staticmodel::CloseWeaponSpec* close = weapons_.closeWeaponSpec(weapon);
  // A close weapon is tried first. A minefield has no blow to show and goes on to the ranged
  // lookup; a name that neither lookup accepts starts no animation.
  if (close != nullptr && !close->isMinefield())
  {
    action = staticmodel::ModelSpec::Melee;
  }
  else if (weapons_.rangedWeaponSpecQuiet(weapon) != nullptr)
  {
    action = staticmodel::ModelSpec::Shoot;
  }
  if (action < 0)
  {
    return;
  }
  auto start = [&](uint32_t id)
  {
    auto* draw = componentOf<components::ModelDrawComponent>(store_, id, components::ModelDraw);
    if (draw != nullptr && draw->modelResource != nullptr &&
        draw->modelResource->actionFrames(action) != nullptr)
    {
      // Replaces whatever the figure was playing. The rate becomes the playback speed in
      // playAnimation.
      animations_[id] = AnimationState{action, 0.0f, rate};
      draw->redraw = true;
    }
  };
  // A unit with a model component is handled here alone; its members are not tried, even if its
  // model lacks the animation.
  if (store_.getComponent(attacker, components::ModelDraw) != nullptr)
  {
    start(attacker);
    return;
  }
  // An undrawn unit animates through its members, but only those whose figure in the unit's layout
  // takes part in that kind of combat.
  const auto* links = componentOf<components::ChildLinksComponent>(store_, attacker, components::ChildLinks);
  if (links == nullptr || links->formationLayout == nullptr)
  {
    return;
  }
  const std::vector<staticmodel::FormationFigure>& figures = links->formationLayout->figures();
  // Slot i of the links belongs to figure i of the layout, so the loop ends with the shorter of
  // the two lists.
  for (std::size_t slot = 0; slot < links->links.size() && slot < figures.size(); ++slot)
  {
    const staticmodel::FormationFigure& figure = figures[slot];
    const bool shows = action == staticmodel::ModelSpec::Shoot ? figure.takesPartInRangedCombat()
                                                               : figure.takesPartInCloseCombat();
    if (shows && links->links[slot].entity != NO_ENTITY_ID)
    {
      start(links->links[slot].entity);
    }
  }
}

void DrawSystem::onHit(uint32_t hitEntity, int32_t type)
{
  const auto* hitPoints =
      componentOf<components::HitPointsComponent>(store_, hitEntity, components::HitPoints);
  if (hitPoints == nullptr || hitPoints->current == 0 || type == 1)
  {
    return;
  }
  if (const auto* tree =
          componentOf<components::BehaviourTreeComponent>(store_, hitEntity, components::BehaviourTree))
  {
    // An entity following a path keeps its walking frames and does not stop to flinch.
    if (behaviours::isFollowingPath(*tree))
    {
      return;
    }
  }
  auto start = [this](uint32_t id)
  {
    const auto* draw = componentOf<components::ModelDrawComponent>(store_, id, components::ModelDraw);
    if (draw != nullptr && draw->modelResource != nullptr &&
        draw->modelResource->actionFrames(staticmodel::ModelSpec::TakenHit) != nullptr)
    {
      animations_[id] = AnimationState{staticmodel::ModelSpec::TakenHit, 0.0f, 1};
    }
  };
  if (store_.getComponent(hitEntity, components::ModelDraw) != nullptr)
  {
    start(hitEntity);
    return;
  }
  if (const auto* links =
          componentOf<components::ChildLinksComponent>(store_, hitEntity, components::ChildLinks))
  {
    // Unlike in onPreFire, the layout plays no part: a hit on an undrawn unit reaches every filled
    // slot whose model has the animation.
    for (const components::ChildLink& link : links->links)
    {
      if (link.entity != NO_ENTITY_ID)
      {
        start(link.entity);
      }
    }
  }
}

void DrawSystem::onSpawned(uint32_t entity)
{
  createShadow(entity);
  const auto* draw = componentOf<components::ModelDrawComponent>(store_, entity, components::ModelDraw);
  if (draw != nullptr && draw->modelResource != nullptr &&
      !draw->modelResource->modelSpec().isConstantIdle() &&
      draw->modelResource->actionFrames(staticmodel::ModelSpec::Idle) != nullptr)
  {
    // The first wait after spawning is that of a single figure; countDownIdles applies the number
    // of members from the second one on.
    startIdleCountdown(entity, 1);
  }
}

// Calls animationForFacing for the directions of the coming move and ignores the results, so that
// the walking animations are ready before the first step. Bit d of directions stands for hex
// direction d, from 0 to 5.
void DrawSystem::onWillMove(uint32_t entity, uint32_t directions)
{
  auto preload = [this, directions](uint32_t id)
  {
    const auto* draw = componentOf<components::ModelDrawComponent>(store_, id, components::ModelDraw);
    art::FacingAnimationSet* walk = draw != nullptr && draw->modelResource != nullptr
                                        ? draw->modelResource->actionFrames(staticmodel::ModelSpec::Walk)
                                        : nullptr;
    if (walk == nullptr)
    {
      return;
    }
    // The modulo lets callers ask for neighbours without wrapping: for direction 0, has(0 + 5)
    // tests direction 5.
    const auto has = [directions](int32_t d) { return (directions >> (d % 6)) & 1u; };
    for (int32_t d = 0; d < 6; ++d)
    {
      if (!has(d))
      {
        continue;
      }
      if (walk->facingCount() == 6)
      {
        walk->animationForFacing(d);
      }
      else if (walk->facingCount() == 12)
      {
        // With 12 facings, direction d is facing 2d, and the odd facings lie between two
        // directions. They are fetched only if both neighbours occur: directions 2 and 3 add
        // facing 5, directions 5 and 0 add facing 11.
        walk->animationForFacing(2 * d);
        if (has(d + 5))
        {
          walk->animationForFacing((2 * d + 11) % 12);
        }
        if (has(d + 1))
        {
          walk->animationForFacing(2 * d + 1);
        }
      }
    }
  };
  preload(entity);
  if (const auto* links =
          componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks))
  {
    for (const components::ChildLink& link : links->links)
    {
      if (link.entity != NO_ENTITY_ID)
      {
        preload(link.entity);
      }
    }
  }
}

// Finds the model that shows the door: the entity itself if it has one, or else the first member
// whose model has a door opening time. With neither, nothing is played.
void DrawSystem::onDoorOpenClose(uint32_t entity)
{
  uint32_t owner = NO_ENTITY_ID;
  const auto* draw = componentOf<components::ModelDrawComponent>(store_, entity, components::ModelDraw);
  const auto* links = componentOf<components::ChildLinksComponent>(store_, entity, components::ChildLinks);
  if (draw != nullptr && draw->modelResource != nullptr)
  {
    owner = entity;
  }
  else if (draw == nullptr && links != nullptr)
  {
    for (const components::ChildLink& link : links->links)
    {
      const auto* member =
          link.entity != NO_ENTITY_ID
              ? componentOf<components::ModelDrawComponent>(store_, link.entity, components::ModelDraw)
              : nullptr;
      if (member != nullptr && member->modelResource != nullptr &&
          member->modelResource->modelSpec().getDoorOpenDuration() > DRAW_EPSILON)
      {
        owner = link.entity;
        break;
      }
    }
  }
  if (owner == NO_ENTITY_ID)
  {
    return;
  }
  const bool open = links != nullptr && links->doorsOpen;
  const auto* ownerDraw = componentOf<components::ModelDrawComponent>(store_, owner, components::ModelDraw);
  const art::FacingAnimationSet* set =
      ownerDraw->modelResource->actionFrames(staticmodel::ModelSpec::DoorOpen);
  float start = 0.0f;
  if (!open && set != nullptr && set->frameCount() > 0)
  {
    // Closing starts at the beginning of the last frame, since playAnimation runs it backwards to
    // 0. A length of 1.0 with 5 frames gives 1.0 - 0.2 = 0.8.
    start = set->getDuration() - set->getDuration() / static_cast<float>(set->frameCount());
  }
  animations_[owner] = AnimationState{staticmodel::ModelSpec::DoorOpen, start, 1};
}

} // namespace systems
