// The quads of the drawable 2D system: corners turned by the rotation, colour bytes, texture
// coordinates, position types, the description, no command without living particles, and the
// buffers kept or grown when the total changes.
#include "engine/particles/ParticleSystemQuad.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ParticleTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

namespace be = engine::backend;
using engine::Color4F;
using engine::ColourTexQuad;
using engine::Vector2F;
using particletest::Held;
using particletest::PlantedSystem;

// Corners in the order bottom-left, bottom-right, top-left, top-right.
std::vector<float> cornersOf(const ColourTexQuad& q)
{
  return {q.bottomLeft.x, q.bottomLeft.y, q.bottomRight.x, q.bottomRight.y,
          q.topLeft.x,    q.topLeft.y,    q.topRight.x,    q.topRight.y};
}

// The size check stops this helper before it could read past the shorter list, but it does not
// stop the calling test. The small tolerance absorbs the rounding of the rotation.
void expectNear(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
{
  ASSERT_EQ(actual.size(), expected.size()) << what;
  for (std::size_t i = 0; i < actual.size(); ++i)
    EXPECT_NEAR(actual[i], expected[i], 1e-4f) << what << " element " << i;
}

class ParticleQuads : public particletest::ParticleDirectorFixture
{
protected:
  // Makes an opaque white RGBA texture, four bytes a texel, so 64 x 32 takes 8192 bytes. The
  // premultiplied flag is only passed on: white at full alpha has the same bytes either way.
  engine::Texture2D* texture(std::int32_t width, std::int32_t height, bool premultiplied = false)
  {
    std::vector<unsigned char> texels(static_cast<std::size_t>(width * height * 4), 255);
    auto* made = new engine::Texture2D;
    EXPECT_TRUE(made->prepareFromData(texels.data(), static_cast<std::int32_t>(texels.size()),
                                      be::PixelFormat::RGBA8888, be::PixelFormat::RGBA8888, width, height, {},
                                      premultiplied));
    // Leaves the creating reference to the release pool, so a test can pass the pointer on without
    // releasing it.
    made->deferRelease();
    return made;
  }

  // One particle of the given size, rotation and colour at the given drawing position, Grouped so
  // that the position is drawn as it stands.
  static void plant(PlantedSystem* system, Vector2F at, float size, float rotation, Color4F colour)
  {
    system->assignPositionType(engine::ParticleSystem::PositionType::Grouped);
    // Long enough for the particle to outlive the short steps the tests take afterwards.
    system->assignLife(10.0f);
    system->emit(1);
    engine::ParticleAttributeArrays& p = system->arrays();
    // The particle just emitted is the last living one, so a second call writes to index 1 and
    // leaves the first particle alone.
    const std::int32_t i = system->readParticleCount() - 1;
    p.x[i] = at.x;
    p.y[i] = at.y;
    p.size[i] = size;
    p.rotation[i] = rotation;
    p.red[i] = colour.r;
    p.green[i] = colour.g;
    p.blue[i] = colour.b;
    p.alpha[i] = colour.a;
    // The values were written straight into the arrays, past any step, so the quads have to be
    // rebuilt before a test reads them.
    system->refreshQuads();
  }
};

TEST_F(ParticleQuads, CornersSitAroundTheParticleAndTurnClockwise)
{
  struct Case
  {
    float rotation;
    std::vector<float> corners;
  };
  // Each corner is its turned offset of 5 plus the centre (5, 5). At 90 degrees the bottom-left
  // offset (-5, 5) gives (0, 10); at 180 degrees it is (5, 5) and gives (10, 10).
  const Case cases[] = {
      {0.0f, {0, 0, 10, 0, 0, 10, 10, 10}},
      // 90 degrees clockwise: bottom-left (-5, -5) goes to (-5, 5).
      {90.0f, {0, 10, 0, 0, 10, 10, 10, 0}},
      {180.0f, {10, 10, 0, 10, 10, 0, 0, 0}},
  };
  for (const Case& c : cases)
  {
    Held<PlantedSystem> system(3);
    plant(system, Vector2F(5, 5), 10.0f, c.rotation, Color4F(1, 1, 1, 1));
    expectNear(cornersOf(system->readQuads()[0]), c.corners, "corners");
    EXPECT_EQ(system->readQuads()[0].topLeft.z, 0.0f);
  }
}

TEST_F(ParticleQuads, ColoursBecomeTruncatedBytesTintedByAlphaWhenAsked)
{
  struct Case
  {
    Color4F colour;
    bool tint;
    std::vector<int> bytes;
  };
  // Bytes are cut, not rounded: 0.5 x 255 = 127.5 becomes 127. With tinting, green is 0.5 x 0.5 x
  // 255 = 63.75, so 63, while alpha itself is not multiplied again.
  const Case cases[] = {
      {{1.0f, 0.5f, 0.0f, 0.5f}, true, {127, 63, 0, 127}},
      {{1.0f, 0.5f, 0.0f, 0.5f}, false, {255, 127, 0, 127}},
      // A channel that ran a little past either end on its last step stays at that end.
      {{1.02f, -0.01f, 0.2f, -0.004f}, false, {255, 0, 51, 0}},
  };
  for (const Case& c : cases)
  {
    Held<PlantedSystem> system(2);
    // Has to come before plant, which writes the colour bytes when it refreshes the quads.
    system->assignOpacityTintsColour(c.tint);
    plant(system, Vector2F(0, 0), 2.0f, 0.0f, c.colour);
    const ColourTexQuad& q = system->readQuads()[0];
    for (const engine::ColourTexVertex* v : {&q.topLeft, &q.bottomLeft, &q.topRight, &q.bottomRight})
      EXPECT_EQ((std::vector<int>{v->r, v->g, v->b, v->a}), c.bytes);
  }
}

TEST_F(ParticleQuads, TextureCoordinatesCoverTheTextureTopDownInEveryQuad)
{
  Held<PlantedSystem> system(4);
  system->assignTexture(texture(64, 32));
  // No particle is alive yet, so this shows that assigning the texture fills the coordinates of
  // every slot up to the capacity, not only of the living ones.
  for (std::int32_t i = 0; i < system->readQuadCapacity(); ++i)
  {
    const ColourTexQuad& q = system->readQuads()[i];
    expectNear({q.topLeft.u, q.topLeft.v, q.bottomLeft.u, q.bottomLeft.v, q.topRight.u, q.topRight.v,
                q.bottomRight.u, q.bottomRight.v},
               {0, 0, 0, 1, 1, 0, 1, 1}, "whole texture");
  }
  // In texels of the 64 x 32 texture: u runs from 16/64 = 0.25 to 48/64 = 0.75 and v from 8/32 =
  // 0.25 to 24/32 = 0.75.
  system->assignTextureRect(engine::Box2F(16, 8, 32, 16));
  // The last slot, to show that the new rectangle reaches the end of the buffer.
  const ColourTexQuad& q = system->readQuads()[3];
  expectNear({q.topLeft.u, q.topLeft.v, q.bottomRight.u, q.bottomRight.v}, {0.25f, 0.25f, 0.75f, 0.75f},
             "part");
  // Steps write positions and colours only.
  plant(system, Vector2F(0, 0), 2.0f, 0.0f, Color4F(1, 1, 1, 1));
  system->stepFrame(0.1f);
  expectNear({system->readQuads()[0].topRight.u, system->readQuads()[0].topRight.v}, {0.75f, 0.25f}, "kept");
}

TEST_F(ParticleQuads, TheBlendFollowsTheTexturesAlpha)
{
  Held<PlantedSystem> straight(2);
  straight->assignTexture(texture(4, 4, false));
  EXPECT_EQ(straight->readBlend().source, be::BlendFactor::SourceAlpha);
  EXPECT_FALSE(straight->isOpacityTintingColour());
  Held<PlantedSystem> premultiplied(2);
  // Premultiplied texels already carry their alpha, so the source factor becomes One and the
  // particle colour has to be multiplied by its own opacity instead.
  premultiplied->assignTexture(texture(4, 4, true));
  EXPECT_EQ(premultiplied->readBlend().source, be::BlendFactor::One);
  EXPECT_TRUE(premultiplied->isOpacityTintingColour());
  premultiplied->assignBlendAdditive(true);
  EXPECT_TRUE(premultiplied->isBlendAdditive());
  // Turning additive blending off picks the factors from the texture again: One for the
  // premultiplied one here, source alpha for the straight one below.
  premultiplied->assignBlendAdditive(false);
  EXPECT_EQ(premultiplied->readBlend().source, be::BlendFactor::One);
  straight->assignBlendAdditive(false);
  EXPECT_EQ(straight->readBlend().source, be::BlendFactor::SourceAlpha);
}

TEST_F(ParticleQuads, PositionTypesPlaceParticlesAgainstTheMovedNode)
{
  using PT = engine::ParticleSystem::PositionType;
  struct Case
  {
    PT type;
    Vector2F drawn; // the quad's centre after the node moved by (10, 4)
  };
  // Free and Relative particles stay where they were born; Grouped ones move with the node.
  const Case cases[] = {{PT::Free, {-10, -4}}, {PT::Relative, {-10, -4}}, {PT::Grouped, {0, 0}}};
  for (const Case& c : cases)
  {
    Held<engine::Node> parent;
    auto* system = new PlantedSystem(2);
    parent->attachChild(system);
    // The parent took its own reference when the system was attached, so the one from new is given
    // up here and the pointer stays valid as long as parent does.
    system->dropReference();
    system->assignPosition(Vector2F(20, 20));
    system->assignPositionType(c.type);
    system->assignLife(10.0f);
    system->assignStartSize(2.0f);
    system->assignEndSize(-1.0f);
    // Stops the system from adding particles of its own, so quad 0 belongs to the one emitted by
    // hand.
    system->haltEmission();
    system->emit(1);
    system->assignPosition(Vector2F(30, 24));
    // A step of no time moves and ages nothing but rebuilds the quads against the new node
    // position.
    system->stepFrame(0.0f);
    const ColourTexQuad& q = system->readQuads()[0];
    // The midpoint of two opposite corners is the centre whatever the particle's size.
    EXPECT_NEAR((q.bottomLeft.x + q.topRight.x) / 2, c.drawn.x, 1e-4f) << static_cast<int>(c.type);
    EXPECT_NEAR((q.bottomLeft.y + q.topRight.y) / 2, c.drawn.y, 1e-4f) << static_cast<int>(c.type);
  }
}

TEST_F(ParticleQuads, TheDescriptionShowsTheTotalNotTheLiving)
{
  Held<PlantedSystem> system(150);
  system->assignTag(7);
  system->assignLife(5.0f);
  system->emit(3);
  EXPECT_EQ(system->describe(), "<ParticleSystemQuad | Tag = 7, Total Particles = 150>");
}

TEST_F(ParticleQuads, OnlyLivingParticlesWithATextureMakeACommand)
{
  engine::Renderer* renderer = director->readRenderer();
  Held<PlantedSystem> system(4);
  system->assignTexture(texture(4, 4));
  system->emitDrawCommands(renderer, engine::Matrix4F(), 0);
  // A texture alone is not enough: with no living particle the command stays empty.
  EXPECT_EQ(system->readQuadCommand().triangles.vertexCount, 0u);

  Held<PlantedSystem> bare(4);
  plant(bare, Vector2F(0, 0), 2.0f, 0.0f, Color4F(1, 1, 1, 1));
  bare->emitDrawCommands(renderer, engine::Matrix4F(), 0);
  // The reverse case, one living particle without a texture.
  EXPECT_EQ(bare->readQuadCommand().triangles.vertexCount, 0u);

  plant(system, Vector2F(0, 0), 2.0f, 0.0f, Color4F(1, 1, 1, 1));
  plant(system, Vector2F(3, 0), 2.0f, 0.0f, Color4F(1, 1, 1, 1));
  system->emitDrawCommands(renderer, engine::Matrix4F(), 0);
  // Two quads of four vertices, and below two triangles of three indices for each quad.
  EXPECT_EQ(system->readQuadCommand().triangles.vertexCount, 8u);
  EXPECT_EQ(system->readQuadCommand().triangles.indexCount, 12u);
  // The command points into the system's own quad buffer instead of holding a copy, so that buffer
  // must stay in place until the queue has been drawn.
  EXPECT_EQ(system->readQuadCommand().triangles.vertices, &system->readQuads()[0].topLeft);
  // Drains the queue while both systems still exist, since a command left in it would point into
  // freed quads.
  renderer->drawQueuedCommands();
}

TEST_F(ParticleQuads, LoweringTheTotalKeepsTheBuffersAndRaisingItGrowsThem)
{
  Held<PlantedSystem> system(8);
  system->assignTexture(texture(16, 16));
  system->assignLife(2.0f);
  system->emit(3);
  // Kept to show by address that lowering the total does not reallocate.
  const ColourTexQuad* before = system->readQuads();
  system->assignTotalParticles(4);
  EXPECT_EQ(system->readTotalParticles(), 4);
  EXPECT_EQ(system->readAllocatedParticles(), 8);
  EXPECT_EQ(system->readQuadCapacity(), 8);
  EXPECT_EQ(system->readQuads(), before);
  // The rate is the total divided by the life: 4 / 2 s = 2 a second.
  EXPECT_FLOAT_EQ(system->readEmissionRate(), 2.0f);
  // Restarted: the living particles die at the next step.
  EXPECT_EQ(system->readParticles().timeToLive[0], 0.0f);

  // 20 is more than the 8 places allocated, so this time the arrays and the quads both grow.
  system->assignTotalParticles(20);
  EXPECT_EQ(system->readTotalParticles(), 20);
  EXPECT_EQ(system->readAllocatedParticles(), 20);
  EXPECT_EQ(system->readQuadCapacity(), 20);
  // Growing keeps the three particles in the arrays, although their time has already run out.
  EXPECT_EQ(system->readParticleCount(), 3);
  EXPECT_FLOAT_EQ(system->readEmissionRate(), 10.0f);
  // The last of the new slots has its texture coordinates too, although the texture was assigned
  // before the buffer grew.
  EXPECT_FLOAT_EQ(system->readQuads()[19].bottomRight.u, 1.0f);
  system->stepFrame(0.1f);
  // The step removes the three expired particles and emits 10 x 0.1 = 1 new one.
  EXPECT_EQ(system->readParticleCount(), 1);

  // Totals no single draw can hold are refused and change nothing.
  for (std::int32_t refused : {-1, engine::ParticleSystem::kMaxTotalParticles + 1})
  {
    system->assignTotalParticles(refused);
    EXPECT_EQ(system->readTotalParticles(), 20);
    EXPECT_EQ(system->readQuadCapacity(), 20);
  }
}

} // namespace
