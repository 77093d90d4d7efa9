/*
 * Draws terrain that lies along hex sides, in two manners. One drawer puts a separate, randomly
 * varied sprite at the middle of a side and attaches it to the layer by depth. The other builds a
 * connected stream: drawVertices places corner pieces and records a code for each under the hexes
 * that meet there, then drawEdges reads the codes at both ends of a side to choose the piece
 * between them. drawVertices must therefore have run for every hex before drawEdges does. The
 * stream sprites are only listed, not attached to a layer.
 */
#include "game/art/TerrainEdges.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/art/Frames.h"
#include "game/art/MapPlacement.h"
#include "game/core/log/Logger.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"

namespace staticview
{
namespace
{

engine::SpriteFrame* greenOrPlain(const art::Frames& frames, const std::string& name)
{
  engine::SpriteFrame* frame = frames.frameCache().resolveFrameNamed("core-ingame-4444-green/" + name);
  return frame != nullptr ? frame : frames.frameCache().resolveFrameNamed("core-ingame-4444/" + name);
}

bool edgeCarries(const staticmodel::Hex* hex, int32_t side, int32_t type)
{
  // A side on the map's rim has no neighbour, which counts as carrying nothing.
  return hex != nullptr && hex->hasSideTerrain(side, type);
}

} // namespace

EdgeNonJoiningDrawer::EdgeNonJoiningDrawer(const staticmodel::HexSideTerrainSpec& definition,
                                           const staticmodel::Mod& mod, const art::Frames& frames)
    : mod_(mod), definition_(definition)
{
  // Counting stops at the first missing number: with 0, 1 and 3 present the count is 2. Only the
  // names with a are tried, and the count then serves for b and c as well.
  while (greenOrPlain(frames, definition.name() + "-a-" + std::to_string(variationCount_) + ".png") !=
         nullptr)
  {
    ++variationCount_;
  }
  if (variationCount_ == 0)
  {
    logger_log(LOG_LEVEL_WARNING, "No variations for EdgeNonJoining terrain %s", definition.name().c_str());
  }
}

void EdgeNonJoiningDrawer::drawSide(const gamerules::HexGrid& grid, int32_t side, int32_t hexIndex,
                                    std::vector<engine::Sprite*>& overlaySprites, engine::Node& layer,
                                    const art::Frames& frames, const staticmodel::HeightField& heights,
                                    float layerWidth, float layerHeight, ArtRandom& random) const
{
  // Sides 3 to 5 are sides 0 to 2 of the neighbours and would be drawn twice if accepted; the zero
  // test also protects the modulo below.
  if (variationCount_ == 0 || side < 0 || side > 2)
  {
    return;
  }
  const int32_t v = random.next() % variationCount_;
  static const char* const kLetters[3] = {"a", "b", "c"};
  const std::string name = definition_.name() + "-" + kLetters[side] + "-" + std::to_string(v) + ".png";
  engine::SpriteFrame* frame = greenOrPlain(frames, name);
  if (frame == nullptr)
  {
    return;
  }
  engine::Sprite* sprite = frames.spriteFromFrame(frame);
  if (sprite == nullptr)
  {
    return;
  }
  const engine::Vector2F m = grid.hexEdgeMidpoint(side, hexIndex);
  const float h = heights.heightAt(m.x, m.y);
  const LayerScale scale{layerWidth, layerHeight, mod_.hexSideAngleSine()};
  overlaySprites.push_back(sprite);
  attachAtDepth(*sprite, nudged(layerPosition(scale, m.x, m.y, h), *frame), layer,
                localDepthOf(m.y, h, layerHeight));
}

// Rows are indexed by corner code: 0 for a corner without a record, otherwise d + 6, d + 12, or d
// + 18 with d below 2. drawEdges only asks whether an entry is 1.
const std::array<std::array<int32_t, 3>, 24> EdgeStreamDrawer::kEndTable{{
    {0, 2, 0}, {2, 0, 0}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, 2}, {0, 0, 1}, {0, 0, 1},
    {0, 1, 0}, {1, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 2, 1}, {2, 0, 1}, {2, 1, 0}, {1, 2, 0},
    {1, 0, 2}, {0, 1, 2}, {3, 1, 2}, {1, 3, 2}, {1, 2, 3}, {2, 1, 3}, {2, 3, 1}, {3, 2, 1},
}};

EdgeStreamDrawer::EdgeStreamDrawer(const staticmodel::HexSideTerrainSpec& definition,
                                   const staticmodel::Mod& mod, const art::Frames& frames)
    : definition_(definition), mod_(mod), type_(static_cast<int32_t>(definition.type())), frames_(frames)
{
  // Indexed by the List values, so the order must follow that enum. The inner loop stops at a gap,
  // which keeps a frame's place in its list equal to its number, the direction that frame looks
  // up.
  static const char* const kSuffixes[ListCount] = {"-c2-", "-c3-", "-e1-", "-e2-", "-t2-"};
  for (int32_t list = 0; list < ListCount; ++list)
  {
    for (int32_t k = 0; k < 6; ++k)
    {
      engine::SpriteFrame* found = frames.frameCache().lookupFrameNamed(
          std::string("core-ingame-4444/edgestream") + kSuffixes[list] + std::to_string(k) + ".png");
      if (found == nullptr)
      {
        break;
      }
      lists_[static_cast<std::size_t>(list)].emplace_back(found);
    }
  }
}

EdgeStreamDrawer::~EdgeStreamDrawer() = default;

engine::SpriteFrame* EdgeStreamDrawer::frame(List list, int32_t direction) const
{
  const auto& frames = lists_[static_cast<std::size_t>(list)];
  // Missing art can leave a list shorter than six, so the direction is checked against its size.
  return direction >= 0 && static_cast<std::size_t>(direction) < frames.size()
             ? frames[static_cast<std::size_t>(direction)].get()
             : nullptr;
}

int32_t EdgeStreamDrawer::vertexCode(int32_t hexIndex, int32_t side) const
{
  const auto found = vertexCodes_.find(hexIndex);
  return found != vertexCodes_.end() && side >= 0 && side < 6 ? found->second[static_cast<std::size_t>(side)]
                                                              : 0;
}

void EdgeStreamDrawer::record(const staticmodel::Hex* hex, int32_t side, int32_t code)
{
  if (hex != nullptr)
  {
    // A hex seen for the first time starts with six zero codes.
    vertexCodes_[hex->getIndex()][static_cast<std::size_t>(side)] = code;
  }
}

void EdgeStreamDrawer::placePiece(List list, int32_t direction, float x, float y, float h,
                                  std::vector<engine::Sprite*>& out, const LayerScale& scale) const
{
  engine::Sprite* sprite = frames_.spriteFromFrame(frame(list, direction));
  if (sprite == nullptr)
  {
    return;
  }
  const engine::Vector2F position = layerPosition(scale, x, y, h);
  sprite->assignPositionXY(position.x, position.y);
  out.push_back(sprite);
}

void EdgeStreamDrawer::drawVertices(const staticmodel::Hex& hex, const gamerules::HexGrid& grid,
                                    const staticmodel::HeightField& heights,
                                    std::vector<engine::Sprite*>& streamList, const LayerScale& scale)
{
  const engine::Vector2F centre = hex.getPosition();
  for (int32_t d = 0; d < 6; ++d)
  {
    if (!hex.hasSideTerrain(d, type_))
    {
      continue;
    }
    // The two other edges that meet side d at its start corner.
    const bool p = hex.hasSideTerrain((d + 5) % 6, type_);
    const bool n = edgeCarries(hex.getNeighbour(d), (d + 4) % 6, type_);
    List list = End;
    int32_t code = 0;
    if (!p && !n)
    {
      list = End;
      code = d + 6;
    }
    else if (p && !n)
    {
      list = Bend;
      code = d + 12;
    }
    else if (p && n && d < 2)
    {
      // The three hexes at a corner know it as d, (d + 4) % 6 and (d + 2) % 6. Of 0, 4, 2 or 1, 5,
      // 3 only one is below 2, so the junction is drawn once.
      list = Junction;
      code = d + 18;
    }
    else
    {
      // When only n holds, the neighbour across side d sees the same two edges as p without n and
      // draws the bend itself.
      continue;
    }
    const engine::Vector2F corner = grid.hexCorner(hex.getIndex(), d);
    // The piece is placed at the hex centre; only its height is taken at the corner.
    placePiece(list, d, centre.x, centre.y, heights.heightAt(corner.x, corner.y), streamList, scale);
    record(&hex, d, code);
    // The other hexes number the same corner differently: corner 0 here is corner 4 of neighbour 0
    // and corner 2 of neighbour 5.
    record(hex.getNeighbour(d), (d + 4) % 6, code);
    record(hex.getNeighbour((d + 5) % 6), (d + 2) % 6, code);
  }
}

void EdgeStreamDrawer::drawEdges(const staticmodel::World& world, std::vector<engine::Sprite*>& streamList,
                                 const LayerScale& scale) const
{
  const gamerules::HexGrid& grid = world.gridGeometry();
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    for (int32_t d = 0; d < 3; ++d)
    {
      if (!hex->hasSideTerrain(d, type_))
      {
        continue;
      }
      const auto& f = kEndTable[static_cast<std::size_t>(vertexCode(i, d))];
      const auto& g = kEndTable[static_cast<std::size_t>(vertexCode(i, (d + 1) % 6))];
      // f belongs to the corner where side d starts and g to the one where it ends. For a lone
      // side 0 carried by both its hexes the codes are 6 and 9, giving rows {0, 0, 1} and {1, 0,
      // 0}, so a and b both hold and Edge2 is drawn from this hex.
      const bool a = (d < 2 ? f[2] : f[1]) == 1;
      const bool b = (d < 2 ? g[0] : g[1]) == 1;
      const engine::Vector2F centre = hex->getPosition();
      const engine::Vector2F step = gamerules::vectorFromFacing(d);
      // The centre of the hex across the side is computed and not asked of a neighbour, so it
      // exists for a side on the map's rim as well.
      const engine::Vector2F across(centre.x + step.x * gamerules::HEX_WIDTH,
                                    centre.y + step.y * gamerules::HEX_WIDTH);
      const engine::Vector2F m = grid.hexEdgeMidpoint(d, i);
      const float h = world.elevationModel().heightAt(m.x, m.y);
      if (a && !b)
      {
        placePiece(Edge1, d, centre.x, centre.y, h, streamList, scale);
      }
      else if (!a && b)
      {
        // Side (d + 3) % 6 of the hex across is the same edge with its ends swapped, so its start
        // is the end that b marks; side 0 here is side 3 there.
        placePiece(Edge1, (d + 3) % 6, across.x, across.y, h, streamList, scale);
      }
      else if (a && b)
      {
        placePiece(Edge2, d, centre.x, centre.y, h, streamList, scale);
      }
      else
      {
        placePiece(Edge2, (d + 3) % 6, across.x, across.y, h, streamList, scale);
      }
    }
  }
}

} // namespace staticview
