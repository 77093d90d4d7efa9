// What the highlight and fog layers share: sprites drawn with the map's alpha-mask programs, kept in
// a shown and a free list per kind (plain, or clipped by a height map) and reused rather than
// destroyed; the height-clip uniforms of a sprite on a slope; and the map-to-layer conversion.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Retained.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
class Texture2D;
namespace backend
{
class ProgramState;
}
} // namespace engine

namespace art
{
class Frames;
}

namespace gameui
{

// A held reference to an engine object, dropped when the holder goes.
template <typename T> using RetainedRef = engine::Retained<T>;

// (rint(W x), rint(H (y + S h))), rint rounding halves to even: where a map point at height h is
// drawn on the map layer.
engine::Vector2F mapPointToLayer(const engine::Vector2F& point, float height, const engine::Extent2F& hexSize,
                                 float sideAngleSine);

// The side mask as the art names it: two digits, a leading zero below 10.
std::string twoDigitMask(int32_t mask);

// Sets the height-clip uniforms of a mask sprite on a slope: the height frame lies centred under the
// mask frame, and a full height in the height map shifts the mask down by dropInPixels.
void assignHeightClip(engine::backend::ProgramState& state, engine::Texture2D& heightTexture,
                      const engine::SpriteFrame& heightFrame, engine::Texture2D& maskTexture,
                      const engine::SpriteFrame& maskFrame, float dropInPixels);

class MaskSprites
{
public:
  enum Kind
  {
    Plain = 0,
    HeightClipped = 1,
  };

  // New sprites are attached to the layer.
  MaskSprites(engine::Node& layer, const art::Frames& frames) : layer_(layer), frames_(frames) {}
  ~MaskSprites();
  MaskSprites(const MaskSprites&) = delete;
  MaskSprites& operator=(const MaskSprites&) = delete;

  // The last free sprite of the kind, given the frame and shown; or, when none is free, a new sprite
  // of the frame (made is set then); blended as straight alpha either way. The sprite joins the kind's shown
  // list. Null when a new sprite cannot be made.
  engine::Sprite* take(Kind kind, engine::SpriteFrame* frame, bool& made);
  // Hides every shown sprite and moves it to its free list, in order.
  void hideAll();

  const std::vector<engine::Sprite*>& shown(Kind kind) const { return shown_[kind]; }
  const std::vector<engine::Sprite*>& free(Kind kind) const { return free_[kind]; }

private:
  engine::Node& layer_;
  const art::Frames& frames_;
  // Each list holds a reference on its sprites.
  std::vector<engine::Sprite*> shown_[2];
  std::vector<engine::Sprite*> free_[2];
};

} // namespace gameui
