// The emitter system over the ridge skirmish with the sample mod's effect art: effects that run while
// a unit moves and is seen, effects of destruction and of hits chosen by armour, impact animations at
// hit points and around missed targets, and muzzle flashes started, aimed, advanced and stopped.
#include "game/systems/EmitterSystem.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/FrameAnimationPlayer.h"
#include "game/art/Frames.h"
#include "game/art/MapEmitters.h"
#include "game/art/MuzzleFlash.h"
#include "game/art/ParticleSystemManager.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/EmittersComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/scripting/EventData.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/systems/NonRuleRandom.h"
#include "game/utils/InternedString.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <optional>
#include <set>

namespace
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;
using core::testing::FRENCH_LINE;
using logic::componentOf;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;
namespace ev = scripting::events;
using Activation = components::EmitterActivation;

// The ridge's French hussars, the wagon and the unit it carries, and the battery's first gun.
constexpr uint32_t HUSSARS = 11;
constexpr uint32_t WAGON = 14;
constexpr uint32_t CARRIED = 15;
constexpr uint32_t FIRST_GUN = 2147483649u;
// Six steps make one unit of simulated time, which is how the step counts in the tests translate
// into durations.
constexpr float kStep = 0.16666667f;

// Lets a test write a unit's effects as a short braced list. Offset and scale may be left out and
// then mean no shift and natural size.
struct Entry
{
  const char* effect;
  Activation activation;
  engine::Vector3F offset = {};
  float scale = 1.0f;
};

class EmitterSystemTest : public core::testing::BundledRootTest
{
protected:
  void SetUp() override
  {
    director.SetUp();
    releasePool.emplace("emitter system test");
    // The computer plays the British: the French are this machine's side.
    battle.emplace(config, nullptr, 1u);
    core::GameServices& g = battle->game();
    // The frame sets get their sprite frame cache before the battle starts, and the emitters' own
    // frames are built on the same cache further down.
    g.frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
    ASSERT_TRUE(battle->start(battletest::RIDGE, ""));
    g.runFrames(2);
    layer = engine::Node::make();
    // The layer hangs under no parent, so the fixture holds its own reference to keep it alive
    // until TearDown drops it.
    layer->addReference();
    frames.emplace(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
    particles.emplace(g.mod, *layer, *frames, g.frameSets);
    pool.emplace(*layer, g.store, *particles);
    emitters.emplace(g.mod, g.store, *layer, *pool, g.events, g.weapons, g.players, g.frameSets, *frames,
                     random);
    // The system needs a world before its updates do anything, and the tests call it directly
    // after this.
    emitters->scenarioLoaded(*g.world());
    // The tests give the units the effects they look at; the sample's own ones stay out of the way.
    std::vector<uint32_t> emitting;
    for (const auto& [id, component] : g.store.componentMap(components::Emitters))
    {
      // The ids are collected first, because removing components while walking the store's map
      // would disturb the iteration.
      emitting.push_back(id);
    }
    for (uint32_t id : emitting)
    {
      g.store.removeComponent(id, components::Emitters);
    }
  }
  void TearDown() override
  {
    // The system goes first and the layer after the pool and particles that draw into it. The
    // frame cache is discarded once the battle and the release pool are gone, and the director is
    // taken down last, as it was set up first.
    emitters.reset();
    pool.reset();
    particles.reset();
    frames.reset();
    // The layer is still null when SetUp stopped at a battle that did not start.
    if (layer != nullptr)
    {
      layer->dropReference();
    }
    battle.reset();
    releasePool.reset();
    engine::SpriteFrameCache::discardSingleton();
    director.TearDown();
  }

  core::GameServices& game() { return battle->game(); }
  state::EntityManager& store() { return game().store; }
  template <class T> T* component(uint32_t id, components::ComponentType type)
  {
    return componentOf<T>(store(), id, type);
  }
  // Returns a reference into the store, so a test can move a unit by writing through it. Tests
  // that need the old place take a copy first. The entity must have a position, as the pointer is
  // not checked.
  engine::Vector3F& position(uint32_t id)
  {
    return component<components::PositionComponent>(id, components::Position)->position;
  }
  // Replaces whatever effects the entity had. The order of the entries matters: entry k is later
  // found in slot k of entityEmitters, and event effects start in the same order.
  void giveEmitters(uint32_t id, const std::vector<Entry>& entries)
  {
    auto emitting = std::make_unique<components::EmittersComponent>();
    for (const Entry& entry : entries)
    {
      emitting->entries.push_back(
          {z2d::utils::InternedString::intern(entry.effect), entry.offset, entry.scale, entry.activation});
    }
    store().removeComponent(id, components::Emitters);
    store().addComponent(std::move(emitting), id);
  }
  // Puts a fresh default component in place of an old one. The reference is looked up after the
  // add, since ownership has moved to the store by then, and it is good until the component is
  // replaced or removed.
  template <class T> T& give(uint32_t id, components::ComponentType type)
  {
    store().removeComponent(id, type);
    store().addComponent(std::make_unique<T>(), id);
    return *component<T>(id, type);
  }
  // Raises the hit as an event. Type 0 is a ranged hit and type 2 close combat. Whether the target
  // counts as destroyed is read from its hit points, so tests set those before calling this.
  void hit(uint32_t causedBy, uint32_t target, const std::string& weapon, int32_t type,
           engine::Vector3F at = {})
  {
    game().events.raise(
        scripting::EventDataHit(causedBy, target, weapon, type, 0, 0, at.x, at.y, at.z, 1, -1));
  }
  std::vector<std::string> oneShotNames() const
  {
    std::vector<std::string> names;
    for (const art::AbstractEmitter* emitter : emitters->oneShotEmitters())
    {
      names.push_back(emitter->name());
    }
    return names;
  }
  // The frame set each playing animation player shows, by its first frame's name.
  const art::FrameAnimation* frameSet(const std::string& name) { return game().frameSets.frameSet(name); }
  // Accepts any frame of the set, as the animation may have advanced by the time of the check. A
  // frame is recognised by its texture and the left edge of its rectangle, which tells apart sets
  // lying side by side on one sheet. The sprite must already have a frame.
  static bool shows(const engine::Sprite& sprite, const art::FrameAnimation& animation)
  {
    for (uint32_t k = 0; k < animation.frameCount(); ++k)
    {
      if (sprite.readFrame()->readTexture() == animation.frameAt(k)->readTexture() &&
          sprite.readFrame()->rectInPixels.origin.x == animation.frameAt(k)->rectInPixels.origin.x)
      {
        return true;
      }
    }
    return false;
  }
  void step(int steps = 1)
  {
    for (int i = 0; i < steps; ++i)
    {
      emitters->update(false, kStep);
    }
  }

  // Borrows the director fixture's setup without deriving from it. The empty TestBody makes the
  // struct instantiable, and the using declarations make SetUp and TearDown callable from outside.
  struct DirectorOnly : testsupport::DirectorFixture
  {
    void TestBody() override {}
    using DirectorFixture::SetUp;
    using DirectorFixture::TearDown;
  } director;
  std::optional<engine::DeferredReleasePool> releasePool;
  std::optional<battletest::ComputerBattle> battle;
  engine::Node* layer = nullptr;
  std::optional<art::Frames> frames;
  // A fixed starting value makes the draws repeatable. The system draws from this same object, so
  // a copy of it foretells the next value.
  systems::NonRuleRandom random{7};
  std::optional<art::SpriteEmitterParticles> particles;
  std::optional<art::ParticleSystemManager> pool;
  std::optional<systems::EmitterSystem> emitters;
};

TEST_F(EmitterSystemTest, AMovingEffectRunsOnlyWhileItsUnitMovesWhereTheLocalSideSees)
{
  // The hussars are French and visibility is judged for the local side, so the rest of the test
  // depends on this.
  ASSERT_EQ(game().players.localSide(), core::testing::FRENCH);
  giveEmitters(HUSSARS, {{"dust-trail.json", Activation::Moving}});
  auto* move = component<components::MoveComponent>(HUSSARS, components::Move);
  ASSERT_NE(move, nullptr);

  // The speed is not zero but about 0.00007, which shows that a threshold is applied. The slot
  // list exists after the first update, with a null slot for an effect that is not running.
  move->velocity = engine::Vector3F(0.00005f, 0.00005f, 0.0f);
  step();
  ASSERT_NE(emitters->entityEmitters(HUSSARS), nullptr);
  EXPECT_EQ(emitters->entityEmitters(HUSSARS)->at(0), nullptr) << "too slow to count as moving";

  move->velocity = engine::Vector3F(0.5f, 0.0f, 0.0f);
  step();
  auto* trail = dynamic_cast<art::SpriteEmitter*>(emitters->entityEmitters(HUSSARS)->at(0));
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->entity(), HUSSARS);
  // The trail follows the unit and drops its puffs behind it.
  for (int i = 0; i < 6; ++i)
  {
    // The position is written by hand because step() updates the emitters alone and does not move
    // units by their velocity.
    position(HUSSARS).x += 0.1f;
    step();
  }
  EXPECT_FALSE(particles->liveParticles("dust-trail.json").empty());

  // Halting releases it; the pool frees it once the trail has ended.
  move->velocity = engine::Vector3F();
  step();
  EXPECT_EQ(emitters->entityEmitters(HUSSARS)->at(0), nullptr);
  // Release and reuse are two stages: the emitter first counts as fading, and a later update moves
  // it to the free list once it has ended.
  EXPECT_EQ(pool->fadingCount("dust-trail.json"), 1u);
  step();
  EXPECT_EQ(pool->freeCount("dust-trail.json"), 1u);
  // Movement along y alone counts too. The emitter that comes back is the very object released
  // above, which the pointer comparison below checks.
  move->velocity = engine::Vector3F(0.0f, 0.5f, 0.0f);
  step();
  EXPECT_EQ(emitters->entityEmitters(HUSSARS)->at(0), trail) << "made anew from the free list";

  // On a hex the local side does not see, it is released as well.
  const staticmodel::Hex* hex = game().world()->hexAtPosition(position(HUSSARS));
  ASSERT_NE(hex, nullptr);
  auto* side = component<components::SideComponent>(core::testing::FRENCH, components::Side);
  ASSERT_NE(side, nullptr);
  // The hex was looked up after the unit's moves, so it is the one the hussars stand on now. Its
  // flag can be set by hand because updating the emitters does not recompute what the side sees.
  side->visibleHexes.at(static_cast<std::size_t>(hex->getIndex())) = false;
  step();
  EXPECT_EQ(emitters->entityEmitters(HUSSARS)->at(0), nullptr);
  side->visibleHexes.at(static_cast<std::size_t>(hex->getIndex())) = true;
  step();
  EXPECT_NE(emitters->entityEmitters(HUSSARS)->at(0), nullptr);
}

TEST_F(EmitterSystemTest, AConstantEffectSitsAtItsTurnedOffsetOnTheMapProjection)
{
  // The battery faces along +x: an offset straight up its facing turns to +x as well.
  giveEmitters(BATTERY, {{"effects/battle-smoke.plist", Activation::Constant, {0.0f, 0.5f, 0.25f}, 1.5f},
                         {"rifle-flash/", Activation::Destruction}});
  auto* facing = component<components::FacingComponent>(BATTERY, components::Facing);
  ASSERT_NE(facing, nullptr);
  // Offsets are given for a unit facing up the map, along +y. Turned to face +x, (0, 0.5) becomes
  // (0.5, 0), while the height 0.25 is left as it is.
  facing->direction = engine::Vector2F(1.0f, 0.0f);
  step();
  const std::vector<art::AbstractEmitter*>* slots = emitters->entityEmitters(BATTERY);
  ASSERT_NE(slots, nullptr);
  ASSERT_EQ(slots->size(), 2u);
  // The slot is kept although it stays empty, so that slot numbers match entry numbers.
  EXPECT_EQ(slots->at(1), nullptr) << "a destruction effect does not run in the update";
  engine::Node* smoke = slots->at(0)->node();
  ASSERT_NE(smoke, nullptr);
  EXPECT_EQ(smoke->readParent(), layer);
  EXPECT_EQ(smoke->readScale(), 1.5f);
  const engine::Vector3F at = position(BATTERY);
  const engine::Extent2F hex = game().mod.hexSize();
  const float s = game().mod.hexSideAngleSine();
  // The expected x uses the turned offset of 0.5, scaled by the hex width and rounded to a whole
  // number.
  EXPECT_EQ(smoke->readPosition().x, std::nearbyint(hex.width * (at.x + 0.5f)));
  // Height is added to y after scaling by the sine of the hex side angle, so a raised effect
  // appears further up the screen. The offset adds nothing else to y, as it was turned wholly onto
  // x.
  EXPECT_EQ(smoke->readPosition().y, std::nearbyint(hex.height * (at.y + s * (at.z + 0.25f))));
  // Depth falls as y grows, so effects further up the map are drawn behind nearer ones, and height
  // brings them forward. With a hex height of 40 and a total height of 0.25, y = 2 gives -70 and y
  // = 1 gives -30.
  EXPECT_EQ(smoke->readLocalDepth(), static_cast<int32_t>((at.y - (at.z + 0.25f)) * -hex.height));

  // The effect follows the unit each step and stays the same emitter.
  position(BATTERY).y += 1.0f;
  step();
  EXPECT_EQ(emitters->entityEmitters(BATTERY)->at(0)->node(), smoke);
  // The copy in at still holds the old position, hence the added 1.
  EXPECT_EQ(smoke->readPosition().y, std::nearbyint(hex.height * (at.y + 1.0f + s * (at.z + 0.25f))));

  // Removed: the effect is released to fade out.
  emitters->entityRemoved(BATTERY);
  // The whole slot list is gone, not just emptied, while the emitter itself lives on in the pool
  // until it has faded.
  EXPECT_EQ(emitters->entityEmitters(BATTERY), nullptr);
  EXPECT_EQ(pool->fadingCount("effects/battle-smoke.plist"), 1u);
}

TEST_F(EmitterSystemTest, ADestroyedUnitStartsItsOwnDestructionEffectsAndThoseOfItsPermanentChildren)
{
  giveEmitters(BATTERY, {{"effects/battle-smoke.plist", Activation::Destruction},
                         {"dust-trail.json", Activation::Hit}});
  giveEmitters(FIRST_GUN, {{"shell-burst/", Activation::Destruction}});
  // The wagon's passenger is carried, not part of the wagon.
  giveEmitters(WAGON, {{"effects/battle-smoke.plist", Activation::Constant}});
  giveEmitters(CARRIED, {{"dirt-splash/", Activation::Destruction}});
  // The hit points are set to zero before the events are raised, because that is what makes a hit
  // count as destruction.
  component<components::HitPointsComponent>(BATTERY, components::HitPoints)->current = 0;
  component<components::HitPointsComponent>(WAGON, components::HitPoints)->current = 0;

  hit(BRITISH_LINE, BATTERY, "musket", 0, position(BATTERY));
  // The battery's Hit effect is absent, as the battery was the target here and not the attacker.
  EXPECT_THAT(oneShotNames(), ElementsAre("effects/battle-smoke.plist"));
  // The gun's effect is no particle system: its frame animation of that name plays at the gun.
  ASSERT_EQ(emitters->playingAnimations().size(), 1u);
  const engine::Sprite& burst = emitters->playingAnimations()[0]->sprite();
  EXPECT_EQ(burst.readPosition().x, emitters->screenPoint(position(FIRST_GUN)).x);
  EXPECT_EQ(burst.readPosition().y, emitters->screenPoint(position(FIRST_GUN)).y);
  step();
  EXPECT_TRUE(shows(burst, *frameSet("shell-burst/")));

  hit(BRITISH_LINE, WAGON, "musket", 0);
  EXPECT_EQ(emitters->oneShotEmitters().size(), 1u) << "the wagon has no destruction effect";
  EXPECT_EQ(emitters->playingAnimations().size(), 1u) << "nor does its passenger start one";

  // A one-shot effect is released after 50 units of simulated time.
  step(290);
  // With the step taken above, 291 steps have passed, 291 / 6 = 48.5 units, still under the limit.
  // The 15 steps that follow bring it to 306 / 6 = 51, just over it.
  EXPECT_EQ(emitters->oneShotEmitters().size(), 1u);
  step(15);
  EXPECT_TRUE(emitters->oneShotEmitters().empty());
  // The released effect may already have moved from fading to free, so the check accepts either
  // stage.
  EXPECT_EQ(pool->fadingCount("effects/battle-smoke.plist") + pool->freeCount("effects/battle-smoke.plist"),
            1u);
}

TEST_F(EmitterSystemTest, AMissingEffectWithoutFrameSetIsLoggedAndEndsTheEntitysEffects)
{
  // The missing effect comes first on purpose: the valid one after it must not start, which shows
  // that the failure ends the whole list.
  giveEmitters(BATTERY, {{"no-such-effect", Activation::Destruction},
                         {"effects/battle-smoke.plist", Activation::Destruction}});
  component<components::HitPointsComponent>(BATTERY, components::HitPoints)->current = 0;
  hit(BRITISH_LINE, BATTERY, "musket", 0);
  EXPECT_TRUE(emitters->oneShotEmitters().empty());
  EXPECT_THAT(log.warnings(),
              ::testing::Contains("EmitterSystem: Missing particle system and frame anim: 'no-such-effect'"));
}

TEST_F(EmitterSystemTest, CloseCombatStartsTheAttackersHitEffectsByTheDefendersArmour)
{
  giveEmitters(HUSSARS, {{"hit.json", Activation::Hit},
                         {"soft.json", Activation::HitSoft},
                         {"armoured.json", Activation::HitArmoured},
                         {"gone.json", Activation::Destruction}});
  // One defender and what the attacker's hit must start against it: the one-shot effects in entry
  // order, and whether the weapon's own animation plays.
  struct Case
  {
    int armour; // -1: no defence
    bool alive;
    std::vector<std::string> started;
    bool animation;
  };
  // A defender without any defence component starts both the soft and the armoured effect. With
  // the component, its flag picks one of the two. The plain Hit effect starts in all four cases.
  const Case cases[] = {
      {-1, true, {"hit.json", "soft.json", "armoured.json"}, true},
      {0, true, {"hit.json", "soft.json"}, true},
      {1, true, {"hit.json", "armoured.json"}, false}, // the sabre has no armoured hit animation
      {0, false, {"hit.json", "soft.json"}, false},    // a fallen defender shows no hit animation
  };
  for (const Case& c : cases)
  {
    // Gives each case its own number in a failure message: -9, 1, 11 and 0 in the order of the
    // table.
    SCOPED_TRACE(c.armour * 10 + c.alive);
    // Closing clears the effects and animations of the previous case, and loading gives the system
    // its world back for the next one.
    emitters->gameClosed();
    emitters->scenarioLoaded(*game().world());
    // Removed before the choice below, so that the value -1 leaves the defender without the
    // component and no case inherits it from the one before.
    store().removeComponent(BRITISH_LINE, components::TankDefence);
    if (c.armour >= 0)
    {
      give<components::TankDefenceComponent>(BRITISH_LINE, components::TankDefence).armoured = c.armour == 1;
    }
    component<components::HitPointsComponent>(BRITISH_LINE, components::HitPoints)->current = c.alive ? 3 : 0;
    hit(HUSSARS, BRITISH_LINE, "sabre-melee", 2, position(BRITISH_LINE));
    // The Destruction entry is missing from all cases, even where the defender has fallen, because
    // it belongs to the attacker.
    EXPECT_EQ(oneShotNames(), c.started);
    EXPECT_EQ(emitters->playingAnimations().size(), c.animation ? 1u : 0u);
    if (c.animation)
    {
      step();
      EXPECT_TRUE(shows(emitters->playingAnimations()[0]->sprite(), *frameSet("melee-dust/")));
    }
  }
  // A ranged hit does not start the attacker's hit effects.
  emitters->gameClosed();
  component<components::HitPointsComponent>(BRITISH_LINE, components::HitPoints)->current = 3;
  hit(HUSSARS, BRITISH_LINE, "sabre-melee", 0);
  EXPECT_TRUE(emitters->oneShotEmitters().empty());
}

TEST_F(EmitterSystemTest, RangedHitsAndMissesPlayTheWeaponsAnimationByArmour)
{
  const engine::Vector3F at(2.0f, 1.5f, 0.25f);
  hit(BATTERY, BRITISH_LINE, "cannon-6pdr", 0, at);
  ASSERT_EQ(emitters->playingAnimations().size(), 1u);
  const engine::Sprite& soft = emitters->playingAnimations()[0]->sprite();
  EXPECT_EQ(soft.readPosition().x, emitters->screenPoint(at).x);
  EXPECT_EQ(soft.readPosition().y, emitters->screenPoint(at).y);
  step();
  EXPECT_TRUE(shows(soft, *frameSet("dirt-splash/")));

  give<components::TankDefenceComponent>(BRITISH_LINE, components::TankDefence).armoured = true;
  hit(BATTERY, BRITISH_LINE, "cannon-6pdr", 0, at);
  step();
  // The first animation is still playing after two steps, and new ones are added at the end, so
  // index 1 is the armoured hit.
  ASSERT_EQ(emitters->playingAnimations().size(), 2u);
  EXPECT_TRUE(shows(emitters->playingAnimations()[1]->sprite(), *frameSet("stone-chips/")));
  // Hit types other than ranged and close combat show nothing.
  hit(BATTERY, BRITISH_LINE, "cannon-6pdr", 1, at);
  EXPECT_EQ(emitters->playingAnimations().size(), 2u);

  // A miss plays around the target: radius 0.5, or 1 for a body that covers its neighbours.
  const engine::Vector3F t = position(BRITISH_LINE);
  for (const bool large : {false, true})
  {
    SCOPED_TRACE(large);
    // 63 sets the six low bits of the mask, which makes the target count as large. The mask 0
    // leaves it small.
    component<components::ObstructionComponent>(BRITISH_LINE, components::Obstruction)->neighbourMask =
        large ? 63 : 0;
    // The copy must be taken right before the event, as the next value drawn from it is then the
    // one the system will draw. It is renewed in each round because the original has moved on.
    systems::NonRuleRandom twin = random;
    // The draw is reduced to whole degrees from 0 to 359. A draw of 450 gives 90 degrees, which
    // puts the miss straight above the target by the radius.
    const float angle = static_cast<float>(twin.next() % 360) * std::numbers::pi_v<float> / 180.0f;
    const float radius = large ? 1.0f : 0.5f;
    const std::size_t before = emitters->playingAnimations().size();
    game().events.raise(scripting::EventDataUUS(ev::Miss, BATTERY, BRITISH_LINE, "cannon-6pdr"));
    ASSERT_EQ(emitters->playingAnimations().size(), before + 1);
    const engine::Sprite& miss = emitters->playingAnimations().back()->sprite();
    const engine::Vector2F expected = emitters->screenPoint(
        engine::Vector3F(t.x + radius * std::cos(angle), t.y + radius * std::sin(angle), t.z));
    EXPECT_EQ(miss.readPosition().x, expected.x);
    EXPECT_EQ(miss.readPosition().y, expected.y);
    step();
    // The target is still armoured from the step above, so a miss also picks the armoured
    // animation.
    EXPECT_TRUE(shows(miss, *frameSet("stone-chips/")));
  }
  // A weapon without hit animations, or no weapon, shows nothing.
  const std::size_t playing = emitters->playingAnimations().size();
  game().events.raise(scripting::EventDataUUS(ev::Miss, BATTERY, BRITISH_LINE, "rifle"));
  game().events.raise(scripting::EventDataUUS(ev::Miss, BATTERY, BRITISH_LINE, "no-weapon"));
  // Neither event may start a player, whether the weapon is known but has no hit animation or the
  // name is unknown.
  EXPECT_EQ(emitters->playingAnimations().size(), playing);

  // Played out, the players go back to the free list and are reused.
  step(80);
  EXPECT_TRUE(emitters->playingAnimations().empty());
  const std::size_t free = emitters->freeAnimationCount();
  // The count is a lower bound, since players may be reused between the hits. What matters is the
  // next check, where a new hit takes one from the list.
  EXPECT_GE(free, 2u);
  hit(BATTERY, BRITISH_LINE, "cannon-6pdr", 0, at);
  EXPECT_EQ(emitters->freeAnimationCount(), free - 1);
}

TEST_F(EmitterSystemTest, AMuzzleFlashStartsAtTheMuzzleTurnsWithTheGunAndEnds)
{
  auto* facing = component<components::FacingComponent>(FIRST_GUN, components::Facing);
  ASSERT_NE(facing, nullptr);
  facing->direction = engine::Vector2F(1.0f, 0.0f);
  // The gun has no weapons of its own: the battery's cannon is found through the parent link.
  game().events.raise(scripting::EventDataFire(FIRST_GUN, BRITISH_LINE, 0, "cannon-6pdr"));
  std::vector<art::MuzzleFlash*> flashes = emitters->flashesOf(FIRST_GUN);
  ASSERT_EQ(flashes.size(), 1u);
  art::MuzzleFlash* flash = flashes[0];
  EXPECT_TRUE(flash->isPlaying());
  EXPECT_EQ(flash->tag(), 0);
  EXPECT_TRUE(flash->sprite().readVisibility());

  step();
  // The cannon's muzzle (0.3, 0, 0.1) turns with the facing: along +x it points down the map.
  const engine::Vector3F gun = position(FIRST_GUN);
  // The muzzle offset is turned like any other: facing +x, (0.3, 0) becomes (0, -0.3), and the
  // height 0.1 is added unchanged.
  const engine::Vector2F point = emitters->screenPoint(engine::Vector3F(gun.x, gun.y - 0.3f, gun.z + 0.1f));
  EXPECT_EQ(flash->sprite().readPosition().x, point.x);
  EXPECT_EQ(flash->sprite().readPosition().y, point.y);
  EXPECT_TRUE(shows(flash->sprite(), *frameSet("cannon-flash/")));
  // Angle -90 degrees: the flash's up points along +x.
  const engine::Matrix4F& m = flash->sprite().readLocalToParentMatrix();
  // The rotation is read off the matrix by mapping the anchor and a point 10 above it. The
  // difference between the two results is the flash's up direction on the screen.
  const engine::Vector2F a = flash->sprite().readAnchorInPoints();
  const engine::Vector2F base = engine::Matrix4F::mapPoint2D(a, m);
  const engine::Vector2F up = engine::Matrix4F::mapPoint2D(engine::Vector2F(a.x, a.y + 10.0f), m);
  EXPECT_NEAR(up.x - base.x, 10.0f, 1e-3);
  EXPECT_NEAR(up.y - base.y, 0.0f, 1e-3);

  // It plays out and goes back to the free list; the next flash reuses it.
  step(40);
  EXPECT_TRUE(emitters->flashesOf(FIRST_GUN).empty());
  // The pointer remains usable after the flash has ended, because the object is hidden and kept in
  // the free list, not destroyed.
  EXPECT_FALSE(flash->sprite().readVisibility());
  EXPECT_EQ(emitters->freeFlashCount(), 1u);
  // This event names the battery itself, which owns the cannon, so no parent link is needed to
  // find the weapon.
  game().events.raise(
      scripting::EventDataUUSIII(ev::StartMuzzleFlash, BATTERY, BRITISH_LINE, "cannon-6pdr", 0, 1, 0));
  EXPECT_THAT(emitters->flashesOf(BATTERY), ElementsAre(flash));
  EXPECT_EQ(emitters->freeFlashCount(), 0u);

  // Removing the unit stops its flashes.
  emitters->entityRemoved(BATTERY);
  EXPECT_TRUE(emitters->flashesOf(BATTERY).empty());
  EXPECT_FALSE(flash->sprite().readVisibility());
  EXPECT_EQ(emitters->freeFlashCount(), 1u);
}

TEST_F(EmitterSystemTest, AWeaponThatShootsWithoutFacingFixesItsFlashTowardTheTarget)
{
  auto* weapons = component<components::RangedWeaponComponent>(BATTERY, components::RangedWeapon);
  ASSERT_NE(weapons, nullptr);
  ASSERT_FALSE(weapons->links.empty());
  // The flag is set on the battery's link, where the gun's shot finds its weapon. It must be set
  // before the event, since the flash takes its aim when it starts.
  weapons->links[0].shootsWithoutFacing = true;
  const engine::Vector3F from = position(FIRST_GUN);
  const engine::Vector3F to = position(BRITISH_LINE);
  // A flash at angle 0 points up, so a quarter turn is taken off the direction. A target straight
  // along +x has direction 0 and gives -90 degrees.
  const float aim = std::atan2(to.y - from.y, to.x - from.x) - std::numbers::pi_v<float> / 2;

  // The order of the two events fixes the indices used below: flash 0 is the aimed one and flash 1
  // the one that turns with the gun.
  game().events.raise(scripting::EventDataFire(FIRST_GUN, BRITISH_LINE, 0, "cannon-6pdr"));
  // StartMuzzleFlash looks only at the entity's own weapons: the gun has none, so its flash turns.
  game().events.raise(
      scripting::EventDataUUSIII(ev::StartMuzzleFlash, FIRST_GUN, BRITISH_LINE, "cannon-6pdr", 0, 0, 0));
  const std::vector<art::MuzzleFlash*> flashes = emitters->flashesOf(FIRST_GUN);
  ASSERT_EQ(flashes.size(), 2u);
  // Whatever way the gun faces, the fixed flash keeps its aim.
  for (const engine::Vector2F facing : {engine::Vector2F(0.0f, 1.0f), engine::Vector2F(-1.0f, 0.0f)})
  {
    component<components::FacingComponent>(FIRST_GUN, components::Facing)->direction = facing;
    step();
    // Facing (0, 1) gives 90 - 90 = 0 degrees and facing (-1, 0) gives 180 - 90 = 90 degrees.
    const float turned = std::atan2(facing.y, facing.x) - std::numbers::pi_v<float> / 2;
    for (std::size_t k = 0; k < 2; ++k)
    {
      const float expected = k == 0 ? aim : turned;
      // The map is seen at a slant, so the vertical part of the flash is shortened by this ratio
      // while the horizontal part keeps its length.
      const float squash = game().mod.hexSize().width / game().mod.tileSize().width;
      const engine::Sprite& sprite = flashes[k]->sprite();
      const engine::Matrix4F& m = sprite.readLocalToParentMatrix();
      const engine::Vector2F a = sprite.readAnchorInPoints();
      const engine::Vector2F base = engine::Matrix4F::mapPoint2D(a, m);
      const engine::Vector2F up = engine::Matrix4F::mapPoint2D(engine::Vector2F(a.x, a.y + 10.0f), m);
      // An up vector of length 10 turned by the angle becomes (-10 sin, 10 cos), with the second
      // part squashed. At 90 degrees that is (-10, 0), at 0 degrees (0, 10 x squash).
      EXPECT_NEAR(up.x - base.x, -10.0f * std::sin(expected), 1e-3) << k;
      EXPECT_NEAR(up.y - base.y, 10.0f * std::cos(expected) * squash, 1e-3) << k;
    }
  }
}

TEST_F(EmitterSystemTest, AFlashOfAnEntityWithoutFacingWaitsUntilTheEntityGoesOrTheGameCloses)
{
  // Without a facing the flash cannot be placed or turned, so it does not advance either. It is
  // still playing after 60 steps, where the flash in the earlier test had ended within 40.
  store().removeComponent(FIRST_GUN, components::Facing);
  game().events.raise(scripting::EventDataFire(FIRST_GUN, BRITISH_LINE, 0, "cannon-6pdr"));
  step(60);
  ASSERT_EQ(emitters->flashesOf(FIRST_GUN).size(), 1u);
  EXPECT_TRUE(emitters->flashesOf(FIRST_GUN)[0]->isPlaying());
  // Neither a weapon without flash art nor an unknown weapon starts one.
  game().events.raise(scripting::EventDataFire(FRENCH_LINE, BRITISH_LINE, 0, "no-weapon"));
  EXPECT_TRUE(emitters->flashesOf(FRENCH_LINE).empty());

  emitters->gameClosed();
  EXPECT_TRUE(emitters->flashesOf(FIRST_GUN).empty());
  // Closing is what returns the waiting flash to the free list, so it can serve the next scenario.
  EXPECT_EQ(emitters->freeFlashCount(), 1u);
}

TEST_F(EmitterSystemTest, AProjectileStartsItsImpactEffectsOnlyAgainstATankDefence)
{
  constexpr uint32_t SHOT = 90000;
  ASSERT_TRUE(store().createEntityWithId(SHOT, 0));
  give<components::PositionComponent>(SHOT, components::Position).position = position(BRITISH_LINE);
  // The armour is looked up on the projectile's target, so this link has to be set before the
  // removal is announced.
  give<components::ProjectileComponent>(SHOT, components::Projectile).target = BRITISH_LINE;
  giveEmitters(SHOT, {{"soft.json", Activation::HitSoft}, {"armoured.json", Activation::HitArmoured}});

  // The announcement is made directly and the shot stays in the store, which lets the same entity
  // serve for all three checks.
  emitters->entityWillBeRemoved(SHOT, systems::RemovalReason::Retired);
  // This differs from close combat, where a defender without the component starts both kinds.
  EXPECT_TRUE(emitters->oneShotEmitters().empty()) << "no tank defence";
  give<components::TankDefenceComponent>(BRITISH_LINE, components::TankDefence).armoured = false;
  emitters->entityWillBeRemoved(SHOT, systems::RemovalReason::Retired);
  EXPECT_THAT(oneShotNames(), ElementsAre("soft.json"));
  component<components::TankDefenceComponent>(BRITISH_LINE, components::TankDefence)->armoured = true;
  emitters->entityWillBeRemoved(SHOT, systems::RemovalReason::Retired);
  // One-shot effects pile up in the list, so the soft one from the previous call is still there
  // and the last call added just the armoured one.
  EXPECT_THAT(oneShotNames(), ElementsAre("soft.json", "armoured.json"));
}

TEST_F(EmitterSystemTest, ResetAndClosingGiveEverythingBackToThePools)
{
  giveEmitters(BATTERY, {{"effects/battle-smoke.plist", Activation::Constant},
                         {"dust-trail.json", Activation::Destruction}});
  step();
  art::AbstractEmitter* smoke = emitters->entityEmitters(BATTERY)->at(0);
  ASSERT_NE(smoke, nullptr);
  // Started directly, so the battery needs neither a hit nor zero hit points.
  emitters->startEventEmitters(BATTERY, systems::EmitterSystem::DestroyedKind);
  hit(BATTERY, BRITISH_LINE, "cannon-6pdr", 0);
  ASSERT_EQ(emitters->oneShotEmitters().size(), 1u);
  ASSERT_EQ(emitters->playingAnimations().size(), 1u);

  // The store is cleared: the entity's effect leaves the layer at once and is free again.
  emitters->reset();
  EXPECT_EQ(emitters->entityEmitters(BATTERY), nullptr);
  EXPECT_EQ(smoke->node()->readParent(), nullptr);
  // Reset puts the effect straight on the free list, without the fading stage that entityRemoved
  // goes through.
  EXPECT_EQ(pool->freeCount("effects/battle-smoke.plist"), 1u);

  emitters->gameClosed();
  EXPECT_TRUE(emitters->oneShotEmitters().empty());
  EXPECT_TRUE(emitters->playingAnimations().empty());
  EXPECT_EQ(emitters->freeAnimationCount(), 1u);
  EXPECT_EQ(pool->freeCount("dust-trail.json"), 1u);
  // Nothing runs without a world until the next scenario; a new one reuses what was freed.
  emitters->scenarioLoaded(*game().world());
  step();
  // The battery still has its component, so the first update after loading starts the smoke again,
  // in the same object as before.
  EXPECT_EQ(emitters->entityEmitters(BATTERY)->at(0), smoke);
}

} // namespace

namespace
{

// Lists the names of the JSON files under a data folder and its subfolders, without path or
// extension, which is the form the lookups in the test below take.
std::vector<std::string> dataNames(const std::string& folder)
{
  std::vector<std::string> names;
  const std::filesystem::path root = std::filesystem::path(core::testing::bundleRoot()) / "data" / folder;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
  {
    if (entry.path().extension() == ".json")
    {
      names.push_back(entry.path().stem().string());
    }
  }
  // Directory iteration has no guaranteed order, so sorting keeps the run and its failure messages
  // the same from one machine to the next.
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace

// Every effect the sample mod names resolves: weapons' muzzle flashes and hit animations to frame
// sets, and the blueprints' emitters to an effect the pool makes (or a frame set of that name).
TEST_F(EmitterSystemTest, EveryEffectTheSampleModNamesResolves)
{
  std::set<std::string> checked;
  for (const std::string& weapon : dataNames("weapons"))
  {
    SCOPED_TRACE(weapon);
    std::vector<std::string> animations;
    // A file in this folder may describe a ranged or a close weapon, so both lookups are tried and
    // a null result just skips that part.
    if (const staticmodel::RangedWeaponSpec* ranged = game().weapons.rangedWeaponSpecQuiet(weapon))
    {
      if (ranged->muzzleFlashName() != nullptr)
      {
        EXPECT_NE(frameSet(ranged->muzzleFlashName()->str()), nullptr) << ranged->muzzleFlashName()->str();
        checked.insert(ranged->muzzleFlashName()->str());
      }
      // This assignment replaces the whole list, so it has to come before the close weapon's names
      // are appended.
      animations = {ranged->animHitSoft(), ranged->animHitArmoured()};
    }
    if (const staticmodel::CloseWeaponSpec* close = game().weapons.closeWeaponSpec(weapon))
    {
      animations.push_back(close->animHitSoft());
      animations.push_back(close->animHitArmoured());
    }
    for (const std::string& animation : animations)
    {
      // An empty name means the weapon has no such animation, which is allowed.
      if (!animation.empty())
      {
        // Weapons give these names without the closing slash that frame sets carry, so
        // "dirt-splash" is looked up as "dirt-splash/". Muzzle flash names above are used as they
        // are.
        EXPECT_NE(frameSet(animation + "/"), nullptr) << animation;
        checked.insert(animation + "/");
      }
    }
  }
  for (const std::string& name : dataNames("blueprints"))
  {
    SCOPED_TRACE(name);
    const components::Blueprint* blueprint = game().blueprints.getBlueprint(name, true);
    ASSERT_NE(blueprint, nullptr);
    const auto* emitting =
        static_cast<const components::EmittersComponent*>(blueprint->component(components::Emitters));
    // A blueprint without emitters yields an empty list. The conditional produces a temporary
    // vector, which the loop keeps alive until it ends.
    for (const components::EmitterEntry& entry :
         emitting != nullptr ? emitting->entries : std::vector<components::EmitterEntry>{})
    {
      const std::string& effect = entry.effect->str();
      art::AbstractEmitter* made = pool->acquire(entry.effect, 1);
      // A null from the pool is acceptable when a frame set has that name, because the system
      // falls back to playing it as an animation.
      EXPECT_TRUE(made != nullptr || frameSet(effect) != nullptr) << effect;
      if (auto* trail = dynamic_cast<art::SpriteEmitter*>(made))
      {
        ASSERT_NE(trail->spec(), nullptr) << effect;
        const art::FrameAnimation* puff = frameSet(trail->spec()->animName());
        // A trail's puff needs a picture from one of two sources: a tile name, or a frame set with
        // at least a first frame. The set may be missing when a tile is named.
        EXPECT_TRUE(!trail->spec()->tileName().empty() || (puff != nullptr && puff->frameAt(0) != nullptr))
            << effect;
      }
      // Effects made from sprites or not made at all give null here and skip the texture check.
      if (auto* flat = dynamic_cast<engine::ParticleSystem*>(made != nullptr ? made->node() : nullptr))
      {
        EXPECT_NE(flat->readTexture(), nullptr) << effect << " has its texture";
      }
      checked.insert(effect);
    }
  }
  // The loops above would pass without checking anything if the folders held no effects. Requiring
  // these known names proves that both weapons and blueprints were really visited.
  EXPECT_THAT(checked,
              ::testing::IsSupersetOf({"cannon-flash/", "musket-flash/", "dirt-splash/", "melee-dust/",
                                       "dust-trail.json", "effects/battle-smoke.plist"}));
}
