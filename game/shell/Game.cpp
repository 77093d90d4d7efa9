#include "game/shell/Game.h"

#include "engine/device/GLView.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gameui/EventLogView.h"
#include "game/scripting/commands/TestCommands.h"
#include "game/shell/WindowServices.h"
#include "game/utils/Paths.h"

#include <algorithm>
#include <filesystem>

namespace core
{

void SheetLoader::startLoading(std::vector<std::string> resources, std::function<void()> completion)
{
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  for (const std::string& resource : resources)
  {
    if (resource.size() > 6 && resource.compare(resource.size() - 6, 6, ".plist") == 0)
    {
      if (resources_ != nullptr)
      {
        resources_->pinSpriteSheet(resource);
      }
      else
      {
        cache->loadSheet(resource);
      }
    }
  }
  completion();
}

Game::Game(core::Config& config, platform::uikit::EngineEAGLView* nativeView)
    : config_(config), nativeView_(nativeView)
{
}

Game::~Game()
{
  close();
}

bool Game::autosaveBeforeEnd()
{
  return root_ != nullptr && root_->isBuilt() && root_->game().session.autosaveBeforeLeaving();
}

void Game::close()
{
  if (root_ != nullptr && root_->isBuilt())
  {
    // The camera's listener goes with the sound manager below.
    root_->game().camera.setSoundManager(nullptr);
    root_->game().session.assignWorldRepresentationBuilder(nullptr);
    root_->game().closeGame();
    // Projectile frames are again only those registered with the root.
    root_->game().projectileFrames.setFrameSource(nullptr);
  }
  // The screen lets go of the services before they go; the systems leave before the services they
  // hold; the sound system before its sound manager, the emitters before their pool and the pool
  // before its sprite particles.
  if (screen_ != nullptr)
  {
    screen_->releaseScreen();
  }
  if (root_ != nullptr && root_->isBuilt())
  {
    root_->game().camera.setInputHandler(nullptr);
  }
  if (consoleKey_ != nullptr)
  {
    engine::Director::singleton()->readEventDispatcher()->dropListener(consoleKey_);
    consoleKey_ = nullptr;
  }
  if (root_ != nullptr && root_->isBuilt())
  {
    root_->game().windows.setCommandInterface(nullptr);
  }
  console_.reset();
  pinch_.reset();
  input_.reset();
  projectiles_.reset();
  floatingItems_.reset();
  remnants_.reset();
  soundSystem_.reset();
  sounds_.reset();
  emitters_.reset();
  effectPool_.reset();
  spriteParticles_.reset();
  statsDrawing_.reset();
  unitDrawing_.reset();
  staticDrawing_.reset();
  terrainArt_.reset();
  wholeMap_.reset();
  // The windows' services go before the game's, whose commands they registered with.
  windows_.reset();
  root_.reset();
  screen_.reset();
  screenModes_.reset();
  keys_.reset();
  for (engine::Node*& layer : layers_)
  {
    if (layer != nullptr)
    {
      layer->dropReference();
      layer = nullptr;
    }
  }
  const auto drop = [](auto*& node)
  {
    if (node != nullptr)
    {
      node->dropReference();
      node = nullptr;
    }
  };
  drop(mapRoot_);
  drop(mapCamera_);
  drop(hudLayer_);
  drop(menuLayer_);
  drop(consoleLayer_);
  drop(scene_);
  drop(menuScene_);
}

bool Game::open(const std::string& scenario, engine::Extent2F screen)
{
  if (!core::GameRoot::searchBundle(z2d::utils::bundleDirectory()))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: no file service for the bundle.");
    return false;
  }
  return openScenario(scenario, screen, core::GameRootOptions{});
}

bool Game::openScenario(const std::string& scenario, engine::Extent2F screen, core::GameRootOptions options)
{
  return build(screen, std::move(options)) && startScenario(scenario);
}

bool Game::openStartMenu(engine::Extent2F screen, core::GameRootOptions options)
{
  if (!build(screen, std::move(options)))
  {
    return false;
  }
  // The start scene is the first scene; the window manager moves to the battle scene when a game's
  // heads-up display opens and back when a menu window does.
  engine::Director::singleton()->stackScene(menuScene_);
  root_->game().windows.showWindow(kStartMenu);
  return true;
}

bool Game::build(engine::Extent2F screen, core::GameRootOptions options)
{
  // The converted windows lie in "ui/" beside the program; they are found before the bundle's files.
  {
    engine::FileUtils* files = engine::FileUtils::shared();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error)
    {
      std::vector<std::string> folders = files->readSearchDirectories();
      folders.insert(folders.begin(), (program.parent_path() / "ui").string() + "/");
      files->assignSearchDirectories(folders);
    }
  }
  // The game scene holds the map and, above it, the HUD layer of the heads-up display windows; the
  // menu scene the menu windows.
  scene_ = engine::Scene::make();
  scene_->addReference();
  // The battle layer is the map's root, which the map camera draws; its arrival on stage switches the
  // battle screen's input on.
  mapRoot_ = engine::Layer::make();
  mapRoot_->addReference();
  scene_->attachChild(mapRoot_);
  // The map is drawn in the window's pixels, the unit in which the camera handler measures the view it
  // centres and clamps; the design size stands in while no view has a viewport yet.
  engine::Extent2F mapExtent = screen;
  if (const engine::Director* director = engine::Director::readExisting();
      director != nullptr && director->readView() != nullptr &&
      director->readView()->viewportArea().size.width > 0.0f &&
      director->readView()->viewportArea().size.height > 0.0f)
  {
    mapExtent = director->readView()->viewportArea().size;
  }
  mapCamera_ = engine::Camera::makeOrthographic(mapExtent.width, mapExtent.height, -1024.0f, 1024.0f);
  mapCamera_->addReference();
  mapCamera_->assignCameraFlag(gameui::InputHandler::MAP_CAMERA_MASK);
  scene_->attachChild(mapCamera_);
  hudLayer_ = engine::Layer::make();
  hudLayer_->addReference();
  scene_->attachChild(hudLayer_);
  menuScene_ = engine::Scene::make();
  menuScene_->addReference();
  menuLayer_ = engine::Layer::make();
  menuLayer_->addReference();
  menuScene_->attachChild(menuLayer_);
  for (int32_t i = 0; i < MapLayerCount; ++i)
  {
    layers_[static_cast<std::size_t>(i)] = engine::Node::make();
    layers_[static_cast<std::size_t>(i)]->addReference();
    mapRoot_->attachChildAtDepth(layers_[static_cast<std::size_t>(i)], i);
  }

  keys_.emplace();
  screen_ = std::make_unique<gameui::InGameUI>();
  if (options.keyHandler == nullptr)
  {
    options.keyHandler = &*keys_;
  }
  options.loadScreen = &loader_;
  options.inGameUI = screen_.get();
  // The computer players' turns last at least a second of frames as the display shows them, sixty a
  // second when the machine keeps up: a machine that draws slowly still shows the whole turn, and a
  // battle under a fixed die goes the same way, frame for frame, however fast the machine draws.
  if (!options.computerPlayerClock)
  {
    options.computerPlayerClock = [this] { return shownFrames_ * 1000 / 60; };
  }
  options.makeWindows =
      windowManagerOn({*hudLayer_, *menuLayer_, *scene_, *menuScene_, *keys_, keyNames_, config_, shaders_});
  root_ = std::make_unique<core::GameRoot>(config_, std::move(options));
  if (!root_->isBuilt())
  {
    return false;
  }
  core::GameServices& g = root_->game();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  g.frameSets.assignFrameCache(cache);
  frames_.emplace(*cache, 1.0f, 1.0f);
  // The status overlays' icons, the highlight masks and the windows' art stay loaded for every battle:
  // pinned, as is every sheet a battle loads, so that the free pass between battles keeps them.
  loader_.assignResources(&g.resources);
  for (const char* sheet : {kOverlaySheet, kHighlightSheet, kWindowSheet})
  {
    g.resources.pinSpriteSheet(sheet);
  }

  // The settings windows size the program's window.
  screenModes_.emplace(nativeView_);
  WindowParts parts{*frames_,  shaders_,      *mapCamera_,           *keys_,
                    keyNames_, *screenModes_, nativeView_ != nullptr};
  parts.startUpNotes = startUpNotes_;
  parts.battleScreen = screen_.get();
  windows_.emplace(g, std::move(parts));
  buildConsole(g);
  // The screen plays the end of the battle's sounds.
  sounds_.emplace(g.config, g.commands);
  // The listener follows the local side's view centre.
  g.camera.setSoundManager(&*sounds_);
  screen_->prepareScreen(gameui::InGameUI::Screen{
      g.mod, g.store, layer(Highlights), layer(FogOfWar), shaders_, g.commands, g.events, g.players,
      g.windows, g.camera, g.combatInfo, g.entityInfo, g.positions, *frames_, *frames_, g.config, g.timer,
      g.replaySystem, g.eventLog, g.frameSets, random_, &*sounds_,
      // The map markers' layers and the move rules of the path arrows.
      &layer(PathArrows), &layer(PathArrowsTop), &layer(LossMarkers), &g.moveInfo,
      // The combat analysis: the era's shooting-modifier view and the space-era outcome texts.
      g.eraFactory.get(), &g.spaceRangedAnalysis, &g.spaceCloseAnalysis,
      // The radar dots' layer.
      &layer(RadarDots)});

  buildPresentation(g);

  // Clicks, drags, the wheel and pinches reach the battle screen through its input handler, which also
  // advances the simulation and the screen once per frame while the battle layer is on stage.
  input_.emplace(*mapRoot_, *screen_, g.windows, g.speed, g.session, *mapCamera_, *mapRoot_, g.achievements,
                 config_, g.mod, false);
  pinch_.emplace(*input_);
  g.camera.setInputHandler(&*input_);
  return true;
}

bool Game::startScenario(const std::string& scenario)
{
  core::GameServices& g = root_->game();
  if (!g.startScenario(scenario))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the scenario '%s' did not start.", scenario.c_str());
    return false;
  }

  windows_->music.play(kBattleMusic);
  // The first frames work out what each side sees and place every unit.
  g.runFrames(2);
  g.camera.updateListener();
  return true;
}

void Game::buildConsole(core::GameServices& g)
{
  // The console lies over whichever scene runs, hidden until its key opens it.
  consoleLayer_ = engine::Layer::make();
  consoleLayer_->addReference();
  consoleLayer_->assignVisibility(false);
  menuScene_->attachChild(consoleLayer_);
  console_.emplace(*consoleLayer_, g.queries, g.commands, *keys_, config_, keyNames_);
  g.windows.attachSharedLayers(mapRoot_, consoleLayer_, nullptr);
  g.windows.setCommandInterface(&*console_);
  // The keyboard's own handling runs first: while the console is open the key closes it there.
  consoleKey_ = engine::EventListenerKeyboard::make();
  consoleKey_->onPress = [this](engine::EventKeyboard::KeyCode code, engine::Event*)
  {
    if (code == kConsoleKey && console_ && !consoleWasOpen_ && !console_->isActive())
    {
      console_->openFromKey();
    }
  };
  engine::Director::singleton()->readEventDispatcher()->addListenerWithPriority(consoleKey_, 2);
}

void Game::buildPresentation(core::GameServices& g)
{
  terrainArt_.emplace(g.mod, layer(Terrain), layer(Units), *frames_, g.artInfo, g.frameSets, false);
  g.session.assignWorldRepresentationBuilder(&*terrainArt_);

  wholeMap_.emplace(g);
  unitDrawing_.emplace(g.store, g.mod, layer(Units), g.players, g.events, g.config, g.artInfo, *frames_,
                       g.weapons, g.combatInfo, g.positions, *wholeMap_, random_);
  unitDrawing_->setBehaviourTreeSystem(&g.behaviourTreeSystem);
  statsDrawing_.emplace(g.store, g.mod, layer(UnitStats), g.players, g.blueprints, g.events, g.config,
                        *frames_, g.entityInfo, g.combatInfo, g.positions);
  staticDrawing_.emplace(g.store, g.mod, layer(StaticBottom), layer(Units), layer(StaticTop), g.artInfo,
                         *frames_, g.players, g.events);
  spriteParticles_.emplace(g.mod, layer(StaticBottom), *frames_, g.frameSets,
                           [this] { return random_.next(); });
  effectPool_.emplace(layer(StaticBottom), g.store, *spriteParticles_);
  emitters_.emplace(g.mod, g.store, layer(StaticBottom), *effectPool_, g.events, g.weapons, g.players,
                    g.frameSets, *frames_, random_);
  soundSystem_.emplace(g.store, *sounds_, g.moveSystem, g.events, g.weapons);
  remnants_.emplace(g.store, g.events, random_);
  floatingItems_.emplace(g.mod, g.store, g.events, layer(Floating), *frames_);
  // Projectiles: the root's projectile system finds its frames in the loaded sheets, and its records
  // are drawn on map layer 6.
  g.projectileFrames.setFrameSource([cache = &frames_->frameCache()](const std::string& name)
                                    { return cache->lookupFrameNamed(name) != nullptr; });
  projectiles_.emplace(g.projectileLayer, layer(StaticTop), *frames_, g.frameSets);

  // Each takes its place in the fixed update order among the simulation's systems: the drawing systems
  // before the replay system, the effects, sound, remnants and floating items before the anti-aircraft
  // system.
  systems::SystemManager& systems = g.systemManager;
  systems.insertSystemBefore(&*unitDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*statsDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*staticDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*emitters_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*soundSystem_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*remnants_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*floatingItems_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*projectiles_, &g.antiAircraftSystem);
}

bool buildGame(Game& game, engine::Extent2F screen, GameRootOptions options)
{
  return game.openStartMenu(screen, std::move(options));
}

void Game::playEverySideByComputer()
{
  if (root_ != nullptr && root_->isBuilt() && !root_->game().players.aiTestMode())
  {
    root_->game().players.toggleAITest();
  }
}

void Game::advanceFrame(float dt)
{
  if (root_ == nullptr || !root_->isBuilt())
  {
    return;
  }
  ++shownFrames_;
  consoleWasOpen_ = console_ && console_->isActive();
  // However the battle was begun (the menus, a saved game, the command line), its music plays once
  // its map is shown, unless music (the menus' or the score screen's) plays still.
  const bool battleShown = input_ && input_->isTouchInputActive();
  if (battleShown && !battleWasShown_ && !windows_->music.isPlaying())
  {
    windows_->music.play(kBattleMusic);
  }
  battleWasShown_ = battleShown;
  // The input handler's frame step runs the simulation and the screen while the battle is shown; the
  // frames of the first battle's start run here, before the game scene is on stage.
  if (!input_ || !input_->isTouchInputActive())
  {
    root_->game().runFrames(1);
    screen_->update(dt);
    return;
  }
  // In a battle the input handler runs the simulation; the online client's frames (its batch checks,
  // resends and held turn upload) go on all the same.
  root_->game().tickClientFrame();
}

} // namespace core
