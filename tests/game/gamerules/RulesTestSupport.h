// Test helpers of the movement and sight rules: a mod built in a private bundle, a small map made
// from per-hex values, and an entity store with its position index on that map.
#pragma once

#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/logic/PositionInfo.h"
#include "game/staticmodel/World.h"
#include "tests/game/state/StateTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rulestest
{

using staticmodel::testing::HexValues;
using staticmodel::testing::WorldParts;

// A mod whose Impassable terrain (3) blocks sight and whose LightWoods (1) and Rocks (5) exist; the
// extra members of "set" are merged in.
inline std::string rulesModChange(const std::string& extraSet = "")
{
  return R"({"set": {
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff", "blocksLineOfSight": true}, {"tilename": "blocked"}],
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "num-trees": [2, 4]},
      "Rocks": {"ends-movement": "None"}},
    "hillheight": 10)" +
         (extraSet.empty() ? std::string() : ", " + extraSet) + "}}";
}

class RulesWorld
{
public:
  explicit RulesWorld(const std::string& modChange = rulesModChange())
  {
    logger_initConsoleLogger(stderr);
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
    mod = bundle.buildMinimalWith(modChange);
    EXPECT_TRUE(mod->isBuilt());
  }
  ~RulesWorld() { store.clearWorld(); }
  RulesWorld(const RulesWorld&) = delete;
  RulesWorld& operator=(const RulesWorld&) = delete;

  // A map of columns x rows hexes (plain, flat and open past the given values) handed to the store.
  const staticmodel::World& makeWorld(int32_t columns, int32_t rows,
                                      const std::vector<HexValues>& values = {}, WorldParts parts = {})
  {
    store.clearWorld();
    world = staticmodel::testing::makeWorld(*mod, columns, rows, values, std::move(parts));
    store.setWorld(world.get());
    return *world;
  }

  int32_t at(int32_t column, int32_t row) const { return column + row * world->columnCount(); }

  // A new entity with a Position at the centre of the hex, at the given height above zero.
  uint32_t entityInHex(int32_t hex, float height = 0.0f)
  {
    const engine::Vector2F centre = world->gridGeometry().hexCentre(hex);
    const uint32_t id = store.createEntity();
    auto position = std::make_unique<components::PositionComponent>();
    position->position = {centre.x, centre.y, height};
    store.addComponent(std::move(position), id);
    positions.invalidateOccupancy();
    return id;
  }

  template <typename T> T& add(uint32_t id)
  {
    auto component = std::make_unique<T>();
    T& reference = *component;
    store.addComponent(std::move(component), id);
    positions.invalidateOccupancy();
    return reference;
  }

  template <typename T> T* get(uint32_t id, components::ComponentType type) const
  {
    return static_cast<T*>(store.getComponent(id, type));
  }

  staticmodel::testing::ModBundle bundle;
  std::unique_ptr<staticmodel::Mod> mod;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  std::unique_ptr<staticmodel::World> world;
};

} // namespace rulestest
