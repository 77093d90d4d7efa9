#pragma once
// The window that asks for the computer's difficulty (and whether losses are smoothed) before a chosen
// scenario starts, and shows what the local player already achieved in a campaign scenario. Choosing a
// difficulty opens the briefing and hands it the scenario, the forces and the army name.

#include "game/armies/ForceList.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace core
{
class Config;
}
namespace menuui
{
class WindowManager;
}
namespace scores
{
class LocalPlayerCollection;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Campaign;
}

namespace wincontrollers
{

class ChooseDifficultyController : public WindowController
{
public:
  // Registers "chooseDifficulty"; ticks "check-disable-loss-smoothing" when the setting is on.
  ChooseDifficultyController(engine::Node* root, scripting::CommandManager& commandManager,
                             menuui::WindowManager& windowManager,
                             scores::LocalPlayerCollection& localPlayers, core::Config& config);
  ~ChooseDifficultyController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  // The scenario's path relative to data/ and the campaign that lists it (null for none); fills
  // "alreadyCompletedText".
  virtual void setScenario(const std::string& path, const staticmodel::Campaign* campaign);
  // Takes over the campaign force chooser's two lists and the army-history name that goes with them.
  void setForces(std::unique_ptr<armies::ForceList> core, std::unique_ptr<armies::ForceList> optional,
                 const std::string& historyName);
  // The player's own army for army-builder play.
  void setPlayerArmy(const std::string& name) { playerArmyName = name; }
  // Opens the briefing for the scenario at the difficulty (0 Casual, 1 Standard, 2 Hard).
  void chooseDifficulty(uint32_t index);

  const std::string& readScenarioPath() const { return scenarioPath; }
  const staticmodel::Campaign* readCampaign() const { return campaign; }
  bool holdsForces() const { return coreForce != nullptr || optionalForce != nullptr; }

private:
  void fillCompletedText();

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  scores::LocalPlayerCollection& localPlayers;
  core::Config& config;
  std::string scenarioPath;
  const staticmodel::Campaign* campaign = nullptr;
  std::unique_ptr<armies::ForceList> coreForce;
  std::unique_ptr<armies::ForceList> optionalForce;
  std::string historyName;
  std::string playerArmyName;
};

} // namespace wincontrollers
