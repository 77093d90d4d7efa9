#include "game/wincontrollers/MessageController.h"

#include "engine/runtime/Director.h"
#include "engine/text/Label.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

// What the panel keeps clear of the shown area's top and bottom edges.
constexpr float kEdgeMargin = 8.0f;

} // namespace

MessageController::MessageController(engine::Node* root) : root(root)
{
  text = menuui::findNamedText(root, "windowText");
  panel = menuui::findNamedImageView(root, "windowPanel");
  if (text != nullptr)
  {
    laidOutTextHeight = text->readContentExtent().height;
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

void MessageController::fitToMessage()
{
  if (text == nullptr || panel == nullptr || text->readLabel() == nullptr)
  {
    return;
  }
  engine::Label* label = text->readLabel();
  label->readContentExtent();
  const float needed = std::ceil(label->readTextHeight());
  const float panelHeight = panel->readContentExtent().height - grown;
  const float shown = engine::Director::singleton()->readVisibleSize().height;
  const float room = std::max(0.0f, shown - 2.0f * kEdgeMargin - panelHeight);
  const float grow = std::min(room, std::max(0.0f, needed - laidOutTextHeight));
  const float change = grow - grown;
  if (change == 0.0f)
  {
    return;
  }
  grown = grow;
  const engine::Extent2F area = text->readContentExtent();
  text->setWrapArea(engine::Extent2F(area.width, laidOutTextHeight + grow));
  const engine::Extent2F panelSize = panel->readContentExtent();
  panel->assignContentExtent(engine::Extent2F(panelSize.width, panelSize.height + change));
  // The panel grows from its middle: what stands above the text goes up with its top edge, what stands
  // below goes down with its bottom edge.
  const float textY = text->readPositionY();
  for (engine::Node* child : root->readChildren())
  {
    if (child == text || child == panel || child->readName() == "modalShade")
    {
      continue;
    }
    const float y = child->readPositionY();
    child->assignPositionY(y + (y > textY ? change : -change) / 2.0f);
  }
}

} // namespace wincontrollers
