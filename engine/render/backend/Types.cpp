/*
 * Compares and hashes the backend's records and tells whether a uniform was found. Depth-stencil
 * equality and hash walk the same fields, face by face, so setups that compare equal also get the
 * same hash, as a hash map needs. Nothing here keeps state between calls.
 */
#include "engine/render/backend/Types.h"

#include <cstring>
#include <xxhash.h>

namespace engine::backend
{
namespace
{

bool facesEqual(const StencilFaceSetup& a, const StencilFaceSetup& b)
{
  return a.stencilFailAction == b.stencilFailAction && a.depthFailAction == b.depthFailAction &&
         a.passAction == b.passAction && a.compare == b.compare && a.readMask == b.readMask &&
         a.writeMask == b.writeMask;
}

// Writes six 32-bit values, 24 bytes, and returns the position after them so that calls can be
// chained; the caller must provide the room.
unsigned char* writeFace(unsigned char* at, const StencilFaceSetup& face)
{
  const std::uint32_t fields[6] = {static_cast<std::uint32_t>(face.stencilFailAction),
                                   static_cast<std::uint32_t>(face.depthFailAction),
                                   static_cast<std::uint32_t>(face.passAction),
                                   static_cast<std::uint32_t>(face.compare),
                                   face.readMask,
                                   face.writeMask};
  std::memcpy(at, fields, sizeof fields);
  return at + sizeof fields;
}

} // namespace

bool DepthStencilSetup::equals(const DepthStencilSetup& a, const DepthStencilSetup& b)
{
  return a.depthCompare == b.depthCompare && a.depthWrite == b.depthWrite && a.depthTest == b.depthTest &&
         a.stencilTest == b.stencilTest && facesEqual(a.backFace, b.backFace) &&
         facesEqual(a.frontFace, b.frontFace);
}

std::uint32_t DepthStencilSetup::hash(const DepthStencilSetup& setup)
{
  // The fields are copied one by one because padding bytes inside the struct have no defined value
  // and could give equal setups different hashes. The sizes add up: 4 for the compare code, 4
  // single bytes, then 24 per face, 56 in all.
  unsigned char record[56] = {};
  const std::uint32_t compare = static_cast<std::uint32_t>(setup.depthCompare);
  std::memcpy(record, &compare, 4);
  record[4] = setup.depthWrite ? 1 : 0;
  record[5] = setup.depthTest ? 1 : 0;
  record[6] = setup.stencilTest ? 1 : 0;
  // record[7] stays zero.
  writeFace(writeFace(record + 8, setup.backFace), setup.frontFace);
  return XXH32(record, sizeof record, 0);
}

bool PassSetup::operator==(const PassSetup& other) const
{
  return clearDepth == other.clearDepth && clearStencil == other.clearStencil &&
         clearColour[0] == other.clearColour[0] && clearColour[1] == other.clearColour[1] &&
         clearColour[2] == other.clearColour[2] && clearColour[3] == other.clearColour[3] &&
         colourTargetWanted == other.colourTargetWanted && depthTestEnabled == other.depthTestEnabled &&
         stencilTestEnabled == other.stencilTestEnabled && clearsColour == other.clearsColour &&
         clearsDepth == other.clearsDepth && clearsStencil == other.clearsStencil &&
         depthTarget == other.depthTarget && stencilTarget == other.stencilTarget &&
         colourTarget == other.colourTarget;
}

bool UniformPlace::isLocated() const
{
  switch (stage)
  {
  case ShaderStage::Vertex:
    return vertexOffset >= 0;
  case ShaderStage::Fragment:
    return fragmentOffset >= 0;
  case ShaderStage::VertexAndFragment:
    // One stage is enough: vertexOffset -1 with fragmentOffset 16 counts as located.
    return vertexOffset >= 0 || fragmentOffset >= 0;
  }
  // Reached only when stage holds a value outside the enumeration.
  return false;
}

} // namespace engine::backend
