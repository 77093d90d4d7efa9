#pragma once
// The ring under the selected unit: it turns with the screen's pulse and is tinted blue for the
// listed side's own units, red for others and white for entities of no side; bodies that cover
// several hexes get the large ring when the art has one.

#include "game/mapview/MaskSprites.h"

#include <cstdint>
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
}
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
}

namespace gameui
{

struct PulseValue;

class SelectionRing
{
public:
  static constexpr uint32_t kNoEntity = 0xFFFFFFFF;

  SelectionRing(const staticmodel::Mod& mod, state::EntityManager& entities, engine::Node& parent,
                orders::PossibleOrders* possibleOrders, const PulseValue* pulse, const art::Frames& frames);
  ~SelectionRing();
  SelectionRing(const SelectionRing&) = delete;
  SelectionRing& operator=(const SelectionRing&) = delete;

  // Marks the unit. The first call makes the rings; a missing normal ring frame is logged ("Missing
  // frame: %s") and normal-sized units then get no ring.
  void select(uint32_t entity);
  void hide();
  // Places the shown ring under the unit, turned by the pulse's phase.
  void update(float dt);
  void setPossibleOrders(orders::PossibleOrders* possibleOrders) { possibleOrders_ = possibleOrders; }
  void clearPossibleOrders() { possibleOrders_ = nullptr; }
  static void addSpriteSheets(std::set<std::string>& sheets);

  uint32_t entity() const { return entity_; }
  engine::Sprite* ring() const { return ring_.get(); }
  engine::Sprite* largeRing() const { return largeRing_.get(); }

private:
  uint32_t entity_ = kNoEntity;
  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  engine::Node& parent_;
  RetainedRef<engine::Sprite> ring_;
  RetainedRef<engine::Sprite> largeRing_;
  orders::PossibleOrders* possibleOrders_;
  const PulseValue* pulse_;
  const art::Frames& frames_;
  bool useLarge_ = false;
  // The rings are looked up once.
  bool made_ = false;
};

} // namespace gameui
