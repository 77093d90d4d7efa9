#pragma once
// Draws a small status overlay over every entity with hit points: its strength as a number or a health
// bar, and icons for quality, a possible mount or dismount, disruption, low ammunition, weapon type, a
// joined leader, active buffs and destroyed weapons. Overlays are placed in screen units from the mod's
// offsets, work only on the last step of a displayed frame, and are pooled and reused.

#include "game/systems/System.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Label;
class Node;
class Sprite;
} // namespace engine

namespace art
{
class Frames;
}

namespace components
{
class BlueprintManager;
class TurnCounterComponent;
} // namespace components

namespace core
{
class Config;
class PlayerManager;
} // namespace core

namespace logic
{
class CombatInfo;
class EntityInfo;
class PositionInfo;
} // namespace logic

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

class StatsDrawSystem final : public System
{
public:
  // Buff-slot codes of the destroyed-weapons icons.
  static constexpr int32_t SOME_WEAPONS_DESTROYED = 1024;
  static constexpr int32_t ALL_WEAPONS_DESTROYED = 1025;

  struct BuffSlot
  {
    int32_t code = -1;
    engine::Sprite* sprite = nullptr;
  };

  // One entity's overlay; everything below the container is its child.
  struct UnitOverlay
  {
    int32_t shownValue = -1;
    engine::Node* container = nullptr;
    engine::Label* valueLabel = nullptr;
    engine::Sprite* qualityIcon = nullptr;
    engine::Sprite* morphIcon = nullptr;
    engine::Sprite* disruptedIcon = nullptr;
    engine::Sprite* lowAmmunitionIcon = nullptr;
    engine::Sprite* unitTypeIcon = nullptr;
    engine::Sprite* leaderIcon = nullptr;
    engine::Sprite* healthBar = nullptr;
    engine::Sprite* emptyHealthBar = nullptr;
    bool unitTypeLookedUp = false;
    std::vector<BuffSlot> buffSlots;
    int32_t labelLine = -1;
  };

  // Subscribes Morph. Containers are made under the overlay layer.
  StatsDrawSystem(state::EntityManager& store, const staticmodel::Mod& mod, engine::Node& overlayLayer,
                  core::PlayerManager& players, components::BlueprintManager& blueprints,
                  scripting::EventManager& events, core::Config& settings, const art::Frames& frames,
                  logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo,
                  logic::PositionInfo& positions);
  ~StatsDrawSystem();
  StatsDrawSystem(const StatsDrawSystem&) = delete;
  StatsDrawSystem& operator=(const StatsDrawSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  // Every overlay goes back to the pool.
  void reset() override;
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override { (void)entity; }
  void scenarioLoaded(const staticmodel::World& world) override { world_ = &world; }
  // Forgets the world: nothing is drawn until the next scenario.
  void gameClosed() override { world_ = nullptr; }

  // The entity's overlay, for the battle screen and tests; null when it has none.
  const UnitOverlay* overlayOf(uint32_t entity) const;

private:
  UnitOverlay& overlayFor(uint32_t entity);
  void releaseOverlay(UnitOverlay& overlay);
  void onMorph(uint32_t entity);

  void drawHealthBars(uint32_t entity, UnitOverlay& overlay);
  void drawValue(uint32_t entity, UnitOverlay& overlay);
  void assignLabelLines(uint32_t entity);
  void drawQuality(uint32_t entity, UnitOverlay& overlay);
  void drawMorph(uint32_t entity, UnitOverlay& overlay);
  void drawDisrupted(uint32_t entity, UnitOverlay& overlay);
  void drawLowAmmunition(uint32_t entity, UnitOverlay& overlay);
  void drawUnitType(uint32_t entity, UnitOverlay& overlay);
  void drawLeader(uint32_t entity, UnitOverlay& overlay);
  void drawBuffs(uint32_t entity, UnitOverlay& overlay);
  // Shows the frame in the slot at index k of the buff row, when the slot's code changes.
  void showBuffSlot(UnitOverlay& overlay, std::size_t slot, int32_t code, const std::string& frameName,
                    int32_t k);
  void place(uint32_t entity, UnitOverlay& overlay);
  bool visible(uint32_t entity, const components::TurnCounterComponent* counter) const;
  // A made sprite attached to the container at the offset (in hexes); null stays null.
  engine::Sprite* attachAt(UnitOverlay& overlay, engine::Sprite* sprite, float ox, float oy) const;
  bool hasLargeObstruction(uint32_t entity) const;

  state::EntityManager& store_;
  const staticmodel::Mod& mod_;
  logic::EntityInfo& entityInfo_;
  engine::Node& overlayLayer_;
  std::unordered_map<uint32_t, UnitOverlay*> overlays_;
  std::vector<UnitOverlay*> pool_;
  // Every record made, for the system's lifetime; the map and the pool point into it.
  std::vector<std::unique_ptr<UnitOverlay>> records_;
  core::PlayerManager& players_;
  const staticmodel::World* world_ = nullptr;
  components::BlueprintManager& blueprints_;
  scripting::EventManager& events_;
  core::Config& settings_;
  const art::Frames& frames_;
  logic::CombatInfo& combatInfo_;
  logic::PositionInfo& positions_;
  // Read once per update.
  const std::vector<bool>* visibleHexes_ = nullptr;
  bool fogApplies_ = false;
  uint32_t localSide_ = 0;
};

} // namespace systems
