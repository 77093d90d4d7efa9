#pragma once
// How the local player ends his side's turn: it drives the overlay's "endTurnButton" and its pulsing
// "endTurnButtonHighlight", owns the commands "endTurn" and "endTurnConfirmed", asks for a confirmation
// through the window "confirm-end-turn" when the player wants one, and hands the listed EndTurn order to
// the order gate. The highlight tells the player that every unit has acted (or a script asks him to end
// the turn); with it on, no confirmation is asked.

namespace core
{
class Config;
}
namespace engine
{
class Sprite;
namespace ui
{
class Button;
}
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace orders
{
class PossibleOrders;
}
namespace scripting
{
class CommandManager;
}
namespace state
{
class EntityManager;
}

namespace gameui
{

struct PulseValue;

class EndTurnButton
{
public:
  // Registers the two commands, hides the highlight, and disables the button while the world is in its
  // set-up stage with deployment under way or ended (the deployment's end enables it again).
  EndTurnButton(engine::ui::Button& button, engine::Sprite& highlight, const PulseValue& pulse,
                scripting::CommandManager& commands, core::Config& config, menuui::WindowManager& windows,
                const state::EntityManager& entities);
  ~EndTurnButton();
  EndTurnButton(const EndTurnButton&) = delete;
  EndTurnButton& operator=(const EndTurnButton&) = delete;

  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  // The button shows or hides; the highlight shows only while the button does and it is highlighted.
  // A button that comes back (shown and enabled again) takes no touch until two frames have pulsed:
  // a click made while it was away (during the computer's long turn) waits in the input queue and is
  // delivered in the frame after it came back, aimed at a screen that did not show it.
  void setVisible(bool shown);
  // The highlight's state; its sprite shows exactly while it is on.
  void setHighlighted(bool on);
  bool highlighted() const { return highlighted_; }
  void setEnabled(bool on);
  // The highlight's opacity follows the screen's pulse; once per frame. Lets a button that came back
  // take touches again once its frames have passed.
  void pulse();

  // The command "endTurn": the listed EndTurn order goes to the gate at once when no confirmation is
  // wanted or the highlight is on; otherwise "confirm-end-turn" opens.
  void endTurn();
  // The command "endTurnConfirmed": closes "confirm-end-turn" and gives the listed EndTurn order.
  void endTurnConfirmed();

  engine::ui::Button& button() const { return button_; }
  engine::Sprite& highlightSprite() const { return highlight_; }

private:
  // The last listed EndTurn order goes to the gate; nothing when none is listed.
  void issueEndTurn();
  bool highlighted_ = false;
  scripting::CommandManager& commands_;
  engine::ui::Button& button_;
  engine::Sprite& highlight_;
  const PulseValue& pulse_;
  core::Config& config_;
  menuui::WindowManager& windows_;
  orders::PossibleOrders* possibleOrders_ = nullptr;
};

} // namespace gameui
