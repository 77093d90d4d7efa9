/*
 * Builds a playable battle around the composition root's game: a scene with one node per map
 * layer, the drawing, effect and sound systems that draw into those layers, and the overlays for
 * highlights and fog. Opening makes the scene first, then the presentation, then starts the
 * scenario, because each stage uses what the one before it made. The game calls back with a world
 * or its end, and these calls attach or detach the overlays. Each displayed frame steps the
 * simulation and then brings the camera, fog and highlight pulse up to date. Closing undoes all
 * this in dependency order.
 */
#include "app/BattleMapView.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/components/SideComponent.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/utils/Paths.h"

#include <algorithm>

// Loads synchronously, so the completion runs before this returns, even for an empty list. Names
// without the ".plist" ending are passed over, and so is a bare ".plist": the size must exceed 6.
// For "units.plist", 11 characters long, the comparison starts at index 5.
void SheetLoader::startLoading(std::vector<std::string> resources, std::function<void()> completion)
{
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  for (const std::string& resource : resources)
  {
    if (resource.size() > 6 && resource.compare(resource.size() - 6, 6, ".plist") == 0)
    {
      cache->loadSheet(resource);
    }
  }
  completion();
}

BattleMapView::BattleMapView(core::Config& config) : config_(config)
{
}

BattleMapView::~BattleMapView()
{
  close();
}

// Can run twice, once by hand and once from the destructor: the first pass leaves every pointer
// null and every optional empty, so the second finds nothing to do.
void BattleMapView::close()
{
  if (root_ != nullptr && root_->isBuilt())
  {
    // The camera's listener goes with the sound manager below.
    root_->game().camera.setSoundManager(nullptr);
    // The session was given the address of terrainArt_, so it is withdrawn before that object is
    // reset below.
    root_->game().session.assignWorldRepresentationBuilder(nullptr);
    root_->game().closeGame();
    root_->game().events.unsubscribe(scripting::events::FogOfWarChange, this);
  }
  // The systems leave before the services they hold; the sound system before its sound manager, the
  // emitters before their pool and the pool before its sprite particles.
  floatingItems_.reset();
  remnants_.reset();
  soundSystem_.reset();
  sounds_.reset();
  music_.reset();
  emitters_.reset();
  effectPool_.reset();
  spriteParticles_.reset();
  statsDrawing_.reset();
  fog_.reset();
  highlights_.reset();
  unitDrawing_.reset();
  staticDrawing_.reset();
  terrainArt_.reset();
  wholeMap_.reset();
  root_.reset();
  if (markerNode_ != nullptr)
  {
    markerNode_->dropReference();
  }
  markerNode_ = nullptr;
  for (engine::Node*& layer : layers_)
  {
    // A layer is still null when opening stopped before the scene was made.
    if (layer != nullptr)
    {
      layer->dropReference();
      layer = nullptr;
    }
  }
  if (mapRoot_ != nullptr)
  {
    mapRoot_->dropReference();
    mapRoot_ = nullptr;
  }
  if (scene_ != nullptr)
  {
    scene_->dropReference();
    scene_ = nullptr;
  }
}

// Call it on a new or closed view, since the scene and node pointers are overwritten. A false
// return leaves what was built so far in place, and close() or the destructor releases it.
bool BattleMapView::open(const std::string& scenario, engine::Extent2F screen)
{
  if (!core::GameRoot::searchBundle(z2d::utils::bundleDirectory()))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: no file service for the bundle.");
    return false;
  }
  core::GameRootOptions options;
  options.loadScreen = &loader_;
  options.inGameUI = this;
  root_ = std::make_unique<core::GameRoot>(config_, std::move(options));
  if (!root_->isBuilt())
  {
    return false;
  }
  core::GameServices& g = root_->game();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  g.frameSets.assignFrameCache(cache);
  // Needed before buildPresentation(), which dereferences frames_ for nearly every system.
  frames_.emplace(*cache, 1.0f, 1.0f);

  scene_ = engine::Scene::make();
  scene_->addReference();
  mapRoot_ = engine::Node::make();
  mapRoot_->addReference();
  scene_->attachChild(mapRoot_);
  for (int32_t i = 0; i < MapLayerCount; ++i)
  {
    // The index serves as array slot and as depth, so the enum's order is the drawing order.
    layers_[static_cast<std::size_t>(i)] = engine::Node::make();
    layers_[static_cast<std::size_t>(i)]->addReference();
    mapRoot_->attachChildAtDepth(layers_[static_cast<std::size_t>(i)], i);
  }

  // Comes before the scenario starts, so that the terrain builder and the drawing systems are
  // already in place when its world is made.
  buildPresentation(g);

  if (!g.startScenario(scenario))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: the scenario '%s' did not start.", scenario.c_str());
    return false;
  }

  // The whole map centred on the screen, as large as fits.
  const gamerules::HexGrid& grid = g.world()->gridGeometry();
  const float w = g.mod.hexSize().width;
  const float h = g.mod.hexSize().height;
  const float left = grid.lowerCorner().x * w;
  const float bottom = grid.lowerCorner().y * h;
  const float width = (grid.upperCorner().x - grid.lowerCorner().x) * w;
  const float height = (grid.upperCorner().y - grid.lowerCorner().y) * h;
  // The tighter side decides, with a tenth of the screen left free. A 2000 by 1000 map on a 1000
  // by 800 screen gives min(0.45, 0.72) = 0.45. The clamp keeps a tiny map from growing past
  // double size; a map that needs less than 0.1 runs over the edges.
  const float scale =
      std::clamp(std::min(screen.width * 0.9f / width, screen.height * 0.9f / height), 0.1f, 2.0f);
  mapRoot_->assignScale(scale);
  // Subtracting the scaled lower corner allows for a grid that does not begin at zero. With the
  // numbers above and left = -100, x is 50 + 45 = 95, which puts the map's left edge at 50 and its
  // right edge at 950.
  mapRoot_->assignPositionXY((screen.width - width * scale) / 2 - left * scale,
                             (screen.height - height * scale) / 2 - bottom * scale);
  // The first frames work out what each side sees and place every unit.
  g.runFrames(2);
  g.camera.updateListener();
  return true;
}

void BattleMapView::buildPresentation(core::GameServices& g)
{
  terrainArt_.emplace(g.mod, layer(Terrain), layer(Units), *frames_, g.artInfo, g.frameSets, false);
  g.session.assignWorldRepresentationBuilder(&*terrainArt_);

  markerNode_ = engine::Node::make();
  markerNode_->addReference();
  layer(Highlights).attachChild(markerNode_);
  // The highlights and the fog are made when the first world is attached, once their sheets are loaded.
  g.events.subscribeU(scripting::events::FogOfWarChange, this,
                      [this, &g](uint32_t side)
                      {
                        const orders::PossibleOrders* lister = g.players.localPossibleOrders();
                        if (lister != nullptr && lister->side() == side)
                        {
                          fogDirty_ = true;
                        }
                      });

  wholeMap_.emplace(g);
  unitDrawing_.emplace(g.store, g.mod, layer(Units), g.players, g.events, g.config, g.artInfo, *frames_,
                       g.weapons, g.combatInfo, g.positions, *wholeMap_, random_);
  unitDrawing_->setBehaviourTreeSystem(&g.behaviourTreeSystem);
  statsDrawing_.emplace(g.store, g.mod, layer(UnitStats), g.players, g.blueprints, g.events, g.config,
                        *frames_, g.entityInfo, g.combatInfo, g.positions);
  staticDrawing_.emplace(g.store, g.mod, layer(StaticBottom), layer(Units), layer(StaticTop), g.artInfo,
                         *frames_, g.players, g.events);
  // Particles, pool and emitters form a chain in which each is built on the one before. The random
  // generator is shared with unit drawing, remnants and fog, so an extra draw in one shifts the
  // numbers the others get.
  spriteParticles_.emplace(g.mod, layer(StaticBottom), *frames_, g.frameSets,
                           [this] { return random_.next(); });
  effectPool_.emplace(layer(StaticBottom), g.store, *spriteParticles_);
  emitters_.emplace(g.mod, g.store, layer(StaticBottom), *effectPool_, g.events, g.weapons, g.players,
                    g.frameSets, *frames_, random_);
  music_.emplace(g.config);
  sounds_.emplace(g.config, g.commands);
  // The listener follows the local side's view centre.
  g.camera.setSoundManager(&*sounds_);
  soundSystem_.emplace(g.store, *sounds_, g.moveSystem, g.events, g.weapons);
  remnants_.emplace(g.store, g.events, random_);
  floatingItems_.emplace(g.mod, g.store, g.events, layer(Floating), *frames_);

  // Each takes its place in the fixed update order among the simulation's systems: the drawing systems
  // before the replay system, the effects, sound, remnants and floating items before the anti-aircraft
  // system.
  systems::SystemManager& systems = g.systemManager;
  // The manager receives addresses inside the optionals, so none of these systems may be emplaced
  // anew while the game runs.
  systems.insertSystemBefore(&*unitDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*statsDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*staticDrawing_, &g.replaySystem);
  systems.insertSystemBefore(&*emitters_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*soundSystem_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*remnants_, &g.antiAircraftSystem);
  systems.insertSystemBefore(&*floatingItems_, &g.antiAircraftSystem);
}

// The set merges duplicates. The two fixed sheets are added even without a built game; the fog's
// sheets depend on the mod, so they need one.
void BattleMapView::collectResources(std::set<std::string>& resources)
{
  resources.insert(kOverlaySheet);
  resources.insert(kHighlightSheet);
  if (root_ != nullptr && root_->isBuilt())
  {
    gameui::FogOfWar::collectSpriteSheets(resources, root_->game().mod);
  }
}

// A null world detaches the overlays and the camera's grid but leaves the music as it is;
// gameClosed() stops that.
void BattleMapView::setWorld(const staticmodel::World* world)
{
  if (world != nullptr && root_ != nullptr && root_->isBuilt())
  {
    // Both look their frames up when made, so they are made once the first battle's sheets are loaded,
    // and kept for the next.
    core::GameServices& g = root_->game();
    if (!highlights_)
    {
      highlights_.emplace(*markerNode_, g.mod, shaders_, pulse_, *frames_, g.positions, *this);
    }
    if (!fog_)
    {
      fog_.emplace(layer(FogOfWar), g.mod, shaders_, *frames_, g.frameSets, random_);
    }
  }
  if (highlights_)
  {
    highlights_->setWorld(world);
  }
  if (fog_)
  {
    fog_->setWorld(world);
  }
  // A new world needs a full fog update, which waits for the next advanceFrame().
  fogDirty_ = world != nullptr;
  if (root_ != nullptr && root_->isBuilt())
  {
    gameui::CameraHandler& camera = root_->game().camera;
    if (world != nullptr)
    {
      camera.setWorldGrid(&world->gridGeometry());
    }
    else
    {
      camera.clearWorldGrid();
    }
  }
  if (world != nullptr && music_)
  {
    music_->play(kBattleMusic);
  }
}

// Detaches the overlays without destroying them, so the next setWorld() reuses them.
void BattleMapView::gameClosed()
{
  if (root_ != nullptr && root_->isBuilt())
  {
    root_->game().camera.clearWorldGrid();
  }
  if (highlights_)
  {
    highlights_->clearWorld();
  }
  if (fog_)
  {
    fog_->clearWorld();
  }
  fogDirty_ = false;
  if (music_)
  {
    music_->stop();
  }
}

// Requires a built game and an existing fog_, which advanceFrame() checks. The early returns leave
// fogDirty_ set, so the update is tried again on the next frame until the local side can be found.
void BattleMapView::refreshFog()
{
  core::GameServices& g = root_->game();
  const orders::PossibleOrders* lister = g.players.localPossibleOrders();
  if (lister == nullptr)
  {
    return;
  }
  const auto* side =
      static_cast<const components::SideComponent*>(g.store.getComponent(lister->side(), components::Side));
  if (side == nullptr)
  {
    return;
  }
  fog_->update(side->visibleHexes);
  fogDirty_ = false;
}

void BattleMapView::playEverySideByComputer()
{
  // The mode can only be toggled, so it is tested first; otherwise a second call would switch it
  // off again.
  if (root_ != nullptr && root_->isBuilt() && !root_->game().players.aiTestMode())
  {
    root_->game().players.toggleAITest();
  }
}

// The simulation moves one step per call whatever dt is; dt drives only the pulse and the fog
// animation.
void BattleMapView::advanceFrame(float dt)
{
  if (root_ == nullptr || !root_->isBuilt())
  {
    return;
  }
  root_->game().runFrames(1);
  // Scripted camera moves play out (the map itself stays fitted to the window until the battle
  // screen's input drives the map camera); the sound listener follows them.
  root_->game().camera.update();
  // Checked after the simulation step, so a change of sight raised in that step shows in the same
  // frame.
  if (fogDirty_ && fog_)
  {
    refreshFog();
  }
  pulse_.advance(dt);
  if (highlights_)
  {
    highlights_->updateOpacity();
  }
  if (fog_)
  {
    fog_->advanceAnimations(dt);
  }
}
