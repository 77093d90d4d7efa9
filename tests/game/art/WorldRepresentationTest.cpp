// The record a terrain build leaves: per-hex look-ups that refuse indexes off the map, animated static
// items that play, pause hidden and start again, and the removal of every node it holds.
#include "game/art/WorldRepresentation.h"
#include "tests/game/art/TerrainArtRig.h"

#include <gtest/gtest.h>

namespace terraintest
{
namespace
{

using z2d::utils::InternedString;

class WorldRepresentationTest : public TerrainArtRig
{
protected:
  // The returned pointer is only borrowed: the layer the sprite is attached to keeps it alive.
  engine::Sprite* attachedSprite(engine::Node& layer)
  {
    engine::Sprite* sprite = engine::Sprite::make();
    layer.attachChild(sprite);
    return sprite;
  }
};

TEST_F(WorldRepresentationTest, LookUpsOffTheMapGiveNothing)
{
  engine::Sprite* tile = attachedSprite(*terrainLayer);
  const InternedString* open = InternedString::intern("core-ingame-5551/open00.png");
  const InternedString* woods = InternedString::intern("core-ingame-4444/lightwoods63.png");
  const InternedString* church = InternedString::intern("church-base.png");
  staticview::WorldRepresentation::ItemTable light;
  light.emplace(2u,
                std::make_unique<staticview::TreeLayout>(staticview::TreeLayout{{open}, {{0.1f, -0.2f}}}));
  // The tile list and the three name lists have two entries each, so -1 and 2 are the nearest
  // indexes off the map. Only the first item table has an entry, under key 2.
  staticview::WorldRepresentation representation({nullptr, tile}, {}, {}, {open, open}, {nullptr, woods},
                                                 {church, nullptr}, light, {}, open);
  EXPECT_EQ(representation.hexSprite(1), tile);
  // Hex 0 is on the map but has no tile, so a null result does not tell a caller that the index
  // was invalid.
  EXPECT_EQ(representation.hexSprite(0), nullptr);
  EXPECT_EQ(representation.hexSprite(-1), nullptr);
  EXPECT_EQ(representation.hexSprite(2), nullptr);
  EXPECT_EQ(representation.secondFrameName(1), woods);
  EXPECT_EQ(representation.thirdFrameName(0), church);
  for (int32_t outside : {-1, 2})
  {
    EXPECT_EQ(representation.firstFrameName(outside), nullptr);
    EXPECT_EQ(representation.secondFrameName(outside), nullptr);
    EXPECT_EQ(representation.thirdFrameName(outside), nullptr);
  }
  // The tables are copies: the caller's may go.
  light.clear();
  ASSERT_NE(representation.firstItemEntry(2), nullptr);
  EXPECT_EQ(representation.firstItemEntry(2)->offsets[0].y, -0.2f);
  EXPECT_EQ(representation.firstItemEntry(3), nullptr);
  EXPECT_EQ(representation.secondItemEntry(2), nullptr);
  EXPECT_EQ(representation.defaultFrameName(), open);
}

TEST_F(WorldRepresentationTest, AnItemPlaysOverItsDurationHidesForItsPauseAndStartsAgain)
{
  // Thirty frames: one second.
  std::vector<std::pair<std::string, engine::Extent2F>> names;
  for (int k = 0; k < 30; ++k)
  {
    char name[32];
    std::snprintf(name, sizeof name, "flag%04d.png", k);
    names.emplace_back(name, engine::Extent2F(8, 8));
  }
  loadFramesAt("flag/flag.plist", names);
  {
    art::FrameAnimation animation("flag", cache());
    ASSERT_EQ(animation.frameCount(), 30u);
    engine::Sprite* sprite = attachedSprite(*sideLayer);
    // The item starts at zero elapsed time with a pause of 2 seconds. The animation it points to
    // is declared earlier, so it outlives the representation.
    staticview::WorldRepresentation representation({}, {}, {{sprite, &animation, 0.0f, 2.0f}}, {}, {}, {}, {},
                                                   {}, nullptr);
    // The expected frames show that a step of 1/6 moves the item by 1/60 of a second. Thirty steps
    // give 0.5 seconds, and 0.5 * 30 frames is frame 15.
    const float step = 1.0f / 6.0f;
    for (int k = 0; k < 30; ++k)
    {
      representation.advanceAnimations(step);
    }
    EXPECT_EQ(sprite->readFrame(), animation.frameAt(15));
    EXPECT_TRUE(sprite->readVisibility());
    // After 59 steps, 59/60 * 30 is 29.5, which truncates to the last frame, still showing.
    for (int k = 30; k < 59; ++k)
    {
      representation.advanceAnimations(step);
    }
    EXPECT_TRUE(sprite->readVisibility());
    EXPECT_EQ(sprite->readFrame(), animation.frameAt(29));
    // Step 60 lands on the one second boundary, where float rounding could fall on either side;
    // step 61 is clearly past it.
    representation.advanceAnimations(step);
    representation.advanceAnimations(step);
    EXPECT_FALSE(sprite->readVisibility());
    int steps = 61;
    // The cap ends the loop if the sprite never reappears, so the range check fails instead of the
    // test hanging.
    while (!sprite->readVisibility() && steps < 400)
    {
      representation.advanceAnimations(step);
      ++steps;
    }
    // Elapsed time reaches 3 (one second of play, two of pause) after 180 steps of 1/60.
    EXPECT_GE(steps, 179);
    EXPECT_LE(steps, 181);
    // The restart sets elapsed time to exactly zero, dropping any overshoot past 3 seconds.
    EXPECT_EQ(representation.animatedItems()[0].elapsed, 0.0f);
    EXPECT_EQ(sprite->readFrame(), animation.frameAt(0));
  }
}

TEST_F(WorldRepresentationTest, DestroyingItRemovesEveryNodeItHolds)
{
  engine::Sprite* tile = attachedSprite(*terrainLayer);
  engine::Sprite* tree = attachedSprite(*sideLayer);
  engine::Sprite* item = attachedSprite(*sideLayer);
  engine::Sprite* unrelated = attachedSprite(*sideLayer);
  {
    // Null list entries and an item without an animation must not disturb the removal.
    staticview::WorldRepresentation representation({tile, nullptr}, {tree, nullptr}, {{item, nullptr, 0, 0}},
                                                   {}, {}, {}, {}, {}, nullptr);
  }
  EXPECT_EQ(terrainLayer->countChildren(), 0);
  // The unrelated sprite shares this layer with the tree and the item, so nodes have to be removed
  // one by one, not by emptying the layer.
  ASSERT_EQ(sideLayer->countChildren(), 1);
  EXPECT_EQ(*sideLayer->readChildren().begin(), unrelated);
}

TEST_F(WorldRepresentationTest, ItOutlivesTheLayersItsNodesWereOn)
{
  engine::Node* layer = engine::Node::make();
  layer->addReference();
  engine::Sprite* tile = attachedSprite(*layer);
  // Bare braces cannot be deduced through make_unique, so each argument spells out its type.
  auto representation = std::make_unique<staticview::WorldRepresentation>(
      std::vector<engine::Node*>{tile}, std::vector<engine::Node*>{}, std::vector<staticview::AnimatedItem>{},
      staticview::WorldRepresentation::NameList{}, staticview::WorldRepresentation::NameList{},
      staticview::WorldRepresentation::NameList{}, staticview::WorldRepresentation::ItemTable{},
      staticview::WorldRepresentation::ItemTable{}, nullptr);
  // With the pool emptied, the reference taken above is the layer's last, and dropping it destroys
  // the layer while the representation still exists.
  pool.reset();
  layer->dropReference();
  // Reading the tile is valid here only because the representation keeps it alive after its layer
  // is gone.
  EXPECT_EQ(tile->readParent(), nullptr);
  // Destruction now meets a node that has no parent to be removed from.
  representation.reset();
  pool.emplace("terrain art test");
}

} // namespace
} // namespace terraintest
