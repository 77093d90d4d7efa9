#pragma once
// A small battle for system tests: a mod and a map of a few hexes, the entity store on it with its
// position index, the event bus with a recorder of what was raised, and helpers that put units and
// points on hexes.

#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/logic/PositionInfo.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/systems/SystemManager.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <memory>
#include <string>
#include <vector>

namespace systemstest
{

class MapGame
{
public:
  explicit MapGame(int32_t columns = 5, int32_t rows = 5, staticmodel::testing::WorldParts parts = {},
                   const std::vector<staticmodel::testing::HexValues>& hexes = {})
  {
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
    world = staticmodel::testing::makeWorld(map.mod(), columns, rows, hexes, std::move(parts));
    store.setWorld(world.get());
    events.subscribeAll([this](const scripting::EventData* event) { raised.push_back(event->event); });
  }
  ~MapGame() { store.clearWorld(); }
  MapGame(const MapGame&) = delete;
  MapGame& operator=(const MapGame&) = delete;

  template <class T> T& add(uint32_t entity, std::unique_ptr<T> component)
  {
    T& held = *component;
    store.addComponent(std::move(component), entity);
    return held;
  }
  template <class T> T& add(uint32_t entity) { return add(entity, std::make_unique<T>()); }
  template <class T> T* get(uint32_t entity, components::ComponentType type)
  {
    return static_cast<T*>(store.getComponent(entity, type));
  }

  // The centre of a hex at ground level.
  engine::Vector3F centre(int32_t hex) const { return world->hexAt(hex)->positionRef(); }

  // A side entity with a side record of that code.
  void addSide(uint32_t id, const std::string& code)
  {
    specs.push_back(std::make_unique<staticmodel::SideSpec>(code, code, code, code));
    add<components::SideComponent>(id).sideSpec = specs.back().get();
  }
  void place(uint32_t entity, const engine::Vector3F& position)
  {
    auto* held = get<components::PositionComponent>(entity, components::Position);
    if (held == nullptr)
    {
      held = &add<components::PositionComponent>(entity);
    }
    held->position = position;
    positions.invalidateOccupancy();
  }
  // A unit of the side with hit points, a mobility and a behaviour tree (none of them ticked).
  void addUnit(uint32_t id, uint32_t side, int32_t hex, uint32_t hitPoints = 4)
  {
    add<components::AllegianceComponent>(id).side = side;
    auto& points = add<components::HitPointsComponent>(id);
    points.current = hitPoints;
    points.full = hitPoints;
    add<components::MobilityComponent>(id);
    add<components::BehaviourTreeComponent>(id);
    if (hex >= 0)
    {
      place(id, centre(hex));
    }
  }
  int count(int32_t event) const
  {
    int n = 0;
    for (int32_t e : raised)
    {
      n += e == event ? 1 : 0;
    }
    return n;
  }

  staticmodel::testing::MapMod map;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  scripting::EventManager events;
  std::unique_ptr<staticmodel::World> world;
  std::vector<std::unique_ptr<staticmodel::SideSpec>> specs;
  std::vector<int32_t> raised;
};

// The two sides of the map games.
inline constexpr uint32_t SIDE_A = 1;
inline constexpr uint32_t SIDE_B = 2;

} // namespace systemstest
