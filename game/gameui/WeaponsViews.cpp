/*
 * Builds both weapon panels from a laid-out scene by cloning their first row as often as needed,
 * and refills the clones for each entity shown. A refresh runs through
 * FullWeaponsView::showEntity, which collects the specs, puts the primary weapon first, merges
 * indirect forms into direct ones, fills and places the rows, joins two short ones, and ends by
 * handing the resulting order to MiniWeaponsView::showWeapons. Rows are never removed, only
 * hidden, so a refresh must undo what the last one left in them. Vertical places are kept as
 * distances from the panel's top, because the height changes with the row count.
 */
#include "game/gameui/WeaponsViews.h"

#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/components/CloseWeaponComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/gameui/TextFit.h"
#include "game/logic/CombatInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace gameui
{

namespace
{

// An absolute tolerance: strengths closer than this count as equal, and a row shifted by less than
// this counts as not shifted.
constexpr float kWeaponEpsilon = 1.1920929e-7f;
// The two forms of a weapon are matched by name alone: "mortar-indirect" belongs to
// "mortar-direct".
const std::string kIndirectEnding = "-indirect";
const std::string kDirectEnding = "-direct";
// Points kept free between a weapon's name and the triangle or the panel's edge after it.
constexpr float kNameInset = 4.0f;

// The static_cast relies on duplicate() returning an object of the model's own type. The copy
// starts at the model's position, so callers only change the coordinate that differs.
template <class T> T* copyInto(engine::ui::ImageView* panel, T* model)
{
  auto* copy = static_cast<T*>(model->duplicate());
  panel->attachChild(copy);
  copy->assignPosition(model->readPosition());
  return copy;
}

// The help icon into the image view: hidden for an empty icon name or a frame that is not loaded.
void showHelpIcon(engine::ui::ImageView* view, const std::string& helpIcon)
{
  // The empty test comes first, so nothing is looked up for an empty name; "rifle" asks for
  // "help/weapon-rifle.png". Both views load the help sheet before they get here.
  const bool shown = !helpIcon.empty() && menuui::setImageViewImage(view, "help/weapon-" + helpIcon + ".png");
  view->assignVisibility(shown);
}

// The name drawn at the scale it has when it fits, whatever an earlier, longer name shrank it to, or
// shrunk to end short of the given place.
void fitNameBefore(engine::ui::Text& name, float scale, float end)
{
  // The scale is restored before the left edge is read, so that an earlier name's scale cannot
  // affect the measurement. With an end of 200 and a left edge at 60, the name may be 200 - 4 - 60
  // = 136 wide.
  name.assignScaleX(scale);
  name.assignScaleY(scale);
  shrinkTextToWidth(name, end - kNameInset - name.leftEdge());
}

// Tests whether the vertical spans overlap: a name from 30 to 50 and a triangle from 45 to 60
// share a line, while spans that merely touch do not. A hidden triangle takes no room.
bool besideTriangle(const engine::ui::Text& name, const engine::ui::ImageView& triangle)
{
  return triangle.readVisibility() && name.bottomEdge() < triangle.topEdge() &&
         name.topEdge() > triangle.bottomEdge();
}

bool endsWith(const std::string& text, const std::string& ending)
{
  // The size test must come first, or the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= ending.size() &&
         text.compare(text.size() - ending.size(), ending.size(), ending) == 0;
}

// The "-direct" name of an "-indirect" weapon; empty for any other name.
std::string directTwinName(const std::string& indirectName)
{
  if (!endsWith(indirectName, kIndirectEnding))
  {
    return {};
  }
  // "gun-indirect" is cut to "gun" and becomes "gun-direct". Whether the entity has such a weapon
  // is left to the caller to find out.
  return indirectName.substr(0, indirectName.size() - kIndirectEnding.size()) + kDirectEnding;
}

// A weapon without a default attack counts as strength 0, so callers can compare weapons without a
// null test.
float armouredStrength(const staticmodel::RangedWeaponSpec& spec, int32_t range)
{
  const staticmodel::RangeEffectTable* attack = spec.defaultAttack();
  return attack != nullptr ? attack->effectAtRange(range, true) : 0.0f;
}

// An indirect weapon that hits as hard at every range of its reach.
bool hasEvenStrength(const staticmodel::RangedWeaponSpec& spec)
{
  const int32_t first = spec.minimumRange();
  const float strength = armouredStrength(spec, first);
  // Each range is compared with the first, not with its neighbour, so a slow drift cannot pass as
  // even: 4, 4, 5 fails at the third range. A maximum below the minimum still checks the first
  // range, and gives true.
  for (int32_t r = first; r <= std::max(first, spec.maximumRange()); ++r)
  {
    if (std::fabs(armouredStrength(spec, r) - strength) > kWeaponEpsilon)
    {
      return false;
    }
  }
  return true;
}

} // namespace

// Measures the layout's first row before anything is changed, since later positions and panel
// heights derive from these numbers. active_ turns true only when the panel, triangle, icon and
// name are all found.
MiniWeaponsView::MiniWeaponsView(engine::Node* root, logic::CombatInfo& combatInfo,
                                 state::EntityManager& entityManager)
    : combatInfo_(combatInfo), entityManager_(entityManager)
{
  panel_ = menuui::findNamedImageView(root, "panelMiniWeaponsView");
  triangle_ = panel_ != nullptr ? menuui::findNamedImageView(panel_, "disclosureTriangle") : nullptr;
  if (panel_ == nullptr || triangle_ == nullptr)
  {
    // Without its triangle the panel is given up too, so panel() returns null in that case.
    panel_ = nullptr;
    return;
  }
  engine::ui::ImageView* icon = menuui::findNamedImageView(panel_, "weaponIcon0");
  engine::ui::Text* name = menuui::findNamedText(panel_, "weaponName0");
  if (icon != nullptr && name != nullptr)
  {
    icon->assignVisibility(false);
    name->assignVisibility(false);
    rows_.emplace_back(icon, name);
    const float height = panel_->readContentExtent().height;
    // With a panel 40 high and the higher of the two top edges at 36, the margin is 4.
    topMargin_ = height - std::max(icon->topEdge(), name->topEdge());
    rowHeight_ = std::max(icon->readContentExtent().height, name->readContentExtent().height);
    iconOffset_ = height - icon->readPositionY();
    nameOffset_ = height - name->readPositionY();
    nameScale_ = name->readScaleY();
    active_ = true;
  }
  panel_->assignVisibility(false);
}

void MiniWeaponsView::showWeapons(const std::vector<const staticmodel::RangedWeaponSpec*>& specs,
                                  const staticmodel::CloseWeaponSpec* closeSpec)
{
  if (!active_)
  {
    return;
  }
  engine::SpriteFrameCache::singleton()->loadSheet("help/help.plist");
  std::size_t count = 0;
  // Takes the next existing row or clones row 0 when they run out. Row 0 is there whenever active_
  // is true, and rows left over from a longer list stay for later calls.
  const auto addRow = [this, &count](const std::string& helpIcon, const std::string& displayName)
  {
    if (count >= rows_.size())
    {
      rows_.emplace_back(copyInto(panel_, rows_[0].first), copyInto(panel_, rows_[0].second));
    }
    auto [icon, name] = rows_[count];
    showHelpIcon(icon, helpIcon);
    name->replaceText(displayName);
    name->assignVisibility(true);
    ++count;
  };
  for (const staticmodel::RangedWeaponSpec* spec : specs)
  {
    if (spec != nullptr)
    {
      addRow(spec->helpIcon(), spec->displayName());
    }
  }
  if (closeSpec != nullptr && closeSpec->name() != "melee-default")
  {
    addRow(closeSpec->helpIcon(), closeSpec->displayName());
  }
  // Three rows of 20 with a margin of 4 give 3 * 20 + 2 * 4 = 68.
  const float height = rowHeight_ * static_cast<float>(count) + 2.0f * topMargin_;
  panel_->assignContentExtent(engine::Extent2F(panel_->readContentExtent().width, height));
  for (std::size_t k = 0; k < rows_.size(); ++k)
  {
    auto [icon, name] = rows_[k];
    // Spare rows keep their old text and icon, so they have to be hidden.
    if (k >= count)
    {
      icon->assignVisibility(false);
      name->assignVisibility(false);
      continue;
    }
    // Positions count upwards from the panel's bottom, so each further row lies one step lower.
    const float step = static_cast<float>(k) * rowHeight_;
    icon->assignPositionY(height - iconOffset_ - step);
    name->assignPositionY(height - nameOffset_ - step);
  }
  // The triangle has to move before the names are fitted, because besideTriangle compares each
  // name with the triangle's new place.
  triangle_->assignPositionY(height);
  // A name too long for its line ends short of the triangle on the line it shares with it, and of the
  // panel's edge on the others.
  for (std::size_t k = 0; k < count; ++k)
  {
    engine::ui::Text& name = *rows_[k].second;
    // besideTriangle is evaluated before fitNameBefore runs, so the scale is restored here as
    // well; otherwise a name shrunk by an earlier call would be tested at its old size.
    name.assignScaleX(nameScale_);
    name.assignScaleY(nameScale_);
    fitNameBefore(name, nameScale_,
                  besideTriangle(name, *triangle_) ? triangle_->leftEdge()
                                                   : panel_->readContentExtent().width);
  }
  panel_->assignVisibility(count > 0);
}

void MiniWeaponsView::setVisible(bool visible)
{
  // panel_ may be null while the view is inactive.
  if (active_)
  {
    panel_->assignVisibility(visible);
  }
}

void MiniWeaponsView::setPositionY(float y)
{
  if (active_)
  {
    panel_->assignPositionY(y);
  }
}

// Hiding and moving a row both go through this list, so a widget left out of it would stay visible
// or stay behind. Callers use the pointers without a null test, which means each one must be set
// before the row is used.
std::vector<engine::ui::Widget*> FullWeaponsView::WeaponRow::widgets() const
{
  std::vector<engine::ui::Widget*> all = {icon,
                                          name,
                                          rangeIcon,
                                          strengthIcon,
                                          strengthVsSoftIcon,
                                          armourPiercingIcon,
                                          twinRangeIcon,
                                          twinStrengthIcon,
                                          twinArmourPiercingIcon,
                                          armourPiercingValue,
                                          twinArmourPiercingValue,
                                          strengthVsSoftValue,
                                          frame};
  all.insert(all.end(), rangeValues.begin(), rangeValues.end());
  all.insert(all.end(), strengthValues.begin(), strengthValues.end());
  return all;
}

FullWeaponsView::FullWeaponsView(engine::Node* root, logic::CombatInfo& combatInfo,
                                 state::EntityManager& entityManager, MiniWeaponsView& mini)
    : mini_(mini), combatInfo_(combatInfo), entityManager_(entityManager)
{
  panel_ = menuui::findNamedImageView(root, "panelFullWeaponsView");
  triangle_ = panel_ != nullptr ? menuui::findNamedImageView(panel_, "disclosureTriangle") : nullptr;
  if (panel_ == nullptr || triangle_ == nullptr)
  {
    panel_ = nullptr;
    return;
  }
  // The full panel opens where the mini panel stands and is never made narrower than it. Without a
  // mini panel that minimum width stays 0.
  if (engine::ui::ImageView* miniPanel = menuui::findNamedImageView(root, "panelMiniWeaponsView"))
  {
    panel_->assignPosition(miniPanel->readPosition());
    miniWidth_ = miniPanel->readContentExtent().width;
  }
  auto row = std::make_unique<WeaponRow>();
  row->icon = menuui::findNamedImageView(panel_, "weaponIcon0");
  row->name = menuui::findNamedText(panel_, "weaponName0");
  engine::ui::Text* rangeValue = menuui::findNamedText(panel_, "rangeValue0");
  engine::ui::Text* strengthValue = menuui::findNamedText(panel_, "strengthValue0");
  row->rangeIcon = menuui::findNamedImageView(panel_, "rangeIcon0");
  row->strengthIcon = menuui::findNamedImageView(panel_, "strengthIcon0");
  row->strengthVsSoftIcon = menuui::findNamedImageView(panel_, "strengthVsSoftIcon0");
  row->armourPiercingIcon = menuui::findNamedImageView(panel_, "armourPiercingIcon0");
  row->armourPiercingValue = menuui::findNamedText(panel_, "armourPiercingValue0");
  row->strengthVsSoftValue = menuui::findNamedText(panel_, "strengthVsSoftValue0");
  row->frame = menuui::findNamedImageView(panel_, "weaponFrame0");
  // Row 0 is the model for all further rows and its pointers are used untested, so one missing
  // widget leaves the whole view inactive.
  if (row->icon == nullptr || row->name == nullptr || rangeValue == nullptr || strengthValue == nullptr ||
      row->rangeIcon == nullptr || row->strengthIcon == nullptr || row->strengthVsSoftIcon == nullptr ||
      row->armourPiercingIcon == nullptr || row->armourPiercingValue == nullptr ||
      row->strengthVsSoftValue == nullptr || row->frame == nullptr)
  {
    return;
  }
  row->rangeValues.push_back(rangeValue);
  row->strengthValues.push_back(strengthValue);
  // The twin widgets are copies of the main ones and must exist before the loop below, which
  // visits every pointer that widgets() returns.
  row->twinRangeIcon = copyInto(panel_, row->rangeIcon);
  row->twinStrengthIcon = copyInto(panel_, row->strengthIcon);
  row->twinArmourPiercingIcon = copyInto(panel_, row->armourPiercingIcon);
  row->twinArmourPiercingValue = copyInto(panel_, row->armourPiercingValue);
  for (engine::ui::Widget* widget : row->widgets())
  {
    widget->assignVisibility(false);
  }

  const float height = panel_->readContentExtent().height;
  const float top = std::max(row->icon->topEdge(), row->name->topEdge());
  // With a height of 100, a top edge at 95 and the armour piercing icon's lower edge at 15, the
  // margin is 5 and a row is 95 - 15 + 2 * 5 = 90 high.
  margin_ = height - top;
  rowHeight_ = top - row->armourPiercingIcon->bottomEdge() + 2.0f * margin_;
  const float iconY = row->icon->readPositionY();
  // Icon and name are measured from the panel's top, the other widgets from the icon; placeRow
  // reverses both steps.
  iconOffset_ = height - iconY;
  nameOffset_ = height - row->name->readPositionY();
  rangeValueOffset_ = iconY - rangeValue->readPositionY();
  strengthValueOffset_ = iconY - strengthValue->readPositionY();
  rangeIconOffset_ = iconY - row->rangeIcon->readPositionY();
  strengthIconOffset_ = iconY - row->strengthIcon->readPositionY();
  armourPiercingIconOffset_ = iconY - row->armourPiercingIcon->readPositionY();
  armourPiercingValueOffset_ = iconY - row->armourPiercingValue->readPositionY();
  doubleMargin_ = 2.0f * margin_;
  nameScale_ = row->name->readScaleY();
  rows_.push_back(std::move(row));
  active_ = true;
  panel_->assignVisibility(false);
}

// Grows the chart until the index exists. The rows are held by unique_ptr, so references to them
// stay valid while the vector grows. Clones take their horizontal places from row 0, which
// therefore must not be shifted at that time.
FullWeaponsView::WeaponRow& FullWeaponsView::rowAt(std::size_t index)
{
  while (rows_.size() <= index)
  {
    const WeaponRow& model = *rows_[0];
    auto row = std::make_unique<WeaponRow>();
    row->frame = copyInto(panel_, model.frame);
    row->icon = copyInto(panel_, model.icon);
    row->name = copyInto(panel_, model.name);
    row->rangeIcon = copyInto(panel_, model.rangeIcon);
    row->strengthIcon = copyInto(panel_, model.strengthIcon);
    row->strengthVsSoftIcon = copyInto(panel_, model.strengthVsSoftIcon);
    row->armourPiercingIcon = copyInto(panel_, model.armourPiercingIcon);
    row->twinRangeIcon = copyInto(panel_, model.twinRangeIcon);
    row->twinStrengthIcon = copyInto(panel_, model.twinStrengthIcon);
    row->twinArmourPiercingIcon = copyInto(panel_, model.twinArmourPiercingIcon);
    row->armourPiercingValue = copyInto(panel_, model.armourPiercingValue);
    row->twinArmourPiercingValue = copyInto(panel_, model.twinArmourPiercingValue);
    row->strengthVsSoftValue = copyInto(panel_, model.strengthVsSoftValue);
    // Only the first column is cloned here; ensureColumns adds the others when a weapon needs
    // them.
    row->rangeValues.push_back(copyInto(panel_, model.rangeValues[0]));
    row->strengthValues.push_back(copyInto(panel_, model.strengthValues[0]));
    rows_.push_back(std::move(row));
  }
  return *rows_[index];
}

// Range and strength texts are added in pairs, so both lists keep the same length and one index
// serves both. A row that already has enough columns is left as it is.
void FullWeaponsView::ensureColumns(WeaponRow& row, std::size_t count)
{
  const WeaponRow& model = *rows_[0];
  engine::ui::Text* rangeModel = model.rangeValues[0];
  engine::ui::Text* strengthModel = model.strengthValues[0];
  // The template range text's width is the pitch of both kinds of column.
  const float pitch = rangeModel->readContentExtent().width;
  for (std::size_t c = row.rangeValues.size(); c < count; ++c)
  {
    engine::ui::Text* range = copyInto(panel_, rangeModel);
    engine::ui::Text* strength = copyInto(panel_, strengthModel);
    range->assignPositionX(rangeModel->readPositionX() + static_cast<float>(c) * pitch);
    strength->assignPositionX(strengthModel->readPositionX() + static_cast<float>(c) * pitch);
    row.rangeValues.push_back(range);
    row.strengthValues.push_back(strength);
  }
}

// Fills one row's texts and shows its widgets, without setting heights; placeRow does that once
// the number of rows is known. The width grows from the name's right edge to that of the furthest
// filled column.
void FullWeaponsView::fillWeaponRow(WeaponRow& row, const staticmodel::RangedWeaponSpec& spec,
                                    const staticmodel::RangedWeaponSpec* twin)
{
  showHelpIcon(row.icon, spec.helpIcon());
  row.name->replaceText(spec.displayName());
  row.name->assignVisibility(true);
  // Every name of the chart ends before the triangle, whichever line the row takes: the chart grows for
  // its columns, never for a long name.
  fitNameBefore(*row.name, nameScale_, triangle_->leftEdge());
  row.width = row.name->rightEdge();
  for (engine::ui::ImageView* icon :
       {row.rangeIcon, row.strengthIcon, row.strengthVsSoftIcon, row.armourPiercingIcon})
  {
    icon->assignVisibility(true);
  }
  row.armourPiercingValue->replaceText(std::to_string(spec.armourPiercing()));
  row.armourPiercingValue->assignVisibility(true);

  const staticmodel::RangeEffectTable* attack = spec.defaultAttack();
  const int32_t maxRange = attack != nullptr ? attack->maxRange() : 0;
  std::size_t column = 0;
  // column is raised after each write, so column - 1 is the column just filled.
  const auto setColumn = [this, &row, &column](const std::string& range, const std::string& strength)
  {
    ensureColumns(row, column + 1);
    row.rangeValues[column]->replaceText(range);
    row.strengthValues[column]->replaceText(strength);
    row.rangeValues[column]->assignVisibility(true);
    row.strengthValues[column]->assignVisibility(true);
    ++column;
  };
  for (int32_t r = 1; r <= maxRange; ++r)
  {
    // Even ranges get a column, and so does the last one: a maximum of 5 gives 2, 4 and 5, a
    // maximum of 1 gives just 1. With no attack the maximum is 0 and there are no columns.
    if (r % 2 == 0 || r == maxRange)
    {
      setColumn(std::to_string(r), fmt::format("{:.6g}", attack->effectAtRange(r, true)));
      row.width = std::max(
          {row.width, row.rangeValues[column - 1]->rightEdge(), row.strengthValues[column - 1]->rightEdge()});
    }
  }
  const float soft = attack != nullptr ? attack->effectAtRange(1, false) : 0.0f;
  // nearbyint follows the current rounding mode, by default halves to even, so 2.5 is shown as 2
  // and 3.5 as 4.
  row.strengthVsSoftValue->replaceText(std::to_string(static_cast<int64_t>(std::nearbyint(soft))));
  row.strengthVsSoftValue->assignVisibility(true);

  if (twin != nullptr)
  {
    // Two blank columns separate the twin from the direct weapon's figures. The twin then needs a
    // single column, as it was merged only because its strength is the same at every range.
    setColumn("", "");
    setColumn("", "");
    setColumn(fmt::format("{}-{}", twin->minimumRange(), twin->maximumRange()),
              fmt::format("{:.6g}", armouredStrength(*twin, twin->maximumRange())));
    engine::ui::Text* twinRange = row.rangeValues[column - 1];
    row.width = std::max(row.width, row.strengthValues[column - 1]->rightEdge());
    // The distance from the first column to the twin's column. Moving the twin's icons and value
    // by it repeats the layout of the main ones: with the twin in the fifth column, they lie four
    // column widths to the right.
    const float dx = twinRange->readPositionX() - row.rangeValues[0]->readPositionX();
    row.twinArmourPiercingValue->replaceText(std::to_string(twin->armourPiercing()));
    row.twinArmourPiercingValue->assignPositionX(row.armourPiercingValue->readPositionX() + dx);
    row.twinArmourPiercingValue->assignVisibility(true);
    row.twinRangeIcon->assignPositionX(row.rangeIcon->readPositionX() + dx);
    row.twinStrengthIcon->assignPositionX(row.strengthIcon->readPositionX() + dx);
    row.twinArmourPiercingIcon->assignPositionX(row.armourPiercingIcon->readPositionX() + dx);
    for (engine::ui::ImageView* icon : {row.twinRangeIcon, row.twinStrengthIcon, row.twinArmourPiercingIcon})
    {
      icon->assignVisibility(true);
    }
  }
  else
  {
    row.twinArmourPiercingValue->assignVisibility(false);
  }
  // Blank columns count too: a direct weapon with two columns and a twin has 2 + 3 = 5.
  row.columnCount = static_cast<uint32_t>(column);
  // The row may have shown a weapon with more columns before.
  for (std::size_t c = column; c < row.rangeValues.size(); ++c)
  {
    row.rangeValues[c]->assignVisibility(false);
    row.strengthValues[c]->assignVisibility(false);
  }
  row.frame->assignContentExtent(engine::Extent2F(row.width, rowHeight_));
  row.frame->assignVisibility(true);
}

// Sets heights for a chart in which each row still has its own line; showEntity joins a pair
// afterwards. Apart from the frame, which returns to x = 0, horizontal places are untouched.
void FullWeaponsView::placeRow(WeaponRow& row, std::size_t index, float height)
{
  const float step = static_cast<float>(index) * rowHeight_;
  const float y = height - iconOffset_ - step;
  row.icon->assignPositionY(y);
  row.name->assignPositionY(height - nameOffset_ - step);
  row.rangeIcon->assignPositionY(y - rangeIconOffset_);
  row.twinRangeIcon->assignPositionY(y - rangeIconOffset_);
  row.strengthIcon->assignPositionY(y - strengthIconOffset_);
  row.twinStrengthIcon->assignPositionY(y - strengthIconOffset_);
  for (engine::ui::Widget* icon :
       {row.armourPiercingIcon, row.strengthVsSoftIcon, row.twinArmourPiercingIcon})
  {
    icon->assignPositionY(y - armourPiercingIconOffset_);
  }
  for (engine::ui::Widget* value :
       {row.armourPiercingValue, row.strengthVsSoftValue, row.twinArmourPiercingValue})
  {
    value->assignPositionY(y - armourPiercingValueOffset_);
  }
  for (engine::ui::Text* text : row.rangeValues)
  {
    text->assignPositionY(y - rangeValueOffset_);
  }
  for (engine::ui::Text* text : row.strengthValues)
  {
    text->assignPositionY(y - strengthValueOffset_);
  }
  // The frame is placed by its row's lower edge: in a chart 270 high with rows of 90, row 0 goes
  // to 180 and row 2 to 0.
  row.frame->assignPosition(engine::Vector2F(0.0f, height - static_cast<float>(index + 1) * rowHeight_));
}

// Hidden widgets move as well, so that the opposite shift later brings the whole row back, spare
// columns included.
void FullWeaponsView::moveRow(WeaponRow& row, float dx, float dy)
{
  for (engine::ui::Widget* widget : row.widgets())
  {
    const engine::Vector2F at = widget->readPosition();
    widget->assignPosition(engine::Vector2F(at.x + dx, at.y + dy));
  }
}

void FullWeaponsView::showEntity(uint32_t entity)
{
  if (!active_)
  {
    return;
  }
  engine::SpriteFrameCache::singleton()->loadSheet("help/help.plist");
  // This is -1 as an unsigned value. The rows and shown_ keep what the previous call put there.
  if (entity == 0xFFFFFFFF)
  {
    panel_->assignVisibility(false);
    return;
  }
  for (const std::unique_ptr<WeaponRow>& row : rows_)
  {
    // A shift from the last pairing is undone before anything is measured or cloned. Only x needs
    // it, since placeRow sets every height anew.
    if (row->horizontalShift > kWeaponEpsilon)
    {
      moveRow(*row, -row->horizontalShift, 0.0f);
      row->horizontalShift = 0.0f;
    }
    // fillWeaponRow turns these icons on for a twin but its other branch leaves them alone, so a
    // row that had a twin is cleared here.
    for (engine::ui::ImageView* icon :
         {row->twinRangeIcon, row->twinStrengthIcon, row->twinArmourPiercingIcon})
    {
      icon->assignVisibility(false);
    }
  }
  // The full panel stays hidden after a refresh until setVisible(true), while the mini panel sets
  // its own visibility in showWeapons.
  panel_->assignVisibility(false);

  std::vector<logic::EntityRangedWeapon> components;
  combatInfo_.collectRangedWeapons(entity, components);
  std::vector<const staticmodel::RangedWeaponSpec*> weapons;
  for (const logic::EntityRangedWeapon& component : components)
  {
    for (const components::WeaponLink& link : component.component->links)
    {
      if (link.spec != nullptr)
      {
        weapons.push_back(link.spec);
      }
    }
  }

  // The primary weapon: the strongest against armour, unless a weapon that reaches as far is not its own
  // indirect form. Entries of the same spec are not other weapons.
  int32_t primary = -1;
  for (std::size_t a = 0; a < weapons.size(); ++a)
  {
    const staticmodel::RangedWeaponSpec& weapon = *weapons[a];
    const int32_t reach = weapon.maximumRange();
    const float strength = armouredStrength(weapon, weapon.minimumRange());
    bool qualifies = true;
    for (const staticmodel::RangedWeaponSpec* other : weapons)
    {
      // Comparing addresses skips every entry of the same spec, so a weapon carried twice does not
      // disqualify itself.
      if (other == &weapon)
      {
        continue;
      }
      // "gun-indirect" may outreach "gun-direct" without disqualifying it, but any other weapon of
      // equal or longer reach does.
      if (other->maximumRange() >= reach && directTwinName(other->name()) != weapon.name())
      {
        qualifies = false;
      }
      // The weapon must be strictly stronger than every other spec, so a tie leaves no primary. It
      // also means that at most one spec qualifies, though possibly in several entries, of which
      // the last is taken.
      if (armouredStrength(*other, other->minimumRange()) >= strength - kWeaponEpsilon)
      {
        qualifies = false;
      }
    }
    if (qualifies)
    {
      primary = static_cast<int32_t>(a);
    }
  }
  // A lone weapon always qualifies, but needs no special place.
  const bool hasPrimaryRow = primary >= 0 && weapons.size() >= 2;
  if (hasPrimaryRow && primary > 0)
  {
    // A swap, not a shift: with C as primary, A, B, C becomes C, B, A.
    std::swap(weapons[0], weapons[static_cast<std::size_t>(primary)]);
  }

  // Indirect weapons of even strength share the row of their direct form.
  std::vector<const staticmodel::RangedWeaponSpec*> twinOf(weapons.size(), nullptr);
  std::vector<bool> merged(weapons.size(), false);
  for (std::size_t i = 0; i < weapons.size(); ++i)
  {
    const std::string direct = directTwinName(weapons[i]->name());
    // An indirect weapon whose strength varies keeps its own row, because a shared row has space
    // for just one strength figure.
    if (direct.empty() || !hasEvenStrength(*weapons[i]))
    {
      continue;
    }
    for (std::size_t d = 0; d < weapons.size(); ++d)
    {
      // If the direct form is not in the list, merged stays false and the indirect weapon is
      // listed by itself.
      if (weapons[d]->name() == direct)
      {
        twinOf[d] = weapons[i];
        merged[i] = true;
      }
    }
  }

  shown_.clear();
  std::size_t count = 0;
  for (std::size_t i = 0; i < weapons.size(); ++i)
  {
    if (merged[i])
    {
      continue;
    }
    WeaponRow& row = rowAt(count);
    // The index counts merged entries too: if the second of three weapons is merged, the second
    // row holds 2.
    row.weaponIndex = static_cast<int32_t>(i);
    row.width = 0.0f;
    row.columnCount = 0;
    fillWeaponRow(row, *weapons[i], twinOf[i]);
    shown_.push_back(weapons[i]);
    ++count;
  }

  const auto* close = static_cast<const components::CloseWeaponComponent*>(
      entityManager_.getComponent(entity, components::CloseWeapon));
  const staticmodel::CloseWeaponSpec* closeSpec =
      close != nullptr && close->spec != nullptr && close->spec->name() != "melee-default" ? close->spec
                                                                                           : nullptr;
  if (closeSpec != nullptr)
  {
    WeaponRow& row = rowAt(count);
    // The row may have been a full chart row before, so everything is hidden and only the icon,
    // name and frame are brought back.
    for (engine::ui::Widget* widget : row.widgets())
    {
      widget->assignVisibility(false);
    }
    showHelpIcon(row.icon, closeSpec->helpIcon());
    row.name->replaceText(closeSpec->displayName());
    row.name->assignVisibility(true);
    fitNameBefore(*row.name, nameScale_, triangle_->leftEdge());
    row.width = row.name->rightEdge();
    row.columnCount = 0;
    row.weaponIndex = -1;
    row.frame->assignContentExtent(engine::Extent2F(row.width, rowHeight_));
    row.frame->assignVisibility(true);
    ++count;
  }

  // Two short rows of the same length share a line, the primary row excepted.
  const std::size_t primaryRow = hasPrimaryRow ? 0 : count;
  std::size_t pairK = count;
  std::size_t pairL = count;
  for (std::size_t k = 0; k < count && pairK == count; ++k)
  {
    // Three columns reach as far as range 6, shown as 2, 4 and 6. The search ends at the first
    // match, so at most one pair is joined.
    if (k == primaryRow || rows_[k]->columnCount > 3)
    {
      continue;
    }
    for (std::size_t l = 0; l < count; ++l)
    {
      if (l != k && l != primaryRow && rows_[l]->columnCount == rows_[k]->columnCount)
      {
        pairK = k;
        pairL = l;
        break;
      }
    }
  }
  const bool paired = pairK < count;

  float widest = 0.0f;
  for (std::size_t k = 0; k < count; ++k)
  {
    widest = std::max(widest, rows_[k]->width);
  }
  if (paired)
  {
    // The pair stands side by side, so its widths add up: rows of 120 and 90 need 210, even if no
    // single row is wider than 180.
    widest = std::max(widest, rows_[pairK]->width + rows_[pairL]->width);
  }
  const float height = static_cast<float>(count) * rowHeight_;
  panel_->assignContentExtent(engine::Extent2F(std::max(miniWidth_, widest), height));
  for (std::size_t k = 0; k < count; ++k)
  {
    placeRow(*rows_[k], k, height);
  }
  if (paired)
  {
    WeaponRow& moved = *rows_[pairK];
    const WeaponRow& partner = *rows_[pairL];
    // The row joins its partner's line and remembers the sideways shift, which the next call needs
    // to take it back.
    const float dy = partner.frame->readPositionY() - moved.frame->readPositionY();
    const float dx = moved.width + (partner.frame->readPositionX() - moved.frame->readPositionX());
    moveRow(moved, dx, dy);
    moved.horizontalShift = dx;
    const engine::Extent2F size = panel_->readContentExtent();
    panel_->assignContentExtent(engine::Extent2F(size.width, size.height - rowHeight_));
    // The rows above the vacated line move down by one. With rows of 50 at 100, 50 and 0 and the
    // last two paired, row 0 drops to 50 and the panel shrinks from 150 to 100.
    for (std::size_t k = 0; k < pairK; ++k)
    {
      moveRow(*rows_[k], 0.0f, -rowHeight_);
    }
    // The close row is not in the list of ranged weapons.
    if (pairK < shown_.size() && pairL < shown_.size())
    {
      const staticmodel::RangedWeaponSpec* spec = shown_[pairK];
      shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(pairK));
      // The moved weapon is listed right after its partner. Taking B out of A, B, C, D leaves the
      // partner D at index 2, so B goes in at 3: A, C, D, B.
      const std::size_t after = pairL > pairK ? pairL : pairL + 1;
      shown_.insert(shown_.begin() + static_cast<std::ptrdiff_t>(after), spec);
    }
  }
  for (std::size_t k = 0; k < count; ++k)
  {
    // Rows alone on their line get frames of equal width; the paired ones keep their own, since
    // they share the line.
    if (!paired || (k != pairK && k != pairL))
    {
      engine::ui::ImageView* frame = rows_[k]->frame;
      frame->assignContentExtent(engine::Extent2F(widest, frame->readContentExtent().height));
    }
  }
  for (std::size_t k = count; k < rows_.size(); ++k)
  {
    for (engine::ui::Widget* widget : rows_[k]->widgets())
    {
      widget->assignVisibility(false);
    }
    rows_[k]->weaponIndex = -1;
  }
  // Read only now, because pairing may have lowered the panel by a row.
  triangle_->assignPositionY(panel_->readContentExtent().height);
  triangle_->assignGlobalDepth(1000.0f);
  // This comes last because pairing can still change the order of shown_.
  mini_.showWeapons(shown_, closeSpec);
}

void FullWeaponsView::setVisible(bool visible)
{
  if (active_)
  {
    panel_->assignVisibility(visible);
  }
}

void FullWeaponsView::setPositionY(float y)
{
  if (active_)
  {
    panel_->assignPositionY(y);
  }
}

} // namespace gameui
