// How a vertex buffer is laid out: one attribute per shader input, the stride and the step mode.
#pragma once

#include "engine/render/backend/Types.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine::backend
{

struct VertexAttribute
{
  std::string name;
  VertexFormat format = VertexFormat::Int3;
  std::uint64_t offset = 0;
  std::uint64_t location = 0;
  bool normalise = false;
};

class VertexLayout
{
public:
  // Nothing for location -1 (an input the program lacks); otherwise makes or replaces the entry.
  void defineAttribute(const std::string& name, std::uint64_t location, VertexFormat format,
                       std::uint64_t offset, bool normalise);
  void setStrideBytes(std::uint64_t strideBytes) { stride = strideBytes; }

  const std::unordered_map<std::string, VertexAttribute>& readAttributes() const { return attributes; }
  std::uint64_t readStride() const { return stride; }
  VertexStepMode readStepMode() const { return stepMode; }

private:
  std::unordered_map<std::string, VertexAttribute> attributes;
  std::uint64_t stride = 0;
  VertexStepMode stepMode = VertexStepMode::PerVertex;
};

} // namespace engine::backend
