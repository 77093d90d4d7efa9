// Every renderer kind of script techniques with its technique's store full (a quota beyond the
// store's cap, every particle alive): an update and a draw complete, every live particle that the
// renderer can draw is drawn, the vertex and index storage holds what is drawn (never the quota
// times the most one particle could take), and the heap the renderer takes stays bounded.
#include "engine/models3d/Sprite3D.h"
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSBillboardChain.h"
#include "engine/particles/PSParticle3DModelRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRibbonTrail.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/particles/PSSolidRenders.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <malloc.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's count of the bytes the program asked for and still holds.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace psrenderscap_test
{

using engine::PSParticleSystem3D;
using engine::PSRender;
using engine::Vector3F;

constexpr std::size_t cap = PSParticleSystem3D::maxStoredParticles;

// Bytes the program holds on the heap now.
std::size_t heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}

// What one draw of a renderer left behind: the units (quads, boxes, spheres, chain elements,
// models) it drew and the storage it holds for them.
struct Drawn
{
  std::size_t units = 0;
  std::size_t vertexCapacity = 0; // in the device's buffer
  std::size_t indexCapacity = 0;
  std::size_t listedVertices = 0; // in the renderer's own lists
  std::size_t listedIndices = 0;
};

Drawn drawnBy(engine::PSTexturedGeometry& geometry, std::size_t indicesPerUnit)
{
  engine::MeshCommand& command = geometry.readDrawCommand();
  return {command.indexDrawCount / indicesPerUnit, command.vertexCapacity, command.indexCapacity,
          geometry.readVertices().size(), geometry.readIndices().size()};
}

class PSRenderersAtTheCap : public particletest::ParticleDirectorFixture
{
protected:
  engine::Renderer* renderer() const { return engine::Director::singleton()->readRenderer(); }

  // A technique under a parent, asking for every particle there is, whose store fills in two
  // updates with particles that outlive the test.
  PSParticleSystem3D* fullTechnique(PSRender* render)
  {
    parent = engine::Node::make();
    parent->addReference();
    PSParticleSystem3D* technique = PSParticleSystem3D::make();
    parent->attachChild(technique);
    technique->assignParticleQuota(UINT32_MAX);
    technique->attachEmitter(scriptparticletest::TestEmitter::make(UINT16_MAX, Vector3F(1, 2, 0), 1000.0f));
    technique->assignRenderer(render);
    technique->startSystem();
    technique->stepFrame(0.01f);
    technique->stepFrame(0.01f);
    return technique;
  }

  void TearDown() override
  {
    if (parent != nullptr)
    {
      parent->detachAllChildrenAndCleanup();
      parent->dropReference();
    }
    ParticleDirectorFixture::TearDown();
  }

  engine::Node* parent = nullptr;
};

TEST_F(PSRenderersAtTheCap, AFullStoreDrawsAFrameWithStorageForWhatIsDrawn)
{
  testsupport::TempFolder folder{"renderers-at-the-cap"};
  const std::string model =
      folder.writeFile("box.obj", "v 0 0 0\nv 2 0 0\nv 2 4 1\nv 0 4 1\nf 1 2 3\nf 1 3 4\n");
  constexpr std::size_t budget = engine::PSTexturedGeometry::maxVerticesPerDraw;
  constexpr std::size_t slots = engine::PSBillboardChain::maxElementSlots;
  struct Case
  {
    const char* what;
    std::function<PSRender*()> make;
    // Every unit drawn takes this many vertices and indices.
    std::size_t verticesPerUnit;
    std::size_t indicesPerUnit;
    // The units one frame must draw with every particle alive.
    std::size_t units;
    std::function<Drawn(PSRender*)> read;
    // The name of the log line that says not every particle is drawn, if one is due.
    const char* refusal;
  };
  const auto entity = [](std::size_t indicesPerUnit)
  {
    return [indicesPerUnit](PSRender* render)
    { return drawnBy(*static_cast<engine::PSParticle3DEntityRender*>(render), indicesPerUnit); };
  };
  const auto chained = [](const engine::PSBillboardChain* chain)
  {
    Drawn drawn = drawnBy(const_cast<engine::PSBillboardChain&>(*chain), 1);
    // A chain of n elements draws n - 1 quads: count the elements of the chains drawn.
    drawn.units = chain->countDrawnElements();
    return drawn;
  };
  const std::size_t sphereVertices = engine::PSSphereRender::make("")->verticesPerSphere();
  const std::size_t sphereIndices = engine::PSSphereRender::make("")->indicesPerSphere();
  const Case cases[] = {
      {"billboard", [] { return engine::PSParticle3DQuadRender::make(""); }, 4, 6, cap, entity(6), nullptr},
      {"box", [] { return engine::PSParticle3DBoxRender::make(""); }, 8, 36, cap, entity(36), nullptr},
      {"sphere", [] { return engine::PSSphereRender::make(""); }, sphereVertices, sphereIndices,
       budget / sphereVertices, entity(sphereIndices), "PSSphereRender"},
      // Every beam keeps the elements the element slots allow it: all of them drawn.
      {"beam", [] { return engine::PSBeamRender::make(""); }, 2, 6, slots,
       [&](PSRender* render) { return chained(static_cast<engine::PSBeamRender*>(render)->readChain()); },
       "PSBeamRender"},
      // A new trail starts as two coincident elements at its particle.
      {"ribbon trail", [] { return engine::PSRibbonTrailRender::make(""); }, 2, 6, 2 * cap,
       [&](PSRender* render)
       { return chained(static_cast<engine::PSRibbonTrailRender*>(render)->readTrail()); },
       "PSRibbonTrailRender"},
      // Trails that never fade: no chain's rates make the others be looked at again.
      {"ribbon trail without fading",
       []
       {
         engine::PSRibbonTrailRender* ribbon = engine::PSRibbonTrailRender::make("");
         ribbon->assignColourChange(engine::Vector4F(0, 0, 0, 0));
         return ribbon;
       },
       2, 6, 2 * cap,
       [&](PSRender* render)
       { return chained(static_cast<engine::PSRibbonTrailRender*>(render)->readTrail()); },
       "PSRibbonTrailRender"},
      {"model", [&] { return engine::PSParticle3DModelRender::make(model, ""); }, 0, 0,
       engine::PSParticle3DModelRender::maxSprites,
       [](PSRender* render)
       {
         Drawn drawn;
         drawn.units = static_cast<engine::PSParticle3DModelRender*>(render)->readSprites().size();
         return drawn;
       },
       "PSParticle3DModelRender"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    refusals.clear();
    PSRender* render = c.make();
    const std::size_t heapBefore = heapInUse();
    PSParticleSystem3D* technique = fullTechnique(render);
    ASSERT_EQ(technique->readParticleStore().liveCount(), cap);
    // A frame drawn, an update of every particle after it (which trails and beams follow) and the
    // next frame; then an update in which every particle expires, and the store filled again with
    // new ones (all trails stop, all beams go back to the pool and are handed out again).
    render->drawParticles(renderer(), engine::Matrix4F(), technique);
    technique->stepFrame(0.01f);
    render->drawParticles(renderer(), engine::Matrix4F(), technique);
    technique->stepFrame(2000.0f);
    technique->stepFrame(0.01f);
    technique->stepFrame(0.01f);
    ASSERT_EQ(technique->readParticleStore().liveCount(), cap);
    render->drawParticles(renderer(), engine::Matrix4F(), technique);
    const Drawn drawn = c.read(render);
    EXPECT_EQ(drawn.units, c.units);
    EXPECT_LE(drawn.units * c.verticesPerUnit, budget);
    // Storage grows by doubling from what a frame draws: never more than twice that.
    EXPECT_LE(drawn.vertexCapacity, 2 * c.verticesPerUnit * drawn.units);
    EXPECT_LE(drawn.listedVertices, 2 * c.verticesPerUnit * drawn.units);
    EXPECT_LE(drawn.indexCapacity, 2 * c.indicesPerUnit * drawn.units);
    EXPECT_LE(drawn.listedIndices, 2 * c.indicesPerUnit * drawn.units);
    EXPECT_EQ(c.refusal != nullptr && refusedWith(c.refusal), c.refusal != nullptr)
        << "a log line says the frame draws less than every particle";
    // The store of particles itself, the renderer and everything it made for them.
    const std::size_t heapTaken = heapInUse() - heapBefore;
    EXPECT_LT(heapTaken, std::size_t{256} << 20) << heapTaken / (1 << 20) << " MiB";
    renderer()->drawQueuedCommands();
    technique->stopSystem();
    technique->unprepareSystem();
    parent->detachAllChildrenAndCleanup();
    parent->dropReference();
    parent = nullptr;
    pool->drain();
  }
}

} // namespace psrenderscap_test
