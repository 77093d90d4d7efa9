#pragma once
// Dots over the enemy space units that the viewing side cannot see, on maps whose base terrain has
// animated fog of war; animated when the art has a radar-dot animation. Dots are kept and reused.

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
class Sprite;
} // namespace engine
namespace art
{
class FrameAnimation;
class FrameAnimationManager;
class Frames;
} // namespace art
namespace orders
{
class PossibleOrders;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel

namespace gameui
{

class RadarDots
{
public:
  RadarDots(state::EntityManager& entities, const art::Frames& frames, engine::Node& parent,
            const staticmodel::Mod& mod, art::FrameAnimationManager& animations);
  ~RadarDots();
  RadarDots(const RadarDots&) = delete;
  RadarDots& operator=(const RadarDots&) = delete;

  // Enables the dots when the world's base terrain is one of the mod's animated-fog terrains, then
  // refreshes them at once.
  void setWorld(const staticmodel::World* world);
  // The lister whose side is the viewing side; refreshes at once.
  void setPossibleOrders(orders::PossibleOrders* possibleOrders);
  // Places, shows and hides the dots and advances the animation; nothing while disabled.
  void update(float dt);
  // The entity is gone: its dot is hidden and dropped.
  void removeEntity(uint32_t entity);
  // Hides every dot, keeps it for reuse, and disables the view.
  void clear();
  static void addSpriteSheets(std::set<std::string>& sheets);

  bool enabled() const { return enabled_; }
  float time() const { return time_; }
  // The dot of an entity; null when it has none.
  engine::Sprite* dotOf(uint32_t entity) const;
  std::size_t dotCount() const { return dots_.size(); }
  std::size_t spareCount() const { return spareDots_.size(); }

private:
  bool qualifies(uint32_t entity, uint32_t ownSide, const std::vector<bool>& visible, int32_t& hex) const;
  engine::Sprite* takeDot();
  // Hides the sprite, takes it off the map and drops the view's reference.
  static void dropSprite(engine::Sprite* sprite);

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  const art::Frames& frames_;
  engine::Node& parent_;
  const art::FrameAnimation* animation_ = nullptr;
  orders::PossibleOrders* possibleOrders_ = nullptr;
  const staticmodel::World* world_ = nullptr;
  // Each map and list holds a reference on its sprites.
  std::unordered_map<uint32_t, engine::Sprite*> dots_;
  std::vector<engine::Sprite*> spareDots_;
  float time_ = 0.0f;
  bool enabled_ = false;
};

} // namespace gameui
