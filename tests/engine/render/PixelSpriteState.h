#pragma once
// A sprite program state (position, colour, texture coordinates) that projects window pixels of a
// width x height frame, with the texture bound: the drawing tests' plain textured quad.

#include "engine/render/Texture2D.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"

#include <cstdint>

namespace testsupport
{

inline engine::backend::ProgramState* pixelSpriteState(engine::Texture2D* texture, float w, float h)
{
  namespace be = engine::backend;
  be::Program* program = be::Program::standardProgram(be::ProgramType::PositionTextureColour);
  auto* state = new be::ProgramState(program);
  const auto layout = state->readVertexLayout();
  layout->defineAttribute("a_position", static_cast<std::uint64_t>(program->locateAttribute("a_position")),
                          be::VertexFormat::Float3, 0, false);
  layout->defineAttribute("a_color", static_cast<std::uint64_t>(program->locateAttribute("a_color")),
                          be::VertexFormat::UByte4, 12, true);
  layout->defineAttribute("a_texCoord", static_cast<std::uint64_t>(program->locateAttribute("a_texCoord")),
                          be::VertexFormat::Float2, 16, false);
  layout->setStrideBytes(24);
  const float projection[16] = {2 / w, 0, 0, 0, 0, 2 / h, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
  state->storeUniformValue(state->locateStandardUniform(be::StandardUniform::MvpMatrix), projection,
                           sizeof projection);
  state->bindTextureAt(state->locateStandardUniform(be::StandardUniform::Texture), 0, texture->gpuTexture());
  return state;
}

} // namespace testsupport
