// A growable array of textured quads that all sample one texture, with their triangle indices.
// CPU-side only: its owner hands the quads to a quad command every frame.
#pragma once

#include "engine/render/VertexRecords.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine
{

class Texture2D;

class TextureAtlas : public Ref
{
public:
  TextureAtlas() = default;
  ~TextureAtlas() override;

  // Zeroed storage for capacity quads and their index pattern; false (texture dropped, no
  // storage) when the memory cannot be had.
  bool prepare(Texture2D* texture, std::uint64_t capacity);
  // Keeps the quads in use up to the new capacity; false (no storage) when the memory cannot be had.
  bool changeCapacity(std::uint64_t newCapacity);

  std::uint64_t quadCount() const { return usedQuads; }
  std::uint64_t capacity() const { return quadCapacity; }
  Texture2D* atlasTexture() const { return texture; }
  void assignTexture(Texture2D* value);

  // Marks the atlas dirty and hands out the quads for the caller to write.
  ColourTexQuad* editableQuads();
  const ColourTexQuad* readQuads() const { return quads; }
  const std::uint16_t* readIndices() const { return indices; }
  bool isDirty() const { return dirty; }
  void assignDirty(bool value) { dirty = value; }

  // Each index operation refuses, with a log line, an index outside the storage or the quads in use.
  void writeQuad(const ColourTexQuad& quad, std::uint64_t index);
  void placeQuadAt(const ColourTexQuad& quad, std::uint64_t index);
  void removeQuad(std::uint64_t index);
  void dropAllQuads() { usedQuads = 0; }
  // After writing quads through editableQuads; a count beyond the capacity is refused.
  void addToQuadCount(std::uint64_t n);

  virtual std::string describe() const;

private:
  void fillIndexPattern();
  void freeStorage();

  std::uint16_t* indices = nullptr;
  bool dirty = false;
  std::uint64_t usedQuads = 0;
  std::uint64_t quadCapacity = 0;
  Texture2D* texture = nullptr;
  ColourTexQuad* quads = nullptr;
};

} // namespace engine
