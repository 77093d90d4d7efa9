// Billboard chains: the ring of each chain (capacity drops the oldest, removal, updates by age),
// vertices spread across the view at half the width, texture coordinates in both directions, and
// the index rebuild (one element draws nothing, two draw one quad, chains share one draw).
#include "engine/particles/PSBillboardChain.h"
#include "engine/particles/PSParticleSystem3D.h"
#include "engine/runtime/Director.h"

#include "tests/engine/particles/ParticleDirectorFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace pschain_test
{

using Chain = engine::PSBillboardChain;
using engine::Vector3F;
using engine::Vector4F;

Chain::Element at(float x, float width = 2.0f, float texCoord = 0.0f)
{
  return Chain::Element(Vector3F(x, 0, 0), width, texCoord, Vector4F(0.5f, 0.25f, 1.0f, 1.0f),
                        engine::Rotation4F());
}

// The x of every element from the newest to the oldest.
std::vector<float> xs(const Chain& chain, std::size_t c)
{
  std::vector<float> out;
  if (chain.readSegment(c).head == Chain::emptyMark)
    return out;
  for (std::size_t i = 0; i < chain.countChainElements(c); ++i)
    out.push_back(chain.readChainElement(c, i).position.x);
  return out;
}

engine::Matrix4F cameraAt(const Vector3F& eye)
{
  engine::Matrix4F m;
  engine::Matrix4F::buildTranslation(eye, m);
  return m;
}

class PSBillboardChainTest : public particletest::ParticleDirectorFixture
{
};

TEST_F(PSBillboardChainTest, ChainsAreRingsThatDropTheOldest)
{
  Chain chain("", 3, 2, true, true, true);
  for (float x : {1.0f, 2.0f, 3.0f, 4.0f})
    chain.addChainElement(0, at(x));
  EXPECT_EQ(xs(chain, 0), (std::vector<float>{4, 3, 2})) << "the first element fell off when the fourth came";
  EXPECT_TRUE(xs(chain, 1).empty()) << "the other chain is untouched";

  chain.updateChainElement(0, 0, at(9));
  EXPECT_EQ(xs(chain, 0), (std::vector<float>{9, 3, 2})) << "index 0 is the newest";

  chain.removeChainElement(0);
  EXPECT_EQ(xs(chain, 0), (std::vector<float>{9, 3}));
  chain.removeChainElement(0);
  chain.removeChainElement(0);
  EXPECT_TRUE(xs(chain, 0).empty());
  chain.removeChainElement(0);
  EXPECT_EQ(chain.readSegment(0).head, Chain::emptyMark) << "removing from an empty chain does nothing";

  chain.addChainElement(1, at(5));
  chain.addChainElement(1, at(6));
  chain.assignElementsPerChain(4);
  EXPECT_TRUE(xs(chain, 1).empty()) << "a new capacity empties every chain";
  chain.addChainElement(7, at(1));
  EXPECT_EQ(chain.readChainCount(), 2u) << "a chain number out of range is ignored";
}

TEST_F(PSBillboardChainTest, VerticesSpreadAcrossTheViewAtHalfTheWidth)
{
  Chain chain("", 4, 1, true, true, true);
  chain.addChainElement(0, at(0, 2.0f, 0.0f));
  chain.addChainElement(0, at(10, 4.0f, 0.5f));
  chain.rebuildVertexData(cameraAt(Vector3F(5, 0, 20)));
  const auto& v = chain.readVertices();
  // The drawn chain alone, from its newest element to its oldest.
  ASSERT_EQ(v.size(), 4u);
  const engine::PSTexturedGeometry::Vertex& newestMinus = v[0];
  const engine::PSTexturedGeometry::Vertex& newestPlus = v[1];
  EXPECT_NEAR(newestMinus.position.x, 10.0f, 1e-5f);
  EXPECT_NEAR(std::abs(newestMinus.position.y), 2.0f, 1e-5f);
  EXPECT_NEAR(newestPlus.position.y, -newestMinus.position.y, 1e-5f);
  EXPECT_NEAR(newestMinus.position.z, 0.0f, 1e-5f);
  EXPECT_NEAR(v[2].position.x, 0.0f, 1e-5f);
  EXPECT_NEAR(std::abs(v[2].position.y), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(newestMinus.colour.y, 0.25f);
  // texCoordDirection 1: the element's coordinate runs along v, the range across u.
  chain.assignTexCoordDirection(1);
  chain.rebuildVertexData(cameraAt(Vector3F(5, 0, 20)));
  EXPECT_FLOAT_EQ(chain.readVertices()[0].texCoord[0], 0.0f);
  EXPECT_FLOAT_EQ(chain.readVertices()[0].texCoord[1], 0.5f);
  EXPECT_FLOAT_EQ(chain.readVertices()[1].texCoord[0], 1.0f);
  EXPECT_FLOAT_EQ(chain.readVertices()[1].texCoord[1], 0.5f);
  EXPECT_FALSE(chain.isVertexContentDirty());
  // A chain that holds one element is not drawn and takes no vertices.
  Chain lone("", 4, 2, true, true, true);
  lone.addChainElement(1, at(3));
  lone.rebuildVertexData(cameraAt(Vector3F(5, 0, 20)));
  EXPECT_TRUE(lone.readVertices().empty());
}

TEST_F(PSBillboardChainTest, IndicesJoinNeighboursAndChainsShareOneDraw)
{
  Chain chain("", 3, 2, true, true, true);
  chain.addChainElement(0, at(1));
  chain.rebuildIndexData();
  EXPECT_EQ(chain.readIndexCount(), 0u) << "one element draws nothing";
  chain.addChainElement(0, at(2));
  chain.rebuildIndexData();
  ASSERT_EQ(chain.readIndexCount(), 6u);
  // The newest element's two vertices, then the older one's: one quad between them.
  EXPECT_EQ(std::vector<std::uint32_t>(chain.readIndices().begin(), chain.readIndices().begin() + 6),
            (std::vector<std::uint32_t>{0, 1, 2, 1, 3, 2}));
  chain.addChainElement(1, at(1));
  chain.addChainElement(1, at(2));
  chain.addChainElement(1, at(3));
  chain.rebuildIndexData();
  EXPECT_EQ(chain.readIndexCount(), 18u) << "one quad in chain 0 and two in chain 1";
  // Chain 1 follows chain 0's two elements (vertices 0 to 3): its quads join its own vertices.
  EXPECT_EQ(std::vector<std::uint32_t>(chain.readIndices().begin() + 6, chain.readIndices().begin() + 18),
            (std::vector<std::uint32_t>{4, 5, 6, 5, 7, 6, 6, 7, 8, 7, 9, 8}));

  engine::PSParticleSystem3D* system = engine::PSParticleSystem3D::make();
  chain.render(engine::Director::singleton()->readRenderer(), engine::Matrix4F(), system);
  EXPECT_EQ(chain.readDrawCommand().indexDrawCount, 18u);
  EXPECT_NE(chain.readDrawCommand().readVertexBuffer(), nullptr);
}

} // namespace pschain_test
