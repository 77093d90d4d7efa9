// The rig of the map-view layer tests: the GL device under a Director whose projection maps window
// pixels, the bundle's mask sheets in the sprite-frame cache, a layer node, a small test world on a
// minimal mod, and an entity store with unit positions over that world.
#pragma once

#include "engine/foundation/FileUtils.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/components/PositionComponent.h"
#include "game/gameui/InGameUI.h"
#include "game/logic/PositionInfo.h"
#include "game/mapview/ShaderManager.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"
#include "game/utils/InternedString.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"
#include "tests/support/SourcePaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mapviewtest
{

class MapViewRig : public ::testing::Test, protected testsupport::GLStage
{
protected:
  static constexpr int kWidth = 320;
  static constexpr int kHeight = 240;

  // Each test picks its era and map before the layer is made.
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(kWidth, kHeight, "map view test");
    shaders.emplace();
    layer = engine::Node::make();
    layer->addReference();
    systemManager.setEntityManager(store);
    store.setPositionInfo(positions);
  }
  // The test's layers go first, while the Director and the device still stand.
  virtual void dropLayers() {}
  void TearDown() override
  {
    dropLayers();
    shaders.reset();
    store.clearWorld();
    world.reset();
    if (layer != nullptr)
    {
      layer->dropReference();
    }
    closeStage();
    ownMod.reset();
    map.reset();
  }

  // The minimal mod of the era; then the bundle's art is searched as well, and the mask sheets are
  // loaded unless told otherwise.
  void makeMod(const std::string& era = "Napoleonic", bool loadSheets = true)
  {
    map.emplace(era);
    engine::FileUtils::shared()->assignSearchDirectories(
        {std::string(testsupport::bundleDir()) + "/art/sd/", std::string(testsupport::bundleDir()) + "/"});
    if (loadSheets)
    {
      frameCache().loadSheet("core-ingame-alpha.plist");
      frameCache().loadSheet("core-ingame-alpha-height.plist");
      frameCache().loadSheet("core-ingame-alpha-fow.plist");
    }
  }
  // A mod of the same minimal bundle built with the change instead (hex terrains must be listed).
  void rebuildMod(const std::string& changeText)
  {
    // The mod is read from the test's own bundle, its default root.
    engine::FileUtils::shared()->assignSearchDirectories({});
    ownMod = map->bundle().buildMinimalWith(changeText);
    ASSERT_TRUE(ownMod->isBuilt());
    engine::FileUtils::shared()->assignSearchDirectories(
        {std::string(testsupport::bundleDir()) + "/art/sd/", std::string(testsupport::bundleDir()) + "/"});
  }
  const staticmodel::Mod& mod() const { return ownMod ? *ownMod : map->mod(); }
  // A world of flat open hexes but for the given elevations, handed to the store.
  const staticmodel::World& makeWorld(int32_t columns, int32_t rows,
                                      const std::vector<int32_t>& elevations = {})
  {
    store.clearWorld();
    world = staticmodel::testing::makeElevationWorld(mod(), columns, rows, elevations);
    store.setWorld(world.get());
    return *world;
  }
  // The same with a base terrain and the fog-animation switch; terrains per hex (0 open, 4 Blocked).
  const staticmodel::World& makeTerrainWorld(int32_t columns, int32_t rows, const std::string& baseTerrain,
                                             bool suppressFogAnimation,
                                             const std::vector<int32_t>& terrains = {})
  {
    store.clearWorld();
    auto grid = std::make_unique<gamerules::HexGrid>(columns, rows);
    staticmodel::World::HexList hexes;
    for (int32_t i = 0; i < columns * rows; ++i)
    {
      const int32_t terrain =
          static_cast<std::size_t>(i) < terrains.size() ? terrains[static_cast<std::size_t>(i)] : 0;
      hexes.push_back(std::make_unique<staticmodel::Hex>(mod().hexTerrains().spec(terrain),
                                                         mod().secondaryHexTerrains().spec(0), 0, 0, 12, "",
                                                         grid->hexCentre(i), i, i % columns, i / columns));
    }
    world = std::make_unique<staticmodel::World>(
        std::move(grid), std::move(hexes), std::vector<staticmodel::StaticItem>{}, mod(), "test.json",
        staticmodel::World::AreaMap{}, z2d::utils::InternedString::intern(baseTerrain.c_str()), true,
        staticmodel::World::DeploymentMap{}, suppressFogAnimation, staticmodel::World::DeploymentFlagMap{});
    store.setWorld(world.get());
    return *world;
  }
  uint32_t unitInHex(int32_t hex)
  {
    const uint32_t id = store.createEntity();
    auto position = std::make_unique<components::PositionComponent>();
    const engine::Vector2F centre = world->hexAt(hex)->getPosition();
    position->position = engine::Vector3F(centre.x, centre.y, 0.0f);
    store.addComponent(std::move(position), id);
    return id;
  }

  engine::SpriteFrameCache& frameCache() { return *engine::SpriteFrameCache::singleton(); }
  engine::SpriteFrame* frameNamed(const std::string& name) { return frameCache().lookupFrameNamed(name); }

  // Where a hex centre at a height lands on the layer.
  engine::Vector2F layerPoint(int32_t hex, float height) const
  {
    const engine::Vector2F p = world->hexAt(hex)->getPosition();
    return engine::Vector2F(
        std::nearbyint(mod().hexSize().width * p.x),
        std::nearbyint(mod().hexSize().height * (p.y + mod().hexSideAngleSine() * height)));
  }

  // One frame of the layer over a ground colour, the layer's origin at (originX, originY) in window
  // pixels.
  testsupport::Frame draw(float originX, float originY, const engine::Color4F& ground)
  {
    return drawAt(*layer, originX, originY, ground);
  }

  // A uniform's float values as a program state holds them.
  static std::vector<float> uniformValues(const engine::backend::ProgramState& state, const char* name,
                                          std::size_t count)
  {
    const auto place = state.locateUniform(name);
    std::vector<float> values(count, std::nanf(""));
    if (!place.isLocated())
    {
      return values;
    }
    const auto& block = state.readFragmentUniformBlock();
    std::memcpy(values.data(), block.data() + place.fragmentOffset, count * sizeof(float));
    return values;
  }

  engine::Node* layer = nullptr;
  std::optional<staticmodel::testing::MapMod> map;
  std::unique_ptr<staticmodel::Mod> ownMod;
  std::unique_ptr<staticmodel::World> world;
  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positions{store};
  std::optional<z2d::utils::ShaderManager> shaders;
  gameui::InGameUI inGameUI;
};

} // namespace mapviewtest
