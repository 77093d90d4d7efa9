#pragma once
// The battle screen as the game flow, the replay system and the scenario commands reach it. Headless
// games have no screen: every operation here does nothing, and the screen's own layer overrides them.

#include "game/gameui/EndTurnButton.h"

#include <memory>

namespace gameui
{

class InGameUI
{
public:
  InGameUI() = default;
  virtual ~InGameUI() = default;
  InGameUI(const InGameUI&) = delete;
  InGameUI& operator=(const InGameUI&) = delete;

  // Rereads the status line ("Replay in progress..." while the opponent's steps replay).
  virtual void refreshStatusLine() {}

  // The screen's end-turn button; null while the screen has none.
  EndTurnButton* endTurnButton() const { return endTurnButton_.get(); }
  // A new end-turn button replaces the old one.
  void assignEndTurnButton(std::unique_ptr<EndTurnButton> button) { endTurnButton_ = std::move(button); }

private:
  std::unique_ptr<EndTurnButton> endTurnButton_;
};

} // namespace gameui
