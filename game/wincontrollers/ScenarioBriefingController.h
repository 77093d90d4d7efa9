#pragma once
// The controller of the scenario briefing window, as the game flow reaches it when a tutorial is
// restarted.

#include <cstdint>
#include <string>

namespace staticmodel
{
class Campaign;
}

namespace wincontrollers
{

class ScenarioBriefingController
{
public:
  virtual ~ScenarioBriefingController() = default;
  // The scenario's path (without "data/"), its campaign and the window's two option values.
  virtual void setScenario(const std::string& path, const staticmodel::Campaign* campaign, int32_t first,
                           int32_t second) = 0;
};

} // namespace wincontrollers
