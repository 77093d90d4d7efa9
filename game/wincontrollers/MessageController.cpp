#include "game/wincontrollers/MessageController.h"

#include "engine/runtime/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kMessageOwner = "MessageController";
// What the panel keeps clear of the shown area's top and bottom edges.
constexpr float kEdgeMargin = 8.0f;

// The height the text's lines take at a width.
float messageLinesHeight(engine::ui::Text* text, float width)
{
  text->setWrapArea(engine::Extent2F(width, 0.0f));
  engine::Label* label = text->readLabel();
  label->readContentExtent();
  return std::ceil(label->readTextHeight());
}

} // namespace

MessageController::MessageController(engine::Node* root) : root(root)
{
  view = menuui::requireScrollView(root, "windowTextScroll", kMessageOwner);
  text = view != nullptr ? menuui::requireText(view, "windowText", kMessageOwner) : nullptr;
  panel = menuui::findNamedImageView(root, "windowPanel");
  if (view != nullptr)
  {
    laidOutWidth = view->readContentExtent().width;
    laidOutHeight = view->readContentExtent().height;
    menuui::showScrolling(view, text);
  }
}

void MessageController::update(float dt)
{
  (void)dt;
  fitToMessage();
}

void MessageController::controlTextResized(engine::ui::Text* control, float oldHeight, float newHeight)
{
  (void)oldHeight;
  (void)newHeight;
  if (control == text)
  {
    fitToMessage();
  }
}

bool MessageController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(view, location, notches, menuui::WheelHitTest::None);
}

void MessageController::fitToMessage()
{
  if (text == nullptr || view == nullptr || panel == nullptr || text->readLabel() == nullptr)
  {
    return;
  }
  const float panelHeight = panel->readContentExtent().height - grown;
  const float shown = engine::Director::singleton()->readVisibleSize().height;
  // The tallest the view may be, with the panel's other parts and its margins in the shown area.
  const float room = std::max(laidOutHeight, shown - 2.0f * kEdgeMargin - (panelHeight - laidOutHeight));
  const std::string& message = text->currentText();
  if (message == fittedText && room == fittedRoom)
  {
    return;
  }
  fittedText = message;
  fittedRoom = room;

  float lines = messageLinesHeight(text, laidOutWidth);
  float width = laidOutWidth;
  if (lines > room)
  {
    // Too tall for the shown area: the lines leave room for the bar and scroll.
    width = std::max(1.0f, laidOutWidth - menuui::kScrollBarRoom);
    lines = messageLinesHeight(text, width);
  }
  const float viewHeight = std::min(room, std::max(laidOutHeight, lines));
  const float contentHeight = std::max(viewHeight, lines);
  text->setWrapArea(engine::Extent2F(width, contentHeight));
  text->assignAnchor(engine::Vector2F(0.0f, 1.0f));
  text->assignPosition(engine::Vector2F(0.0f, contentHeight));
  view->assignContentExtent(engine::Extent2F(laidOutWidth, viewHeight));
  view->resizeContentArea(engine::Extent2F(laidOutWidth, contentHeight));
  // A new message is read from its first line.
  view->placeContent(engine::Vector2F(0.0f, viewHeight - contentHeight));
  view->snapToTop();

  const float change = (viewHeight - laidOutHeight) - grown;
  if (change == 0.0f)
  {
    return;
  }
  grown += change;
  const engine::Extent2F panelSize = panel->readContentExtent();
  panel->assignContentExtent(engine::Extent2F(panelSize.width, panelSize.height + change));
  // The panel grows from its middle: what stands above the message goes up with its top edge, what
  // stands below goes down with its bottom edge.
  const float viewY = view->readPositionY();
  for (engine::Node* child : root->readChildren())
  {
    if (child == view || child == panel || child->readName() == "modalShade")
    {
      continue;
    }
    const float y = child->readPositionY();
    child->assignPositionY(y + (y > viewY ? change : -change) / 2.0f);
  }
}

} // namespace wincontrollers
