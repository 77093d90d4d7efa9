// The state of a 2D particle system's particles as parallel arrays, one element per particle slot,
// so that emitting and updating walk flat arrays; and the blanking of a dead particle's batched quad.
#pragma once

#include <cstdint>

namespace engine
{

class TextureAtlas;

struct ParticleAttributeArrays
{
  float* x = nullptr;
  float* y = nullptr;
  float* startX = nullptr;
  float* startY = nullptr;
  float* red = nullptr;
  float* green = nullptr;
  float* blue = nullptr;
  float* alpha = nullptr;
  float* deltaRed = nullptr;
  float* deltaGreen = nullptr;
  float* deltaBlue = nullptr;
  float* deltaAlpha = nullptr;
  float* size = nullptr;
  float* deltaSize = nullptr;
  float* rotation = nullptr;
  float* deltaRotation = nullptr;
  float* timeToLive = nullptr;
  std::uint32_t* atlasIndex = nullptr;
  // Gravity mode.
  float* directionX = nullptr;
  float* directionY = nullptr;
  float* radialAcceleration = nullptr;
  float* tangentialAcceleration = nullptr;
  // Radius mode.
  float* angle = nullptr;
  float* degreesPerSecond = nullptr;
  float* radius = nullptr;
  float* deltaRadius = nullptr;
  std::uint32_t capacity = 0;

  ParticleAttributeArrays() = default;
  ParticleAttributeArrays(const ParticleAttributeArrays&) = delete;
  ParticleAttributeArrays& operator=(const ParticleAttributeArrays&) = delete;
  ~ParticleAttributeArrays() { release(); }

  // Every array gets count elements (contents undefined); true only when all 26 allocations
  // succeeded. The arrays that did succeed stay until release.
  bool allocate(std::uint32_t count);
  // Frees every array that is there; a second call does nothing.
  void release();
};

// Moves all four vertices of the quad at index to (0, 0) so that a dead particle covers nothing; an
// index beyond the atlas's capacity is ignored.
void disableBatchedParticleQuad(TextureAtlas* batch, std::uint32_t index);

} // namespace engine
