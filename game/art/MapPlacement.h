#pragma once
// Where terrain art lands on a map layer: a map point at a ground height becomes a whole-unit layer
// position, odd-sized frames move half a unit so that they sit on whole pixels, and what stands lower on
// the map gets a larger local depth so that it covers what stands behind it.

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <string>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
} // namespace engine

namespace staticmodel
{
class Mod;
}

namespace staticview
{

// The layer scale of one map unit (W, H) and the sine that lifts ground heights on screen (S).
struct LayerScale
{
  float width = 1.0f;
  float height = 1.0f;
  float sideSine = 0.0f;

  static LayerScale of(const staticmodel::Mod& mod);
};

// (N(W x), N(H (y + S h))), N rounding to the nearest integer with ties to even.
engine::Vector2F layerPosition(const LayerScale& scale, float x, float y, float h);
// Adds 0.5 on each axis on which the integer part of the frame's size in points is odd.
engine::Vector2F nudged(engine::Vector2F position, const engine::SpriteFrame& frame);
// truncate((y - h) x -H): lower on the map draws in front.
int32_t localDepthOf(float y, float h, float layerHeight);
// Positions the sprite, attaches it to the layer at local depth 0, then gives it the depth.
void attachAtDepth(engine::Sprite& sprite, const engine::Vector2F& position, engine::Node& layer,
                   int32_t depth);
// A mask or a number printed with at least that many digits, zero-padded.
std::string zeroPadded(int32_t value, int32_t digits);

} // namespace staticview

namespace staticview
{

// The seeded source of the terrain art's random choices (join-table breaks, variations, tree places
// and frames, animation phases): the same seed draws the same map every time.
class ArtRandom
{
public:
  explicit ArtRandom(uint32_t seed = 1) { assignSeed(seed); }

  // A seed of 0 would stall the generator; it counts as 1.
  void assignSeed(uint32_t seed) { state_ = seed % kModulus == 0 ? 1 : seed % kModulus; }
  // The next draw, in 1 .. 2147483646.
  int32_t next()
  {
    state_ = static_cast<uint32_t>((static_cast<uint64_t>(state_) * 48271u) % kModulus);
    return static_cast<int32_t>(state_);
  }
  // A fraction in [0, 1).
  float fraction() { return static_cast<float>(next() - 1) / static_cast<float>(kModulus - 1); }

private:
  static constexpr uint32_t kModulus = 2147483647u;
  uint32_t state_ = 1;
};

} // namespace staticview
