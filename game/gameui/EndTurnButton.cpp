/*
 * Turns a click or command into an issued EndTurn order, in one step or two. endTurn issues at
 * once or opens the confirmation window, and endTurnConfirmed closes that window and issues. Both
 * read the order list handed over by setPossibleOrders, and issue nothing while it is null.
 * highlighted_ is shared state: it governs the sprite's visibility and also lets endTurn skip the
 * question.
 */
#include "game/gameui/EndTurnButton.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/Config.h"
#include "game/gameui/PulseValue.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/scripting/CommandManager.h"

#include <cmath>
#include <cstdint>

namespace gameui
{

EndTurnButton::EndTurnButton(engine::ui::Button& button, engine::Sprite& highlight, const PulseValue& pulse,
                             scripting::CommandManager& commands, core::Config& config,
                             menuui::WindowManager& windows, const state::EntityManager& entities)
    : commands_(commands), button_(button), highlight_(highlight), pulse_(pulse), config_(config),
      windows_(windows)
{
  commands_.registerCommand(
      "endTurn", [this] { endTurn(); }, "", this);
  commands_.registerCommand(
      "endTurnConfirmed", [this] { endTurnConfirmed(); }, "", this);
  highlight_.assignVisibility(false);
  const components::TurnCounterComponent* counter = orders::findTurnCounter(entities);
  if (counter != nullptr && counter->state == 0 && counter->deploymentPhase != 0)
  {
    button_.assignEnabled(false);
  }
}

EndTurnButton::~EndTurnButton()
{
  // By owner rather than by name: the button of a new layout registers the same names before this one
  // goes, and must keep them.
  commands_.removeOwner(this);
}

void EndTurnButton::setVisible(bool shown)
{
  // A click made before the button is back on screen is not its (the widgets see to that).
  button_.assignVisibility(shown);
  highlight_.assignVisibility(shown && highlighted_);
}

void EndTurnButton::setHighlighted(bool on)
{
  highlighted_ = on;
  highlight_.assignVisibility(on);
}

void EndTurnButton::setEnabled(bool on)
{
  button_.assignEnabled(on);
}

void EndTurnButton::pulse()
{
  // The pulse value has to stay within 0 to 1, since the cast holds at most 255; 0.5 gives 127.5,
  // which rounds to 128.
  highlight_.assignOpacity(static_cast<std::uint8_t>(std::nearbyint(pulse_.value * 255.0f)));
}

void EndTurnButton::endTurn()
{
  if (possibleOrders_ == nullptr)
  {
    return;
  }
  if (!config_.getBool("confirm-end-turn-enabled") || highlighted_)
  {
    issueEndTurn();
    return;
  }
  // The window opens only if an EndTurn order is listed, so the player is not asked to confirm
  // something that cannot be issued.
  bool listed = false;
  for (const auto& entry : possibleOrders_->orders())
  {
    listed =
        listed || (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::EndTurn);
  }
  if (listed)
  {
    windows_.showWindow("confirm-end-turn");
  }
}

void EndTurnButton::endTurnConfirmed()
{
  windows_.closeWindow("confirm-end-turn");
  if (possibleOrders_ != nullptr)
  {
    issueEndTurn();
  }
}

void EndTurnButton::issueEndTurn()
{
  // Sharing ownership keeps the order alive throughout issueOrder, even if the list it came from
  // is rebuilt meanwhile.
  std::shared_ptr<orders::Order> last;
  for (const auto& entry : possibleOrders_->orders())
  {
    if (entry != nullptr && entry->order != nullptr && entry->order->type() == orders::EndTurn)
    {
      last = entry->order;
    }
  }
  if (last != nullptr)
  {
    possibleOrders_->issueOrder(last);
  }
}

} // namespace gameui
