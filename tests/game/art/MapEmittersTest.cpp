// The three kinds of map emitter: a 2D property-list system stopped, restarted and counted out by its
// live particles; a 3D script system that counts as finished only after a long idle wait; and the
// sprite trail that drops sprites at its spacing, carries the remainder and ends when its entity
// stands still.
#include "game/art/MapEmitters.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/support/SourcePaths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace art
{
namespace
{

using ::testing::ElementsAre;

// A 3D system whose live particles the test sets, and which records its starts and stops.
class CountedSystem : public engine::PSParticleSystem3D
{
public:
  // Replaces the real count, so the wait for the last particle can be tested without simulating
  // any.
  std::int32_t countLiveParticles() const override { return live; }
  void startSystem() override
  {
    // Counts the call and then forwards it, so the base system still really starts and stops.
    ++starts;
    engine::PSParticleSystem3D::startSystem();
  }
  void stopSystem() override
  {
    ++stops;
    engine::PSParticleSystem3D::stopSystem();
  }
  std::int32_t live = 0;
  int starts = 0;
  int stops = 0;
};

// Adds the sprite particles to the effect rig, with a one-frame sheet for the trails to drop.
class MapEmitters : public testing::EffectArtRig
{
protected:
  void SetUp() override
  {
    EffectArtRig::SetUp();
    writeSheet("trail.plist", {"dust.png"});
    buildArt();
    // The trails name dust.png directly as their tile, so the sheet has to be in the frame cache
    // before any sprite is dropped.
    frameCache().loadSheet("trail.plist");
    // Made last, since it is built on the mod, the layer and the art services.
    particles.emplace(*mod, *layer, art->frames, art->frameSets);
  }
  void TearDown() override
  {
    // Goes first, while the mod, the layer and the art services it was built on still exist.
    particles.reset();
    EffectArtRig::TearDown();
  }
  SpriteEmitter spriteEmitter(const std::string& name, const std::string& text, uint32_t entity = 7)
  {
    // The file is written before the emitter is made, because the emitter has its spec as soon as
    // it is constructed.
    bundle->write("data/emitters/" + name, text);
    return SpriteEmitter(*particles, nullptr, named(name), entity);
  }
  static const z2d::utils::InternedString* named(const std::string& text)
  {
    return z2d::utils::InternedString::internString(text);
  }
  // The layer y of each live particle of the name, in drop order.
  std::vector<float> droppedRows(const std::string& name) const
  {
    std::vector<float> rows;
    for (const auto& particle : particles->liveParticles(name))
    {
      // Rows are layer units: the map's y times the hex height, rounded to a whole number.
      rows.push_back(particle.second->readPosition().y);
    }
    return rows;
  }

  std::optional<SpriteEmitterParticles> particles;
};

TEST_F(MapEmitters, A2DEmitterStopsRestartsAndFinishesWhenItsParticlesAreGone)
{
  std::filesystem::copy_file(std::string(TARVEL_FIXTURES_DIR) + "/particles/gravity.plist",
                             bundle->path("gravity.plist"));
  std::filesystem::copy_file(std::string(TARVEL_FIXTURES_DIR) + "/particles/dot.png",
                             bundle->path("dot.png"));
  engine::ParticleSystemQuad* system = engine::ParticleSystemQuad::makeFromFile("gravity.plist");
  ASSERT_NE(system, nullptr);
  // Taken as a baseline, so the check below sees just the one reference the emitter adds.
  const std::uint32_t references = system->readReferenceCount();
  Emitter2D emitter("gravity.plist", *system);
  EXPECT_EQ(system->readReferenceCount(), references + 1);
  EXPECT_EQ(emitter.name(), "gravity.plist");
  EXPECT_EQ(emitter.node(), system);

  for (int i = 0; i < 10; ++i)
  {
    system->stepFrame(testing::kStepLength);
  }
  ASSERT_GT(system->readParticleCount(), 0);
  EXPECT_FALSE(emitter.isFinished(testing::kStepLength));

  emitter.stop();
  EXPECT_FALSE(system->isActive());
  // Stopping moves the elapsed time to the full duration and clears the emission counter, so no
  // emission is left pending.
  EXPECT_EQ(system->readElapsed(), system->readDuration());
  EXPECT_EQ(system->readEmissionCounter(), 0.0f);
  const std::int32_t alive = system->readParticleCount();
  // A very short step: particles already out should survive it, and an unchanged count also shows
  // that no new one was emitted.
  system->stepFrame(0.01f);
  EXPECT_EQ(system->readParticleCount(), alive) << "particles out live on";
  EXPECT_FALSE(emitter.isFinished(testing::kStepLength));

  // A restart removes the old particles at once.
  emitter.start(99);
  EXPECT_TRUE(system->isActive());
  EXPECT_EQ(system->readElapsed(), 0.0f);
  // The restart shows in the remaining lives: particles that are still counted have no time left.
  for (std::int32_t i = 0; i < system->readParticleCount(); ++i)
  {
    EXPECT_EQ(system->readParticles().timeToLive[i], 0.0f);
  }

  emitter.stop();
  // At most 40 steps of 1/6 s, under seven seconds, so particles that never die fail the check
  // below instead of looping for ever.
  for (int i = 0; i < 40 && system->readParticleCount() > 0; ++i)
  {
    system->stepFrame(testing::kStepLength);
  }
  EXPECT_TRUE(emitter.isFinished(testing::kStepLength));
}

TEST_F(MapEmitters, A3DEmitterFinishesOnlyAfterFiftyUnitsWithoutALiveParticle)
{
  // Made with new, so the test owns the first reference. The emitter adds the second and gives it
  // back at the end of the block, and the last line of the test drops the first.
  auto* system = new CountedSystem();
  {
    Emitter3D emitter("fire.pu,fire.material", *system);
    EXPECT_EQ(system->starts, 1) << "started as made";
    EXPECT_EQ(system->readReferenceCount(), 2u);
    EXPECT_EQ(emitter.node(), system);
    EXPECT_EQ(emitter.name(), "fire.pu,fire.material");
    // 100 units exceed the wait of 50, yet a running emitter does not count them.
    EXPECT_FALSE(emitter.isFinished(100.0f)) << "running";

    system->live = 3;
    // Only the difference matters, so stops recorded earlier do not disturb the check.
    const int stops = system->stops;
    emitter.stop();
    EXPECT_EQ(system->stops, stops + 1);
    EXPECT_FALSE(emitter.isFinished(30.0f));
    system->live = 0;
    EXPECT_FALSE(emitter.isFinished(30.0f));
    system->live = 1;
    // Clears the 30 units gathered just before; if they were kept, the next call would reach 60
    // and finish too early.
    EXPECT_FALSE(emitter.isFinished(30.0f)) << "a live particle starts the count again";
    EXPECT_EQ(emitter.idleTime(), 0.0f);
    system->live = 0;
    EXPECT_FALSE(emitter.isFinished(30.0f));
    EXPECT_FALSE(emitter.isFinished(19.0f));
    // 30 + 19 leaves the wait at 49, and one more unit makes it exactly 50, so the limit itself
    // already counts as finished.
    EXPECT_TRUE(emitter.isFinished(1.0f)) << "50 units without a particle";
    // -1 marks that no wait is going on, unlike 0, which is a wait that has just begun.
    EXPECT_EQ(emitter.idleTime(), -1.0f);

    // A start during the wait makes it run again.
    emitter.stop();
    EXPECT_FALSE(emitter.isFinished(40.0f));
    emitter.start(5);
    EXPECT_EQ(system->starts, 2);
    EXPECT_EQ(emitter.idleTime(), -1.0f);
    // 40 + 40 would be past the limit if the start had left the wait running.
    EXPECT_FALSE(emitter.isFinished(40.0f));
  }
  EXPECT_EQ(system->readReferenceCount(), 1u);
  system->dropReference();
}

TEST_F(MapEmitters, ASpriteTrailDropsAtItsSpacingFromTheFirstPosition)
{
  SpriteEmitter trail = spriteEmitter("dust.json", R"({"tile-name": "dust.png", "start-opacity": 1})");
  ASSERT_NE(trail.spec(), nullptr);
  EXPECT_EQ(trail.name(), "dust.json");
  EXPECT_EQ(trail.node(), nullptr);
  EXPECT_EQ(trail.entity(), 7u);
  trail.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  EXPECT_TRUE(droppedRows("dust.json").empty()) << "the first position is only recorded";
  trail.moveTo({0.0f, 0.25f, 0.0f}, {0.0f, 1.0f});
  // At 0.08, 0.16 and 0.24 along the path.
  const float h = mod->hexSize().height;
  // The next drop would be due at 0.32, beyond the 0.25 reached, so there are exactly three.
  EXPECT_THAT(droppedRows("dust.json"),
              ElementsAre(std::nearbyint(h * 0.08f), std::nearbyint(h * 0.16f), std::nearbyint(h * 0.24f)));
  EXPECT_TRUE(trail.isRunning());
  EXPECT_FALSE(trail.isFinished(testing::kStepLength));
}

TEST_F(MapEmitters, TheRemainderCarriesOverToTheNextMove)
{
  SpriteEmitter trail = spriteEmitter("wide.json", R"({"tile-name": "dust.png", "start-opacity": 1,
    "emit-distance": 1})");
  const float h = mod->hexSize().height;
  trail.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  // Drops at 1, 2 and 3 and carries 0.5. The move to 3.9 raises that to 0.9, still short of a
  // spacing, and the one to 4.1 passes 4 and leaves 0.1.
  trail.moveTo({0.0f, 3.5f, 0.0f}, {0.0f, 1.0f});
  trail.moveTo({0.0f, 3.9f, 0.0f}, {0.0f, 1.0f});
  EXPECT_THAT(droppedRows("wide.json"), ElementsAre(h, 2 * h, 3 * h));
  trail.moveTo({0.0f, 4.1f, 0.0f}, {0.0f, 1.0f});
  EXPECT_THAT(droppedRows("wide.json"), ElementsAre(h, 2 * h, 3 * h, 4 * h));
  // A turn: the next sprite lies one spacing from the last drop, toward the new position.
  trail.moveTo({1.0f, 4.0f, 0.0f}, {1.0f, 0.0f});
  // The last drop is at (0, 4) and the new position at (1, 4), exactly one spacing away, so one
  // more sprite falls there.
  ASSERT_EQ(particles->liveParticles("wide.json").size(), 5u);
  const engine::Sprite& turned = *particles->liveParticles("wide.json").back().second;
  EXPECT_EQ(turned.readPosition().x, std::nearbyint(mod->hexSize().width));
  EXPECT_EQ(turned.readPosition().y, 4 * h);
}

TEST_F(MapEmitters, ATrailEndsWhenItsEntityStandsStillAndStartsAfresh)
{
  SpriteEmitter trail = spriteEmitter("dust.json", R"({"tile-name": "dust.png", "start-opacity": 1})");
  trail.moveTo({1.0f, 1.0f, 0.0f}, {0.0f, 1.0f});
  trail.moveTo({1.0f, 1.1f, 0.0f}, {0.0f, 1.0f});
  EXPECT_TRUE(trail.isRunning());
  // The same position again, a move of length zero, is what ends the trail.
  trail.moveTo({1.0f, 1.1f, 0.0f}, {0.0f, 1.0f});
  EXPECT_FALSE(trail.isRunning());
  EXPECT_TRUE(trail.isFinished(testing::kStepLength));

  // Besides taking the new entity, a start forgets the old position. Otherwise the jump from (1,
  // 1.1) to (5, 5), about 5.6 long, would drop some 70 sprites at a spacing of 0.08.
  trail.start(12);
  EXPECT_EQ(trail.entity(), 12u);
  EXPECT_TRUE(trail.isRunning());
  const std::size_t dropped = particles->liveParticles("dust.json").size();
  trail.moveTo({5.0f, 5.0f, 0.0f}, {0.0f, 1.0f});
  EXPECT_EQ(particles->liveParticles("dust.json").size(), dropped) << "a new first position";
  trail.moveTo({5.0f, 5.2f, 0.0f}, {0.0f, 1.0f});
  // 0.2 holds two spacings of 0.08, with 0.04 left over.
  EXPECT_EQ(particles->liveParticles("dust.json").size(), dropped + 2);
  trail.stop();
  EXPECT_TRUE(trail.isFinished(testing::kStepLength));
}

TEST_F(MapEmitters, ATrailWithoutSpecOrWithoutUsableSpacingDropsNothingAndStillEnds)
{
  // No such file was written, so the emitter has no spec; it must still accept moves and stop
  // normally.
  SpriteEmitter missing(*particles, nullptr, named("absent.json"), 1);
  EXPECT_EQ(missing.spec(), nullptr);
  missing.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  missing.moveTo({0.0f, 5.0f, 0.0f}, {0.0f, 1.0f});
  EXPECT_TRUE(particles->liveParticles("absent.json").empty());
  EXPECT_TRUE(missing.isRunning());
  missing.stop();
  EXPECT_TRUE(missing.isFinished(testing::kStepLength));

  // Stepping by zero or by a negative distance would never reach the end of a move, so such
  // spacings must drop nothing.
  for (const char* distance : {"0", "-0.5"})
  {
    SCOPED_TRACE(distance);
    // The distance is part of the name, so each case reads its own file and counts its own
    // sprites.
    const std::string name = std::string("spacing") + distance + ".json";
    SpriteEmitter flat =
        spriteEmitter(name, std::string(R"({"tile-name": "dust.png", "emit-distance": )") + distance + "}");
    flat.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
    flat.moveTo({0.0f, 5.0f, 0.0f}, {0.0f, 1.0f});
    EXPECT_TRUE(particles->liveParticles(name).empty());
  }

  // A tiny spacing against a long jump drops a bounded number and goes on from the new place.
  SpriteEmitter fine = spriteEmitter("fine.json", R"({"tile-name": "dust.png", "emit-distance": 0.001})");
  fine.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  fine.moveTo({0.0f, 1000.0f, 0.0f}, {0.0f, 1.0f});
  // 1000 / 0.001 would make a million sprites; a single move is cut off at 256.
  EXPECT_EQ(particles->liveParticles("fine.json").size(), 256u);
  fine.moveTo({0.0f, 1000.01f, 0.0f}, {0.0f, 1.0f});
  // The short move of 0.01 holds about ten spacings, giving some 266. The check is a range because
  // floats near 1000 are about 0.00006 apart, which blurs the exact count.
  EXPECT_GT(particles->liveParticles("fine.json").size(), 260u) << "the trail goes on from the new place";
  EXPECT_LT(particles->liveParticles("fine.json").size(), 270u);
  // A spacing lost in the distance already travelled drops nothing more and does not hang.
  SpriteEmitter lost = spriteEmitter("lost.json", R"({"tile-name": "dust.png", "emit-distance": 1e-9})");
  lost.moveTo({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f});
  lost.moveTo({0.0f, 1000.0f, 0.0f}, {0.0f, 1.0f});
  lost.moveTo({0.0f, 1000.5f, 0.0f}, {0.0f, 1.0f});
  // Added to a float near 1000, 1e-9 changes nothing, so a loop that waits for progress would not
  // end. The bound is two moves of at most 256 sprites.
  EXPECT_LE(particles->liveParticles("lost.json").size(), 512u);
}

} // namespace
} // namespace art
