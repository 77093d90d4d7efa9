// Copies of every widget kind with a copy step of its own: the copy reads back the kind properties
// its model was given, which differ from a new widget's, so nothing passes on defaults alone.
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/TabControl.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace widgetcopy_test
{

using namespace engine;
using engine::ui::Widget;

// The result is null when the widget is of another kind, and the readers below use it unchecked,
// so a table entry must pair a model with a reader for that same kind.
template <typename T> T* as(Widget* widget)
{
  return dynamic_cast<T*>(widget);
}

// Base of the nested signatures: the scroll and list readers put their own properties after this
// text. The opacity goes through int because a byte-sized value would otherwise be written as a
// character, and the flags come out as 0 or 1.
std::string layoutSignature(Widget* widget)
{
  auto* layout = as<ui::Layout>(widget);
  std::ostringstream out;
  out << "type " << static_cast<int>(layout->layoutType()) << " clips " << layout->clipsChildren() << " fill "
      << static_cast<int>(layout->backdropFillKind()) << " opacity " << int(layout->backdropOpacity())
      << " intercept " << layout->readTouchIntercept();
  return out.str();
}

// Asks the content area itself for the layout type besides what the view answers through the
// layout signature, so a copy whose content area lost its type differs even if the view's own
// answer matches. The widget must be a Layout as well as a ScrollView, since both casts are used.
std::string scrollSignature(Widget* widget)
{
  auto* view = as<ui::ScrollView>(widget);
  std::ostringstream out;
  out << layoutSignature(widget) << " content type " << static_cast<int>(view->contentArea()->layoutType())
      << " axis " << static_cast<int>(view->scrollAxis()) << " bounce " << view->readBounce() << " bars "
      << view->scrollBarsShown() << " content " << view->contentAreaSize().width << "x"
      << view->contentAreaSize().height << " at " << view->contentAreaPosition().x << ","
      << view->contentAreaPosition().y;
  return out.str();
}

// Adds gravity and margin to the scroll signature, which in turn holds the layout signature. The
// page view's reader starts from this text too, so it relies on a page view also being a ListView.
// Items are not read: the text covers the list's settings.
std::string listSignature(Widget* widget)
{
  auto* list = as<ui::ListView>(widget);
  std::ostringstream out;
  out << scrollSignature(widget) << " gravity " << static_cast<int>(list->gravity()) << " margin "
      << list->itemsMargin();
  return out.str();
}

// The base fixture supplies imageFile and bitmapFont, which is why the models that need a picture
// or a font capture this.
class WidgetCopyTest : public widgettest::BitmapFontWidgetFixture
{
protected:
  // The two functions hide the widget's type, so one loop can handle all kinds and compare them as
  // plain strings; a mismatch then prints both texts, with the name telling which entry failed.
  struct Kind
  {
    const char* name;
    std::function<Widget*()> model;           // a widget of the kind given non-default properties
    std::function<std::string(Widget*)> read; // its kind properties, as text
  };
};

// For each entry the model is built, duplicated and set beside a blank widget of its kind: the
// copy must read the same as the model and the blank one must not. A new kind needs a table entry
// whose reader covers the properties its copy step carries over.
TEST_F(WidgetCopyTest, ACopyReadsBackItsModelsKindProperties)
{
  const Kind kinds[] = {
      {"Layout",
       []() -> Widget*
       {
         // Every property that the layout signature reads is set here, so losing any one whose
         // value differs from the default shows up in the text.
         ui::Layout* layout = ui::Layout::make();
         layout->chooseLayoutType(ui::Layout::LayoutType::Relative);
         layout->enableClipping(true);
         layout->setBackdropFillKind(ui::Layout::BackdropFillKind::Solid);
         layout->setBackdropOpacity(100);
         layout->assignTouchIntercept(true);
         return layout;
       },
       layoutSignature},
      // A vertical scroll view whose content area is laid out in a row: the type lives in the content
      // area, not in the view's own layout field.
      {"ScrollView",
       []() -> Widget*
       {
         ui::ScrollView* view = ui::ScrollView::make();
         view->chooseLayoutType(ui::Layout::LayoutType::LinearHorizontal);
         view->assignContentExtent(Extent2F(200.0f, 100.0f));
         // The content area is larger than the 200 by 100 view in both directions, so a copy whose
         // content merely took the view's size would read 200x100 instead of 300x400.
         view->resizeContentArea(Extent2F(300.0f, 400.0f));
         view->assignBounce(true);
         view->showScrollBars(false);
         return view;
       },
       scrollSignature},
      {"ScrollView of both axes",
       []() -> Widget*
       {
         // Runs the same reader with another axis and layout type; bounce and scroll bars stay as
         // a new view has them.
         ui::ScrollView* view = ui::ScrollView::make();
         view->assignScrollAxis(ui::ScrollView::ScrollAxis::Both);
         view->chooseLayoutType(ui::Layout::LayoutType::Relative);
         view->assignContentExtent(Extent2F(200.0f, 100.0f));
         view->resizeContentArea(Extent2F(300.0f, 400.0f));
         return view;
       },
       scrollSignature},
      {"ListView",
       []() -> Widget*
       {
         ui::ListView* list = ui::ListView::make();
         list->assignScrollAxis(ui::ScrollView::ScrollAxis::Horizontal);
         list->assignGravity(ui::ListView::ItemGravity::Bottom);
         list->assignItemsMargin(12.0f);
         list->assignContentExtent(Extent2F(200.0f, 100.0f));
         return list;
       },
       listSignature},
      {"PageView",
       []() -> Widget*
       {
         ui::PageView* pages = ui::PageView::make();
         pages->assignScrollAxis(ui::ScrollView::ScrollAxis::Vertical);
         pages->assignItemsMargin(4.0f);
         pages->assignContentExtent(Extent2F(200.0f, 100.0f));
         return pages;
       },
       [](Widget* widget)
       {
         auto* pages = as<ui::PageView>(widget);
         std::ostringstream out;
         // The model leaves the indicator anchor and the tolerance alone, so these compare
         // starting values. What sets it apart from a new page view is the list part: axis, margin
         // 4 and the sizes.
         out << listSignature(widget) << " indicator anchor " << pages->indicatorAnchor().x << ","
             << pages->indicatorAnchor().y << " tolerance " << pages->glideStopTolerance();
         return out.str();
       }},
      {"Button",
       [this]() -> Widget*
       {
         ui::Button* button = ui::Button::make();
         // The disabled state gets an empty image name. The reader writes the three loaded flags
         // side by side, so a copy that gains or loses an image for one state no longer matches.
         button->useImages(imageFile("normal", 60, 30), imageFile("pressed", 60, 30), "", 0);
         button->setNineSliceEnabled(true);
         button->setSliceInsets(Box2F(5.0f, 5.0f, 10.0f, 10.0f));
         button->changeCaption("Go");
         button->setCaptionFontSize(18.0f);
         button->setCaptionColor(ByteRGB(200, 100, 0));
         return button;
       },
       [](Widget* widget)
       {
         auto* button = as<ui::Button>(widget);
         std::ostringstream out;
         // The texture is written as a pointer, so equal text means that the copy shows the very
         // texture object of the model, not just a picture of the same size. Of the insets, the
         // origin's x for the normal state stands for the rest.
         out << "slice " << button->isNineSliceEnabled() << " loaded "
             << button->isImageLoaded(ui::Button::normalState)
             << button->isImageLoaded(ui::Button::pressedState)
             << button->isImageLoaded(ui::Button::disabledState) << " texture "
             << button->normalRenderer()->readTexture() << " inset "
             << button->sliceInsetsOf(ui::Button::normalState).origin.x << " caption "
             << button->currentCaption() << " zoom " << button->zoomFactor();
         // A button may have no caption label, and the blank one goes through this reader too.
         // Without a label the text simply ends earlier, which already sets it apart from the
         // model's.
         if (button->captionLabel() != nullptr)
           out << " size " << button->captionLabel()->readSystemFontSize() << " colour "
               << int(button->captionLabel()->readTextColour().r);
         return out.str();
       }},
      {"CheckBox",
       [this]() -> Widget*
       {
         ui::CheckBox* box = ui::CheckBox::make();
         box->useImages(imageFile("box", 20, 20), imageFile("boxpressed", 20, 20), imageFile("tick", 10, 10),
                        "", "", 0);
         box->setTicked(true);
         return box;
       },
       [](Widget* widget)
       {
         auto* box = as<ui::CheckBox>(widget);
         std::ostringstream out;
         // Reads both the flag and the tick's visibility, so a copy that took over the state
         // without showing the tick would differ.
         out << "ticked " << box->isTicked() << " tick shown " << box->tickRenderer()->readVisibility()
             << " box " << box->boxRenderer()->readTexture() << " tick "
             << box->tickRenderer()->readTexture();
         return out.str();
       }},
      {"TabHeader",
       []() -> Widget*
       {
         ui::TabHeader* header = ui::TabHeader::make();
         header->assignTitleFontSize(20.0f);
         header->setTicked(true);
         return header;
       },
       [](Widget* widget)
       {
         auto* header = as<ui::TabHeader>(widget);
         std::ostringstream out;
         // The model does not choose a font, so the font kind compares starting values; the size
         // of 20 and the tick are what it changes.
         out << "font " << static_cast<int>(header->fontKind()) << " size " << header->titleFontSize()
             << " ticked " << header->isTicked();
         return out.str();
       }},
      // The control's own settings show in the tabs added to it afterwards.
      {"TabControl",
       []() -> Widget*
       {
         ui::TabControl* tabs = ui::TabControl::make();
         tabs->assignHeaderWidth(80.0f);
         tabs->assignHeaderHeight(30.0f);
         tabs->assignHeaderDock(ui::TabControl::HeaderDock::Left);
         tabs->assignHeaderSelectedZoom(0.3f);
         return tabs;
       },
       [](Widget* widget)
       {
         auto* tabs = as<ui::TabControl>(widget);
         // Reading changes the control: a tab is added at the end, and its header is then found at
         // the count less one. Width, height and zoom are judged by what they do to that header,
         // so a second reading of the same control would add another tab.
         tabs->addTabAt(tabs->tabCount(), ui::TabHeader::make(), ui::Layout::make());
         const ui::TabHeader* header = tabs->headerAt(tabs->tabCount() - 1);
         std::ostringstream out;
         out << "dock " << static_cast<int>(tabs->headerDock()) << " header "
             << header->readContentExtent().width << "x" << header->readContentExtent().height << " anchor "
             << header->readAnchor().x << " scale " << header->readScaleX();
         return out.str();
       }},
      {"Slider",
       [this]() -> Widget*
       {
         ui::Slider* slider = ui::Slider::make();
         slider->useBarImage(imageFile("bar", 200, 20), 0);
         slider->useProgressBarImage(imageFile("progress", 200, 20), 0);
         slider->useBallNormalImage(imageFile("ball", 20, 20), 0);
         slider->assignNineSliceEnabled(true);
         slider->moveToPercent(40);
         return slider;
       },
       [](Widget* widget)
       {
         auto* slider = as<ui::Slider>(widget);
         std::ostringstream out;
         // The percentage is written with its maximum, as 40 means something else in a different
         // range. The bar and ball textures are compared as pointers; the progress texture is not
         // read.
         out << "slice " << slider->isNineSliceEnabled() << " percent " << slider->currentPercent() << " of "
             << slider->maximumPercent() << " bar " << slider->barRenderer()->readTexture() << " ball "
             << slider->ballNormal()->readTexture();
         return out.str();
       }},
      {"ImageView",
       [this]() -> Widget*
       {
         ui::ImageView* image = ui::ImageView::make();
         image->useImage(imageFile("picture", 40, 30), 0);
         image->setNineSliceEnabled(true);
         // The origin of 4 and the size of 8 differ, so a copy that mixed them up would show in
         // the reader, which writes the origin's x and then the width.
         image->setSliceInsets(Box2F(4.0f, 4.0f, 8.0f, 8.0f));
         return image;
       },
       [](Widget* widget)
       {
         auto* image = as<ui::ImageView>(widget);
         std::ostringstream out;
         out << "slice " << image->isNineSliceEnabled() << " insets " << image->sliceInsets().origin.x << ","
             << image->sliceInsets().size.width << " texture " << image->imageRenderer()->readTexture()
             << " size " << image->readRendererSize().width;
         return out.str();
       }},
      {"LoadingBar",
       [this]() -> Widget*
       {
         ui::LoadingBar* bar = ui::LoadingBar::make();
         bar->useTexture(imageFile("fill", 200, 20), 0);
         bar->assignFillDirection(ui::LoadingBar::FillSide::Right);
         bar->assignFillPercent(60.0f);
         return bar;
       },
       [](Widget* widget)
       {
         auto* bar = as<ui::LoadingBar>(widget);
         std::ostringstream out;
         // The total length is read beside the percentage, since the same 60 percent of another
         // length would fill a different part of the bar.
         out << "percent " << bar->percent() << " side " << static_cast<int>(bar->fillDirection())
             << " texture " << bar->barRenderer()->readTexture() << " length " << bar->totalLength();
         return out.str();
       }},
      {"Text",
       []() -> Widget*
       {
         ui::Text* text = ui::Text::make();
         text->replaceText("copy me");
         // A new text records a size of 10, so 22 cannot pass as the default.
         text->changeFontSize(22.0f);
         text->setTouchScaleChange(true);
         text->setHorizontalAlign(TextHAlignment::Right);
         return text;
       },
       [](Widget* widget)
       {
         auto* text = as<ui::Text>(widget);
         std::ostringstream out;
         // The alignment is taken from the label, not the widget, so the setting must have reached
         // the copy's own label.
         out << "text " << text->currentText() << " size " << text->currentFontSize() << " scales "
             << text->readTouchScaleChange() << " align "
             << static_cast<int>(text->readLabel()->readHorizontalAlignment());
         return out.str();
       }},
      {"TextAtlas",
       [this]() -> Widget*
       {
         ui::TextAtlas* atlas = ui::TextAtlas::make();
         // The 40 by 20 picture holds two 20-point cells starting at "0", so "01" uses both and
         // measures 2 x 20 = 40 wide.
         atlas->assignProperties("01", imageFile("digits", 40, 20), 20, 20, "0");
         return atlas;
       },
       [](Widget* widget)
       {
         auto* atlas = as<ui::TextAtlas>(widget);
         std::ostringstream out;
         out << "text " << atlas->readLabel()->readText() << " width " << atlas->readContentExtent().width;
         return out.str();
       }},
      {"TextBMFont",
       [this]() -> Widget*
       {
         ui::TextBMFont* text = ui::TextBMFont::make();
         text->useFntFile(bitmapFont());
         text->replaceText("AA");
         return text;
       },
       [](Widget* widget)
       {
         auto* text = as<ui::TextBMFont>(widget);
         std::ostringstream out;
         // The width depends on the font as well as the characters: a copy that kept "AA" but lost
         // the font file would match in text and still be expected to differ here.
         out << "text " << text->currentText() << " width " << text->readLabel()->readContentExtent().width;
         return out.str();
       }},
      {"TextField",
       []() -> Widget*
       {
         ui::TextField* field = ui::TextField::make();
         field->assignPlaceholder("name");
         field->assignFontSize(24);
         field->assignMaxLengthEnabled(true);
         // Text set by the program is cut at the limit too, so the limit must leave room: "secret"
         // has 6 characters and stays whole under 8.
         field->assignMaxLength(8);
         field->assignPasswordEnabled(true);
         field->assignPasswordStyleText("#");
         field->replaceText("secret");
         return field;
       },
       [](Widget* widget)
       {
         auto* field = as<ui::TextField>(widget);
         const auto* entry = field->readRenderer();
         std::ostringstream out;
         // The field gives back the real text, "secret", even with the mask on. The limit, the
         // mask and the placeholder are read from the renderer, which is where they take effect.
         out << "text " << field->readText() << " placeholder " << entry->readPlaceholder() << " size "
             << field->fontSize() << " max " << entry->maxLengthEnabled << "/" << entry->maxLength
             << " secure " << entry->isSecureEntry() << " mask " << entry->readPasswordStyleText();
         return out.str();
       }},
  };
  for (const Kind& kind : kinds)
  {
    Widget* model = kind.model();
    // A null here would be used by the next statements, so the test stops at once and later kinds
    // are not run; the EXPECT checks below let the loop go on to the next kind.
    ASSERT_NE(model, nullptr) << kind.name;
    // The copy is taken before any reader runs, because the tab control's reader adds a tab to the
    // model.
    Widget* copy = model->duplicate();
    ASSERT_NE(copy, nullptr) << kind.name;
    // Made through the model, so the loop gets a new widget of the right kind without knowing its
    // type.
    Widget* fresh = model->makeBlankCopy();
    EXPECT_EQ(copy->describe(), model->describe()) << kind.name;
    // Read once and kept for both comparisons, since a reader may change its widget.
    const std::string expected = kind.read(model);
    EXPECT_EQ(kind.read(copy), expected) << kind.name;
    // Compares the whole text, so a single differing property is enough to pass. When a property
    // is added to a reader, its model needs a value of its own for it, or a copy that drops it
    // goes unnoticed.
    EXPECT_NE(kind.read(fresh), expected) << kind.name << ": the model must differ from a new widget";
  }
}

} // namespace widgetcopy_test
