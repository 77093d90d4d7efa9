#pragma once
// Turns the static part of a scenario map into sprites on two map layers: a terrain tile per hex
// (hills, secondary terrain, joined open ground), hex-side terrain, overlays, trees and static items.
// It also lists the sprite sheets a map needs, so that they are loaded before the build.

#include "game/art/MapPlacement.h"

#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace art
{
class ArtInfo;
class ArtSubstitutionSet;
class DirectedHexSideTerrainPieces;
class FrameAnimationManager;
class Frames;
class HexSideTerrainPieces;
} // namespace art

namespace staticmodel
{
class Hex;
class HexSideTerrainSpec;
class Mod;
class World;
} // namespace staticmodel

namespace staticview
{

class EdgeNonJoiningDrawer;
class EdgeStreamDrawer;
class WorldRepresentation;

class WorldRepresentationBuilder
{
public:
  // The minimum distance between two trees of a map, in map units.
  static constexpr float kTreeSpacing = 0.325f;
  // The distance a tree keeps from a woods edge, in map units.
  static constexpr float kTreeEdgeMargin = 0.225f;
  static constexpr int32_t kTreeCandidates = 1001;

  // Keeps references to all; the seed starts the random choices of every build afresh, so that one map
  // always draws the same.
  WorldRepresentationBuilder(const staticmodel::Mod& mod, engine::Node& terrainLayer,
                             engine::Node& sideTerrainLayer, const art::Frames& frames,
                             const art::ArtInfo& artInfo, art::FrameAnimationManager& animations, bool hdMode,
                             uint32_t seed = 1);
  ~WorldRepresentationBuilder();
  WorldRepresentationBuilder(const WorldRepresentationBuilder&) = delete;
  WorldRepresentationBuilder& operator=(const WorldRepresentationBuilder&) = delete;

  // Adds the relative property-list paths of the terrain sheets the world needs.
  void collectSpriteSheets(std::set<std::string>& sheets, const staticmodel::World& world) const;
  // Places all terrain sprites of the world; the sheets collectSpriteSheets lists must be loaded.
  std::unique_ptr<WorldRepresentation> buildWorldRepresentation(const staticmodel::World& world);

  bool beachMode() const { return beachMode_; }
  void assignSeed(uint32_t seed) { seed_ = seed; }

  // The terrain layer's depth of the raised tiles' sides: under every tile.
  static constexpr int32_t kRaisedTileSideDepth = -1;

private:
  struct Drawers
  {
    std::unique_ptr<EdgeNonJoiningDrawer> nonJoining;
    std::unique_ptr<art::HexSideTerrainPieces> joiningNonDirected;
    std::unique_ptr<art::DirectedHexSideTerrainPieces> joiningDirected;
    std::unique_ptr<EdgeStreamDrawer> stream;
  };
  struct Build;

  const art::ArtSubstitutionSet* chooseSubstitutionSet(const staticmodel::World& world) const;
  void prepareDrawers();
  void placeHex(Build& build, const staticmodel::Hex& hex);
  // Fills the band below a tile drawn at height h that a lower neighbour leaves open.
  void placeRaisedTileSides(Build& build, const staticmodel::Hex& hex, float h, engine::SpriteFrame* frame);
  void placeSideTerrain(Build& build, const staticmodel::Hex& hex, const engine::Vector2F& tilePosition);
  void placeOverlay64(Build& build, const staticmodel::Hex& hex,
                      const staticmodel::HexSideTerrainSpec& definition, int32_t mask,
                      const engine::Vector2F& tilePosition);
  void placeTrees(Build& build);
  void placeStaticItems(Build& build);
  bool isOpenGround(const staticmodel::Hex* hex) const;
  std::string secondaryTileName(const staticmodel::Hex& hex) const;
  std::string baseTileName(const Build& build, const staticmodel::Hex& hex) const;

  const staticmodel::Mod& mod_;
  engine::Node& terrainLayer_;
  engine::Node& sideTerrainLayer_;
  std::vector<Drawers> drawers_;
  const art::Frames& frames_;
  const art::ArtInfo& artInfo_;
  art::FrameAnimationManager& animations_;
  bool beachMode_ = false;
  bool hdMode_ = false;
  uint32_t seed_ = 1;
};

} // namespace staticview
