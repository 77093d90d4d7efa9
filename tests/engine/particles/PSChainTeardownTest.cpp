// Chain techniques (ribbon trails, beams) freed together with the nodes around them, in every order
// a scene and the release pool can free them while the technique is still prepared: nothing reads
// freed memory (the sanitizers stop the test if it does), and nothing the renderer made stays
// behind in a node that outlives it.
#include "engine/particles/PSBeamRender.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace pschainteardown_test
{

using engine::Node;
using engine::PSParticleSystem3D;
using engine::PSRender;
using engine::Vector3F;

class PSChainTeardownTest : public particletest::ParticleDirectorFixture
{
protected:
  // A scene (held by the test) holding a script system whose one technique draws with the renderer;
  // the technique has run and drawn, so every particle has its chain, and is stopped but prepared.
  // With inSystem false the technique hangs straight under the scene.
  void buildScene(PSRender* render, bool inSystem)
  {
    scene = Node::make();
    scene->addReference();
    technique = PSParticleSystem3D::make();
    technique->assignParticleQuota(5);
    technique->attachEmitter(scriptparticletest::TestEmitter::make(5, Vector3F(1, 2, 0), 100.0f));
    technique->assignRenderer(render);
    if (inSystem)
    {
      system = PSParticleSystem3D::make();
      system->attachChild(technique);
      scene->attachChild(system);
    }
    else
    {
      system = nullptr;
      scene->attachChild(technique);
    }
    technique->startSystem();
    technique->stepFrame(0.01f);
    render->drawParticles(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), technique);
    technique->stepFrame(0.01f);
    render->drawParticles(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), technique);
    technique->stopSystem();
  }

public:
  // Used by the freeing orders of the test's table.
  void drainPool() { pool->drain(); }
  Node* scene = nullptr;
  Node* system = nullptr;
  PSParticleSystem3D* technique = nullptr;
};

TEST_F(PSChainTeardownTest, APreparedChainTechniqueFreedWithItsParentInAnyOrderReadsNothingFreed)
{
  struct Renderer
  {
    const char* what;
    std::function<PSRender*()> make;
  };
  const Renderer renderers[] = {
      {"ribbon trail", [] { return engine::PSRibbonTrailRender::make(""); }},
      {"beam", [] { return engine::PSBeamRender::make(""); }},
  };
  struct Order
  {
    const char* what;
    bool inSystem;
    // Frees everything built; the pool is the fixture's, which still holds what was made this frame.
    std::function<void(PSChainTeardownTest&)> free;
  };
  const Order orders[] = {
      {"the scene drops its children after the pool drained", true,
       [](PSChainTeardownTest& t)
       {
         t.drainPool();
         t.scene->detachAllChildrenAndCleanup();
         t.scene->dropReference();
       }},
      {"the scene drops its children while the pool still holds them", true,
       [](PSChainTeardownTest& t)
       {
         t.scene->detachAllChildrenAndCleanup();
         t.scene->dropReference();
         t.drainPool();
       }},
      {"the scene itself is freed after the pool drained", true,
       [](PSChainTeardownTest& t)
       {
         t.drainPool();
         t.scene->dropReference();
       }},
      {"the technique's own parent drops its children after the pool drained", false,
       [](PSChainTeardownTest& t)
       {
         t.drainPool();
         t.scene->detachAllChildrenAndCleanup();
         t.scene->dropReference();
       }},
      {"everything but the technique leaves first", false,
       [](PSChainTeardownTest& t)
       {
         t.drainPool();
         t.technique->addReference();
         t.scene->detachAllChildrenAndCleanup();
         t.scene->dropReference();
         t.technique->dropReference();
       }},
      {"the technique leaves first, then the rest", false,
       [](PSChainTeardownTest& t)
       {
         t.drainPool();
         t.scene->detachChild(t.technique, true);
         t.scene->detachAllChildrenAndCleanup();
         t.scene->dropReference();
       }},
  };
  for (const Renderer& r : renderers)
    for (const Order& order : orders)
    {
      SCOPED_TRACE(std::string(r.what) + ": " + order.what);
      PSRender* render = r.make();
      buildScene(render, order.inSystem);
      ASSERT_EQ(technique->readParticleStore().liveCount(), 5u);
      if (auto* ribbon = dynamic_cast<engine::PSRibbonTrailRender*>(render))
      {
        ASSERT_NE(ribbon->readHolderNode(), nullptr);
        ASSERT_EQ(ribbon->readAllTrailData().size(), 5u);
      }
      order.free(*this);
      pool->drain();
    }
}

// The holder node of a ribbon trail leaves its parent with the run, also when the parent outlives
// a technique that a script system frees.
TEST_F(PSChainTeardownTest, TheTrailsHolderLeavesTheParentWhenTheTechniqueGoes)
{
  auto* ribbon = engine::PSRibbonTrailRender::make("");
  buildScene(ribbon, false);
  pool->drain();
  Node* holder = ribbon->readHolderNode();
  ASSERT_NE(holder, nullptr);
  ASSERT_EQ(holder->readParent(), scene);
  ASSERT_EQ(scene->readChildren().size(), 2u);
  scene->detachChild(technique, true);
  EXPECT_EQ(scene->readChildren().size(), 0u) << "the holder went with the technique";
  scene->dropReference();
}

} // namespace pschainteardown_test
