/*
 * Keeps every chain as a ring inside one shared element array and turns the rings into
 * camera-facing strips. Edits write the array and raise dirty flags; render then rebuilds the
 * vertices, rebuilds the indices and submits a single indexed draw. Both rebuilds walk the chains
 * in the same order and skip those with fewer than two elements, which is what keeps the index
 * numbers in line with the packed vertices.
 */
#include "engine/particles/PSBillboardChain.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/particles/ParticleSystem3D.h"

#include <algorithm>

namespace engine
{

namespace pschaindetail
{

PSTexturedGeometry::Vertex blankVertex()
{
  PSTexturedGeometry::Vertex v;
  v.colour = Vector4F(1.0f, 1.0f, 1.0f, 1.0f);
  return v;
}

Vector3F sum(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x + b.x, a.y + b.y, a.z + b.z);
}

Vector3F difference(const Vector3F& a, const Vector3F& b)
{
  return Vector3F(a.x - b.x, a.y - b.y, a.z - b.z);
}

} // namespace pschaindetail

using pschaindetail::difference;
using pschaindetail::sum;

PSBillboardChain::PSBillboardChain(const std::string& file, std::size_t perChain, std::size_t chains,
                                   bool textureCoords, bool vertexColours, bool isDynamic)
    : elementsPerChain(perChain), chainCount(chains), useTextureCoords(textureCoords),
      useVertexColours(vertexColours), dynamic(isDynamic)
{
  textureFile = file;
  // A virtual call in a constructor runs this class's version, even when a derived class overrides
  // it.
  prepareChainContainers();
  prepareTexture(file);
}

PSBillboardChain::~PSBillboardChain() = default;

void PSBillboardChain::assignElementsPerChain(std::size_t n)
{
  elementsPerChain = n;
  prepareChainContainers();
  markAllDirty();
}

void PSBillboardChain::assignChainCount(std::size_t n)
{
  chainCount = n;
  prepareChainContainers();
  markAllDirty();
}

void PSBillboardChain::assignUseTextureCoords(bool on)
{
  useTextureCoords = on;
  markAllDirty();
}

void PSBillboardChain::assignTexCoordDirection(std::int32_t direction)
{
  // Only vertex values depend on the direction, so the indices and the buffer sizes stay as they
  // are.
  texCoordDirection = direction;
  vertexContentDirty = true;
}

void PSBillboardChain::assignOtherTexCoordRange(float first, float second)
{
  otherTexCoordRange[0] = first;
  otherTexCoordRange[1] = second;
  vertexContentDirty = true;
}

void PSBillboardChain::assignUseVertexColours(bool on)
{
  useVertexColours = on;
  markAllDirty();
}

void PSBillboardChain::assignDynamic(bool on)
{
  dynamic = on;
  markAllDirty();
}

void PSBillboardChain::prepareChainContainers()
{
  // Assigning instead of resizing resets each slot and each head and tail, so no ring position
  // worked out with the old capacity survives. Chain c owns the slots from c * elementsPerChain:
  // with 4 per chain, chain 2 starts at slot 8.
  elements.assign(elementsPerChain * chainCount, Element());
  segments.assign(chainCount, ChainSegment());
  for (std::size_t c = 0; c < chainCount; ++c)
    segments[c].start = c * elementsPerChain;
}

void PSBillboardChain::addChainElement(std::size_t chain, const Element& element)
{
  // With a capacity of zero, elementsPerChain - 1 would wrap to emptyMark and the write below
  // would fall outside the array.
  if (chain >= segments.size() || elementsPerChain == 0)
    return;
  ChainSegment& seg = segments[chain];
  if (seg.head == emptyMark)
  {
    // The first element takes the last slot and the head then moves downwards. With a capacity of
    // 4 the head goes 3, 2, 1, 0 and then back to 3, where it meets the tail; the tail steps to 2
    // and the oldest element is overwritten.
    seg.head = seg.tail = elementsPerChain - 1;
  }
  else
  {
    seg.head = slotBefore(seg.head);
    if (seg.head == seg.tail)
      seg.tail = slotBefore(seg.tail);
  }
  elements[seg.start + seg.head] = element;
  vertexContentDirty = true;
  indexContentDirty = true;
}

void PSBillboardChain::removeChainElement(std::size_t chain)
{
  if (chain >= segments.size())
    return;
  ChainSegment& seg = segments[chain];
  if (seg.head == emptyMark)
    return;
  // Stepping the tail back from a single element would leave it just behind the head, which
  // countChainElements reads as a full ring. Hence the last removal sets both to emptyMark.
  if (seg.head == seg.tail)
    seg.head = seg.tail = emptyMark;
  else
    seg.tail = slotBefore(seg.tail);
  vertexContentDirty = true;
  indexContentDirty = true;
}

void PSBillboardChain::updateChainElement(std::size_t chain, std::size_t index, const Element& element)
{
  if (chain >= segments.size() || segments[chain].head == emptyMark)
    return;
  const ChainSegment& seg = segments[chain];
  // The index wraps at the capacity: with 4 slots, head 3 and index 2, the slot is 1. The number
  // of elements does not change, so the indices stay valid.
  elements[seg.start + (seg.head + index) % elementsPerChain] = element;
  vertexContentDirty = true;
}

const PSBillboardChain::Element& PSBillboardChain::readChainElement(std::size_t chain,
                                                                    std::size_t index) const
{
  // One shared default element answers for an empty or unknown chain, so the returned reference is
  // valid in that case too.
  static const Element none;
  if (chain >= segments.size() || segments[chain].head == emptyMark)
    return none;
  const ChainSegment& seg = segments[chain];
  return elements[seg.start + (seg.head + index) % elementsPerChain];
}

std::size_t PSBillboardChain::countChainElements(std::size_t chain) const
{
  if (chain >= segments.size() || segments[chain].head == emptyMark)
    return 0;
  const ChainSegment& seg = segments[chain];
  // For a wrapped ring the unsigned subtraction passes below zero and adding the capacity brings
  // it back: capacity 4, head 3 and tail 1 give 1 - 3 + 1 + 4 = 3.
  std::size_t count = seg.tail - seg.head + 1;
  if (seg.tail < seg.head)
    count += elementsPerChain;
  return count;
}

void PSBillboardChain::clearChain(std::size_t chain)
{
  if (chain >= segments.size())
    return;
  segments[chain].head = segments[chain].tail = emptyMark;
  vertexContentDirty = true;
  indexContentDirty = true;
}

void PSBillboardChain::clearAllChains()
{
  for (std::size_t c = 0; c < chainCount; ++c)
    clearChain(c);
}

std::size_t PSBillboardChain::elementsPerChainWithin(std::size_t chains, std::size_t wanted, const char* who)
{
  // The lower bound of 1 avoids a division by zero. With 1000 chains, 262144 / 1000 leaves 262
  // elements each, so a request for 300 is cut to 262.
  const std::size_t most = maxElementSlots / std::max<std::size_t>(chains, 1);
  if (wanted <= most)
    return wanted;
  engineutil::logDataRefusal("%s: %zu chains of %zu elements exceed %zu element slots; each chain keeps %zu",
                             who, chains, wanted, maxElementSlots, most);
  return most;
}

std::size_t PSBillboardChain::countDrawnElements() const
{
  std::size_t drawn = 0;
  for (std::size_t c = 0; c < segments.size(); ++c)
    if (holdsTwoOrMore(segments[c]))
      drawn += countChainElements(c);
  return drawn;
}

void PSBillboardChain::prepareBuffers()
{
  if (buffersNeedRebuild)
  {
    // A new capacity or chain count: the buffers are sized again for what is drawn next.
    forgetUnitCapacity();
    buffersNeedRebuild = false;
  }
  // The buffers hold the drawn chains alone, packed one after another: a chain per particle of a
  // full store would otherwise upload every empty slot each frame.
  const std::size_t drawn = countDrawnElements();
  // Six indices are reserved per element, although a chain of n elements needs only n - 1 quads.
  // Chains of 3 and 2 elements give 10 vertices and room for 30 indices, of which 18 are used;
  // indexCount holds the used number.
  vertices.resize(2 * drawn, pschaindetail::blankVertex());
  indices.resize(6 * drawn, 0);
  if (drawn != 0)
    growBuffers(drawn, std::max(drawn, elementsPerChain * chainCount), 2, 6);
}

void PSBillboardChain::rebuildVertexData(const Matrix4F& cameraWorld)
{
  prepareBuffers();
  if (!vertexContentDirty)
    return;
  const Vector3F eye(cameraWorld.m[12], cameraWorld.m[13], cameraWorld.m[14]);
  // Each drawn chain's elements from the newest to the oldest, two vertices each.
  std::size_t v = 0;
  for (const ChainSegment& seg : segments)
  {
    if (!holdsTwoOrMore(seg))
      continue;
    std::size_t e = seg.head;
    std::size_t previous = e;
    while (true)
    {
      const std::size_t next = slotAfter(e);
      const Element& here = elements[seg.start + e];
      Vector3F tangent;
      // The tangent spans both neighbours inside the strip and one segment at its ends. It points
      // towards the older elements in all three cases, so the minus and plus sides do not swap at
      // the ends.
      if (e == seg.head)
        tangent = difference(elements[seg.start + next].position, here.position);
      else if (e == seg.tail)
        tangent = difference(here.position, elements[seg.start + previous].position);
      else
        tangent = difference(elements[seg.start + next].position, elements[seg.start + previous].position);
      Vector3F side;
      // The side is perpendicular both to the strip and to the line towards the eye, which turns
      // the strip's flat face to the camera.
      Vector3F::crossProduct(tangent, difference(eye, here.position), side);
      side.makeUnit();
      const float half = here.width / 2.0f;
      side = Vector3F(side.x * half, side.y * half, side.z * half);
      Vertex& minus = vertices[v];
      Vertex& plus = vertices[v + 1];
      v += 2;
      minus = pschaindetail::blankVertex();
      plus = pschaindetail::blankVertex();
      minus.position = difference(here.position, side);
      plus.position = sum(here.position, side);
      if (useVertexColours)
      {
        minus.colour = here.colour;
        plus.colour = here.colour;
      }
      if (useTextureCoords)
      {
        // Any direction other than 0 counts as v. With direction 0 and the default range, the two
        // vertices get (texCoord, 0) and (texCoord, 1).
        const int along = texCoordDirection == 0 ? 0 : 1;
        minus.texCoord[along] = here.texCoord;
        minus.texCoord[1 - along] = otherTexCoordRange[0];
        plus.texCoord[along] = here.texCoord;
        plus.texCoord[1 - along] = otherTexCoordRange[1];
      }
      // The test stands after the vertices are written so that the tail element is included before
      // the walk stops.
      if (e == seg.tail)
        break;
      previous = e;
      e = next;
    }
  }
  if (drawCommand.readVertexBuffer() != nullptr && v != 0)
    drawCommand.uploadVertices(vertices.data(), v * sizeof(Vertex));
  vertexContentDirty = false;
}

void PSBillboardChain::rebuildIndexData()
{
  // Called after rebuildVertexData, this finds the same element count, and a resize to the same
  // size keeps the vertices just built.
  prepareBuffers();
  if (!indexContentDirty)
    return;
  // The same packing as the vertices: one quad between each element and the next older one.
  std::size_t k = 0;
  std::uint32_t first = 0;
  for (std::size_t c = 0; c < segments.size(); ++c)
  {
    if (!holdsTwoOrMore(segments[c]))
      continue;
    const auto count = static_cast<std::uint32_t>(countChainElements(c));
    // The oldest element of a chain starts no quad, so the strip is not joined to the next chain
    // in the buffer.
    for (std::uint32_t j = 0; j + 1 < count; ++j)
    {
      const std::uint32_t b = first + j;
      const std::uint32_t bn = b + 1;
      // Element b owns vertices 2b and 2b + 1. For b = 0 the triangles are 0, 1, 2 and 1, 3, 2,
      // which share the edge between 1 and 2 and wind the same way.
      const std::uint32_t quad[6] = {2 * b, 2 * b + 1, 2 * bn, 2 * b + 1, 2 * bn + 1, 2 * bn};
      for (const std::uint32_t index : quad)
        indices[k++] = index;
    }
    first += count;
  }
  indexCount = k;
  if (drawCommand.readIndexBuffer() != nullptr && k != 0)
    drawCommand.uploadIndices(indices.data(), k * sizeof(std::uint32_t));
  indexContentDirty = false;
}

void PSBillboardChain::render(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system)
{
  (void)transform;
  const Matrix4F cameraWorld = visitingCameraWorld();
  if (!segments.empty())
  {
    rebuildVertexData(cameraWorld);
    rebuildIndexData();
    drawCommand.indexDrawOffset = 0;
    drawCommand.indexDrawCount = indexCount;
  }
  // When no chain holds two elements, prepareBuffers has emptied both lists and nothing is
  // submitted.
  if (vertices.empty() || indices.empty() || drawCommand.readVertexBuffer() == nullptr ||
      drawCommand.readIndexBuffer() == nullptr)
    return;
  // The rebuilds have already uploaded what changed, so this goes straight to submitDraw and not
  // through submitGeometry, which would upload everything again.
  submitDraw(renderer, system, indexCount, true);
}

} // namespace engine
