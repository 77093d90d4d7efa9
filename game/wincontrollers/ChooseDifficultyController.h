#pragma once
// The controller of the window that asks for the computer's difficulty before a scenario starts, as
// the game flow reaches it when a game is restarted: it is told which scenario to offer again.

#include <string>

namespace staticmodel
{
class Campaign;
}

namespace wincontrollers
{

class ChooseDifficultyController
{
public:
  virtual ~ChooseDifficultyController() = default;
  // The scenario's state path and its campaign (null for none).
  virtual void setScenario(const std::string& statePath, const staticmodel::Campaign* campaign) = 0;
};

} // namespace wincontrollers
