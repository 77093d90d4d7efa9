// The window's separator lines: placed and cut to a length, copied beside the original, and a line
// whose sprite the window lacks, which ignores every call; and the campaign map's region tints.
#include "game/menuui/LineSprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/wincontrollers/CampaignMapConstants.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"

#include <gtest/gtest.h>

namespace
{

// A window of one node holding one line sprite.
class LineWindow : public wincontrollers::WindowController
{
public:
  explicit LineWindow(engine::Node* root) : root(root) {}
  // The pointer is borrowed: this class neither adds nor drops a reference, so the node must
  // outlive the window.
  engine::Node* rootNode() override { return root; }
  engine::Node* root;
};

class LineSpriteTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before the scene is touched. On this path root stays null, which TearDown allows for.
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    // The sheet has to be loaded before the sprite below is looked up by its frame name.
    engine::SpriteFrameCache::singleton()->loadSheet("windows/windows.plist");
    root = engine::Node::make();
    // The fixture's own reference, paired with the dropReference in TearDown.
    root->addReference();
    line = engine::Sprite::makeFromFrameName("windows/inset.png");
    ASSERT_NE(line, nullptr);
    // The separator finds its sprite by this node name, so it must match the string the tests
    // pass.
    line->assignName("armyHorizontalLine");
    root->attachChild(line);
    window = std::make_unique<LineWindow>(root);
  }
  void TearDown() override
  {
    // The window goes first because it still points at root.
    window.reset();
    if (root != nullptr)
    {
      root->dropReference();
    }
    GameWindowsRig::TearDown();
  }

  engine::Node* root = nullptr;
  engine::Sprite* line = nullptr;
  std::unique_ptr<LineWindow> window;
  // Built with the fixture, so before SetUp loads the sheet. The tests expect a sprite scale of 2
  // on both axes, matching the 2.0f here.
  art::Frames frames{*engine::SpriteFrameCache::singleton(), 2.0f, 1.0f};
};

TEST_F(LineSpriteTest, ASpanPlacesTheLineAndShowsTheLeftOfItsTextureAtFullHeight)
{
  menuui::LineSprite separator(*window, "armyHorizontalLine", frames);
  ASSERT_EQ(separator.sprite(), line);
  EXPECT_EQ(line->readScaleX(), 2.0f);
  EXPECT_EQ(line->readScaleY(), 2.0f);
  const float textureHeight = line->readTexture()->sizeInPoints().height;

  // The width is in the sprite's unscaled units: 37 gives a rect 37 wide, not 18.5, despite the
  // scale of 2. Zero is a valid span that leaves an empty rect of full height.
  for (float width : {37.0f, 0.0f})
  {
    separator.setSpan(engine::Vector2F(12, 340), width);
    EXPECT_EQ(line->readPosition().x, 12.0f);
    EXPECT_EQ(line->readPosition().y, 340.0f);
    EXPECT_EQ(line->readRect().origin.x, 0.0f);
    EXPECT_EQ(line->readRect().origin.y, 0.0f);
    EXPECT_EQ(line->readRect().size.width, width);
    EXPECT_EQ(line->readRect().size.height, textureHeight);
    EXPECT_EQ(line->readContentExtent().width, width);
  }
  separator.setVisible(false);
  EXPECT_FALSE(line->readVisibility());

  // A clone stands beside the original at its scale and shows the whole texture until it is spanned.
  std::unique_ptr<menuui::LineSprite> copy = separator.clone();
  ASSERT_NE(copy->sprite(), nullptr);
  EXPECT_NE(copy->sprite(), line);
  EXPECT_EQ(copy->sprite()->readParent(), root);
  EXPECT_EQ(copy->sprite()->readScaleX(), 2.0f);
  // The original is 0 wide by now, so a full-width copy proves the span is not carried over.
  EXPECT_EQ(copy->sprite()->readContentExtent().width, line->readTexture()->sizeInPoints().width);
  copy->setSpan(engine::Vector2F(0, 10), 20);
  EXPECT_EQ(copy->sprite()->readContentExtent().width, 20.0f);
}

TEST_F(LineSpriteTest, ALineTheWindowLacksIgnoresEveryCallAndClonesToNothing)
{
  menuui::LineSprite missing(*window, "armyHorizontalLineSecondary", frames);
  EXPECT_EQ(missing.sprite(), nullptr);
  missing.setSpan(engine::Vector2F(1, 2), 30);
  missing.setVisible(true);
  // The clone is still an object, only one without a sprite.
  EXPECT_EQ(missing.clone()->sprite(), nullptr);
  // Just the line from SetUp: the failed clone attached nothing.
  EXPECT_EQ(root->readChildren().size(), 1u);
}

TEST(CampaignMapConstantsTest, RegionsAreTintedByWhichOfTheirCampaignsAreComplete)
{
  EXPECT_EQ(wincontrollers::regionTint(true, true), engine::ByteRGB(227, 199, 25));
  // The flags are not interchangeable: true, false and false, true give different tints.
  EXPECT_EQ(wincontrollers::regionTint(true, false), engine::ByteRGB(0, 63, 204));
  EXPECT_EQ(wincontrollers::regionTint(false, true), engine::ByteRGB(102, 127, 127));
  EXPECT_EQ(wincontrollers::regionTint(false, false), engine::ByteRGB(217, 217, 217));
  EXPECT_EQ(wincontrollers::kCampaignPopupOffset.x, 0.0f);
  EXPECT_EQ(wincontrollers::kCampaignPopupOffset.y, 260.0f);
}

} // namespace
