#pragma once
// The battle screen as the game flow, the replay system and the scenario commands reach it. Headless
// games have no screen: every operation here does nothing, and the screen's own layer overrides them.

#include "game/gameui/EndTurnButton.h"

#include <memory>

#include <set>
#include <string>

namespace staticmodel
{
class World;
}

namespace gameui
{

class InGameUI
{
public:
  InGameUI() = default;
  virtual ~InGameUI() = default;
  InGameUI(const InGameUI&) = delete;
  InGameUI& operator=(const InGameUI&) = delete;

  // Adds the interface art the loaded game needs.
  virtual void collectResources(std::set<std::string>& resources) { (void)resources; }
  virtual void setWorld(const staticmodel::World* world) { (void)world; }
  // Starts the battle screen for the loaded game.
  virtual void beginPlay() {}
  // Drops every per-game view and selection.
  virtual void gameClosed() {}
  // Opens the objectives window (cancelling a pending request to open it).
  virtual void showObjectives() {}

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
