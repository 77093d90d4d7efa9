// Buttons: zoom while pressed without a pressed image, image swaps with one, grey when disabled
// without a disabled image, slicing and inset restriction. Check boxes: a tap toggles and reports
// after the touch callbacks, a touch released outside changes nothing, press zoom and disabled looks.
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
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
  box->setEventCallback(
      [&](Ref* sender, std::int32_t kind)
      { calls.push_back((sender == box ? "event " : "event from elsewhere ") + std::to_string(kind)); });
  tap(300, 300);
  tap(305, 295);
  EXPECT_EQ(calls, (std::vector<std::string>{"ended, ticked no", "click", "event 0", "ended, ticked yes",
                                             "click", "event 1"}));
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

TEST_F(ButtonAndCheckBoxTest, TheCaptionStartsAtTwelvePointsAndSizesAButtonWithoutImage)
{
  Button* button = Button::make();
  EXPECT_EQ(button->captionLabel(), nullptr) << "no label before the first caption";
  EXPECT_EQ(button->currentCaption(), "");
  button->changeCaption("Fire");
  Label* caption = button->captionLabel();
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_FLOAT_EQ(caption->readSystemFontSize(), 12);
  const Extent2F first = caption->readContentExtent();
  ASSERT_GT(first.width, 0);
  EXPECT_TRUE(button->readContentExtent().nearlyEqual(first)) << "no image: the caption's size";
  EXPECT_TRUE(caption->readPosition().nearlyEqual({first.width * 0.5f, first.height * 0.5f}));

  caption->assignSystemFontSize(40);
  button->changeCaption("Fire");
  EXPECT_TRUE(button->readContentExtent().nearlyEqual(first)) << "the same text again recomputes nothing";
  button->setCaptionFontSize(40);
  const Extent2F larger = button->readContentExtent();
  EXPECT_GT(larger.height, first.height) << "a new size re-sizes the button";
  EXPECT_TRUE(larger.nearlyEqual(caption->readContentExtent()));

  Button* imaged = buttonAt({200, 200}, "", "");
  imaged->changeCaption("A much longer caption than the image");
  EXPECT_TRUE(imaged->readContentExtent().nearlyEqual({60, 30})) << "an image's size wins";
  imaged->setCaptionColor(ByteRGB(1, 2, 3));
  EXPECT_EQ(imaged->captionLabel()->readTextColour(), ByteRGBA(1, 2, 3, 255));
  press(200, 200);
  EXPECT_FLOAT_EQ(imaged->captionLabel()->readScaleX(), 1.1f) << "the caption zooms with the image";
  release(200, 200);
  EXPECT_FLOAT_EQ(imaged->captionLabel()->readScaleX(), 1.0f);
}

TEST_F(ButtonAndCheckBoxTest, TheCaptionFontIsABitmapFontATrueTypeFileOrASystemName)
{
  Button* button = Button::make();
  button->useCaptionFont("No Such Face");
  EXPECT_EQ(button->captionLabel()->readFontKind(), Label::FontKind::SystemFont);
  EXPECT_EQ(button->captionLabel()->readSystemFontName(), "No Such Face");

  const std::string face = std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf";
  button->useCaptionFontSized(face, 20);
  EXPECT_EQ(button->captionLabel()->readFontKind(), Label::FontKind::TrueType);
  EXPECT_EQ(button->captionLabel()->readTrueTypeConfig().fontFilePath, face);
  EXPECT_FLOAT_EQ(button->captionLabel()->readTrueTypeConfig().fontSize, 20);
  button->setCaptionFontSize(30);
  EXPECT_FLOAT_EQ(button->captionLabel()->readTrueTypeConfig().fontSize, 30);
  EXPECT_EQ(button->captionFontName(), face);

  imageFile("page", 16, 16);
  const std::string bitmap =
      folder.writeFile("Caption.FNT", "info face=\"T\" size=16 bold=0 italic=0 charset=\"\" "
                                      "unicode=1 stretchH=100 smooth=1 aa=1 padding=0,0,0,0 "
                                      "spacing=1,1\n"
                                      "common lineHeight=16 base=12 scaleW=16 scaleH=16 "
                                      "pages=1 packed=0\n"
                                      "page id=0 file=\"page.png\"\n"
                                      "chars count=1\n"
                                      "char id=65 x=0 y=0 width=8 height=8 xoffset=0 "
                                      "yoffset=0 xadvance=8 page=0 chnl=15\n");
  button->useCaptionFont(bitmap);
  EXPECT_EQ(button->captionLabel()->readFontKind(), Label::FontKind::BitmapFont) << "\".fnt\" in any case";
  const float bitmapSize = button->captionLabel()->readBitmapFontSize();
  button->setCaptionFontSize(50);
  EXPECT_FLOAT_EQ(button->captionLabel()->readBitmapFontSize(), bitmapSize) << "a bitmap font keeps its size";
}

TEST_F(ButtonAndCheckBoxTest, ACopiedButtonCarriesItsImagesAndCaption)
{
  Button* model = buttonAt({200, 200}, imageFile("pressed", 60, 30), "");
  model->changeCaption("Go");
  model->setCaptionColor(ByteRGB(200, 100, 0));
  model->setCaptionFontSize(18);
  int clicks = 0;
  model->setClickCallback([&](Ref*) { ++clicks; });
  auto* copy = dynamic_cast<Button*>(model->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->currentCaption(), "Go");
  EXPECT_FLOAT_EQ(copy->captionLabel()->readSystemFontSize(), 18);
  EXPECT_EQ(copy->captionLabel()->readTextColour(), ByteRGBA(200, 100, 0, 255));
  EXPECT_TRUE(copy->isImageLoaded(Button::pressedState));
  EXPECT_FALSE(copy->isImageLoaded(Button::disabledState));
  EXPECT_EQ(copy->normalRenderer()->readTexture(), model->normalRenderer()->readTexture());
  copy->assignPosition({600, 200});
  scene->attachChild(copy);
  tap(600, 200);
  EXPECT_EQ(clicks, 1);
}

} // namespace
