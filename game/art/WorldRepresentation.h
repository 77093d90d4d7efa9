#pragma once
// What a build of the map's terrain art leaves behind while the scenario is loaded: the sprites it
// placed (which it takes out of the scene when destroyed), per hex the frame names the in-game views
// show, the tree layouts of the woods variants, and the animated static items it steps on behalf of the
// static drawing system.

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace engine
{
class Node;
class Sprite;
} // namespace engine

namespace art
{
class FrameAnimation;
}

namespace z2d::utils
{
class InternedString;
}

namespace staticview
{

// The trees of one woods variant: their frame names and offsets (map units) from the hex centre.
struct TreeLayout
{
  std::vector<const z2d::utils::InternedString*> frames;
  std::vector<engine::Vector2F> offsets;
};

// One animated static-item level: it plays over the animation's duration, hides for the pause, and
// starts again.
struct AnimatedItem
{
  engine::Sprite* sprite = nullptr;
  const art::FrameAnimation* animation = nullptr;
  float elapsed = 0.0f;
  float pause = 0.0f;
};

class WorldRepresentation
{
public:
  using NameList = std::vector<const z2d::utils::InternedString*>;
  using ItemTable = std::unordered_map<uint32_t, std::unique_ptr<TreeLayout>>;

  // Takes over both node lists and the animated items (each node gains a reference held until the
  // representation is destroyed), and copies the names and the tables.
  WorldRepresentation(std::vector<engine::Node*> hexSprites, std::vector<engine::Node*> otherNodes,
                      std::vector<AnimatedItem> animatedItems, NameList firstFrameNames,
                      NameList secondFrameNames, NameList thirdFrameNames, const ItemTable& firstItems,
                      const ItemTable& secondItems, const z2d::utils::InternedString* defaultFrameName);
  // Removes every node it holds from its parent, with clean-up.
  ~WorldRepresentation();
  WorldRepresentation(const WorldRepresentation&) = delete;
  WorldRepresentation& operator=(const WorldRepresentation&) = delete;

  // The hex's terrain tile; null for an index outside the map or a hex without one.
  engine::Node* hexSprite(int32_t hexIndex) const;
  // Per hex: the terrain tile's frame name, the overlay's, and the static tile standing for its
  // secondary terrain; null outside the map or where there is none.
  const z2d::utils::InternedString* firstFrameName(int32_t hexIndex) const;
  const z2d::utils::InternedString* secondFrameName(int32_t hexIndex) const;
  const z2d::utils::InternedString* thirdFrameName(int32_t hexIndex) const;
  // The tree layout of a light-woods (first) or dense-woods (second) variant; null when none.
  const TreeLayout* firstItemEntry(uint32_t key) const;
  const TreeLayout* secondItemEntry(uint32_t key) const;
  const z2d::utils::InternedString* defaultFrameName() const { return defaultFrameName_; }

  const std::vector<engine::Node*>& otherNodes() const { return otherNodes_; }
  const std::vector<AnimatedItem>& animatedItems() const { return animatedItems_; }

  // One simulation step of the animated items: their time grows by a tenth of the step length.
  void advanceAnimations(float stepLength);

private:
  static const z2d::utils::InternedString* entry(const NameList& names, int32_t hexIndex);
  static ItemTable copyOf(const ItemTable& table);

  std::vector<engine::Node*> hexSprites_;
  std::vector<engine::Node*> otherNodes_;
  std::vector<AnimatedItem> animatedItems_;
  NameList firstFrameNames_;
  NameList secondFrameNames_;
  NameList thirdFrameNames_;
  ItemTable firstItems_;
  ItemTable secondItems_;
  const z2d::utils::InternedString* defaultFrameName_ = nullptr;
};

} // namespace staticview
