/*
 * Runs two linked lists: the nations, and the army templates for the selected nation and the
 * player's era. The constructor builds the nation rows and marks the first one, but the template
 * list stays unfilled until setPlayerArmy supplies the era and calls updateSpecsList. Touching a
 * nation leads through selectNation to the same refresh, which reuses existing rows and hides the
 * surplus. Touching a template's button leads to chooseSpec, which uses the row index to read the
 * current list, so rows and list must stay in the same order.
 */
#include "game/wincontrollers/ChooseAIArmyController.h"

#include "engine/runtime/memory/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/ChooseArmyBuilderScenarioController.h"

#include <algorithm>

namespace wincontrollers
{

namespace
{

constexpr const char* kChooseAIArmyOwner = "ChooseAIArmy";

// The clamp-and-percent wheel scroll of a list whose content is taller than its view.
void scrollList(engine::ui::ScrollView* view, float deltaY)
{
  const float content = view->contentAreaSize().height;
  // The lowest content position is negative: a view of 300 with content of 900 gives -600. Callers
  // check scrollsOver first, because equal heights would make m zero and the division below
  // invalid.
  const float m = view->readContentExtent().height - content;
  const float y = std::clamp(view->contentAreaPosition().y + deltaY, m, 0.0f);
  // The percentage runs opposite to the position: with m = -600, y = -600 is 0 percent, y = -150
  // is 75 and y = 0 is 100.
  view->snapToPercentVertical(100.0f - (y / m) * 100.0f);
}

// The strict height comparison is what keeps m below zero in scrollList; a null view is declined
// too.
bool scrollsOver(engine::ui::ScrollView* view, const engine::Vector2F& location)
{
  return view != nullptr && menuui::nodeContainsPoint(view, location) &&
         view->contentAreaSize().height > view->readContentExtent().height;
}

} // namespace

ChooseAIArmyController::ChooseAIArmyController(engine::Node* root, armies::ArmySpecList& specs,
                                               menuui::WindowManager& windows)
    : armySpecs(specs), windowManager(windows), root(root)
{
  nationHighlight = menuui::requireImageView(root, "nationSelectedImage", kChooseAIArmyOwner);
  specsView = menuui::requireScrollView(root, "mainScrollView", kChooseAIArmyOwner);
  std::vector<const staticmodel::SideSpec*> sides;
  armySpecs.getSides(sides);
  // With no sides the selection stays at -1 and no nation rows exist.
  if (sides.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "No sides");
    return;
  }
  nationView = menuui::requireScrollView(root, "nationScrollView", kChooseAIArmyOwner);
  engine::ui::Text* label = menuui::requireText(root, "nationSelectedLabel", kChooseAIArmyOwner);
  if (nationView == nullptr || label == nullptr)
  {
    return;
  }
  {
    // The label is kept alive while it has no parent.
    engine::Ref* held = label;
    held->addReference();
    label->detachFromParent();
    nationView->attachChild(label);
    held->dropReference();
  }
  nationRowHeight = label->readContentExtent().height;
  const engine::Extent2F view = nationView->readContentExtent();
  // The content is never shorter than the view: five rows of 40 need 200, but a view of 300 makes
  // it 300.
  const float height = std::max(nationRowHeight * static_cast<float>(sides.size()), view.height);
  nationView->resizeContentArea(engine::Extent2F(view.width, height));
  menuui::showRowScrolling(nationView, nationRowHeight);
  // Worked out before the loop, because the label itself becomes row 0 and is moved there. A label
  // at y = 10, a height of 300 and rows of 40 put the first row at 270.
  firstNationY = label->readPositionY() + (height - nationRowHeight);
  for (std::size_t i = 0; i < sides.size(); ++i)
  {
    engine::ui::Text* row = label;
    if (i > 0)
    {
      row = dynamic_cast<engine::ui::Text*>(label->duplicate());
      if (row == nullptr)
      {
        continue;
      }
      nationView->attachChild(row);
    }
    row->assignPosition(
        engine::Vector2F(label->readPositionX(), firstNationY - nationRowHeight * static_cast<float>(i)));
    row->assignTouchEnabled(true);
    // The index is a position in the order given by getSides, which updateSpecsList asks for
    // again, so that order must not change while the window is open.
    const auto index = static_cast<std::int32_t>(i);
    row->setTouchCallback(
        [this, index](engine::Ref*, engine::ui::Widget::TouchEventType type)
        {
          // Other touch events are ignored, so one tap selects once.
          if (type == engine::ui::Widget::TouchEventType::Ended)
          {
            selectNation(index);
          }
        });
    row->replaceText(sides[i]->displayName());
    nationRows.push_back(row);
  }
  // The first nation is only marked here; its templates can't be filtered before the player's era
  // is known.
  selectedNation = 0;
  placeNationHighlight();
}

// Hides the marker when the selection matches no row; otherwise places it with the same formula as
// the rows, so with a first row at 270 and rows of 40, index 2 sits at 190.
void ChooseAIArmyController::placeNationHighlight()
{
  if (nationHighlight == nullptr)
  {
    return;
  }
  if (selectedNation < 0 || static_cast<std::size_t>(selectedNation) >= nationRows.size())
  {
    nationHighlight->assignVisibility(false);
    return;
  }
  nationHighlight->assignPositionY(firstNationY - nationRowHeight * static_cast<float>(selectedNation));
  nationHighlight->assignVisibility(true);
}

void ChooseAIArmyController::selectNation(std::int32_t index)
{
  selectedNation = index;
  placeNationHighlight();
  updateSpecsList();
}

void ChooseAIArmyController::setPlayerArmy(const std::string& name)
{
  // The name is kept even if the army fails to load. In that case era keeps its previous value,
  // which is empty at first, and the list is still refreshed.
  playerArmy = name;
  if (std::unique_ptr<armies::ArmySpecChoice> army = armies::ArmySpecChoice::load(name, armySpecs))
  {
    era = armies::eraOfSpecName(army->spec().name());
  }
  updateSpecsList();
}

void ChooseAIArmyController::updateSpecsList()
{
  // The template row is looked up until all three controls are found in one call. Nothing is
  // stored before that, so the three row vectors grow together and rowPanels[0] below exists.
  if (!templateFound)
  {
    auto* name = menuui::requireText(root, "armyNameText", kChooseAIArmyOwner);
    auto* button = menuui::requireButton(root, "selectArmyButton", kChooseAIArmyOwner);
    auto* panel = menuui::requireLayout(root, "mainRowPanel", kChooseAIArmyOwner);
    if (name == nullptr || button == nullptr || panel == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "%s",
                 name == nullptr     ? "No first army name text"
                 : button == nullptr ? "No first select army button"
                                     : "No first select army layout");
      return;
    }
    rowNames.push_back(name);
    rowButtons.push_back(button);
    rowPanels.push_back(panel);
    templateFound = true;
  }
  std::vector<const staticmodel::SideSpec*> sides;
  armySpecs.getSides(sides);
  if (sides.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "No sides");
    return;
  }
  // An out-of-range nation leaves the list empty, and then every row is hidden at the end.
  listed.clear();
  if (selectedNation >= 0 && static_cast<std::size_t>(selectedNation) < sides.size())
  {
    armySpecs.getSpecsFor(listed, sides[static_cast<std::size_t>(selectedNation)], era);
  }
  engine::ui::Layout* panel = rowPanels[0];
  const float rowHeight = panel->readContentExtent().height;
  // The panel is moved on each refresh, but the name text inside it is not, so its y gives the
  // same base offset every time.
  float firstY = rowNames[0]->readPositionY();
  if (specsView != nullptr)
  {
    const engine::Extent2F view = specsView->readContentExtent();
    const float height = std::max(rowHeight * static_cast<float>(listed.size()), view.height);
    specsView->resizeContentArea(engine::Extent2F(view.width, height));
    menuui::showRowScrolling(specsView, rowHeight);
    // The top row moves up with the content height: a base of 5, a height of 600 and rows of 60
    // give 545, and the third row then lands at 425.
    firstY = rowNames[0]->readPositionY() + (height - rowHeight);
  }
  for (std::size_t i = 0; i < listed.size(); ++i)
  {
    // Rows are added only when the list outgrows those already made; earlier ones are refilled in
    // place.
    if (i >= rowPanels.size())
    {
      auto* copy = dynamic_cast<engine::ui::Layout*>(panel->duplicate());
      if (copy == nullptr || panel->readParent() == nullptr)
      {
        break;
      }
      panel->readParent()->attachChild(copy);
      // Both lookups start from the copy, not the window root, so they find the new row's controls
      // and not the template's.
      auto* name = menuui::requireText(copy, "armyNameText", kChooseAIArmyOwner);
      auto* button = menuui::requireButton(copy, "selectArmyButton", kChooseAIArmyOwner);
      if (name == nullptr || button == nullptr)
      {
        break;
      }
      rowNames.push_back(name);
      rowButtons.push_back(button);
      rowPanels.push_back(copy);
    }
    rowNames[i]->replaceText(listed[i]->title());
    rowPanels[i]->assignVisibility(true);
    rowPanels[i]->assignPosition(
        engine::Vector2F(panel->readPositionX(), firstY - rowHeight * static_cast<float>(i)));
    // A row's handler is bound to its index, so a reused row keeps the one it has.
    rowButtons[i]->setTouchCallback(
        [this, i](engine::Ref*, engine::ui::Widget::TouchEventType type)
        {
          if (type == engine::ui::Widget::TouchEventType::Ended)
          {
            chooseSpec(i);
          }
        });
  }
  // Surplus rows stay for later use: after 8 templates, a list of 5 hides rows 5 to 7.
  for (std::size_t i = listed.size(); i < rowPanels.size(); ++i)
  {
    rowPanels[i]->assignVisibility(false);
  }
}

void ChooseAIArmyController::chooseSpec(std::size_t index)
{
  // The index comes from a button callback, so it is checked against the list as it stands now.
  if (index < listed.size())
  {
    // Opening the next window may retire this one: what it needs is taken first.
    const std::string player = playerArmy;
    const std::string computer = listed[index]->name();
    menuui::WindowManager& windows = windowManager;
    windows.showWindow("choose-army-builder-scenario");
    // The armies can be handed over only once the window is open and its controller exists; the
    // cast skips this step if it is not there.
    if (auto* next = dynamic_cast<ChooseArmyBuilderScenarioController*>(
            windows.findController("choose-army-builder-scenario")))
    {
      next->setArmies(player, computer);
    }
  }
}

bool ChooseAIArmyController::onWheel(const engine::Vector2F& location, float notches)
{
  // The nation list gets the wheel only if the template list did not take it.
  return menuui::turnWheelOver(specsView, location, notches, menuui::WheelHitTest::Full) ||
         menuui::turnWheelOver(nationView, location, notches, menuui::WheelHitTest::Full);
}

bool ChooseAIArmyController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  if (delta.y == 0.0f)
  {
    return false;
  }
  // The first list under the pointer with overflowing content takes the scroll, and the other
  // stays still.
  for (engine::ui::ScrollView* view : {specsView, nationView})
  {
    if (scrollsOver(view, location))
    {
      scrollList(view, delta.y);
      return true;
    }
  }
  return false;
}

} // namespace wincontrollers
