/*
 * Manages two heap arrays, the quads and their triangle indices, that are resized together, plus a
 * counted reference to the texture they sample. Preparing allocates both and writes the index
 * pattern; later quad edits leave the indices alone, because the pattern depends on a quad's
 * position and not its content. The count in use stays at or below the capacity, and the edit
 * methods check it before they move memory. Quad edits set the dirty flag, which stays set until
 * the owner clears it.
 */
#include "engine/render/TextureAtlas.h"

#include "engine/render/Texture2D.h"
#include "engine/render/backend/LogLine.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace engine
{
namespace
{

constexpr std::size_t indicesPerQuad = 6;

// realloc that treats a zero size as "no storage" rather than an implementation-defined pointer.
template <typename T> T* resizeArray(T* array, std::uint64_t count)
{
  if (count == 0)
  {
    std::free(array);
    return nullptr;
  }
  // A failed realloc returns null and leaves the old block allocated, so the caller must keep its
  // old pointer until it has seen the result.
  return static_cast<T*>(std::realloc(array, count * sizeof(T)));
}

} // namespace

TextureAtlas::~TextureAtlas()
{
  freeStorage();
  assignTexture(nullptr);
}

void TextureAtlas::freeStorage()
{
  std::free(quads);
  std::free(indices);
  quads = nullptr;
  indices = nullptr;
}

void TextureAtlas::assignTexture(Texture2D* value)
{
  // The new reference is taken before the old one is dropped, so assigning the texture already
  // held cannot destroy it in between.
  if (value)
    value->addReference();
  if (texture)
    texture->dropReference();
  texture = value;
}

void TextureAtlas::fillIndexPattern()
{
  // Two triangles per quad share the edge between its second and third vertices: quad 2 starts at
  // vertex 8 and gets 8, 9, 10 and 11, 10, 9.
  for (std::uint64_t i = 0; i < quadCapacity; ++i)
  {
    const auto base = static_cast<std::uint16_t>(4 * i);
    std::uint16_t* at = indices + indicesPerQuad * i;
    at[0] = base;
    at[1] = static_cast<std::uint16_t>(base + 1);
    at[2] = static_cast<std::uint16_t>(base + 2);
    at[3] = static_cast<std::uint16_t>(base + 3);
    at[4] = static_cast<std::uint16_t>(base + 2);
    at[5] = static_cast<std::uint16_t>(base + 1);
  }
}

bool TextureAtlas::prepare(Texture2D* textureValue, std::uint64_t capacityValue)
{
  freeStorage();
  usedQuads = 0;
  quadCapacity = capacityValue;
  assignTexture(textureValue);
  if (capacityValue > 0)
  {
    quads = static_cast<ColourTexQuad*>(std::calloc(capacityValue, sizeof(ColourTexQuad)));
    indices = static_cast<std::uint16_t*>(std::calloc(capacityValue * indicesPerQuad, sizeof(std::uint16_t)));
    if (!quads || !indices)
    {
      freeStorage();
      quadCapacity = 0;
      assignTexture(nullptr);
      return false;
    }
  }
  fillIndexPattern();
  dirty = true;
  return true;
}

bool TextureAtlas::changeCapacity(std::uint64_t newCapacity)
{
  if (newCapacity == quadCapacity)
    return true;
  const std::uint64_t oldCapacity = quadCapacity;
  usedQuads = std::min(usedQuads, newCapacity);
  quadCapacity = newCapacity;
  ColourTexQuad* newQuads = resizeArray(quads, newCapacity);
  if (newQuads || newCapacity == 0)
    quads = newQuads;
  std::uint16_t* newIndices = resizeArray(indices, newCapacity * indicesPerQuad);
  if (newIndices || newCapacity == 0)
    indices = newIndices;
  // One array may have been resized while the other failed, so both are released rather than left
  // with different lengths.
  if (newCapacity > 0 && (!newQuads || !newIndices))
  {
    freeStorage();
    usedQuads = 0;
    quadCapacity = 0;
    return false;
  }
  // realloc leaves the added tail uninitialised, so the new quads are cleared here.
  if (newCapacity > oldCapacity)
    std::fill(quads + oldCapacity, quads + newCapacity, ColourTexQuad{});
  fillIndexPattern();
  dirty = true;
  return true;
}

ColourTexQuad* TextureAtlas::editableQuads()
{
  dirty = true;
  return quads;
}

void TextureAtlas::writeQuad(const ColourTexQuad& quad, std::uint64_t index)
{
  if (index >= quadCapacity)
  {
    backend::logLine("TextureAtlas: refused to write quad %llu beyond the capacity of %llu",
                     static_cast<unsigned long long>(index), static_cast<unsigned long long>(quadCapacity));
    return;
  }
  // Writing past the quads in use extends the count over the gap: with 3 in use, a write at index
  // 5 makes it 6.
  quads[index] = quad;
  usedQuads = std::max(usedQuads, index + 1);
  dirty = true;
}

void TextureAtlas::placeQuadAt(const ColourTexQuad& quad, std::uint64_t index)
{
  if (index > usedQuads || usedQuads >= quadCapacity)
  {
    backend::logLine("TextureAtlas: refused to insert a quad at %llu with %llu of %llu quads in use",
                     static_cast<unsigned long long>(index), static_cast<unsigned long long>(usedQuads),
                     static_cast<unsigned long long>(quadCapacity));
    return;
  }
  // Source and destination overlap, hence memmove. With 5 quads in use, placing at 2 shifts quads
  // 2 to 4 up by one; placing at 5 moves nothing and appends.
  std::memmove(quads + index + 1, quads + index, (usedQuads - index) * sizeof(ColourTexQuad));
  quads[index] = quad;
  ++usedQuads;
  dirty = true;
}

void TextureAtlas::removeQuad(std::uint64_t index)
{
  if (index >= usedQuads)
  {
    backend::logLine("TextureAtlas: refused to remove quad %llu with %llu quads in use",
                     static_cast<unsigned long long>(index), static_cast<unsigned long long>(usedQuads));
    return;
  }
  std::memmove(quads + index, quads + index + 1, (usedQuads - index - 1) * sizeof(ColourTexQuad));
  --usedQuads;
  dirty = true;
}

void TextureAtlas::addToQuadCount(std::uint64_t n)
{
  // Subtracting from the capacity avoids the overflow that adding n to the count could cause for a
  // huge n.
  if (n > quadCapacity - usedQuads)
  {
    backend::logLine("TextureAtlas: refused %llu more quads with %llu of %llu in use",
                     static_cast<unsigned long long>(n), static_cast<unsigned long long>(usedQuads),
                     static_cast<unsigned long long>(quadCapacity));
    return;
  }
  usedQuads += n;
}

std::string TextureAtlas::describe() const
{
  char text[64];
  std::snprintf(text, sizeof text, "<TextureAtlas | totalQuads = %d>", static_cast<int>(usedQuads));
  return text;
}

} // namespace engine
