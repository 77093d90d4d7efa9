// Makes the controller of a window that the window manager has just loaded: picks the controller class
// from the window name, builds it over the window's root node, and equips it with what every
// controller shares (continue and cancel actions from the window file, a tool-tip collection). A window
// whose controller needs services the factory was not given is refused with a log line.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <memory>
#include <string>
#include <string_view>

namespace armies
{
class ArmyBuilderScenarioList;
class ArmySpecList;
class ArmySession;
// The choose-force window.
class FixedArmies;
} // namespace armies
namespace art
{
class Frames;
}
namespace components
{
class BlueprintManager;
}
// The unit-information window.
namespace logic
{
class CombatInfo;
class EntityInfo;
} // namespace logic
namespace scores
{
class AchievementManager;
class LocalPlayerCollection;
} // namespace scores
namespace state
{
class EntityManager;
}
namespace systems
{
class ReplaySystem;
}
namespace core
{
class Config;
class PlayerManager;
class ResourceManager;
class Session;
} // namespace core
namespace engine
{
class Node;
}
namespace gameui
{
class InGameUI;
}
namespace menuui
{
class ConfigurableKeys;
class KeyHandler;
class KeyMap;
class WindowManager;
} // namespace menuui
namespace z2d::utils
{
class KeyDescriptions;
class PasswordStore;
class ShaderManager;
} // namespace z2d::utils
// Online play.
namespace art
{
class FrameAnimationManager;
}
namespace net
{
class Client;
class PlayerList;
} // namespace net
namespace scripting
{
class CommandManager;
class QueryManager;
class TestCommands;
class Timer;
} // namespace scripting
namespace sound
{
class MusicPlayer;
}
namespace staticmodel
{
class DataPackList;
class BlueprintHelp;
class Mod;
class SideSpecList;
class WeaponSpecManager;
} // namespace staticmodel

namespace wincontrollers
{

// The continue and cancel command texts of a window's extension data: a JSON object with optional
// string members "continueAction" and "cancelAction". Members of another type, and any text that is
// not a JSON object, give empty actions.
struct WindowActions
{
  std::string continueAction;
  std::string cancelAction;
};
WindowActions readWindowActions(const std::string& text, const std::string& windowName = std::string());

class ScreenModes;

// Online play: what the lobby, the log-in and the registration windows drive. All must outlive the
// controllers made with them; until they are given, those windows are refused.
struct MultiplayerServices
{
  net::Client& client;
  z2d::utils::PasswordStore& passwords;
  net::PlayerList& players;
  const scripting::QueryManager& queries;
  const z2d::utils::KeyDescriptions& keyNames;
  art::FrameAnimationManager& frameSets;
};

// What the settings windows work on (until given, those windows are refused): the settings store, the
// keyboard with the battle screen's key map and its rebindable keys, and the display. All must outlive the
// factory.
struct SettingsServices
{
  core::Config& config;
  menuui::KeyHandler& keyHandler;
  const z2d::utils::KeyDescriptions& keyNames;
  menuui::KeyMap& inGameKeyMap;
  const menuui::ConfigurableKeys& configurableKeys;
  ScreenModes& screenModes;
  // Whether the platform has the windows that need a pointer and a keyboard (screen resolution,
  // mouse, keyboard); the settings windows hide their buttons otherwise.
  bool desktop = true;
};

// The game's services that the start-menu, save and load windows drive. A window whose controller
// needs a service that was not given is refused.
struct ControllerServices
{
  core::Session* session = nullptr;
  core::Config* config = nullptr;
  scripting::Timer* timer = nullptr;
  // The start menu's and the score screens' music.
  sound::MusicPlayer* music = nullptr;
  // The developer's commands: the automatic load test of the campaign victory and new-game windows.
  scripting::TestCommands* developerCommands = nullptr;
  components::BlueprintManager* blueprints = nullptr;
  staticmodel::SideSpecList* sides = nullptr;
  // The weapons the chart lists; without it the factory reads the bundle's weapons on its own.
  staticmodel::WeaponSpecManager* weapons = nullptr;
  // The army templates of the army windows; without them those windows are refused.
  armies::ArmySpecList* armySpecs = nullptr;
  // Starting and ending a game (difficulty, briefing, campaign victory): the army bookkeeping, the
  // local player's scores and the display's frames (may stay null: no display scaling).
  armies::ArmySession* armySession = nullptr;
  scores::LocalPlayerCollection* localPlayers = nullptr;
  const art::Frames* frames = nullptr;
  // The end of a battle (objectives, score screens): the finished game and what records it.
  state::EntityManager* store = nullptr;
  core::PlayerManager* players = nullptr;
  systems::ReplaySystem* replay = nullptr;
  core::ResourceManager* resources = nullptr;
  scores::AchievementManager* achievements = nullptr;
  // Army-builder play: the data packs whose maps the scenario-type and map windows offer.
  const staticmodel::DataPackList* dataPacks = nullptr;
  // The unit-information window: the battle's combat and entity questions (with the store above).
  logic::CombatInfo* combatInfo = nullptr;
  logic::EntityInfo* entityInfo = nullptr;
  // The campaign selection map's region overlays; without it the map shows no tints.
  z2d::utils::ShaderManager* shaders = nullptr;
  // The news server the start menu asks, as scheme and host; empty: none, and the start menu asks
  // nothing.
  std::string newsServer;
  // The page of the publisher's other games the start menu offers; empty: none, and it offers none.
  std::string moreGamesPage;
};

class WindowControllerFactory
{
public:
  WindowControllerFactory(scripting::CommandManager& commands, menuui::WindowManager& windows,
                          const staticmodel::Mod& mod);
  virtual ~WindowControllerFactory();
  WindowControllerFactory(const WindowControllerFactory&) = delete;
  WindowControllerFactory& operator=(const WindowControllerFactory&) = delete;

  // The controller class the window name calls for, by the first matching row of the controller table
  // ("WindowControllerFactory.cpp"): "StandardWindowController" for a name that matches none.
  static const char* controllerClassFor(const std::string& windowName, bool usesCombinedNewGameWindow);

  // A new controller for the window; null, with a log line, when the controller the table names needs
  // services that were not given (the window manager then opens nothing). The flags tell a
  // "map-overlay" window that a layout variant replaced its file and that the device is a tablet.
  virtual std::unique_ptr<WindowController> makeController(const std::string& windowName, engine::Node* root,
                                                           bool variantLoaded, bool isTablet);

  // The battle screen that the "map-overlay" window drives, with the in-game key bindings the window
  // offers while it is on top. Without a screen the window is refused.
  void setInGameUI(gameui::InGameUI* inGameUI, menuui::KeyMap* inGameKeys)
  {
    this->inGameUI = inGameUI;
    this->inGameKeys = inGameKeys;
  }
  // Gives the settings windows their controllers; until then they are refused.
  void setSettingsServices(const SettingsServices& services);
  // The services of the game's own windows; all must outlive the controllers made with them.
  void assignServices(const ControllerServices& given) { services = given; }
  // Online play: gives the lobby, log-in and registration windows their controllers.
  void setMultiplayerServices(const MultiplayerServices& given)
  {
    multiplayer = std::make_unique<MultiplayerServices>(given);
  }

protected:
  // What a window whose controller's services are missing gets: null after a log line that names the
  // window and the controller class.
  virtual std::unique_ptr<WindowController>
  refuseWindow(const std::string& windowName, const std::string& controllerClass, engine::Node* root);

private:
  // The controller the table names for the window, or null when its services are missing.
  std::unique_ptr<WindowController> makeTableController(const std::string& windowName,
                                                        std::string_view controllerClass, engine::Node* root,
                                                        bool variantLoaded, bool isTablet);
  // The controller of a settings window, or null for another window or without the settings services.
  std::unique_ptr<WindowController> makeSettingsController(const std::string& windowName, engine::Node* root);
  std::unique_ptr<WindowController> makeGameController(const std::string& className, engine::Node* root);
  // The campaign windows' controllers, or null without the scores, settings and timer.
  std::unique_ptr<WindowController> makeCampaignController(const std::string& windowName,
                                                           const std::string& className, engine::Node* root);
  // Online play: the lobby's and the log-in windows' controllers, or null.
  std::unique_ptr<WindowController> makeMultiplayerController(const std::string& className,
                                                              engine::Node* root);

  gameui::InGameUI* inGameUI = nullptr;
  menuui::KeyMap* inGameKeys = nullptr;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  const staticmodel::Mod& mod;
  std::unique_ptr<SettingsServices> settings;
  ControllerServices services;
  // Online play.
  std::unique_ptr<MultiplayerServices> multiplayer;
  // The weapons of the chart when the services give none.
  std::unique_ptr<staticmodel::WeaponSpecManager> ownWeapons;
  // Army-builder play: the scenario types over the data packs, read on first use.
  std::unique_ptr<armies::ArmyBuilderScenarioList> armyBuilderScenarios;
  // The unit-information window: the help texts of the unit kinds, read on first use.
  std::unique_ptr<staticmodel::BlueprintHelp> blueprintHelp;
  // The choose-force window: the fixed armies (core and support forces), read on first use.
  std::unique_ptr<armies::FixedArmies> fixedArmies;
  const components::BlueprintManager* fixedArmiesBlueprints = nullptr;
};

} // namespace wincontrollers
