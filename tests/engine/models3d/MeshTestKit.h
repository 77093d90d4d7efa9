// What the mesh tests share: a program that reports the vertex inputs the test names, and
// small mesh records.
#pragma once

#include "engine/models3d/ModelData.h"
#include "engine/render/backend/ProgramState.h"
#include "tests/support/RecordingDevice.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace meshtest
{

namespace be = engine::backend;

// A recording program whose active vertex inputs are the given names, at locations 0, 1, ...
class InputsProgram : public testsupport::RecordingProgram
{
public:
  explicit InputsProgram(const std::vector<std::string>& names) : RecordingProgram("v", "f")
  {
    std::int32_t location = 0;
    for (const std::string& name : names)
      inputs[name] = be::AttributeSlot{name, location++, 0, 0};
  }
  std::unordered_map<std::string, be::AttributeSlot> readActiveAttributes() const override { return inputs; }

private:
  std::unordered_map<std::string, be::AttributeSlot> inputs;
};

// A program state over an InputsProgram; the caller owns one reference.
inline be::ProgramState* makeInputsState(const std::vector<std::string>& names)
{
  auto* program = new InputsProgram(names);
  auto* state = new be::ProgramState(program);
  program->dropReference();
  return state;
}

constexpr std::int32_t float3 = static_cast<std::int32_t>(be::VertexFormat::Float3);
constexpr std::int32_t float2 = static_cast<std::int32_t>(be::VertexFormat::Float2);
constexpr std::int32_t positionKind = 0;
constexpr std::int32_t texCoordKind = 2;
constexpr std::int32_t normalKind = 6;

// Position, normal, texture coordinate (8 floats a vertex); vertex i sits at (i, 2i, -i).
inline engine::MeshSourceData positionNormalTexRecord(int vertexCount)
{
  engine::MeshSourceData record;
  record.vertexAttribs = {{float3, positionKind}, {float3, normalKind}, {float2, texCoordKind}};
  for (int i = 0; i < vertexCount; ++i)
  {
    const float v = static_cast<float>(i);
    record.vertexFloats.insert(record.vertexFloats.end(), {v, 2 * v, -v, 0, 0, 1, 0, 0});
  }
  return record;
}

} // namespace meshtest
