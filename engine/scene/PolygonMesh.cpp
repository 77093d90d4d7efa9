/*
 * Manages a mesh's vertex and index arrays, which are either owned copies or views of the caller's
 * memory. Each assignment first drops what the mesh held through freeOwnedArrays, then sets
 * ownsArrays for the new arrays; that flag decides whether a later release deletes them.
 * overwriteVertexData instead reuses the arrays already in place.
 */
#include "engine/scene/PolygonMesh.h"

#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <new>

namespace engine
{

const std::uint16_t quadIndices[6] = {0, 1, 2, 3, 2, 1};

PolygonMesh::PolygonMesh(const PolygonMesh& other)
{
  assignCopy(other);
}

PolygonMesh& PolygonMesh::operator=(const PolygonMesh& other)
{
  assignCopy(other);
  return *this;
}

PolygonMesh::~PolygonMesh()
{
  freeOwnedArrays();
}

// Leaves the counts and ownsArrays as they were, so callers set those themselves.
void PolygonMesh::freeOwnedArrays()
{
  if (ownsArrays)
  {
    delete[] vertices;
    delete[] indices;
  }
  vertices = nullptr;
  indices = nullptr;
  vertexRoom = 0;
  indexRoom = 0;
}

void PolygonMesh::assignCopy(const PolygonMesh& source)
{
  assignCopyWithRoom(source, 0);
}

void PolygonMesh::assignCopyWithRoom(const PolygonMesh& source, std::int32_t room)
{
  // Without this test the source's own arrays would be freed before being copied.
  if (&source == this)
  {
    return;
  }
  freeOwnedArrays();
  fileName = source.fileName;
  ownsArrays = true;
  rect = source.rect;
  vertexCount = 0;
  indexCount = 0;
  const std::uint32_t wanted = room > 0 ? static_cast<std::uint32_t>(room) : 0u;
  // Each array takes the larger of room and its own count: a room of 5 for 4 vertices and 6
  // indices gives 5 and 6.
  const std::uint32_t vertexTotal = std::max(wanted, source.vertexCount);
  const std::uint32_t indexTotal = std::max(wanted, source.indexCount);
  vertices = new (std::nothrow) TexturedVertex[vertexTotal]();
  indices = new (std::nothrow) std::uint16_t[indexTotal]();
  // If just one allocation succeeded, it is freed here, which works because ownsArrays is already
  // true; the counts are still 0.
  if (vertices == nullptr || indices == nullptr)
  {
    freeOwnedArrays();
    return;
  }
  vertexRoom = vertexTotal;
  indexRoom = indexTotal;
  vertexCount = source.vertexCount;
  indexCount = source.indexCount;
  std::copy_n(source.vertices, vertexCount, vertices);
  std::copy_n(source.indices, indexCount, indices);
}

// Relies on the quad being four consecutive vertices. The quad must outlive the view.
void PolygonMesh::assignQuad(TexturedQuad* quad)
{
  assignTriangles(reinterpret_cast<TexturedVertex*>(quad), const_cast<std::uint16_t*>(quadIndices), 4, 6);
}

void PolygonMesh::assignTriangles(TexturedVertex* vertexArray, std::uint16_t* indexArray,
                                  std::uint32_t vertexTotal, std::uint32_t indexTotal)
{
  freeOwnedArrays();
  ownsArrays = false;
  vertices = vertexArray;
  indices = indexArray;
  vertexCount = vertexTotal;
  indexCount = indexTotal;
}

void PolygonMesh::overwriteVertexData(const PolygonMesh& source)
{
  if (&source == this)
  {
    return;
  }
  // Arrays this mesh only views have no known room; their owner vouches for the size.
  if (ownsArrays && (source.vertexCount > vertexRoom || source.indexCount > indexRoom))
  {
    printLog("PolygonMesh: %u vertices and %u indices do not fit the room of %u and %u", source.vertexCount,
             source.indexCount, vertexRoom, indexRoom);
    return;
  }
  std::copy_n(source.vertices, source.vertexCount, vertices);
  std::copy_n(source.indices, source.indexCount, indices);
  vertexCount = source.vertexCount;
  indexCount = source.indexCount;
}

} // namespace engine
