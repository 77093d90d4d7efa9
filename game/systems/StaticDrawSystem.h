#pragma once
// Draws the entities that carry a StaticDraw component (minefields, wrecks, fixed objects) as up to three
// images, one in each of a bottom, middle and top map layer, and steps the animated static items of the
// loaded map's terrain art. A bridge without a StaticDraw component of its own is drawn as a plain bridge
// along its axis. Enemy minefields stay hidden from the local side; a turn change rebuilds
// every minefield with the visibility of the new local side.

#include "game/systems/System.h"

#include <cstdint>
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
class ArtInfo;
class ArtSubstitutionSet;
class Frames;
} // namespace art

namespace core
{
class PlayerManager;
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

namespace staticview
{
class WorldRepresentation;
}

namespace systems
{

class StaticDrawSystem final : public System
{
public:
  enum Level
  {
    Bottom = 0,
    Middle = 1,
    Top = 2,
    LevelCount = 3
  };

  // Subscribes StartTurn.
  StaticDrawSystem(state::EntityManager& store, const staticmodel::Mod& mod, engine::Node& bottomLayer,
                   engine::Node& middleLayer, engine::Node& topLayer, const art::ArtInfo& artInfo,
                   const art::Frames& frames, core::PlayerManager& players, scripting::EventManager& events);
  ~StaticDrawSystem();
  StaticDrawSystem(const StaticDrawSystem&) = delete;
  StaticDrawSystem& operator=(const StaticDrawSystem&) = delete;

  void update(bool moreStepsFollow, float dt) override;
  void reset() override;
  void entityWillBeRemoved(uint32_t entity, RemovalReason reason) override;
  void entityRemoved(uint32_t entity) override { (void)entity; }
  // Keeps the world and chooses the substitution set its base terrain names, else the first.
  void scenarioLoaded(const staticmodel::World& world) override;
  // Forgets the world, the set and the map's art: nothing is drawn until the next scenario.
  void gameClosed() override;

  // The terrain art of the loaded map, whose animated items each step advances; null for none.
  void setWorldRepresentation(staticview::WorldRepresentation* representation)
  {
    representation_ = representation;
  }
  staticview::WorldRepresentation* worldRepresentation() const { return representation_; }

  // Every StaticDraw component of a minefield gets its refresh flag set.
  void onStartTurn();

  // The node holding the entity's image in a level; null when it has none.
  engine::Node* node(Level level, uint32_t entity) const;

  // The frame of a bridge without art of its own along the axis of a direction (the same for d and d + 3).
  static std::string bridgeFrameName(uint32_t direction);

private:
  using NodeMap = std::unordered_map<uint32_t, engine::Node*>;

  // Puts the sprite (none: an empty node) at the entity's position in a level.
  void place(Level level, uint32_t entity, engine::Sprite* sprite, bool hidden);
  void placeBridges();
  void release(uint32_t entity);
  bool isMinefield(uint32_t entity) const;

  state::EntityManager& store_;
  core::PlayerManager& players_;
  const staticmodel::Mod& mod_;
  engine::Node* layers_[LevelCount];
  NodeMap nodes_[LevelCount];
  std::vector<engine::Node*> pools_[LevelCount];
  const staticmodel::World* world_ = nullptr;
  const art::ArtInfo& artInfo_;
  const art::Frames& frames_;
  const art::ArtSubstitutionSet* substitutions_ = nullptr;
  staticview::WorldRepresentation* representation_ = nullptr;
  scripting::EventManager& events_;
};

} // namespace systems
