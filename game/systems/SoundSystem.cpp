/*
 * Turns combat events and the move system's queues into positioned sounds. PreFire, Fire and Hit
 * start their sounds straight from the handlers, while update compares this step's moving and
 * turning entities with the sources already held and starts or ends sounds to match. A held source
 * sits in one of five containers, for movement, turn, one-shot, shot or fading sounds, and leaves
 * it when it is given back to the manager; a movement source may pass through the fading list
 * first.
 */
#include "game/systems/SoundSystem.h"

#include "game/components/HitPointsComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SoundComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventManager.h"
#include "game/sound/SoundManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/MoveSystem.h"

#include <algorithm>
#include <cmath>

namespace systems
{

// File-local helpers in a named namespace: the systems build in unity batches.
namespace sndsys
{

// The smallest movement sound end delay that still fades: FLT_EPSILON.
constexpr float FADE_THRESHOLD = 1.1920929e-7f;

const components::PositionComponent* positionOf(const state::EntityManager& store, uint32_t id)
{
  return logic::componentOf<components::PositionComponent>(store, id, components::Position);
}
const components::SoundComponent* soundsOf(const state::EntityManager& store, uint32_t id)
{
  return logic::componentOf<components::SoundComponent>(store, id, components::Sound);
}
const components::MoveComponent* moveOf(const state::EntityManager& store, uint32_t id)
{
  return logic::componentOf<components::MoveComponent>(store, id, components::Move);
}

// A TankDefence component decides alone, even when it says unarmoured; SpaceDefence is asked only
// without one. An entity with neither counts as soft.
bool isArmoured(const state::EntityManager& store, uint32_t id)
{
  if (const auto* tank =
          logic::componentOf<components::TankDefenceComponent>(store, id, components::TankDefence))
  {
    return tank->armoured;
  }
  const auto* space =
      logic::componentOf<components::SpaceDefenceComponent>(store, id, components::SpaceDefence);
  return space != nullptr && space->armoured;
}

// The entities whose action is in progress; empty without a turn counter.
const std::set<uint32_t>* actingEntities(const state::EntityManager& store)
{
  const auto& counters = store.componentMap(components::TurnCounter);
  if (counters.empty())
  {
    return nullptr;
  }
  return &static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).actingEntities;
}

// Pitch and gain of a movement sound that follows the speed: the speed over three quarters of the
// maximum, at least 0.75, sets both. A unit without a maximum speed sounds as when standing.
void retune(sound::VirtualSoundSource& source, const components::MoveComponent& move)
{
  // Only the horizontal part counts, so climbing or sinking doesn't change the sound.
  const float speed = std::sqrt(move.velocity.x * move.velocity.x + move.velocity.y * move.velocity.y);
  float a = 1.0f;
  if (speed >= 0.001f && move.maxSpeed > 0.0f)
  {
    // At full speed a is 1.333, giving pitch 1.111 and gain 0.333. At half speed 0.667 is raised
    // to 0.75, giving pitch 0.917 and gain 0.1875. Standing keeps a at 1, so pitch 1 and gain
    // 0.25, which is louder than slow driving.
    a = std::max(speed / (0.75f * move.maxSpeed), 0.75f);
  }
  source.setPitch((a + 2.0f) / 3.0f);
  source.setGain(0.25f * a);
}

} // namespace sndsys

SoundSystem::SoundSystem(state::EntityManager& entities, sound::SoundManager& sounds, MoveSystem& moves,
                         scripting::EventManager& events, staticmodel::WeaponSpecManager& weapons)
    : entities_(entities), sounds_(sounds), moves_(moves), events_(events), weapons_(weapons)
{
  // The three handlers capture this and are registered with it as owner; the destructor
  // unsubscribes each event under the same owner.
  events_.subscribeUUSII(scripting::events::PreFire, this,
                         [this](uint32_t attacker, uint32_t, const std::string& weapon, int32_t, int32_t)
                         { onPreFire(attacker, weapon); });
  events_.subscribeHit(scripting::events::Hit, this,
                       [this](uint32_t, uint32_t hit, const std::string& weapon, int32_t type, uint32_t,
                              uint32_t, float, float, float, uint32_t, int32_t)
                       { onHit(hit, weapon, type); });
  events_.subscribeUUUS(scripting::events::Fire, this,
                        [this](uint32_t attacker, uint32_t, uint32_t, const std::string& weapon)
                        { onFire(attacker, weapon); });
}

SoundSystem::~SoundSystem()
{
  events_.unsubscribe(scripting::events::PreFire, this);
  events_.unsubscribe(scripting::events::Hit, this);
  events_.unsubscribe(scripting::events::Fire, this);
}

// ---------------------------------------------------------------------------------------------
// Events

void SoundSystem::onPreFire(uint32_t attacker, const std::string& weapon)
{
  // A weapon without a close-combat spec passes null on, and playShot then stays silent; onFire
  // does the same for ranged weapons.
  const staticmodel::CloseWeaponSpec* close = weapons_.closeWeaponSpec(weapon);
  playShot(attacker, close != nullptr ? &close->shootSounds() : nullptr);
}

void SoundSystem::onFire(uint32_t attacker, const std::string& weapon)
{
  const staticmodel::RangedWeaponSpec* ranged = weapons_.rangedWeaponSpecQuiet(weapon);
  playShot(attacker, ranged != nullptr ? &ranged->shootSounds() : nullptr);
}

// An attacker holds as many sources as it has shots sounding at once. A new shot reuses one that
// has finished, and only if all are still playing is another acquired, so a quick second shot
// doesn't cut off the first.
void SoundSystem::playShot(uint32_t attacker, const Names* names)
{
  const components::PositionComponent* position = sndsys::positionOf(entities_, attacker);
  if (position == nullptr || names == nullptr || names->empty())
  {
    return;
  }
  std::vector<sound::VirtualSoundSource*>& shots = shotSources_[attacker];
  auto idle =
      std::find_if(shots.begin(), shots.end(), [](sound::VirtualSoundSource* s) { return !s->isPlaying(); });
  if (idle == shots.end())
  {
    shots.push_back(sounds_.acquireVirtualSource());
    // push_back may move the vector's storage, so the iterator is taken afresh.
    idle = shots.end() - 1;
  }
  sound::VirtualSoundSource* source = *idle;
  if (!source->setRandomSound(*names))
  {
    // No sound could be set, so the source is given back and its pointer dropped from the list;
    // keeping it would let a later shot use a source no longer held.
    sounds_.relinquishVirtualSource(source);
    shots.erase(idle);
    return;
  }
  source->setPositionAndVelocity(position->position, engine::Vector3F());
  source->play();
}

void SoundSystem::onHit(uint32_t entity, const std::string& weapon, int32_t type)
{
  const components::PositionComponent* position = sndsys::positionOf(entities_, entity);
  const auto* hitPoints =
      logic::componentOf<components::HitPointsComponent>(entities_, entity, components::HitPoints);
  const components::SoundComponent* own = sndsys::soundsOf(entities_, entity);
  if (position == nullptr || hitPoints == nullptr || own == nullptr)
  {
    return;
  }
  // Relies on the damage having been taken off before Hit is raised: hit points of 0 at this
  // moment select the destruction sounds.
  const bool destroyed = hitPoints->current == 0;
  const Names& ownSounds = destroyed ? own->destructionSounds : own->hitSounds;
  if (!ownSounds.empty())
  {
    playOneShot(entity, ownSounds, position->position);
  }
  // A destroyed entity gets its destruction sound alone, without the weapon's impact sound.
  if (destroyed)
  {
    return;
  }
  const bool armoured = sndsys::isArmoured(entities_, entity);
  const Names* weaponSounds = nullptr;
  if (type == 2)
  {
    if (const staticmodel::CloseWeaponSpec* close = weapons_.closeWeaponSpec(weapon))
    {
      weaponSounds = armoured ? &close->hitArmouredSounds() : &close->hitSoftSounds();
    }
  }
  else if (type == 0)
  {
    if (const staticmodel::RangedWeaponSpec* ranged = weapons_.rangedWeaponSpecQuiet(weapon))
    {
      weaponSounds = armoured ? &ranged->hitArmouredSounds() : &ranged->hitSoftSounds();
    }
  }
  if (weaponSounds != nullptr && !weaponSounds->empty())
  {
    playOneShot(entity, *weaponSounds, position->position);
  }
}

// Each entity has a single one-shot source, so a later call sets its sound on the source of the
// earlier one. When a hit has both an own sound and a weapon sound, the weapon's is set last.
void SoundSystem::playOneShot(uint32_t entity, const Names& names, const engine::Vector3F& position)
{
  // A reference into the map, which inserts a null entry on first use. On failure the source is
  // given back before the erase, because the erase ends the reference.
  sound::VirtualSoundSource*& source = oneShotSources_[entity];
  if (source == nullptr)
  {
    source = sounds_.acquireVirtualSource();
  }
  if (!source->setRandomSound(names))
  {
    sounds_.relinquishVirtualSource(source);
    oneShotSources_.erase(entity);
    return;
  }
  source->setPositionAndVelocity(position, engine::Vector3F());
  source->play();
}

// ---------------------------------------------------------------------------------------------
// Steps

void SoundSystem::update(bool moreStepsFollow, float dt)
{
  (void)moreStepsFollow;
  // Both sets are built anew each step, and the order of the calls matters. fadeOut runs before
  // endMovementSounds, so a sound that begins to fade now loses no time in this step. The place
  // calls come after the start calls, because a new source is played only once it has its
  // position.
  std::set<uint32_t> sounding;
  std::set<uint32_t> turning;
  readMoveQueues(sounding, turning);
  std::set<uint32_t> startedMoving;
  std::set<uint32_t> startedTurning;
  startMovementSounds(sounding, startedMoving);
  fadeOut(dt);
  endMovementSounds(sounding);
  startTurnSounds(turning, startedTurning);
  endTurnSounds(turning);
  placeMovementSounds(startedMoving);
  placeTurnSounds(startedTurning);
  collectFinished();
}

void SoundSystem::readMoveQueues(std::set<uint32_t>& sounding, std::set<uint32_t>& turning)
{
  // Setting count to 0 empties the queue for the move system's next step. An entity that only
  // turns is in the sounding set just for steps that report it, so its sound ends in the first
  // step without a new report.
  EntityIdList& turned = moves_.turned();
  for (uint32_t id : turned)
  {
    const components::SoundComponent* own = sndsys::soundsOf(entities_, id);
    if (own != nullptr && own->moveOnTurn && sndsys::positionOf(entities_, id) != nullptr &&
        sndsys::moveOf(entities_, id) != nullptr)
    {
      sounding.insert(id);
    }
  }
  turned.count = 0;

  // Members turn with a sound only while their formation (the member itself when unlinked) acts.
  EntityIdList& members = moves_.membersTurned();
  const std::set<uint32_t>* acting = sndsys::actingEntities(entities_);
  for (uint32_t id : members)
  {
    const auto* link =
        logic::componentOf<components::ParentLinkComponent>(entities_, id, components::ParentLink);
    const uint32_t formation = link != nullptr ? link->parent : id;
    const components::SoundComponent* own = sndsys::soundsOf(entities_, id);
    // Without a turn counter acting is null and no member makes a turning sound.
    if (own != nullptr && sndsys::positionOf(entities_, id) != nullptr && acting != nullptr &&
        acting->count(formation) != 0 && !own->linkedTurnSounds.empty())
    {
      turning.insert(id);
    }
  }
  members.count = 0;

  // An entity that started and stopped in the same step is not moving.
  EntityIdList& started = moves_.startedMoving();
  EntityIdList& stopped = moves_.stoppedMoving();
  // The queues carry only changes, so moving_ remembers across steps who is on the move.
  moving_.insert(started.begin(), started.end());
  for (uint32_t id : stopped)
  {
    moving_.erase(id);
  }
  started.count = 0;
  stopped.count = 0;
  sounding.insert(moving_.begin(), moving_.end());
}

void SoundSystem::startMovementSounds(const std::set<uint32_t>& sounding, std::set<uint32_t>& started)
{
  for (uint32_t id : sounding)
  {
    const components::SoundComponent* own = sndsys::soundsOf(entities_, id);
    // An entity that already holds a movement source is passed over, which lets its sound run on
    // instead of restarting every step.
    if (movementSources_.count(id) != 0 || own == nullptr || own->moveSounds.empty() ||
        sndsys::positionOf(entities_, id) == nullptr || sndsys::moveOf(entities_, id) == nullptr)
    {
      continue;
    }
    sound::VirtualSoundSource* source = sounds_.acquireVirtualSource();
    // When no sound can be set, the id gets no source and is tried again in the next step if it is
    // still sounding.
    if (!source->setRandomSound(own->moveSounds))
    {
      sounds_.relinquishVirtualSource(source);
      continue;
    }
    // A movement sound starts at its natural pitch and full volume, whatever the table's gain.
    source->setPitch(1.0f);
    source->setGain(1.0f);
    movementSources_[id] = source;
    started.insert(id);
  }
}

void SoundSystem::fadeOut(float dt)
{
  // Runs from the back, so erasing an entry shifts only entries already visited.
  for (std::size_t i = fading_.size(); i-- > 0;)
  {
    fading_[i].remaining -= dt / 10.0f;
    if (fading_[i].remaining <= 0.0f)
    {
      sounds_.relinquishVirtualSource(fading_[i].source);
      fading_.erase(fading_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
}

void SoundSystem::endMovementSounds(const std::set<uint32_t>& sounding)
{
  for (auto it = movementSources_.begin(); it != movementSources_.end();)
  {
    if (sounding.count(it->first) != 0)
    {
      ++it;
      continue;
    }
    // The sound outlasts the move by the entity's end delay, in thousandths of simulated time.
    const components::SoundComponent* own = sndsys::soundsOf(entities_, it->first);
    if (own != nullptr && own->moveSoundEndDelay > sndsys::FADE_THRESHOLD)
    {
      // The source changes owner here and is not given back yet. A delay of 500 becomes 0.5; with
      // a dt of 2 each later step takes off 0.2, so the third one releases the source. An entity
      // without sounds or delay is cut off at once instead.
      fading_.push_back(Fading{own->moveSoundEndDelay * 0.001f, it->second});
    }
    else
    {
      sounds_.relinquishVirtualSource(it->second);
    }
    it = movementSources_.erase(it);
  }
}

void SoundSystem::startTurnSounds(const std::set<uint32_t>& turning, std::set<uint32_t>& started)
{
  for (uint32_t id : turning)
  {
    const components::SoundComponent* own = sndsys::soundsOf(entities_, id);
    if (turnSources_.count(id) != 0 || own == nullptr || own->linkedTurnSounds.empty() ||
        sndsys::positionOf(entities_, id) == nullptr)
    {
      continue;
    }
    sound::VirtualSoundSource* source = sounds_.acquireVirtualSource();
    if (!source->setRandomSound(own->linkedTurnSounds))
    {
      sounds_.relinquishVirtualSource(source);
      continue;
    }
    turnSources_[id] = source;
    started.insert(id);
  }
}

// Turn sounds have no end delay: they stop in the first step in which the member didn't turn or
// its formation no longer acts.
void SoundSystem::endTurnSounds(const std::set<uint32_t>& turning)
{
  for (auto it = turnSources_.begin(); it != turnSources_.end();)
  {
    if (turning.count(it->first) != 0)
    {
      ++it;
      continue;
    }
    sounds_.relinquishVirtualSource(it->second);
    it = turnSources_.erase(it);
  }
}

// An entity lacking one of the components leaves its source where it was last placed. A source
// started in this step can't be skipped that way, since startMovementSounds has just checked for
// the same three components.
void SoundSystem::placeMovementSounds(const std::set<uint32_t>& started)
{
  for (const auto& [id, source] : movementSources_)
  {
    const components::PositionComponent* position = sndsys::positionOf(entities_, id);
    const components::MoveComponent* move = sndsys::moveOf(entities_, id);
    const components::SoundComponent* own = sndsys::soundsOf(entities_, id);
    if (position == nullptr || move == nullptr || own == nullptr)
    {
      continue;
    }
    source->setPositionAndVelocity(position->position, move->velocity);
    if (started.count(id) != 0)
    {
      source->play();
    }
    else if (own->followsSpeed)
    {
      // Comes only from the step after the start, so the first step keeps the pitch and gain of 1
      // set by startMovementSounds.
      sndsys::retune(*source, *move);
    }
  }
}

void SoundSystem::placeTurnSounds(const std::set<uint32_t>& started)
{
  for (const auto& [id, source] : turnSources_)
  {
    const components::PositionComponent* position = sndsys::positionOf(entities_, id);
    if (position == nullptr || sndsys::soundsOf(entities_, id) == nullptr)
    {
      continue;
    }
    // Turning members and weapon sounds are given zero velocity; only movement sounds carry the
    // entity's own.
    source->setPositionAndVelocity(position->position, engine::Vector3F());
    if (started.count(id) != 0)
    {
      source->play();
    }
  }
}

// Releases only one-shot and shot sources. Movement and turn sources end through the step's sets,
// and fading ones through their remaining time, whether or not they still play.
void SoundSystem::collectFinished()
{
  for (auto it = oneShotSources_.begin(); it != oneShotSources_.end();)
  {
    if (it->second->isPlaying())
    {
      ++it;
      continue;
    }
    sounds_.relinquishVirtualSource(it->second);
    it = oneShotSources_.erase(it);
  }
  for (auto& [id, shots] : shotSources_)
  {
    (void)id;
    // Counts down so that an erase doesn't skip the next source. An emptied vector stays in the
    // map under its attacker.
    for (std::size_t i = shots.size(); i-- > 0;)
    {
      if (!shots[i]->isPlaying())
      {
        sounds_.relinquishVirtualSource(shots[i]);
        shots.erase(shots.begin() + static_cast<std::ptrdiff_t>(i));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Lifecycle

void SoundSystem::reset()
{
  for (const auto& [id, source] : movementSources_)
  {
    (void)id;
    sounds_.relinquishVirtualSource(source);
  }
  for (const auto& [id, source] : turnSources_)
  {
    (void)id;
    sounds_.relinquishVirtualSource(source);
  }
  movementSources_.clear();
  turnSources_.clear();
  // A unit still under way after a reset is silent until the move system reports it as started
  // again, unless turning makes it sound.
  moving_.clear();
}

// Gives the sources back without the end delay, and forgets the entity in moving_ so that it isn't
// taken for a mover in the next step. One-shot and shot sources stay, which lets a destruction
// sound play out after its entity is gone.
void SoundSystem::entityWillBeRemoved(uint32_t entity, RemovalReason reason)
{
  (void)reason;
  if (auto found = movementSources_.find(entity); found != movementSources_.end())
  {
    sounds_.relinquishVirtualSource(found->second);
    movementSources_.erase(found);
  }
  moving_.erase(entity);
  if (auto found = turnSources_.find(entity); found != turnSources_.end())
  {
    sounds_.relinquishVirtualSource(found->second);
    turnSources_.erase(found);
  }
}

// Null when the entity holds no such source. The lookup uses find, since indexing the map would
// insert an entry. The system keeps ownership, and the pointer is good only until the source is
// given back.
const sound::VirtualSoundSource* SoundSystem::movementSource(uint32_t entity) const
{
  const auto found = movementSources_.find(entity);
  return found != movementSources_.end() ? found->second : nullptr;
}

const sound::VirtualSoundSource* SoundSystem::turnSource(uint32_t entity) const
{
  const auto found = turnSources_.find(entity);
  return found != turnSources_.end() ? found->second : nullptr;
}

const sound::VirtualSoundSource* SoundSystem::oneShotSource(uint32_t entity) const
{
  const auto found = oneShotSources_.find(entity);
  return found != oneShotSources_.end() ? found->second : nullptr;
}

// An attacker never heard and one whose shots have all been collected both give 0.
std::size_t SoundSystem::shotSourceCount(uint32_t entity) const
{
  const auto found = shotSources_.find(entity);
  return found != shotSources_.end() ? found->second.size() : 0;
}

} // namespace systems
