// Every widget reader of this folder with a maker of a fresh widget of its kind, for tests that hold
// for all of them.
#pragma once

#include "engine/editor/widgetreaders/ButtonReader.h"
#include "engine/editor/widgetreaders/CheckBoxReader.h"
#include "engine/editor/widgetreaders/ImageViewReader.h"
#include "engine/editor/widgetreaders/LayoutReader.h"
#include "engine/editor/widgetreaders/ListViewReader.h"
#include "engine/editor/widgetreaders/LoadingBarReader.h"
#include "engine/editor/widgetreaders/PageViewReader.h"
#include "engine/editor/widgetreaders/ScrollViewReader.h"
#include "engine/editor/widgetreaders/SliderReader.h"
#include "engine/editor/widgetreaders/TextAtlasReader.h"
#include "engine/editor/widgetreaders/TextBMFontReader.h"
#include "engine/editor/widgetreaders/TextFieldReader.h"
#include "engine/editor/widgetreaders/TextReader.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"

#include <functional>
#include <vector>

namespace widgetreadertest
{

// A reader and a maker of a fresh widget of its kind.
struct ReaderUnderTest
{
  // A plain label for test traces, so a failure inside a loop over the readers shows which one it
  // belongs to.
  const char* name;
  // A shared reader, borrowed and not to be deleted. Tests use the same instance one after
  // another, so what one widget left in it could reach the next.
  editor::WidgetReader* reader;
  // Makes a new widget on each call, so a test can prepare two from one entry and compare them.
  std::function<engine::ui::Widget*()> make;
};

// Builds the table anew for each caller, so a test may remove rows from its own copy. The plain
// widget reader must stay first: FormDifferencesTest erases the first row to keep the 13 concrete
// readers out of 14. A row added after it is covered by that test without further changes.
inline std::vector<ReaderUnderTest> readersUnderTest()
{
  // Each maker returns its own widget class, and std::function converts the pointer to the common
  // Widget type. Reader and maker in a row must match in kind, as the compiler does not check it.
  return {
      {"widget", editor::WidgetReader::shared(), [] { return engine::ui::Widget::make(); }},
      {"text", editor::TextReader::shared(), [] { return engine::ui::Text::make(); }},
      {"field", editor::TextFieldReader::shared(), [] { return engine::ui::TextField::make(); }},
      {"bitmap text", editor::TextBMFontReader::shared(), [] { return engine::ui::TextBMFont::make(); }},
      {"button", editor::ButtonReader::singleton(), [] { return engine::ui::Button::make(); }},
      {"check box", editor::CheckBoxReader::singleton(), [] { return engine::ui::CheckBox::make(); }},
      {"image", editor::ImageViewReader::singleton(), [] { return engine::ui::ImageView::make(); }},
      {"bar", editor::LoadingBarReader::singleton(), [] { return engine::ui::LoadingBar::make(); }},
      {"panel", editor::LayoutReader::singleton(), [] { return engine::ui::Layout::make(); }},
      {"scroll view", editor::ScrollViewReader::singleton(), [] { return engine::ui::ScrollView::make(); }},
      {"list view", editor::ListViewReader::singleton(), [] { return engine::ui::ListView::make(); }},
      {"page view", editor::PageViewReader::singleton(), [] { return engine::ui::PageView::make(); }},
      {"slider", editor::SliderReader::singleton(), [] { return engine::ui::Slider::make(); }},
      {"character map", editor::TextAtlasReader::singleton(), [] { return engine::ui::TextAtlas::make(); }},
  };
}

} // namespace widgetreadertest
