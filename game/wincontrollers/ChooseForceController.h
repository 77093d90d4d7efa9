#pragma once
// The controller of the window that picks a campaign battle's optional force, as the game flow
// reaches it when a game is restarted.

#include <string>

namespace staticmodel
{
class Campaign;
struct CampaignScenario;
} // namespace staticmodel

namespace wincontrollers
{

class ChooseForceController
{
public:
  virtual ~ChooseForceController() = default;
  // The campaign, the scenario entry to play and the army history to continue from.
  virtual void setScenario(const staticmodel::Campaign& campaign,
                           const staticmodel::CampaignScenario* scenario, const std::string& historyName) = 0;
};

} // namespace wincontrollers
