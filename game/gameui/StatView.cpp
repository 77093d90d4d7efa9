/*
 * Shows one statistic as a title with a text, an icon or a bar, in controls looked up by name
 * under a root layout. The constructor finds the controls and, for entries displayed as bars,
 * hangs two bar sprites under the value icon; whether the main one exists later decides if
 * showBars() draws bars or writes a number. The text and icon calls both go through show(), where
 * an empty string hides the control it would fill. Controls may be absent, so the drawing methods
 * test for them before use.
 */
#include "game/gameui/StatView.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/wincontrollers/TooltipCollection.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace gameui
{

StatView::StatView(engine::ui::Layout* root, const art::Frames& frames, bool upperCase, int32_t barSize,
                   wincontrollers::TooltipCollection* tooltips, const staticmodel::StatTypeEntry& entry)
    : frames_(&frames), tooltips_(tooltips), upperCase_(upperCase), root_(root), entry_(entry),
      statType_(entry.type)
{
  if (root_ == nullptr)
  {
    return;
  }
  rootPosition_ = root_->readPosition();
  title_ = menuui::findNamedText(root_, "txtTitle");
  valueText_ = menuui::findNamedText(root_, "txt");
  titleIcon_ = menuui::findNamedImageView(root_, "iconTitle");
  valueIcon_ = menuui::findNamedImageView(root_, "icon");
  if (valueIcon_ == nullptr || entry_.displayType != staticmodel::StatDisplayType::Bar)
  {
    return;
  }
  // A barSize of 12 gives core-ingame/valuebar_12_12.png and, for the bar behind,
  // core-ingame/valuebar_12_12_alternate.png.
  const std::string base = fmt::format("core-ingame/valuebar_{}_{}", barSize, barSize);
  alternateBar_ = frames.createSprite(base + "_alternate.png");
  bar_ = frames.createSprite(base + ".png");
  // The alternate bar first, so that the main bar is drawn over it.
  for (engine::Sprite* sprite : {alternateBar_, bar_})
  {
    if (sprite == nullptr)
    {
      continue;
    }
    valueIcon_->attachChild(sprite);
    sprite->assignContentExtent(valueIcon_->readContentExtent());
    sprite->assignAnchor(engine::Vector2F(0.0f, 0.0f));
    sprite->assignPosition(engine::Vector2F(0.0f, 0.0f));
  }
}

std::string StatView::cased(const std::string& text) const
{
  if (!upperCase_)
  {
    return text;
  }
  std::string upper = text;
  for (char& c : upper)
  {
    // std::toupper is undefined for negative values other than EOF, and bytes above 127 are
    // negative where char is signed; the inner cast prevents that.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return upper;
}

void StatView::setTooltip(engine::Node* node, const std::string& text)
{
  if (tooltips_ != nullptr && node != nullptr)
  {
    tooltips_->addTooltip(node, text);
  }
}

// The alternate value of 0 leaves the bar behind with no width.
void StatView::showBar(const std::string& title, const std::string& tooltip, float value, float maximum)
{
  showBars(title, tooltip, value, 0.0f, maximum);
}

// Needs a bar and a valueIcon_ that are not null. For 30 of 40, a frame 200 wide and an icon 100
// wide, the sprite shows the left 150 of the frame at scale 0.5 and covers 75 of the icon.
void StatView::fillBar(engine::Sprite* bar, float fraction)
{
  engine::SpriteFrame* frame = bar->readFrame();
  if (frame == nullptr)
  {
    return;
  }
  const engine::Box2F full = frame->rect;
  const engine::Extent2F icon = valueIcon_->readContentExtent();
  // The bar never reaches past its backing: a value over the maximum fills it, a maximum of nothing
  // leaves it empty.
  const float filled = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  // The sprite is the left part of the frame alone, its box as wide as what it shows, so that it lies
  // flush with the backing's left edge and inside it.
  const engine::Extent2F part(filled * full.size.width, full.size.height);
  bar->assignTextureRectFull(engine::Box2F(full.origin.x, full.origin.y, part.width, part.height),
                             frame->rotated, part);
  // The scale comes from the whole frame, not the part shown; dividing by the part's width would
  // stretch every bar to the full icon.
  bar->assignScaleXY(full.size.width > 0.0f ? icon.width / full.size.width : 1.0f,
                     full.size.height > 0.0f ? icon.height / full.size.height : 1.0f);
  bar->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  bar->assignPosition(engine::Vector2F(0.0f, 0.0f));
}

void StatView::showBars(const std::string& title, const std::string& tooltip, float value, float alternate,
                        float maximum)
{
  if (title_ == nullptr)
  {
    return;
  }
  if (valueIcon_ != nullptr && bar_ != nullptr)
  {
    valueIcon_->assignVisibility(true);
    title_->assignVisibility(true);
    title_->replaceText(cased(title));
    setTooltip(title_, tooltip);
    // A maximum of 0 makes an infinity or NaN here, which fillBar() turns into an empty bar.
    fillBar(bar_, value / maximum);
    if (alternateBar_ != nullptr)
    {
      fillBar(alternateBar_, alternate / maximum);
    }
    return;
  }
  if (valueText_ == nullptr)
  {
    return;
  }
  char number[32];
  // Without bar sprites the value is written with three significant digits, 2.3456 as 2.35, and
  // alternate and maximum play no part.
  std::snprintf(number, sizeof number, "%.3g", static_cast<double>(value));
  title_->replaceText(cased(title));
  valueText_->replaceText(number);
  title_->assignVisibility(true);
  valueText_->assignVisibility(true);
}

void StatView::showTexts(const std::string& title, const std::string& titleTooltip, const std::string& value,
                         const std::string& valueTooltip)
{
  show(title, "", titleTooltip, value, "", valueTooltip);
}

// Title, title icon and value text are passed empty and so hidden; the tooltip goes to the value
// icon.
void StatView::showIcon(const std::string& iconFrame, const std::string& tooltip)
{
  show("", "", "", "", iconFrame, tooltip);
}

void StatView::show(const std::string& title, const std::string& titleIcon, const std::string& titleTooltip,
                    const std::string& value, const std::string& valueIcon, const std::string& valueTooltip)
{
  if (title_ != nullptr)
  {
    title_->replaceText(cased(title));
    title_->assignVisibility(!title.empty());
    setTooltip(title_, titleTooltip);
  }
  if (titleIcon_ != nullptr)
  {
    // An icon without a name keeps its former picture and is only hidden, whereas the texts are
    // replaced even by an empty string.
    if (!titleIcon.empty())
    {
      menuui::setImageViewImage(titleIcon_, titleIcon);
      setTooltip(titleIcon_, titleTooltip);
    }
    titleIcon_->assignVisibility(!titleIcon.empty());
  }
  if (valueText_ != nullptr)
  {
    valueText_->replaceText(cased(value));
    valueText_->assignVisibility(!value.empty());
    setTooltip(valueText_, valueTooltip);
  }
  if (valueIcon_ != nullptr)
  {
    if (!valueIcon.empty())
    {
      menuui::setImageViewImage(valueIcon_, valueIcon);
      setTooltip(valueIcon_, valueTooltip);
    }
    valueIcon_->assignVisibility(!valueIcon.empty());
  }
}

void StatView::hide()
{
  // The list's type is spelled out because the controls have different pointer types, from which
  // no common element type is deduced.
  for (engine::Node* node : std::initializer_list<engine::Node*>{title_, valueText_, titleIcon_, valueIcon_})
  {
    if (node != nullptr)
    {
      node->assignVisibility(false);
      setTooltip(node, "");
    }
  }
}

} // namespace gameui
