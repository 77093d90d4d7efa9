#pragma once
// The art of the two joining hex-side terrain draw modes. A border terrain (fences and the like) shows
// one piece per border, chosen from 48 so that it joins the same terrain on the borders meeting either
// end; a directed terrain (walls) shows one piece per hex corner, chosen by which borders meeting there
// carry it. All frames are looked up once, when the art object is made.

#include "engine/runtime/memory/Retained.h"

#include <array>
#include <cstdint>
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
class Hex;
class HexSideTerrainSpec;
class Mod;
class World;
} // namespace staticmodel

namespace art
{

class Frames;

class HexSideTerrainPieces
{
public:
  static constexpr int32_t kPieceCount = 48;

  // Slot i holds "core-ingame-4444/<name>-<i, two digits>.png" when the frame cache has it; the art is
  // enabled when more than two slots are filled.
  HexSideTerrainPieces(const staticmodel::HexSideTerrainSpec& definition, const staticmodel::Mod& mod,
                       const Frames& frames);
  ~HexSideTerrainPieces();
  HexSideTerrainPieces(const HexSideTerrainPieces&) = delete;
  HexSideTerrainPieces& operator=(const HexSideTerrainPieces&) = delete;

  bool enabled() const { return enabled_; }
  engine::SpriteFrame* piece(int32_t slot) const;
  // The slot to use when a slot's piece is missing; -1 for none.
  static int32_t fallback(int32_t slot);

  // The slot of the piece for side s (0-2) of the hex: which of the borders meeting the side's two ends
  // carry the terrain. 0 for a hex that is not on the map.
  int32_t pieceIndex(int32_t hexIndex, int32_t side, const staticmodel::World& world) const;
  // Places the piece of one border (side s of the hex) on the parent and appends it to out. Nothing when
  // the art is disabled, or the piece and its one fallback are both missing.
  void placeBorderSprite(const gamerules::HexGrid& grid, int32_t side, int32_t hexIndex,
                         std::vector<engine::Sprite*>& out, engine::Node& parent, const Frames& frames,
                         const staticmodel::World& world, float sx, float sy) const;

private:
  const staticmodel::HexSideTerrainSpec& definition_;
  const staticmodel::Mod& mod_;
  bool enabled_ = false;
  // Held: the art outlives the map it was made for, and a free pass between battles keeps what is held.
  std::array<engine::Retained<engine::SpriteFrame>, kPieceCount> pieces_{};
};

class DirectedHexSideTerrainPieces
{
public:
  static constexpr int32_t kSlotCount = 128;
  // The corner patterns that have art: corner 3's twelve, then corner 0's (bit 6 set).
  static constexpr std::array<int32_t, 24> kPatterns{1,  2,  4,  6,  8,  9,  16, 18, 24, 32, 33, 36,
                                                     65, 66, 68, 70, 72, 73, 80, 82, 88, 96, 97, 100};

  // Fills the slot of each pattern with "<name><pattern, three digits>.png" from
  // "core-ingame-4444-green/", else "core-ingame-4444/"; a pattern found in neither is logged.
  DirectedHexSideTerrainPieces(const staticmodel::HexSideTerrainSpec& definition, const staticmodel::Mod& mod,
                               const Frames& frames);
  ~DirectedHexSideTerrainPieces();
  DirectedHexSideTerrainPieces(const DirectedHexSideTerrainPieces&) = delete;
  DirectedHexSideTerrainPieces& operator=(const DirectedHexSideTerrainPieces&) = delete;

  engine::SpriteFrame* piece(int32_t pattern) const;
  // The patterns of the hex's top corner (64 + the borders meeting corner 0) and bottom corner (the
  // borders meeting corner 3).
  int32_t topPattern(int32_t hexIndex, const staticmodel::World& world) const;
  int32_t bottomPattern(int32_t hexIndex, const staticmodel::World& world) const;
  // The same for a hex (null: 64 and 0) and a side-terrain type; the terrain panel draws its corners
  // by the map's rule.
  static int32_t topPatternOf(const staticmodel::Hex* hex, int32_t type);
  static int32_t bottomPatternOf(const staticmodel::Hex* hex, int32_t type);
  // Places the pieces of the hex's top and bottom corners, so that every corner of the map is drawn by
  // exactly one hex; a corner whose pattern has no art is left bare.
  void placeCornerSprites(const gamerules::HexGrid& grid, int32_t hexIndex, std::vector<engine::Sprite*>& out,
                          engine::Node& parent, const staticmodel::World& world, const Frames& frames,
                          float sx, float sy) const;

private:
  const staticmodel::Mod& mod_;
  std::array<engine::Retained<engine::SpriteFrame>, kSlotCount> pieces_{};
  const staticmodel::HexSideTerrainSpec& definition_;
  int32_t type_ = 0;
};

} // namespace art
