// The ridge skirmish loaded on the composition root with its art drawn: the root's frame sets load
// the bundled sheets through the engine's sprite-frame cache, a unit drawing system over the root's
// services puts every unit on a layer of its own, and, when a test asks, the status overlays go on a
// second layer above it from the bundled overlay sheet, loaded as the battle screen loads it, and the
// remnant system joins the root's systems so that destroyed units leave wrecks. The graphics
// device is the recording one unless a test installs the headless GL device first.
#pragma once

#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/components/PositionComponent.h"
#include "game/gameui/CameraHandler.h"
#include "game/systems/DrawSystem.h"
#include "game/systems/RemnantSystem.h"
#include "game/systems/StatsDrawSystem.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"

#include <memory>
#include <optional>

namespace drawtest
{

// A camera whose view a test switches: everything or nothing is in view.
class SwitchedCamera final : public gameui::CameraHandler
{
public:
  explicit SwitchedCamera(core::GameServices& g)
      : gameui::CameraHandler(g.mod, g.store, g.players, nullptr, nullptr, g.commands)
  {
  }
  bool isVisible(const engine::Vector2F& point) const override
  {
    (void)point;
    return seen;
  }
  bool seen = true;
};

class DrawnBattle
{
public:
  // The Director (and the device under it) must exist already.
  explicit DrawnBattle(core::Config& config) : battle_(config)
  {
    map_ = engine::Node::make();
    map_->addReference();
    layer_ = engine::Node::make();
    map_->attachChildAtDepth(layer_, 0);
    overlayLayer_ = engine::Node::make();
    map_->attachChildAtDepth(overlayLayer_, 1);
    battle_.game().frameSets.assignFrameCache(engine::SpriteFrameCache::singleton());
  }
  ~DrawnBattle()
  {
    if (remnants_.has_value() || joined_)
    {
      // The game closes while the remnant system still hears of it; afterwards the root's system
      // manager calls no system again.
      game().closeGame();
      remnants_.reset();
    }
    overlays_.reset();
    drawing_.reset();
    map_->dropReference();
  }
  DrawnBattle(const DrawnBattle&) = delete;
  DrawnBattle& operator=(const DrawnBattle&) = delete;

  // Starts the ridge skirmish (with the rule die in the given state) and builds the drawing system
  // over it.
  bool start(const std::string& dieState = "")
  {
    if (!battle_.isBuilt() || !battle_.start(battletest::RIDGE, dieState))
    {
      return false;
    }
    core::GameServices& g = game();
    camera_.emplace(g);
    drawing_.emplace(g.store, g.mod, *layer_, g.players, g.events, g.config, g.artInfo, frames_, g.weapons,
                     g.combatInfo, g.positions, *camera_, random_);
    drawing_->setBehaviourTreeSystem(&g.behaviourTreeSystem);
    drawing_->scenarioLoaded(*g.world());
    // The first frames work out what each side sees.
    g.runFrames(2);
    return true;
  }
  // After start: loads the overlay sheet as the battle screen does and builds the status overlays.
  void startOverlays()
  {
    core::GameServices& g = game();
    engine::SpriteFrameCache::singleton()->loadSheet(OVERLAY_SHEET);
    overlays_.emplace(g.store, g.mod, *overlayLayer_, g.players, g.blueprints, g.events, g.config, frames_,
                      g.entityInfo, g.combatInfo, g.positions);
    overlays_->scenarioLoaded(*g.world());
  }
  // After start: the remnant system joins the root's systems (after the others, as nothing in these
  // tests depends on its place in the order).
  void startRemnants()
  {
    core::GameServices& g = game();
    remnants_.emplace(g.store, g.events, g.nonRuleRandom);
    remnants_->scenarioLoaded(*g.world());
    g.systemManager.addSystem(&*remnants_);
  }
  // After start: the drawing system joins the root's systems where the battle screen puts it, so that
  // it draws as the battle plays.
  void joinSystems()
  {
    game().systemManager.insertSystemBefore(&*drawing_, &game().replaySystem);
    joined_ = true;
  }
  // One displayed frame of the unit drawing: the last step of a frame.
  void drawFrame() { drawing_->update(false, systems::STEP_LENGTH); }
  // The same frame's status overlays, which follow the units in the update order.
  void drawOverlays() { overlays_->update(false, systems::STEP_LENGTH); }

  // The sheet of the status overlays' bars and icons.
  static constexpr const char* OVERLAY_SHEET = "core-ingame-4444/core-ingame-4444.plist";

  core::GameServices& game() { return battle_.game(); }
  battletest::ComputerBattle& battle() { return battle_; }
  systems::DrawSystem& drawing() { return *drawing_; }
  systems::StatsDrawSystem& overlays() { return *overlays_; }
  systems::RemnantSystem& remnants() { return *remnants_; }
  SwitchedCamera& camera() { return *camera_; }
  // The units' layer, and the map node that holds it with the overlays' layer above it.
  engine::Node& layer() { return *layer_; }
  engine::Node& map() { return *map_; }
  engine::Vector3F& position(uint32_t entity)
  {
    return static_cast<components::PositionComponent*>(
               game().store.getComponent(entity, components::Position))
        ->position;
  }

private:
  battletest::ComputerBattle battle_;
  engine::Node* map_ = nullptr;
  engine::Node* layer_ = nullptr;
  art::Frames frames_{*engine::SpriteFrameCache::singleton(), 1.0f, 1.0f};
  systems::NonRuleRandom random_{7};
  std::optional<SwitchedCamera> camera_;
  bool joined_ = false;
  std::optional<systems::DrawSystem> drawing_;
  engine::Node* overlayLayer_ = nullptr;
  std::optional<systems::StatsDrawSystem> overlays_;
  std::optional<systems::RemnantSystem> remnants_;
};

} // namespace drawtest
