// A prepared renderer over the recording device, with program states and quads to submit.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "tests/support/RecordingDevice.h"

#include <memory>
#include <vector>

namespace rendertest
{

namespace be = engine::backend;

// A program state over a recording program of the given type; the caller owns one reference.
inline be::ProgramState* makeState(be::ProgramType type)
{
  auto* program = new testsupport::RecordingProgram("vertex", "fragment");
  program->assignProgramType(type);
  auto* state = new be::ProgramState(program);
  program->dropReference();
  return state;
}

// A unit quad at (x, y) with the given colour.
inline engine::ColourTexQuad quadAt(float x, float y, std::uint8_t red = 255)
{
  engine::ColourTexQuad quad;
  quad.topLeft = {x, y + 1, 0, red, 0, 0, 255, 0, 0};
  quad.bottomLeft = {x, y, 0, red, 0, 0, 255, 0, 1};
  quad.topRight = {x + 1, y + 1, 0, red, 0, 0, 255, 1, 0};
  quad.bottomRight = {x + 1, y, 0, red, 0, 0, 255, 1, 1};
  return quad;
}

class RendererKit
{
public:
  RendererKit()
  {
    renderer.prepareDevice();
    spriteState = makeState(be::ProgramType::PositionTextureColour);
    texture = new engine::Texture2D;
    otherTexture = new engine::Texture2D;
    device.log().clear();
  }
  ~RendererKit()
  {
    spriteState->dropReference();
    texture->dropReference();
    otherTexture->dropReference();
  }

  // A quad command owned by the kit, prepared with the sprite state over the texture.
  engine::QuadCommand& sprite(float x, float order = 0.0f, engine::Texture2D* withTexture = nullptr,
                              engine::BlendFactors blend = {be::BlendFactor::One,
                                                            be::BlendFactor::OneMinusSourceAlpha})
  {
    quads.push_back(std::make_unique<engine::ColourTexQuad>(quadAt(x, 0)));
    commands.push_back(std::make_unique<engine::QuadCommand>());
    engine::QuadCommand& command = *commands.back();
    command.pipelineSetup.programState = spriteState;
    command.prepareQuads(order, withTexture ? withTexture : texture, blend, quads.back().get(), 1,
                         engine::Matrix4F(), 0);
    return command;
  }

  testsupport::ScopedRecordingDevice device;
  engine::Renderer renderer;
  be::ProgramState* spriteState = nullptr;
  engine::Texture2D* texture = nullptr;
  engine::Texture2D* otherTexture = nullptr;
  std::vector<std::unique_ptr<engine::ColourTexQuad>> quads;
  std::vector<std::unique_ptr<engine::QuadCommand>> commands;
};

} // namespace rendertest
