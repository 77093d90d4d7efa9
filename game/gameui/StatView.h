// One statistic of a unit or a weapon in its own small layout: a title and a value shown as a text,
// an icon or a value bar (with an optional second bar under it). The statistics panels decide what
// each view shows; the view only knows how to show it.
#pragma once

#include "engine/foundation/Vector2F.h"
#include "game/staticmodel/StatType.h"

#include <cstdint>
#include <string>

namespace art
{
class Frames;
}
namespace engine
{
class Node;
class Sprite;
namespace ui
{
class ImageView;
class Layout;
class Text;
} // namespace ui
} // namespace engine
namespace wincontrollers
{
class TooltipCollection;
}

namespace gameui
{

class StatView
{
public:
  // Finds "txtTitle", "txt", "iconTitle" and "icon" in the layout (each optional); a "Bar" entry
  // whose layout has "icon" gets the two bar sprites of length barSize on it.
  StatView(engine::ui::Layout* root, const art::Frames& frames, bool upperCase, int32_t barSize,
           wincontrollers::TooltipCollection* tooltips, const staticmodel::StatTypeEntry& entry);

  staticmodel::StatType statType() const { return statType_; }
  staticmodel::StatTypeEntry entry() const { return entry_; }
  engine::ui::Layout* root() const { return root_; }

  void showBar(const std::string& title, const std::string& tooltip, float value, float maximum);
  // The bar form; without "icon" or its bar, the title and the value as text ("%.3g").
  void showBars(const std::string& title, const std::string& tooltip, float value, float alternate,
                float maximum);
  void showTexts(const std::string& title, const std::string& titleTooltip, const std::string& value,
                 const std::string& valueTooltip);
  void showIcon(const std::string& iconFrame, const std::string& tooltip);
  void show(const std::string& title, const std::string& titleIcon, const std::string& titleTooltip,
            const std::string& value, const std::string& valueIcon, const std::string& valueTooltip);
  // Hides the four controls and clears their tool tips.
  void hide();

private:
  void fillBar(engine::Sprite* bar, float fraction);
  void setTooltip(engine::Node* node, const std::string& text);
  std::string cased(const std::string& text) const;

  const art::Frames* frames_;
  wincontrollers::TooltipCollection* tooltips_;
  engine::Sprite* bar_ = nullptr;
  engine::Sprite* alternateBar_ = nullptr;
  bool upperCase_;
  engine::ui::Text* title_ = nullptr;
  engine::ui::Text* valueText_ = nullptr;
  engine::ui::ImageView* titleIcon_ = nullptr;
  engine::ui::ImageView* valueIcon_ = nullptr;
  engine::ui::Layout* root_;
  staticmodel::StatTypeEntry entry_;
  staticmodel::StatType statType_;
  engine::Vector2F rootPosition_;
};

} // namespace gameui
