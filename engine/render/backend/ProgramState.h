// Everything a draw needs besides its vertices: the program, each stage's uniform bytes, the bound
// textures and the vertex layout.
#pragma once

#include "engine/render/backend/Types.h"
#include "engine/render/backend/VertexLayout.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine::backend
{

class Program;
class TextureBackend;

struct TextureBinding
{
  std::vector<std::int32_t> slots;
  std::vector<TextureBackend*> textures; // one reference held on each non-null texture
};

class ProgramState : public Ref
{
public:
  using TextureTable = std::unordered_map<std::int32_t, TextureBinding>;

  explicit ProgramState(Program* program);
  ~ProgramState() override;

  // A new state (reference count 1) for the same program with copies of both uniform blocks and
  // texture tables, sharing the vertex layout.
  ProgramState* duplicate() const;
  // Replaces the (possibly shared) vertex layout with a new empty one of this state's own, for a
  // duplicate that will draw vertices of another format than its source.
  void assignOwnVertexLayout() { vertexLayout = std::make_shared<VertexLayout>(); }

  UniformPlace locateUniform(const std::string& name) const;
  UniformPlace locateStandardUniform(StandardUniform code) const;
  // Writes a uniform's value into the block(s) of the place's stage. A write that would reach past
  // a block is refused with a log line and leaves the block unchanged.
  void storeUniformValue(const UniformPlace& place, const void* bytes, std::size_t byteCount);
  void bindTextureAt(const UniformPlace& place, std::int32_t slot, TextureBackend* texture);

  Program* readProgram() const { return program; }
  const std::vector<unsigned char>& readVertexUniformBlock() const { return vertexBlock; }
  const std::vector<unsigned char>& readFragmentUniformBlock() const { return fragmentBlock; }
  const TextureTable& readVertexTextures() const { return vertexTextures; }
  const TextureTable& readFragmentTextures() const { return fragmentTextures; }
  const std::shared_ptr<VertexLayout>& readVertexLayout() const { return vertexLayout; }

private:
  ProgramState(const ProgramState& source);

  void storeInto(ShaderStage stage, std::vector<unsigned char>& block, std::int32_t offset, const void* bytes,
                 std::size_t byteCount);

  Program* program = nullptr;
  std::vector<unsigned char> vertexBlock;
  std::vector<unsigned char> fragmentBlock;
  TextureTable vertexTextures;
  TextureTable fragmentTextures;
  std::shared_ptr<VertexLayout> vertexLayout;
};

} // namespace engine::backend
