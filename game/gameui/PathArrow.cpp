/*
 * Builds a path's arrow from pairs of sprites, an outline and a body, chosen by the sides through
 * which the path enters and leaves each hex. show() works in two passes: the first collects the
 * pieces, the second places them, since their common height is known only once all are there. The
 * pieces own a reference to each sprite until clear() gives it back, which happens before each new
 * arrow and on destruction.
 */
#include "game/gameui/PathArrow.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/Frames.h"
#include "game/mapview/ShaderManager.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"

#include <string>

namespace gameui
{

namespace
{

constexpr float kPathPi = 3.14159265358979f;
constexpr const char* kPieceFolder = "core-ingame-alpha/arrow";

// The frame names of one shape and the angle in radians to add to the caller's side angle; null
// names mean that no frame fits.
struct PieceChoice
{
  const char* outline;
  const char* body;
  float offset;
};

int32_t wrapSide(int32_t value)
{
  // The remainder takes the sign of the dividend, so 6 is added before the second one: sides 0 and
  // 2 give -2, which becomes 4.
  return ((value % 6) + 6) % 6;
}

// A hex the path passes through, by k = (side towards the previous hex - side towards the next) mod 6.
PieceChoice middlePiece(int32_t k)
{
  switch (k)
  {
  case 3:
    return {"0t.png", "0.png", 0.0f};
  case 2:
    // Frame 1 at angle 0 joins side 0 with side 2, so the opposite bend is the same frame turned
    // to start at the other side. For sides 4 and 2, k is 2 and the angle 8 pi / 3, which equals 2
    // pi / 3, the angle of side 2.
    return {"1t.png", "1.png", 4.0f * kPathPi / 3.0f};
  case 4:
    return {"1t.png", "1.png", 0.0f};
  case 1:
    return {"2t.png", "2.png", -kPathPi / 3.0f};
  case 5:
    return {"2t.png", "2.png", 0.0f};
  default:
    // Here the path would leave through the side it came in by.
    return {nullptr, nullptr, 0.0f};
  }
}

// The last hex, by k = (side towards the previous hex - side towards the target) mod 6.
PieceChoice endPiece(int32_t k)
{
  // These offsets are added to the angle of the side towards the target, whereas those of
  // middlePiece are added to that of the side towards the previous hex.
  switch (k)
  {
  case 3:
    return {"4t.png", "4.png", kPathPi};
  case 2:
    return {"5t.png", "5.png", 2.0f * kPathPi};
  case 4:
    return {"5t-f.png", "5-f.png", 7.0f * kPathPi / 3.0f};
  case 1:
    return {"2t.png", "2.png", -kPathPi / 3.0f};
  case 5:
    return {"2t.png", "2.png", 0.0f};
  default:
    return {nullptr, nullptr, 0.0f};
  }
}

} // namespace

PathArrow::PathArrow(const staticmodel::Mod& mod, engine::Node& outlineParent, engine::Node& bodyParent,
                     const art::Frames& frames, z2d::utils::ShaderManager& shaders)
    : mod_(mod), outlineParent_(outlineParent), bodyParent_(bodyParent), frames_(frames)
{
  program_.reset(shaders.getProgram(z2d::utils::ShaderManager::kAlphaMask));
  if (program_)
  {
    auto* state = new engine::backend::ProgramState(program_.get());
    programState_.reset(state);
    // The reference from new is given up; programState_ keeps the state alive, and all pieces
    // share it.
    state->dropReference();
    opacityLocation_ = programState_->locateUniform("u_opacity");
  }
}

PathArrow::~PathArrow()
{
  clear();
}

void PathArrow::clear()
{
  for (Piece& piece : pieces_)
  {
    for (engine::Sprite* sprite : {piece.outline, piece.body})
    {
      if (sprite != nullptr)
      {
        // Detaching comes first, while the reference held here still keeps the sprite alive.
        sprite->detachFromParent();
        sprite->dropReference();
      }
    }
  }
  pieces_.clear();
}

// A piece is stored even when it has no sprites, so its hex still counts towards the mean height.
// When outlineSuffix is given, bodySuffix must be too, as it is made into a string unchecked.
void PathArrow::addPiece(const staticmodel::Hex& hex, const char* outlineSuffix, const char* bodySuffix,
                         float angle)
{
  Piece piece;
  const engine::Vector2F centre = hex.getPosition();
  piece.position = engine::Vector3F(centre.x, centre.y, hex.positionRef().z);
  piece.angle = angle;
  if (outlineSuffix != nullptr)
  {
    // A missing frame is logged and leaves the hex without a piece; the sprites come from the release
    // pool, so one made without its partner simply goes.
    engine::Sprite* outline = frames_.createSprite(std::string(kPieceFolder) + outlineSuffix);
    engine::Sprite* body = frames_.createSprite(std::string(kPieceFolder) + bodySuffix);
    if (outline != nullptr && body != nullptr)
    {
      outline->addReference();
      body->addReference();
      piece.outline = outline;
      piece.body = body;
    }
  }
  pieces_.push_back(piece);
}

void PathArrow::show(const std::vector<const staticmodel::Hex*>& path,
                     const std::set<const staticmodel::Hex*>& targets)
{
  // A caller may pass the stored path or targets themselves to draw the same arrow again; they are
  // then not copied onto themselves.
  if (&path != &path_)
  {
    path_ = path;
  }
  if (&targets != &targets_)
  {
    targets_ = targets;
  }
  if (!pieces_.empty())
  {
    clear();
  }
  const std::size_t n = path_.size();
  for (std::size_t i = 0; i < n; ++i)
  {
    const staticmodel::Hex* cur = path_[i];
    const staticmodel::Hex* prev = i > 0 ? path_[i - 1] : nullptr;
    const staticmodel::Hex* next = i + 1 < n ? path_[i + 1] : nullptr;
    if (cur == nullptr)
    {
      // A null hex gets no piece and splits the arrow: the hex before it is treated as a last one,
      // the hex after it as a first one. A path of a single hex draws nothing.
      continue;
    }
    if (prev != nullptr && next != nullptr)
    {
      const int32_t b = cur->directionOfNeighbour(prev);
      const int32_t c = cur->directionOfNeighbour(next);
      const PieceChoice choice = middlePiece(wrapSide(b - c));
      addPiece(*cur, choice.outline, choice.body, static_cast<float>(b) * kPathPi / 3.0f + choice.offset);
    }
    else if (next != nullptr)
    {
      addPiece(*cur, "3t.png", "3.png", static_cast<float>(cur->directionOfNeighbour(next)) * kPathPi / 3.0f);
    }
    else if (prev != nullptr)
    {
      const int32_t b = cur->directionOfNeighbour(prev);
      // Each target gets its own end piece on the same hex, so several targets give several heads,
      // and without targets the last hex stays bare.
      for (const staticmodel::Hex* target : targets_)
      {
        if (target == nullptr)
        {
          continue;
        }
        int32_t c = cur->directionOfNeighbour(target);
        // A negative side means that the target is not adjacent, as with fire from a distance; the
        // general direction towards it is used instead.
        if (c < 0)
        {
          c = cur->directionTo(target);
        }
        const PieceChoice choice = endPiece(wrapSide(b - c));
        addPiece(*cur, choice.outline, choice.body, static_cast<float>(c) * kPathPi / 3.0f + choice.offset);
      }
    }
  }

  // The whole arrow lies at the path's mean height.
  float meanZ = 0.0f;
  for (const Piece& piece : pieces_)
  {
    meanZ += piece.position.z;
  }
  // Hexes at heights 0, 1 and 2 all get their pieces at height 1, so neighbouring pieces are not
  // shifted against each other. The check avoids dividing by zero for an empty path.
  meanZ = pieces_.empty() ? 0.0f : meanZ / static_cast<float>(pieces_.size());
  const float one = 1.0f;
  for (const Piece& piece : pieces_)
  {
    if (piece.outline == nullptr || piece.body == nullptr)
    {
      continue;
    }
    const engine::Vector2F at = mapPointToLayer(engine::Vector2F(piece.position.x, piece.position.y), meanZ,
                                                mod_.hexSize(), mod_.hexSideAngleSine());
    for (engine::Sprite* sprite : {piece.outline, piece.body})
    {
      sprite->assignPosition(at);
      // The mask program gives a straight colour and alpha; blended as premultiplied the whole frame
      // rectangle would show.
      sprite->assignBlend(engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                               engine::backend::BlendFactor::OneMinusSourceAlpha});
      if (programState_)
      {
        if (opacityLocation_.isLocated())
        {
          programState_->storeUniformValue(opacityLocation_, &one, sizeof one);
        }
        sprite->assignProgramState(programState_.get());
      }
      const engine::Vector2F& anchor = sprite->readAnchorInPoints();
      // The turn and the tilt onto the map's plane both pivot on the anchor, which is why the
      // translations enclose them.
      engine::Matrix4F transform;
      transform.applyTranslation(anchor.x, anchor.y, 0.0f);
      transform.applyRotationX(mod_.hexSideAngle());
      transform.applyRotationZ(-piece.angle);
      transform.applyTranslation(-anchor.x, -anchor.y, 0.0f);
      sprite->assignExtraTransformMatrix(transform);
    }
    piece.outline->assignColour(engine::ByteRGB{0, 0, 0});
    piece.body->assignColour(engine::ByteRGB{255, 255, 255});
    // Outlines and bodies go under separate parents, so they can be layered as two whole groups
    // instead of piece by piece.
    outlineParent_.attachChild(piece.outline);
    bodyParent_.attachChild(piece.body);
  }
}

} // namespace gameui
