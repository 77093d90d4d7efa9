/*
 * Holds the uniform bytes and texture bindings that a draw uses with its program. A caller first
 * resolves a name to a place, then passes that place to storeUniformValue or bindTextureAt, which
 * pick the vertex side, the fragment side or both from its stage. Uniform bytes land in blocks
 * sized at construction, textures in tables keyed by location. The state owns one reference on the
 * program and one on each bound texture, and gives them back on destruction.
 */
#include "engine/render/backend/ProgramState.h"

#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/TextureBackend.h"

#include <algorithm>
#include <new>

#include <cstring>

namespace engine::backend
{
namespace
{

// Copying a table copies only raw pointers, so the copy must take its own references, or two
// tables would later drop the same one.
void holdAll(ProgramState::TextureTable& table)
{
  for (auto& entry : table)
    for (TextureBackend* texture : entry.second.textures)
      if (texture)
        texture->addReference();
}

void dropAll(ProgramState::TextureTable& table)
{
  for (auto& entry : table)
    for (TextureBackend* texture : entry.second.textures)
      if (texture)
        texture->dropReference();
  table.clear();
}

void bindInto(ProgramState::TextureTable& table, std::int32_t location, std::int32_t slot,
              TextureBackend* texture)
{
  if (location < 0)
    return;
  TextureBinding& binding = table[location];
  // Hold the new texture before dropping the old: binding the same texture again keeps it alive.
  if (texture)
    texture->addReference();
  for (TextureBackend* old : binding.textures)
    if (old)
      old->dropReference();
  // A null texture is stored too, which is why the loops over these tables test each pointer.
  binding.slots.assign(1, slot);
  binding.textures.assign(1, texture);
}

// Three-component elements stored as four, as the translated shaders align them.
std::vector<unsigned char> widen(const UniformLayout& layout, const unsigned char* source,
                                 std::size_t byteCount)
{
  // Covers the uniform's full byte size and starts as zeros, so padding and elements the caller
  // did not supply are written as zero.
  std::vector<unsigned char> scratch(layout.byteSize, 0);
  const std::size_t count = layout.count > 0 ? static_cast<std::size_t>(layout.count) : 0;
  auto copy = [&](std::size_t to, std::size_t from, std::size_t length)
  {
    // Never read past the caller's bytes nor write past the layout's size.
    if (from >= byteCount || to >= scratch.size())
      return;
    length = std::min({length, byteCount - from, scratch.size() - to});
    std::memcpy(scratch.data() + to, source + from, length);
  };
  if (layout.basicType == UniformBasicType::Float && layout.isMatrix)
  {
    // Each matrix grows from three packed rows of 12 bytes to three rows of 16, so from 36 bytes
    // to 48. Row 2 of matrix 1 moves from byte 60 to byte 80.
    for (std::size_t i = 0; i < count && 36 * i < byteCount; ++i)
      for (std::size_t row = 0; row < 3; ++row)
        copy(48 * i + 16 * row, 36 * i + 12 * row, 12);
  }
  else if (layout.basicType == UniformBasicType::Bool)
  {
    // Bools are one byte per component: element 2 moves from byte 6 to byte 8.
    for (std::size_t i = 0; i < count && 3 * i < byteCount; ++i)
      copy(4 * i, 3 * i, 3);
  }
  else
  {
    // Components are four bytes here: element 2 moves from byte 24 to byte 32. The loop ends when
    // the source runs out, even if the layout counts more elements.
    for (std::size_t i = 0; i < count && 12 * i < byteCount; ++i)
      copy(16 * i, 12 * i, 12);
  }
  return scratch;
}

} // namespace

ProgramState::ProgramState(Program* programValue)
    : program(programValue), vertexLayout(std::make_shared<VertexLayout>())
{
  // Without a program both blocks stay empty, lookups return a default place and uniform stores do
  // nothing.
  if (!program)
    return;
  program->addReference();
  vertexBlock.assign(program->readUniformBufferSize(ShaderStage::Vertex), 0);
  fragmentBlock.assign(program->readUniformBufferSize(ShaderStage::Fragment), 0);
}

// Ref() gives the copy a count of its own instead of the source's.
ProgramState::ProgramState(const ProgramState& source)
    : Ref(), program(source.program), vertexBlock(source.vertexBlock), fragmentBlock(source.fragmentBlock),
      vertexTextures(source.vertexTextures), fragmentTextures(source.fragmentTextures),
      vertexLayout(source.vertexLayout)
{
  if (program)
    program->addReference();
  holdAll(vertexTextures);
  holdAll(fragmentTextures);
}

ProgramState::~ProgramState()
{
  dropAll(vertexTextures);
  dropAll(fragmentTextures);
  if (program)
    program->dropReference();
}

// Yields null when the object itself cannot be allocated, so callers have to check.
ProgramState* ProgramState::duplicate() const
{
  return new (std::nothrow) ProgramState(*this);
}

UniformPlace ProgramState::locateUniform(const std::string& name) const
{
  return program ? program->locateUniform(name) : UniformPlace{};
}

UniformPlace ProgramState::locateStandardUniform(StandardUniform code) const
{
  return program ? program->locateStandardUniform(code) : UniformPlace{};
}

void ProgramState::storeInto(ShaderStage stage, std::vector<unsigned char>& block, std::int32_t offset,
                             const void* bytes, std::size_t byteCount)
{
  if (offset < 0 || !program || !bytes)
    return;
  // Layouts are found by a uniform's exact start. An offset inside an array finds a default
  // record, which asks for no widening, so those bytes are copied as given.
  const UniformLayout& layout = program->readUniformLayout(stage, offset);
  if (layout.needsWidening)
  {
    const std::size_t at = layout.location < 0 ? 0 : static_cast<std::size_t>(layout.location);
    // Comparing with the space left avoids a sum that could wrap: at offset 80 in a 96-byte block
    // 16 bytes remain, so a size of 48 is refused.
    if (layout.location < 0 || at > block.size() || layout.byteSize > block.size() - at)
    {
      logLine("ProgramState: uniform at %d (%u bytes) lies outside its %zu-byte block", layout.location,
              layout.byteSize, block.size());
      return;
    }
    const std::vector<unsigned char> wide =
        widen(layout, static_cast<const unsigned char*>(bytes), byteCount);
    std::memcpy(block.data() + at, wide.data(), wide.size());
    return;
  }
  const auto at = static_cast<std::size_t>(offset);
  if (at > block.size() || byteCount > block.size() - at)
  {
    logLine("ProgramState: uniform at %d (%zu bytes) lies outside its %zu-byte block", offset, byteCount,
            block.size());
    return;
  }
  std::memcpy(block.data() + at, bytes, byteCount);
}

void ProgramState::storeUniformValue(const UniformPlace& place, const void* bytes, std::size_t byteCount)
{
  switch (place.stage)
  {
  case ShaderStage::Vertex:
    storeInto(ShaderStage::Vertex, vertexBlock, place.vertexOffset, bytes, byteCount);
    break;
  case ShaderStage::Fragment:
    storeInto(ShaderStage::Fragment, fragmentBlock, place.fragmentOffset, bytes, byteCount);
    break;
  // A uniform may sit at different offsets in the two blocks, so each write uses its own offset
  // and is checked separately.
  case ShaderStage::VertexAndFragment:
    storeInto(ShaderStage::Vertex, vertexBlock, place.vertexOffset, bytes, byteCount);
    storeInto(ShaderStage::Fragment, fragmentBlock, place.fragmentOffset, bytes, byteCount);
    break;
  }
}

void ProgramState::bindTextureAt(const UniformPlace& place, std::int32_t slot, TextureBackend* texture)
{
  switch (place.stage)
  {
  case ShaderStage::Vertex:
    bindInto(vertexTextures, place.vertexOffset, slot, texture);
    break;
  case ShaderStage::Fragment:
    bindInto(fragmentTextures, place.fragmentOffset, slot, texture);
    break;
  case ShaderStage::VertexAndFragment:
    bindInto(vertexTextures, place.vertexOffset, slot, texture);
    bindInto(fragmentTextures, place.fragmentOffset, slot, texture);
    break;
  }
}

} // namespace engine::backend
