// Test rig of the map's terrain art: a small mod with every kind of hex-side drawing, sprite sheets of
// named frames of chosen sizes loaded into the engine's sprite-frame cache, and tiny maps made hex by hex.
#pragma once

#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/FrameAnimation.h"
#include "game/art/Frames.h"
#include "game/art/info/ArtInfo.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/SourcePaths.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace terraintest
{

// Hex-side terrain types as the rig's mod draws them.
constexpr int32_t kRoad = 0;     // Overlay64
// Road and wall give the tests two draw modes. The mod text below ties each type's name to its
// mode, so a mode changed there must be changed in these notes too.
constexpr int32_t kWall = 1;     // EdgeJoiningDirected
constexpr int32_t kStream = 3;   // Overlay64, low layer
constexpr int32_t kFarmWall = 5; // EdgeNonJoining
constexpr int32_t kFence = 6;    // EdgeJoiningNonDirected
constexpr int32_t kRiver = 10;   // EdgeStream
constexpr int32_t kHedge = 11;   // EdgeNonJoining

// JSON change laid over the minimal mod in SetUp. The hex terrains stand in the order of the ids
// the tests use: 0 open, 1 beach, 2 water, 3 cliff, 4 blocked. A num-trees list is picked from by
// a hex's variant: light woods variant 0 gets 2 trees and variant 1 gets 4.
inline std::string rigModChange()
{
  return R"({"set": {
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff"}, {"tilename": "blocked"}],
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "tiles": "Overlay", "num-trees": [2, 4]},
      "DenseWoods": {"ends-movement": "None", "tiles": "Overlay", "num-trees": [3]},
      "Marsh": {"ends-movement": "None", "tiles": "WholeHex"},
      "Fields": {"ends-movement": "None", "tiles": "WholeHex"}},
    "hexsideterrains": {
      "Road": {"drawmode": "Overlay64"},
      "DefensiveWall": {"drawmode": "EdgeJoiningDirected"},
      "Stream": {"drawmode": "Overlay64", "lowlayer": true},
      "FarmWall": {"drawmode": "EdgeNonJoining"},
      "Fence": {"drawmode": "EdgeJoiningNonDirected"},
      "EdgeRiver": {"drawmode": "EdgeStream", "lowlayer": true},
      "Hedge": {"drawmode": "EdgeNonJoining"}},
    "hillheight": 10,
    "era": "Napoleonic"}})";
}

// What one hex of a rig map holds.
struct RigHex
{
  // Each argument has a default, so RigHex{} is an open, flat, plain hex and RigHex{2} is plain
  // water. The variant comes after the side flags, so setting it means passing the flags too, if
  // only as {}.
  RigHex(int32_t terrainType = 0, int32_t secondaryType = 0, int32_t level = 0,
         std::vector<std::pair<int32_t, int32_t>> sideFlags = {}, int32_t secondaryVariant = 0)
      : terrain(terrainType), secondary(secondaryType), elevation(level), sides(std::move(sideFlags)),
        variant(secondaryVariant)
  {
  }

  int32_t terrain = 0;
  int32_t secondary = 0;
  // In whole levels, not in layer units; the mod's hillheight is a separate value.
  int32_t elevation = 0;
  // (side, type) flags.
  std::vector<std::pair<int32_t, int32_t>> sides;
  // Handed to the hex unchanged, so a test may choose one outside the terrain's own list, such as
  // 7 for light woods.
  int32_t variant = 0;
};

// Owns what a terrain drawer needs: the mod, the frame lookup, two parent layers and the maps. A
// test first writes the art info and loads its frames, then makes maps and drawers, because some
// drawers count their frames when they are made.
class TerrainArtRig : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    logger_initConsoleLogger(stderr);
    modBundle.emplace();
    mod = modBundle->buildMinimalWith(rigModChange());
    ASSERT_TRUE(mod->isBuilt());
    pool.emplace("terrain art test");
    frames.emplace(cache(), 1.0f, 1.0f);
    terrainLayer = engine::Node::make();
    // The fixture holds a reference of its own to each layer until TearDown, as no parent node
    // keeps them.
    terrainLayer->addReference();
    sideLayer = engine::Node::make();
    sideLayer->addReference();
  }
  // Users go before what they use: the worlds were built on the mod, and the frame lookup on the
  // cache. A derived fixture must drop its own drawers and builders before calling this, since
  // they refer to the layers and frames released here.
  void TearDown() override
  {
    worlds.clear();
    frames.reset();
    terrainLayer->dropReference();
    sideLayer->dropReference();
    pool.reset();
    // Frames are found by name, so a cache left alive would let the next test find this test's
    // frames.
    engine::SpriteFrameCache::discardSingleton();
    DirectorFixture::TearDown();
    modBundle.reset();
  }

  // Writes data/artinfo.json, then reads it.
  void writeArtInfo(const std::string& substitutions = R"({"summer": {}})",
                    const std::string& animations = "{}")
  {
    modBundle->write("data/artinfo.json",
                     R"({"animations": )" + animations + R"(, "substitutions": )" + substitutions + "}");
    // A second call replaces the object, so anything built from *artInfo has to be made after it.
    artInfo.emplace();
  }

  // A sheet of frames of the given sizes (points) over one page, loaded into the cache.
  void loadFrames(const std::string& sheet,
                  const std::vector<std::pair<std::string, engine::Extent2F>>& frames)
  {
    loadFramesAt("art/" + sheet + ".plist", frames);
  }
  // The same, with the sheet at a path below the bundle.
  void loadFramesAt(const std::string& plist,
                    const std::vector<std::pair<std::string, engine::Extent2F>>& frames)
  {
    // Each frame is cut from the page's corner at 0,0, so frames overlap and their pixels mean
    // nothing. Tests tell them apart by name and size alone. With no offset and a source size
    // equal to the frame, no frame counts as trimmed.
    std::string text =
        R"(<?xml version="1.0" encoding="UTF-8"?><plist version="1.0"><dict><key>frames</key><dict>)";
    for (const auto& [name, size] : frames)
    {
      // Sizes are cut to whole points: 21 x 10 is written as {{0,0},{21,10}}, and a fraction would
      // be lost.
      const std::string w = std::to_string(static_cast<int>(size.width));
      const std::string h = std::to_string(static_cast<int>(size.height));
      text += "<key>" + name + "</key><dict><key>frame</key><string>{{0,0},{" + w + "," + h +
              "}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
              "<key>sourceSize</key><string>{" +
              w + "," + h + "}</string></dict>";
    }
    text += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
            "<key>textureFileName</key><string>page.png</string></dict></dict></plist>";
    const std::string path = modBundle->write(plist, text);
    // The sheet names its page without a folder, so the page has to lie beside the sheet.
    const auto page = std::filesystem::path(path).parent_path() / "page.png";
    // Sheets in one folder share the page. Without skip_existing the second sheet loaded into art/
    // would throw here.
    std::filesystem::copy_file(std::string(TARVEL_BUNDLE_DIR) + "/art/sd/general/general.png", page,
                               std::filesystem::copy_options::skip_existing);
    cache().loadSheet(path);
    // Catches a misspelt or unread sheet here, by frame name, instead of later as a puzzling
    // drawing result.
    for (const auto& entry : frames)
    {
      ASSERT_NE(cache().lookupFrameNamed(entry.first), nullptr) << entry.first;
    }
  }
  // Frames of one size.
  void loadFrames(const std::string& sheet, const std::vector<std::string>& names,
                  engine::Extent2F size = engine::Extent2F(24, 24))
  {
    std::vector<std::pair<std::string, engine::Extent2F>> sized;
    for (const std::string& name : names)
    {
      sized.emplace_back(name, size);
    }
    loadFrames(sheet, sized);
  }

  engine::SpriteFrameCache& cache() { return *engine::SpriteFrameCache::singleton(); }
  // Null for a name that is not loaded; some tests depend on that.
  engine::SpriteFrame* frame(const std::string& name) { return cache().lookupFrameNamed(name); }

  // A map of columns x rows hexes; hexes past the values are open, flat and plain.
  const staticmodel::World& makeMap(int32_t columns, int32_t rows, const std::vector<RigHex>& values = {},
                                    std::vector<staticmodel::StaticItem> items = {},
                                    const std::string& baseTerrain = std::string())
  {
    // The grid is moved into the world below, so hex centres must be asked for before that.
    auto grid = std::make_unique<gamerules::HexGrid>(columns, rows);
    staticmodel::World::HexList hexes;
    // Hexes run row by row: on a 3 x 3 map index 4 is column 1, row 1, the centre. Values beyond
    // columns x rows are ignored.
    for (int32_t i = 0; i < columns * rows; ++i)
    {
      const RigHex v =
          static_cast<std::size_t>(i) < values.size() ? values[static_cast<std::size_t>(i)] : RigHex{};
      hexes.push_back(std::make_unique<staticmodel::Hex>(
          mod->hexTerrains().spec(v.terrain), mod->secondaryHexTerrains().spec(v.secondary), v.variant,
          v.elevation, 12, staticmodel::testing::sideText(12, v.sides), grid->hexCentre(i), i, i % columns,
          i / columns));
    }
    // An empty base terrain is passed as null, not as an interned empty name. Each world sits
    // behind its own pointer, so a returned reference stays good while further maps are added,
    // until TearDown.
    worlds.push_back(std::make_unique<staticmodel::World>(
        std::move(grid), std::move(hexes), std::move(items), *mod, "test.json", staticmodel::World::AreaMap{},
        baseTerrain.empty() ? nullptr : z2d::utils::InternedString::internString(baseTerrain), true,
        staticmodel::World::DeploymentMap{}, false, staticmodel::World::DeploymentFlagMap{}));
    return *worlds.back();
  }

  // The sprites among the layer's children that show the named frame.
  static int countShowing(const engine::Node& layer, engine::SpriteFrame* shown)
  {
    // Looks at direct children only. A null frame counts as 0, so sprites without a frame are
    // never taken for a match.
    int n = 0;
    for (engine::Node* child : layer.readChildren())
    {
      auto* sprite = dynamic_cast<engine::Sprite*>(child);
      n += sprite != nullptr && shown != nullptr && sprite->readFrame() == shown ? 1 : 0;
    }
    return n;
  }

  std::optional<staticmodel::testing::ModBundle> modBundle;
  std::unique_ptr<staticmodel::Mod> mod;
  std::optional<engine::DeferredReleasePool> pool;
  // Empty until writeArtInfo is called.
  std::optional<art::ArtInfo> artInfo;
  std::optional<art::Frames> frames;
  engine::Node* terrainLayer = nullptr;
  engine::Node* sideLayer = nullptr;
  std::vector<std::unique_ptr<staticmodel::World>> worlds;
};

} // namespace terraintest
