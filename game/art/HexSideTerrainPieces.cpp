#include "game/art/HexSideTerrainPieces.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/art/MapPlacement.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

namespace art
{
namespace
{

// Whether the hex (null off the map) carries the type on side k.
bool carries(const staticmodel::Hex* hex, int32_t k, int32_t type)
{
  return hex != nullptr && hex->hasSideTerrain(k, type);
}

const staticmodel::Hex* neighbourOf(const staticmodel::Hex& hex, int32_t direction)
{
  return hex.getNeighbour(direction);
}

// Places one piece at a map point lifted by the ground height there.
void placePiece(engine::SpriteFrame& frame, const engine::Vector2F& point, std::vector<engine::Sprite*>& out,
                engine::Node& parent, const Frames& frames, const staticmodel::World& world,
                const staticmodel::Mod& mod, float sx, float sy)
{
  engine::Sprite* sprite = frames.spriteFromFrame(&frame);
  if (sprite == nullptr)
  {
    return;
  }
  const float g = world.elevationModel().heightAt(point.x, point.y);
  const staticview::LayerScale scale{sx, sy, mod.hexSideAngleSine()};
  const engine::Vector2F position =
      staticview::nudged(staticview::layerPosition(scale, point.x, point.y, g), frame);
  out.push_back(sprite);
  staticview::attachAtDepth(*sprite, position, parent, staticview::localDepthOf(point.y, g, sy));
}

} // namespace

HexSideTerrainPieces::HexSideTerrainPieces(const staticmodel::HexSideTerrainSpec& definition,
                                           const staticmodel::Mod& mod, const Frames& frames)
    : definition_(definition), mod_(mod)
{
  int32_t found = 0;
  for (int32_t i = 0; i < kPieceCount; ++i)
  {
    pieces_[static_cast<std::size_t>(i)].reset(frames.frameCache().lookupFrameNamed(
        "core-ingame-4444/" + definition.name() + "-" + staticview::zeroPadded(i, 2) + ".png"));
    found += pieces_[static_cast<std::size_t>(i)] ? 1 : 0;
  }
  enabled_ = found > 2;
}

HexSideTerrainPieces::~HexSideTerrainPieces() = default;

engine::SpriteFrame* HexSideTerrainPieces::piece(int32_t slot) const
{
  return slot >= 0 && slot < kPieceCount ? pieces_[static_cast<std::size_t>(slot)].get() : nullptr;
}

int32_t HexSideTerrainPieces::fallback(int32_t slot)
{
  switch (slot)
  {
  case 0:
  case 2:
  case 4:
    return 6;
  case 1:
    return 5;
  case 8:
    return 10;
  case 9:
    return 8;
  case 16:
  case 25:
    return 17;
  case 20:
    return 21;
  case 22:
    return 18;
  case 24:
    return 26;
  case 32:
  case 34:
  case 40:
    return 42;
  case 33:
    return 41;
  case 36:
    return 38;
  case 37:
    return 36;
  default:
    return -1;
  }
}

int32_t HexSideTerrainPieces::pieceIndex(int32_t hexIndex, int32_t side,
                                         const staticmodel::World& world) const
{
  const staticmodel::Hex* hex = world.hexAt(hexIndex);
  if (hex == nullptr || side < 0 || side > 2)
  {
    return 0;
  }
  const int32_t t = static_cast<int32_t>(definition_.type());
  bool b[4] = {};
  switch (side)
  {
  case 0:
    b[0] = carries(neighbourOf(*hex, 5), 1, t);
    b[1] = carries(neighbourOf(*hex, 5), 2, t);
    b[2] = carries(neighbourOf(*hex, 0), 2, t);
    b[3] = carries(hex, 1, t);
    break;
  case 1:
    b[0] = carries(neighbourOf(*hex, 0), 2, t);
    b[1] = carries(hex, 0, t);
    b[2] = carries(neighbourOf(*hex, 2), 0, t);
    b[3] = carries(hex, 2, t);
    break;
  default:
    b[0] = carries(hex, 1, t);
    b[1] = carries(neighbourOf(*hex, 2), 0, t);
    b[2] = carries(neighbourOf(*hex, 3), 1, t);
    b[3] = carries(hex, 3, t);
    break;
  }
  return 16 * side + (b[0] ? 1 : 0) + (b[1] ? 2 : 0) + (b[2] ? 4 : 0) + (b[3] ? 8 : 0);
}

void HexSideTerrainPieces::placeBorderSprite(const gamerules::HexGrid& grid, int32_t side, int32_t hexIndex,
                                             std::vector<engine::Sprite*>& out, engine::Node& parent,
                                             const Frames& frames, const staticmodel::World& world, float sx,
                                             float sy) const
{
  if (!enabled_)
  {
    return;
  }
  const int32_t index = pieceIndex(hexIndex, side, world);
  engine::SpriteFrame* frame = piece(index);
  if (frame == nullptr)
  {
    frame = piece(fallback(index));
  }
  if (frame == nullptr)
  {
    return;
  }
  placePiece(*frame, grid.hexEdgeMidpoint(side, hexIndex), out, parent, frames, world, mod_, sx, sy);
}

DirectedHexSideTerrainPieces::DirectedHexSideTerrainPieces(const staticmodel::HexSideTerrainSpec& definition,
                                                           const staticmodel::Mod& mod, const Frames& frames)
    : mod_(mod), definition_(definition), type_(static_cast<int32_t>(definition.type()))
{
  for (int32_t pattern : kPatterns)
  {
    const std::string name = definition.name() + staticview::zeroPadded(pattern, 3) + ".png";
    engine::SpriteFrame* frame = frames.frameCache().lookupFrameNamed("core-ingame-4444-green/" + name);
    if (frame == nullptr)
    {
      frame = frames.frameCache().lookupFrameNamed("core-ingame-4444/" + name);
    }
    if (frame == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing EdgeJoiningDirected frame %s", name.c_str());
    }
    pieces_[static_cast<std::size_t>(pattern)].reset(frame);
  }
}

DirectedHexSideTerrainPieces::~DirectedHexSideTerrainPieces() = default;

engine::SpriteFrame* DirectedHexSideTerrainPieces::piece(int32_t pattern) const
{
  return pattern >= 0 && pattern < kSlotCount ? pieces_[static_cast<std::size_t>(pattern)].get() : nullptr;
}

int32_t DirectedHexSideTerrainPieces::topPattern(int32_t hexIndex, const staticmodel::World& world) const
{
  return topPatternOf(world.hexAt(hexIndex), type_);
}

int32_t DirectedHexSideTerrainPieces::bottomPattern(int32_t hexIndex, const staticmodel::World& world) const
{
  return bottomPatternOf(world.hexAt(hexIndex), type_);
}

int32_t DirectedHexSideTerrainPieces::topPatternOf(const staticmodel::Hex* hex, int32_t type)
{
  if (hex == nullptr)
  {
    return 64;
  }
  const staticmodel::Hex* n5 = hex->getNeighbour(5);
  const staticmodel::Hex* n0 = hex->getNeighbour(0);
  return 64 + (carries(n5, 1, type) ? 1 : 0) + (carries(n0, 4, type) ? 2 : 0) +
         (carries(n0, 3, type) ? 4 : 0) + (carries(hex, 0, type) ? 8 : 0) + (carries(hex, 5, type) ? 16 : 0) +
         (carries(n5, 2, type) ? 32 : 0);
}

int32_t DirectedHexSideTerrainPieces::bottomPatternOf(const staticmodel::Hex* hex, int32_t type)
{
  if (hex == nullptr)
  {
    return 0;
  }
  const staticmodel::Hex* n2 = hex->getNeighbour(2);
  const staticmodel::Hex* n3 = hex->getNeighbour(3);
  return (carries(hex, 2, type) ? 1 : 0) + (carries(n2, 5, type) ? 2 : 0) + (carries(n2, 4, type) ? 4 : 0) +
         (carries(n3, 1, type) ? 8 : 0) + (carries(n3, 0, type) ? 16 : 0) + (carries(hex, 3, type) ? 32 : 0);
}

void DirectedHexSideTerrainPieces::placeCornerSprites(const gamerules::HexGrid& grid, int32_t hexIndex,
                                                      std::vector<engine::Sprite*>& out, engine::Node& parent,
                                                      const staticmodel::World& world, const Frames& frames,
                                                      float sx, float sy) const
{
  const int32_t top = topPattern(hexIndex, world);
  if (top > 64 && piece(top) != nullptr)
  {
    placePiece(*piece(top), grid.hexCorner(hexIndex, 0), out, parent, frames, world, mod_, sx, sy);
  }
  const int32_t bottom = bottomPattern(hexIndex, world);
  if (bottom > 0 && piece(bottom) != nullptr)
  {
    placePiece(*piece(bottom), grid.hexCorner(hexIndex, 3), out, parent, frames, world, mod_, sx, sy);
  }
}

} // namespace art
