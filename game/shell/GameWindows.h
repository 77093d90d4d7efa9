#pragma once
// The windows' half of the composition root: the window manager over a game's commands, script
// methods and timer, and, once the game is built, its music player, the developer's commands and the
// window factory with every service the controllers take, installed on the game's window manager.
// The program builds its windows here, and so does every test that opens the game's windows, so that
// a service the program lacks is lacking in the tests too.

#include "game/scripting/commands/TestCommands.h"
#include "game/shell/GameRoot.h"
#include "game/sound/MusicPlayer.h"
#include "game/wincontrollers/WindowControllerFactory.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine
{
class Camera;
class Layer;
class Scene;
} // namespace engine
namespace wincontrollers
{
class ScreenModes;
}

namespace core
{

// Where the windows are shown and what they read the keyboard and light their buttons with.
struct WindowStage
{
  // The battle scene with its heads-up display layer, and the start scene with its menu layer.
  engine::Layer& battleLayer;
  engine::Layer& startLayer;
  engine::Scene& battleScene;
  engine::Scene& startScene;
  menuui::KeyHandler& keys;
  const z2d::utils::KeyDescriptions& keyNames;
  const Config& config;
  // Hovered buttons light up with the map's brightening program.
  z2d::utils::ShaderManager& shaders;
};

// The root's maker of the window manager (GameRootOptions::makeWindows) over the stage, which must
// outlive the root.
std::function<std::unique_ptr<menuui::WindowManager>(const staticmodel::Mod&, scripting::CommandManager&,
                                                     const scripting::QueryManager&, scripting::Timer&)>
windowManagerOn(const WindowStage& stage);

// What the windows need of the windowed program besides the game's services. All must outlive the
// windows.
struct WindowParts
{
  WindowParts(art::Frames& frames, z2d::utils::ShaderManager& shaders, engine::Camera& mapCamera,
              menuui::KeyHandler& keys, const z2d::utils::KeyDescriptions& keyNames,
              wincontrollers::ScreenModes& screenModes, bool desktop)
      : frames(frames), shaders(shaders), mapCamera(mapCamera), keys(keys), keyNames(keyNames),
        screenModes(screenModes), desktop(desktop)
  {
  }

  // The display's sprite maker: the interface's, and the map's unless another is given below.
  art::Frames& frames;
  z2d::utils::ShaderManager& shaders;
  // The map's camera, which "sysInfo" reports.
  engine::Camera& mapCamera;
  menuui::KeyHandler& keys;
  const z2d::utils::KeyDescriptions& keyNames;
  wincontrollers::ScreenModes& screenModes;
  // Whether the platform has a pointer and a keyboard (the screen resolution, mouse and keyboard
  // windows).
  bool desktop = true;
  // The notes of the program's start-up, which "sysInfo" reports.
  std::vector<std::string> startUpNotes;
  // The battle screen that the window "map-overlay" drives; null: that window is refused.
  gameui::InGameUI* battleScreen = nullptr;
  // The map's sprite maker when it is not the interface's, which "sysInfo" reports.
  art::Frames* mapFrames = nullptr;

  // What a test puts in place of the program's own:
  // makes the factory (a test's may make controllers of its own for some windows); none: the
  // program's;
  std::function<std::unique_ptr<wincontrollers::WindowControllerFactory>(
      scripting::CommandManager&, menuui::WindowManager&, const staticmodel::Mod&)>
      makeFactory;
  // opens the music player's tracks; none: the platform's track player;
  sound::MusicPlayer::TrackOpener openTrack;
  // the news server the start menu asks; none: the one the environment names, if any.
  std::optional<std::string> newsServer;
};

// Built once the game's services are; the game must outlive it.
class GameWindows
{
public:
  GameWindows(GameServices& game, WindowParts parts);
  ~GameWindows();
  GameWindows(const GameWindows&) = delete;
  GameWindows& operator=(const GameWindows&) = delete;

  wincontrollers::WindowControllerFactory& factory() { return *factory_; }
  // The services the factory was given, as the controllers get them.
  const wincontrollers::ControllerServices& services() const { return services_; }

  GameServices& game;
  // The menus', battles' and score screens' music.
  sound::MusicPlayer music;
  // The developer's commands; building them switches the automatic load test off. The session and
  // the campaign victory and new-game windows are given them.
  scripting::TestCommands developerCommands;

private:
  wincontrollers::ControllerServices services_;
  std::unique_ptr<wincontrollers::WindowControllerFactory> factory_;
};

} // namespace core
