// The vertex and index arrays a sprite draws: either arrays of its own or a view of someone else's
// (a sprite's quad, a batch's buffers), told apart by ownsArrays.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/render/VertexRecords.h"

#include <cstdint>
#include <string>

namespace engine
{

// The textured vertex and quad of 2D drawing, under the names the sprite code uses.
using TexturedVertex = ColourTexVertex;
using TexturedQuad = ColourTexQuad;

// The two triangles of a quad, (top-left, bottom-left, top-right) and (bottom-right, top-right,
// bottom-left), as indices into its four corners.
extern const std::uint16_t quadIndices[6];

class PolygonMesh
{
public:
  PolygonMesh() = default;
  PolygonMesh(const PolygonMesh& other);
  PolygonMesh& operator=(const PolygonMesh& other);
  ~PolygonMesh();

  // Copies the source into arrays of its own; a mesh that cannot get them is left empty.
  void assignCopy(const PolygonMesh& source);
  // As assignCopy, with both arrays room elements long; room below either source count copies the
  // source at its own size instead.
  void assignCopyWithRoom(const PolygonMesh& source, std::int32_t room);
  // Views the quad's four corners through the shared quad index list, owning neither.
  void assignQuad(TexturedQuad* quad);
  // Views the given arrays without copying or owning them.
  void assignTriangles(TexturedVertex* vertexArray, std::uint16_t* indexArray, std::uint32_t vertexTotal,
                       std::uint32_t indexTotal);
  // Copies the source's vertices and indices into the arrays in place. The arrays must already hold
  // that many; a source larger than the room given by assignCopyWithRoom is refused with a log line.
  void overwriteVertexData(const PolygonMesh& source);

  TexturedVertex* vertices = nullptr;
  std::uint16_t* indices = nullptr;
  std::uint32_t vertexCount = 0;
  std::uint32_t indexCount = 0;
  bool ownsArrays = true;
  Box2F rect;
  std::string fileName;

private:
  void freeOwnedArrays();

  // How many elements the owned arrays can take (the room they were made with).
  std::uint32_t vertexRoom = 0;
  std::uint32_t indexRoom = 0;
};

} // namespace engine
