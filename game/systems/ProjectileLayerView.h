#pragma once
// The projectiles drawn on the map. The projectile system places its sprites and shadows on a layer
// of records, so that a game without a window plays exactly as one with a window; this view mirrors
// those records, once per simulation step, into engine sprites on the map layer the window draws.

#include "game/systems/System.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

namespace art
{
class Frames;
class FrameAnimationManager;
class Sprite;
class SpriteLayer;
} // namespace art

namespace systems
{

class ProjectileLayerView final : public System
{
public:
  // None of the arguments is owned; the view's sprites go on the map layer and leave it with the view.
  ProjectileLayerView(const art::SpriteLayer& records, engine::Node& mapLayer, const art::Frames& frames,
                      art::FrameAnimationManager& frameSets);
  ~ProjectileLayerView();
  ProjectileLayerView(const ProjectileLayerView&) = delete;
  ProjectileLayerView& operator=(const ProjectileLayerView&) = delete;

  // Adds, updates and removes the engine sprites so that they show what the records say now.
  void mirror();

  // The engine sprite showing the record; null when the record is not on the layer or its frame could
  // not be found.
  engine::Sprite* spriteOf(const art::Sprite* record) const;
  std::size_t spriteCount() const { return mirrors_.size(); }

  void update(bool moreStepsFollow, float dt) override;
  void reset() override { mirror(); }
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override { (void)world; }
  void gameClosed() override { mirror(); }

private:
  struct Mirror
  {
    // Retained while the record is on the layer.
    engine::Sprite* sprite = nullptr;
    std::string frame;
    uint32_t frameIndex = 0;
  };

  // A sprite showing the record's frame (a frame file, or the indexed frame of an animation); null,
  // logged once per name, when there is no such frame.
  engine::Sprite* makeSprite(const art::Sprite& record);
  void applyFrame(engine::Sprite& sprite, const art::Sprite& record);
  void drop(Mirror& mirror);

  const art::SpriteLayer& records_;
  engine::Node& layer_;
  const art::Frames& frames_;
  art::FrameAnimationManager& frameSets_;
  // Keyed by the record's address, only while that record is on the layer.
  std::map<const art::Sprite*, Mirror> mirrors_;
  std::set<std::string> missing_;
};

} // namespace systems
