// Ribbon trails and their renderer: chains handed out in order and reused, the newest element
// dragged along and new ones laid down one spacing apart, the tail pulled in, fading by the chain
// rates, and the renderer's nodes, colours, defaults, copies and expiry.
#include "engine/particles/PSRibbonTrail.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/particles/PSRibbonTrailRender.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"
#include "tests/engine/particles/ScriptParticleTestParts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace psribbon_test
{

using engine::Node;
using engine::PSRibbonTrail;
using engine::PSRibbonTrailRender;
using engine::Vector3F;
using engine::Vector4F;

class PSRibbonTrailTest : public particletest::ParticleDirectorFixture
{
protected:
  Node* node()
  {
    Node* made = Node::make();
    nodes.push_back(made);
    return made;
  }
  // The x of every element of the chain from the newest to the oldest.
  static std::vector<float> xs(const PSRibbonTrail& trail, std::size_t chain)
  {
    std::vector<float> out;
    for (std::size_t i = 0; i < trail.countChainElements(chain); ++i)
      out.push_back(trail.readChainElement(chain, i).position.x);
    return out;
  }
  std::vector<Node*> nodes;
};

TEST_F(PSRibbonTrailTest, ChainsAreHandedOutInOrderAndReused)
{
  PSRibbonTrail trail("", 10, 3, true, true);
  Node* a = node();
  Node* b = node();
  Node* c = node();
  trail.addNode(a);
  trail.addNode(b);
  trail.addNode(c);
  EXPECT_EQ(trail.readChainOfNode(a), 0u);
  EXPECT_EQ(trail.readChainOfNode(b), 1u);
  EXPECT_EQ(trail.readChainOfNode(c), 2u);
  EXPECT_EQ(trail.countChainElements(1), 2u) << "a fresh trail holds two coincident elements";
  trail.removeNode(b);
  EXPECT_EQ(trail.countChainElements(1), 0u);
  EXPECT_EQ(trail.readChainOfNode(b), PSRibbonTrail::emptyMark);
  Node* d = node();
  trail.addNode(d);
  EXPECT_EQ(trail.readChainOfNode(d), 1u) << "a removed node's chain is the next one handed out";
  Node* e = node();
  trail.addNode(e);
  EXPECT_EQ(trail.readChainOfNode(e), PSRibbonTrail::emptyMark) << "no free chain: the node is not tracked";
  EXPECT_FLOAT_EQ(trail.readElementLength(), 10.0f) << "100 / 10 elements";
}

TEST_F(PSRibbonTrailTest, TheNewestElementIsDraggedAndNewOnesLaidOneSpacingApart)
{
  PSRibbonTrail trail("", 10, 1, true, true);
  Node* n = node();
  trail.addNode(n);
  n->assignPosition3D(Vector3F(4, 0, 0));
  trail.advance(0.0f);
  EXPECT_EQ(xs(trail, 0), (std::vector<float>{4, 0})) << "less than a spacing only drags the newest";

  PSRibbonTrail straight("", 10, 1, true, true);
  Node* m = node();
  straight.addNode(m);
  m->assignPosition3D(Vector3F(25, 0, 0));
  straight.updateTrail(0, m);
  EXPECT_EQ(xs(straight, 0), (std::vector<float>{25, 20, 10, 0}));
  EXPECT_TRUE(straight.isVertexContentDirty());
}

// A trail whose length is 0 (or too small to be a float spacing) must not lay elements for ever
// trying to close the gap to its node, and a node that jumps far beyond the whole trail lays at most
// one chain's worth of them; the newest element ends at the node either way.
TEST_F(PSRibbonTrailTest, ZeroOrTinySpacingAndHugeJumpsEndWithTheNewestAtTheNode)
{
  struct Case
  {
    float trailLength;
    float jump;
    std::size_t elements;
  };
  const Case cases[] = {{0.0f, 25.0f, 2}, {-10.0f, 25.0f, 2}, {1e-30f, 25.0f, 10}, {100.0f, 1e12f, 10}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "length " << c.trailLength << ", jump " << c.jump);
    PSRibbonTrail trail("", 10, 1, true, true);
    trail.assignTrailLength(c.trailLength);
    Node* n = node();
    trail.addNode(n);
    n->assignPosition3D(Vector3F(c.jump, 0, 0));
    trail.advance(0.0f);
    const std::vector<float> x = xs(trail, 0);
    ASSERT_EQ(x.size(), c.elements);
    EXPECT_FLOAT_EQ(x.front(), c.jump);
  }
}

TEST_F(PSRibbonTrailTest, AFullTrailPullsInItsTail)
{
  PSRibbonTrail trail("", 3, 1, true, true);
  Node* n = node();
  trail.addNode(n);
  n->assignPosition3D(Vector3F(100.0f / 3.0f * 1.5f, 0, 0));
  trail.updateTrail(0, n);
  // Capacity 3, spacing 33.3: the newest sits at the node, the tail keeps the trail's length.
  const std::vector<float> x = xs(trail, 0);
  ASSERT_EQ(x.size(), 3u);
  EXPECT_NEAR(x[0], 50.0f, 1e-3f);
  EXPECT_NEAR(x[1], 33.333f, 1e-2f);
  EXPECT_NEAR(x[2], 50.0f / 3.0f, 1e-2f) << "the tail moved in by as much as the head went past a spacing";
}

TEST_F(PSRibbonTrailTest, FadingShrinksEveryElementButTheNewest)
{
  PSRibbonTrail trail("", 10, 2, true, true);
  Node* n = node();
  trail.addNode(n);
  trail.assignColourChange(0, Vector4F(0.5f, 0.5f, 0.5f, 0.5f));
  trail.assignWidthChange(0, 20.0f);
  EXPECT_TRUE(trail.readNeedTimeUpdate());
  trail.fadeElements(0.1f);
  EXPECT_FLOAT_EQ(trail.readChainElement(0, 0).colour.x, 1.0f) << "the newest is left alone";
  EXPECT_FLOAT_EQ(trail.readChainElement(0, 1).colour.x, 0.95f);
  EXPECT_FLOAT_EQ(trail.readChainElement(0, 1).width, 8.0f);
  for (int i = 0; i < 30; ++i)
    trail.fadeElements(0.1f);
  EXPECT_FLOAT_EQ(trail.readChainElement(0, 1).colour.w, 0.0f) << "never below 0";
  EXPECT_FLOAT_EQ(trail.readChainElement(0, 1).width, 0.0f);

  // The shared clock fades once every half second, with the dt of the call that crosses it.
  PSRibbonTrail::fadeClock() = 0.0f;
  trail.addNode(node());
  const float before = trail.readChainElement(1, 1).colour.x;
  trail.assignColourChange(1, Vector4F(1, 1, 1, 1));
  trail.advance(0.3f);
  trail.advance(0.3f);
  EXPECT_FLOAT_EQ(trail.readChainElement(1, 1).colour.x, before);
  trail.advance(0.2f);
  EXPECT_FLOAT_EQ(trail.readChainElement(1, 1).colour.x, before - 0.2f);

  trail.assignWidthChange(0, 0.0f);
  trail.assignColourChange(0, Vector4F(0, 0, 0, 0));
  trail.assignColourChange(1, Vector4F(0, 0, 0, 0));
  EXPECT_FALSE(trail.readNeedTimeUpdate());
}

class PSRibbonTrailRenderTest : public particletest::ParticleDirectorFixture
{
protected:
  void SetUp() override
  {
    ParticleDirectorFixture::SetUp();
    parent = Node::make();
    parent->addReference();
    technique = engine::PSParticleSystem3D::make();
    technique->assignParticleQuota(3);
    std::uint32_t seed = 3;
    technique->assignRandomSource([seed]() mutable { return seed = seed * 1664525u + 1013904223u; });
    technique->attachEmitter(scriptparticletest::TestEmitter::make(2, Vector3F(0, 0, 0), 100.0f));
    parent->attachChild(technique);
    ribbon = PSRibbonTrailRender::make("");
    technique->assignRenderer(ribbon);
  }
  void TearDown() override
  {
    parent->dropReference();
    ParticleDirectorFixture::TearDown();
  }
  std::vector<engine::PSParticle3D*> run()
  {
    technique->startSystem();
    technique->stepFrame(0.01f);
    std::vector<engine::PSParticle3D*> live = scriptparticletest::liveParticles(technique);
    ribbon->drawParticles(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), technique);
    return live;
  }

  Node* parent = nullptr;
  engine::PSParticleSystem3D* technique = nullptr;
  PSRibbonTrailRender* ribbon = nullptr;
};

TEST_F(PSRibbonTrailRenderTest, DefaultsComeFromTheSystemAndCopiesUseTheirOwn)
{
  technique->assignDefaultWidth(7.0f);
  technique->assignDefaultHeight(70.0f);
  run();
  PSRibbonTrail* trail = ribbon->readTrail();
  ASSERT_NE(trail, nullptr);
  EXPECT_FLOAT_EQ(trail->readTrailLength(), 70.0f);
  EXPECT_FLOAT_EQ(trail->readInitialWidth(2), 7.0f);
  technique->stepFrame(0.01f);
  EXPECT_FLOAT_EQ(trail->readTrailLength(), 70.0f) << "the scale handed out each frame keeps the defaults";
  EXPECT_FLOAT_EQ(trail->readInitialWidth(2), 7.0f);
  EXPECT_EQ(trail->readChainCount(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(trail->readInitialColour(i).w, 1.0f) << "random colours keep alpha 1";
  EXPECT_NE(trail->readInitialColour(0).x, trail->readInitialColour(1).x);
  EXPECT_EQ(ribbon->readHolderNode()->readParent(), parent);

  auto* copy = dynamic_cast<PSRibbonTrailRender*>(ribbon->clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->trailLengthSet);
  EXPECT_FLOAT_EQ(copy->trailLength, 400.0f);
  EXPECT_FLOAT_EQ(copy->trailWidth, 5.0f);
}

// The trail moves all its chains at once: an update advances it once, however many particles live
// (each advance counts its time on the shared fade clock).
TEST_F(PSRibbonTrailRenderTest, AnUpdateAdvancesTheTrailOnce)
{
  std::vector<engine::PSParticle3D*> live = run();
  ASSERT_EQ(live.size(), 2u);
  ASSERT_TRUE(ribbon->readTrail()->readNeedTimeUpdate());
  PSRibbonTrail::fadeClock() = 0.0f;
  technique->stepFrame(0.125f);
  EXPECT_FLOAT_EQ(PSRibbonTrail::fadeClock(), 0.125f);
}

TEST_F(PSRibbonTrailRenderTest, ParticlesCarryNodesThatTheTrailFollows)
{
  ribbon->assignRandomInitialColour(false);
  ribbon->assignInitialColour(Vector4F(1, 0, 0, 1));
  std::vector<engine::PSParticle3D*> live = run();
  ASSERT_EQ(live.size(), 2u);
  PSRibbonTrail* trail = ribbon->readTrail();
  ASSERT_NE(trail, nullptr);
  EXPECT_EQ(trail->readTrackedNodes().size(), 2u);
  // Nodes and records for the two particles alone, not for the third chain of the quota.
  EXPECT_EQ(ribbon->readAllTrailData().size(), 2u);
  EXPECT_EQ(ribbon->readSpareTrailData().size(), 0u);
  auto* record = static_cast<engine::PSRibbonTrailVisualData*>(live[0]->renderData);
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(trail->readChainElement(record->chainIndex, 0).colour.y, 0.0f) << "red";

  // Expiry stops the trail at once; the same particle emitted again starts afresh at its place.
  ribbon->onParticleExpired(technique, live[0]);
  EXPECT_EQ(trail->countChainElements(record->chainIndex), 0u);
  EXPECT_EQ(live[0]->renderData, record) << "the record stays with the particle";
  live[0]->position = Vector3F(3, 4, 0);
  ribbon->drawParticles(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), technique);
  const std::size_t chain = trail->readChainOfNode(record->node);
  ASSERT_NE(chain, PSRibbonTrail::emptyMark);
  EXPECT_EQ(trail->countChainElements(chain), 2u);
  EXPECT_FLOAT_EQ(trail->readChainElement(chain, 1).position.y, 4.0f);

  // The end of the run removes the holder node and leaves no particle pointing at a record.
  technique->startSystem();
  EXPECT_EQ(ribbon->readTrail(), nullptr);
  EXPECT_EQ(parent->readChildren().size(), 1u) << "only the technique is left";
  for (engine::PSParticle3D* p : live)
    EXPECT_EQ(p->renderData, nullptr);
}

} // namespace psribbon_test
