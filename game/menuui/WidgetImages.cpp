/*
 * Puts sprite frames on buttons and image views after checking that the frame cache holds them,
 * and adds small geometry and layout helpers for nodes. The image setters look the frame up before
 * they touch the widget, so a missing frame leaves the old image in place. The functions keep no
 * state, and a null widget or node makes them return early.
 */
#include "game/menuui/WidgetImages.h"

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Colour.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Node.h"
#include "engine/scene/RefVector.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/LayoutComponent.h"
#include "game/core/log/Logger.h"

#include <cmath>

namespace menuui
{

namespace
{

// The widgets' image kind of a sprite frame (as opposed to a plain file).
constexpr int frameImageKind = 1;

bool isFrameLoaded(const std::string& frameName)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed(frameName) != nullptr;
}

void loadButtonImages(engine::ui::Button& button, const std::string& frameName, bool alsoPressed)
{
  button.useNormalImage(frameName, frameImageKind);
  if (alsoPressed)
  {
    button.usePressedImage(frameName, frameImageKind);
  }
}

} // namespace

void setButtonImages(engine::ui::Button* button, const std::string& frameName, bool alsoPressed)
{
  if (button == nullptr)
  {
    return;
  }
  if (!isFrameLoaded(frameName))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing button image: '%s'", frameName.c_str());
    return;
  }
  loadButtonImages(*button, frameName, alsoPressed);
}

void setButtonDisabledImage(engine::ui::Button* button, const std::string& frameName)
{
  if (button == nullptr)
  {
    return;
  }
  if (!isFrameLoaded(frameName))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing button image: '%s'", frameName.c_str());
    return;
  }
  button->useDisabledImage(frameName, frameImageKind);
}

// A null button counts as done, so false tells the caller one thing: the frame is not loaded and
// another name may be tried.
bool trySetButtonImages(engine::ui::Button* button, const std::string& frameName, bool alsoPressed)
{
  if (button == nullptr)
  {
    return true;
  }
  if (!isFrameLoaded(frameName))
  {
    return false;
  }
  loadButtonImages(*button, frameName, alsoPressed);
  return true;
}

bool setImageViewImage(engine::ui::ImageView* view, const std::string& frameName)
{
  if (view == nullptr)
  {
    return false;
  }
  if (!isFrameLoaded(frameName))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing ImageView image: '%s'", frameName.c_str());
    return false;
  }
  view->useImage(frameName, frameImageKind);
  return true;
}

void assignButtonImage(engine::ui::Button* button, const std::string& frameName)
{
  setButtonImages(button, frameName, false);
}

void setMinimalBackgroundInsets(engine::ui::Layout* layout)
{
  if (layout == nullptr)
  {
    return;
  }
  engine::Box2F insets = layout->backdropSliceInsets();
  // The origin read from the layout stays as it is; just the size of the insets is replaced.
  insets.size = engine::Extent2F(2.0f, 2.0f);
  layout->setBackdropSliceInsets(insets);
}

bool nodeContainsPoint(engine::Node* node, const engine::Vector2F& point)
{
  if (node == nullptr)
  {
    return false;
  }
  const engine::Extent2F size = node->readContentExtent();
  // The rectangle starts at the anchor's world position: for an anchor at (100, 50) and a size of
  // 40 x 20 it accepts x from 100 to 140 and y from 50 to 70.
  const engine::Vector2F anchor = node->mapLocalToWorld(node->readAnchorInPoints());
  return anchor.x <= point.x && point.x <= anchor.x + size.width && anchor.y <= point.y &&
         point.y <= anchor.y + size.height;
}

void refreshChildLayouts(engine::Node* node)
{
  if (node == nullptr)
  {
    return;
  }
  // The loop walks its own copy of the child list, so a layout pass that touches the node's
  // children does not disturb the iteration.
  const engine::RefVector<engine::Node> children = node->readChildren();
  for (std::size_t i = 0; i < children.size(); ++i)
  {
    auto* widget = dynamic_cast<engine::ui::Widget*>(children[i]);
    if (widget == nullptr)
    {
      continue;
    }
    if (auto* layout = dynamic_cast<engine::ui::LayoutComponent*>(
            widget->findComponent(engine::ui::LayoutComponent::componentName)))
    {
      layout->reapplyLayout();
    }
  }
}

void drawTextBackdrop(engine::Node* node, engine::DrawNode* drawNode)
{
  if (node == nullptr || drawNode == nullptr)
  {
    return;
  }
  const engine::Vector2F position = node->readPosition();
  const engine::Extent2F size = node->readContentExtent();
  // The margin is a thirtieth of the height, rounded up. A node 45 high gets a margin of 2 and a
  // height of 49; the lift is 24, so the rectangle runs from y - 24 to y + 25.
  const float margin = std::ceil(size.height / 30.0f);
  const float height = size.height + 2.0f * margin;
  const float lift = std::floor(height / 2.0f);
  drawNode->addFilledRect(engine::Vector2F(position.x - margin, position.y - lift),
                          engine::Vector2F(position.x + size.width + margin, position.y + height - lift),
                          engine::Color4F(0.0f, 0.0f, 0.0f, 0.5f));
}

} // namespace menuui
