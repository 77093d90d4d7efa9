/*
 * Allocates and frees the parallel particle arrays with malloc and free, and collapses a dead
 * particle's quad in a batch. One walker, forEachArray, lists the array pointers, and both
 * allocate and release go through it, so an array added to the record must be added there to be
 * managed at all.
 */
#include "engine/scene/ParticleAttributeArrays.h"

#include "engine/render/TextureAtlas.h"

#include <cstdlib>

namespace engine
{

namespace particlearraysdetail
{

// Expects no live block in array, as the pointer is overwritten. For a count of 0 malloc may
// return null, which still counts as success.
template <typename T> bool allocateArray(T*& array, std::uint32_t count)
{
  array = static_cast<T*>(std::malloc(static_cast<std::size_t>(count) * sizeof(T)));
  return array != nullptr || count == 0;
}

template <typename T> void freeArray(T*& array)
{
  std::free(array);
  array = nullptr;
}

// Calls f on each of the 26 array pointers, in the record's order.
template <typename F> void forEachArray(ParticleAttributeArrays& a, F f)
{
  float** floats[] = {&a.x,    &a.y,         &a.startX,   &a.startY,        &a.red,       &a.green,
                      &a.blue, &a.alpha,     &a.deltaRed, &a.deltaGreen,    &a.deltaBlue, &a.deltaAlpha,
                      &a.size, &a.deltaSize, &a.rotation, &a.deltaRotation, &a.timeToLive};
  for (float** array : floats)
    f(*array);
  // The only array that is not of floats, so it cannot sit in either table, and f has to accept
  // both pointer types.
  f(a.atlasIndex);
  float** modes[] = {
      &a.directionX,       &a.directionY, &a.radialAcceleration, &a.tangentialAcceleration, &a.angle,
      &a.degreesPerSecond, &a.radius,     &a.deltaRadius};
  for (float** array : modes)
    f(*array);
}

} // namespace particlearraysdetail

// After a partial failure each pointer is either null or a fresh block, which release can handle.
bool ParticleAttributeArrays::allocate(std::uint32_t count)
{
  capacity = count;
  bool all = true;
  // Every allocation is attempted even after one failed.
  particlearraysdetail::forEachArray(*this, [&](auto*& array)
                                     { all = particlearraysdetail::allocateArray(array, count) && all; });
  return all;
}

void ParticleAttributeArrays::release()
{
  particlearraysdetail::forEachArray(*this, [](auto*& array) { particlearraysdetail::freeArray(array); });
}

void disableBatchedParticleQuad(TextureAtlas* batch, std::uint32_t index)
{
  if (batch == nullptr || index >= batch->capacity())
    return;
  ColourTexQuad* quads = batch->editableQuads();
  if (quads == nullptr)
    return;
  ColourTexQuad& quad = quads[index];
  // Only x and y are changed; with its corners on one point the quad has no area.
  for (ColourTexVertex* vertex : {&quad.topLeft, &quad.bottomLeft, &quad.topRight, &quad.bottomRight})
  {
    vertex->x = 0.0f;
    vertex->y = 0.0f;
  }
}

} // namespace engine
