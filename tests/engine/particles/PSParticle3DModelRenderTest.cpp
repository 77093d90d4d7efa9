// The model renderer: one 3D sprite per live particle (within the quota), scaled from the particle's size to
// the model's extent, turned by the system and the particle, tinted by the particle's colour; a
// missing model stops rendering.
#include "engine/particles/PSParticle3DModelRender.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/render/Renderer.h"
#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/support/Held.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace engine;

// A system whose live particles the test plants directly.
class ModelRenderSystem : public ParticleSystem3D
{
public:
  // Each pass puts a new particle among the spares and activates it at once, so the store ends
  // with exactly the requested number live and no spares.
  explicit ModelRenderSystem(int live)
  {
    for (int i = 0; i < live; ++i)
    {
      particleStore.addSpare(new Particle3D());
      particleStore.activateFirstSpare();
    }
  }
  // The constructor made the particles with new and handed them to the store, so the store is told
  // to destroy them before the system goes.
  ~ModelRenderSystem() override { particleStore.destroyAll(); }
  // The system must have been built with at least one live particle, because front() on an empty
  // list is undefined.
  Particle3D& first() { return *particleStore.readLive().front(); }
};

class ModelRenderTest : public particletest::ParticleDirectorFixture
{
protected:
  // A box model 2 wide, 4 high and 1 deep (two triangles spanning its corners).
  std::string writeModel()
  {
    // The three extents differ, so a renderer that mixed up two axes would fail the size checks.
    return folder.writeFile("box.obj", "v 0 0 0\nv 2 0 0\nv 2 4 1\nv 0 4 1\nf 1 2 3\nf 1 3 4\n");
  }

  testsupport::TempFolder folder{"model-render"};
};

TEST_F(ModelRenderTest, AMissingModelDrawsNothingAndStopsRendering)
{
  testsupport::Held<ModelRenderSystem> system(1);
  // Quota and live count both allow a sprite here, so an empty sprite list can come from nothing
  // but the absent file.
  system->assignParticleQuota(3);
  PSParticle3DModelRender* render = PSParticle3DModelRender::make(folder.path("absent.obj"), "");
  render->drawParticles(director->readRenderer(), Matrix4F(), system.get());
  EXPECT_TRUE(render->readSprites().empty());
  EXPECT_FALSE(render->isRendering);
}

TEST_F(ModelRenderTest, ParticlesAreScaledToTheirSizeTintedAndPlacedAtTheirPosition)
{
  testsupport::Held<ModelRenderSystem> system(1);
  system->assignParticleQuota(2);
  Particle3D& particle = system->first();
  particle.width = 4.0f; // twice the model's width
  // Height and depth equal the model's own extents, so their factors are 4 / 4 = 1 and 1 / 1 = 1,
  // while the width gives 4 / 2 = 2.
  particle.height = 4.0f;
  particle.depth = 1.0f;
  particle.position = Vector3F(7, 8, 9);
  particle.colour = Vector4F{1.0f, 0.5f, 0.0f, 0.25f};
  PSParticle3DModelRender* render = PSParticle3DModelRender::make(writeModel(), "");
  render->drawParticles(director->readRenderer(), Matrix4F(), system.get());

  ASSERT_EQ(render->readSprites().size(), 1u) << "a sprite for the one live particle, not the quota";
  EXPECT_FLOAT_EQ(render->readModelSize().x, 2.0f);
  EXPECT_FLOAT_EQ(render->readModelSize().y, 4.0f);
  EXPECT_FLOAT_EQ(render->readModelSize().z, 1.0f);
  Sprite3D* sprite = render->readSprites()[0];
  // The matrix is stored by columns. With no rotation the scale factors stand on the diagonal at
  // 0, 5 and 10, and the translation at 12 to 14.
  const Matrix4F& placed = sprite->readModelViewMatrix();
  EXPECT_FLOAT_EQ(placed.m[0], 2.0f);
  EXPECT_FLOAT_EQ(placed.m[5], 1.0f);
  EXPECT_FLOAT_EQ(placed.m[10], 1.0f);
  EXPECT_FLOAT_EQ(placed.m[12], 7.0f);
  EXPECT_FLOAT_EQ(placed.m[13], 8.0f);
  EXPECT_FLOAT_EQ(placed.m[14], 9.0f);
  EXPECT_EQ(sprite->readColour().r, 255);
  // Colour parts are cut off, not rounded: 0.5 × 255 = 127.5 gives 127, and the opacity 0.25 × 255
  // = 63.75 gives 63.
  EXPECT_EQ(sprite->readColour().g, 127);
  EXPECT_EQ(sprite->readColour().b, 0);
  EXPECT_EQ(sprite->readOpacity(), 63);
  // The queued draw is carried out while the held system is still in scope.
  director->readRenderer()->drawQueuedCommands();
}

TEST_F(ModelRenderTest, TheSystemsRotationTurnsTheModelButNotItsPosition)
{
  testsupport::Held<ModelRenderSystem> system(1);
  system->assignParticleQuota(1);
  Particle3D& particle = system->first();
  // The particle has the model's own size, so the scale is 1 on each axis and the matrix shows the
  // rotation alone.
  particle.width = 2.0f;
  particle.height = 4.0f;
  particle.depth = 1.0f;
  particle.position = Vector3F(1, 0, 0);
  PSParticle3DModelRender* render = PSParticle3DModelRender::make(writeModel(), "");
  Matrix4F turned, moved, transform;
  Matrix4F::buildAxisRotation(Vector3F(0, 1, 0), static_cast<float>(M_PI / 2), turned);
  Matrix4F::buildTranslation(5, 5, 5, moved);
  Matrix4F::product(moved, turned, transform);
  render->drawParticles(director->readRenderer(), transform, system.get());
  ASSERT_EQ(render->readSprites().size(), 1u);
  const Matrix4F& placed = render->readSprites()[0]->readModelViewMatrix();
  // The model's x axis now points along -z.
  EXPECT_NEAR(placed.m[0], 0.0f, 1e-5f);
  // A quarter turn about y takes (1, 0, 0) to (cos, 0, -sin) = (0, 0, -1), which is the first
  // column. The cosine of a float near pi / 2 is not exactly 0, hence the tolerance.
  EXPECT_NEAR(placed.m[2], -1.0f, 1e-5f);
  // Had the whole transform been applied, the position (1, 0, 0) would have become (5, 5, 4).
  EXPECT_FLOAT_EQ(placed.m[12], 1.0f);
  EXPECT_FLOAT_EQ(placed.m[13], 0.0f);
  director->readRenderer()->drawQueuedCommands();
}

TEST_F(ModelRenderTest, ParticlesBeyondTheSpritesMadeAreNotDrawn)
{
  // Three live particles against a quota of one leave two without a sprite.
  testsupport::Held<ModelRenderSystem> system(3);
  system->assignParticleQuota(1);
  PSParticle3DModelRender* render = PSParticle3DModelRender::make(writeModel(), "");
  render->drawParticles(director->readRenderer(), Matrix4F(), system.get());
  EXPECT_EQ(render->readSprites().size(), 1u);
  // Running short of sprites just skips particles. Unlike a missing model, it does not end
  // rendering.
  EXPECT_TRUE(render->isRendering);
  director->readRenderer()->drawQueuedCommands();

  PSRender* copy = render->clone();
  ASSERT_NE(copy, nullptr);
  // A clone does not share or copy sprites, so it starts with none even though its source has
  // already drawn.
  EXPECT_TRUE(static_cast<PSParticle3DModelRender*>(copy)->readSprites().empty());
  EXPECT_TRUE(copy->ignoresSystemRotation);
  // Reloading drops the sprites already made. The queue was run above, before they go.
  render->reloadResources();
  EXPECT_TRUE(render->readSprites().empty());
}

} // namespace
