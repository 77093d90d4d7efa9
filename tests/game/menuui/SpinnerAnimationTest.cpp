// The window spinner: the animation found from the folder of the sprite's image, played frame by
// frame in a loop while the sprite shows, and nothing at all for a window without the sprite.
#include "game/menuui/SpinnerAnimation.h"
#include "engine/scene/Sprite.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

class SpinnerAnimationTest : public art::testing::EffectArtRig
{
protected:
  void SetUp() override
  {
    EffectArtRig::SetUp();
    writeAnimation("spinner/", 12);
    buildArt(R"("spinner/": 12)");
  }

  // The window's sprite showing an image at that path under the bundle.
  engine::Sprite* windowSprite(const std::string& name, const std::string& imagePath)
  {
    const std::string path = bundle->path(imagePath);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    EXPECT_TRUE(testsupport::writePngFile(path, std::vector<unsigned char>(16 * 16 * 4, 200), 16, 16));
    engine::Sprite* sprite = engine::Sprite::makeFromFile(path);
    sprite->assignName(name);
    engine::Node* panel = engine::Node::make();
    panel->attachChild(sprite);
    layer->attachChild(panel);
    return sprite;
  }
  engine::SpriteFrame* spinnerFrame(std::uint32_t index)
  {
    return art->frameSets.frameSet("spinner/")->frameAt(index);
  }
};

TEST_F(SpinnerAnimationTest, TheImagesFolderNamesTheAnimationThatPlaysInALoop)
{
  engine::Sprite* sprite = windowSprite("spriteSpinner", "art/hd/spinner/spinner0001.png");
  menuui::SpinnerAnimation spinner(layer, "spriteSpinner", art->frameSets);
  ASSERT_NE(spinnerFrame(11), nullptr);
  // Twelve frames last 0.4 s: three updates of 0.1 s show frames 3, 6 and 9.
  for (const std::uint32_t expected : {3u, 6u, 9u})
  {
    spinner.update(0.1f);
    EXPECT_TRUE(sprite->isShowingFrame(spinnerFrame(expected))) << expected;
  }
  spinner.update(0.1f);
  EXPECT_TRUE(sprite->isShowingFrame(spinnerFrame(0))) << "the end of the animation starts it again";
  spinner.update(0.05f);
  EXPECT_TRUE(sprite->isShowingFrame(spinnerFrame(1)));

  // Hidden, the spinner stands still; shown again, it goes on from where it was.
  spinner.assignVisibility(false);
  EXPECT_FALSE(sprite->readVisibility());
  spinner.update(0.2f);
  EXPECT_TRUE(sprite->isShowingFrame(spinnerFrame(1)));
  spinner.assignVisibility(true);
  spinner.update(0.05f);
  EXPECT_TRUE(sprite->isShowingFrame(spinnerFrame(3)));
  spinner.assignOpacity(100);
  EXPECT_EQ(sprite->readOpacity(), 100);
}

TEST_F(SpinnerAnimationTest, WithoutItsSpriteOrAnimationFolderTheSpinnerDoesNothing)
{
  engine::Sprite* other = windowSprite("spriteOther", "art/hd/spinner/spinner0001.png");
  menuui::SpinnerAnimation missing(layer, "spriteSpinner", art->frameSets);
  missing.update(0.1f);
  missing.assignVisibility(false);
  missing.assignOpacity(10);
  EXPECT_TRUE(other->readVisibility());
  EXPECT_EQ(other->readOpacity(), 255);

  // An image in a top-level folder of the bundle belongs to no animation.
  engine::Sprite* topLevel = windowSprite("spriteTop", "spinner/spinner0001.png");
  engine::SpriteFrame* before = topLevel->readFrame();
  before->addReference();
  menuui::SpinnerAnimation noAnimation(layer, "spriteTop", art->frameSets);
  noAnimation.update(0.1f);
  EXPECT_TRUE(topLevel->isShowingFrame(before));
  before->dropReference();
  noAnimation.assignOpacity(10);
  EXPECT_EQ(topLevel->readOpacity(), 10) << "the sprite is still the spinner's to fade";
}

} // namespace
