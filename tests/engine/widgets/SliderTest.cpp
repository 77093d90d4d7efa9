// The slider: the value clamped and raised only on change, the value taken from the touched x along
// the bar (truncated, clamped past the ends), Grabbed after any ValueChanged of the press, the ball
// grown while pressed without a pressed image, and the nine-slice switch keeping the size choice.
#include "engine/widgets/Slider.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace slider_test
{

using namespace engine;
using engine::ui::Slider;
using Type = Slider::EventType;

// Drives a real slider through the fixture's scene and touches, and checks its value, its events
// and its parts. Each test starts from makeSlider, whose bar begins at scene x 0 and is 200 wide,
// so a touched x halved is the percent before truncation. Both the typed and the generic callback
// write into logs on the fixture, which the tests compare with whole expected sequences, so order
// and repeats count.
class SliderTest : public widgettest::WidgetFixture
{
protected:
  // A slider with a 200 x 20 bar spanning scene x 0 to 200 at y 100, logging its events.
  Slider* makeSlider()
  {
    Slider* slider = Slider::make();
    slider->useBarImage(imageFile("bar", 200, 20), 0);
    slider->useProgressBarImage(imageFile("progress", 200, 20), 0);
    slider->useBallNormalImage(imageFile("ball", 20, 20), 0);
    slider->assignPosition(Vector2F(100.0f, 100.0f));
    slider->assignEventCallback([this](Ref*, Type type) { events.push_back(type); });
    slider->setEventCallback([this](Ref*, std::int32_t code) { codes.push_back(code); });
    scene->attachChild(slider);
    director->runFrameWithStep(0.0f);
    slider->fitRenderers();
    return slider;
  }

  std::vector<Type> events;
  std::vector<std::int32_t> codes;
};

TEST_F(SliderTest, ThePercentIsClampedAndRaisedOnlyWhenItChanges)
{
  // A new slider stands at 0, so 150 is a change to 100 and -5 a change back to 0. The last call
  // asks for the value already held and adds nothing, which leaves two events from three calls.
  Slider* slider = makeSlider();
  slider->moveToPercent(150);
  EXPECT_EQ(slider->currentPercent(), 100);
  slider->moveToPercent(-5);
  EXPECT_EQ(slider->currentPercent(), 0);
  slider->moveToPercent(0);
  EXPECT_EQ(events, (std::vector<Type>{Type::ValueChanged, Type::ValueChanged}));
  EXPECT_EQ(codes, (std::vector<std::int32_t>{0, 0}));
  // The ball and the progress follow the value.
  slider->moveToPercent(25);
  // 25 percent of the 200 wide bar is 50, both for the ball's place and for the width of the
  // progress image that is shown.
  EXPECT_FLOAT_EQ(slider->ball()->readPosition().x, 50.0f);
  EXPECT_FLOAT_EQ(slider->progressRenderer()->readRect().size.width, 50.0f);
}

TEST_F(SliderTest, APressTakesTheValueUnderTheFingerThenSaysGrabbed)
{
  struct Case
  {
    const char* name;
    std::int32_t before;
    float x;
    std::int32_t after;
    std::vector<Type> expected;
  };
  // 75 / 200 is 37.5 percent and becomes 37; 199.9 / 200 is 99.95 and becomes 99, so rounding to
  // nearest would fail both. The middle row starts at 37 already, so its press raises Grabbed
  // alone.
  const std::vector<Case> cases = {
      {"truncates 37.5", 0, 75.0f, 37, {Type::ValueChanged, Type::Grabbed}},
      {"same value", 37, 75.0f, 37, {Type::Grabbed}},
      {"right end", 0, 199.9f, 99, {Type::ValueChanged, Type::Grabbed}},
  };
  for (const Case& c : cases)
  {
    Slider* slider = makeSlider();
    slider->moveToPercent(c.before);
    // Setting the starting value may raise ValueChanged itself, and the previous case left its
    // events here.
    events.clear();
    press(c.x, 100.0f);
    EXPECT_EQ(slider->currentPercent(), c.after) << c.name;
    EXPECT_EQ(events, c.expected) << c.name;
    release(c.x, 100.0f);
    EXPECT_EQ(events.back(), Type::Released) << c.name;
    // The next case puts its slider at the same place, so this one must not stay to take the
    // touch.
    scene->detachChild(slider, true);
  }
}

TEST_F(SliderTest, DraggingFollowsTheFingerAndClampsPastTheEnds)
{
  Slider* slider = makeSlider();
  // A point in, clear of rounding in the unprojection.
  press(101.0f, 100.0f);
  EXPECT_EQ(slider->currentPercent(), 50);
  // y 130 is above the 20 high bar, yet the drag goes on and only x counts: 151 / 200 is 75.5,
  // truncated to 75.
  move(151.0f, 130.0f);
  EXPECT_EQ(slider->currentPercent(), 75);
  move(400.0f, 100.0f);
  EXPECT_EQ(slider->currentPercent(), 100);
  move(-50.0f, 100.0f);
  EXPECT_EQ(slider->currentPercent(), 0);
  release(-50.0f, 100.0f);
  EXPECT_EQ(events.back(), Type::Released);
}

TEST_F(SliderTest, TheBallGrowsWhilePressedWithoutAPressedImage)
{
  Slider* slider = makeSlider();
  press(100.0f, 100.0f);
  EXPECT_FLOAT_EQ(slider->ballNormal()->readScaleX(), 1.1f);
  EXPECT_TRUE(slider->ballNormal()->readVisibility());
  release(100.0f, 100.0f);
  EXPECT_FLOAT_EQ(slider->ballNormal()->readScaleX(), 1.0f);

  // The pressed image is added only after the first press, so one slider shows both behaviours:
  // growing without it, swapping images at normal scale with it.
  slider->useBallPressedImage(imageFile("pressed", 20, 20), 0);
  press(100.0f, 100.0f);
  EXPECT_FLOAT_EQ(slider->ballNormal()->readScaleX(), 1.0f);
  EXPECT_FALSE(slider->ballNormal()->readVisibility());
  EXPECT_TRUE(slider->ballPressed()->readVisibility());
  release(100.0f, 100.0f);
}

TEST_F(SliderTest, NineSlicingRefusesToIgnoreTheSizeAndRestoresTheChoice)
{
  Slider* slider = makeSlider();
  // The last check expects this choice to come back, so it proves something only if the slider
  // starts with it.
  ASSERT_TRUE(slider->isIgnoringContentSize());
  slider->assignNineSliceEnabled(true);
  EXPECT_FALSE(slider->isIgnoringContentSize());
  slider->assignIgnoreContentSize(true);
  EXPECT_FALSE(slider->isIgnoringContentSize());
  slider->assignContentExtent(Extent2F(300.0f, 30.0f));
  slider->fitRenderers();
  slider->moveToPercent(50);
  // The bar takes the assigned width instead of its image's 200, and the progress is resized to 50
  // percent of it, 150.
  EXPECT_FLOAT_EQ(slider->barRenderer()->readContentExtent().width, 300.0f);
  EXPECT_FLOAT_EQ(slider->progressRenderer()->readContentExtent().width, 150.0f);
  slider->assignNineSliceEnabled(false);
  EXPECT_TRUE(slider->isIgnoringContentSize());
}

} // namespace slider_test
