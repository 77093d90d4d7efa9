#pragma once
// The program's game: the composition root's services with the start menu or one scenario
// started, its map drawn in the thirteen map layers of the game scene that the Director runs (terrain
// art, static objects, hex highlights, units, their status overlays, floating markers, effects and the
// local side's fog of war), the heads-up display over it (the window "map-overlay" on the scene's HUD
// layer, driven by the battle screen), its sounds and music played, and the simulation advanced once
// per displayed frame.

#include "engine/foundation/Extent2F.h"
#include "game/art/Frames.h"
#include "game/art/ParticleSystemManager.h"
#include "game/art/SpriteEmitterParticles.h"
#include "game/art/WorldRepresentationBuilder.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/InputHandler.h"
#include "game/gameui/Multitouch.h"
#include "game/gameui/PulseValue.h"
#include "game/mapview/ShaderManager.h"
#include "game/menuui/CommandInterface.h"
#include "game/menuui/ConfigurableKeys.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/LoadScreen.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/commands/TestCommands.h"
#include "game/shell/GameRoot.h"
#include "game/shell/GameWindows.h"
#include "game/sound/MusicPlayer.h"
#include "game/sound/SoundManager.h"
#include "game/systems/DrawSystem.h"
#include "game/systems/EmitterSystem.h"
#include "game/systems/FloatingItemSystem.h"
#include "game/systems/NonRuleRandom.h"
#include "game/systems/ProjectileLayerView.h"
#include "game/systems/RemnantSystem.h"
#include "game/systems/SoundSystem.h"
#include "game/systems/StaticDrawSystem.h"
#include "game/systems/StatsDrawSystem.h"
#include "game/utils/KeyDescriptions.h"
#include "game/wincontrollers/ScreenModes.h"
#include "game/wincontrollers/WindowControllerFactory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Camera;
class EventListenerKeyboard;
class Layer;
class Node;
class Scene;
} // namespace engine

namespace core
{

// Loads the sprite sheets a game needs at once, in place of the loading screen, and pins them as the
// loading screen does, so that the free pass between battles keeps them.
class SheetLoader final : public menuui::LoadScreen
{
public:
  // The root's resource manager, which pins; until it is given, sheets are only loaded.
  void assignResources(ResourceManager* resources) { resources_ = resources; }
  void startLoading(std::vector<std::string> resources, std::function<void()> completion) override;

private:
  ResourceManager* resources_ = nullptr;
};

// The unit drawing's view of the camera while the whole map is fitted to the window: every point is
// on screen.
class WholeMapInView final : public gameui::CameraHandler
{
public:
  explicit WholeMapInView(core::GameServices& g)
      : gameui::CameraHandler(g.mod, g.store, g.players, nullptr, nullptr, g.commands)
  {
  }
  bool isVisible(const engine::Vector2F& point) const override
  {
    (void)point;
    return true;
  }
};

// The program's game: the root with its windows and battle screen, and the drawing systems of the map.
class Game final
{
public:
  // The map-layer nodes in the order of creation, which is their drawing order.
  enum MapLayer
  {
    Terrain = 0,       // tiles, low side terrain, static items' bases
    StaticBottom = 1,  // the bottom images of static objects, map effects and sprite trails
    Highlights = 2,    // hex highlights and markers
    PathArrows = 3,    // path arrow outlines
    PathArrowsTop = 4, // path arrow bodies
    Units = 5,         // side terrain, trees, static items, units, static objects' middle images
    StaticTop = 6,     // the top images of static objects, projectiles and their shadows
    UnitStats = 7,     // unit status overlays
    Floating = 8,      // floating icons and texts
    LossMarkers = 9,   // loss-expectation markers
    FogOfWar = 10,     // fog of war, the off-screen arrow and the facing turn buttons
    RadarDots = 11,    // radar dots
    Diagnostics = 12,  // on-map diagnostics (not drawn yet)
    MapLayerCount = 13
  };

  // The sheet of the unit status overlays' icons.
  static constexpr const char* kOverlaySheet = "core-ingame-4444/core-ingame-4444.plist";
  // The sheet of the hex highlights' masks.
  static constexpr const char* kHighlightSheet = "core-ingame-alpha.plist";
  // The sheet of the windows' panels and buttons.
  static constexpr const char* kWindowSheet = "windows/windows.plist";
  // The music of a battle.
  static constexpr const char* kBattleMusic = "ingame";
  // The first window the player meets.
  static constexpr const char* kStartMenu = "start-menu";

  // The engine's code of the key that opens the developer's console (the grave accent).
  static constexpr int32_t kConsoleKey = 123;

  // The native view is the window the screen-resolution window resizes; null: a view without a
  // display (that window then lists no sizes).
  explicit Game(Config& config, platform::uikit::EngineEAGLView* nativeView = nullptr);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // Builds the game, starts the scenario (its state path as the game names it) and makes the scene that
  // shows its map centred in a screen of the given size; false, with the reason logged, when any step
  // fails.
  bool open(const std::string& scenario, engine::Extent2F screen);
  // The same over the file service's search paths as they stand, with the program's start-up choices.
  bool openScenario(const std::string& scenario, engine::Extent2F screen, core::GameRootOptions options);
  // Builds the game over the file service's search paths as they stand, without a scenario, makes
  // the start scene the first scene and opens the start menu on it; false, with the reason logged,
  // when the game cannot be built.
  bool openStartMenu(engine::Extent2F screen, core::GameRootOptions options);
  // Ends the game and lets go of everything it built, the sound and music devices among them; the
  // program calls it before the engine shuts down, which ends the process without unwinding.
  void close();
  // Keeps what the player did in the running local battle in its autosave, as leaving it does, when the
  // program must end without leaving it (the window's display is gone); true when the autosave holds it.
  bool autosaveBeforeEnd();
  // The computer plays the local side too (the players' AI test mode).
  void playEverySideByComputer();
  // One displayed frame: the simulation, then the battle screen's views by the frame's length in
  // seconds.
  void advanceFrame(float dt);

  engine::Scene* scene() const { return scene_; }
  // The heads-up display's layer over the map.
  engine::Layer* hudLayer() const { return hudLayer_; }
  gameui::InGameUI* screen() const { return screen_.get(); }
  core::GameRoot* root() const { return root_.get(); }
  engine::Node& layer(MapLayer which) const { return *layers_[which]; }
  menuui::CommandInterface* console() { return console_ ? &*console_ : nullptr; }
  // The window the screen-resolution window resizes; given before the game is built.
  void assignNativeView(platform::uikit::EngineEAGLView* nativeView) { nativeView_ = nativeView; }
  // The notes of the program's start-up (the art set chosen and why), which "sysInfo" reports; given
  // before the game is built.
  void assignStartUpNotes(std::vector<std::string> notes) { startUpNotes_ = std::move(notes); }
  scripting::TestCommands* testCommands() { return windows_ ? &windows_->developerCommands : nullptr; }
  // The windows' services: the music player, the developer's commands and the window factory; null
  // until the game is built.
  GameWindows* windows() { return windows_ ? &*windows_ : nullptr; }
  // The battle screen's input handler, which runs the simulation while the battle is shown; null
  // until the game is built.
  const gameui::InputHandler* input() const { return input_ ? &*input_ : nullptr; }

private:
  // Builds the layers' views and the window's systems on the built game and puts each system in its
  // place of the fixed update order.
  void buildPresentation(core::GameServices& g);
  // Builds the root over the options with its scenes, windows, battle screen and map drawing.
  bool build(engine::Extent2F screen, core::GameRootOptions options);
  bool startScenario(const std::string& scenario);

  // The console over whichever scene runs, opened by its key.
  void buildConsole(core::GameServices& g);

  core::Config& config_;
  platform::uikit::EngineEAGLView* nativeView_ = nullptr;
  SheetLoader loader_;
  std::optional<menuui::KeyHandler> keys_;
  z2d::utils::KeyDescriptions keyNames_;
  std::optional<wincontrollers::ViewScreenModes> screenModes_;
  engine::Layer* consoleLayer_ = nullptr;
  std::optional<menuui::CommandInterface> console_;
  engine::EventListenerKeyboard* consoleKey_ = nullptr;
  std::vector<std::string> startUpNotes_;
  // Whether the console was open when the frame began: the key that closes it must not open it again.
  bool consoleWasOpen_ = false;
  // The frames shown so far, which time the computer players' turns.
  int64_t shownFrames_ = 0;
  // Prepared over the root's services once the root is built, released before the root goes.
  std::unique_ptr<gameui::InGameUI> screen_;
  std::unique_ptr<core::GameRoot> root_;
  // The music, the developer's commands and the window factory; let go before the root's commands.
  std::optional<GameWindows> windows_;
  // Whether the battle's map was shown in the last frame: its music starts as it comes on.
  bool battleWasShown_ = false;
  // The game scene (the map and the HUD layer over it) and the menu scene with its layer.
  engine::Scene* scene_ = nullptr;
  engine::Layer* hudLayer_ = nullptr;
  engine::Scene* menuScene_ = nullptr;
  engine::Layer* menuLayer_ = nullptr;
  // The battle layer: the map layers' root, drawn by the map camera.
  engine::Layer* mapRoot_ = nullptr;
  engine::Camera* mapCamera_ = nullptr;
  std::array<engine::Node*, MapLayerCount> layers_{};
  std::optional<art::Frames> frames_;
  systems::NonRuleRandom random_{1};
  // The map's camera as the unit drawing asks it what is in view.
  std::optional<WholeMapInView> wholeMap_;
  std::optional<staticview::WorldRepresentationBuilder> terrainArt_;
  std::optional<systems::DrawSystem> unitDrawing_;
  std::optional<systems::StaticDrawSystem> staticDrawing_;
  // Made once; the highlight and fog layers share its programs.
  z2d::utils::ShaderManager shaders_;
  std::optional<systems::StatsDrawSystem> statsDrawing_;
  std::optional<art::SpriteEmitterParticles> spriteParticles_;
  std::optional<art::ParticleSystemManager> effectPool_;
  std::optional<systems::EmitterSystem> emitters_;
  std::optional<sound::SoundManager> sounds_;
  std::optional<systems::SoundSystem> soundSystem_;
  std::optional<systems::RemnantSystem> remnants_;
  std::optional<systems::FloatingItemSystem> floatingItems_;
  // The projectiles and their shadows, mirrored from the projectile system's records.
  std::optional<systems::ProjectileLayerView> projectiles_;
  // Made last and let go first: they call the screen and the root's services.
  std::optional<gameui::InputHandler> input_;
  std::optional<gameui::Multitouch> pinch_;
};

// The composition root: builds the whole game into the program (every service of the root, the
// windows with their controllers' services, the keys, the console, the developer's commands, the map's
// layers and drawing systems) and opens the start menu. False, with the reason logged, when the game
// cannot be built.
bool buildGame(Game& game, engine::Extent2F screen, GameRootOptions options);

} // namespace core
