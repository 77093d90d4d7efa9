// The sprite batch node: atlas growth, atlas indices through appends, removals and depth sorting,
// hidden and moved sprites' quads, emptying, one draw for a thousand sprites, and the bookkeeping
// that must stay sound when the tree refuses a child or the batch goes first.
#include "engine/scene/SpriteBatchNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SpriteTestSupport.h"
#include "tests/support/DrawnTriangles.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

using namespace engine;
using spritetest::cornersOf;
using spritetest::floatsNear;
using spritetest::solidTexture;

class SpriteBatchTest : public spritetest::SpriteFixture
{
protected:
  void SetUp() override
  {
    SpriteFixture::SetUp();
    renderer.prepareDevice();
    texture = solidTexture(32, 32);
    batch = SpriteBatchNode::makeWithTexture(texture, 0);
    ASSERT_NE(batch, nullptr);
  }

  // A 4 x 2 sprite of the batch texture at (x, y); anchored at its bottom-left corner.
  Sprite* spriteAt(float x, float y)
  {
    Sprite* sprite = Sprite::makeFromTextureRect(texture, Box2F(0, 0, 4, 2), false);
    sprite->assignAnchor(Vector2F(0, 0));
    sprite->assignPosition(Vector2F(x, y));
    return sprite;
  }

  // Draws the batch once through a renderer on the recording device.
  void draw()
  {
    batch->traverse(&renderer, Matrix4F(), Node::kTransformChanged);
    renderer.drawQueuedCommands();
  }

  const ColourTexQuad& atlasQuad(std::int32_t index) const
  {
    return batch->readTextureAtlas()->readQuads()[index];
  }

  std::vector<std::int32_t> indicesOf(const std::vector<Sprite*>& sprites) const
  {
    std::vector<std::int32_t> indices;
    for (const Sprite* sprite : sprites)
      indices.push_back(sprite->readAtlasIndex());
    return indices;
  }

  Texture2D* texture = nullptr;
  SpriteBatchNode* batch = nullptr;
  Renderer renderer;
};

TEST_F(SpriteBatchTest, TheAtlasStartsAt29QuadsAndGrowsByAThird)
{
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 29u);
  EXPECT_EQ(SpriteBatchNode::makeWithTexture(nullptr, 10), nullptr);
  for (int i = 0; i < 29; ++i)
    batch->attachChild(spriteAt(float(i), 0));
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 29u);
  batch->attachChild(spriteAt(29, 0));
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 40u);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 30u);
  for (int i = 30; i < 41; ++i)
    batch->attachChild(spriteAt(float(i), 0));
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 54u);
  batch->reserveQuads(100);
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 100u);
  batch->reserveQuads(50);
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 100u);
}

TEST_F(SpriteBatchTest, RemovingASpriteClosesTheGapInTheAtlas)
{
  Sprite* a = spriteAt(0, 0);
  Sprite* b = spriteAt(10, 0);
  Sprite* c = spriteAt(20, 0);
  for (Sprite* sprite : {a, b, c})
    batch->attachChild(sprite);
  EXPECT_EQ(indicesOf({a, b, c}), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(a->readRenderMode(), SpriteRenderMode::BatchQuad);
  EXPECT_EQ(a->readBatchNode(), batch);
  draw();

  b->addReference();
  batch->detachChild(b, true);
  EXPECT_EQ(indicesOf({a, c}), (std::vector<std::int32_t>{0, 1}));
  EXPECT_EQ(batch->readDescendants(), (std::vector<Sprite*>{a, c}));
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 2u);
  EXPECT_FLOAT_EQ(atlasQuad(1).bottomLeft.x, 20.0f) << "the third sprite's quad moved down with its index";
  // The removed sprite is a plain sprite again with its untransformed quad.
  EXPECT_EQ(b->readAtlasIndex(), -1);
  EXPECT_EQ(b->readBatchNode(), nullptr);
  EXPECT_EQ(b->readRenderMode(), SpriteRenderMode::Quad);
  EXPECT_TRUE(floatsNear(cornersOf(b->readQuad()), {0, 0, 4, 0, 0, 2, 4, 2}));
  b->dropReference();
}

TEST_F(SpriteBatchTest, ChildrenOfNegativeDepthPrecedeTheirParentInTheAtlas)
{
  Sprite* parent = spriteAt(10, 0);
  batch->attachChild(parent);
  Sprite* front = spriteAt(1, 0);
  Sprite* back = spriteAt(2, 0);
  parent->attachChildAtDepth(front, 2);
  parent->attachChildAtDepth(back, -1);
  // Appended in arrival order first.
  EXPECT_EQ(indicesOf({parent, front, back}), (std::vector<std::int32_t>{0, 1, 2}));
  draw();
  EXPECT_EQ(indicesOf({back, parent, front}), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_EQ(batch->readDescendants(), (std::vector<Sprite*>{back, parent, front}));
  // Each quad sits at its sprite's index: children are placed in the parent's space.
  EXPECT_FLOAT_EQ(atlasQuad(0).bottomLeft.x, 12.0f);
  EXPECT_FLOAT_EQ(atlasQuad(1).bottomLeft.x, 10.0f);
  EXPECT_FLOAT_EQ(atlasQuad(2).bottomLeft.x, 11.0f);

  // Changing a depth reorders on the next draw.
  parent->changeChildDepth(back, 5);
  draw();
  EXPECT_EQ(batch->readDescendants(), (std::vector<Sprite*>{parent, front, back}));
  EXPECT_EQ(indicesOf({parent, front, back}), (std::vector<std::int32_t>{0, 1, 2}));
  EXPECT_FLOAT_EQ(atlasQuad(2).bottomLeft.x, 12.0f);

  // Siblings under the batch sort the same way: a negative depth goes first.
  Sprite* under = spriteAt(20, 0);
  batch->attachChildAtDepth(under, -3);
  draw();
  EXPECT_EQ(batch->readDescendants(), (std::vector<Sprite*>{under, parent, front, back}));
  EXPECT_FLOAT_EQ(atlasQuad(0).bottomLeft.x, 20.0f);
}

TEST_F(SpriteBatchTest, HiddenSpritesCollapseTheirQuadsAndThoseOfTheirChildren)
{
  Sprite* parent = spriteAt(10, 5);
  batch->attachChild(parent);
  Sprite* child = spriteAt(1, 1);
  parent->attachChild(child);
  draw();
  const std::vector<float> parentShown = {10, 5, 14, 5, 10, 7, 14, 7};
  const std::vector<float> childShown = {11, 6, 15, 6, 11, 8, 15, 8};
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(0)), parentShown));
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(1)), childShown));

  parent->assignVisibility(false);
  draw();
  const std::vector<float> collapsed(8, 0.0f);
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(0)), collapsed));
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(1)), collapsed));
  EXPECT_TRUE(child->isHiddenInBatch());

  parent->assignVisibility(true);
  draw();
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(0)), parentShown));
  EXPECT_TRUE(floatsNear(cornersOf(atlasQuad(1)), childShown));
}

TEST_F(SpriteBatchTest, MovingAParentRewritesItsChildrensQuadsAndMovingAGrandchildAloneRewritesIt)
{
  Sprite* parent = spriteAt(10, 0);
  batch->attachChild(parent);
  Sprite* child = spriteAt(1, 0);
  parent->attachChild(child);
  Sprite* grandchild = spriteAt(1, 0);
  child->attachChild(grandchild);
  draw();
  EXPECT_FALSE(child->needsQuadRefresh());
  EXPECT_FLOAT_EQ(atlasQuad(2).bottomLeft.x, 12.0f);

  parent->assignPosition(Vector2F(20, 0));
  EXPECT_TRUE(child->needsQuadRefresh()) << "moving the parent marks the children";
  EXPECT_TRUE(grandchild->needsQuadRefresh());
  draw();
  EXPECT_FLOAT_EQ(atlasQuad(0).bottomLeft.x, 20.0f);
  EXPECT_FLOAT_EQ(atlasQuad(1).bottomLeft.x, 21.0f);
  EXPECT_FLOAT_EQ(atlasQuad(2).bottomLeft.x, 22.0f);

  grandchild->assignPosition(Vector2F(3, 0));
  draw();
  EXPECT_FLOAT_EQ(atlasQuad(2).bottomLeft.x, 24.0f);

  // A colour change of a batched sprite reaches the atlas at once.
  child->assignColour(ByteRGB{10, 20, 30});
  EXPECT_EQ(atlasQuad(1).topLeft.g, 20);
}

TEST_F(SpriteBatchTest, DetachingAllChildrenEmptiesTheAtlasAndTheBatchDrawsNothing)
{
  Sprite* a = spriteAt(0, 0);
  Sprite* b = spriteAt(5, 0);
  batch->attachChild(a);
  a->attachChild(b);
  a->addReference();
  b->addReference();
  batch->detachAllChildren(true);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 0u);
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 29u);
  EXPECT_TRUE(batch->readDescendants().empty());
  EXPECT_EQ(a->readAtlasIndex(), -1);
  EXPECT_EQ(b->readAtlasIndex(), -1);
  EXPECT_EQ(a->readRenderMode(), SpriteRenderMode::Quad);
  renderer.drawnBatches = 0;
  draw();
  EXPECT_EQ(renderer.drawnBatches, 0u);
  a->dropReference();
  b->dropReference();
}

TEST_F(SpriteBatchTest, AThousandSpritesAreOneCommandAndOneDraw)
{
  batch->reserveQuads(1000);
  for (int i = 0; i < 1000; ++i)
    batch->attachChild(spriteAt(float(i % 40), float(i / 40)));
  renderer.drawnBatches = 0;
  (*device)->log->clear();
  draw();
  EXPECT_EQ(renderer.drawnBatches, 1u);
  EXPECT_EQ(renderer.drawnVertices, 6000u);
  EXPECT_EQ((*device)->log->count("drawIndexed"), 1u);
  EXPECT_EQ(batch->readCommand().triangles.vertexCount, 4000u);
  EXPECT_EQ(batch->readCommand().triangles.indexCount, 6000u);
  EXPECT_EQ(batch->readCommand().pipelineSetup.programState, batch->readProgramState());
}

TEST_F(SpriteBatchTest, MoreSpritesThanOneQuadIndexListDrawEveryQuad)
{
  const int count = static_cast<int>(QuadCommand::maxQuads) + 1;
  batch->reserveQuads(count);
  for (int i = 0; i < count; ++i)
    batch->attachChild(spriteAt(float(i % 200) * 4, float(i / 200) * 2));
  (*device)->log->clear();
  draw();
  const testsupport::DrawnTriangles drawn = testsupport::readDrawnTriangles(*(*device)->log);
  EXPECT_EQ(drawn.unreadable, 0);
  ASSERT_EQ(drawn.vertices.size(), 6u * static_cast<std::size_t>(count));
  EXPECT_EQ(testsupport::countMisdrawnQuads(drawn, batch->readTextureAtlas()->readQuads(),
                                            static_cast<std::size_t>(count), &batch->readModelViewMatrix()),
            0u);
}

TEST_F(SpriteBatchTest, AChildTheTreeRefusesTakesNoPlaceInTheAtlas)
{
  SpriteBatchNode* other = SpriteBatchNode::makeWithTexture(texture, 4);
  Sprite* owned = spriteAt(0, 0);
  other->attachChild(owned);
  ASSERT_EQ(owned->readAtlasIndex(), 0);
  batch->attachChild(owned); // refused: it has a parent
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 0u);
  EXPECT_TRUE(batch->readDescendants().empty());
  EXPECT_EQ(owned->readBatchNode(), other);

  // Detaching a node that is not the batch's child leaves both batches alone.
  Sprite* mine = spriteAt(1, 0);
  batch->attachChild(mine);
  batch->detachChild(owned, true);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 1u);
  EXPECT_EQ(mine->readAtlasIndex(), 0);
  EXPECT_EQ(owned->readParent(), other);
  EXPECT_EQ(owned->readBatchNode(), other);
  EXPECT_EQ(owned->readAtlasIndex(), 0);
  // Nor does a batched sprite take in a child that has a parent.
  mine->attachChild(owned);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 1u);
  EXPECT_EQ(owned->readBatchNode(), other);

  // A node that is not a sprite has no quad: refused, below the batch and below a batched sprite.
  batch->attachChild(Node::make());
  mine->attachChild(Node::make());
  EXPECT_EQ(batch->countChildren(), 1);
  EXPECT_EQ(mine->countChildren(), 0);
}

TEST_F(SpriteBatchTest, SpritesThatOutliveTheirBatchForgetItsAtlas)
{
  Sprite* kept = spriteAt(0, 0);
  kept->addReference();
  SpriteBatchNode* own = SpriteBatchNode::makeWithTexture(texture, 4);
  own->addReference();
  own->attachChild(kept);
  ASSERT_EQ(kept->readBatchNode(), own);
  // Gone with its last reference while the sprite lives on (its child list dropped it).
  own->dropReference();
  pool.drain();
  EXPECT_EQ(kept->readBatchNode(), nullptr);
  EXPECT_EQ(kept->readTextureAtlas(), nullptr);
  EXPECT_EQ(kept->readAtlasIndex(), -1);
  kept->assignColour(ByteRGB{1, 2, 3}); // would write into the freed atlas
  kept->dropReference();
}

TEST_F(SpriteBatchTest, QuadsInsertedByIndexKeepTheCallersOrder)
{
  Sprite* first = spriteAt(0, 0);
  Sprite* second = spriteAt(5, 0);
  batch->insertSpriteQuad(first, 0);
  batch->insertSpriteQuad(second, 0);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 2u);
  EXPECT_EQ(second->readAtlasIndex(), 0);
  EXPECT_FLOAT_EQ(atlasQuad(0).bottomLeft.x, 5.0f);
  EXPECT_FLOAT_EQ(atlasQuad(1).bottomLeft.x, 0.0f);
  EXPECT_TRUE(batch->readDescendants().empty());
  // A place past the end is refused rather than growing the atlas towards it.
  batch->insertSpriteQuad(spriteAt(9, 0), 1000000);
  EXPECT_EQ(batch->readTextureAtlas()->quadCount(), 2u);
  EXPECT_EQ(batch->readTextureAtlas()->capacity(), 29u);
}

} // namespace
