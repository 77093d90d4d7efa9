// Test helpers of the scenario map: a mod with every hex terrain and two secondary terrains, built
// in a private bundle, and small worlds made straight from per-hex values.
#pragma once

#include "engine/foundation/Base64Utils.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"
#include "tests/game/staticmodel/ModTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace staticmodel::testing
{

// The minimal mod with the five hex terrains, LightWoods and Rocks, a hill height of 10 and the era.
inline std::string mapModChange(const std::string& era)
{
  return R"({"set": {
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff"}, {"tilename": "blocked"}],
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "num-trees": [2, 4]},
      "Rocks": {"ends-movement": "None"}},
    "hillheight": 10,
    "era": ")" +
         era + R"("}})";
}

// A mod for maps in a bundle folder of its own; the bundle stays searchable while the fixture lives.
class MapMod
{
public:
  explicit MapMod(const std::string& era = "Napoleonic")
  {
    // Building the mod logs; a test's own capture starts afterwards.
    logger_initConsoleLogger(stderr);
    mod_ = bundle_.buildMinimalWith(mapModChange(era));
    EXPECT_TRUE(mod_->isBuilt());
  }

  const Mod& mod() const { return *mod_; }
  ModBundle& bundle() { return bundle_; }

private:
  ModBundle bundle_;
  std::unique_ptr<Mod> mod_;
};

// The base64 hex-side text with the given (side, type) flags set, n types coded per side.
inline std::string sideText(int32_t n, const std::vector<std::pair<int32_t, int32_t>>& flags)
{
  std::vector<unsigned char> bytes(static_cast<std::size_t>((6 * n + 7) / 8), 0);
  for (const auto& [side, type] : flags)
  {
    const int32_t bit = side * n + type;
    bytes[static_cast<std::size_t>(bit / 8)] |= static_cast<unsigned char>(1u << (bit % 8));
  }
  std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
  engine::Base64Utils::encodeBlock(bytes.data(), static_cast<unsigned int>(bytes.size()), text.data());
  text.resize(text.size() - 1);
  return text;
}

// What one hex of a test map holds.
struct HexValues
{
  int32_t terrain = 0;
  int32_t secondary = 0;
  int32_t elevation = 0;
  std::string sides;
};

// Everything but the hexes that a world is made of.
struct WorldParts
{
  int32_t sideTerrainTypes = 12;
  std::vector<StaticItem> staticItems;
  World::AreaMap areas;
  World::DeploymentMap deployments;
  World::DeploymentFlagMap deploymentFlags;
};

// A world of columns x rows hexes; hexes past the given values are open, flat and plain.
inline std::unique_ptr<World> makeWorld(const Mod& mod, int32_t columns, int32_t rows,
                                        const std::vector<HexValues>& values = {}, WorldParts parts = {})
{
  auto grid = std::make_unique<gamerules::HexGrid>(columns, rows);
  World::HexList hexes;
  for (int32_t i = 0; i < columns * rows; ++i)
  {
    const HexValues v =
        static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : HexValues{};
    hexes.push_back(std::make_unique<Hex>(
        mod.hexTerrains().spec(v.terrain), mod.secondaryHexTerrains().spec(v.secondary), 0, v.elevation,
        parts.sideTerrainTypes, v.sides, grid->hexCentre(i), i, i % columns, i / columns));
  }
  return std::make_unique<World>(std::move(grid), std::move(hexes), std::move(parts.staticItems), mod,
                                 "test.json", std::move(parts.areas), nullptr, true,
                                 std::move(parts.deployments), false, std::move(parts.deploymentFlags));
}

// A world whose hexes have the given elevations, all open.
inline std::unique_ptr<World> makeElevationWorld(const Mod& mod, int32_t columns, int32_t rows,
                                                 const std::vector<int32_t>& elevations)
{
  std::vector<HexValues> values;
  for (int32_t e : elevations)
  {
    values.push_back(HexValues{0, 0, e, ""});
  }
  return makeWorld(mod, columns, rows, values);
}

} // namespace staticmodel::testing
