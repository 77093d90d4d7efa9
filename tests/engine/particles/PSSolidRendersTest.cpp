// The box and sphere renderers of script techniques: box corners that stay parallel to the world
// axes whatever the particle's orientation, box texture coordinates, the sphere's template
// vertices and its transform, index counts for the live particles, the sphere's untouched blend,
// and copies that keep their texture and counts.
#include "engine/particles/PSSolidRenders.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRibbonTrail.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <numbers>
#include <vector>

namespace pssolid_test
{

using engine::PSParticle3D;
using engine::PSParticleSystem3D;
using engine::Vector3F;

// Compares each axis within 1e-5, because the expected points are exact while the built ones have
// been through float rotation and scaling.
void expectAt(const Vector3F& actual, const Vector3F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

// Gives each test one technique with room for four particles and an emitter that makes three. The
// spare slot lets a test tell counts taken from the live particles from counts taken from the
// quota: 108 box indices for three boxes, 144 for four.
class PSSolidRenders : public particletest::ParticleDirectorFixture
{
protected:
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    technique = PSParticleSystem3D::make();
    // The fixture holds its own reference for the whole test; TearDown gives it back.
    technique->addReference();
    technique->assignParticleQuota(4);
    technique->attachEmitter(scriptparticletest::TestEmitter::make(3, Vector3F(0, 0, 0), 100.0f));
  }
  void TearDown() override
  {
    // Released before the base TearDown, which drains the release pool and then takes the director
    // down.
    technique->dropReference();
    ParticleDirectorFixture::TearDown();
  }

  // Starts the technique with the renderer and makes its three particles.
  std::vector<PSParticle3D*> start(engine::PSRender* render)
  {
    // The renderer has to be in place before the start, and the step is what makes the emitter
    // produce its particles, so the returned list is filled only after all three calls. A test may
    // call this again with another renderer once it has stopped the system.
    technique->assignRenderer(render);
    technique->startSystem();
    technique->stepFrame(0.01f);
    return scriptparticletest::liveParticles(technique);
  }

  engine::Renderer* renderer() const { return engine::Director::singleton()->readRenderer(); }

  PSParticleSystem3D* technique = nullptr;
};

TEST_F(PSSolidRenders, BoxCornersStayAxisAlignedWhateverTheOrientation)
{
  auto* box = engine::PSParticle3DBoxRender::make("");
  std::vector<PSParticle3D*> particles = start(box);
  ASSERT_EQ(particles.size(), 3u);
  for (PSParticle3D* p : particles)
  {
    // Centre 1 with sizes 2, 4 and 6 gives extents of 1 ± 1, 1 ± 2 and 1 ± 3, so x runs 0 to 2, y
    // runs -1 to 3 and z runs -2 to 4. Three different sizes would expose swapped axes.
    p->position = Vector3F(1, 1, 1);
    p->width = 2.0f;
    p->height = 4.0f;
    p->depth = 6.0f;
    // A turn about a slanted axis would move the corners off these extremes if the builder applied
    // it.
    engine::Rotation4F::rotationAboutAxis(Vector3F(0, 1, 1), 0.7f, p->orientation);
  }
  // The template is laid out for the quota of four before the three live boxes are built, which is
  // why indices of a fourth box can be read further down.
  box->prepareBoxTemplate(technique->readParticleQuota());
  ASSERT_EQ(box->buildBoxes(technique, Vector3F(0, 0, 1)), 3u);
  const auto& vertices = box->readVertices();
  // Both start far outside the box on the wrong side, so the first corner replaces them.
  Vector3F low(1e9f, 1e9f, 1e9f);
  Vector3F high(-1e9f, -1e9f, -1e9f);
  for (int k = 0; k < 8; ++k)
  {
    const Vector3F& v = vertices[k].position;
    low = Vector3F(std::min(low.x, v.x), std::min(low.y, v.y), std::min(low.z, v.z));
    high = Vector3F(std::max(high.x, v.x), std::max(high.y, v.y), std::max(high.z, v.z));
    // Every corner is one of the box's extremes on each axis: the box is not turned.
    EXPECT_TRUE(v.x == 0.0f || v.x == 2.0f) << k;
    EXPECT_TRUE(v.y == -1.0f || v.y == 3.0f) << k;
    EXPECT_TRUE(v.z == -2.0f || v.z == 4.0f) << k;
  }
  // The check on each corner would also pass if all eight fell on one point; the minimum and
  // maximum prove that both ends of each axis are reached.
  expectAt(low, Vector3F(0, -1, -2));
  expectAt(high, Vector3F(2, 3, 4));
  // The second box's vertices follow the first's, and its indices point at them.
  expectAt(vertices[8].position, vertices[0].position);
  const auto& indices = box->readIndices();
  // Two triangles, 0-2-3 and 0-1-2, make the first face from four shared corners.
  EXPECT_EQ(std::vector<std::uint32_t>(indices.begin(), indices.begin() + 6),
            (std::vector<std::uint32_t>{0, 2, 3, 0, 1, 2}));
  // Each box takes 36 indices and 8 vertices. Entry 5 of the first box is 2, so the same entry of
  // the second is 8 + 2 = 10.
  EXPECT_EQ(indices[36 + 5], 8 + 2);
  // The last index of the fourth box, entry 143, starts from vertex 3 * 8 = 24. No live particle
  // uses that box, so this shows the template covers the quota.
  EXPECT_EQ(indices[36 * 3 + 35], 24 + 1);
}

TEST_F(PSSolidRenders, BoxTextureCoordinatesTurnWithTheSpin)
{
  auto* box = engine::PSParticle3DBoxRender::make("");
  std::vector<PSParticle3D*> particles = start(box);
  box->prepareBoxTemplate(technique->readParticleQuota());
  // No spin gives the plain coordinates, the baseline for the turned ones.
  particles[0]->textureSpin = 0.0f;
  box->buildBoxes(technique, Vector3F(0, 0, 1));
  const auto& v = box->readVertices();
  EXPECT_FLOAT_EQ(v[0].texCoord[0], 0.0f);
  EXPECT_FLOAT_EQ(v[0].texCoord[1], 0.75f);
  EXPECT_FLOAT_EQ(v[6].texCoord[0], 0.5f);
  EXPECT_FLOAT_EQ(v[6].texCoord[1], 1.0f);
  // A quarter turn about the back axis takes (u, v) to (-v, u).
  particles[0]->textureSpin = static_cast<float>(std::numbers::pi / 2);
  // The spin takes effect only when the boxes are built again. Corner 0 then goes from (0, 0.75)
  // to (-0.75, 0), compared with a tolerance because the float sine and cosine of a quarter turn
  // are not exact.
  box->buildBoxes(technique, Vector3F(0, 0, 1));
  EXPECT_NEAR(box->readVertices()[0].texCoord[0], -0.75f, 1e-5f);
  EXPECT_NEAR(box->readVertices()[0].texCoord[1], 0.0f, 1e-5f);
}

TEST_F(PSSolidRenders, SphereTemplateAndPlacement)
{
  auto* sphere = engine::PSSphereRender::make("");
  // 289 is a grid of 17 by 17 vertices, and 1632 is 6 * 16 * 17 indices.
  EXPECT_EQ(sphere->verticesPerSphere(), 289u);
  EXPECT_EQ(sphere->indicesPerSphere(), 1632u);
  std::vector<PSParticle3D*> particles = start(sphere);
  for (PSParticle3D* p : particles)
  {
    p->position = Vector3F(0, 0, 0);
    // Width 2 means radius 1, so with no offset or turn the built vertices equal the unit
    // template.
    p->width = 2.0f;
    p->orientation = engine::Rotation4F();
  }
  sphere->prepareSphereTemplate(technique->readParticleQuota());
  ASSERT_EQ(sphere->buildSpheres(technique, Vector3F(0, 0, 1)), 3u);
  // Finds a vertex by sphere, row k and column l, 17 columns to a row. It reads the vertices
  // afresh on each call, so it also serves after a rebuild.
  const auto at = [&](std::size_t sphereIndex, int k, int l)
  { return sphere->readVertices()[sphereIndex * 289 + static_cast<std::size_t>(k) * 17 + l].position; };
  expectAt(at(0, 0, 0), Vector3F(0, 1, 0));
  // Row 8 of 0 to 16 is the equator and column 4 is a quarter of the way round, which lands on +x;
  // row 0 is the pole at +y.
  expectAt(at(0, 8, 4), Vector3F(1, 0, 0));
  // Radius is half the width; the position moves the sphere; the orientation turns it.
  particles[1]->width = 6.0f;
  particles[1]->position = Vector3F(10, 0, 0);
  engine::Rotation4F::rotationAboutAxis(Vector3F(0, 0, 1), static_cast<float>(std::numbers::pi / 2),
                                        particles[1]->orientation);
  sphere->buildSpheres(technique, Vector3F(0, 0, 1));
  // The pole (0, 1, 0) is scaled by radius 3 to (0, 3, 0), turned a quarter about z to (-3, 0, 0),
  // then moved by 10 to (7, 0, 0). Moving before turning would give another point.
  expectAt(at(1, 0, 0), Vector3F(7, 0, 0));
  // The index template of the second sphere starts at its own vertices.
  EXPECT_EQ(sphere->readIndices()[1632], 289 + 17);
  EXPECT_EQ(sphere->readIndices()[1633], 289);
}

TEST_F(PSSolidRenders, DrawsIndexTheLiveParticlesAndOnlyTheBoxTakesTheBlend)
{
  auto* box = engine::PSParticle3DBoxRender::make("");
  start(box);
  technique->assignBlend({engine::backend::BlendFactor::One, engine::backend::BlendFactor::One});
  box->drawParticles(renderer(), engine::Matrix4F(), technique);
  // 3 live boxes * 36 indices; the unused fourth slot adds nothing.
  EXPECT_EQ(box->readDrawCommand().indexDrawCount, 108u);
  EXPECT_NE(box->drawOverrides.overrideBits & engine::RenderState::PipelineOverrides::blendFactorsBit, 0u);
  EXPECT_EQ(box->drawOverrides.destinationFactor, engine::backend::BlendFactor::One);

  // The technique is stopped so that start can run it again with the sphere renderer and three new
  // particles. Its One/One blend stays set, which gives the sphere's missing blend bit its
  // meaning.
  technique->stopSystem();
  auto* sphere = engine::PSSphereRender::make("");
  start(sphere);
  sphere->drawParticles(renderer(), engine::Matrix4F(), technique);
  EXPECT_EQ(sphere->readDrawCommand().indexDrawCount, 3u * 1632u);
  EXPECT_EQ(sphere->drawOverrides.overrideBits & engine::RenderState::PipelineOverrides::blendFactorsBit, 0u)
      << "spheres replace what lies behind them";

  // Nothing live: nothing drawn, no buffers made.
  PSParticleSystem3D* empty = PSParticleSystem3D::make();
  auto* idle = engine::PSSphereRender::make("");
  idle->drawParticles(renderer(), engine::Matrix4F(), empty);
  EXPECT_EQ(idle->readDrawCommand().readVertexBuffer(), nullptr);
}

// 226 spheres of 289 vertices fill 16-bit vertex numbers: the default quota of 500 must still give
// every live sphere indices into its own vertices.
TEST_F(PSSolidRenders, SpheresBeyondSixteenBitVertexNumbersIndexTheirOwnVertices)
{
  PSParticleSystem3D* many = PSParticleSystem3D::make();
  ASSERT_EQ(many->readParticleQuota(), 500u);
  // 300 live spheres lie past the 226 that fit in 16 bits (226 * 289 = 65314) and within the quota
  // of 500.
  many->attachEmitter(scriptparticletest::TestEmitter::make(300, Vector3F(0, 0, 0), 100.0f));
  auto* sphere = engine::PSSphereRender::make("");
  many->assignRenderer(sphere);
  many->startSystem();
  many->stepFrame(0.01f);
  ASSERT_EQ(many->readParticleStore().liveCount(), 300u);
  sphere->drawParticles(renderer(), engine::Matrix4F(), many);
  EXPECT_EQ(sphere->readDrawCommand().indexDrawCount, 300u * 1632u);
  EXPECT_EQ(sphere->readDrawCommand().indexWidth, engine::backend::IndexWidth::U32);
  const auto& indices = sphere->readIndices();
  ASSERT_GE(indices.size(), 300u * 1632u);
  // Sphere 299 starts at vertex 86411, so its first index is 86428; cut to 16 bits it would be
  // 20892, a vertex of another sphere.
  EXPECT_EQ(indices[299 * 1632], 299u * 289u + 17u);
  EXPECT_EQ(indices[299 * 1632 + 1], 299u * 289u);
  // The largest index is the last vertex of the last live sphere, 86699, so no index reaches past
  // the live vertices.
  EXPECT_EQ(*std::max_element(indices.begin(), indices.begin() + 300 * 1632), 300u * 289u - 1u);
}

// A script's quota can be anything up to 4294967295 (which "-1" used to wrap to): each renderer sizes
// its buffers by what it draws, the few particles that live, and a chain per particle the store can
// hold is drawn only where a particle has it.
TEST_F(PSSolidRenders, AQuotaBeyondTheStoreSizesBuffersByWhatIsDrawn)
{
  static constexpr std::uint64_t cap = PSParticleSystem3D::maxStoredParticles;
  // One row per renderer: a label for failure messages, a maker, and a check that runs after the
  // draw while the system is still alive.
  struct Case
  {
    const char* what;
    std::function<engine::PSRender*()> make;
    std::function<void(engine::PSRender*)> check;
  };
  // The cast is unchecked, so only rows whose renderer derives from PSParticle3DEntityRender may
  // use this; the beam and the ribbon trail are read through their own chain objects.
  const auto command = [](engine::PSRender* render)
  { return &static_cast<engine::PSParticle3DEntityRender*>(render)->readDrawCommand(); };
  const Case cases[] = {
      {"box", [] { return engine::PSParticle3DBoxRender::make(""); },
       [&](engine::PSRender* render)
       {
         EXPECT_EQ(command(render)->indexCapacity, 36u * 3u);
         EXPECT_EQ(command(render)->vertexCapacity, 8u * 3u);
       }},
      {"sphere", [] { return engine::PSSphereRender::make(""); },
       [&](engine::PSRender* render)
       {
         EXPECT_EQ(command(render)->indexCapacity, 3u * 1632u);
         EXPECT_EQ(command(render)->vertexCapacity, 3u * 289u);
       }},
      {"billboard", [] { return engine::PSParticle3DQuadRender::make(""); },
       [&](engine::PSRender* render)
       {
         EXPECT_EQ(command(render)->indexCapacity, 6u * 3u);
         EXPECT_EQ(command(render)->vertexCapacity, 4u * 3u);
       }},
      {"beam", [] { return engine::PSBeamRender::make(""); },
       [](engine::PSRender* render)
       {
         engine::PSBillboardChain* chain = static_cast<engine::PSBeamRender*>(render)->readChain();
         // A fatal assertion in here leaves only this lambda, so the loop still cleans up and goes
         // on to the next renderer.
         ASSERT_NE(chain, nullptr);
         EXPECT_EQ(chain->readChainCount(), cap);
         // With so many chains, the elements allowed to each must be few enough for the product to
         // stay within the slot limit.
         EXPECT_LE(chain->readChainCount() * chain->readElementsPerChain(),
                   engine::PSBillboardChain::maxElementSlots);
         // The three live beams alone are drawn.
         EXPECT_EQ(chain->countDrawnElements(), 3 * chain->readElementsPerChain());
         // Each chain element contributes two vertices, one for each edge of the strip.
         EXPECT_EQ(chain->readDrawCommand().vertexCapacity, 2 * 3 * chain->readElementsPerChain());
       }},
      {"ribbon trail", [] { return engine::PSRibbonTrailRender::make(""); },
       [](engine::PSRender* render)
       {
         engine::PSRibbonTrail* trail = static_cast<engine::PSRibbonTrailRender*>(render)->readTrail();
         ASSERT_NE(trail, nullptr);
         EXPECT_EQ(trail->readChainCount(), cap);
         EXPECT_LE(trail->readChainCount() * trail->readElementsPerChain(),
                   engine::PSBillboardChain::maxElementSlots);
         // Three new trails of two elements each.
         EXPECT_EQ(trail->countDrawnElements(), 3u * 2u);
         // 2 vertices * 3 trails * 2 elements = 12, however many chains the trail could hold.
         EXPECT_EQ(trail->readDrawCommand().vertexCapacity, 2u * 3u * 2u);
       }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    engine::Node* parent = engine::Node::make();
    PSParticleSystem3D* huge = PSParticleSystem3D::make();
    parent->attachChild(huge);
    // The largest 32-bit quota: multiplying it by 36 indices or 289 vertices would overflow 32
    // bits, so a buffer sized from it could not have the small capacities checked here.
    huge->assignParticleQuota(UINT32_MAX);
    huge->attachEmitter(scriptparticletest::TestEmitter::make(3, Vector3F(0, 0, 0), 100.0f));
    engine::PSRender* render = c.make();
    huge->assignRenderer(render);
    huge->startSystem();
    huge->stepFrame(0.01f);
    ASSERT_EQ(huge->readParticleStore().liveCount(), 3u);
    render->drawParticles(renderer(), engine::Matrix4F(), huge);
    // Checked before the system is stopped and unprepared, so the capacities and chain counts are
    // those of the draw just made.
    c.check(render);
    huge->stopSystem();
    huge->unprepareSystem();
    parent->detachAllChildrenAndCleanup();
  }
}

TEST_F(PSSolidRenders, CopiesKeepTextureAndCounts)
{
  const std::string texture = std::string(TARVEL_FIXTURES_DIR) + "/particles/dot.png";
  auto* sphere = engine::PSSphereRender::make(texture);
  // Set after make, so the copy can match only if clone carries the fields over.
  sphere->ringCount = 8;
  sphere->typeName = "Sphere";
  // The cast gives null if clone returns anything other than a sphere renderer.
  auto* copy = dynamic_cast<engine::PSSphereRender*>(sphere->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ringCount, 8);
  EXPECT_EQ(copy->typeName, "Sphere");
  EXPECT_EQ(copy->textureFile, texture);
  // Without this, two renderers that both failed to load the texture would compare equal below.
  ASSERT_NE(sphere->readTexture(), nullptr);
  EXPECT_EQ(copy->readTexture(), sphere->readTexture());
  auto* box = engine::PSParticle3DBoxRender::make(texture);
  auto* boxCopy = dynamic_cast<engine::PSParticle3DBoxRender*>(box->clone());
  ASSERT_NE(boxCopy, nullptr);
  EXPECT_EQ(boxCopy->readTexture(), box->readTexture());
  EXPECT_FALSE(boxCopy->ignoresSystemRotation);
}

} // namespace pssolid_test
