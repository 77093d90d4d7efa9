/*
 * Builds the change log from three template controls: a version title, a bullet and a list line.
 * The first title, bullet and line use the templates themselves, and later ones use duplicates
 * added to the scroll view. Positions are first worked out downwards from the title's place, then
 * the content area grows if needed and its children are moved up by the growth. The constructor
 * does all this once; afterwards the scroll handlers only move the content.
 */
#include "game/wincontrollers/ChangeLogController.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/core/ChangeLog.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kOwnerName = "ChangeLog";

// A copy of a template control, added to the scroll view.
engine::ui::Text* copyOf(engine::ui::Text* model, engine::ui::ScrollView* view)
{
  // The cast gives null when the duplicate is not a text, so callers must test the result.
  auto* copy = dynamic_cast<engine::ui::Text*>(model->duplicate());
  if (copy != nullptr)
  {
    view->attachChild(copy);
  }
  return copy;
}

} // namespace

ChangeLogController::ChangeLogController(engine::Node* root) : root(root)
{
  engine::ui::Text* listItem = menuui::requireText(root, "txtListItem", kOwnerName);
  engine::ui::Text* bullet = menuui::requireText(root, "bulletPoint", kOwnerName);
  engine::ui::Text* versionTitle = menuui::requireText(root, "txtVersionTitle", kOwnerName);
  mainScrollView = menuui::requireScrollView(root, "mainScrollView", kOwnerName);
  if (engine::ui::Slider* slider = menuui::findNamedSlider(root, "mainSlider"))
  {
    slider->assignVisibility(false);
  }
  // layOut uses all three templates and the scroll view without testing them, so it runs only when
  // each was found.
  if (listItem != nullptr && bullet != nullptr && versionTitle != nullptr && mainScrollView != nullptr)
  {
    layOut(versionTitle, bullet, listItem);
    menuui::showScrolling(mainScrollView, listItem);
  }
}

void ChangeLogController::layOut(engine::ui::Text* versionTitle, engine::ui::Text* bullet,
                                 engine::ui::Text* listItem)
{
  const int y0 = static_cast<int>(versionTitle->readPositionY());
  const int h = static_cast<int>(versionTitle->readContentExtent().height);
  // A fifth of the title height separates the blocks: a height of 30 gives a gap of 6.
  const int gap = static_cast<int>(std::nearbyint(h * 0.2f));
  // Lines wrap at the room left between their own x and the right edge of the view.
  const float wrapWidth = static_cast<float>(
      static_cast<int>(mainScrollView->readContentExtent().width - listItem->readPositionX()));
  const core::ChangeLog log = core::readChangeLog();

  int y = y0;
  bool firstLine = true;
  for (std::size_t index = 0; index < log.size(); ++index)
  {
    const core::ChangeLogEntry& entry = log[index];
    engine::ui::Text* title = index == 0 ? versionTitle : copyOf(versionTitle, mainScrollView);
    if (title == nullptr)
    {
      // A title that could not be copied leaves y alone, so the next version takes its place.
      continue;
    }
    title->replaceText("v" + entry.version.toString());
    title->assignPositionY(static_cast<float>(y));
    // The first line starts one title height and one gap lower: y = 400, h = 30 and gap = 6 give m
    // = 364.
    int m = static_cast<int>(static_cast<float>(y - h - gap));
    for (const std::string& line : entry.lines)
    {
      engine::ui::Text* text = firstLine ? listItem : copyOf(listItem, mainScrollView);
      engine::ui::Text* mark = firstLine ? bullet : copyOf(bullet, mainScrollView);
      // The flag spans the whole log, not one version, so the templates are used up only once.
      firstLine = false;
      if (text == nullptr || mark == nullptr)
      {
        continue;
      }
      text->assignIgnoreContentSize(true);
      text->replaceText(line);
      text->setWrapArea(engine::Extent2F(wrapWidth, 0.0f));
      text->assignPositionY(static_cast<float>(m));
      mark->assignPositionY(static_cast<float>(m));
      // The height is read after the text and wrap width are set, so wrapped lines push the next
      // one further down: from 364, a height of 50 and a gap of 6 lead to 308.
      m = static_cast<int>(static_cast<int>(static_cast<float>(m) - text->readContentExtent().height) - gap);
    }
    y = m - gap;
  }

  // With y0 = 400, h = 30 and a final y of 302, the log needs 128.
  const int needed = y0 + h - y;
  const engine::Extent2F view = mainScrollView->readContentExtent();
  if (view.height < static_cast<float>(needed))
  {
    const float before = mainScrollView->contentAreaSize().height;
    mainScrollView->resizeContentArea(engine::Extent2F(view.width, static_cast<float>(needed)));
    // The shift is the growth over the old content height, so going from 500 to 1200 raises each
    // child by 700.
    const int shift = static_cast<int>(static_cast<float>(needed) - before);
    for (engine::Node* child : mainScrollView->contentArea()->readChildren())
    {
      child->assignPositionY(child->readPositionY() + static_cast<float>(shift));
    }
  }
}

void ChangeLogController::setUpdatedVersion(const std::string& version)
{
  if (engine::ui::Text* title = menuui::findNamedText(root, "txtTitle"))
  {
    title->replaceText("Updated to " + version);
  }
}

bool ChangeLogController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(mainScrollView, location, notches, menuui::WheelHitTest::None);
}

bool ChangeLogController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  (void)location;
  if (mainScrollView == nullptr)
  {
    return false;
  }
  // The overflow bounds the content position: content 1200 in a view of 500 allows y from -700 to
  // 0, so -650 moved by -100 stops at -700. Without overflow the method declines the scroll, which
  // also keeps the clamp bounds in order.
  const float d = mainScrollView->contentAreaSize().height - mainScrollView->readContentExtent().height;
  if (d <= 0.0f)
  {
    return false;
  }
  engine::Vector2F position = mainScrollView->contentAreaPosition();
  position.y = std::clamp(position.y + delta.y, -d, 0.0f);
  mainScrollView->placeContent(position);
  return true;
}

} // namespace wincontrollers
