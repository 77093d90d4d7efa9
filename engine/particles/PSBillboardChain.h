// Strips of camera-facing quads: a number of independent chains of elements (a point with a width,
// a texture coordinate and a colour), each element spread into two vertices across the strip and
// each pair of neighbouring elements drawn as one quad. Every chain keeps its elements in a ring of
// fixed capacity: new elements are pushed at the head and the oldest fall off the tail. All chains
// share one draw command and one pair of buffers, which hold the chains of two or more elements
// alone, packed in chain order, each from its newest element to its oldest. Beams keep one chain per
// particle; ribbon trails derive from it and let each chain follow a node.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/particles/PSBillboardRender.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine
{

class PSBillboardChain : public PSTexturedGeometry
{
public:
  struct Element
  {
    Element() = default;
    Element(const Vector3F& position, float width, float texCoord, const Vector4F& colour,
            const Rotation4F& orientation)
        : position(position), width(width), texCoord(texCoord), colour(colour), orientation(orientation)
    {
    }
    Vector3F position;
    float width = 0.0f;
    float texCoord = 0.0f;
    Vector4F colour;
    // Carried, not used by the drawing.
    Rotation4F orientation;
  };

  // The slots of one chain: head is the newest element, tail the oldest; both are emptyMark when
  // the chain holds nothing. Elements run from head to tail, wrapping at the capacity.
  struct ChainSegment
  {
    std::size_t start = 0;
    std::size_t head = emptyMark;
    std::size_t tail = emptyMark;
  };
  static constexpr std::size_t emptyMark = std::numeric_limits<std::size_t>::max();

  // The most element slots one chain object holds over all its chains: renderers that give every
  // particle a chain shorten the chains rather than allocate without bound.
  static constexpr std::size_t maxElementSlots = std::size_t{1} << 18;
  // wanted, or the most elements per chain that keep chains x elements within maxElementSlots
  // (logged, naming who asked).
  static std::size_t elementsPerChainWithin(std::size_t chains, std::size_t wanted, const char* who);

  PSBillboardChain(const std::string& textureFile, std::size_t elementsPerChain, std::size_t chainCount,
                   bool useTextureCoords, bool useVertexColours, bool dynamic);
  ~PSBillboardChain() override;

  // Changing the capacity or the chain count empties every chain and rebuilds the buffers.
  virtual void assignElementsPerChain(std::size_t n);
  virtual std::size_t readElementsPerChain() const { return elementsPerChain; }
  virtual void assignChainCount(std::size_t n);
  virtual std::size_t readChainCount() const { return chainCount; }
  virtual void assignUseTextureCoords(bool on);
  virtual bool readUseTextureCoords() const { return useTextureCoords; }
  // 0: the element's texture coordinate runs along the strip as u; 1: as v.
  virtual void assignTexCoordDirection(std::int32_t direction);
  virtual std::int32_t readTexCoordDirection() const { return texCoordDirection; }
  // The coordinate across the strip: first for the minus side, second for the plus side.
  virtual void assignOtherTexCoordRange(float first, float second);
  virtual const float* readOtherTexCoordRange() const { return otherTexCoordRange; }
  virtual void assignUseVertexColours(bool on);
  virtual bool readUseVertexColours() const { return useVertexColours; }
  virtual void assignDynamic(bool on);
  virtual bool readDynamic() const { return dynamic; }

  // Pushes at the head; a full chain drops its oldest element.
  virtual void addChainElement(std::size_t chain, const Element& element);
  // Drops the oldest element; nothing for an empty chain.
  virtual void removeChainElement(std::size_t chain);
  // The element index counts from the newest; callers keep it below the chain's count.
  virtual void updateChainElement(std::size_t chain, std::size_t index, const Element& element);
  virtual const Element& readChainElement(std::size_t chain, std::size_t index) const;
  // Callers check for an empty chain first.
  virtual std::size_t countChainElements(std::size_t chain) const;
  virtual void clearChain(std::size_t chain);
  virtual void clearAllChains();

  virtual void prepareChainContainers();
  virtual void prepareVertexDeclaration() {}
  // Sizes the lists for the elements drawn now and grows the buffers to hold them.
  virtual void prepareBuffers();
  // The elements of the chains that hold two or more: those the buffers hold.
  std::size_t countDrawnElements() const;
  // Spreads every chain of two or more elements across the view from the camera's position.
  virtual void rebuildVertexData(const Matrix4F& cameraWorld);
  virtual void rebuildIndexData();

  // Rebuilds what is dirty and submits the one draw of all chains with the system's blend.
  void render(Renderer* renderer, const Matrix4F& transform, ParticleSystem3D* system);
  void assignDepthTest(bool on) { assignDepthTestOverride(on); }
  void assignDepthWrite(bool on) { assignDepthWriteOverride(on); }

  const ChainSegment& readSegment(std::size_t chain) const { return segments[chain]; }
  std::size_t readIndexCount() const { return indexCount; }
  bool isVertexContentDirty() const { return vertexContentDirty; }
  bool isIndexContentDirty() const { return indexContentDirty; }

protected:
  void markAllDirty()
  {
    buffersNeedRebuild = true;
    indexContentDirty = true;
    vertexContentDirty = true;
  }
  std::size_t slotAfter(std::size_t slot) const { return slot + 1 == elementsPerChain ? 0 : slot + 1; }
  std::size_t slotBefore(std::size_t slot) const { return slot == 0 ? elementsPerChain - 1 : slot - 1; }
  bool holdsTwoOrMore(const ChainSegment& segment) const
  {
    return segment.head != emptyMark && segment.head != segment.tail;
  }

  std::size_t elementsPerChain = 0;
  std::size_t chainCount = 0;
  bool useTextureCoords = true;
  bool useVertexColours = true;
  bool dynamic = true;
  bool buffersNeedRebuild = true;
  bool indexContentDirty = true;
  bool vertexContentDirty = true;
  std::int32_t texCoordDirection = 0;
  float otherTexCoordRange[2] = {0.0f, 1.0f};
  std::vector<Element> elements;
  std::vector<ChainSegment> segments;
  std::size_t indexCount = 0;
};

} // namespace engine
