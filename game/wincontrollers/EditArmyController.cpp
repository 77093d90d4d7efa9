/*
 * Turns an army choice into a scrolling list and keeps that list, the points line and the saved
 * file in step with it. showArmy or startNewArmy sets army_ first, then showChoice builds the rows
 * from the choice's spec and ends in refreshPoints. From then on a press on a status button goes
 * through toggleSlot, which changes the choice, redraws the captions and saves within the limit.
 * The link between the two sides is slotRows, which leads from a slot's index to the row holding
 * its button. The controls of the window file serve as the first title and the first row, and
 * later ones are duplicated from them.
 */
#include "game/wincontrollers/EditArmyController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/armies/EntityGroup.h"
#include "game/art/Frames.h"
#include "game/components/Blueprint.h"
#include "game/components/BlueprintManager.h"
#include "game/components/SelectableComponent.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/LineSprite.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/wincontrollers/ImageBorder.h"
#include "game/wincontrollers/UnitInfoController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kEditArmyOwner = "EditArmy";
// A free slot's button says what pressing it does.
constexpr const char* kFreeSlotCaption = "Add";

const char* qualityName(std::uint32_t quality)
{
  static const char* const names[] = {"Levy", "Raw", "Average", "Veteran", "Elite"};
  // The value is unsigned, so this one comparison also turns away a negative quality cast to it,
  // which arrives as a very large number.
  return quality <= 4 ? names[quality] : "[Unknown TroopQuality]";
}

std::string lowered(std::string text)
{
  // The character goes in as unsigned char because tolower is undefined for negative values, which
  // a plain char can hold for bytes above 127.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The template itself the first time, else a copy of it beside it.
template <typename T> T* rowControl(T* model, bool first)
{
  if (model == nullptr || first)
  {
    return model;
  }
  // The result is null when the duplicate is not a T, so callers test each control before using
  // it. A copy is attached to the model's parent and therefore shares its coordinates, which lets
  // a row be placed by its y alone.
  auto* copy = dynamic_cast<T*>(model->duplicate());
  if (copy != nullptr && model->readParent() != nullptr)
  {
    model->readParent()->attachChild(copy);
  }
  return copy;
}

// The title a slot is listed under: the name of the group holding it.
const std::string& titleOf(const armies::ArmySpecGroup& slot)
{
  return slot.parent != nullptr ? slot.parent->name : slot.name;
}

// Whether slot i needs a title row of its own, given the title shown last: a new group, the start of
// a run of alternatives, or the first slot after such a run.
bool needsTitle(const armies::ArmySpec& spec, std::int32_t i, const std::string* currentTitle)
{
  // Take slots A, B, C and D under one group name, with orNext set on B only, so that B and C are
  // alternatives. A gets a title because the name is new, B because a run starts, C none because
  // it continues the run, and D one because the run ended just before it. The neighbours are taken
  // by slot index, so a slot without an entity group still counts as one.
  const armies::ArmySpecGroup* slot = spec.slotAt(i);
  if (currentTitle == nullptr || titleOf(*slot) != *currentTitle)
  {
    return true;
  }
  const armies::ArmySpecGroup* previous = spec.slotAt(i - 1);
  const armies::ArmySpecGroup* beforePrevious = spec.slotAt(i - 2);
  const bool previousOrNext = previous != nullptr && previous->orNext;
  if (slot->orNext && !previousOrNext)
  {
    return true;
  }
  const bool inRun = slot->orNext || previousOrNext;
  // The previous slot was in a run if it leads on to this one or if the slot before it led on to
  // it. The second test is what catches the last alternative, whose own orNext is false.
  const bool previousInRun =
      previous != nullptr && (previous->orNext || (beforePrevious != nullptr && beforePrevious->orNext));
  return !inRun && previousInRun;
}

// Whether the slot lies under the template's first top-level group.
bool inFirstGroup(const armies::ArmySpec& spec, const armies::ArmySpecGroup& slot)
{
  // Climbs to the outermost group and compares addresses, so nested groups count with the
  // top-level group that contains them. A slot without a parent is its own top.
  const armies::ArmySpecGroup* top = &slot;
  while (top->parent != nullptr)
  {
    top = top->parent;
  }
  return top == spec.groupAt(0);
}

} // namespace

EditArmyController::EditArmyController(engine::Node* root, components::BlueprintManager& blueprints,
                                       armies::ArmySpecList& specs, menuui::WindowManager& windows,
                                       const art::Frames* frames)
    : root(root), blueprintManager(blueprints), armySpecs(specs), windowManager(windows)
{
  const art::Frames unscaled(*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f);
  const art::Frames& display = frames != nullptr ? *frames : unscaled;
  borders[0] = std::make_unique<ImageBorder>(root, "armyBorder");
  borders[1] = std::make_unique<ImageBorder>(root, "armyBorderSecondary");
  lines[0] = std::make_unique<menuui::LineSprite>(*this, "armyHorizontalLine", display);
  lines[1] = std::make_unique<menuui::LineSprite>(*this, "armyHorizontalLineSecondary", display);
  for (int k = 0; k < 2; ++k)
  {
    // Hidden until frameBlock or lineAt first uses them, so a list with no secondary block or no
    // alternatives shows no stray pieces.
    borders[k]->setVisible(false);
    lines[k]->setVisible(false);
  }
  titleText = menuui::requireText(root, "titleText", kEditArmyOwner);
  pointsUsedText = menuui::requireText(root, "pointsUsedText", kEditArmyOwner);
  pointsAsReservesText = menuui::requireText(root, "pointsAsReservesText", kEditArmyOwner);
  messageText = menuui::requireText(root, "messageText", kEditArmyOwner);
  if (pointsAsReservesText != nullptr)
  {
    pointsAsReservesText->assignVisibility(false);
  }
  say("");
  groupTitleTemplate = menuui::requireText(root, "groupTitleText", kEditArmyOwner);
  // These controls become the first unit row itself, so showChoice must fill them like any other
  // row, or hide them when no row is made.
  rowTemplate.qualityIcon = menuui::requireImageView(root, "unitQualityIcon", kEditArmyOwner);
  rowTemplate.nameText = menuui::requireText(root, "unitNameText", kEditArmyOwner);
  rowTemplate.countText = menuui::requireText(root, "unitCountText", kEditArmyOwner);
  rowTemplate.costText = menuui::requireText(root, "unitCostText", kEditArmyOwner);
  rowTemplate.statusButton = menuui::requireButton(root, "unitStatusButton", kEditArmyOwner);
  rowTemplate.infoButton = menuui::requireButton(root, "unitInfoButton", kEditArmyOwner);
}

EditArmyController::~EditArmyController() = default;

void EditArmyController::windowClosing()
{
  borders[0].reset();
}

void EditArmyController::frameBlock(bool primary, float top, float bottom, float width)
{
  const int k = primary ? 0 : 1;
  // The primary border is gone after windowClosing, and such a block is then left without a frame.
  if (borders[k] == nullptr)
  {
    return;
  }
  ImageBorder* border = borders[k].get();
  if (borderUsed[k])
  {
    // The clone is owned by borderCopies, and the raw pointer taken from it stays good when the
    // vector grows, since only the unique_ptr moves. A clone that failed is an empty border rather
    // than null, so the calls below simply do nothing on it.
    borderCopies.push_back(borders[k]->clone());
    border = borderCopies.back().get();
  }
  borderUsed[k] = true;
  // placeAround wants the lower left corner and a height, while callers give two y values with y
  // growing upwards, hence top minus bottom.
  border->placeAround(0.0f, bottom, width, top - bottom);
  border->setVisible(true);
}

void EditArmyController::lineAt(bool primary, float y, float width)
{
  const int k = primary ? 0 : 1;
  menuui::LineSprite* line = lines[k].get();
  if (line == nullptr)
  {
    return;
  }
  if (lineUsed[k])
  {
    lineCopies.push_back(lines[k]->clone());
    line = lineCopies.back().get();
    // A copy is a new sprite: it starts where the window's own line starts.
    if (line->sprite() != nullptr && lines[k]->sprite() != nullptr)
    {
      line->sprite()->assignAnchor(lines[k]->sprite()->readAnchor());
    }
  }
  lineUsed[k] = true;
  line->setSpan(engine::Vector2F(0.0f, y), width);
  line->setVisible(true);
}

void EditArmyController::say(const std::string& message)
{
  if (messageText != nullptr)
  {
    messageText->replaceText(message);
  }
}

bool EditArmyController::showArmy(const std::string& name)
{
  std::string notice;
  // Loaded into a local first, so a failed load leaves the army already held, and the list showing
  // it, untouched.
  std::unique_ptr<armies::ArmySpecChoice> loaded = armies::ArmySpecChoice::load(name, armySpecs, &notice);
  if (loaded == nullptr)
  {
    return false;
  }
  army_ = std::move(loaded);
  showChoice();
  // Said after the list is built and before the limit check, whose message replaces the notice
  // when both apply.
  say(notice);
  if (army_->totalCost() > army_->maxPointsSize())
  {
    // A file edited outside the game: shown as it is, saved again only once it is within its limit.
    logger_log(LOG_LEVEL_WARNING, "EditArmy: army '%s' uses %d points, over its limit of %d", name.c_str(),
               army_->totalCost(), army_->maxPointsSize());
    say("Over the points limit: drop units to save this army");
  }
  return true;
}

void EditArmyController::startNewArmy(const armies::ArmySpec& spec, std::int32_t pointsLimit)
{
  army_ = std::make_unique<armies::ArmySpecChoice>(spec, armySpecs.newArmyName(spec), pointsLimit);
  showChoice();
}

// Works in two passes over the slots: the first counts rows to size the scroll area, the second
// places them from the top down. Both ask needsTitle with the same running title, so they agree on
// where title rows fall; a change to the title rule in one pass must be made in the other.
void EditArmyController::showChoice()
{
  // The list is built once per window.
  if (army_ == nullptr || listBuilt)
  {
    return;
  }
  listBuilt = true;
  const armies::ArmySpec& spec = army_->spec();
  if (titleText != nullptr)
  {
    titleText->replaceText(spec.title());
  }
  scrollView = menuui::requireScrollView(root, "mainScrollView", kEditArmyOwner);
  // Filled with -1 before the early return below, so that refreshPoints can run without a list and
  // just update the totals.
  slotRows.assign(static_cast<std::size_t>(spec.slotCount()), -1);
  if (scrollView == nullptr || groupTitleTemplate == nullptr || rowTemplate.nameText == nullptr)
  {
    refreshPoints();
    return;
  }

  // Count the rows: a title row where one is needed, one row per unit kind.
  std::int32_t rows = 0;
  const std::string* current = nullptr;
  for (std::int32_t i = 0; i < spec.slotCount(); ++i)
  {
    const armies::ArmySpecGroup* slot = spec.slotAt(i);
    if (slot->entityGroup == nullptr)
    {
      continue;
    }
    if (needsTitle(spec, i, current))
    {
      ++rows;
      // Points at the name inside the spec, which outlives the loop; needsTitle compares the text,
      // so two groups with equal names count as one title.
      current = &titleOf(*slot);
    }
    rows += slot->entityGroup->unitTypeCount();
  }

  // The quality marks live on the unit panels' sheet, which a menu may open before any battle.
  engine::SpriteFrameCache::singleton()->loadSheet("unit-panels/unit-panels.plist");

  const float h = groupTitleTemplate->readContentExtent().height;
  const engine::Extent2F view = scrollView->readContentExtent();
  // Positions grow upwards, so the first row must be raised by the height of the rows below it.
  // With h 20, a view 300 high and 30 rows, extra is 580 and the content 620 high. With 5 rows the
  // 80 needed is less than 260, so extra is 260 and the content exactly fills the view, keeping a
  // short list at the top.
  const float extra = std::max(h * static_cast<float>(rows - 1), view.height - 2.0f * h);
  scrollView->resizeContentArea(engine::Extent2F(view.width, extra + 2.0f * h));
  menuui::showRowScrolling(scrollView, h);
  // The list's first line stands on the window file's first unit row: the file shows its group-title
  // template one row higher, apart from the unit row it would otherwise cover.
  float cursor = rowTemplate.nameText->readPositionY() + extra;

  bool firstTitle = true;
  bool firstRow = true;
  // The first row's button is also the model later buttons are duplicated from, so its enabled
  // state is held here and applied after the loop, once no more copies are taken.
  bool firstRowEnabled = true;
  // Cleared so that this pass starts as the counting pass did and gives the first slot its title
  // again.
  current = nullptr;
  // The block of slots under the last title: where its frame starts and which pieces frame it.
  bool blockOpen = false;
  bool blockPrimary = true;
  float blockTop = 0.0f;
  // Captures by reference, so the bottom comes from the cursor at the time of the call, already
  // one row below the block's last row. With h 20, a title at 580 and rows at 560 and 540 leave
  // the cursor at 520: the frame runs from 594 down to 536. The next block starts at 534, which
  // leaves a gap of 2.
  const auto closeBlock = [&]
  {
    if (blockOpen)
    {
      frameBlock(blockPrimary, blockTop, std::rint(cursor + 0.8f * h), view.width);
    }
    blockOpen = false;
  };
  for (std::int32_t i = 0; i < spec.slotCount(); ++i)
  {
    const armies::ArmySpecGroup* slot = spec.slotAt(i);
    const armies::EntityGroup* group = slot->entityGroup;
    if (group == nullptr)
    {
      continue;
    }
    if (needsTitle(spec, i, current))
    {
      // The old block must be closed before blockTop and blockPrimary are overwritten, as its
      // frame is drawn from them.
      closeBlock();
      blockOpen = true;
      blockPrimary = inFirstGroup(spec, *slot);
      blockTop = std::rint(cursor + 0.7f * h);
      current = &titleOf(*slot);
      if (engine::ui::Text* title = rowControl(groupTitleTemplate, firstTitle))
      {
        title->replaceText(*current);
        title->assignPositionY(cursor);
      }
      firstTitle = false;
      cursor -= h;
    }
    // A slot without a quality of its own counts as 2, average, and so shows no mark.
    const std::uint32_t quality =
        slot->hasQuality ? static_cast<std::uint32_t>(slot->quality) : static_cast<std::uint32_t>(2);
    // True for every alternative including the last, which has no orNext itself and is recognised
    // by the slot before it. The null test covers slot 0, which has none before it.
    const bool inRun = slot->orNext || (spec.slotAt(i - 1) != nullptr && spec.slotAt(i - 1)->orNext);
    for (std::int32_t u = 0; u < group->unitTypeCount(); ++u)
    {
      const armies::EntityGroup::UnitType& kind = group->unitTypeAt(u);
      const components::Blueprint* blueprint = blueprintManager.getBlueprint(kind.name, false);
      if (blueprint == nullptr)
      {
        logger_log(LOG_LEVEL_WARNING, "Missing blueprint '%s' in EntityGroup '%s'", kind.name.c_str(),
                   group->name().c_str());
        // Skipped before any control is copied and before the cursor moves, so the list closes up
        // without a gap.
        continue;
      }
      UnitRow row;
      row.qualityIcon = rowControl(rowTemplate.qualityIcon, firstRow);
      row.nameText = rowControl(rowTemplate.nameText, firstRow);
      row.countText = rowControl(rowTemplate.countText, firstRow);
      row.costText = rowControl(rowTemplate.costText, firstRow);
      row.statusButton = rowControl(rowTemplate.statusButton, firstRow);
      row.infoButton = rowControl(rowTemplate.infoButton, firstRow);
      row.slot = i;
      for (engine::ui::Widget* control : std::initializer_list<engine::ui::Widget*>{
               row.qualityIcon, row.nameText, row.countText, row.costText, row.statusButton, row.infoButton})
      {
        if (control != nullptr)
        {
          control->assignPositionY(cursor);
        }
      }
      if (row.nameText != nullptr)
      {
        const auto* selectable = dynamic_cast<const components::SelectableComponent*>(
            blueprint->component(components::Selectable));
        row.nameText->replaceText(selectable != nullptr ? selectable->name : std::string());
      }
      if (row.qualityIcon != nullptr)
      {
        // Average troops need no mark.
        row.qualityIcon->assignVisibility(quality != 2);
        if (quality != 2)
        {
          // Quality 3, for instance, gives "core-ingame/icon-quality-veteran.png".
          menuui::setImageViewImage(row.qualityIcon,
                                    "core-ingame/icon-quality-" + lowered(qualityName(quality)) + ".png");
        }
      }
      if (row.countText != nullptr)
      {
        row.countText->replaceText(std::to_string(kind.count));
      }
      if (row.infoButton != nullptr)
      {
        // Captures the two indices rather than the row or the unit kind: showUnitInfo looks the
        // kind up again when the button is pressed, and unitRows may have moved its rows by then
        // as it grew.
        row.infoButton->setTouchCallback(
            [this, i, u](engine::Ref*, engine::ui::Widget::TouchEventType type)
            {
              if (type == engine::ui::Widget::TouchEventType::Ended)
              {
                showUnitInfo(i, u);
              }
            });
      }
      // A slot is taken or dropped as a whole, so its cost and button stand once, on the row of
      // its last unit kind; the rows above hide theirs.
      const bool last = u == group->unitTypeCount() - 1;
      if (row.costText != nullptr)
      {
        row.costText->replaceText(last ? std::to_string(slot->cost) : std::string());
        row.costText->assignVisibility(last);
      }
      if (row.statusButton != nullptr)
      {
        row.statusButton->assignVisibility(last);
        if (last)
        {
          // Only a starting caption: refreshPoints at the end of this method sets the one that
          // fits the slot's state.
          row.statusButton->changeCaption(kFreeSlotCaption);
          // A compulsory slot can only change as one of a run of alternatives.
          const bool enabled = !slot->nonOptional || inRun;
          if (firstRow)
          {
            firstRowEnabled = enabled;
          }
          else
          {
            row.statusButton->assignEnabled(enabled);
          }
          row.statusButton->setTouchCallback(
              [this, i](engine::Ref*, engine::ui::Widget::TouchEventType type)
              {
                if (type == engine::ui::Widget::TouchEventType::Ended)
                {
                  toggleSlot(i);
                }
              });
        }
      }
      if (last)
      {
        // Must come before the push_back below, while the size is still the index this row is
        // about to get.
        slotRows[static_cast<std::size_t>(i)] = static_cast<std::int32_t>(unitRows.size());
      }
      unitRows.push_back(row);
      firstRow = false;
      cursor -= h;
    }
    if (slot->orNext)
    {
      // Every alternative of a run but the last is ruled off from the next.
      lineAt(blockPrimary, std::rint(cursor + 0.8f * h), view.width);
    }
  }
  closeBlock();
  // Still true only if no slot yielded a row, whether for want of entity groups, of unit kinds or
  // of blueprints.
  if (firstRow)
  {
    // No row at all: the templates stay out of sight.
    for (engine::ui::Widget* control : std::initializer_list<engine::ui::Widget*>{
             rowTemplate.qualityIcon, rowTemplate.nameText, rowTemplate.countText, rowTemplate.costText,
             rowTemplate.statusButton, rowTemplate.infoButton})
    {
      if (control != nullptr)
      {
        control->assignVisibility(false);
      }
    }
  }
  else if (rowTemplate.statusButton != nullptr)
  {
    rowTemplate.statusButton->assignEnabled(firstRowEnabled);
  }
  if (firstTitle)
  {
    groupTitleTemplate->assignVisibility(false);
  }
  refreshPoints();
}

void EditArmyController::refreshPoints()
{
  if (army_ == nullptr)
  {
    return;
  }
  if (pointsUsedText != nullptr)
  {
    pointsUsedText->replaceText(std::to_string(army_->totalCost()) + " / " +
                                std::to_string(army_->maxPointsSize()));
  }
  if (pointsAsReservesText != nullptr)
  {
    pointsAsReservesText->replaceText(std::to_string(army_->reserveCost()));
  }
  const armies::ArmySpec& spec = army_->spec();
  // Goes over every slot rather than the one pressed, so a toggle that changes several
  // alternatives at once is still shown correctly.
  for (std::int32_t k = 0; k < spec.slotCount(); ++k)
  {
    if (spec.slotAt(k)->entityGroup == nullptr || static_cast<std::size_t>(k) >= slotRows.size())
    {
      continue;
    }
    const std::int32_t r = slotRows[static_cast<std::size_t>(k)];
    if (r < 0)
    {
      // The slot's last unit kind has no blueprint: it has no status row.
      continue;
    }
    if (r >= static_cast<std::int32_t>(unitRows.size()))
    {
      logger_log(LOG_LEVEL_WARNING, "No row at index %d (for part index %d)", r, k);
      continue;
    }
    engine::ui::Button* button = unitRows[static_cast<std::size_t>(r)].statusButton;
    if (button == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid row at index %d (for part index %d)", r, k);
      continue;
    }
    button->changeCaption(army_->stateAt(k) != armies::NotTaken ? "Selected" : kFreeSlotCaption);
  }
}

void EditArmyController::toggleSlot(std::int32_t slot)
{
  if (army_ == nullptr)
  {
    return;
  }
  // Read before the toggle, since only the earlier state tells a refused taking from a refused
  // drop.
  const bool wasFree = army_->stateAt(slot) == armies::NotTaken;
  const bool changed = army_->toggle(slot);
  // Done before the outcomes are told apart, so the totals and captions match the choice on each
  // path out, including those that do not save.
  refreshPoints();
  if (wasFree && !changed)
  {
    say("Over the points limit: not taken");
    return;
  }
  if (army_->totalCost() > army_->maxPointsSize())
  {
    // The file keeps its last state within the limit.
    say("Over the points limit: drop units to save this army");
    return;
  }
  if (!army_->save())
  {
    say("The army could not be saved");
    return;
  }
  // Counted only after a successful write, so a list watching savesMade does not read the file
  // again for a change that never reached it.
  ++savesMade_;
  say("");
}

void EditArmyController::showUnitInfo(std::int32_t slot, std::int32_t unitKind)
{
  // The window is shown before its controller is asked for, so that the lookup can find the one
  // belonging to it.
  windowManager.showWindow("unit-info");
  UnitInfoController* info = windowManager.findUnitInfoController("unit-info");
  if (info == nullptr || army_ == nullptr)
  {
    return;
  }
  const armies::ArmySpecGroup* group = army_->spec().slotAt(slot);
  // The indices were captured when the row was built, so they are checked again against the army
  // held now.
  if (group == nullptr || group->entityGroup == nullptr || unitKind < 0 ||
      unitKind >= group->entityGroup->unitTypeCount())
  {
    return;
  }
  const components::Blueprint* blueprint =
      blueprintManager.getBlueprint(group->entityGroup->unitTypeAt(unitKind).name, false);
  if (blueprint != nullptr && army_->spec().sideSpec() != nullptr)
  {
    info->showBlueprint(blueprint, army_->spec().sideSpec());
  }
}

bool EditArmyController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(scrollView, location, delta, menuui::WheelHitTest::None);
}

bool EditArmyController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(scrollView, location, notches, menuui::WheelHitTest::None);
}

} // namespace wincontrollers
