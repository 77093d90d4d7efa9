#include "game/wincontrollers/TooltipCollection.h"

#include "engine/scene/Node.h"
#include "engine/widgets/Text.h"
#include "game/menuui/ControlLookup.h"

namespace wincontrollers
{

TooltipCollection::TooltipCollection(engine::Node* root)
    : tooltipText(menuui::findNamedText(root, "toolTipText")),
      tooltipBackground(menuui::findTextByName(root, "toolTipBackground"))
{
  if (tooltipText != nullptr)
  {
    tooltipText->replaceText("");
  }
  if (tooltipBackground != nullptr)
  {
    tooltipBackground->assignVisibility(false);
  }
}

void TooltipCollection::addTooltip(engine::Node* node, const std::string& text)
{
  tooltips[node] = text;
}

const std::string& TooltipCollection::tooltipOf(const engine::Node* node) const
{
  static const std::string none;
  auto found = tooltips.find(node);
  return found == tooltips.end() ? none : found->second;
}

void TooltipCollection::markDynamicMultiline(engine::Node* node)
{
  dynamicMultiline.insert(node);
}

bool TooltipCollection::isDynamicMultiline(const engine::Node* node) const
{
  return dynamicMultiline.count(node) != 0;
}

void TooltipCollection::markScrollViewWidth(engine::Node* node)
{
  scrollViewWidth.push_back(node);
}

} // namespace wincontrollers
