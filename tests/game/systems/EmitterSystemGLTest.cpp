// The battle's effects drawn over the ridge through the GL device on the software rasteriser: a gun's
// muzzle flash, a shell's splash by the British line, smoke from the French battery and the dust the
// hussars raise. Each shows where the emitter system placed it. The picture is written to
// pictures/ridge-effects.png.
#include "engine/particles/ParticleSystem.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "game/art/FrameAnimationPlayer.h"
#include "game/art/MapEmitters.h"
#include "game/art/MuzzleFlash.h"
#include "game/art/ParticleSystemManager.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/components/EmittersComponent.h"
#include "game/components/MoveComponent.h"
#include "game/scripting/EventData.h"
#include "game/systems/EmitterSystem.h"
#include "game/utils/InternedString.h"
#include "tests/game/systems/DrawnBattle.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace drawtest
{
namespace
{

constexpr int kEffectsWidth = 480;
constexpr int kEffectsHeight = 280;
// The origin shifts layer points into the picture: layer point (0, 0) falls in column 80, and 90
// rows up from the bottom edge.
constexpr float kEffectsOriginX = 80.0f;
constexpr float kEffectsOriginY = 90.0f;
constexpr uint32_t kHussars = 11;
// This is 2^31 + 1, too large for a signed 32-bit integer, so ids have to stay unsigned.
constexpr uint32_t kFirstGun = 2147483649u;

class EmitterSystemGLTest : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(kEffectsWidth, kEffectsHeight, "emitter system GL test");
    battle.emplace(config);
    ASSERT_TRUE(battle->start());
    core::GameServices& g = battle->game();
    effects = engine::Node::make();
    battle->layer().attachChildAtDepth(effects, 100000);
    frames.emplace(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
    // Each object built from here on takes references to the ones before it, so the order is
    // fixed: frames, particles, pool, system.
    particles.emplace(g.mod, *effects, *frames, g.frameSets);
    effectPool.emplace(*effects, g.store, *particles);
    emitters.emplace(g.mod, g.store, *effects, *effectPool, g.events, g.weapons, g.players, g.frameSets,
                     *frames, random);
    emitters->scenarioLoaded(*g.world());
  }
  void TearDown() override
  {
    // Teardown runs against the order of construction, because the system uses the pool and the
    // pool uses the particles and the effects node. If the battle failed to start, the later
    // optionals are empty and resetting them does nothing.
    emitters.reset();
    effectPool.reset();
    particles.reset();
    frames.reset();
    battle.reset();
    closeStage();
  }

  testsupport::Frame draw()
  {
    return drawAt(battle->layer(), kEffectsOriginX, kEffectsOriginY, engine::Color4F(0.42f, 0.62f, 0.30f, 1));
  }
  // Pixels that differ between the two pictures within a box around a layer point.
  static int changedAround(const testsupport::Frame& before, const testsupport::Frame& after,
                           engine::Vector2F at, int half)
  {
    const int cx = static_cast<int>(kEffectsOriginX + at.x);
    // Layer y grows upward while picture rows count down from the top, hence the flip. Layer point
    // (330, -70) gives column 410 and row 279 - 20 = 259.
    const int cy = kEffectsHeight - 1 - static_cast<int>(kEffectsOriginY + at.y);
    int changed = 0;
    // The box is clamped to the picture, so a point near an edge compares fewer pixels. With half
    // = 10 a whole box has 21 x 21 = 441 pixels.
    for (int y = std::max(0, cy - half); y <= std::min(kEffectsHeight - 1, cy + half); ++y)
    {
      for (int x = std::max(0, cx - half); x <= std::min(kEffectsWidth - 1, cx + half); ++x)
      {
        const unsigned char* a = before.at(x, y);
        const unsigned char* b = after.at(x, y);
        // The channel differences are summed and must exceed 12: a change of (4, 4, 4) does not
        // count, (5, 4, 4) does.
        if (std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 12)
        {
          ++changed;
        }
      }
    }
    return changed;
  }
  engine::Vector3F& position(uint32_t entity) { return battle->position(entity); }

  std::optional<DrawnBattle> battle;
  engine::Node* effects = nullptr;
  std::optional<art::Frames> frames;
  systems::NonRuleRandom random{3};
  std::optional<art::SpriteEmitterParticles> particles;
  std::optional<art::ParticleSystemManager> effectPool;
  std::optional<systems::EmitterSystem> emitters;
};

TEST_F(EmitterSystemGLTest, FlashesSplashesSmokeAndDustShowWhereTheyArePlaced)
{
  core::GameServices& g = battle->game();
  // Only the effects the test starts.
  for (uint32_t id : {kHussars, core::testing::BATTERY, kFirstGun, kFirstGun + 1, 14u})
  {
    g.store.removeComponent(id, components::Emitters);
  }
  battle->drawFrame();
  // The reference picture has to be taken before any effect is added, since all later checks count
  // differences from it.
  const testsupport::Frame bare = draw();

  auto smoke = std::make_unique<components::EmittersComponent>();
  smoke->entries.push_back({z2d::utils::InternedString::intern("effects/battle-smoke.plist"),
                            engine::Vector3F(0.0f, 0.0f, 0.1f), 1.0f,
                            components::EmitterActivation::Constant});
  g.store.addComponent(std::move(smoke), core::testing::BATTERY);
  auto dust = std::make_unique<components::EmittersComponent>();
  dust->entries.push_back({z2d::utils::InternedString::intern("dust-trail.json"), engine::Vector3F(), 1.0f,
                           components::EmitterActivation::Moving});
  g.store.addComponent(std::move(dust), kHussars);
  // A Moving effect is switched by the velocity in the component, while its place comes from the
  // position. The loop below moves the position by hand, 12 x 0.06 = 0.72 in all, so that puffs
  // are dropped along a path.
  static_cast<components::MoveComponent*>(g.store.getComponent(kHussars, components::Move))->velocity =
      engine::Vector3F(0.5f, 0.0f, 0.0f);

  for (int i = 0; i < 12; ++i)
  {
    position(kHussars).x += 0.06f;
    emitters->update(false, systems::STEP_LENGTH);
    for (art::AbstractEmitter* emitter : *emitters->entityEmitters(core::testing::BATTERY))
    {
      // The particle system is advanced by hand here, 12 x 0.1 = 1.2 in all, so that there is
      // smoke to see. The cast relies on the battery's one effect being a plist particle system.
      static_cast<engine::ParticleSystem*>(emitter->node())->stepFrame(0.1f);
    }
  }
  const engine::Vector3F line = position(core::testing::BRITISH_LINE);
  const engine::Vector3F splashAt(line.x - 1.0f, line.y - 0.5f, 0.0f);
  // Flash and splash are short, so they are raised after the smoke and dust have built up. Seven
  // updates let them show while the checks below still find both playing.
  g.events.raise(scripting::EventDataFire(kFirstGun, core::testing::BRITISH_LINE, 0, "cannon-6pdr"));
  g.events.raise(scripting::EventDataHit(kFirstGun, core::testing::BRITISH_LINE, "cannon-6pdr", 0, 0, 0,
                                         splashAt.x, splashAt.y, splashAt.z, 1, -1));
  for (int i = 0; i < 7; ++i)
  {
    emitters->update(false, systems::STEP_LENGTH);
  }
  battle->drawFrame();
  const testsupport::Frame drawn = draw();
  testsupport::writePicture("ridge-effects", drawn.pixels, drawn.width, drawn.height);

  const std::vector<art::MuzzleFlash*> flashes = emitters->flashesOf(kFirstGun);
  ASSERT_EQ(flashes.size(), 1u);
  // Positions are read from the sprites themselves after drawing, with no update in between, so
  // the box lies where the flash was drawn.
  EXPECT_GT(changedAround(bare, drawn, flashes[0]->sprite().readPosition(), 10), 10) << "the muzzle flash";
  ASSERT_EQ(emitters->playingAnimations().size(), 1u);
  EXPECT_GT(changedAround(bare, drawn, emitters->playingAnimations()[0]->sprite().readPosition(), 14), 3)
      << "the splash";
  const art::AbstractEmitter* battery = emitters->entityEmitters(core::testing::BATTERY)->at(0);
  ASSERT_NE(battery, nullptr);
  EXPECT_GT(
      changedAround(bare, drawn, const_cast<art::AbstractEmitter*>(battery)->node()->readPosition(), 20), 20)
      << "the smoke";
  // Puffs stay behind the hussars, so the box is laid around a live puff and not around the unit.
  // The assertion also guards the call to front() below.
  ASSERT_FALSE(particles->liveParticles("dust-trail.json").empty());
  EXPECT_GT(changedAround(bare, drawn,
                          particles->liveParticles("dust-trail.json").front().second->readPosition(), 6),
            3)
      << "the dust";
  // Far from every effect the picture is as before.
  EXPECT_EQ(changedAround(bare, drawn, engine::Vector2F(330.0f, -70.0f), 8), 0);
}

} // namespace
} // namespace drawtest
