// The sprites that sprite trails leave on the map: settings read once from data/emitters/, particles
// placed on the map's projection, turned along the path and scattered by the random source, faded
// per step, and recycled through the spare lists.
#include "game/art/SpriteEmitterParticles.h"
#include "engine/foundation/Matrix4F.h"
#include "game/art/SpriteParticleSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/support/LogLines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

namespace art
{
namespace
{

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Equal texts give the same pointer, so names can be compared by address.
const z2d::utils::InternedString* named(const std::string& text)
{
  return z2d::utils::InternedString::internString(text);
}

// Gives each test a sheet with two tiles, a two-frame animation and a particle store whose random
// draws the test scripts.
class SpriteParticles : public testing::EffectArtRig
{
protected:
  // The sheet and animation files are written before buildArt and loadSheet use them, and the
  // particles come last because they are built on the resulting art.
  void SetUp() override
  {
    EffectArtRig::SetUp();
    writeSheet("trail.plist", {"dust.png", "track.png"});
    writeAnimation("puff/", 2);
    buildArt(R"("puff/": 2)");
    frameCache().loadSheet("trail.plist");
    // The random source takes from the front of draws and returns 0 once the queue is empty. It
    // looks at the member on each call, so a test may fill draws at any time after SetUp.
    particles.emplace(*mod, *layer, art->frames, art->frameSets,
                      [this]
                      {
                        if (draws.empty())
                        {
                          return 0u;
                        }
                        const uint32_t next = draws.front();
                        draws.pop_front();
                        return next;
                      });
  }
  void TearDown() override
  {
    // The particles were built on the rig's mod, layer and art, so they go before the rig is torn
    // down.
    particles.reset();
    EffectArtRig::TearDown();
  }
  // Use a new name for each text: settings once read are kept, and a second call with the same
  // name would return the first ones. A failed read is reported but null is still returned, since
  // a fatal assertion cannot be used in a function that returns a value.
  const SpriteParticleSpec* spec(const std::string& name, const std::string& text)
  {
    bundle->write("data/emitters/" + name, text);
    const SpriteParticleSpec* read = particles->emitterSpec(named(name));
    EXPECT_NE(read, nullptr) << name;
    return read;
  }
  // Maps the anchor and a point (dx, dy) away from it into the parent and subtracts, so the
  // sprite's position cancels out and only its turning and scaling remain.
  static engine::Vector2F drawnOffset(const engine::Sprite& sprite, float dx, float dy)
  {
    const engine::Vector2F a = sprite.readAnchorInPoints();
    const engine::Matrix4F& m = sprite.readLocalToParentMatrix();
    const engine::Vector2F at = engine::Matrix4F::mapPoint2D(a, m);
    const engine::Vector2F moved = engine::Matrix4F::mapPoint2D(engine::Vector2F(a.x + dx, a.y + dy), m);
    return engine::Vector2F(moved.x - at.x, moved.y - at.y);
  }

  std::deque<uint32_t> draws;
  std::optional<SpriteEmitterParticles> particles;
};

TEST_F(SpriteParticles, SpecsAreReadOnceAndMissingOnesAreAskedForAgain)
{
  testsupport::LogLines log;
  EXPECT_EQ(particles->emitterSpec(named("later.json")), nullptr);
  EXPECT_EQ(particles->emitterSpec(named("later.json")), nullptr);
  // Two requests, two warnings: a miss is not remembered, which is what lets the file written next
  // be found under the same name.
  EXPECT_THAT(log.warnings(), ElementsAre("SpriteEmitterParticles: cannot find data/emitters/later.json",
                                          "SpriteEmitterParticles: cannot find data/emitters/later.json"));

  const SpriteParticleSpec* later = spec("later.json", R"({"tile-name": "dust.png", "emit-distance": 0.5})");
  ASSERT_NE(later, nullptr);
  EXPECT_EQ(later->emitDistance(), 0.5f);
  EXPECT_EQ(later->name(), named("later.json"));
  // Kept: a changed file is not read again.
  bundle->write("data/emitters/later.json", R"({"emit-distance": 2})");
  // The same pointer and the old distance of 0.5 show that the rewritten file was not consulted.
  EXPECT_EQ(particles->emitterSpec(named("later.json")), later);
  EXPECT_EQ(later->emitDistance(), 0.5f);

  bundle->write("data/emitters/broken.json", R"({"tile-name": )");
  EXPECT_EQ(particles->emitterSpec(named("broken.json")), nullptr);
  EXPECT_THAT(log.warnings().back(), HasSubstr("SpriteEmitterParticles: Error parsing"));
  // This parses as JSON, but the top level is an array, so it fails at a later check with its own
  // message.
  bundle->write("data/emitters/list.json", R"([{"tile-name": "dust.png"}])");
  EXPECT_EQ(particles->emitterSpec(named("list.json")), nullptr);
  EXPECT_EQ(log.warnings().back(), "SpriteEmitterParticles: data/emitters/list.json is not an object");
  EXPECT_EQ(particles->emitterSpec(nullptr), nullptr);
}

TEST_F(SpriteParticles, ANameThatLeadsOutOfTheEmitterFolderIsRefused)
{
  // This file exists, and both relative names below lead to it from data/emitters/, so they are
  // refused for their path and not because nothing is there.
  bundle->write("data/secret.json", R"({"tile-name": "dust.png"})");
  bundle->write("data/emitters/ok.json", R"({"tile-name": "dust.png"})");
  testsupport::LogLines log;
  for (const char* name : {"../secret.json", "/etc/hostname", "a/../../secret.json"})
  {
    SCOPED_TRACE(name);
    EXPECT_EQ(particles->emitterSpec(named(name)), nullptr);
    EXPECT_THAT(log.warnings().back(), HasSubstr("it must stay inside its folder"));
  }
  // A plain name in the same folder still works.
  EXPECT_NE(particles->emitterSpec(named("ok.json")), nullptr);
}

TEST_F(SpriteParticles, AParticleLiesOnTheMapProjectionPointingAlongThePath)
{
  const SpriteParticleSpec* dust = spec("dust.json", R"({"tile-name": "dust.png", "start-opacity": 0.75})");
  const engine::Extent2F cell = mod->hexSize();
  // The map's height coordinate is drawn by adding sine * z to y. Vertical lengths on a sprite are
  // shortened by flat, the cosine of the same angle.
  const float sine = mod->hexSideAngleSine();
  const float flat = std::cos(mod->hexSideAngle());
  struct Case
  {
    engine::Vector3F position;
    engine::Vector2F direction;
    // Where the sprite's point 10 above its anchor is drawn, relative to the anchor.
    float upX, upY;
  };
  // The lower side of the picture leads along the path. Flattening follows the turn, so the point
  // 10 above the anchor keeps its full length of 10 when a quarter turn lays it sideways, but is
  // drawn at 10 * flat when it stays vertical.
  const Case cases[] = {
      {{1.5f, 2.25f, 0.0f}, {0.0f, 1.0f}, 0.0f, -10.0f * flat}, // heading up the map: turned half round
      {{0.3f, 0.7f, 1.0f}, {1.0f, 0.0f}, -10.0f, 0.0f},         // heading right: a quarter turn
      {{-2.0f, 4.0f, 0.5f}, {0.0f, -1.0f}, 0.0f, 10.0f * flat}, // heading down: unturned
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.position.x);
    particles->emit(c.position, c.direction, dust);
    const engine::Sprite& sprite = *particles->liveParticles("dust.json").back().second;
    // Positions are rounded to whole points after the cell size is applied.
    EXPECT_EQ(sprite.readPosition().x, std::nearbyint(cell.width * c.position.x));
    EXPECT_EQ(sprite.readPosition().y, std::nearbyint(cell.height * (sine * c.position.z + c.position.y)));
    // 0.75 * 255 is 191.25, rounded to 191; the particle itself keeps the exact 0.75, as checked
    // after the loop.
    EXPECT_EQ(sprite.readOpacity(), 191);
    EXPECT_EQ(sprite.readParent(), layer);
    const engine::Vector2F up = drawnOffset(sprite, 0.0f, 10.0f);
    EXPECT_NEAR(up.x, c.upX, 1e-3);
    EXPECT_NEAR(up.y, c.upY, 1e-3);
  }
  EXPECT_EQ(particles->liveParticles("dust.json").size(), 3u);
  EXPECT_EQ(particles->liveParticles("dust.json").front().first, 0.75f);
}

TEST_F(SpriteParticles, ScatterTakesTwoDrawsXFirstWithinTheSpecsRadius)
{
  const SpriteParticleSpec* spread = spec("spread.json", R"({"tile-name": "dust.png",
    "initial-position-randomness": 0.5})");
  const engine::Extent2F cell = mod->hexSize();
  // A draw counts as a fraction of 2147483648, so this is the largest one and stays just below 1.
  constexpr uint32_t kTop = 0x7FFFFFFFu;
  struct Case
  {
    uint32_t u1, u2;
    float dx, dy;
  };
  // x offset (2u1 - 1) R in [-R, R), y offset (u2 - 1) R in [-R, 0).
  const Case cases[] = {{0, 0, -0.5f, -0.5f},
                        {1u << 30, kTop, 0.0f, -0.5f / 2147483648.0f},
                        {kTop, 1u << 30, 0.5f - 1.0f / 2147483648.0f, -0.25f}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.u1);
    // Exactly two draws are queued, and the check for an empty queue proves that both were taken.
    draws = {c.u1, c.u2};
    particles->emit({4.0f, 6.0f, 0.0f}, {0.0f, 1.0f}, spread);
    EXPECT_TRUE(draws.empty());
    const engine::Sprite& sprite = *particles->liveParticles("spread.json").back().second;
    // The offset is in map units and is added before scaling by the cell.
    EXPECT_EQ(sprite.readPosition().x, std::nearbyint(cell.width * (4.0f + c.dx)));
    EXPECT_EQ(sprite.readPosition().y, std::nearbyint(cell.height * (6.0f + c.dy)));
  }
  // Without scatter no draw is taken.
  const SpriteParticleSpec* exact = spec("exact.json", R"({"tile-name": "dust.png"})");
  // Both draws must be left over, so a spec without scatter does not advance the random sequence.
  draws = {7, 7};
  particles->emit({1.0f, 1.0f, 0.0f}, {0.0f, 1.0f}, exact);
  EXPECT_EQ(draws.size(), 2u);
}

TEST_F(SpriteParticles, ParticlesFadePerStepAndBecomeSpareAtZero)
{
  struct Case
  {
    const char* text;
    float opacity;
    uint8_t byte;
    bool live;
  };
  // One update(1.0f) applies a tenth of delta-opacity. The first case goes from 1 to 1 - 0.5 =
  // 0.5, drawn as 128. The second would reach -0.5, so it ends at zero and leaves the live list.
  // The last rises to 1.3, which is stored as it is while the drawn byte stops at 255.
  const Case cases[] = {
      {R"({"tile-name": "dust.png", "start-opacity": 1, "delta-opacity": -5})", 0.5f, 128, true},
      {R"({"tile-name": "dust.png", "start-opacity": 0.5, "delta-opacity": -10})", 0.0f, 0, false},
      {R"({"tile-name": "dust.png", "start-opacity": 0.5})", 0.5f, 128, true},
      {R"({"tile-name": "dust.png", "start-opacity": 0.9, "delta-opacity": 4})", 1.3f, 255, true},
  };
  int k = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.text);
    // A fresh name per case, since settings are kept by name.
    const std::string name = "fade" + std::to_string(k++) + ".json";
    particles->emit({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, spec(name, c.text));
    // Taken before the update, because a finished particle leaves the live list. The sprite lives
    // on as a spare, so it can still be read.
    engine::Sprite* sprite = particles->liveParticles(name).front().second;
    particles->update(1.0f);
    EXPECT_EQ(sprite->readOpacity(), c.byte);
    if (c.live)
    {
      ASSERT_EQ(particles->liveParticles(name).size(), 1u);
      EXPECT_FLOAT_EQ(particles->liveParticles(name).front().first, c.opacity);
      EXPECT_TRUE(particles->spareSprites(name).empty());
    }
    else
    {
      EXPECT_TRUE(particles->liveParticles(name).empty());
      EXPECT_THAT(particles->spareSprites(name), ElementsAre(sprite));
    }
  }
}

TEST_F(SpriteParticles, ClearedSpritesAreReusedLastOneFirst)
{
  const SpriteParticleSpec* dust = spec("dust.json", R"({"tile-name": "dust.png", "start-opacity": 1})");
  for (int i = 0; i < 3; ++i)
  {
    particles->emit({static_cast<float>(i), 0.0f, 0.0f}, {0.0f, 1.0f}, dust);
  }
  // The pointers are copied in order of creation, as clear() empties the live list.
  std::vector<engine::Sprite*> made;
  for (const auto& particle : particles->liveParticles("dust.json"))
  {
    made.push_back(particle.second);
  }
  // Spare sprites stay children of the layer, hidden by opacity 0, so reuse leaves this count
  // unchanged.
  const std::size_t children = layer->readChildren().size();
  particles->clear();
  EXPECT_TRUE(particles->liveParticles("dust.json").empty());
  for (engine::Sprite* sprite : made)
  {
    EXPECT_EQ(sprite->readOpacity(), 0);
  }
  particles->emit({9.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, dust);
  particles->emit({9.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, dust);
  ASSERT_EQ(particles->liveParticles("dust.json").size(), 2u);
  // Spares are taken from the end: after clearing sprites 0, 1 and 2, the next two particles get 2
  // and then 1.
  EXPECT_EQ(particles->liveParticles("dust.json")[0].second, made[2]);
  EXPECT_EQ(particles->liveParticles("dust.json")[1].second, made[1]);
  // Reuse must restore the start opacity, or the sprite would stay invisible.
  EXPECT_EQ(made[2]->readOpacity(), 255);
  EXPECT_EQ(layer->readChildren().size(), children) << "no new sprite";
}

TEST_F(SpriteParticles, TheFirstFrameOfTheAnimationServesWithoutATileAndMissingArtPlacesNothing)
{
  const SpriteParticleSpec* puff = spec("puff.json", R"({"anim-name": "puff/", "start-opacity": 1})");
  particles->emit({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, puff);
  ASSERT_EQ(particles->liveParticles("puff.json").size(), 1u);
  // Textures are compared, which ties the sprite to frame 0 of the animation.
  EXPECT_EQ(particles->liveParticles("puff.json")[0].second->readFrame()->readTexture(),
            art->frameSets.frameSet("puff/")->frameAt(0)->readTexture());

  testsupport::LogLines log;
  particles->emit({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, spec("gone.json", R"({"tile-name": "gone.png"})"));
  particles->emit({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, spec("noanim.json", R"({"anim-name": "nothing/"})"));
  particles->emit({0.0f, 0.0f, 0.0f}, {0.0f, 1.0f}, nullptr);
  EXPECT_TRUE(particles->liveParticles("gone.json").empty());
  EXPECT_TRUE(particles->liveParticles("noanim.json").empty());
  // Only the missing tile is logged; a missing animation and a null spec place nothing without a
  // warning.
  EXPECT_THAT(log.warnings(), ElementsAre("Missing frame: gone.png"));
}

// Settings files cut at every length and mutated: each is refused with a log line or read into settings
// whose values are usable; nothing crashes.
TEST_F(SpriteParticles, CutAndMutatedSpecFilesAreRefusedOrReadWhole)
{
  const std::string valid = R"({"tile-name": "dust.png", "anim-name": "puff/", "start-opacity": 0.8,
    "delta-opacity": -1.5, "emit-distance": 0.1, "initial-position-randomness": 0.05})";
  std::vector<std::string> inputs;
  // Takes the prefixes from the empty text up to one character short of the whole, so each lacks
  // the closing brace.
  for (std::size_t n = 0; n < valid.size(); ++n)
  {
    inputs.push_back(valid.substr(0, n));
  }
  // The fixed seed repeats the same inputs on each run, so a failure can be reproduced.
  std::mt19937 random(20261215);
  // Structural characters of JSON, plus a zero byte and a byte that never occurs in UTF-8.
  static const char special[] = {'{', '}', '[', ']', '"', ':', ',', '-', 'e', '9', '\0', '\xff'};
  for (int i = 0; i < 1500; ++i)
  {
    std::string text = valid;
    switch (random() % 4)
    {
    case 0:
      // Flips a single bit.
      text[random() % text.size()] ^= static_cast<char>(1u << (random() % 8));
      break;
    case 1:
      text[random() % text.size()] = special[random() % sizeof special];
      break;
    case 2:
    {
      // A number set to an extreme.
      static const char* extremes[] = {"0", "-1", "1e308", "-1e308", "4294967295", "1e-320"};
      // text is still an unchanged copy here, so the search succeeds. If the start opacity in
      // valid is edited, this literal must follow, or replace() would throw.
      const std::size_t at = text.find("0.8");
      text.replace(at, 3, extremes[random() % 6]);
      break;
    }
    default:
      // Puts 1 to 200 opening brackets in front, to try deep nesting that is never closed.
      text = std::string(1 + random() % 200, '[') + text;
      break;
    }
    inputs.push_back(text);
  }
  testsupport::LogLines log;
  int refused = 0;
  for (std::size_t i = 0; i < inputs.size(); ++i)
  {
    // The index keeps names unique, so no input is answered with settings kept from an earlier
    // one.
    const std::string name = "cut" + std::to_string(i) + ".json";
    bundle->write("data/emitters/" + name, inputs[i]);
    // Counted before the read, so that a refusal can be shown to have added a warning of its own.
    const std::size_t before = log.warnings().size();
    const SpriteParticleSpec* read = particles->emitterSpec(named(name));
    if (read == nullptr)
    {
      ++refused;
      EXPECT_GT(log.warnings().size(), before) << "refused silently: " << inputs[i];
      continue;
    }
    // Read settings place and fades a particle without harm.
    particles->emit({1.0f, 1.0f, 0.0f}, {1.0f, 0.0f}, read);
    particles->update(0.16666667f);
  }
  // Guards against a reader that accepts everything, which would leave the check for a warning
  // unused.
  EXPECT_GT(refused, 0);
  // Clears what is left from all accepted inputs together, including particles with extreme
  // opacities.
  particles->clear();
}

} // namespace
} // namespace art
