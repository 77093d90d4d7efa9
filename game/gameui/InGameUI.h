#pragma once
// The battle screen as the game flow and the replay system reach it. Headless games have no screen:
// every operation here does nothing, and the screen's own layer overrides them.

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
};

} // namespace gameui
