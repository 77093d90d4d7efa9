#include "app/BattleMapView.h"

#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/utils/Paths.h"

#include <algorithm>

void SheetLoader::start(std::vector<std::string> resources, std::function<void()> completion)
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
  if (root_ != nullptr && root_->isBuilt())
  {
    root_->game().session.assignWorldRepresentationBuilder(nullptr);
    root_->game().closeGame();
  }
  unitDrawing_.reset();
  staticDrawing_.reset();
  terrainArt_.reset();
  root_.reset();
  for (engine::Node* layer : layers_)
  {
    if (layer != nullptr)
    {
      layer->dropReference();
    }
  }
  if (mapRoot_ != nullptr)
  {
    mapRoot_->dropReference();
  }
  if (scene_ != nullptr)
  {
    scene_->dropReference();
  }
}

bool BattleMapView::open(const std::string& scenario, engine::Extent2F screen)
{
  if (!core::GameRoot::searchBundle(z2d::utils::bundleDirectory()))
  {
    logger_log(LOG_LEVEL_FATAL, "Tarvel2D: no file service for the bundle.");
    return false;
  }
  core::GameRootOptions options;
  options.loadScreen = &loader_;
  root_ = std::make_unique<core::GameRoot>(config_, std::move(options));
  if (!root_->isBuilt())
  {
    return false;
  }
  core::GameServices& g = root_->game();
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::singleton();
  g.frameSets.assignFrameCache(cache);
  frames_.emplace(*cache, 1.0f, 1.0f);

  scene_ = engine::Scene::make();
  scene_->addReference();
  mapRoot_ = engine::Node::make();
  mapRoot_->addReference();
  scene_->attachChild(mapRoot_);
  for (int32_t i = 0; i < MapLayerCount; ++i)
  {
    layers_[static_cast<std::size_t>(i)] = engine::Node::make();
    layers_[static_cast<std::size_t>(i)]->addReference();
    mapRoot_->attachChildAtDepth(layers_[static_cast<std::size_t>(i)], i);
  }

  terrainArt_.emplace(g.mod, layer(Terrain), layer(Units), *frames_, g.artInfo, g.frameSets, false);
  unitDrawing_.emplace(g.store, g.mod, layer(Units), g.players, g.events, g.config, g.artInfo, *frames_,
                       g.weapons, g.combatInfo, g.positions, random_);
  unitDrawing_->setBehaviourTreeSystem(&g.behaviourTreeSystem);
  staticDrawing_.emplace(g.store, g.mod, layer(StaticBottom), layer(Units), layer(StaticTop), g.artInfo,
                         *frames_, g.players, g.events);
  // The drawing systems follow the simulation's systems in every step.
  g.systemManager.addSystem(&*unitDrawing_);
  g.systemManager.addSystem(&*staticDrawing_);
  g.session.assignWorldRepresentationBuilder(&*terrainArt_);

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
  const float scale =
      std::clamp(std::min(screen.width * 0.9f / width, screen.height * 0.9f / height), 0.1f, 2.0f);
  mapRoot_->assignScale(scale);
  mapRoot_->assignPositionXY((screen.width - width * scale) / 2 - left * scale,
                             (screen.height - height * scale) / 2 - bottom * scale);
  // The first frames work out what each side sees and place every unit.
  g.runFrames(2);
  return true;
}

void BattleMapView::advanceFrame()
{
  if (root_ != nullptr && root_->isBuilt())
  {
    root_->game().runFrames(1);
  }
}
