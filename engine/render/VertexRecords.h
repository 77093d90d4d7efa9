// The vertex of all 2D textured drawing and its quad, shared by batching, texture atlases, sprites,
// labels and particles.
#pragma once

#include <cstdint>

namespace engine
{

struct ColourTexVertex
{
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;
  float u = 0.0f;
  float v = 0.0f;
};
static_assert(sizeof(ColourTexVertex) == 24);

// Corners in the order top-left, bottom-left, top-right, bottom-right.
struct ColourTexQuad
{
  ColourTexVertex topLeft;
  ColourTexVertex bottomLeft;
  ColourTexVertex topRight;
  ColourTexVertex bottomRight;
};
static_assert(sizeof(ColourTexQuad) == 96);

} // namespace engine
