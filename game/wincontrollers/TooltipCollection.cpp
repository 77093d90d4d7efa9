#include "game/wincontrollers/TooltipCollection.h"

#include "engine/foundation/Vector2F.h"
#include "engine/scene/Node.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

TooltipCollection::TooltipCollection(engine::Node* root)
    : root_(root), label_(menuui::findNamedText(root, "toolTipText")),
      background_(menuui::findNamedImageView(root, "toolTipBackground"))
{
  if (label_ != nullptr)
  {
    label_->addReference();
    label_->replaceText("");
  }
  if (background_ != nullptr)
  {
    background_->addReference();
    background_->assignVisibility(false);
  }
}

TooltipCollection::~TooltipCollection()
{
  if (label_ != nullptr)
  {
    label_->dropReference();
  }
  if (background_ != nullptr)
  {
    background_->dropReference();
  }
}

void TooltipCollection::addTooltip(engine::Node* node, const std::string& text)
{
  if (node == nullptr)
  {
    return;
  }
  for (auto& entry : entries)
  {
    if (entry.first == node)
    {
      entry.second = text;
      return;
    }
  }
  entries.emplace_back(node, text);
}

const std::string& TooltipCollection::tooltipOf(const engine::Node* node) const
{
  static const std::string none;
  for (const auto& entry : entries)
  {
    if (entry.first == node)
    {
      return entry.second;
    }
  }
  return none;
}

void TooltipCollection::markDynamicMultiline(engine::Node* node)
{
  dynamicMultiline.push_back(node);
}

bool TooltipCollection::isDynamicMultiline(const engine::Node* node) const
{
  return std::find(dynamicMultiline.begin(), dynamicMultiline.end(), node) != dynamicMultiline.end();
}

void TooltipCollection::markScrollViewWidth(engine::Node* node)
{
  scrollViewWidth.push_back(node);
}

void TooltipCollection::offerTooltip(const engine::Node* node, int& state)
{
  if (label_ == nullptr)
  {
    return;
  }
  const std::string& text = tooltipOf(node);
  if (text.empty())
  {
    return;
  }
  if (label_->currentText() != text)
  {
    label_->replaceText(text);
    state = kChanged;
  }
  else
  {
    state = kUnchanged;
  }
}

void TooltipCollection::placeInWindow(engine::Node* node, const engine::Vector2F& windowPoint) const
{
  const engine::Node* parent = node->readParent();
  if (root_ == nullptr || parent == nullptr || parent == root_)
  {
    node->assignPositionXY(windowPoint.x, windowPoint.y);
    return;
  }
  const engine::Vector2F local = parent->mapWorldToLocal(root_->mapLocalToWorld(windowPoint));
  node->assignPositionXY(std::rint(local.x), std::rint(local.y));
}

void TooltipCollection::updateTooltip(int state, const engine::Vector2F& pointer)
{
  if (state == kNone)
  {
    if (label_ != nullptr)
    {
      label_->replaceText("");
    }
    if (background_ != nullptr)
    {
      background_->assignVisibility(false);
    }
    return;
  }
  if (label_ == nullptr)
  {
    return;
  }
  if (state == kChanged)
  {
    // The pointer comes in the scene's points; the label is placed in the window's, and wherever in
    // the window's tree the label hangs.
    const engine::Vector2F at = root_ != nullptr ? root_->mapWorldToLocal(pointer) : pointer;
    const engine::Extent2F size = label_->readContentExtent();
    const float windowWidth = root_ != nullptr ? root_->readContentExtent().width : 0.0f;
    const float x =
        std::rint(std::min(windowWidth - size.width / 2.0f, std::rint(std::max(at.x, size.width / 2.0f))));
    const float y = std::rint(std::max(at.y - size.height, size.height / 2.0f));
    placeInWindow(label_, engine::Vector2F(x, y));
  }
  if (background_ != nullptr)
  {
    background_->assignVisibility(true);
    const engine::Extent2F size = label_->readContentExtent();
    background_->assignContentExtent(engine::Extent2F(size.width + 8.0f, size.height + 8.0f));
    const engine::Node* labelParent = label_->readParent();
    const engine::Vector2F labelAt = labelParent != nullptr
                                         ? labelParent->mapLocalToWorld(label_->readPosition())
                                         : label_->readPosition();
    placeInWindow(background_, root_ != nullptr ? root_->mapWorldToLocal(labelAt) : labelAt);
  }
}

} // namespace wincontrollers
