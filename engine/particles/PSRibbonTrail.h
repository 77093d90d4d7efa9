// A billboard chain whose chains follow scene nodes: each tracked node owns one chain; as the node
// moves, the newest element is dragged along and new elements are laid down at a fixed spacing,
// while the oldest is pulled in so the trail keeps its length. Elements behind the newest fade by
// per-chain width and colour rates.
#pragma once

#include "engine/particles/PSBillboardChain.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Node;

class PSRibbonTrail : public PSBillboardChain
{
public:
  PSRibbonTrail(const std::string& textureFile, std::size_t elementsPerChain, std::size_t chainCount,
                bool useTextureCoords, bool useVertexColours);
  ~PSRibbonTrail() override;

  // Both reset the trail of every tracked node.
  void assignElementsPerChain(std::size_t n) override;
  void assignChainCount(std::size_t n) override;
  // Empties the chain; a chain still tracking a node starts again at the node.
  void clearChain(std::size_t chain) override;

  // Takes the next free chain for the node and lays down two coincident elements at it; nothing
  // when no chain is free.
  virtual void addNode(Node* node);
  // Empties and frees the node's chain; nothing for a node not tracked.
  virtual void removeNode(Node* node);
  // The chain of a tracked node; emptyMark for a node not tracked.
  virtual std::size_t readChainOfNode(Node* node) const;
  // Existing elements are not moved.
  virtual void assignTrailLength(float length);
  virtual float readTrailLength() const { return trailLength; }
  virtual void assignInitialColour(std::size_t chain, const Vector4F& colour);
  virtual void assignInitialColour(std::size_t chain, float r, float g, float b, float a);
  virtual Vector4F readInitialColour(std::size_t chain) const;
  virtual void assignColourChange(std::size_t chain, const Vector4F& change);
  virtual void assignInitialWidth(std::size_t chain, float width);
  virtual float readInitialWidth(std::size_t chain) const;
  virtual void assignWidthChange(std::size_t chain, float change);
  virtual float readWidthChange(std::size_t chain) const;
  virtual void assignColourChange(std::size_t chain, float r, float g, float b, float a);
  virtual Vector4F readColourChange(std::size_t chain) const;

  // Empties the chain without marking anything and lays down two coincident elements at the node.
  void resetTrail(std::size_t chain, Node* node);
  // Drags the chain's newest element to the node, laying down elements one spacing apart.
  void updateTrail(std::size_t chain, Node* node);
  // Shrinks the width and colour of every element but the newest by the chain's rates.
  void fadeElements(float dt);
  // Fades (once every half second of accumulated calls, shared by every trail) and updates every
  // tracked node's trail.
  void advance(float dt);

  float readElementLength() const { return elementLength; }
  bool readNeedTimeUpdate() const { return needTimeUpdate; }
  const std::vector<std::size_t>& readFreeChains() const { return freeChains; }
  // In no particular order.
  const std::vector<Node*>& readTrackedNodes() const { return trackedNodes; }
  // The shared fade clock (tests set it to step fades exactly).
  static float& fadeClock();

  // When set, node positions are mapped by its world-to-local matrix.
  Node* referenceNode = nullptr;

private:
  Vector3F nodePosition(Node* node) const;
  Element freshElement(std::size_t chain, Node* node) const;
  void resetTrackedTrails();
  void refreshNeedTimeUpdate();
  bool fades(std::size_t chain) const;
  // Drops entry i of the tracked lists, moving the last entry into its place.
  void untrack(std::size_t i);

  std::vector<Node*> trackedNodes;
  std::vector<std::size_t> chainsInUse;
  // For each chain, its entry in the tracked lists, or emptyMark while it is free: a chain per
  // particle of a full store is found and freed without a search.
  std::vector<std::size_t> trackedEntryOfChain;
  std::vector<std::size_t> freeChains;
  std::unordered_map<Node*, std::size_t> nodeToChain;
  float trailLength = 100.0f;
  float elementLength = 0.0f;
  float squaredElementLength = 0.0f;
  std::vector<Vector4F> initialColours;
  std::vector<Vector4F> colourChanges;
  std::vector<float> initialWidths;
  std::vector<float> widthChanges;
  bool needTimeUpdate = false;
  // The chains whose width or colour changes: kept as they are set, so that setting every chain's
  // rates never scans the others.
  std::size_t fadingChains = 0;
};

} // namespace engine
