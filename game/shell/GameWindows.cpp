#include "game/shell/GameWindows.h"

#include "game/shell/WindowServices.h"

namespace core
{

std::function<std::unique_ptr<menuui::WindowManager>(const staticmodel::Mod&, scripting::CommandManager&,
                                                     const scripting::QueryManager&, scripting::Timer&)>
windowManagerOn(const WindowStage& stage)
{
  return [stage](const staticmodel::Mod& mod, scripting::CommandManager& commands,
                 const scripting::QueryManager& queries, scripting::Timer& timer)
  {
    menuui::WindowManager::Services services{stage.battleLayer,
                                             stage.startLayer,
                                             stage.battleScene,
                                             stage.startScene,
                                             commands,
                                             queries,
                                             timer,
                                             mod};
    services.config = &stage.config;
    services.keyHandler = &stage.keys;
    services.keyNames = &stage.keyNames;
    services.shaders = &stage.shaders;
    return std::make_unique<menuui::WindowManager>(services);
  };
}

GameWindows::GameWindows(GameServices& game, WindowParts parts)
    : game(game), music(game.config, std::move(parts.openTrack)),
      developerCommands(game.commands, game.config, parts.startUpNotes, parts.frames,
                        parts.mapFrames != nullptr ? *parts.mapFrames : parts.frames, game.mod,
                        parts.mapCamera)
{
  game.session.assignDeveloperCommands(&developerCommands);
  developerCommands.setSession(&game.session);
  factory_ =
      parts.makeFactory
          ? parts.makeFactory(game.commands, game.windows, game.mod)
          : std::make_unique<wincontrollers::WindowControllerFactory>(game.commands, game.windows, game.mod);
  // The battle screen's window offers the root's in-game key map to the keyboard while it is on top.
  factory_->setInGameUI(parts.battleScreen, &game.inGameKeys);
  // The objectives and score windows end the battle; the windows that start a game start the next.
  services_ = windowServicesOf(game, &music, &parts.frames);
  services_.developerCommands = &developerCommands;
  // The campaign selection map tints its regions with the map's shaders.
  services_.shaders = &parts.shaders;
  if (parts.newsServer)
  {
    services_.newsServer = *parts.newsServer;
  }
  factory_->assignServices(services_);
  factory_->setMultiplayerServices(multiplayerServicesOf(game, parts.keyNames));
  // The settings windows edit the battle's key bindings and size the program's window.
  factory_->setSettingsServices({game.config, parts.keys, parts.keyNames, game.inGameKeys,
                                 game.rebindableKeys, parts.screenModes, parts.desktop});
  game.windows.setWindowControllerFactory(factory_.get());
}

GameWindows::~GameWindows()
{
  developerCommands.setSession(nullptr);
  game.session.assignDeveloperCommands(nullptr);
}

} // namespace core
