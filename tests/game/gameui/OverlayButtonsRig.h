// The overlay's buttons as the button tests meet them: a battle started through the game flow with its
// greeting closed, units selected by the screen's command, the buttons found by name, and what the
// possible-order list offers and the dispatcher took.
#pragma once

#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/widgets/Button.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/PossibleOrders.h"

#include <string>

namespace gameuitest
{

class OverlayButtonsRig : public BattleScreenRig
{
protected:
  // The greeting of a started battle closed, as a player closes it.
  void closeGreeting()
  {
    if (game().windows.isWindowOpen("objectives"))
    {
      clickControl("objectives", "continueButton");
      frames_(2);
    }
  }

  components::TurnCounterComponent& counter()
  {
    return static_cast<components::TurnCounterComponent&>(
        *game().store.componentMap(components::TurnCounter).begin()->second);
  }

  void select(uint32_t id)
  {
    ASSERT_TRUE(game().commands.runText("selectEntity(" + std::to_string(id) + ");"));
    frames_(1);
  }

  engine::ui::Button* button(const std::string& name) { return menuui::findNamedButton(overlayRoot(), name); }
  bool shown(const std::string& name)
  {
    engine::ui::Button* found = button(name);
    return found != nullptr && found->readVisibility();
  }

  bool listed(int32_t type)
  {
    for (const auto& entry : screen.possibleOrders()->orders())
    {
      if (entry != nullptr && entry->order != nullptr && entry->order->type() == type)
      {
        return true;
      }
    }
    return false;
  }

  // The orders of that type that went through the gate to the dispatcher.
  std::size_t dispatched(const std::string& type) const
  {
    std::size_t count = 0;
    for (const auto& line : log.messages())
    {
      count += line.second == "Dispatched an order: " + type ? 1 : 0;
    }
    return count;
  }
};

} // namespace gameuitest
