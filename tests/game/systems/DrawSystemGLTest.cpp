// The ridge skirmish's units drawn by the unit drawing system through the GL device on the software
// rasteriser, with their status overlays above them: each visible unit's art lands on its hex, its
// health bar shows its strength, the ground between stays bare, and units in the fog stay unseen. The
// picture is written to pictures/ridge-units.png.
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/scene/SpriteFrame.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/uikit/DisplayLink.h"
#include "tests/game/systems/DrawnBattle.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/LogLines.h"
#include "tests/support/PngPicture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace drawtest
{
namespace
{

constexpr int kPictureWidth = 480;
constexpr int kPictureHeight = 280;
// Where the map's origin lies in the picture (window pixels, y up).
constexpr float kOriginX = 80.0f;
constexpr float kOriginY = 90.0f;

class DrawSystemGLTest : public core::testing::BundledRootTest, protected testsupport::GLStage
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(kPictureWidth, kPictureHeight, "draw system GL test");
    battle.emplace(config);
    ASSERT_TRUE(battle->start());
    battle->startOverlays();
  }
  void TearDown() override
  {
    battle.reset();
    closeStage();
  }

  testsupport::Frame draw()
  {
    return drawAt(battle->map(), kOriginX, kOriginY, engine::Color4F(0.42f, 0.62f, 0.30f, 1));
  }
  // The picture row and column of a point of the layer.
  static int column(float x) { return static_cast<int>(kOriginX + x); }
  static int row(float y) { return kPictureHeight - 1 - static_cast<int>(kOriginY + y); }
  static bool isGround(const testsupport::Frame& frame, int x, int y)
  {
    return frame.pixelIs(x, y, {107, 158, 77, 255}, 3);
  }

  std::optional<DrawnBattle> battle;
};

TEST_F(DrawSystemGLTest, TheRidgeUnitsAppearOnTheirHexesAndTheGroundBetweenStaysBare)
{
  // The French line has lost half its strength.
  auto* points = static_cast<components::HitPointsComponent*>(
      battle->game().store.getComponent(core::testing::FRENCH_LINE, components::HitPoints));
  ASSERT_NE(points, nullptr);
  ASSERT_GE(points->full, 2);
  points->current = points->full / 2;
  battle->drawFrame();
  battle->drawOverlays();
  const testsupport::Frame frame = draw();
  ASSERT_EQ(frame.width, kPictureWidth);
  testsupport::writePicture("ridge-units", frame.pixels, frame.width, frame.height);

  int shown = 0;
  int fogged = 0;
  for (const auto& [id, component] : battle->game().store.componentMap(components::ModelDraw))
  {
    engine::Sprite* sprite = battle->drawing().unitSprite(id);
    if (sprite == nullptr || battle->game().store.getComponent(id, components::Position) == nullptr)
    {
      continue;
    }
    SCOPED_TRACE(id);
    const int x = column(sprite->readPositionX());
    const int y = row(sprite->readPositionY());
    if (sprite->readVisibility())
    {
      // The model's disc covers its centre.
      EXPECT_FALSE(isGround(frame, x, y)) << "unit drawn at (" << x << ", " << y << ")";
      ++shown;
    }
    else
    {
      ++fogged;
    }
  }
  EXPECT_GE(shown, 4);
  EXPECT_GE(fogged, 1);
  // The British line stands in the French fog: its hex shows bare ground.
  engine::Sprite* british = battle->drawing().unitSprite(core::testing::BRITISH_LINE);
  ASSERT_NE(british, nullptr);
  EXPECT_TRUE(isGround(frame, column(british->readPositionX()), row(british->readPositionY())));
  // The French line's health bar: green over the left half of its length, the empty bar's dark grey over
  // the right half; the British line's overlay is hidden in the fog with its unit.
  const systems::StatsDrawSystem::UnitOverlay* french =
      battle->overlays().overlayOf(core::testing::FRENCH_LINE);
  ASSERT_NE(french, nullptr);
  ASSERT_NE(french->emptyHealthBar, nullptr);
  ASSERT_TRUE(french->container->readVisibility());
  const float barX = french->container->readPositionX() + french->emptyHealthBar->readPositionX();
  // The lower half of the bar holds the plain fill colours.
  const float barY = french->container->readPositionY() + french->emptyHealthBar->readPositionY() - 1.5f;
  const float length = french->emptyHealthBar->readContentExtent().width;
  ASSERT_GT(length, 20.0f);
  const float left = barX - length / 2;
  for (const float share : {0.1f, 0.4f})
  {
    EXPECT_TRUE(frame.pixelIs(column(left + length * share), row(barY), {64, 184, 64, 255}, 3)) << share;
  }
  for (const float share : {0.6f, 0.9f})
  {
    EXPECT_TRUE(frame.pixelIs(column(left + length * share), row(barY), {70, 62, 56, 255}, 3)) << share;
  }
  const systems::StatsDrawSystem::UnitOverlay* britishOverlay =
      battle->overlays().overlayOf(core::testing::BRITISH_LINE);
  ASSERT_NE(britishOverlay, nullptr);
  EXPECT_FALSE(britishOverlay->container->readVisibility());
  // Empty ground between the lines and in the corners.
  for (const auto& [x, y] : {std::pair{160.0f, 60.0f}, std::pair{-70.0f, -80.0f}, std::pair{380.0f, 180.0f}})
  {
    EXPECT_TRUE(isGround(frame, column(x), row(y))) << x << ", " << y;
  }
}

// Whether two frames agree over the square of the given half size around a picture point.
bool sameAround(const testsupport::Frame& one, const testsupport::Frame& two, int x, int y, int half)
{
  for (int row = std::max(0, y - half); row <= std::min(one.height - 1, y + half); ++row)
  {
    for (int col = std::max(0, x - half); col <= std::min(one.width - 1, x + half); ++col)
    {
      if (!std::equal(one.at(col, row), one.at(col, row) + 4, two.at(col, row)))
      {
        return false;
      }
    }
  }
  return true;
}

// The grenadiers ride in the supply wagon in a slot that is not part of its make-up: the wagon's hex
// shows the wagon alone, exactly as with the grenadiers taken off the map, until their slot is marked
// present. The pictures are pictures/ridge-wagon-loaded.png and pictures/ridge-wagon-present.png.
TEST_F(DrawSystemGLTest, TheRidgesWagonHidesItsPassengers)
{
  constexpr uint32_t WAGON = 14;
  constexpr uint32_t GRENADIERS = 15;
  auto& store = battle->game().store;
  auto* grenadiers =
      static_cast<components::ModelDrawComponent*>(store.getComponent(GRENADIERS, components::ModelDraw));
  auto* links =
      static_cast<components::ChildLinksComponent*>(store.getComponent(WAGON, components::ChildLinks));
  ASSERT_NE(grenadiers, nullptr);
  ASSERT_NE(links, nullptr);
  ASSERT_EQ(links->links.size(), 1u);
  ASSERT_EQ(links->links[0].entity, GRENADIERS);
  battle->drawFrame();
  const testsupport::Frame loaded = draw();
  testsupport::writePicture("ridge-wagon-loaded", loaded.pixels, loaded.width, loaded.height);
  engine::Sprite* wagon = battle->drawing().unitSprite(WAGON);
  ASSERT_NE(wagon, nullptr);
  ASSERT_TRUE(wagon->readVisibility());
  const int x = column(wagon->readPositionX());
  const int y = row(wagon->readPositionY());
  EXPECT_FALSE(isGround(loaded, x, y)) << "the wagon shows on its hex";

  grenadiers->linkHidden = true;
  battle->drawFrame();
  const testsupport::Frame alone = draw();
  EXPECT_TRUE(sameAround(loaded, alone, x, y, 20)) << "nothing of the passengers shows over the wagon";

  // Marked present, the same grenadiers do show on the wagon's hex.
  grenadiers->linkHidden = false;
  links->links[0].permanent = true;
  battle->drawFrame();
  const testsupport::Frame present = draw();
  testsupport::writePicture("ridge-wagon-present", present.pixels, present.width, present.height);
  EXPECT_FALSE(sameAround(present, alone, x, y, 20));
}

// A memory warning frees what nothing draws: the ridge draws the same picture afterwards, and the
// sprites still hold live frames and textures (the sanitizers watch the drawing).
TEST_F(DrawSystemGLTest, TheRidgeDrawsTheSameAfterAMemoryWarning)
{
  battle->drawFrame();
  battle->drawOverlays();
  const testsupport::Frame before = draw();
  {
    testsupport::LogLines log;
    platform::foundation::NotificationCenter::defaultCenter().post(
        platform::uikit::kApplicationDidReceiveMemoryWarningNotification, nullptr);
    EXPECT_THAT(log.at(LOG_LEVEL_INFO), ::testing::Contains("Received memory warning"));
  }
  // Everything in the store chooses its frame again from its art, as after a load.
  for (const auto& [id, component] : battle->game().store.componentMap(components::ModelDraw))
  {
    static_cast<components::ModelDrawComponent&>(*component).redraw = true;
  }
  battle->drawFrame();
  battle->drawOverlays();
  const testsupport::Frame after = draw();
  testsupport::writePicture("ridge-after-memory-warning", after.pixels, after.width, after.height);
  int shown = 0;
  for (const auto& [id, component] : battle->game().store.componentMap(components::ModelDraw))
  {
    engine::Sprite* sprite = battle->drawing().unitSprite(id);
    if (sprite == nullptr || !sprite->readVisibility())
    {
      continue;
    }
    SCOPED_TRACE(id);
    const int x = column(sprite->readPositionX());
    const int y = row(sprite->readPositionY());
    const unsigned char* was = before.at(x, y);
    EXPECT_TRUE(after.pixelIs(x, y, {was[0], was[1], was[2], was[3]}, 3)) << "the unit looks as before";
    EXPECT_FALSE(isGround(after, x, y));
    ++shown;
  }
  EXPECT_GE(shown, 4);
}

} // namespace
} // namespace drawtest
