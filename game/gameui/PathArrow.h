#pragma once
// The route of a planned move or charge drawn on the map: one arrow piece per hex of the path, each
// chosen by how the path bends there, and arrowheads on the last hex pointing at the target hexes.
// Each piece is an outline sprite (black, on the lower layer) under a body sprite (white), drawn with
// the map's alpha-mask program and flattened into the map's perspective.

#include "engine/foundation/Vector3F.h"
#include "engine/render/backend/Types.h"
#include "game/mapview/MaskSprites.h"

#include <set>
#include <vector>

namespace engine
{
class Node;
class Sprite;
namespace backend
{
class Program;
class ProgramState;
} // namespace backend
} // namespace engine
namespace art
{
class Frames;
}
namespace staticmodel
{
class Hex;
class Mod;
} // namespace staticmodel
namespace z2d::utils
{
class ShaderManager;
}

namespace gameui
{

class PathArrow
{
public:
  struct Piece
  {
    // Held by the arrow; null for a hex the path doubles back at.
    engine::Sprite* outline = nullptr;
    engine::Sprite* body = nullptr;
    engine::Vector3F position;
    float angle = 0.0f;
  };

  PathArrow(const staticmodel::Mod& mod, engine::Node& outlineParent, engine::Node& bodyParent,
            const art::Frames& frames, z2d::utils::ShaderManager& shaders);
  ~PathArrow();
  PathArrow(const PathArrow&) = delete;
  PathArrow& operator=(const PathArrow&) = delete;

  // Replaces the drawn arrow by the path's (from the unit's hex to the destination), with heads on the
  // last hex towards each target. A missing piece frame is logged ("Missing frame: %s") and its hex
  // left without a piece.
  void show(const std::vector<const staticmodel::Hex*>& path,
            const std::set<const staticmodel::Hex*>& targets);
  // Takes every piece off the map.
  void clear();
  void update() {}

  const std::vector<Piece>& pieces() const { return pieces_; }

private:
  void addPiece(const staticmodel::Hex& hex, const char* outlineSuffix, const char* bodySuffix, float angle);

  const staticmodel::Mod& mod_;
  engine::Node& outlineParent_;
  engine::Node& bodyParent_;
  const art::Frames& frames_;
  std::vector<Piece> pieces_;
  RetainedRef<engine::backend::Program> program_;
  RetainedRef<engine::backend::ProgramState> programState_;
  std::vector<const staticmodel::Hex*> path_;
  std::set<const staticmodel::Hex*> targets_;
  engine::backend::UniformPlace opacityLocation_;
};

} // namespace gameui
