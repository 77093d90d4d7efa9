// Sprites made from base64 text of an embedded image, with and without the texture cache.
#include "engine/scene/SpriteFromBase64.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Sprite.h"
#include "tests/engine/scene/SpriteSheetTestSupport.h"
#include "tests/support/Base64Text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{

using namespace engine;

using testsupport::base64Of;

// Supplies the encoded image for these tests. The director and its texture cache come from the
// base fixture.
class SpriteFromBase64 : public spritesheettest::SheetFixture
{
protected:
  std::string barImage() const
  {
    // The page size is what the sprite's rect is compared with later, so changing 6 x 4 here means
    // changing that expectation too.
    spritesheettest::Page page(6, 4);
    page.paint(0, 0);
    return base64Of(page.encode());
  }
};

TEST_F(SpriteFromBase64, AnEmbeddedImageBecomesASpriteWithNearestFiltering)
{
  Sprite* sprite = engineutil::makeSpriteFromBase64(barImage());
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->readTexture(), nullptr);
  EXPECT_FALSE(sprite->readTexture()->isSmoothing());
  EXPECT_TRUE(sprite->readRect().nearlyEqual(Box2F(0, 0, 6, 4)));
  // A count of 1 shows that the helper gave up its own reference after handing the texture to the
  // sprite, so the texture goes when the sprite does.
  EXPECT_EQ(sprite->readTexture()->readReferenceCount(), 1u) << "the sprite holds the only reference";
}

TEST_F(SpriteFromBase64, TheCachedFormKeepsOneTextureUnderItsKey)
{
  const std::string text = barImage();
  Sprite* first = engineutil::makeSpriteFromBase64Cached(text, "/scroll_bar_body");
  ASSERT_NE(first, nullptr);
  Texture2D* kept = director->readTextureCache()->findTexture("/scroll_bar_body");
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(first->readTexture(), kept);
  // The second request is served from the cache, whatever the text now says.
  Sprite* second = engineutil::makeSpriteFromBase64Cached("not an image", "/scroll_bar_body");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->readTexture(), kept);
}

TEST_F(SpriteFromBase64, TextThatIsNotAnImageMakesNoSprite)
{
  // Four ways to fail: no text, characters outside the base64 alphabet, valid base64 of bytes that
  // are no image, and a real image cut short. Forty base64 characters carry just 30 bytes.
  for (const std::string& text :
       {std::string(), std::string("@@@@"), base64Of({1, 2, 3, 4, 5, 6, 7, 8}), barImage().substr(0, 40)})
  {
    SCOPED_TRACE(text);
    EXPECT_EQ(engineutil::makeSpriteFromBase64(text), nullptr);
    EXPECT_EQ(engineutil::makeSpriteFromBase64Cached(text, "/key"), nullptr);
    // A failed load must leave nothing under the key. The rounds share one key, so a leftover
    // entry would be served to the next round in place of a failure.
    EXPECT_EQ(director->readTextureCache()->findTexture("/key"), nullptr);
  }
}

} // namespace
