// The nine-slice image renderer (insets, clamps, slice modes, shading, trimmed frames, copies), the
// image view's sizing, and the shared widget operations.
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/Widget.h"
#include "engine/widgets/WidgetUtils.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace engine;
using namespace engine::ui;

::testing::AssertionResult boxIs(const Box2F& actual, const Box2F& expected)
{
  const float tolerance = 1e-3f;
  if (std::fabs(actual.origin.x - expected.origin.x) <= tolerance &&
      std::fabs(actual.origin.y - expected.origin.y) <= tolerance &&
      std::fabs(actual.size.width - expected.size.width) <= tolerance &&
      std::fabs(actual.size.height - expected.size.height) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.origin.x << ", " << actual.origin.y << ", "
                                       << actual.size.width << ", " << actual.size.height << ")";
}

class ImageRenderingTest : public widgettest::WidgetFixture
{
protected:
  Scale9Sprite* sprite(std::int32_t width, std::int32_t height)
  {
    Scale9Sprite* made = Scale9Sprite::make();
    EXPECT_TRUE(made->prepareFromFile(
        imageFile("image" + std::to_string(width) + "x" + std::to_string(height), width, height)));
    return made;
  }
};

TEST_F(ImageRenderingTest, CapInsetsAreStoredAsEdgeWidthsAndClampedToTheImage)
{
  struct Case
  {
    const char* name;
    std::int32_t width;
    std::int32_t height;
    Box2F insets;
    std::vector<float> edges; // left, top, right, bottom
    Box2F centre;
  };
  const Case cases[] = {
      {"zero insets take thirds", 90, 60, Box2F(), {30, 20, 30, 20}, Box2F(30, 20, 30, 20)},
      {"x beyond the width", 80, 60, Box2F(100, 10, 20, 20), {0, 10, 60, 30}, Box2F(0, 10, 20, 20)},
      {"wider than the image", 80, 60, Box2F(10, 10, 200, 20), {10, 10, 69, 30}, Box2F(10, 10, 1, 20)},
      {"taller than the image", 80, 60, Box2F(10, 70, 20, 90), {10, 0, 50, 59}, Box2F(10, 0, 20, 1)},
  };
  for (const Case& c : cases)
  {
    Scale9Sprite* image = sprite(c.width, c.height);
    image->assignCapInsets(c.insets);
    EXPECT_EQ((std::vector<float>{image->readLeftInset(), image->readTopInset(), image->readRightInset(),
                                  image->readBottomInset()}),
              c.edges)
        << c.name;
    EXPECT_EQ(image->readRenderMode(), SpriteRenderMode::NineSlice) << c.name;
    EXPECT_TRUE(boxIs(image->readCentreRect(), c.centre)) << c.name;
  }
}

TEST_F(ImageRenderingTest, SimpleModeStoresInsetsAndSliceModeAppliesThem)
{
  Scale9Sprite* image = sprite(90, 60);
  image->assignSliceMode(Scale9Sprite::SliceMode::Simple);
  EXPECT_EQ(image->readRenderMode(), SpriteRenderMode::Quad);
  image->assignCapInsets(Box2F(10, 5, 20, 30));
  EXPECT_EQ(image->readRenderMode(), SpriteRenderMode::Quad) << "stored only";
  EXPECT_FLOAT_EQ(image->readLeftInset(), 10);
  image->assignSliceMode(Scale9Sprite::SliceMode::Slice);
  EXPECT_EQ(image->readRenderMode(), SpriteRenderMode::NineSlice);
  EXPECT_TRUE(boxIs(image->readCentreRect(), Box2F(10, 5, 20, 30)));
  image->assignSliceEnabled(false);
  EXPECT_EQ(image->readRenderMode(), SpriteRenderMode::Quad);
}

TEST_F(ImageRenderingTest, ANewImageKeepsTheLeftAndTopWidthsAndTheCentreSize)
{
  Scale9Sprite* image = sprite(90, 60);
  image->assignCapInsets(Box2F(10, 5, 20, 30));
  ASSERT_TRUE(image->prepareFromFile(imageFile("bigger", 100, 80)));
  EXPECT_TRUE(boxIs(image->readCapInsets(), Box2F(10, 5, 20, 30)));
  EXPECT_FLOAT_EQ(image->readRightInset(), 70);
  EXPECT_FLOAT_EQ(image->readBottomInset(), 45);
}

TEST_F(ImageRenderingTest, ATrimmedFrameClipsTheCentreToItsTextureRectangle)
{
  Sprite* source = Sprite::makeFromFile(imageFile("sheet", 90, 60));
  ASSERT_NE(source, nullptr);
  Scale9Sprite* image = Scale9Sprite::make();
  // A 60 x 40 rectangle centred in a 90 x 60 untrimmed image: 15 points trimmed left, 10 top.
  ASSERT_TRUE(image->prepareFromSpriteFull(source, Box2F(0, 0, 60, 40), false, Vector2F(), Extent2F(90, 60),
                                           Box2F(10, 20, 50, 30)));
  EXPECT_TRUE(boxIs(image->readCentreRect(), Box2F(0, 10, 45, 30)));
}

TEST_F(ImageRenderingTest, InsetsRecordedOnANinePatchImageWinOverGivenOnes)
{
  // A 20 x 20 image whose transparent first row and column carry the stretch marks.
  const int side = 20;
  std::vector<unsigned char> rgba(static_cast<std::size_t>(side * side * 4), 255);
  for (int i = 0; i < side; ++i)
  {
    rgba[static_cast<std::size_t>(i * 4 + 3)] = 0;        // row 0
    rgba[static_cast<std::size_t>(i * side * 4 + 3)] = 0; // column 0
  }
  for (int x = 5; x <= 9; ++x)
    rgba[static_cast<std::size_t>(x * 4 + 3)] = 255;
  for (int y = 6; y <= 11; ++y)
    rgba[static_cast<std::size_t>(y * side * 4 + 3)] = 255;
  const std::string path = folder.path("panel.9.png");
  ASSERT_TRUE(testsupport::writePngFile(path, rgba, side, side));

  Scale9Sprite* image = Scale9Sprite::make();
  ASSERT_TRUE(image->prepareFromFileInsets(Box2F(1, 1, 1, 1), path));
  Texture2D* texture = image->readTexture();
  ASSERT_TRUE(texture->hasNinePatchInfo());
  const Box2F recorded = texture->frameCapInsets(image->readFrame());
  ASSERT_FALSE(recorded.nearlyEqual(Box2F()));
  EXPECT_TRUE(image->readPatchFlag());
  EXPECT_TRUE(boxIs(image->readRect(), Box2F(1.3f, 1.3f, 18, 18))) << "the marks are cut away";
  EXPECT_FLOAT_EQ(image->readLeftInset(), recorded.origin.x);
  EXPECT_FLOAT_EQ(image->readTopInset(), recorded.origin.y);

  image->prepareFromFileInsets(Box2F(2, 2, 3, 3), imageFile("plain", 30, 30));
  EXPECT_FLOAT_EQ(image->readLeftInset(), recorded.origin.x) << "given insets no longer apply";
  image->assignCapInsets(Box2F(2, 2, 3, 3));
  EXPECT_FLOAT_EQ(image->readLeftInset(), 2) << "a direct assignment still does";
}

TEST_F(ImageRenderingTest, ShadingChangesTheProgramOnlyWhenTheValueChanges)
{
  Scale9Sprite* image = sprite(20, 20);
  backend::ProgramState* normal = image->readProgramState();
  image->assignShading(Scale9Sprite::Shading::Normal);
  EXPECT_EQ(image->readProgramState(), normal) << "the stored value: nothing";
  image->assignShading(Scale9Sprite::Shading::Grey);
  backend::ProgramState* grey = image->readProgramState();
  EXPECT_NE(grey, normal);
  image->assignShading(Scale9Sprite::Shading::Grey);
  EXPECT_EQ(image->readProgramState(), grey);
  EXPECT_EQ(image->readShading(), Scale9Sprite::Shading::Grey);
}

TEST_F(ImageRenderingTest, ResettingLeavesTheImageAndCopyingCarriesTheLook)
{
  Scale9Sprite* image = sprite(90, 60);
  Texture2D* shown = image->readTexture();
  image->resetRendering();
  EXPECT_EQ(image->readTexture(), shown);

  image->assignCapInsets(Box2F(10, 5, 20, 30));
  image->assignPreferredSize({200, 100});
  image->assignColour(ByteRGB(10, 20, 30));
  Scale9Sprite* copy = Scale9Sprite::make();
  image->copyLookTo(copy);
  EXPECT_EQ(copy->readTexture(), shown);
  EXPECT_TRUE(boxIs(copy->readCapInsets(), Box2F(10, 5, 20, 30)));
  EXPECT_TRUE(copy->readContentExtent().nearlyEqual({200, 100}));
  EXPECT_EQ(copy->readColour(), ByteRGB(10, 20, 30));
  EXPECT_EQ(copy->readRenderMode(), SpriteRenderMode::NineSlice);
}

TEST_F(ImageRenderingTest, AnImageViewTakesTheImageSizeOnlyWhileIgnoringItsOwn)
{
  ImageView* view = ImageView::make();
  ASSERT_TRUE(view->isIgnoringContentSize());
  view->useImage(imageFile("icon", 64, 32), 0);
  EXPECT_TRUE(view->readContentExtent().nearlyEqual({64, 32}));

  view->assignIgnoreContentSize(false);
  view->assignContentExtent({100, 100});
  view->useImage(imageFile("other", 16, 16), 0);
  EXPECT_TRUE(view->readContentExtent().nearlyEqual({100, 100}));
  view->fitRenderers();
  EXPECT_TRUE(view->imageRenderer()->readContentExtent().nearlyEqual({100, 100}));
  EXPECT_TRUE(view->imageRenderer()->readPosition().nearlyEqual({50, 50}));

  ImageView* fixed = ImageView::make();
  fixed->assignIgnoreContentSize(false);
  fixed->useImage(imageFile("first", 24, 12), 0);
  EXPECT_TRUE(fixed->readCustomSize().nearlyEqual({24, 12})) << "a zero custom size takes the first image's";
  EXPECT_TRUE(fixed->readContentExtent().nearlyEqual({24, 12}));

  const std::string before = fixed->imageName();
  fixed->useImage("", 0);
  EXPECT_EQ(fixed->imageName(), before) << "an empty name changes nothing";
}

TEST_F(ImageRenderingTest, NineSlicingHoldsTheImageViewToItsOwnSizeAndRestoresTheChoice)
{
  ImageView* view = ImageView::make();
  view->useImage(imageFile("frame", 40, 40), 0);
  view->setSliceInsets(Box2F(10, 10, 50, 5));
  EXPECT_TRUE(boxIs(view->sliceInsets(), Box2F(20, 10, 1, 5))) << "restricted to the image";
  view->setNineSliceEnabled(true);
  EXPECT_FALSE(view->isIgnoringContentSize());
  view->assignIgnoreContentSize(true);
  EXPECT_FALSE(view->isIgnoringContentSize()) << "refused while slicing";
  EXPECT_EQ(view->imageRenderer()->readSliceMode(), Scale9Sprite::SliceMode::Slice);
  EXPECT_FLOAT_EQ(view->imageRenderer()->readLeftInset(), 20);
  view->setNineSliceEnabled(false);
  EXPECT_TRUE(view->isIgnoringContentSize()) << "the choice from before slicing";
}

TEST_F(ImageRenderingTest, SharedWidgetOperations)
{
  struct Clamp
  {
    Box2F insets;
    Extent2F image;
    Box2F expected;
  };
  const Clamp clamps[] = {
      {Box2F(10, 10, 50, 5), Extent2F(40, 40), Box2F(20, 10, 1, 5)},
      {Box2F(10, 10, 50, 5), Extent2F(0, 40), Box2F(0, 10, 0, 5)},
      {Box2F(1, 2, 3, 4), Extent2F(40, 40), Box2F(1, 2, 3, 4)},
      {Box2F(1, 2, 3, 50), Extent2F(40, 0), Box2F(1, 0, 3, 0)},
  };
  for (const Clamp& c : clamps)
    EXPECT_TRUE(boxIs(WidgetUtils::clampSliceInsets(c.insets, c.image), c.expected));

  struct Cut
  {
    std::string text;
    std::size_t start;
    std::size_t length;
    std::string expected;
  };
  const std::string three = "a\xC3\xA9\xE2\x82\xAC"; // a, e-acute, euro sign
  const Cut cuts[] = {
      {three, 1, 10, "\xC3\xA9\xE2\x82\xAC"},
      {three, 3, 1, ""},
      {three, 4, 1, ""},
      {three, 0, 2, "a\xC3\xA9"},
      {"ab\xC3", 0, 1, ""},
  };
  for (const Cut& c : cuts)
    EXPECT_EQ(WidgetUtils::utf8Substring(c.text, c.start, c.length), c.expected) << c.start;

  Widget* root = Widget::make();
  Node* plain = Node::make();
  root->attachChild(plain);
  Widget* hidden = Widget::make();
  hidden->assignActionTag(5);
  plain->attachChild(hidden);
  Widget* direct = Widget::make();
  direct->assignActionTag(6);
  root->attachChild(direct);
  EXPECT_EQ(WidgetUtils::findByActionTag(root, 5), nullptr) << "under a plain node";
  EXPECT_EQ(WidgetUtils::findByActionTag(root, 6), direct);
  EXPECT_EQ(WidgetUtils::findByActionTag(nullptr, 6), nullptr);
}

} // namespace
