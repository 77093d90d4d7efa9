/*
 * Keeps the sprites of a built map referenced for as long as the object exists, and answers
 * lookups by hex or variant from the names and tree layouts handed over with them. The constructor
 * adds a reference to each non-null node in its three lists; the destructor detaches each one and
 * gives that reference back. Between the two, advanceAnimations changes the animated sprites in
 * place.
 */
#include "game/art/WorldRepresentation.h"

#include "engine/scene/Sprite.h"
#include "game/art/FrameAnimation.h"

namespace staticview
{
namespace
{

void holdAll(const std::vector<engine::Node*>& nodes)
{
  for (engine::Node* node : nodes)
  {
    if (node != nullptr)
    {
      node->addReference();
    }
  }
}

// Detaches first and drops the reference last: it may be the last one, and the node must still
// exist while it is being detached.
void removeAndDrop(engine::Node* node)
{
  if (node != nullptr)
  {
    node->detachFromParentWithCleanup(true);
    node->dropReference();
  }
}

} // namespace

WorldRepresentation::WorldRepresentation(std::vector<engine::Node*> hexSprites,
                                         std::vector<engine::Node*> otherNodes,
                                         std::vector<AnimatedItem> animatedItems, NameList firstFrameNames,
                                         NameList secondFrameNames, NameList thirdFrameNames,
                                         const ItemTable& firstItems, const ItemTable& secondItems,
                                         const z2d::utils::InternedString* defaultFrameName)
    : hexSprites_(std::move(hexSprites)), otherNodes_(std::move(otherNodes)),
      animatedItems_(std::move(animatedItems)), firstFrameNames_(std::move(firstFrameNames)),
      secondFrameNames_(std::move(secondFrameNames)), thirdFrameNames_(std::move(thirdFrameNames)),
      firstItems_(copyOf(firstItems)), secondItems_(copyOf(secondItems)), defaultFrameName_(defaultFrameName)
{
  // The layers may go before the representation does: holding every node keeps the removal safe.
  holdAll(hexSprites_);
  holdAll(otherNodes_);
  for (const AnimatedItem& item : animatedItems_)
  {
    if (item.sprite != nullptr)
    {
      item.sprite->addReference();
    }
  }
}

WorldRepresentation::~WorldRepresentation()
{
  for (engine::Node* node : hexSprites_)
  {
    removeAndDrop(node);
  }
  for (engine::Node* node : otherNodes_)
  {
    removeAndDrop(node);
  }
  for (const AnimatedItem& item : animatedItems_)
  {
    removeAndDrop(item.sprite);
  }
}

// Unique pointers cannot be copied, so each layout is duplicated. Null layouts are left out; the
// lookups then report them just like a missing key.
WorldRepresentation::ItemTable WorldRepresentation::copyOf(const ItemTable& table)
{
  ItemTable copy;
  for (const auto& [key, layout] : table)
  {
    if (layout != nullptr)
    {
      copy.emplace(key, std::make_unique<TreeLayout>(*layout));
    }
  }
  return copy;
}

engine::Node* WorldRepresentation::hexSprite(int32_t hexIndex) const
{
  // The sign is tested before the cast, since -1 as a size_t would be a huge number.
  return hexIndex >= 0 && static_cast<std::size_t>(hexIndex) < hexSprites_.size()
             ? hexSprites_[static_cast<std::size_t>(hexIndex)]
             : nullptr;
}

const z2d::utils::InternedString* WorldRepresentation::entry(const NameList& names, int32_t hexIndex)
{
  return hexIndex >= 0 && static_cast<std::size_t>(hexIndex) < names.size()
             ? names[static_cast<std::size_t>(hexIndex)]
             : nullptr;
}

const z2d::utils::InternedString* WorldRepresentation::firstFrameName(int32_t hexIndex) const
{
  return entry(firstFrameNames_, hexIndex);
}

const z2d::utils::InternedString* WorldRepresentation::secondFrameName(int32_t hexIndex) const
{
  return entry(secondFrameNames_, hexIndex);
}

const z2d::utils::InternedString* WorldRepresentation::thirdFrameName(int32_t hexIndex) const
{
  return entry(thirdFrameNames_, hexIndex);
}

const TreeLayout* WorldRepresentation::firstItemEntry(uint32_t key) const
{
  const auto found = firstItems_.find(key);
  return found != firstItems_.end() ? found->second.get() : nullptr;
}

const TreeLayout* WorldRepresentation::secondItemEntry(uint32_t key) const
{
  const auto found = secondItems_.find(key);
  return found != secondItems_.end() ? found->second.get() : nullptr;
}

void WorldRepresentation::advanceAnimations(float stepLength)
{
  // With a duration of 2, a pause of 1 and a step length of 5, time grows by 0.5 a call: the
  // sprite hides at 2.0, stays hidden at 2.5, and at 3.0 goes back to 0 and shows again.
  const float delta = stepLength / 10.0f;
  for (AnimatedItem& item : animatedItems_)
  {
    if (item.sprite == nullptr || item.animation == nullptr)
    {
      continue;
    }
    const float duration = item.animation->getDuration();
    const float before = item.elapsed;
    float t = before + delta;
    item.elapsed = t;
    if (t >= duration + item.pause)
    {
      // Time past the end of the pause is dropped, not carried over. With no pause this branch is
      // taken as soon as the duration is reached, so the sprite does not hide.
      t = 0.0f;
      item.elapsed = t;
      item.sprite->assignVisibility(true);
    }
    if (t < duration)
    {
      if (engine::SpriteFrame* frame = item.animation->frameAtTime(t))
      {
        item.sprite->assignFrame(frame);
      }
    }
    else if (before < duration)
    {
      // Reached on the one step that crosses the end of the animation; later steps of the pause
      // leave the sprite alone.
      item.sprite->assignVisibility(false);
    }
  }
}

} // namespace staticview
