/*
 * Turns a combat estimate into a column of rows, each an icon, an amount and a details text. A
 * column's constructor finds its controls by name and lets ModifierRowSet measure the first row's
 * spacing, which has to happen before layout() moves anything. After that fill() writes the texts,
 * records the rows from top to bottom and sums totalHeight, and layout() stacks the recorded rows
 * upwards from the bottom. The row set reuses the layout's own modifier row and copies it when
 * more are needed. PanelTextEnclosure separately grows a panel to take in what sticks out of it,
 * and can undo that.
 */
#include "game/gameui/ModifierColumns.h"

#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/Blueprint.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/Leadership.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gameui/ModifierTexts.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ModifierTables.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/TroopList.h"
#include "game/utils/Strings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace gameui
{

namespace
{

// Both ranged columns build their modifier icon names on this prefix; the close-combat column uses
// the next one.
const char* const RANGED_ICON_PREFIX = "core-ingame-4444-hdonly/status-ranged-";
const char* const CLOSE_ICON_PREFIX = "core-ingame-4444-hdonly/modifier-";
// The widest a details text runs on one line, in points; longer ones wrap.
constexpr float kWidestDetails = 200.0f;
// Points of a view's panel kept beyond the outermost text it takes in.
constexpr float kEnclosureMargin = 6.0f;

std::string lowercased(std::string text)
{
  for (char& c : text)
  {
    // The cast to unsigned char is needed because std::tolower is undefined for negative values,
    // which a plain char can hold.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return text;
}

// The icon names a modifier's icon is looked up under: the CamelCase name as lowercase words joined
// by "-", then (when asked) the whole name lowercased.
std::vector<std::string> modifierIconNames(const std::string& prefix, const std::string& icon,
                                           bool lowercaseRetry)
{
  // The order matters, as the first name with a frame wins: "FlankAttack" gives the prefix with
  // "flank-attack.png" first and, with the retry, "flankattack.png" second.
  std::vector<std::string> names{prefix + z2d::utils::camelToKebab(icon) + ".png"};
  if (lowercaseRetry)
  {
    names.push_back(prefix + lowercased(icon) + ".png");
  }
  return names;
}

// Null is accepted because controls found by name may be absent from a layout.
void showNode(engine::Node* node, bool visible)
{
  if (node != nullptr)
  {
    node->assignVisibility(visible);
  }
}

void scaleSprite(const art::Frames& frames, engine::Sprite* sprite)
{
  if (sprite != nullptr)
  {
    frames.applyScale(*sprite);
  }
}

// Sets the sprite's frame when the cache has one of that name; false (the sprite unchanged) otherwise.
bool assignFrameNamed(const art::Frames& frames, engine::Sprite* sprite, const std::string& name)
{
  engine::SpriteFrame* frame = frames.frameCache().lookupFrameNamed(name);
  // A null sprite also counts as a failure, so a caller that tries several names simply goes on to
  // the next one.
  if (sprite == nullptr || frame == nullptr)
  {
    return false;
  }
  sprite->assignFrame(frame);
  return true;
}

// The word is spliced into control names, so "text" + side + "ModifierAmount0" becomes
// "textAttackerModifierAmount0". Changing it breaks the lookups in the layout.
std::string sideWord(bool isAttacker)
{
  return isAttacker ? "Attacker" : "Defender";
}

// This also forms control names, but with the other pair of words: the tank column's "text" +
// strength + "Strength" becomes "textAttackStrength" or "textDefenceStrength".
std::string strengthWord(bool isAttacker)
{
  return isAttacker ? "Attack" : "Defence";
}

} // namespace

// ---- shared row mechanics ----

void addModifierIconSheets(std::set<std::string>& sheets)
{
  // The frame names used by the columns begin with one of these two sheet names, so both sheets
  // are needed.
  sheets.insert("core-ingame-4444-hdonly/core-ingame-4444-hdonly.plist");
  sheets.insert("core-ingame-4444-ui/core-ingame-4444-ui.plist");
}

ModifierRowSet::ModifierRowSet(engine::Node* panel, const art::Frames& frames)
    : panel_(panel), frames_(frames)
{
}

// Reads the spacing from the controls as the layout file placed them, so it must run before
// layout() moves them. The first controls also become the templates that later rows are copied
// from. Any of them may be null; the columns' fill() checks hasFirstRow() before it asks for a
// modifier row.
void ModifierRowSet::measure(const std::string& measuringFrame, engine::ui::Text* firstAmount,
                             engine::ui::Text* firstDetails, engine::Sprite* firstIcon,
                             engine::Sprite* metricsSprite)
{
  // The untrimmed size is used so that the row height does not depend on how much empty border was
  // cut off the picture. Without the frame the row size keeps its earlier value.
  if (const engine::SpriteFrame* frame = frames_.frameCache().lookupFrameNamed(measuringFrame))
  {
    rowWidth = frame->untrimmedSizeInPixels.width;
    rowHeight = frame->untrimmedSizeInPixels.height;
  }
  if (firstAmount != nullptr)
  {
    amounts_.push_back(firstAmount);
  }
  if (firstDetails != nullptr)
  {
    details_.push_back(firstDetails);
  }
  if (firstIcon == nullptr)
  {
    return;
  }
  icons_.push_back(firstIcon);
  frames_.applyScale(*firstIcon);
  // The icon's distance from the panel's left edge also serves as the space above and below the
  // rows.
  margin = firstIcon->readPositionX();
  if (metricsSprite != nullptr)
  {
    // The icon's y less the lower sprite's y is one full row step, and the row height is taken off
    // to leave the gap: with y 60 and 30 and a height of 24 the gap is 6.
    gap = firstIcon->readPositionY() - metricsSprite->readPositionY() - rowHeight;
  }
  if (firstAmount != nullptr)
  {
    // Amount and details texts need not share the icon's y, so the layout's difference is kept and
    // added again in layout().
    amountOffset = firstAmount->readPositionY() - firstIcon->readPositionY();
  }
}

// Forgets which rows the last fill showed but keeps the templates in icons_, amounts_ and
// details_, so the next fill reuses those controls instead of making new ones.
void ModifierRowSet::reset()
{
  rowIcons_.clear();
  rowAmounts_.clear();
  rowDetails_.clear();
}

// Rows must be added from top to bottom. A null part is allowed and still takes its slot, which
// keeps the three lists equally long, as layout() requires.
void ModifierRowSet::addRow(engine::Sprite* icon, engine::ui::Text* amount, engine::ui::Text* details)
{
  rowIcons_.push_back(icon);
  rowAmounts_.push_back(amount);
  rowDetails_.push_back(details);
}

// Shows one modifier in the template row at the index, making that row first if it does not exist
// yet. It needs at least one template of each kind, since back() on an empty list is undefined.
// The icon names are tried in order. With reanchor the icon's anchor moves to its lower left
// corner.
void ModifierRowSet::addModifierRow(std::size_t index, const std::vector<std::string>& iconNames,
                                    const std::string& amount, const std::string& details, bool reanchor)
{
  while (amounts_.size() <= index || icons_.size() <= index || details_.size() <= index)
  {
    // A row below the last one the layout (or an earlier fill) made: copies of its texts and a new icon.
    const float step = std::nearbyint(1.15f * rowHeight);
    // Each copy is taken from the last row, so successive copies step down evenly. A row height of
    // 20 gives a step of 23.
    engine::ui::Text* lastAmount = amounts_.back();
    engine::ui::Text* lastDetails = details_.back();
    engine::Sprite* lastIcon = icons_.back();
    auto* newAmount = static_cast<engine::ui::Text*>(lastAmount->duplicate());
    auto* newDetails = static_cast<engine::ui::Text*>(lastDetails->duplicate());
    // The icon starts without a picture; the name search further down gives it one.
    engine::Sprite* newIcon = engine::Sprite::make();
    // Everything is checked before anything is attached or stored, so a failure leaves the three
    // template lists in step and the row is not recorded.
    if (newAmount == nullptr || newDetails == nullptr || newIcon == nullptr ||
        lastAmount->readParent() == nullptr || lastDetails->readParent() == nullptr ||
        lastIcon->readParent() == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Modifier column: could not make modifier row %zu", index);
      return;
    }
    // Each copy joins the parent of its template, so the positions copied below are read in the
    // same space.
    lastAmount->readParent()->attachChild(newAmount);
    lastDetails->readParent()->attachChild(newDetails);
    lastIcon->readParent()->attachChild(newIcon);
    frames_.applyScale(*newIcon);
    // The anchor has to match the template's, because equal positions would otherwise put the two
    // pictures at different places.
    newIcon->assignAnchor(lastIcon->readAnchor());
    // The x set here for the amount and the icon is final, as layout() later changes only their y.
    // The details text is placed anew there in both directions.
    newAmount->assignPosition(
        engine::Vector2F(lastAmount->readPositionX(), lastAmount->readPositionY() - step));
    newDetails->assignPosition(
        engine::Vector2F(lastDetails->readPositionX(), lastDetails->readPositionY() - step));
    newIcon->assignPosition(engine::Vector2F(lastIcon->readPositionX(), lastIcon->readPositionY() - step));
    amounts_.push_back(newAmount);
    details_.push_back(newDetails);
    icons_.push_back(newIcon);
  }
  engine::Sprite* icon = icons_[index];
  bool found = false;
  for (const std::string& name : iconNames)
  {
    if (assignFrameNamed(frames_, icon, name))
    {
      found = true;
      if (reanchor)
      {
        icon->assignAnchor(engine::Vector2F(0.0f, 0.0f));
      }
      break;
    }
  }
  // A missing picture is only logged, with the first name tried; the row still appears with its
  // texts.
  if (!found && !iconNames.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Missing modifier icon: '%s'", iconNames.front().c_str());
  }
  amounts_[index]->replaceText(amount);
  details_[index]->replaceText(details);
  // An earlier, shorter fill may have hidden this template, so all three parts are shown again.
  icon->assignVisibility(true);
  amounts_[index]->assignVisibility(true);
  details_[index]->assignVisibility(true);
  addRow(icon, amounts_[index], details_[index]);
}

// Call it after the last modifier row with the number of rows used. If the previous fill showed
// five rows and this one three, the rows at 2 and below stay and those at 3 and 4 are hidden; 0
// hides them all. Each list has its own loop because measure() may have found only some of the
// parts.
void ModifierRowSet::hideTemplatesFrom(std::size_t index)
{
  for (std::size_t i = index; i < icons_.size(); ++i)
  {
    icons_[i]->assignVisibility(false);
  }
  for (std::size_t i = index; i < amounts_.size(); ++i)
  {
    amounts_[i]->assignVisibility(false);
  }
  for (std::size_t i = index; i < details_.size(); ++i)
  {
    details_[i]->assignVisibility(false);
  }
}

// Moves all children back by the stored shift and restores the original size. Rows should be laid
// out after this and not before, because layout() writes positions in the unshifted space and a
// later release would move them again.
void PanelTextEnclosure::release(engine::Node* panel)
{
  if (!enclosing())
  {
    return;
  }
  for (engine::Node* child : panel->readChildren())
  {
    child->assignPosition(
        engine::Vector2F(child->readPositionX() - shift_.x, child->readPositionY() - shift_.y));
  }
  panel->assignContentExtent(baseSize_);
  baseSize_ = engine::Extent2F(0.0f, 0.0f);
  // With the shift cleared, it cannot be subtracted from the children twice.
  shift_ = engine::Vector2F(0.0f, 0.0f);
}

// Grows the panel's box just enough to hold its visible texts and pictures, and moves the children
// so that they keep their places relative to each other. Releasing first means that repeated calls
// measure from the original size and do not add up. A panel 100 wide with a text from -40 to -6
// gets left = -46, so the children move 46 to the right and the width becomes 146.
void PanelTextEnclosure::enclose(engine::Node* panel)
{
  release(panel);
  const engine::Extent2F size = panel->readContentExtent();
  // Starting from the panel's own edges means the box can only grow, never shrink below the
  // original size.
  float left = 0.0f;
  float right = size.width;
  float bottom = 0.0f;
  float top = size.height;
  for (const engine::Node* child : panel->readChildren())
  {
    // The texts and the pictures (the chance bar beside the tally, say) all lie on the panel.
    const auto* text = dynamic_cast<const engine::ui::Text*>(child);
    const auto* sprite = dynamic_cast<const engine::Sprite*>(child);
    // Empty texts, sprites without a frame and hidden children show nothing, so they must not
    // stretch the panel.
    const bool shownText = text != nullptr && !text->currentText().empty();
    const bool shownPicture = sprite != nullptr && sprite->readFrame() != nullptr;
    if (!child->readVisibility() || (!shownText && !shownPicture))
    {
      continue;
    }
    // The content size is unscaled, hence the factors; the anchor then gives the lower left
    // corner. A child 40 wide at x 100 with anchor 0.5 starts at 80.
    const float width = child->readContentExtent().width * child->readScaleX();
    const float height = child->readContentExtent().height * child->readScaleY();
    const float x = child->readPositionX() - child->readAnchor().x * width;
    const float y = child->readPositionY() - child->readAnchor().y * height;
    left = std::min(left, x - kEnclosureMargin);
    right = std::max(right, x + width + kEnclosureMargin);
    bottom = std::min(bottom, y - kEnclosureMargin);
    top = std::max(top, y + height + kEnclosureMargin);
  }
  // Nothing sticks out, so the size and the shift stay as release() left them and no child is
  // moved.
  if (left >= 0.0f && right <= size.width && bottom >= 0.0f && top <= size.height)
  {
    return;
  }
  baseSize_ = size;
  // Left and bottom are at most 0, so the shift is never negative and brings the outermost edge to
  // 0.
  shift_ = engine::Vector2F(-left, -bottom);
  for (engine::Node* child : panel->readChildren())
  {
    child->assignPosition(
        engine::Vector2F(child->readPositionX() + shift_.x, child->readPositionY() + shift_.y));
  }
  panel->assignContentExtent(engine::Extent2F(right - left, top - bottom));
}

void ModifierRowSet::placeDetails(engine::ui::Text* details, float y) const
{
  // A details text longer than a row should be wraps onto a second line rather than reaching far out.
  details->setWrapArea(engine::Extent2F(0.0f, 0.0f));
  // The wrap was removed above so that this width is the text's natural one-line width; otherwise
  // a text wrapped by an earlier call would be judged by its wrapped width. Exactly 200 still
  // stays on one line.
  if (details->readContentExtent().width > kWidestDetails)
  {
    details->setWrapArea(engine::Extent2F(kWidestDetails, 0.0f));
  }
  // The width is read again because wrapping may have changed it. On the left the text ends 6
  // points before the panel, so a width of 80 puts it at x -86; on the right it starts 6 points
  // past the panel's edge.
  const float width = details->readContentExtent().width;
  if (onLeft)
  {
    details->assignPosition(engine::Vector2F(-6.0f - width, y));
    details->setHorizontalAlign(engine::TextHAlignment::Right);
  }
  else
  {
    details->assignPosition(engine::Vector2F(panel_->readContentExtent().width + 6.0f, y));
    details->setHorizontalAlign(engine::TextHAlignment::Left);
  }
}

// Places the rows recorded since the last reset(), with the last one lowest. With margin 5, height
// 20, gap 4, offset 0 and three rows, the icons land at y 5, 29 and 53. The offset lifts the whole
// stack. With no rows, or lists of unequal length, nothing moves and nothing is drawn.
void ModifierRowSet::layout(engine::DrawNode* backing, float offset, bool drawBackings)
{
  const std::size_t n = rowIcons_.size();
  if (n == 0 || rowAmounts_.size() != n || rowDetails_.size() != n)
  {
    return;
  }
  float y = margin + offset;
  // The test comes before the decrement because the index is unsigned: the loop handles row 0 and
  // then stops without wrapping round.
  for (std::size_t row = n; row-- > 0;)
  {
    if (rowIcons_[row] != nullptr)
    {
      rowIcons_[row]->assignPositionY(y);
    }
    if (rowAmounts_[row] != nullptr)
    {
      rowAmounts_[row]->assignPositionY(y + amountOffset);
    }
    if (rowDetails_[row] != nullptr)
    {
      placeDetails(rowDetails_[row], y + amountOffset);
    }
    y += rowHeight + gap;
  }
  if (!drawBackings)
  {
    return;
  }
  // The backdrops come after all rows are placed, so they are drawn for the final positions of the
  // texts.
  for (engine::ui::Text* details : rowDetails_)
  {
    menuui::drawTextBackdrop(details, backing);
  }
}

// Affects only the rows of the latest fill; unused templates stay hidden.
void ModifierRowSet::setDetailsVisible(bool visible)
{
  for (engine::ui::Text* details : rowDetails_)
  {
    showNode(details, visible);
  }
}

// Uses the widths as they stand, so after layout() a wrapped text counts with its wrapped width.
// The result is 0 when there are no rows.
float ModifierRowSet::widestDetailsWidth() const
{
  float widest = 0.0f;
  for (const engine::ui::Text* details : rowDetails_)
  {
    if (details != nullptr)
    {
      widest = std::max(widest, details->readContentExtent().width);
    }
  }
  return widest;
}

// ---- Napoleonic ranged column ----

NapoleonicShootingModifiersColumn::NapoleonicShootingModifiersColumn(
    engine::ui::Layout* panel, const art::Frames& frames, logic::EntityInfo& entityInfo,
    state::EntityManager& entities, bool isAttacker, const staticmodel::Mod& mod)
    : panel_(panel), frames_(frames), entityInfo_(entityInfo), entities_(entities), mod_(mod),
      isAttacker_(isAttacker), rows_(panel, frames)
{
  const std::string side = sideWord(isAttacker);
  engine::ui::Text* firstAmount = menuui::findNamedText(panel, "text" + side + "ModifierAmount0");
  rows_.measure("core-ingame-4444-hdonly/status-ranged-flank.png", firstAmount,
                menuui::findNamedText(panel, "text" + side + "ModifierDetails0"),
                menuui::findNamedSprite(panel, "sprite" + side + "ModifierIcon0"),
                menuui::findNamedSprite(panel, "sprite" + side + "ModifiedStrength"));
  if (firstAmount != nullptr)
  {
    // fill() moves this text when it shows "None" and needs the original x to put it back for a
    // later target with modifiers.
    firstAmountX_ = firstAmount->readPositionX();
  }
  // The remaining controls belong to the attacker's column; for a defender they are not looked up
  // here, and fill() does not use them.
  if (!isAttacker)
  {
    return;
  }
  const std::string owner = "NapoleonicShootingModifiersColumn";
  baseStrengthIcon_ = menuui::requireSprite(panel, "spriteAttackerBaseStrengthIcon", owner);
  baseStrength_ = menuui::findNamedText(panel, "textAttackerBaseStrength");
  baseStrengthDetails_ = menuui::findNamedText(panel, "textAttackBaseStrengthDetails");
  weaponIcon_ = menuui::requireSprite(panel, "spriteAttackerWeaponIcon", owner);
  weaponAmount_ = menuui::findNamedText(panel, "textAttackStrength");
  weaponDetails_ = menuui::findNamedText(panel, "text" + strengthWord(isAttacker) + "StrengthDetails");
  moveAndShootIcon_ = menuui::findNamedSprite(panel, "spriteMoveAndShoot");
  moveAndShoot_ = menuui::findNamedText(panel, "textMoveAndShoot");
  moveAndShootDetails_ = menuui::findNamedText(panel, "textMoveAndShootDetails");
  for (engine::Sprite* sprite : {baseStrengthIcon_, weaponIcon_, moveAndShootIcon_})
  {
    scaleSprite(frames, sprite);
  }
}

bool NapoleonicShootingModifiersColumn::effectivenessVariesWithFormation(
    const gamerules::NapoleonicCombat& estimate) const
{
  // Compares the weapon's effect at the estimate's range across the blueprints in the attacker's
  // morph chain. Those without a Napoleonic defence, a weapon or an attack for their formation are
  // skipped, so a single usable blueprint gives false. Effects of 0.30 and 0.45 give true.
  bool haveFirst = false;
  float first = 0.0f;
  for (const components::Blueprint* blueprint : entityInfo_.morphChain(estimate.attacker()))
  {
    if (blueprint == nullptr || blueprint->component(components::NapoleonicDefence) == nullptr)
    {
      continue;
    }
    const auto* weapons =
        static_cast<const components::RangedWeaponComponent*>(blueprint->component(components::RangedWeapon));
    if (weapons == nullptr || weapons->links.empty() || weapons->links.front().spec == nullptr)
    {
      continue;
    }
    // Only the first weapon link is compared, with the attack table that belongs to this
    // blueprint's own formation.
    const staticmodel::RangeEffectTable* attack = weapons->links.front().spec->findAttackForFormation(
        gamerules::napoleonicFormationOfBlueprint(*blueprint));
    if (attack == nullptr)
    {
      continue;
    }
    const float effect = attack->effectAtRange(estimate.range(), false);
    if (!haveFirst)
    {
      haveFirst = true;
      // The first usable effect is the yardstick. One later effect that differs from it by more
      // than 0.001 settles the answer, while smaller differences count as rounding.
      first = effect;
    }
    else if (std::fabs(effect - first) > 0.001f)
    {
      return true;
    }
  }
  return false;
}

void NapoleonicShootingModifiersColumn::fill(const gamerules::NapoleonicCombat& estimate, bool onLeft)
{
  rows_.onLeft = onLeft;
  // The move-and-shoot icon and amount are not in this list because they are optional: the code
  // below accepts null for them, and layout() skips null parts.
  const bool attackerControls = baseStrengthIcon_ != nullptr && baseStrength_ != nullptr &&
                                baseStrengthDetails_ != nullptr && weaponIcon_ != nullptr &&
                                weaponAmount_ != nullptr && weaponDetails_ != nullptr &&
                                moveAndShootDetails_ != nullptr;
  // This return comes before the reset, so a column that cannot be filled keeps its earlier rows
  // and height.
  if (!rows_.hasFirstRow() || (isAttacker_ && !attackerControls))
  {
    return;
  }
  rows_.reset();
  // The height is summed alongside the rows: the margin, then the first row, then a gap and a row
  // for each further one, and the margin again at the end. An attacker with two fixed rows and one
  // modifier, margin 5, height 20 and gap 4, comes to 5 + 20 + 24 + 24 + 5 = 78.
  rows_.totalHeight = rows_.margin;
  if (isAttacker_)
  {
    // One overlay serves every era: the rows only this column fills are hidden in the layout.
    for (engine::Node* node :
         std::initializer_list<engine::Node*>{baseStrengthIcon_, baseStrength_, baseStrengthDetails_})
    {
      node->assignVisibility(true);
    }
    baseStrength_->replaceText(fmt::format("{}", estimate.baseStrength()));
    rows_.addRow(baseStrengthIcon_, baseStrength_, baseStrengthDetails_);
    rows_.totalHeight += rows_.rowHeight;

    const staticmodel::RangedWeaponSpec* weapon = estimate.weaponSpec();
    // With action points the amount is the number to be rolled; otherwise it is the effect as a
    // percentage, so 0.35 reads "35%".
    if (mod_.usesActionPoints())
    {
      assignFrameNamed(frames_, weaponIcon_, "core-ingame-4444-ui/status-ranged-die-roll.png");
      weaponAmount_->replaceText(std::to_string(estimate.hitNumber()));
      weaponDetails_->replaceText(
          fillPattern("minimum roll to hit at range %i", {std::to_string(estimate.range())}));
    }
    else
    {
      // The icon named after the weapon itself is preferred, and the one named by its help icon is
      // used only when the first has no frame.
      if (weapon != nullptr &&
          !assignFrameNamed(frames_, weaponIcon_, RANGED_ICON_PREFIX + weapon->name() + ".png"))
      {
        assignFrameNamed(frames_, weaponIcon_, RANGED_ICON_PREFIX + weapon->helpIcon() + ".png");
      }
      weaponAmount_->replaceText(fmt::format("{:.0f}%", estimate.effect() * 100.0f));
      const std::string weaponName = weapon != nullptr ? weapon->displayName() : std::string();
      std::string formation;
      // An attacker without this component leaves the formation empty, which leads to the shorter
      // text below.
      if (const auto* defence = logic::componentOf<components::NapoleonicDefenceComponent>(
              entities_, estimate.attacker(), components::NapoleonicDefence))
      {
        formation = gamerules::formationDisplayName(static_cast<int32_t>(defence->formation));
      }
      // The formation is named only when it makes a difference, that is when another formation of
      // the unit would give another effect.
      if (!formation.empty() && effectivenessVariesWithFormation(estimate))
      {
        weaponDetails_->replaceText(fillPattern(
            MessageCatalogue::translate("effectiveness of %s at range %i in %s"),
            {weaponName, std::to_string(estimate.range()), MessageCatalogue::translate(formation.c_str())}));
      }
      else
      {
        weaponDetails_->replaceText(
            fillPattern(MessageCatalogue::translate("effectiveness of %s at range %i"),
                        {weaponName, std::to_string(estimate.range())}));
      }
    }
    rows_.addRow(weaponIcon_, weaponAmount_, weaponDetails_);
    rows_.totalHeight += rows_.gap + rows_.rowHeight;

    const float factor = estimate.moveFactor();
    // A factor just under 1 counts as no reduction, so rounding does not bring up a "100%" row. A
    // factor of 0.5 shows "50%".
    const bool showMove = factor < 0.999f;
    // Visibility is set both ways on each fill, because the previous estimate may have needed this
    // row when the present one does not.
    showNode(moveAndShootIcon_, showMove);
    showNode(moveAndShoot_, showMove);
    showNode(moveAndShootDetails_, showMove);
    if (showMove)
    {
      if (moveAndShoot_ != nullptr)
      {
        moveAndShoot_->replaceText(fmt::format("{:.0f}%", factor * 100.0f));
      }
      rows_.addRow(moveAndShootIcon_, moveAndShoot_, moveAndShootDetails_);
      rows_.totalHeight += rows_.gap + rows_.rowHeight;
    }
  }

  const gamerules::NapoleonicCombat::ModifierList& modifiers =
      isAttacker_ ? estimate.attackerModifiers() : estimate.targetModifiers();
  // Counts only the modifiers actually shown, so a null entry leaves no hole among the template
  // rows.
  std::size_t row = 0;
  for (const staticmodel::NapoleonicModifier* modifier : modifiers)
  {
    if (modifier == nullptr)
    {
      continue;
    }
    // The sign is always written, so 2 reads "+2" and -1 reads "-1". The lowercased icon name is
    // tried as well.
    rows_.addModifierRow(row, modifierIconNames(RANGED_ICON_PREFIX, modifier->icon(), true),
                         fmt::format("{:+.0f}", modifier->amount()), modifier->description(), false);
    rows_.totalHeight += rows_.gap + rows_.rowHeight;
    ++row;
  }
  rows_.hideTemplatesFrom(row);
  if (!isAttacker_)
  {
    engine::ui::Text* firstAmount = rows_.templateAmount(0);
    if (row == 0)
    {
      // A defender that the rules do not modify says so in place of the rows, moved left into the place of
      // the hidden icon but no further than the rows' margin: the arrow at the panel's edge that points at
      // the unit would stand on the word.
      firstAmount->replaceText(MessageCatalogue::translate("None"));
      firstAmount->assignVisibility(true);
      // With the text at 40, a row height of 20 and a margin of 12, the shift alone would give 10,
      // so the margin's 12 is used.
      firstAmount->assignPositionX(std::max(firstAmountX_ - 1.5f * rows_.rowHeight, rows_.margin));
      // The icon and details were hidden just above and stay so; they are passed along only to
      // make the row complete for layout().
      rows_.addRow(rows_.templateIcon(0), firstAmount, rows_.templateDetails(0));
      rows_.totalHeight += rows_.rowHeight;
    }
    else
    {
      // Undoes the move made by an earlier "None".
      firstAmount->assignPositionX(firstAmountX_);
    }
  }
  // The count stays 0 for "None", which is how layout() and setDetailsVisible() know that the row
  // has no details to show.
  modifierRows_ = static_cast<int32_t>(row);
  rows_.totalHeight += rows_.margin;
}

void NapoleonicShootingModifiersColumn::layout(engine::DrawNode* backing, float offset)
{
  // A defender showing "None" gets no backdrops, since its details text is hidden and a box would
  // stand there without words.
  rows_.layout(backing, offset, isAttacker_ || modifierRows_ > 0);
}

void NapoleonicShootingModifiersColumn::setDetailsVisible(bool visible)
{
  // Without the extra condition, showing the details would bring up the stale text of the hidden
  // template beside "None".
  rows_.setDetailsVisible(visible && (isAttacker_ || modifierRows_ > 0));
}

// ---- tank ranged column ----

TankShootingModifiersColumn::TankShootingModifiersColumn(engine::ui::Layout* panel, const art::Frames& frames,
                                                         bool isAttacker)
    : panel_(panel), frames_(frames), isAttacker_(isAttacker), rows_(panel, frames)
{
  const std::string side = sideWord(isAttacker);
  const std::string strength = strengthWord(isAttacker);
  rows_.measure("core-ingame-4444-hdonly/status-ranged-modified-attack-effectiveness.png",
                menuui::findNamedText(panel, "text" + side + "ModifierAmount0"),
                menuui::findNamedText(panel, "text" + side + "ModifierDetails0"),
                menuui::findNamedSprite(panel, "sprite" + side + "ModifierIcon0"),
                menuui::findNamedSprite(panel, "sprite" + side + "ModifiedStrength"));
  // The top row stands for the weapon on the attacking side and for the armour on the defending
  // side, so the two icons have different names.
  strengthIcon_ =
      menuui::findNamedSprite(panel, isAttacker ? "spriteAttackerWeaponIcon" : "spriteDefenderArmourIcon");
  strength_ = menuui::findNamedText(panel, "text" + strength + "Strength");
  strengthDetails_ = menuui::findNamedText(panel, "text" + strength + "StrengthDetails");
  modifiedIcon_ = menuui::findNamedSprite(panel, "sprite" + side + "ModifiedStrength");
  modified_ = menuui::findNamedText(panel, "textModified" + strength + "Strength");
  modifiedDetails_ = menuui::findNamedText(panel, "textModified" + strength + "StrengthDetails");
  // Only an attacker can lose attacks, so a defender's penalty controls stay null, which
  // scaleSprite() accepts.
  if (isAttacker)
  {
    penaltyIcon_ = menuui::findNamedSprite(panel, "spriteAttacksPenalty");
    penalty_ = menuui::findNamedText(panel, "textAttacksPenalty");
    penaltyDetails_ = menuui::findNamedText(panel, "textAttacksPenaltyDetails");
  }
  for (engine::Sprite* sprite : {strengthIcon_, modifiedIcon_, penaltyIcon_})
  {
    scaleSprite(frames, sprite);
  }
}

// Builds the rows in the order base value, modifiers, modified value and, for an attacker, lost
// attacks. The modified value appears only when it differs from the base. If a needed control is
// absent it returns before the reset, and the earlier rows remain.
void TankShootingModifiersColumn::fill(const gamerules::TankCombat& estimate, bool onLeft)
{
  rows_.onLeft = onLeft;
  if (strengthIcon_ == nullptr || strength_ == nullptr || strengthDetails_ == nullptr ||
      modifiedIcon_ == nullptr || modified_ == nullptr || modifiedDetails_ == nullptr || !rows_.hasFirstRow())
  {
    return;
  }
  rows_.reset();
  rows_.totalHeight = 0.0f;
  rows_.addRow(strengthIcon_, strength_, strengthDetails_);
  // One overlay serves every era: the rows only this column fills are hidden in the layout.
  for (engine::Node* node : std::initializer_list<engine::Node*>{strengthIcon_, strength_, strengthDetails_})
  {
    node->assignVisibility(true);
  }
  if (isAttacker_ && penaltyDetails_ == nullptr)
  {
    return;
  }
  // The target's kind only selects words here, such as "Armour" or "Defence"; the numbers come
  // ready from the estimate.
  const bool armoured = estimate.isArmouredTarget();
  if (isAttacker_)
  {
    const staticmodel::RangedWeaponSpec& weapon = estimate.weapon();
    // The help icon gets an added "weapon-" here, unlike in the Napoleonic column. If no such
    // frame exists, the sprite keeps the one it has.
    assignFrameNamed(frames_, strengthIcon_,
                     std::string(RANGED_ICON_PREFIX) + "weapon-" + weapon.helpIcon() + ".png");
    strength_->replaceText(fmt::format("{:.0f}", estimate.attackValue()));
    strengthDetails_->replaceText(
        fillPattern(MessageCatalogue::translate("effectiveness of %s at range %i vs %s"),
                    {weapon.displayName(), std::to_string(estimate.range()),
                     MessageCatalogue::translate(armoured ? "armoured" : "soft")}));
  }
  else
  {
    strength_->replaceText(fmt::format("{:.0f}", estimate.armour()));
    strengthDetails_->replaceText(MessageCatalogue::translate(armoured ? "Armour" : "Defence"));
  }
  rows_.totalHeight += rows_.margin + rows_.rowHeight;

  const gamerules::TankCombat::ModifierList& modifiers =
      isAttacker_ ? estimate.attackModifiers() : estimate.defenceModifiers();
  std::size_t row = 0;
  for (const staticmodel::TankModifier* modifier : modifiers)
  {
    if (modifier == nullptr)
    {
      continue;
    }
    // The icon follows from the modifier's type, as a tank modifier is not asked for an icon name
    // here, and no lowercased name is tried. Amounts are fractions, so 0.25 reads "+25%".
    rows_.addModifierRow(
        row,
        modifierIconNames(RANGED_ICON_PREFIX, staticmodel::tankModifierTypeName(modifier->type()), false),
        fmt::format("{:+.0f}%", modifier->amount() * 100.0f), modifier->description(), false);
    rows_.totalHeight += rows_.gap + rows_.rowHeight;
    ++row;
  }
  rows_.hideTemplatesFrom(row);

  const float modified = isAttacker_ ? estimate.modifiedAttack() : estimate.modifiedArmour();
  const float base = isAttacker_ ? estimate.attackValue() : estimate.armour();
  // The comparison is exact, with no tolerance, so the row stays away only when the two values are
  // equal.
  const bool showModified = modified != base;
  modifiedIcon_->assignVisibility(showModified);
  modified_->assignVisibility(showModified);
  modifiedDetails_->assignVisibility(showModified);
  if (showModified)
  {
    modified_->replaceText(fmt::format("{:.0f}", modified));
    // An attacker's details text is left as the layout has it; only the defender's wording depends
    // on the target.
    if (!isAttacker_)
    {
      modifiedDetails_->replaceText(
          MessageCatalogue::translate(armoured ? "Modified armour" : "Modified defence"));
    }
    rows_.addRow(modifiedIcon_, modified_, modifiedDetails_);
    rows_.totalHeight += rows_.gap + rows_.rowHeight;
  }

  if (isAttacker_ && penaltyIcon_ != nullptr && penalty_ != nullptr)
  {
    const int32_t attacks = estimate.shots();
    const int32_t before = estimate.attackerStrength();
    // The row needs at least one attack lost. With a strength of 10 and 5 shots it appears and
    // reads "-5"; with equal values it is hidden.
    const bool showPenalty = before - attacks >= 1;
    penaltyIcon_->assignVisibility(showPenalty);
    penalty_->assignVisibility(showPenalty);
    penaltyDetails_->assignVisibility(showPenalty);
    if (showPenalty)
    {
      // Subtracting in this order makes the number negative, so the minus sign needs no special
      // format.
      penalty_->replaceText(fmt::format("{}", attacks - before));
      // One reason is given for the whole loss, and indirect fire takes precedence over having
      // moved.
      if (estimate.isIndirect())
      {
        penaltyDetails_->replaceText(MessageCatalogue::translate("Fewer attacks: Indirect fire"));
        assignFrameNamed(frames_, penaltyIcon_, "core-ingame-4444-ui/status-ranged-indirect-fire.png");
      }
      else
      {
        penaltyDetails_->replaceText(MessageCatalogue::translate("Fewer attacks: Shoot after moving"));
        assignFrameNamed(frames_, penaltyIcon_,
                         "core-ingame-4444-hdonly/status-ranged-shoot-after-moving.png");
      }
      rows_.addRow(penaltyIcon_, penalty_, penaltyDetails_);
      rows_.totalHeight += rows_.gap + rows_.rowHeight;
    }
  }
  rows_.totalHeight += rows_.margin;
}

void TankShootingModifiersColumn::layout(engine::DrawNode* backing, float offset)
{
  // Backdrops are always asked for, because the strength row with its details is there even
  // without modifiers.
  rows_.layout(backing, offset, true);
}

// ---- close-combat column ----

CloseCombatModifiersColumn::CloseCombatModifiersColumn(engine::Node* panel, const art::Frames& frames,
                                                       bool isAttacker, const staticmodel::TroopList& troops,
                                                       const staticmodel::Mod& mod)
    : panel_(panel), frames_(frames), troops_(troops), mod_(mod), isAttacker_(isAttacker),
      rows_(panel, frames)
{
  const std::string side = sideWord(isAttacker);
  if (isAttacker)
  {
    troopTypes_ = menuui::findNamedText(panel, "textCloseTroopTypes");
    troopTypesDetails_ = menuui::findNamedText(panel, "textCloseTroopTypesDetails");
    attackerType_ = menuui::findNamedText(panel, "textCloseAttackerType");
    defenderType_ = menuui::findNamedText(panel, "textCloseDefenderType");
    attackerTypeBackground_ = menuui::findNamedSprite(panel, "spriteCloseAttackerTypeBackground");
    defenderTypeBackground_ = menuui::findNamedSprite(panel, "spriteCloseDefenderTypeBackground");
    attackSymbol_ = menuui::findNamedSprite(panel, "spriteAttackerAttackSymbol");
    if (attackerTypeBackground_ != nullptr)
    {
      frames.applyScale(*attackerTypeBackground_);
      // Children inherit the background's scale, so it has to be cancelled for them. With f 0.5
      // the texts get scale 2 and so keep their size.
      const float f = attackerTypeBackground_->readScaleX();
      // A scale of 0 would make the divisions below meaningless, so the children are then left
      // alone.
      if (f != 0.0f)
      {
        // The type texts and the symbols sit on the background; they keep their own size.
        for (engine::ui::Text* text : {attackerType_, defenderType_})
        {
          if (text != nullptr)
          {
            text->assignScaleXY(1.0f / f, 1.0f / f);
          }
        }
        for (engine::Sprite* sprite : {attackSymbol_, defenderTypeBackground_})
        {
          if (sprite != nullptr)
          {
            // Offsets shrink with the parent too: at f 0.5 an x of 30 becomes 60, which the
            // parent's scale brings back to 30.
            sprite->assignPositionX(sprite->readPositionX() / f);
          }
        }
      }
    }
    // With action points the strength and minimum roll rows take the place of the troop type row,
    // so one group is shown and the other hidden. This is settled once, as the mod does not change
    // during the column's life.
    if (mod.usesActionPoints())
    {
      strengthDetails_ = menuui::findNamedText(panel, "textCloseAttackerStrengthDetails");
      strength_ = menuui::findNamedText(panel, "textCloseAttackerStrength");
      strengthIcon_ = menuui::findNamedSprite(panel, "spriteCloseAttackerStrengthIcon");
      minRollDetails_ = menuui::findNamedText(panel, "textAttackerMinRollDetails");
      minRoll_ = menuui::findNamedText(panel, "textAttackerMinRoll");
      minRollIcon_ = menuui::findNamedSprite(panel, "spriteAttackerMinRollIcon");
      scaleSprite(frames, strengthIcon_);
      scaleSprite(frames, minRollIcon_);
      // One overlay serves every mod: these rows are hidden in the layout unless points are used.
      for (engine::Node* node : std::initializer_list<engine::Node*>{
               strengthDetails_, strength_, strengthIcon_, minRollDetails_, minRoll_, minRollIcon_})
      {
        showNode(node, true);
      }
      for (engine::Node* node :
           std::initializer_list<engine::Node*>{troopTypes_, troopTypesDetails_, attackerType_, defenderType_,
                                                attackerTypeBackground_, defenderTypeBackground_})
      {
        showNode(node, false);
      }
    }
  }
  // The row size comes from an icon of the set in use, because the two modes take their pictures
  // from different sheets.
  rows_.measure(mod.usesActionPoints() ? "core-ingame-4444-ui/modifier-close.png"
                                       : "core-ingame-4444-hdonly/modifier-veteran.png",
                menuui::findNamedText(panel, "textClose" + side + "ModifierAmount0"),
                menuui::findNamedText(panel, "textClose" + side + "ModifierDetails0"),
                menuui::findNamedSprite(panel, "spriteClose" + side + "ModifierIcon0"),
                menuui::findNamedSprite(panel, "spriteClose" + side + "ModifiedStrength"));
  const std::string owner = "CloseCombatModifiersColumn";
  total_ = menuui::requireText(panel, "textClose" + side + "ModifierTotal", owner);
  totalDetails_ = menuui::requireText(panel, "textClose" + side + "ModifierTotalDetails", owner);
  // The total's icon name has no number at the end, which sets it apart from the first modifier's
  // "Icon0" template.
  totalIcon_ = menuui::requireSprite(panel, "spriteClose" + side + "ModifierIcon", owner);
}

// A defender needs only the total's controls and the first modifier row. An attacker needs the
// troop type controls as well, even in a mod with action points that keeps them hidden, and such a
// mod also requires the strength and roll controls. One missing control makes fill() leave the
// column as it was.
bool CloseCombatModifiersColumn::canFill() const
{
  if (total_ == nullptr || totalDetails_ == nullptr || totalIcon_ == nullptr || !rows_.hasFirstRow())
  {
    return false;
  }
  if (!isAttacker_)
  {
    return true;
  }
  const bool troopControls = troopTypes_ != nullptr && troopTypesDetails_ != nullptr &&
                             attackerType_ != nullptr && defenderType_ != nullptr &&
                             attackerTypeBackground_ != nullptr && defenderTypeBackground_ != nullptr;
  const bool pointControls = strengthDetails_ != nullptr && strength_ != nullptr &&
                             strengthIcon_ != nullptr && minRollDetails_ != nullptr && minRoll_ != nullptr &&
                             minRollIcon_ != nullptr;
  return troopControls && (!mod_.usesActionPoints() || pointControls);
}

void CloseCombatModifiersColumn::fill(const gamerules::CloseCombat& estimate, bool onLeft)
{
  rows_.onLeft = onLeft;
  if (!canFill())
  {
    return;
  }
  rows_.totalHeight = rows_.margin;
  rows_.reset();
  // The attacker's column opens with two rows when action points are used and with one troop type
  // row otherwise. A defender's column starts directly with its modifiers.
  if (isAttacker_ && mod_.usesActionPoints())
  {
    strength_->replaceText(std::to_string(estimate.attackerAttacks()));
    rows_.addRow(strengthIcon_, strength_, strengthDetails_);
    rows_.totalHeight += rows_.rowHeight + rows_.gap;
    minRoll_->replaceText(std::to_string(estimate.attackerHitNumber()));
    minRollDetails_->replaceText("Minimum roll to hit");
    rows_.addRow(minRollIcon_, minRoll_, minRollDetails_);
    rows_.totalHeight += rows_.rowHeight + rows_.gap;
  }
  else if (isAttacker_)
  {
    std::string descriptions[2];
    engine::ui::Text* typeTexts[2] = {attackerType_, defenderType_};
    const int32_t types[2] = {estimate.attackerTroopType(), estimate.defenderTroopType()};
    for (int side = 0; side < 2; ++side)
    {
      // A negative type means that there is none and is not looked up; it is shown as "?" and
      // "unknown", just like a type for which the list returns null.
      const staticmodel::TroopType* troop = types[side] >= 0 ? troops_.troop(types[side]) : nullptr;
      typeTexts[side]->replaceText(troop != nullptr ? troop->abbreviation() : "?");
      descriptions[side] = troop != nullptr ? troop->description() : "unknown";
    }
    // The sign is written for zero too, so an even match reads "+0".
    troopTypes_->replaceText(fmt::format("{:+d}", estimate.baseAdvantage()));
    troopTypesDetails_->replaceText(descriptions[0] + " attacking " + descriptions[1]);
    // The background stands in as the row's icon, so the type texts and symbols lying on it move
    // along when layout() sets its y.
    rows_.addRow(attackerTypeBackground_, troopTypes_, troopTypesDetails_);
    rows_.totalHeight += rows_.rowHeight + rows_.gap;
  }

  const gamerules::CloseModifierList modifiers =
      isAttacker_ ? estimate.attackerModifiers() : estimate.defenderModifiers();
  std::size_t row = 0;
  for (const gamerules::CloseModifier* modifier : modifiers)
  {
    if (modifier == nullptr)
    {
      continue;
    }
    // Here the icons are anchored at their lower left corner once a frame is found, unlike in the
    // ranged columns, which keep the layout's anchor.
    rows_.addModifierRow(row, modifierIconNames(CLOSE_ICON_PREFIX, modifier->icon(), true),
                         fmt::format("{:+d}", modifier->amount()), modifier->description(), true);
    rows_.totalHeight += rows_.gap + rows_.rowHeight;
    ++row;
  }
  rows_.hideTemplatesFrom(row);

  // The total comes from the estimate and is not summed from the rows above. It is shown even when
  // there are no modifiers.
  total_->replaceText(fmt::format("{:+d}", isAttacker_ ? estimate.attackerModifierTotal()
                                                       : estimate.defenderModifierTotal()));
  // Added last, the total becomes the lowest row, since layout() puts the final entry at the
  // bottom margin.
  rows_.addRow(totalIcon_, total_, totalDetails_);
  rows_.totalHeight += rows_.gap + rows_.rowHeight + rows_.margin;
}

void CloseCombatModifiersColumn::layout(engine::DrawNode* backing, float offset)
{
  // The total row is present after each completed fill, so there is always a details text to back.
  rows_.layout(backing, offset, true);
}

} // namespace gameui
