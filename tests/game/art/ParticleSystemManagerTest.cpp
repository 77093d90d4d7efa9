// The effect pool: the factory's reading of effect names, reuse of the most recently freed emitter,
// fading on screen after a release, freeing once finished, the immediate release, and the reset.
#include "game/art/ParticleSystemManager.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "game/art/MapEmitters.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/utils/InternedString.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace art
{
namespace
{

using ::testing::HasSubstr;

// A small particle script: one technique emitting from a point.
constexpr const char* kPuffScript = R"(system puff
{
    technique
    {
        visual_particle_quota 5
        renderer Billboard
        {
        }
        emitter Point
        {
            emission_rate 10
        }
    }
}
)";

constexpr const char* kMaterial = R"(material puff_material
{
    technique { pass { lighting off } }
}
)";

class EffectPool : public testing::EffectArtRig
{
protected:
  void SetUp() override
  {
    EffectArtRig::SetUp();
    writeSheet("trail.plist", {"dust.png"});
    buildArt();
    frameCache().loadSheet("trail.plist");
    const std::string fixtures = std::string(TARVEL_FIXTURES_DIR) + "/particles/";
    for (const char* copy : {"gravity.plist", "dot.png"})
    {
      std::filesystem::copy_file(fixtures + copy, bundle->path(copy));
    }
    // A property list whose name also ends in ".json", and a script whose name holds ".plist".
    std::filesystem::copy_file(fixtures + "gravity.plist", bundle->path("smoke.plist.json"));
    bundle->write("puff.pu", kPuffScript);
    bundle->write("odd.plist", kPuffScript);
    bundle->write("puff.material", kMaterial);
    bundle->write("data/emitters/dust.json", R"({"tile-name": "dust.png", "start-opacity": 1,
      "delta-opacity": -5})");
    particles.emplace(*mod, *layer, art->frames, art->frameSets);
    store = reinterpret_cast<state::EntityManager*>(&storeStandIn);
    pool.emplace(*layer, *store, *particles);
  }
  void TearDown() override
  {
    pool.reset();
    particles.reset();
    EffectArtRig::TearDown();
  }
  static const z2d::utils::InternedString* named(const std::string& text)
  {
    return z2d::utils::InternedString::internString(text);
  }
  static engine::ParticleSystem& system2D(AbstractEmitter& emitter)
  {
    return *static_cast<engine::ParticleSystem*>(emitter.node());
  }
  // Steps a 2D emitter's system until its particles are gone.
  static void runOut(AbstractEmitter& emitter)
  {
    for (int i = 0; i < 60 && system2D(emitter).readParticleCount() > 0; ++i)
    {
      system2D(emitter).stepFrame(0.16666667f);
    }
    ASSERT_EQ(system2D(emitter).readParticleCount(), 0);
  }

  // The pool only hands the store on to the sprite trails, which keep it unused.
  alignas(8) unsigned char storeStandIn[8] = {};
  state::EntityManager* store = nullptr;
  std::optional<SpriteEmitterParticles> particles;
  std::optional<ParticleSystemManager> pool;
};

TEST_F(EffectPool, TheFactoryReadsTheKindFromTheName)
{
  enum Kind
  {
    None,
    Flat,
    Script,
    Trail
  };
  struct Case
  {
    const char* name;
    Kind kind;
  };
  const Case cases[] = {
      {"gravity.plist", Flat},
      {"smoke.plist.json", Flat},          // ".plist" decides before ".json"
      {"dust.json", Trail},                // a sprite trail
      {"absent.json", Trail},              // a trail without spec is still a trail
      {"puff.pu", Script},                 // a script alone
      {"puff.pu,puff.material", Script},   // a script with its material
      {"puff.pu,", Script},                // an empty material piece: the script alone
      {"odd.plist,puff.material", Script}, // a comma makes it a script, whatever the first name holds
      {"missing.plist", None},
      {"missing.pu", None},
      {"", None},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    AbstractEmitter* made = pool->makeEmitter(named(c.name), 4);
    switch (c.kind)
    {
    case None:
      EXPECT_EQ(made, nullptr);
      break;
    case Flat:
      ASSERT_NE(dynamic_cast<Emitter2D*>(made), nullptr);
      EXPECT_NE(dynamic_cast<engine::ParticleSystemQuad*>(made->node()), nullptr);
      break;
    case Script:
      ASSERT_NE(dynamic_cast<Emitter3D*>(made), nullptr);
      EXPECT_NE(dynamic_cast<engine::PSParticleSystem3D*>(made->node()), nullptr);
      break;
    case Trail:
      ASSERT_NE(dynamic_cast<SpriteEmitter*>(made), nullptr);
      EXPECT_EQ(static_cast<SpriteEmitter*>(made)->entity(), 4u);
      break;
    }
    if (made != nullptr)
    {
      EXPECT_EQ(made->name(), c.name) << "filed under the whole effect name";
      EXPECT_EQ(made->node() != nullptr ? made->node()->readParent() : nullptr, nullptr)
          << "the factory attaches nothing";
    }
  }
}

TEST_F(EffectPool, FileNamesThatLeadOutOfTheSearchFoldersAreRefused)
{
  testsupport::LogLines log;
  for (const char* name : {"../gravity.plist", "/tmp/x.plist", "../puff.pu", "puff.pu,../puff.material"})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(pool->acquire(named(name), 1), nullptr);
    EXPECT_THAT(log.warnings().back(), HasSubstr("it must stay inside its folder"));
  }
  EXPECT_TRUE(layer->readChildren().empty());
}

TEST_F(EffectPool, AcquireAttachesAndReusesTheMostRecentlyFreedEmitter)
{
  AbstractEmitter* first = pool->acquire(named("gravity.plist"), 1);
  AbstractEmitter* second = pool->acquire(named("gravity.plist"), 2);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(first->node()->readParent(), layer);
  EXPECT_EQ(pool->acquire(named("missing.plist"), 3), nullptr);
  EXPECT_EQ(layer->readChildren().size(), 2u) << "nothing attached for a failed make";

  pool->releaseNow(first);
  pool->releaseNow(second);
  pool->reset();
  EXPECT_EQ(pool->freeCount("gravity.plist"), 2u);
  // Reset frees the fading from the last to the first: the first released is the last freed.
  EXPECT_EQ(pool->acquire(named("gravity.plist"), 4), first);
  EXPECT_EQ(first->node()->readParent(), layer);
  EXPECT_TRUE(system2D(*first).isActive()) << "restarted";
  EXPECT_EQ(pool->acquire(named("gravity.plist"), 5), second);
  AbstractEmitter* third = pool->acquire(named("gravity.plist"), 6);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
}

TEST_F(EffectPool, AReleasedEmitterFadesOnScreenAndIsFreedOnceItsParticlesAreGone)
{
  AbstractEmitter* smoke = pool->acquire(named("gravity.plist"), 1);
  ASSERT_NE(smoke, nullptr);
  for (int i = 0; i < 6; ++i)
  {
    system2D(*smoke).stepFrame(0.16666667f);
  }
  ASSERT_GT(system2D(*smoke).readParticleCount(), 0);
  pool->release(smoke);
  EXPECT_FALSE(system2D(*smoke).isActive());
  EXPECT_EQ(pool->fadingCount("gravity.plist"), 1u);
  pool->update(0.16666667f);
  EXPECT_EQ(pool->fadingCount("gravity.plist"), 1u) << "particles still out";
  EXPECT_EQ(smoke->node()->readParent(), layer);

  runOut(*smoke);
  pool->update(0.16666667f);
  EXPECT_EQ(pool->fadingCount("gravity.plist"), 0u);
  EXPECT_EQ(pool->freeCount("gravity.plist"), 1u);
  EXPECT_EQ(smoke->node()->readParent(), nullptr);
  EXPECT_EQ(pool->acquire(named("gravity.plist"), 2), smoke);
}

TEST_F(EffectPool, AnImmediateReleaseLeavesTheLayerAtOnceAndWaitsForTheReset)
{
  AbstractEmitter* puff = pool->acquire(named("puff.pu,puff.material"), 1);
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->node()->readParent(), layer);
  pool->releaseNow(puff);
  EXPECT_EQ(puff->node()->readParent(), nullptr);
  EXPECT_EQ(pool->fadingCount("puff.pu,puff.material"), 1u);
  // A stopped 3D system counts as finished only after 50 units without a particle.
  for (int i = 0; i < 10; ++i)
  {
    pool->update(0.16666667f);
  }
  EXPECT_EQ(pool->fadingCount("puff.pu,puff.material"), 1u);
  pool->reset();
  EXPECT_EQ(pool->fadingCount("puff.pu,puff.material"), 0u);
  EXPECT_EQ(pool->freeCount("puff.pu,puff.material"), 1u);
  EXPECT_EQ(pool->acquire(named("puff.pu,puff.material"), 2), puff);
  EXPECT_EQ(static_cast<Emitter3D*>(puff)->idleTime(), -1.0f) << "running again";
}

TEST_F(EffectPool, SpriteTrailsAreFadedByThePoolAndClearedByTheReset)
{
  auto* trail = dynamic_cast<SpriteEmitter*>(pool->acquire(named("dust.json"), 8));
  ASSERT_NE(trail, nullptr);
  trail->moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  trail->moveTo({0.0f, 0.2f, 0.0f}, {0.0f, 1.0f});
  ASSERT_EQ(particles->liveParticles("dust.json").size(), 2u);
  pool->update(1.0f);
  EXPECT_FLOAT_EQ(particles->liveParticles("dust.json")[0].first, 0.5f);

  // Standing still ends the trail, and the next update frees it.
  pool->release(trail);
  pool->update(0.16666667f);
  EXPECT_EQ(pool->freeCount("dust.json"), 1u);
  EXPECT_EQ(pool->acquire(named("dust.json"), 9), trail);
  EXPECT_EQ(trail->entity(), 9u);

  pool->reset();
  EXPECT_TRUE(particles->liveParticles("dust.json").empty());
  EXPECT_EQ(particles->spareSprites("dust.json").size(), 2u);
}

} // namespace
} // namespace art
