// The billboard renderer of script techniques: quad corners per origin and billboard type, texture
// cells of a grid, both rotation types, the indices, the culling marks, the program chosen, and the
// renderer state saved around the draw.
#include "engine/particles/PSBillboardRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSShapeEmitters.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace psbillboard_test
{

using engine::PSParticle3D;
using engine::PSParticle3DQuadRender;
using engine::PSParticleSystem3D;
using engine::Vector3F;
using Quad = PSParticle3DQuadRender;

// The tolerance absorbs the rounding of the sines, cosines and normalised axes behind the corners.
void expectAt(const Vector3F& actual, const Vector3F& expected)
{
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

class PSBillboardTest : public particletest::ParticleDirectorFixture
{
protected:
  // A technique holding `count` live particles of width 2 and height 4 at (10, 20, 0).
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    technique = PSParticleSystem3D::make();
    // The test's own reference keeps the technique alive for the whole test. TearDown drops it
    // while the base fixture is still up.
    technique->addReference();
    auto* emitter = engine::PSPointEmitter::make();
    // A burst of two gives a second quad, which shows whether the vertex and index offsets advance
    // from one particle to the next.
    emitter->assignRate(psFixed(2.0f));
    emitter->assignBurstMode(true);
    technique->attachEmitter(emitter);
    render = Quad::make("");
    technique->assignRenderer(render);
    technique->startSystem();
    // This step emits the burst. The particle fields are overwritten only afterwards, and no test
    // steps again, so the values below are exactly what the renderer reads.
    technique->stepFrame(0.01f);
    particles = scriptparticletest::liveParticles(technique);
    for (PSParticle3D* p : particles)
    {
      p->position = Vector3F(10, 20, 0);
      p->width = 2.0f;
      p->height = 4.0f;
      p->textureSpin = 0.0f;
      p->colour = engine::Vector4F(0.25f, 0.5f, 0.75f, 1.0f);
    }
  }
  void TearDown() override
  {
    technique->dropReference();
    ParticleDirectorFixture::TearDown();
  }

  static engine::PSDynamicAttribute* psFixed(float value)
  {
    auto* attribute = new engine::PSDynamicAttributeFixed();
    attribute->assignValue(value);
    return attribute;
  }

  // Builds with the camera's axes of an unturned camera.
  void build() { render->buildQuads(technique, Vector3F(1, 0, 0), Vector3F(0, 1, 0), Vector3F(0, 0, 1)); }
  // Each particle has four consecutive vertices, so 0 to 3 belong to the first. Corner 1 lies
  // across the width from corner 0, corner 2 along the height, and corner 3 is opposite.
  Vector3F corner(int i) const { return render->readVertices()[i].position; }

  PSParticleSystem3D* technique = nullptr;
  Quad* render = nullptr;
  // Borrowed pointers to the technique's live particles; changing a field here changes what the
  // next build draws.
  std::vector<PSParticle3D*> particles;
};

TEST_F(PSBillboardTest, OriginsAnchorTheQuadAtThePoint)
{
  ASSERT_EQ(particles.size(), 2u);
  struct Case
  {
    std::int32_t origin;
    Vector3F low;  // corner 0
    Vector3F high; // corner 3
  };
  // The origin names the part of the quad that sits on the particle. With the point at (10, 20),
  // width 2 and height 4, TopLeft spans x 10 to 12 and y 16 to 20, while Center spans 9 to 11 and
  // 18 to 22. The unknown value 42 behaves like TopLeft.
  const Case cases[] = {
      {Quad::TopLeft, Vector3F(10, 16, 0), Vector3F(12, 20, 0)},
      {Quad::TopCenter, Vector3F(9, 16, 0), Vector3F(11, 20, 0)},
      {Quad::Center, Vector3F(9, 18, 0), Vector3F(11, 22, 0)},
      {Quad::CenterRight, Vector3F(8, 18, 0), Vector3F(10, 22, 0)},
      {Quad::BottomRight, Vector3F(8, 20, 0), Vector3F(10, 24, 0)},
      {Quad::BottomLeft, Vector3F(10, 20, 0), Vector3F(12, 24, 0)},
      {42, Vector3F(10, 16, 0), Vector3F(12, 20, 0)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.origin);
    render->billboardOrigin = c.origin;
    build();
    ASSERT_EQ(render->readVertices().size(), 8u);
    expectAt(corner(0), c.low);
    expectAt(corner(1), Vector3F(c.high.x, c.low.y, 0));
    expectAt(corner(2), Vector3F(c.low.x, c.high.y, 0));
    expectAt(corner(3), c.high);
  }
  // Both triangles of a quad, 0-1-3 and 0-3-2, wind the same way, so culling treats them alike.
  // The second quad repeats the pattern with 4 added.
  EXPECT_EQ(render->readIndices(), (std::vector<std::uint32_t>{0, 1, 3, 0, 3, 2, 4, 5, 7, 4, 7, 6}));
  // Vertex 5 belongs to the second particle.
  EXPECT_EQ(render->readVertices()[5].colour.z, 0.75f);
}

TEST_F(PSBillboardTest, BillboardTypesChooseTheQuadAxes)
{
  // Lengths 3 and 5 are deliberately not 1: the expected axes have unit length, so the direction
  // must be normalised before the quad is sized.
  particles[0]->velocity = Vector3F(0, 0, 3);
  particles[0]->orientation.assign(0, 0, 5, 1);
  struct Case
  {
    std::int32_t type;
    Vector3F rightAxis; // corner 1 - corner 0, over the width
    Vector3F upAxis;    // corner 2 - corner 0, over the height
  };
  // For the oriented types the direction becomes the up axis and right is up × back: (1, 0, 0) ×
  // (0, 0, 1) = (0, -1, 0). A direction parallel to back gives a zero right axis, and the quad
  // collapses to a line. For the perpendicular types right is (0, 1, 0) × direction, and up is
  // direction × right: direction (1, 0, 0) gives right (0, 0, -1) and up (0, 1, 0).
  const Case cases[] = {
      {Quad::Point, Vector3F(1, 0, 0), Vector3F(0, 1, 0)},
      {Quad::OrientedCommon, Vector3F(0, -1, 0), Vector3F(1, 0, 0)}, // common direction (1, 0, 0)
      {Quad::OrientedSelf, Vector3F(0, 0, 0), Vector3F(0, 0, 1)},    // velocity along back: no right
      {Quad::OrientedShape, Vector3F(0, 0, 0), Vector3F(0, 0, 1)},
      {Quad::PerpendicularCommon, Vector3F(0, 0, -1), Vector3F(0, 1, 0)},
      {Quad::PerpendicularSelf, Vector3F(1, 0, 0), Vector3F(0, 1, 0)},
  };
  render->commonDirection = Vector3F(1, 0, 0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.type);
    render->assignBillboardType(c.type);
    build();
    // Differences between corners cancel the particle's position and the origin, leaving the axes
    // scaled by width 2 and height 4.
    const Vector3F across(corner(1).x - corner(0).x, corner(1).y - corner(0).y, corner(1).z - corner(0).z);
    const Vector3F along(corner(2).x - corner(0).x, corner(2).y - corner(0).y, corner(2).z - corner(0).z);
    expectAt(Vector3F(across.x / 2, across.y / 2, across.z / 2), c.rightAxis);
    expectAt(Vector3F(along.x / 4, along.y / 4, along.z / 4), c.upAxis);
  }
}

TEST_F(PSBillboardTest, GridCellsComeFromTheFrameIndex)
{
  render->assignTextureColumns(4);
  render->assignTextureRows(2);
  // Frames run along a row first, and rows count from the top, where v is 1. In a grid of 4 by 2,
  // frame 5 is column 1 of row 1: u runs from 0.25 to 0.5 and v from 0 to 0.5. Frame 0 lies in the
  // upper row, with v from 0.5 to 1.
  particles[0]->frameIndex = 5;
  particles[1]->frameIndex = 0;
  build();
  EXPECT_FLOAT_EQ(particles[0]->texCoordMin[0], 0.25f);
  EXPECT_FLOAT_EQ(particles[0]->texCoordMin[1], 0.0f);
  EXPECT_FLOAT_EQ(particles[0]->texCoordMax[0], 0.5f);
  EXPECT_FLOAT_EQ(particles[0]->texCoordMax[1], 0.5f);
  EXPECT_FLOAT_EQ(particles[1]->texCoordMin[1], 0.5f);
  EXPECT_FLOAT_EQ(particles[1]->texCoordMax[0], 0.25f);
  EXPECT_FLOAT_EQ(particles[1]->texCoordMax[1], 1.0f);
  EXPECT_FLOAT_EQ(render->readVertices()[3].texCoord[0], 0.5f);

  render->assignTextureColumns(1);
  render->assignTextureRows(1);
  particles[0]->texCoordMin[0] = 0.125f;
  build();
  EXPECT_FLOAT_EQ(particles[0]->texCoordMin[0], 0.125f) << "a 1 x 1 grid keeps the particle's own cell";
}

TEST_F(PSBillboardTest, SpinTurnsTextureCoordinatesOrCorners)
{
  build();
  // A copy, because the next build refills the renderer's vertices. With no spin, both rotation
  // types must give this same geometry.
  const std::vector<engine::PSParticle3DEntityRender::Vertex> still = render->readVertices();
  render->rotationType = Quad::Vertex;
  build();
  for (std::size_t i = 0; i < still.size(); ++i)
  {
    expectAt(render->readVertices()[i].position, still[i].position);
    EXPECT_EQ(render->readVertices()[i].texCoord[0], still[i].texCoord[0]);
  }

  particles[0]->textureSpin = std::numbers::pi_v<float> / 2;
  build();
  // Corners turn by -spin about back: corner 0 at offset (-1, -2) goes to (-2, 1).
  expectAt(corner(0), Vector3F(8, 21, 0));
  // Vertex rotation moves the corners and leaves the texture coordinates alone; the TexCoord build
  // below does the opposite.
  EXPECT_FLOAT_EQ(render->readVertices()[0].texCoord[0], 0.0f);

  render->rotationType = Quad::TexCoord;
  build();
  expectAt(corner(0), Vector3F(9, 18, 0));
  // (0, 0) about the centre (0.5, 0.5) by a quarter turn: u' = 0.5 - 0.5 = 0, v' = 0.5 + 0.5 = 1.
  EXPECT_NEAR(render->readVertices()[0].texCoord[0], 0.0f, 1e-5f);
  EXPECT_NEAR(render->readVertices()[0].texCoord[1], 1.0f, 1e-5f);
  // Corner 1 starts at (1, 0), an offset of (0.5, -0.5) from the centre. The same quarter turn
  // takes it to (-0.5, -0.5), which is (0, 0).
  EXPECT_NEAR(render->readVertices()[1].texCoord[0], 0.0f, 1e-5f);
  EXPECT_NEAR(render->readVertices()[1].texCoord[1], 0.0f, 1e-5f);
}

TEST_F(PSBillboardTest, CullingMarksFollowTheTypeAndTheCullSideIsAlwaysBack)
{
  using Overrides = engine::RenderState::PipelineOverrides;
  // Types 0 to 3 cull and types 4 and 5 do not, yet the cull side is overridden for all six.
  // Reassigning the type on one renderer also shows that culling is switched back off.
  for (std::int32_t type = 0; type <= 5; ++type)
  {
    render->assignBillboardType(type);
    EXPECT_EQ(render->drawOverrides.cullingEnabled, type < 4) << type;
    EXPECT_NE(render->drawOverrides.overrideBits & Overrides::cullSideBit, 0u);
    EXPECT_EQ(render->drawOverrides.cullSide, engine::backend::FaceCulling::Back);
  }
}

TEST_F(PSBillboardTest, NoTextureDrawsWithTheColourProgram)
{
  ASSERT_NE(render->readProgramState(), nullptr);
  EXPECT_EQ(render->readProgramState()->readProgram()->readProgramType(),
            engine::backend::ProgramType::ParticleColour3D);
  EXPECT_EQ(render->readTexture(), nullptr);
  // A texture that cannot be loaded does not make creation fail: the renderer falls back to the
  // colour program and still keeps the file name.
  Quad* missing = Quad::make("no/such/texture.png");
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->readProgramState()->readProgram()->readProgramType(),
            engine::backend::ProgramType::ParticleColour3D);
  EXPECT_EQ(missing->textureFile, "no/such/texture.png");
}

TEST_F(PSBillboardTest, DrawSavesAndRestoresTheRendererState)
{
  engine::Renderer* renderer = engine::Director::singleton()->readRenderer();
  // The depth and cull settings start as the opposite of what the draw needs, so both the change
  // and the restoration show. The two callbacks are called by hand in draw order, since the second
  // puts back what the first saved.
  renderer->enableDepthTest(false);
  renderer->enableDepthWrite(true);
  renderer->cullMode = engine::backend::FaceCulling::None;
  renderer->winding = engine::backend::FrontFaceWinding::Clockwise;
  render->readDrawCommand().beforeCallable();
  EXPECT_TRUE(renderer->depthTestEnabled());
  EXPECT_FALSE(renderer->depthWriteEnabled());
  EXPECT_EQ(renderer->cullMode, engine::backend::FaceCulling::Back);
  render->readDrawCommand().afterCallable();
  EXPECT_FALSE(renderer->depthTestEnabled());
  EXPECT_TRUE(renderer->depthWriteEnabled());
  EXPECT_EQ(renderer->cullMode, engine::backend::FaceCulling::None);
  EXPECT_EQ(renderer->winding, engine::backend::FrontFaceWinding::Clockwise);
}

TEST_F(PSBillboardTest, OnlyLiveParticlesMakeGeometryAndCopiesKeepTheSettings)
{
  engine::Renderer* renderer = engine::Director::singleton()->readRenderer();
  render->drawParticles(renderer, engine::Matrix4F(), technique);
  // Two particles of six indices each.
  EXPECT_EQ(render->readDrawCommand().indexDrawCount, 12u);
  EXPECT_NE(render->readDrawCommand().readVertexBuffer(), nullptr);

  PSParticleSystem3D* empty = PSParticleSystem3D::make();
  Quad* idle = Quad::make("");
  // With no live particles the draw returns without creating a vertex buffer.
  idle->drawParticles(renderer, engine::Matrix4F(), empty);
  EXPECT_EQ(idle->readDrawCommand().readVertexBuffer(), nullptr);
  EXPECT_TRUE(idle->readVertices().empty());

  render->assignBillboardType(Quad::PerpendicularSelf);
  render->assignTextureRows(3);
  render->typeName = "Billboard";
  auto* copy = dynamic_cast<Quad*>(render->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->billboardType, Quad::PerpendicularSelf);
  EXPECT_EQ(copy->textureRows, 3);
  // The row step is derived from the row count, so a clone has to carry both or its cells would
  // not match its grid.
  EXPECT_FLOAT_EQ(copy->rowStep, 1.0f / 3.0f);
  EXPECT_EQ(copy->typeName, "Billboard");
  EXPECT_FALSE(copy->ignoresSystemRotation);
}

} // namespace psbillboard_test
