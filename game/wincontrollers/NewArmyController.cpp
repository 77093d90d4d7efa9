/*
 * Lets the player pick a points limit, an era and a nation, then opens the "edit-army" window with
 * the army spec tapped. The constructor builds the points and era rows by duplicating one label
 * each, then fills the nation list and the army buttons. A tap on an era refills the nations and
 * then the armies, a tap on a nation refills the armies, and a tap on a points row only moves its
 * highlight. Selections are held as row indices, which the handlers and the vectors beside the
 * rows share.
 */
#include "game/wincontrollers/NewArmyController.h"

#include "engine/runtime/memory/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/EditArmyController.h"

#include <algorithm>
#include <charconv>

namespace wincontrollers
{

namespace
{

constexpr const char* kNewArmyOwner = "NewArmy";

// Moves the control into the scroll view; it is kept alive while it has no parent.
void moveInto(engine::Node* control, engine::ui::ScrollView* view)
{
  engine::Ref* held = control;
  held->addReference();
  control->detachFromParent();
  view->attachChild(control);
  // Given back only once the control has its new parent; dropping it earlier would undo the
  // protection during the move.
  held->dropReference();
}

// A copy of the text added beside it, or null.
engine::ui::Text* copyBeside(engine::ui::Text* text, engine::ui::ScrollView* view)
{
  auto* copy = dynamic_cast<engine::ui::Text*>(text->duplicate());
  if (copy != nullptr)
  {
    view->attachChild(copy);
  }
  return copy;
}

// Looks at direct children only, in child order; a text nested deeper is not found and gives null.
engine::ui::Text* firstTextChild(engine::Node* node)
{
  for (engine::Node* child : node->readChildren())
  {
    if (auto* text = dynamic_cast<engine::ui::Text*>(child))
    {
      return text;
    }
  }
  return nullptr;
}

// The touch-ended handler calling the action with the index.
template <typename Action> void onTouchEnded(engine::ui::Widget* widget, std::int32_t index, Action action)
{
  // The handler keeps its own copies of the index and the action, so it does not depend on the
  // loop that set it up. Touch events other than Ended are ignored.
  widget->setTouchCallback(
      [index, action](engine::Ref*, engine::ui::Widget::TouchEventType type)
      {
        if (type == engine::ui::Widget::TouchEventType::Ended)
        {
          action(index);
        }
      });
}

} // namespace

NewArmyController::NewArmyController(engine::Node* root, armies::ArmySpecList& specs,
                                     menuui::WindowManager& windows, const staticmodel::Mod& mod)
    : root(root), armySpecs(specs), windows(windows),
      nationList(root, "listNation", "panelNation", "selectedBackgroundNation")
{
  eraHighlight = menuui::requireImageView(root, "eraSelectedImage", kNewArmyOwner);
  pointsHighlight = menuui::requireImageView(root, "maxPointsSelectedImage", kNewArmyOwner);
  mainScrollView = menuui::requireScrollView(root, "mainScrollView", kNewArmyOwner);
  armySpecs.getSidesByEra(nationsByEra);
  // Must be looked up before buildPointsList, which takes the x of its rows from this button.
  selectArmyButton = menuui::requireButton(root, "selectArmyButton", kNewArmyOwner);
  pointsScrollView = menuui::requireScrollView(root, "pointsScrollView", kNewArmyOwner);
  buildPointsList(mod);
  armySpecs.getEraDirs(eras);
  if (eras.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "No eras");
    return;
  }
  // The order matters: buildEraList sets selectedEra, updateNationList uses it to fill and select
  // a nation, and updateSpecsList reads both selections.
  buildEraList();
  placeEraHighlight();
  updateNationList();
  updateSpecsList();
}

NewArmyController::~NewArmyController() = default;

void NewArmyController::buildPointsList(const staticmodel::Mod& mod)
{
  engine::ui::Text* label = menuui::requireText(root, "maxPointsLabel", kNewArmyOwner);
  if (pointsScrollView == nullptr || label == nullptr)
  {
    return;
  }
  moveInto(label, pointsScrollView);
  const std::int32_t minimum = mod.minArmySize();
  // A maximum below the minimum is raised to it, so the loop below makes at least one row.
  const std::int32_t maximum = std::max(mod.maxArmySize(), minimum);
  // A step of 0 or less would never reach the maximum: the minimum alone is offered then.
  const std::int32_t increment =
      mod.armySizeIncrement() > 0 ? mod.armySizeIncrement() : maximum - minimum + 1;
  const float h = label->readContentExtent().height;
  pointsRowHeight = h;
  // Counts the steps after the first row. 500 to 2000 by 500 gives 3 steps and 4 rows; 500 to 1800
  // by 500 gives 2 steps, and the last row is 1500, not the maximum.
  const auto steps = static_cast<float>((maximum - minimum) / increment);
  const engine::Extent2F view = pointsScrollView->readContentExtent();
  const float stacked = std::max(h * steps, view.height);
  const float inner = 2.0f * h + stacked;
  pointsScrollView->resizeContentArea(engine::Extent2F(view.width, inner));
  menuui::showRowScrolling(pointsScrollView, h);
  // The first row goes here and the others below it. With 3 steps, rows 40 high and a view of 100,
  // stacked is 120 and inner 200, so the rows sit 160, 120, 80 and 40 above the label's original
  // y.
  pointsTop = label->readPositionY() + h + stacked;
  const float x = selectArmyButton != nullptr ? selectArmyButton->readPositionX() : label->readPositionX();
  float defaultY = 0.0f;
  std::int32_t i = 0;
  // 64-bit steps: a maximum near the top of the range must not wrap the counter.
  for (std::int64_t v = minimum; v <= maximum; v += increment, ++i)
  {
    engine::ui::Text* row = i == 0 ? label : copyBeside(label, pointsScrollView);
    if (row == nullptr)
    {
      break;
    }
    const float y = pointsTop - static_cast<float>(i) * h;
    row->assignPosition(engine::Vector2F(x, y));
    row->replaceText(std::to_string(v));
    row->assignTouchEnabled(true);
    onTouchEnded(row, i, [this](std::int32_t index) { selectPoints(index); });
    pointsRows.push_back(row);
    // Only an exact match counts: a default size that falls between two steps leaves
    // selectedPoints as it was.
    if (v == mod.defaultArmySize())
    {
      selectedPoints = i;
      defaultY = y;
    }
  }
  placePointsHighlight();
  // Also keeps the divisor of the percentage below from being zero.
  if (inner > view.height)
  {
    // The default row is brought to the middle of the view.
    const float w = (inner - defaultY) + (view.height - h) / 2.0f;
    // With inner 200, view 100, rows of 40 and the default at y 120, w is 80 + 30 = 110, and the
    // list scrolls to 10 percent. A smaller w means the row is already in the upper half of the
    // view, so the list stays at its top.
    if (w > view.height)
    {
      pointsScrollView->snapToPercentVertical((w - view.height) / (inner - view.height) * 100.0f);
    }
  }
}

void NewArmyController::buildEraList()
{
  eraScrollView = menuui::requireScrollView(root, "eraScrollView", kNewArmyOwner);
  engine::ui::Text* label = menuui::requireText(root, "eraLabel", kNewArmyOwner);
  if (eraScrollView == nullptr || label == nullptr)
  {
    return;
  }
  moveInto(label, eraScrollView);
  const float h = label->readContentExtent().height;
  eraRowHeight = h;
  const engine::Extent2F view = eraScrollView->readContentExtent();
  const float inner = std::max(h * static_cast<float>(eras.size()), view.height);
  eraScrollView->resizeContentArea(engine::Extent2F(view.width, inner));
  menuui::showRowScrolling(eraScrollView, h);
  // The label's y is the bottom of the stack, and the rows fill down from the top. Three eras of
  // height 40 in a view of 200 go 160, 120 and 80 above it.
  eraTop = label->readPositionY() + inner - h;
  for (std::size_t i = 0; i < eras.size(); ++i)
  {
    engine::ui::Text* row = i == 0 ? label : copyBeside(label, eraScrollView);
    if (row == nullptr)
    {
      break;
    }
    row->assignPosition(engine::Vector2F(label->readPositionX(), eraTop - static_cast<float>(i) * h));
    row->replaceText(armySpecs.getEraTitle(eras[i]));
    row->assignTouchEnabled(true);
    onTouchEnded(row, static_cast<std::int32_t>(i), [this](std::int32_t index) { selectEra(index); });
    // Row i stands for eras[i], so the index a touch reports serves both vectors.
    eraRows.push_back(row);
  }
  selectedEra = 0;
}

// Uses the same top and row height as buildPointsList, so the highlight lands on the row. An index
// outside the rows hides it.
void NewArmyController::placePointsHighlight()
{
  if (pointsHighlight == nullptr)
  {
    return;
  }
  const bool shown = selectedPoints >= 0 && static_cast<std::size_t>(selectedPoints) < pointsRows.size();
  if (shown)
  {
    pointsHighlight->assignPositionY(pointsTop - pointsRowHeight * static_cast<float>(selectedPoints));
  }
  pointsHighlight->assignVisibility(shown);
}

void NewArmyController::placeEraHighlight()
{
  if (eraHighlight == nullptr)
  {
    return;
  }
  const bool shown = selectedEra >= 0 && static_cast<std::size_t>(selectedEra) < eraRows.size();
  if (shown)
  {
    eraHighlight->assignPositionY(eraTop - eraRowHeight * static_cast<float>(selectedEra));
  }
  eraHighlight->assignVisibility(shown);
}

// The army list does not depend on the points, so nothing is refilled; chooseSpec reads the limit
// when an army is tapped.
void NewArmyController::selectPoints(std::int32_t index)
{
  selectedPoints = index;
  placePointsHighlight();
}

void NewArmyController::selectEra(std::int32_t index)
{
  selectedEra = index;
  placeEraHighlight();
  updateNationList();
  updateSpecsList();
}

// The nation is remembered by pointer as well as by row, because its row can differ from era to
// era.
void NewArmyController::selectNation(std::int32_t index)
{
  nationList.select(index);
  selectedNation = index >= 0 && static_cast<std::size_t>(index) < nations.size()
                       ? nations[static_cast<std::size_t>(index)]
                       : nullptr;
  updateSpecsList();
}

// Keeps the selected nation if the new era has it, otherwise takes the first. With B selected, an
// era listing C, B selects row 1; an era without B selects row 0 and that nation replaces B.
void NewArmyController::updateNationList()
{
  nationList.clear();
  nations.clear();
  if (selectedEra >= 0 && static_cast<std::size_t>(selectedEra) < eras.size())
  {
    if (const auto found = nationsByEra.find(eras[static_cast<std::size_t>(selectedEra)]);
        found != nationsByEra.end())
    {
      nations = found->second;
    }
  }
  std::int32_t keep = 0;
  for (std::size_t i = 0; i < nations.size(); ++i)
  {
    const auto index = static_cast<std::int32_t>(i);
    engine::ui::Widget* row = nationList.rowAt(index);
    if (row == nullptr)
    {
      break;
    }
    row->assignTag(index);
    onTouchEnded(row, index, [this](std::int32_t tapped) { selectNation(tapped); });
    if (engine::ui::Text* text = menuui::findNamedText(row, "textNation"))
    {
      text->replaceText(nations[i]->displayName());
      text->assignLocalDepth(10);
    }
    if (nations[i] == selectedNation)
    {
      keep = index;
    }
  }
  // selectedNation is left alone here, so passing through an era without nations does not lose the
  // player's choice.
  if (nations.empty())
  {
    nationList.select(-1);
    return;
  }
  nationList.select(keep);
  selectedNation = nations[static_cast<std::size_t>(keep)];
}

// Reuses the buttons between calls: the first comes from the window, duplicates are added when
// there are more specs than buttons, and surplus ones are hidden. Going from 5 specs to 2 hides
// buttons 2 to 4.
void NewArmyController::updateSpecsList()
{
  if (!buttonsLookedUp)
  {
    buttonsLookedUp = true;
    if (selectArmyButton != nullptr)
    {
      armyButtons.push_back(selectArmyButton);
      // Read once, because the loop below moves this very button; reading it again on a later call
      // would shift the whole list.
      firstButtonY = selectArmyButton->readPositionY();
    }
  }
  if (armyButtons.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "No first select army button");
    return;
  }
  std::vector<const staticmodel::SideSpec*> sides;
  armySpecs.getSides(sides);
  if (sides.empty() || eras.empty())
  {
    logger_log(LOG_LEVEL_WARNING, sides.empty() ? "No sides" : "No eras");
    return;
  }
  // Emptied first so that without a valid nation and era no spec remains and every button is
  // hidden.
  specs.clear();
  const std::int32_t nationRow = nationList.selectedIndex();
  if (nationRow >= 0 && static_cast<std::size_t>(nationRow) < nations.size() && selectedEra >= 0 &&
      static_cast<std::size_t>(selectedEra) < eras.size())
  {
    armySpecs.getSpecsFor(specs, nations[static_cast<std::size_t>(nationRow)],
                          eras[static_cast<std::size_t>(selectedEra)]);
  }
  engine::ui::Button* first = armyButtons[0];
  const float h = first->readContentExtent().height;
  const float stacked =
      std::max(h * static_cast<float>(specs.size()),
               mainScrollView != nullptr ? mainScrollView->readContentExtent().height : 0.0f);
  if (mainScrollView != nullptr)
  {
    mainScrollView->resizeContentArea(engine::Extent2F(mainScrollView->contentAreaSize().width, stacked));
    menuui::showRowScrolling(mainScrollView, h);
  }
  // With firstButtonY 10, buttons 50 high, 3 specs and a view of 200, stacked is 200 and the
  // buttons go to 160, 110 and 60.
  float y = firstButtonY + stacked - h;
  for (std::size_t i = 0; i < specs.size(); ++i)
  {
    if (i >= armyButtons.size())
    {
      auto* copy = dynamic_cast<engine::ui::Button*>(first->duplicate());
      if (copy == nullptr || first->readParent() == nullptr)
      {
        break;
      }
      first->readParent()->attachChild(copy);
      armyButtons.push_back(copy);
    }
    engine::ui::Button* button = armyButtons[i];
    button->assignVisibility(true);
    button->assignPosition(engine::Vector2F(first->readPositionX(), y));
    // Each button keeps the handler of its own index.
    onTouchEnded(button, static_cast<std::int32_t>(i),
                 [this](std::int32_t index) { chooseSpec(static_cast<std::size_t>(index)); });
    if (engine::ui::Text* title = firstTextChild(button))
    {
      title->replaceText(specs[i]->title());
    }
    y -= h;
  }
  for (std::size_t i = specs.size(); i < armyButtons.size(); ++i)
  {
    armyButtons[i]->assignVisibility(false);
  }
}

// The limit is parsed back from the row's text, so the rows must hold plain digits: a text such as
// "1,000" would be read as 1. No valid selection gives 0.
std::int32_t NewArmyController::pointsLimit() const
{
  if (selectedPoints < 0 || static_cast<std::size_t>(selectedPoints) >= pointsRows.size())
  {
    return 0;
  }
  const std::string& text = pointsRows[static_cast<std::size_t>(selectedPoints)]->currentText();
  std::int32_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

void NewArmyController::chooseSpec(std::size_t index)
{
  // Without a valid points row no army can be opened, so the editor is not started with a limit of
  // 0.
  if (index >= specs.size() || selectedPoints < 0 ||
      static_cast<std::size_t>(selectedPoints) >= pointsRows.size())
  {
    return;
  }
  chosen = specs[index];
  chosenPoints = pointsLimit();
  // Opening the editor may close this window: only copies are used after it.
  const armies::ArmySpec* spec = chosen;
  const std::int32_t limit = chosenPoints;
  menuui::WindowManager& windowManager = windows;
  windowManager.showWindow("edit-army");
  if (auto* editor = dynamic_cast<EditArmyController*>(windowManager.findController("edit-army")))
  {
    editor->startNewArmy(*spec, limit);
  }
}

bool NewArmyController::onWheel(const engine::Vector2F& location, float notches)
{
  // The first list that takes the wheel ends the chain, so one notch turns one list.
  return menuui::turnWheelOver(mainScrollView, location, notches, menuui::WheelHitTest::Full) ||
         menuui::turnWheelOver(pointsScrollView, location, notches, menuui::WheelHitTest::Full) ||
         nationList.handleWheel(location, notches) ||
         menuui::turnWheelOver(eraScrollView, location, notches, menuui::WheelHitTest::Full);
}

bool NewArmyController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(mainScrollView, location, delta, menuui::WheelHitTest::Full) ||
         menuui::scrollByWheel(pointsScrollView, location, delta, menuui::WheelHitTest::Full) ||
         nationList.handleScroll(location, delta) ||
         menuui::scrollByWheel(eraScrollView, location, delta, menuui::WheelHitTest::Full);
}

} // namespace wincontrollers
