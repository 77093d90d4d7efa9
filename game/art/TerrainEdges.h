#pragma once
// Hex-side terrains drawn along hex sides without joining (farm walls, hedges: one of several random
// variations per side) and streams joined along sides through the codes of the vertices where they meet.

#include "engine/runtime/memory/Retained.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace gamerules
{
class HexGrid;
}

namespace staticmodel
{
class HeightField;
class Hex;
class HexSideTerrainSpec;
class Mod;
class World;
} // namespace staticmodel

namespace art
{
class Frames;
}

namespace staticview
{

class ArtRandom;
struct LayerScale;

class EdgeNonJoiningDrawer
{
public:
  // Counts the variations "<name>-a-<k>.png" (in "core-ingame-4444-green/", else "core-ingame-4444/")
  // up to the first missing k; none logs a warning and the drawer draws nothing.
  EdgeNonJoiningDrawer(const staticmodel::HexSideTerrainSpec& definition, const staticmodel::Mod& mod,
                       const art::Frames& frames);

  int32_t variationCount() const { return variationCount_; }
  // Draws side s (0-2: letters a, b, c) of the hex with a random variation at the side's midpoint.
  void drawSide(const gamerules::HexGrid& grid, int32_t side, int32_t hexIndex,
                std::vector<engine::Sprite*>& overlaySprites, engine::Node& layer, const art::Frames& frames,
                const staticmodel::HeightField& heights, float layerWidth, float layerHeight,
                ArtRandom& random) const;

private:
  const staticmodel::Mod& mod_;
  int32_t variationCount_ = 0;
  const staticmodel::HexSideTerrainSpec& definition_;
};

class EdgeStreamDrawer
{
public:
  // The fixed end table: row = vertex code, a column tells whether the stream continues there.
  static const std::array<std::array<int32_t, 3>, 24> kEndTable;
  enum List
  {
    Bend = 0,     // "-c2-"
    Junction = 1, // "-c3-"
    Edge1 = 2,    // "-e1-"
    Edge2 = 3,    // "-e2-"
    End = 4,      // "-t2-"
    ListCount = 5
  };

  // Loads the five frame lists "core-ingame-4444/edgestream<list><k>.png", k = 0-5, each up to its
  // first missing frame.
  EdgeStreamDrawer(const staticmodel::HexSideTerrainSpec& definition, const staticmodel::Mod& mod,
                   const art::Frames& frames);
  ~EdgeStreamDrawer();
  EdgeStreamDrawer(const EdgeStreamDrawer&) = delete;
  EdgeStreamDrawer& operator=(const EdgeStreamDrawer&) = delete;

  // Vertex codes belong to one map.
  void clearVertexCodes() { vertexCodes_.clear(); }
  // The code of the vertex where side s of the hex starts; 0 when none was recorded.
  int32_t vertexCode(int32_t hexIndex, int32_t side) const;
  // Ends, bends and junctions at the start corners of the hex's stream sides, and their codes.
  void drawVertices(const staticmodel::Hex& hex, const gamerules::HexGrid& grid,
                    const staticmodel::HeightField& heights, std::vector<engine::Sprite*>& streamList,
                    const LayerScale& scale);
  // The edge pieces of every stream side, each side once, after every hex's vertices.
  void drawEdges(const staticmodel::World& world, std::vector<engine::Sprite*>& streamList,
                 const LayerScale& scale) const;

private:
  engine::SpriteFrame* frame(List list, int32_t direction) const;
  void record(const staticmodel::Hex* hex, int32_t side, int32_t code);
  void placePiece(List list, int32_t direction, float x, float y, float h, std::vector<engine::Sprite*>& out,
                  const LayerScale& scale) const;

  const staticmodel::HexSideTerrainSpec& definition_;
  const staticmodel::Mod& mod_;
  int32_t type_ = 0;
  // Held: the drawer is kept for the next map, past the free pass between battles.
  std::array<std::vector<engine::Retained<engine::SpriteFrame>>, ListCount> lists_;
  std::unordered_map<int32_t, std::array<int32_t, 6>> vertexCodes_;
  const art::Frames& frames_;
};

} // namespace staticview
