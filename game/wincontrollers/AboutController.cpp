/*
 * Fits the window's text to its scroll view on construction, then watches the player's input for
 * changes of direction. Scroll, wheel and pinch all feed signed movements to countMovement, which
 * calls showSystemInfo once enough reversals have come in. If that finds a background to build on,
 * infoView is set, and from then on scroll and wheel move that view instead of the text. Its touch
 * callback closes the window.
 */
#include "game/wincontrollers/AboutController.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/core/LogHistory.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/Timer.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

AboutController::AboutController(engine::Node* root, const staticmodel::Mod& mod,
                                 scripting::CommandManager& commandManager,
                                 menuui::WindowManager& windowManager, scripting::Timer& timer)
    : root(root), mod(mod), commandManager(commandManager), windowManager(windowManager), timer(timer)
{
  fitText();
}

void AboutController::fitText()
{
  mainView = menuui::findNamedScrollView(root, "mainScrollView");
  engine::ui::Text* text = menuui::findNamedText(root, "mainText");
  // mainView is kept even when only the text is missing, since onWheel still passes it on.
  if (mainView == nullptr || text == nullptr)
  {
    return;
  }
  // The window file gives the text a fixed box, shorter than its lines: the view's content grows to
  // them, with the margins the file gives, so that the wheel and a drag reach the last line, and the
  // lines leave the view's bar its room.
  const engine::Extent2F view = mainView->readContentExtent();
  const float left = text->readPositionX();
  // Heights are measured upwards, so the top margin is the content height less the text's y: 400
  // and 380 give 20. It is taken before the content area is resized below, which would change the
  // result.
  const float top = std::max(0.0f, mainView->contentAreaSize().height - text->readPositionY());
  const float width = std::max(1.0f, view.width - 2.0f * left - menuui::kScrollBarRoom);
  // The text is wrapped twice: first to the width with height 0, so that the label can be
  // measured, then to the same width with the measured height, rounded up to a whole unit.
  text->setWrapArea(engine::Extent2F(width, 0.0f));
  const engine::Label* label = text->readLabel();
  const float lines = std::ceil(label != nullptr ? label->readContentExtent().height : 0.0f);
  // For a view 300 high and a top margin of 20, lines of 500 give a content height of 540 and put
  // the text's top at 520. Lines of 200 would need only 240, so the content stays at 300, never
  // smaller than the view.
  const float height = std::max(view.height, lines + 2.0f * top);
  text->setWrapArea(engine::Extent2F(width, lines));
  mainView->resizeContentArea(engine::Extent2F(view.width, height));
  text->assignAnchor(engine::Vector2F(0.0f, 1.0f));
  text->assignPosition(engine::Vector2F(left, height - top));
  mainView->snapToTop();
  menuui::showScrolling(mainView, text);
}

void AboutController::countMovement(float movement)
{
  // A zero movement is dropped before it can overwrite lastMovement, so a pause between two
  // opposite movements does not hide the reversal.
  if (reversals < 0 || movement == 0.0f)
  {
    return;
  }
  // The first movement only sets a direction, as lastMovement starts at 0. The movements 2, 1, -3,
  // 1 make two reversals, so the limit of six takes at least seven movements.
  if ((movement > 0.0f && lastMovement < 0.0f) || (movement < 0.0f && lastMovement > 0.0f))
  {
    ++reversals;
  }
  lastMovement = movement;
  if (reversals >= kUnlockCount)
  {
    // Set before the call, so that counting ends for good and the system information is built at
    // most once by this route.
    reversals = -1;
    showSystemInfo();
  }
}

bool AboutController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  (void)location;
  const float a = delta.y;
  countMovement(a);
  if (infoView == nullptr || a == 0.0f)
  {
    return false;
  }
  const float viewHeight = infoView->readContentExtent().height;
  const float contentHeight = infoView->contentAreaSize().height;
  // Content that fits has nothing to scroll, and equal heights would make the division below one
  // by zero.
  if (contentHeight <= viewHeight)
  {
    return false;
  }
  // The content's y runs from viewHeight - contentHeight, its lowest position, up to 0. With a
  // view of 400 and content of 1000 that is -600 to 0, and a y of -150 becomes 100 - 25 = 75
  // percent.
  const float y = std::clamp(infoView->contentAreaPosition().y + a, viewHeight - contentHeight, 0.0f);
  infoView->snapToPercentVertical(100.0f - y / (viewHeight - contentHeight) * 100.0f);
  return true;
}

bool AboutController::onWheel(const engine::Vector2F& location, float notches)
{
  // The wheel's reversals count as the scroll's do; a turn left to the scroll counts again with the
  // same sign, which is no reversal.
  countMovement(notches);
  return menuui::turnWheelOver(infoView != nullptr ? infoView : mainView, location, notches,
                               menuui::WheelHitTest::None);
}

void AboutController::onPinch(const engine::Vector2F& location, float scale)
{
  (void)location;
  if (scale != 1.0f)
  {
    // A scale of 1 is no change, so subtracting 1 gives the sign: 1.1 counts as positive and 0.9
    // as negative.
    countMovement(scale - 1.0f);
  }
}

void AboutController::showSystemInfo()
{
  std::string error;
  // Run before infoText is read below, so that what the command has logged by then can appear. A
  // failure is only logged and the view is still built.
  if (!commandManager.runText("sysInfo();", &error))
  {
    logger_log(LOG_LEVEL_WARNING, "About: sysInfo: %s", error.c_str());
  }
  const core::LogHistory* history = core::LogHistory::shared();
  engine::ui::Text* text =
      engine::ui::Text::makeWithText(history != nullptr ? history->infoText() : std::string(),
                                     mod.generalUiFontPath(), static_cast<float>(mod.generalUiFontSize()));
  engine::ui::ImageView* background = nullptr;
  // The first image among the root's direct children becomes the background and stays visible; the
  // other children are hidden, later images included.
  for (engine::Node* child : root->readChildren())
  {
    if (auto* image = dynamic_cast<engine::ui::ImageView*>(child); image != nullptr && background == nullptr)
    {
      background = image;
      continue;
    }
    child->assignVisibility(false);
  }
  if (background == nullptr || text == nullptr)
  {
    return;
  }
  // Done before infoView is attached, or the new view would be hidden along with the rest.
  for (engine::Node* child : background->readChildren())
  {
    child->assignVisibility(false);
  }
  infoView = engine::ui::ScrollView::make();
  background->attachChild(infoView);
  const engine::Extent2F area = background->readContentExtent();
  infoView->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  infoView->assignPosition(engine::Vector2F(120.0f, 60.0f));
  infoView->assignScrollAxis(engine::ui::ScrollView::ScrollAxis::Both);
  // On a background of 1000 by 700 the view is 880 by 580: it runs from x 120 to the right edge,
  // and from y 60 to 640, leaving 60 above and below.
  infoView->assignContentExtent(engine::Extent2F(area.width - 120.0f, area.height - 120.0f));
  text->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  text->assignPosition(engine::Vector2F(0.0f, 0.0f));
  infoView->contentArea()->attachChild(text);
  const engine::Extent2F textSize = text->readContentExtent();
  infoView->resizeContentArea(
      engine::Extent2F(textSize.width, std::max(textSize.height, infoView->readContentExtent().height)));
  infoView->snapToBottom();
  menuui::showScrolling(infoView, text);
  infoView->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                             { touchCallback(sender, static_cast<std::int32_t>(type)); });
}

void AboutController::touchCallback(engine::Ref* sender, std::int32_t type)
{
  (void)sender;
  switch (static_cast<engine::ui::Widget::TouchEventType>(type))
  {
  case engine::ui::Widget::TouchEventType::Began:
    moved = false;
    break;
  case engine::ui::Widget::TouchEventType::Moved:
    moved = true;
    break;
  case engine::ui::Widget::TouchEventType::Ended:
    // Only a touch with no Moved event since its Began is a tap; a drag that scrolls the view
    // leaves the window open.
    if (!moved)
    {
      // The window closes a frame later, outside the touch that is still being handled; the step
      // holds the window manager only.
      menuui::WindowManager& windows = windowManager;
      timer.addFrameCallback(1,
                             [&windows]
                             {
                               windows.closeCurrentWindow();
                               // When the closed window was the last one, the start menu opens so
                               // that the player is not left without a window.
                               if (windows.topWindowController() == nullptr)
                               {
                                 windows.showWindow("start-menu");
                               }
                             });
    }
    break;
  case engine::ui::Widget::TouchEventType::Cancelled:
    break;
  }
}

} // namespace wincontrollers
