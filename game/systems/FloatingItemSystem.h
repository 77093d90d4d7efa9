#pragma once
// Texts and icons that rise from the map and fade where something happened: the strength a unit lost,
// a miss, a destroyed unit and its victory points, a captured control point, the action points an
// order cost, and a flank or rear icon beside a flanking hit. Items move and fade once per simulation
// step; their labels and sprites are pooled and never destroyed.

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "game/systems/FloatingItem.h"
#include "game/systems/System.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine
{
class Node;
}

namespace art
{
class Frames;
}

namespace orders
{
class Order;
}

namespace scripting
{
class EventManager;
}

namespace state
{
class EntityManager;
}

namespace staticmodel
{
class Mod;
}

namespace systems
{

class FloatingItemSystem final : public System
{
public:
  // New labels and sprites go under the parent node (a map layer).
  FloatingItemSystem(const staticmodel::Mod& mod, state::EntityManager& store,
                     scripting::EventManager& events, engine::Node& parent, const art::Frames& frames);
  ~FloatingItemSystem();
  FloatingItemSystem(const FloatingItemSystem&) = delete;
  FloatingItemSystem& operator=(const FloatingItemSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  void reset() override {}
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override { (void)world; }
  // Hides every shown item and returns it to its pool; queued texts are dropped too, so that none
  // appears in the next game at an old position.
  void gameClosed() override;

  // "-<cost>AP" over the order's unit, for the kinds that spend action points, in a mod that uses them.
  void showOrderCost(const orders::Order& order);
  // A text at the entity's Position; nothing for an entity without one.
  void showTextAt(const std::string& text, uint32_t entity, engine::ByteRGB colour);

  const std::vector<FloatingItem*>& activeItems() const { return active_; }

private:
  struct PendingText
  {
    std::string text;
    engine::ByteRGB colour;
    engine::Vector3F position;
    float delay = 0.0f;
  };

  // A text item with the text, colour and outline, placed at the map point; null when no label could
  // be made.
  FloatingText* showText(const std::string& text, engine::ByteRGB colour, const engine::Vector3F& at);
  FloatingText* takeText(const std::string& text);
  FloatingIcon* takeIcon();
  engine::Vector2F toScreen(const engine::Vector3F& at) const;
  void onHit(uint32_t hitEntity, uint32_t flank, const engine::Vector3F& at, uint32_t primary, int32_t delta);
  void onMiss(uint32_t target);
  void onCapture(uint32_t point, uint32_t unit);

  const staticmodel::Mod& mod_;
  state::EntityManager& store_;
  scripting::EventManager& events_;
  engine::Node& parent_;
  const art::Frames& frames_;
  std::vector<FloatingItem*> active_;
  std::vector<FloatingText*> freeTexts_;
  std::vector<FloatingIcon*> freeIcons_;
  std::vector<PendingText> pending_;
  // Every item made, for its lifetime; the lists above only point into it.
  std::vector<std::unique_ptr<FloatingItem>> items_;
};

} // namespace systems
