/*
 * Scrolls views by the wheel, styles their scroll bars, fills lists from a template row and fits
 * long texts into scroll views. Both wheel functions share wheelHits and report whether they took
 * the turn, so a caller can pass an untaken one on. The row and text functions size the content
 * area themselves, because the positions they set are derived from its height.
 */
#include "game/menuui/WindowControlHelpers.h"

#include "engine/scene/Node.h"
#include "engine/text/Label.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"

#include <algorithm>

namespace menuui
{

namespace
{

constexpr float kScrollBarWidth = 8.0f;

// HorizontalOnly compares the point's x with the view's own position and width, Full tests the
// world rectangle through nodeContainsPoint, and None accepts any point.
bool wheelHits(engine::ui::ScrollView* view, const engine::Vector2F& location, WheelHitTest hitTest)
{
  if (hitTest == WheelHitTest::HorizontalOnly)
  {
    const float left = view->readPosition().x;
    return location.x >= left && location.x <= left + view->readContentExtent().width;
  }
  return hitTest != WheelHitTest::Full || nodeContainsPoint(view, location);
}

} // namespace

bool scrollByWheel(engine::ui::ScrollView* view, const engine::Vector2F& location,
                   const engine::Vector2F& delta, WheelHitTest hitTest)
{
  if (delta.y == 0.0f || view == nullptr)
  {
    return false;
  }
  const float viewHeight = view->readContentExtent().height;
  const float innerHeight = view->contentAreaSize().height;
  // Content that fits is turned away here, which also keeps the division by lowest below from
  // dividing by zero.
  if (viewHeight >= innerHeight || !wheelHits(view, location, hitTest))
  {
    return false;
  }
  // The content's y runs from lowest, its top in view, up to 0, its bottom in view. For a view of
  // 200 and content of 500, lowest is -300; a delta of 60 from the top gives -240, which is 20
  // percent down.
  const float lowest = viewHeight - innerHeight;
  const float target = std::clamp(view->contentAreaPosition().y + delta.y, lowest, 0.0f);
  view->snapToPercentVertical(100.0f - target / lowest * 100.0f);
  return true;
}

bool turnWheelOver(engine::ui::ScrollView* view, const engine::Vector2F& location, float notches,
                   WheelHitTest hitTest)
{
  return view != nullptr && view->hasMoreThanShown() && wheelHits(view, location, hitTest) &&
         view->turnWheel(notches);
}

void showScrolling(engine::ui::ScrollView* view, engine::ui::Text* lines)
{
  if (view == nullptr)
  {
    return;
  }
  if (lines != nullptr)
  {
    const engine::Label* label = lines->readLabel();
    const float measured = label != nullptr ? label->readLineHeight() : 0.0f;
    // Without a measured line height the font size stands in: a font of 20 gives lines of 24.
    view->assignWheelLineHeight(measured > 0.0f ? measured : 1.2f * lines->currentFontSize());
  }
  view->showScrollBars(true);
  view->assignScrollIndicator(true);
  if (engine::ui::ScrollViewBar* bar = view->verticalBar())
  {
    // The windows' text colour, clear on their dark panels.
    bar->assignColour(engine::ByteRGB{240, 232, 210});
    bar->assignOpacity(200);
    // Narrow, along the view's right edge: the text keeps clear of its last 12 points.
    bar->assignBarWidth(kScrollBarWidth);
    // The horizontal offset is half the bar's width plus 2, so 6 for a width of 8.
    bar->assignCornerOffset(engine::Vector2F(kScrollBarWidth / 2.0f + 2.0f, 4.0f));
    bar->followScroll(engine::Vector2F());
    bar->showSteadily();
  }
}

void showRowScrolling(engine::ui::ScrollView* list, float rowHeight)
{
  if (list == nullptr)
  {
    return;
  }
  // The row height is set here and survives the call below, since showScrolling leaves the line
  // height alone when it gets no text.
  list->assignWheelLineHeight(rowHeight);
  showScrolling(list, nullptr);
}

std::vector<engine::ui::Widget*> fillTemplateRows(engine::ui::ScrollView* list,
                                                  engine::ui::Widget* templateRow,
                                                  const std::vector<std::string>& texts,
                                                  const std::string& textName,
                                                  std::function<void(std::size_t)> onSelect)
{
  std::vector<engine::ui::Widget*> rows;
  if (list == nullptr || templateRow == nullptr)
  {
    return rows;
  }
  const float rowHeight = templateRow->readContentExtent().height;
  // Read before the loop, because row 0 is the template itself and moving it would shift the
  // origin of the later rows.
  const engine::Vector2F origin = templateRow->readPosition();
  const float viewHeight = list->readContentExtent().height;
  const std::size_t count = texts.size();
  // Rows 40 high in a view of 200: ten texts give stacked 360 and an inner height of 440, with row
  // 0 at origin + 400 and row 9 at origin + 40. Two texts give stacked 200, so the rows still
  // start at the top.
  const float stacked = std::max(rowHeight * static_cast<float>(count > 0 ? count - 1 : 0), viewHeight);
  list->resizeContentArea(engine::Extent2F(list->readContentExtent().width, 2.0f * rowHeight + stacked));
  auto shared = std::make_shared<std::function<void(std::size_t)>>(std::move(onSelect));
  for (std::size_t i = 0; i < count; ++i)
  {
    engine::ui::Widget* row = templateRow;
    if (i > 0)
    {
      row = templateRow->duplicate();
      // A failed copy ends the filling, so the result may hold fewer rows than there are texts.
      if (row == nullptr)
      {
        break;
      }
      list->attachChild(row);
    }
    row->assignPositionXY(origin.x, origin.y + rowHeight + stacked - static_cast<float>(i) * rowHeight);
    if (engine::ui::Text* text = findNamedText(row, textName))
    {
      text->replaceText(texts[i]);
      text->assignLocalDepth(10);
    }
    row->setTouchCallback(
        [shared, i](engine::Ref*, engine::ui::Widget::TouchEventType kind)
        {
          if (kind == engine::ui::Widget::TouchEventType::Ended && *shared)
          {
            // The selection may clear the list, and with it this row and its handler: the callable is
            // shared, so it outlives the row for the call.
            auto keep = shared;
            (*keep)(i);
          }
        });
    rows.push_back(row);
  }
  return rows;
}

void placeRowHighlight(engine::ui::ImageView* highlight, engine::Node* row, float listWidth, float rowHeight)
{
  if (highlight == nullptr || row == nullptr)
  {
    return;
  }
  // The extra reference carries the highlight through the move: its old parent may hold the last
  // one, and detaching would then free it.
  highlight->addReference();
  highlight->detachFromParentWithCleanup(false);
  row->attachChildAtDepth(highlight, 5);
  highlight->dropReference();
  highlight->assignContentExtent(engine::Extent2F(listWidth, rowHeight));
  highlight->assignVisibility(true);
  highlight->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  highlight->assignPositionXY(0.0f, 5.0f);
}

void showWrappedTextInScroll(engine::ui::Text* text, engine::ui::ScrollView* view, const std::string& value)
{
  if (text == nullptr)
  {
    return;
  }
  if (view == nullptr)
  {
    text->replaceText(value);
    return;
  }
  const engine::Extent2F shown = view->readContentExtent();
  text->assignIgnoreContentSize(true);
  // A wrap height of 0 leaves the height open, so the text's extent can be measured after the
  // wrap. In a view 300 x 200, a text that comes out 260 high is wrapped again at 288.
  text->setWrapArea(engine::Extent2F(shown.width, 0.0f));
  text->replaceText(value);
  if (text->readContentExtent().height > shown.height)
  {
    // Too long for the view: the lines leave its bar room.
    text->setWrapArea(engine::Extent2F(std::max(1.0f, shown.width - kScrollBarRoom), 0.0f));
  }
  const engine::Extent2F size = text->readContentExtent();
  const engine::Extent2F inner(size.width, std::max(size.height, shown.height));
  text->assignIgnoreContentSize(false);
  text->assignContentExtent(inner);
  // The text keeps its place below the content's top edge as the content grows or shrinks: a text
  // hung from the top of the laid-out content would otherwise stay at the old top, under the lines
  // the view shows first.
  const float before = view->contentAreaSize().height;
  view->resizeContentArea(inner);
  // The text moves by the growth of the content: from 200 to 500 it goes up 300. The old height
  // must therefore be read before the resize.
  text->assignPositionY(text->readPositionY() + view->contentAreaSize().height - before);
  view->snapToTop();
}

} // namespace menuui
