// Buttons: zoom while pressed without a pressed image, image swaps with one, grey when disabled
// without a disabled image, slicing and inset restriction. Check boxes: a tap toggles and reports
// after the touch callbacks, a touch released outside changes nothing, press zoom and disabled looks.
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Scale9Sprite.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace engine;
using namespace engine::ui;

class ButtonAndCheckBoxTest : public widgettest::WidgetFixture
{
protected:
  Button* buttonAt(Vector2F at, const std::string& pressed, const std::string& disabled)
  {
    Button* button = Button::makeWithImages(imageFile("normal", 60, 30), pressed, disabled, 0);
    button->assignPosition(at);
    scene->attachChild(button);
    return button;
  }

  CheckBox* checkBoxAt(Vector2F at)
  {
    CheckBox* box = CheckBox::make();
    box->useImages(imageFile("box", 20, 20), "", imageFile("tick", 10, 10), "", "", 0);
    box->assignPosition(at);
    scene->attachChild(box);
    return box;
  }
};

TEST_F(ButtonAndCheckBoxTest, AButtonWithoutAPressedImageGrowsWhilePressed)
{
  Button* plain = buttonAt({200, 200}, "", "");
  EXPECT_TRUE(plain->readContentExtent().nearlyEqual({60, 30})) << "the normal image's size";
  press(200, 200);
  EXPECT_FLOAT_EQ(plain->normalRenderer()->readScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(plain->normalRenderer()->readScaleY(), 1.1f);
  release(200, 200);
  EXPECT_FLOAT_EQ(plain->normalRenderer()->readScaleX(), 1.0f);

  Button* swapping = buttonAt({500, 200}, imageFile("pressed", 60, 30), "");
  press(500, 200);
  EXPECT_FALSE(swapping->normalRenderer()->readVisibility());
  EXPECT_TRUE(swapping->pressedRenderer()->readVisibility());
  EXPECT_FLOAT_EQ(swapping->normalRenderer()->readScaleX(), 1.0f) << "a pressed image never scales";
  release(500, 200);
  EXPECT_TRUE(swapping->normalRenderer()->readVisibility());
  EXPECT_FALSE(swapping->pressedRenderer()->readVisibility());
}

TEST_F(ButtonAndCheckBoxTest, ADisabledButtonShowsGreyOrItsDisabledImage)
{
  Button* grey = buttonAt({200, 200}, "", "");
  grey->assignEnabled(false);
  EXPECT_EQ(grey->normalRenderer()->readShading(), Scale9Sprite::Shading::Grey);
  EXPECT_TRUE(grey->normalRenderer()->readVisibility());
  EXPECT_EQ(grey->readRendererNode(), grey->disabledRenderer());
  grey->assignEnabled(true);
  EXPECT_EQ(grey->normalRenderer()->readShading(), Scale9Sprite::Shading::Normal);

  Button* imaged = buttonAt({500, 200}, "", imageFile("disabled", 60, 30));
  imaged->assignEnabled(false);
  EXPECT_FALSE(imaged->normalRenderer()->readVisibility());
  EXPECT_TRUE(imaged->disabledRenderer()->readVisibility());
  EXPECT_EQ(imaged->normalRenderer()->readShading(), Scale9Sprite::Shading::Normal);
}

TEST_F(ButtonAndCheckBoxTest, SlicingHoldsTheButtonToItsOwnSizeAndInsetsAreRestricted)
{
  Button* button = buttonAt({200, 200}, "", "");
  button->setSliceInsets(Box2F(5, 5, 100, 10));
  EXPECT_TRUE(button->sliceInsetsOf(Button::normalState).nearlyEqual(Box2F(30, 5, 1, 10)));
  button->setNineSliceEnabled(true);
  EXPECT_FALSE(button->isIgnoringContentSize());
  button->assignIgnoreContentSize(true);
  EXPECT_FALSE(button->isIgnoringContentSize());
  EXPECT_EQ(button->normalRenderer()->readSliceMode(), Scale9Sprite::SliceMode::Slice);
  EXPECT_FLOAT_EQ(button->normalRenderer()->readLeftInset(), 30);
  button->assignContentExtent({120, 40});
  button->fitRenderers();
  EXPECT_TRUE(button->normalRenderer()->readContentExtent().nearlyEqual({120, 40}));
  button->setNineSliceEnabled(false);
  EXPECT_TRUE(button->isIgnoringContentSize()) << "the choice from before slicing";
  EXPECT_TRUE(button->readContentExtent().nearlyEqual({60, 30}));

  Button* empty = Button::make();
  empty->setSliceInsets(Box2F(5, 5, 10, 10));
  EXPECT_TRUE(empty->sliceInsetsOf(Button::pressedState).nearlyEqual(Box2F(0, 0, 0, 0)))
      << "a zero-sized image gives zero";
}

TEST_F(ButtonAndCheckBoxTest, AnEmptyImageNameKeepsThePictureButCountsAsMissing)
{
  Button* button = buttonAt({200, 200}, imageFile("pressed", 60, 30), "");
  Texture2D* shown = button->pressedRenderer()->readTexture();
  button->usePressedImage("", 0);
  EXPECT_EQ(button->pressedRenderer()->readTexture(), shown);
  EXPECT_FALSE(button->isImageLoaded(Button::pressedState));
  press(200, 200);
  EXPECT_FLOAT_EQ(button->normalRenderer()->readScaleX(), 1.1f) << "now zooms instead of swapping";
  release(200, 200);
}

TEST_F(ButtonAndCheckBoxTest, ATapTogglesTheCheckBoxAfterTheTouchCallbacks)
{
  CheckBox* box = checkBoxAt({300, 300});
  ASSERT_FALSE(box->isTicked());
  std::vector<std::string> calls;
  box->setTouchCallback(
      [&](Ref*, Widget::TouchEventType kind)
      {
        if (kind == Widget::TouchEventType::Ended)
          calls.push_back(std::string("ended, ticked ") + (box->isTicked() ? "yes" : "no"));
      });
  box->setClickCallback([&](Ref*) { calls.push_back("click"); });
  box->setEventCallback([&](Ref* sender, std::int32_t kind)
                        { calls.push_back((sender == box ? "event " : "event from elsewhere ") + std::to_string(kind)); });
  tap(300, 300);
  tap(305, 295);
  EXPECT_EQ(calls, (std::vector<std::string>{"ended, ticked no", "click", "event 0", "ended, ticked yes", "click",
                                             "event 1"}));
  EXPECT_FALSE(box->isTicked());

  calls.clear();
  press(300, 300);
  move(500, 500);
  release(500, 500);
  EXPECT_TRUE(calls.empty());
  EXPECT_FALSE(box->isTicked()) << "released outside: no change";

  box->setTicked(true);
  EXPECT_TRUE(calls.empty()) << "setting the state raises nothing";
  EXPECT_TRUE(box->tickRenderer()->readVisibility());
}

TEST_F(ButtonAndCheckBoxTest, APressedCheckBoxZoomsItsFittedScaleAndADisabledOneGreysOrSwaps)
{
  CheckBox* box = checkBoxAt({300, 300});
  box->assignIgnoreContentSize(false);
  box->assignContentExtent({40, 40});
  box->fitRenderers();
  EXPECT_FLOAT_EQ(box->boxRenderer()->readScaleX(), 2.0f);
  box->setTicked(true);
  press(300, 300);
  EXPECT_FLOAT_EQ(box->boxRenderer()->readScaleX(), 2.1f);
  EXPECT_FLOAT_EQ(box->tickRenderer()->readScaleY(), 2.1f);
  move(600, 600);
  EXPECT_FLOAT_EQ(box->boxRenderer()->readScaleX(), 2.0f);
  release(600, 600);

  backend::ProgramState* normalState = box->boxRenderer()->readProgramState();
  box->useBoxDisabledImage(imageFile("boxOff", 20, 20), 0);
  box->assignEnabled(false);
  EXPECT_TRUE(box->boxRenderer()->readVisibility()) << "only one disabled image: the box in grey";
  EXPECT_NE(box->boxRenderer()->readProgramState(), normalState);
  box->assignEnabled(true);

  box->useTickDisabledImage(imageFile("tickOff", 10, 10), 0);
  box->assignEnabled(false);
  EXPECT_FALSE(box->boxRenderer()->readVisibility());
  EXPECT_TRUE(box->boxDisabledRenderer()->readVisibility());
  EXPECT_TRUE(box->tickDisabledRenderer()->readVisibility());
  EXPECT_FALSE(box->tickRenderer()->readVisibility());
}

TEST_F(ButtonAndCheckBoxTest, ABoxWithoutSizeKeepsScaleOneAndItsPlace)
{
  CheckBox* box = CheckBox::make();
  box->assignIgnoreContentSize(false);
  box->assignContentExtent({40, 40});
  box->boxRenderer()->assignPosition({7, 7});
  box->fitRenderers();
  EXPECT_FLOAT_EQ(box->boxRenderer()->readScaleX(), 1.0f);
  EXPECT_TRUE(box->boxRenderer()->readPosition().nearlyEqual({7, 7}));
}

TEST_F(ButtonAndCheckBoxTest, ACopiedCheckBoxKeepsItsStateAndEventCallback)
{
  CheckBox* box = checkBoxAt({300, 300});
  box->setTicked(true);
  int events = 0;
  box->setEventCallback([&](Ref*, std::int32_t) { ++events; });
  auto* copy = dynamic_cast<CheckBox*>(box->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->isTicked());
  copy->assignPosition({600, 300});
  scene->attachChild(copy);
  tap(600, 300);
  EXPECT_EQ(events, 1);
  EXPECT_FALSE(copy->isTicked());
  EXPECT_TRUE(box->isTicked());
}

} // namespace
