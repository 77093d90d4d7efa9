#pragma once
// The controller of the window "choose-campaign-force": before a campaign battle that offers optional
// forces, it shows the campaign, the player's faction, the core force and one panel per optional
// support force, lets the player pick one support force ("selectSupport") and, on
// "confirmForcesChoice", hands the chosen units to the difficulty window, which starts the battle.

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>

namespace armies
{
class FixedArmies;
class FixedArmy;
} // namespace armies
namespace components
{
class BlueprintManager;
}
namespace core
{
class Config;
}
namespace engine
{
class Node;
namespace ui
{
class ImageView;
class Text;
} // namespace ui
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Campaign;
struct CampaignScenario;
} // namespace staticmodel

namespace wincontrollers
{

class ChooseForceController : public WindowController
{
public:
  ChooseForceController(engine::Node* root, scripting::CommandManager& commandManager,
                        menuui::WindowManager& windowManager, armies::FixedArmies& fixedArmies,
                        components::BlueprintManager& blueprints, core::Config& config,
                        scripting::Timer& timer);
  ~ChooseForceController() override;

  engine::Node* rootNode() override { return root; }

  // The campaign, the scenario entry to play and the army history to continue from; fills the window.
  void setup(const staticmodel::Campaign* campaign, const staticmodel::CampaignScenario* scenario,
             const std::string& historyName);
  // Highlights the support force's button and remembers the choice; an index past the optional
  // forces changes nothing.
  void selectSupport(uint32_t index);
  // Opens the army-builder difficulty window with the core and the chosen support units.
  void confirmForcesChoice();

  uint32_t selectedSupport() const { return selectedSupportIndex; }

private:
  void fillForceGroup(const armies::FixedArmy& army, const std::string& prefix);
  uint32_t optionalForceCount() const;

  engine::Node* root;
  armies::FixedArmies& fixedArmies;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  components::BlueprintManager& blueprints;
  engine::ui::Text* campaignTitle = nullptr;
  engine::ui::Text* factionTitle = nullptr;
  const staticmodel::Campaign* campaign = nullptr;
  const staticmodel::CampaignScenario* scenario = nullptr;
  uint32_t selectedSupportIndex = 0;
  std::string historyName;
  engine::ui::ImageView* campaignFaction = nullptr;
  engine::ui::ImageView* factionFaction = nullptr;
};

} // namespace wincontrollers
