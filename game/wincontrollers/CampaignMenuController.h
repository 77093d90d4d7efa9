// The campaign windows: the chooser that lists the campaigns with their scores and progress and
// opens one, and each campaign's own window, which opens the scenario buttons the player has earned,
// shows each scenario's medals and leads a chosen scenario on to the force, briefing or difficulty
// window.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>

namespace armies
{
class ArmySession;
}
namespace components
{
class BlueprintManager;
}
namespace core
{
class Config;
class Session;
} // namespace core
namespace menuui
{
class WindowManager;
}
namespace scores
{
class LocalPlayer;
class LocalPlayerCollection;
} // namespace scores
namespace scripting
{
class CommandManager;
class Timer;
} // namespace scripting
namespace staticmodel
{
class Campaign;
class CampaignList;
class Mod;
} // namespace staticmodel

namespace wincontrollers
{

class CampaignMenuController : public WindowController
{
public:
  // Finds the campaign whose window this is, enables its scenario buttons and medals and registers
  // "chooseCampaignScenario"; without such a campaign it logs and changes nothing.
  CampaignMenuController(engine::Node* root, scripting::CommandManager& commandManager,
                         menuui::WindowManager& windowManager, const staticmodel::Mod& mod,
                         const std::string& windowName, scores::LocalPlayerCollection& localPlayers,
                         core::Config& config, scripting::Timer& timer, core::Session& session,
                         components::BlueprintManager& blueprints, armies::ArmySession& armySession);
  ~CampaignMenuController() override;

  engine::Node* rootNode() override { return root; }

  // The army-history file the force chooser is to read.
  void setHistoryFileName(const std::string& name) { historyFileName = name; }
  const std::string& readHistoryFileName() const { return historyFileName; }
  const staticmodel::Campaign* readCampaign() const { return campaign; }
  std::int32_t readProgressIndex() const { return progressIndex; }

  // The scenario's path relative to data/ (campaign folder + state + ".json").
  void chooseCampaignScenario(const std::string& path);

private:
  void prepareButtons(const std::string& windowName);

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  const staticmodel::Mod& mod;
  core::Config& config;
  core::Session& session;
  components::BlueprintManager& blueprints;
  const staticmodel::Campaign* campaign = nullptr;
  const scores::LocalPlayer* localPlayer = nullptr;
  scripting::Timer& timer;
  armies::ArmySession& armySession;
  std::int32_t progressIndex = -1;
  std::string historyFileName;
};

class ChooseCampaignController : public WindowController
{
public:
  // Registers "chooseCampaign", "campaignNext" and "campaignPrevious" and fills each campaign's
  // "lblScore-" and "lblProgress-" labels.
  ChooseCampaignController(engine::Node* root, scripting::CommandManager& commandManager,
                           menuui::WindowManager& windowManager, core::Config& config,
                           const staticmodel::CampaignList& campaigns,
                           scores::LocalPlayerCollection& localPlayers);
  ~ChooseCampaignController() override;

  engine::Node* rootNode() override { return root; }

  // Opens the campaign window of that name, closing the others.
  void chooseCampaign(const std::string& windowName);
  void showNextCampaign();
  void showPreviousCampaign();

private:
  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  core::Config& config;
  const staticmodel::CampaignList& campaigns;
};

} // namespace wincontrollers
