/*
 * Works out one line of text from the selection, the turn counter and the replay state, and writes
 * it to a control of the overlay window. refresh drives it: without orders it writes a fixed
 * observer text, otherwise compose picks the text and write puts it on screen. compose also
 * switches the button highlights on the way, so those follow the same refresh. The last selected
 * name is kept between calls, because it is shown again while units are acting.
 */
#include "game/gameui/StatusLine.h"

#include "engine/scene/Node.h"

#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/log/Logger.h"
#include "game/gameui/EndTurnButton.h"
#include "game/gameui/SelectOffMapButton.h"
#include "game/logic/EntityInfo.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PlayerManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/replay/ReplaySystem.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/wincontrollers/WindowController.h"

namespace gameui
{

namespace
{

constexpr const char* kStatusWindow = "map-overlay";

std::string translatedStatus(const char* text)
{
  return MessageCatalogue::translate(text);
}

} // namespace

StatusLine::StatusLine(menuui::WindowManager& windows, state::EntityManager& entities,
                       const staticmodel::Mod& mod, logic::EntityInfo& entityInfo,
                       systems::ReplaySystem& replay, core::PlayerManager& players)
    : mod_(mod), windows_(windows), entities_(entities), entityInfo_(entityInfo), replay_(replay),
      players_(players)
{
}

// When compose returns false the control and lastText_ both keep what they had. lastText_ is
// compared before it is replaced, so repeated refreshes with the same text log it once.
void StatusLine::refresh()
{
  if (orders_ == nullptr)
  {
    // Observing: the line says so as it is, neither upper-cased nor translatedStatus.
    lastText_ = "Observing a game";
    windows_.setControlText(kStatusWindow, "selectedEntityName", lastText_);
    return;
  }
  std::string text;
  if (!compose(text))
  {
    return;
  }
  // Logged as it changes: a run's log then tells what the player was told, and when.
  if (text != lastText_)
  {
    logger_log(LOG_LEVEL_INFO, "Status line: %s", text.c_str());
  }
  lastText_ = text;
  write(text);
}

// False means that the local side or the end-turn button is not there yet; text is then untouched
// and no highlight changes.
bool StatusLine::compose(std::string& text)
{
  const uint32_t local = orders_->side();
  if (entities_.getComponent(local, components::Side) == nullptr || endTurnButton_ == nullptr)
  {
    return false;
  }
  const auto& counters = entities_.componentMap(components::TurnCounter);
  // The first turn counter in the map is the one used. With none, counter is null and phasing
  // false, which is why the phasing branches below may read counter without a test.
  const auto* counter =
      counters.empty() ? nullptr
                       : static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());
  const bool phasing = counter != nullptr && counter->phasingSide == local;
  bool done = false;
  if (phasing)
  {
    bool offMapOnly = false;
    done = orders_->nothingLeftToOrder(offMapOnly);
    // Highlights change only while the local side is phasing; in the other side's turn they stay
    // as last set here.
    endTurnButton_->setHighlighted(done);
    // Only units waiting off the map can still act: the button that brings them on calls for a tap.
    if (offMapButton_ != nullptr)
    {
      offMapButton_->setHighlightEnabled(offMapOnly);
    }
  }
  // A negative id means nothing is selected, so the sign is checked before the cast to an unsigned
  // id.
  const int64_t selected = orders_->selectedEntity();
  const auto* selectable =
      selected < 0 ? nullptr
                   : static_cast<const components::SelectableComponent*>(
                         entities_.getComponent(static_cast<uint32_t>(selected), components::Selectable));
  // The order of the branches is the priority: a selected unit's name hides even the end of the
  // game, and kept orders come before a running replay.
  if (selectable != nullptr)
  {
    text = mod_.showSelectionAllegiance() ? entityInfo_.fullDisplayName(static_cast<uint32_t>(selected))
                                          : selectable->name;
    lastName_ = text;
  }
  else if (counter != nullptr && counter->state == 2)
  {
    text = translatedStatus("The game is over.");
  }
  else if (phasing && replay_.holdsKeptOrders())
  {
    text = translatedStatus("Orders wait for next log-in.");
  }
  else if (phasing && replay_.holdsLocalOrders())
  {
    text = translatedStatus("Replay in progress...");
  }
  else if (phasing && !counter->actingEntities.empty())
  {
    // Nothing is selected while units act, so the last selected name stands in; it is empty if no
    // unit was selected before.
    text = lastName_;
  }
  else if (phasing && done)
  {
    text = translatedStatus("You have moved all your units.");
  }
  else if (phasing)
  {
    text = translatedStatus("Tap a unit to select it.");
  }
  else if (players_.isNetworkGame())
  {
    text = translatedStatus("It is your opponent's turn.");
  }
  else
  {
    text = translatedStatus("Your enemy is playing...");
  }
  return true;
}

void StatusLine::write(const std::string& text)
{
  std::string shown = text;
  if (mod_.blockCapitalUnitStats())
  {
    // Only the letters a to z change; other bytes, such as those of accented letters in UTF-8,
    // pass through.
    for (char& c : shown)
    {
      if (c >= 'a' && c <= 'z')
      {
        c = static_cast<char>(c - 'a' + 'A');
      }
    }
  }
  windows_.setControlText(kStatusWindow, "selectedEntityName", shown);
}

// Both window checks come before the controller lookup, so a closed overlay is left alone.
void StatusLine::setNameBackgroundVisible(bool visible)
{
  if (!windows_.windowFileExists(kStatusWindow) || !windows_.isWindowOpen(kStatusWindow))
  {
    return;
  }
  wincontrollers::WindowController* controller = windows_.findController(kStatusWindow);
  if (controller == nullptr)
  {
    return;
  }
  if (engine::Node* background =
          menuui::findTextByName(controller->rootNode(), "selectedEntityNameBackground"))
  {
    background->assignVisibility(visible);
  }
}

} // namespace gameui
