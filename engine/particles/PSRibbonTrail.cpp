/*
 * Keeps a ring of billboard elements behind each tracked node. Adding a node takes a free chain
 * and seeds it; advance then fades older elements when the shared clock is due and lets each trail
 * catch up with its node. The node and chain lists, the chain-to-entry table, the node map and the
 * free list describe one assignment and have to change together. Nodes are held without a
 * reference, so a node must be removed before it is destroyed.
 */
#include "engine/particles/PSRibbonTrail.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/scene/Node.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace pstraildetail
{

float squaredLength(const Vector3F& v)
{
  return v.x * v.x + v.y * v.y + v.z * v.z;
}

Vector3F between(const Vector3F& from, const Vector3F& to)
{
  return Vector3F(to.x - from.x, to.y - from.y, to.z - from.z);
}

// k multiplies the direction as given, not a unit vector, so callers divide the wanted distance by
// the direction's length: 5 units along a gap of 20 is k = 0.25.
Vector3F along(const Vector3F& from, const Vector3F& direction, float k)
{
  return Vector3F(from.x + direction.x * k, from.y + direction.y * k, from.z + direction.z * k);
}

float clampUnit(float v)
{
  return std::min(1.0f, std::max(0.0f, v));
}

} // namespace pstraildetail

using namespace pstraildetail;

// The base starts with no chains, so that assignChainCount below sees an old count of 0 and fills
// the settings and free list for every chain. The 100 matches the initial trailLength: 20 elements
// give a spacing of 5.
PSRibbonTrail::PSRibbonTrail(const std::string& file, std::size_t perChain, std::size_t chains,
                             bool textureCoords, bool vertexColours)
    : PSBillboardChain(file, perChain, 0, textureCoords, vertexColours, true)
{
  elementLength = perChain != 0 ? 100.0f / static_cast<float>(perChain) : 0.0f;
  squaredElementLength = elementLength * elementLength;
  assignChainCount(chains);
  assignTexCoordDirection(1);
}

PSRibbonTrail::~PSRibbonTrail() = default;

float& PSRibbonTrail::fadeClock()
{
  static float clock = 0.0f;
  return clock;
}

void PSRibbonTrail::assignChainCount(std::size_t n)
{
  const std::size_t old = readChainCount();
  PSBillboardChain::assignChainCount(n);
  initialColours.resize(n, Vector4F(1.0f, 1.0f, 1.0f, 1.0f));
  colourChanges.resize(n, Vector4F(0.0f, 0.0f, 0.0f, 0.0f));
  initialWidths.resize(n, 10.0f);
  widthChanges.resize(n, 0.0f);
  if (n < old)
  {
    freeChains.erase(
        std::remove_if(freeChains.begin(), freeChains.end(), [n](std::size_t k) { return k >= n; }),
        freeChains.end());
  }
  else
  {
    // n - 1, ..., old in front of the earlier entries, inserted at once (one by one at the front is
    // quadratic in the chain count).
    std::vector<std::size_t> added;
    added.reserve(n - old);
    for (std::size_t k = n; k-- > old;)
      added.push_back(k);
    // addNode takes from the back, so growing from 2 to 4 chains with chain 1 free gives 3, 2, 1,
    // and chain 1 is still handed out next.
    freeChains.insert(freeChains.begin(), added.begin(), added.end());
  }
  // Tracked nodes whose chain no longer exists stop being tracked.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < trackedNodes.size(); ++i)
  {
    if (chainsInUse[i] >= n)
    {
      nodeToChain.erase(trackedNodes[i]);
      continue;
    }
    trackedNodes[kept] = trackedNodes[i];
    chainsInUse[kept] = chainsInUse[i];
    ++kept;
  }
  trackedNodes.resize(kept);
  chainsInUse.resize(kept);
  trackedEntryOfChain.assign(n, emptyMark);
  for (std::size_t i = 0; i < kept; ++i)
    trackedEntryOfChain[chainsInUse[i]] = i;
  // Removed chains may have been the ones that faded, so the count is taken afresh.
  refreshNeedTimeUpdate();
  resetTrackedTrails();
}

void PSRibbonTrail::assignElementsPerChain(std::size_t n)
{
  PSBillboardChain::assignElementsPerChain(n);
  elementLength = n != 0 ? trailLength / static_cast<float>(n) : 0.0f;
  squaredElementLength = elementLength * elementLength;
  resetTrackedTrails();
}

void PSRibbonTrail::resetTrackedTrails()
{
  for (std::size_t i = 0; i < trackedNodes.size(); ++i)
    resetTrail(chainsInUse[i], trackedNodes[i]);
}

void PSRibbonTrail::assignTrailLength(float length)
{
  trailLength = length;
  elementLength = elementsPerChain != 0 ? length / static_cast<float>(elementsPerChain) : 0.0f;
  squaredElementLength = elementLength * elementLength;
}

void PSRibbonTrail::assignInitialColour(std::size_t chain, const Vector4F& colour)
{
  assignInitialColour(chain, colour.x, colour.y, colour.z, colour.w);
}

void PSRibbonTrail::assignInitialColour(std::size_t chain, float r, float g, float b, float a)
{
  // Affects elements laid from now on; those already in the chain keep their colour.
  if (chain < initialColours.size())
    initialColours[chain] = Vector4F(r, g, b, a);
}

Vector4F PSRibbonTrail::readInitialColour(std::size_t chain) const
{
  return chain < initialColours.size() ? initialColours[chain] : Vector4F();
}

void PSRibbonTrail::assignColourChange(std::size_t chain, const Vector4F& change)
{
  assignColourChange(chain, change.x, change.y, change.z, change.w);
}

void PSRibbonTrail::assignColourChange(std::size_t chain, float r, float g, float b, float a)
{
  if (chain >= colourChanges.size())
    return;
  // The chain's old contribution is taken out before the write and the new one added after it, so
  // a chain with both width and colour rates counts once.
  fadingChains -= fades(chain) ? 1 : 0;
  colourChanges[chain] = Vector4F(r, g, b, a);
  fadingChains += fades(chain) ? 1 : 0;
  needTimeUpdate = fadingChains != 0;
}

Vector4F PSRibbonTrail::readColourChange(std::size_t chain) const
{
  return chain < colourChanges.size() ? colourChanges[chain] : Vector4F();
}

void PSRibbonTrail::assignInitialWidth(std::size_t chain, float width)
{
  if (chain < initialWidths.size())
    initialWidths[chain] = width;
}

float PSRibbonTrail::readInitialWidth(std::size_t chain) const
{
  return chain < initialWidths.size() ? initialWidths[chain] : 0.0f;
}

void PSRibbonTrail::assignWidthChange(std::size_t chain, float change)
{
  if (chain >= widthChanges.size())
    return;
  fadingChains -= fades(chain) ? 1 : 0;
  widthChanges[chain] = change;
  fadingChains += fades(chain) ? 1 : 0;
  needTimeUpdate = fadingChains != 0;
}

float PSRibbonTrail::readWidthChange(std::size_t chain) const
{
  return chain < widthChanges.size() ? widthChanges[chain] : 0.0f;
}

bool PSRibbonTrail::fades(std::size_t chain) const
{
  const Vector4F& c = colourChanges[chain];
  return widthChanges[chain] != 0.0f || c.x != 0.0f || c.y != 0.0f || c.z != 0.0f || c.w != 0.0f;
}

void PSRibbonTrail::refreshNeedTimeUpdate()
{
  fadingChains = 0;
  for (std::size_t i = 0; i < chainCount; ++i)
    fadingChains += fades(i) ? 1 : 0;
  needTimeUpdate = fadingChains != 0;
}

void PSRibbonTrail::addNode(Node* node)
{
  if (node == nullptr || freeChains.empty() || nodeToChain.count(node) != 0)
    return;
  const std::size_t k = freeChains.back();
  freeChains.pop_back();
  // The entry index is the list size before the push; both lists gain an element in this call,
  // which keeps them aligned.
  trackedEntryOfChain[k] = chainsInUse.size();
  chainsInUse.push_back(k);
  nodeToChain[node] = k;
  resetTrail(k, node);
  trackedNodes.push_back(node);
}

void PSRibbonTrail::untrack(std::size_t i)
{
  trackedEntryOfChain[chainsInUse[i]] = emptyMark;
  const std::size_t last = trackedNodes.size() - 1;
  if (i != last)
  {
    // With chains 5, 3, 7 in use, dropping entry 0 leaves 7, 3. Chain 7 must then point at entry
    // 0, or its later removal would use a stale index.
    trackedNodes[i] = trackedNodes[last];
    chainsInUse[i] = chainsInUse[last];
    trackedEntryOfChain[chainsInUse[i]] = i;
  }
  trackedNodes.pop_back();
  chainsInUse.pop_back();
}

void PSRibbonTrail::removeNode(Node* node)
{
  const auto found = nodeToChain.find(node);
  if (found == nodeToChain.end())
    return;
  const std::size_t k = found->second;
  nodeToChain.erase(found);
  untrack(trackedEntryOfChain[k]);
  PSBillboardChain::clearChain(k);
  freeChains.push_back(k);
}

std::size_t PSRibbonTrail::readChainOfNode(Node* node) const
{
  const auto found = nodeToChain.find(node);
  return found != nodeToChain.end() ? found->second : emptyMark;
}

void PSRibbonTrail::clearChain(std::size_t chain)
{
  PSBillboardChain::clearChain(chain);
  // A tracked chain needs its two elements back: updateTrail returns at once for an empty chain,
  // so the trail would not grow again.
  if (chain < trackedEntryOfChain.size() && trackedEntryOfChain[chain] != emptyMark)
    resetTrail(chain, trackedNodes[trackedEntryOfChain[chain]]);
}

Vector3F PSRibbonTrail::nodePosition(Node* node) const
{
  Vector3F p = node->readPosition3D();
  if (referenceNode != nullptr)
  {
    Vector3F mapped;
    referenceNode->readWorldToLocalMatrix().transformXYZW(p.x, p.y, p.z, 1.0f, mapped);
    p = mapped;
  }
  return p;
}

PSBillboardChain::Element PSRibbonTrail::freshElement(std::size_t chain, Node* node) const
{
  return Element(nodePosition(node), initialWidths[chain], 0.0f, initialColours[chain],
                 node->readRotationQuaternion());
}

void PSRibbonTrail::resetTrail(std::size_t chain, Node* node)
{
  if (chain >= segments.size() || node == nullptr)
    return;
  segments[chain].head = segments[chain].tail = emptyMark;
  const Element element = freshElement(chain, node);
  // The second element becomes the newest and follows the node, while the first stays as the fixed
  // point that updateTrail measures from.
  addChainElement(chain, element);
  addChainElement(chain, element);
}

void PSRibbonTrail::updateTrail(std::size_t chain, Node* node)
{
  // With a single slot, the element after the newest would be the newest itself.
  if (chain >= segments.size() || node == nullptr || segments[chain].head == emptyMark ||
      elementsPerChain < 2)
    return;
  const std::size_t start = segments[chain].start;
  // Without a positive spacing no element can ever close the gap to the node: the newest element
  // just follows it.
  const bool laysElements = elementLength > 0.0f && std::isfinite(squaredElementLength);
  // A node that jumps further than the whole trail lays at most one chain's worth of elements;
  // the oldest of them would be overwritten in the same pass anyway.
  std::size_t laidLeft = elementsPerChain;
  while (true)
  {
    const ChainSegment& seg = segments[chain];
    const Vector3F p = nodePosition(node);
    Element& newest = elements[start + seg.head];
    const Element& next = elements[start + slotAfter(seg.head)];
    Vector3F d = between(next.position, p);
    const float s = squaredLength(d);
    bool done = true;
    // The s > 0 test covers a tiny spacing whose square underflows to 0, as the division below
    // needs a length. Once laidLeft is spent, the other branch puts the newest element at the node
    // and ends the loop.
    if (laysElements && laidLeft > 0 && s >= squaredElementLength && s > 0.0f)
    {
      --laidLeft;
      // The newest element is fixed one spacing from its neighbour and a fresh one takes over at
      // the node. With spacing 5, neighbour at 0 and node at 12, the first pass fixes 5 and leaves
      // a gap of 7; the second fixes 10 and leaves 2, which ends the loop.
      newest.position = along(next.position, d, elementLength / std::sqrt(s));
      addChainElement(chain, freshElement(chain, node));
      d = between(elements[start + slotAfter(segments[chain].head)].position, p);
      done = squaredLength(d) <= squaredElementLength;
    }
    else
    {
      newest.position = p;
    }
    const ChainSegment& now = segments[chain];
    // The ring is full when the head follows the tail. The oldest element is then placed at the
    // spacing less the newest gap from its neighbour, so the two end pieces add up to one spacing:
    // a gap of 2 at spacing 5 leaves 3.
    if (slotAfter(now.tail) == now.head)
    {
      Element& oldest = elements[start + now.tail];
      const Element& before = elements[start + slotBefore(now.tail)];
      const Vector3F v = between(before.position, oldest.position);
      const float length = std::sqrt(squaredLength(v));
      // Coincident elements give no direction and would divide by zero.
      if (length > 1e-6f)
        oldest.position = along(before.position, v, (elementLength - std::sqrt(squaredLength(d))) / length);
    }
    if (done)
      break;
  }
  vertexContentDirty = true;
}

void PSRibbonTrail::fadeElements(float dt)
{
  for (std::size_t i = 0; i < segments.size(); ++i)
  {
    const ChainSegment& seg = segments[i];
    // With one element, head and tail are the same, and the loop below, which steps before it
    // tests, would go round the whole ring.
    if (!holdsTwoOrMore(seg))
      continue;
    std::size_t e = seg.head;
    do
    {
      e = slotAfter(e);
      Element& element = elements[seg.start + e];
      // Width has a floor of 0 but no ceiling, so a negative rate widens the trail. Width 10 at
      // rate 2 with dt 0.5 becomes 9.
      element.width = std::max(element.width - widthChanges[i] * dt, 0.0f);
      const Vector4F& change = colourChanges[i];
      element.colour =
          Vector4F(clampUnit(element.colour.x - change.x * dt), clampUnit(element.colour.y - change.y * dt),
                   clampUnit(element.colour.z - change.z * dt), clampUnit(element.colour.w - change.w * dt));
    } while (e != seg.tail);
  }
  vertexContentDirty = true;
}

void PSRibbonTrail::advance(float dt)
{
  if (needTimeUpdate)
  {
    float& clock = fadeClock();
    // The clock is tested before dt is added: with one trail and steps of 0.2, the fourth call
    // finds 0.6, fades, and starts the next interval at 0.2.
    if (clock > 0.5f)
    {
      fadeElements(dt);
      clock = 0.0f;
    }
    clock += dt;
  }
  // Runs after the fading, so elements laid in this call keep their initial width and colour until
  // a later fade.
  for (const auto& [node, chain] : nodeToChain)
    updateTrail(chain, node);
}

} // namespace engine
