// Reads back what the recorded indexed triangle draws drew: the vertices of every triangle, in draw
// order, looked up through each draw's index buffer (16- or 32-bit) in its vertex buffer as the
// recording buffers hold them after the frame.
#pragma once

#include "engine/foundation/Matrix4F.h"
#include "engine/render/VertexRecords.h"
#include "tests/support/RecordingDevice.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace testsupport
{

struct DrawnTriangles
{
  std::vector<engine::ColourTexVertex> vertices; // three per triangle
  int unreadable = 0;                            // indices or vertices outside their buffers
};

inline DrawnTriangles readDrawnTriangles(const CallLog& log)
{
  DrawnTriangles drawn;
  for (const RecordedDraw& draw : log.draws)
  {
    if (!draw.indexed || draw.primitive != be::PrimitiveKind::Triangle)
      continue;
    const auto* indexBuffer = dynamic_cast<const RecordingBuffer*>(draw.indexBuffer);
    const auto* vertexBuffer = dynamic_cast<const RecordingBuffer*>(draw.vertexBuffer);
    if (indexBuffer == nullptr || vertexBuffer == nullptr)
    {
      ++drawn.unreadable;
      continue;
    }
    const std::size_t width = draw.indexWidth == be::IndexWidth::U16 ? 2 : 4;
    const std::size_t vertexCount = vertexBuffer->bytes.size() / sizeof(engine::ColourTexVertex);
    for (std::uint64_t i = 0; i < draw.count; ++i)
    {
      const std::size_t at = static_cast<std::size_t>(draw.start + i * width);
      if (at + width > indexBuffer->bytes.size())
      {
        ++drawn.unreadable;
        continue;
      }
      std::uint32_t index = 0;
      if (width == 2)
      {
        std::uint16_t narrow = 0;
        std::memcpy(&narrow, indexBuffer->bytes.data() + at, 2);
        index = narrow;
      }
      else
      {
        std::memcpy(&index, indexBuffer->bytes.data() + at, 4);
      }
      if (index >= vertexCount)
      {
        ++drawn.unreadable;
        continue;
      }
      engine::ColourTexVertex vertex;
      std::memcpy(&vertex, vertexBuffer->bytes.data() + std::size_t(index) * sizeof vertex, sizeof vertex);
      drawn.vertices.push_back(vertex);
    }
  }
  return drawn;
}

// How many of the quads were not drawn as the triangles (top-left, bottom-left, top-right) and
// (bottom-right, top-right, bottom-left) at their place in the drawn sequence, from the first drawn
// vertex on: positions moved by the model-view where the renderer moves them (quad commands),
// texture coordinates as they are. Quads beyond what was drawn count as misdrawn.
inline std::size_t countMisdrawnQuads(const DrawnTriangles& drawn, const engine::ColourTexQuad* quads,
                                      std::size_t count, const engine::Matrix4F* modelView)
{
  std::size_t wrong = 0;
  for (std::size_t i = 0; i < count; ++i)
  {
    const engine::ColourTexQuad& quad = quads[i];
    const engine::ColourTexVertex* expected[6] = {&quad.topLeft,     &quad.bottomLeft, &quad.topRight,
                                                  &quad.bottomRight, &quad.topRight,   &quad.bottomLeft};
    bool right = 6 * i + 6 <= drawn.vertices.size();
    for (int k = 0; right && k < 6; ++k)
    {
      const engine::ColourTexVertex& got = drawn.vertices[6 * i + static_cast<std::size_t>(k)];
      engine::Vector3F at(expected[k]->x, expected[k]->y, expected[k]->z);
      if (modelView != nullptr)
        modelView->transformXYZW(expected[k]->x, expected[k]->y, expected[k]->z, 1.0f, at);
      right = got.x == at.x && got.y == at.y && got.u == expected[k]->u && got.v == expected[k]->v;
    }
    if (!right)
      ++wrong;
  }
  return wrong;
}

} // namespace testsupport
