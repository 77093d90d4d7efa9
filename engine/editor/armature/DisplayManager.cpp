/*
 * Builds a bone's display entries from its data and swaps the chosen entry's node in as the one
 * shown. The list owns the entries and each entry holds references to its node, data and detector;
 * currentDisplay is a bare pointer into that list, while displayNode carries a reference of its
 * own. prepareWithBone fills the list, showDisplayAt picks an entry by index, and
 * assignCurrentDisplay does the swap and passes on the bone's colour, opacity and nested-armature
 * link. Hit tests and bounds work on the node shown.
 */
#include "engine/editor/armature/DisplayManager.h"

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/editor/armature/BoneDisplayMaker.h"
#include "engine/editor/armature/ColliderDetector.h"
#include "engine/particles/ParticleSystemQuad.h"
#include "engine/scene/Sprite.h"

#include <new>

namespace editor
{

namespace
{

// The new value gains its reference and goes into the field before the old one is dropped, so a
// destructor run by that drop already sees the new value. Null is accepted on both sides.
template <typename T> void swapHeld(T*& held, T* value)
{
  if (held == value)
    return;
  if (value != nullptr)
    value->addReference();
  T* old = held;
  held = value;
  if (old != nullptr)
    old->dropReference();
}

// The point, taken into the sprite's own space, lies in its content rectangle (edges included).
bool displaySpriteHoldsPoint(const engine::Sprite* sprite, const engine::Vector2F& point)
{
  // Content starts at the local origin: a 40 by 20 sprite holds local (12, 20) but not (41, 5).
  const engine::Vector2F local = sprite->mapWorldToLocal(point);
  const engine::Extent2F& size = sprite->readContentExtent();
  return engine::Box2F(0.0f, 0.0f, size.width, size.height).holdsPoint(local);
}

} // namespace

DecorativeDisplay::~DecorativeDisplay()
{
  // The type is spelled out because a bare nullptr gives the template nothing to deduce T from.
  swapHeld<engine::Node>(display, nullptr);
  swapHeld<DisplayData>(displayData, nullptr);
  swapHeld<ColliderDetector>(colliderDetector, nullptr);
}

DecorativeDisplay* DecorativeDisplay::make()
{
  auto* made = new (std::nothrow) DecorativeDisplay();
  if (made != nullptr)
    made->deferRelease();
  return made;
}

void DecorativeDisplay::assignDisplay(engine::Node* node)
{
  swapHeld(display, node);
}

void DecorativeDisplay::assignDisplayData(DisplayData* data)
{
  swapHeld(displayData, data);
}

void DecorativeDisplay::assignColliderDetector(ColliderDetector* detector)
{
  swapHeld(colliderDetector, detector);
}

DisplayManager::~DisplayManager()
{
  // Cleared before the list, which frees the entry it points into. The node outlasts its entry
  // through displayNode's own reference.
  currentDisplay = nullptr;
  displayList.clear();
  if (displayNode != nullptr)
  {
    engine::Node* node = displayNode;
    displayNode = nullptr;
    node->detachFromParentWithCleanup(true);
    node->dropReference();
  }
}

bool DisplayManager::prepareWithBone(Bone* owner)
{
  bone = owner;
  rebuildDisplayList(bone != nullptr ? bone->readBoneData() : nullptr);
  return true;
}

void DisplayManager::rebuildDisplayList(BoneData* boneData)
{
  // The shown display is one of the entries about to go: hide it first so that nothing points at
  // a freed entry.
  if (currentDisplay != nullptr)
  {
    assignCurrentDisplay(nullptr);
    // Without the reset, showing the same index after a rebuild would count as no change and leave
    // the bone without a display.
    displayIndex = -1;
  }
  displayList.clear();
  if (boneData == nullptr)
    return;
  for (DisplayData* data : boneData->displays)
  {
    auto* display = new DecorativeDisplay();
    display->assignDisplayData(data);
    BoneDisplayMaker::makeDisplay(bone, display);
    displayList.append(display);
    // Gives up the creation reference, leaving the list as the entry's owner.
    display->dropReference();
  }
}

DecorativeDisplay* DisplayManager::readDisplayAt(std::int32_t index) const
{
  if (index < 0 || static_cast<std::size_t>(index) >= displayList.size())
    return nullptr;
  return displayList[static_cast<std::size_t>(index)];
}

void DisplayManager::showDisplayAt(std::int32_t index, bool force)
{
  // Stored even when the index is unchanged. While it is set, Tween::arriveAtKeyFrame leaves the
  // display alone.
  forceChangeDisplay = force;
  // Successive key frames often name the same display; returning here keeps a particle system from
  // restarting at each one.
  if (index == displayIndex)
    return;
  displayIndex = index;
  DecorativeDisplay* display = readDisplayAt(index);
  // displayIndex keeps the index asked for, even one outside the list: 5 with two entries stores 5
  // and shows nothing.
  if (display == nullptr)
  {
    if (displayNode != nullptr)
      displayNode->detachFromParentWithCleanup(true);
    assignCurrentDisplay(nullptr);
    return;
  }
  assignCurrentDisplay(display);
}

void DisplayManager::assignCurrentDisplay(DecorativeDisplay* display)
{
  // The old detector goes off before the new one goes on, so choosing the same entry again leaves
  // its detector active.
  if (currentDisplay != nullptr && currentDisplay->readColliderDetector() != nullptr)
    currentDisplay->readColliderDetector()->assignActive(false);
  currentDisplay = display;
  if (currentDisplay != nullptr && currentDisplay->readColliderDetector() != nullptr)
    currentDisplay->readColliderDetector()->assignActive(true);

  engine::Node* node = display != nullptr ? display->readDisplay() : nullptr;
  // The new node gains its reference before the old one loses its own: they may be the same.
  if (node != nullptr)
    node->addReference();
  if (displayNode != nullptr)
  {
    engine::Node* old = displayNode;
    displayNode = nullptr;
    // The bone lets go of the nested armature while the old node is still referenced, since the
    // drop below may destroy it.
    if (dynamic_cast<Armature*>(old) != nullptr && bone != nullptr)
      bone->assignChildArmature(nullptr);
    old->detachFromParentWithCleanup(true);
    old->dropReference();
  }
  // Takes over the reference gained above; no second one is added.
  displayNode = node;
  if (displayNode == nullptr)
  {
    displayKind = DisplayNone;
    return;
  }
  if (auto* armature = dynamic_cast<Armature*>(displayNode); armature != nullptr && bone != nullptr)
  {
    // Linked both ways: the bone needs its child so that key frames can start movements on it.
    bone->assignChildArmature(armature);
    armature->assignParentBone(bone);
  }
  else if (auto* particles = dynamic_cast<engine::ParticleSystemQuad*>(displayNode))
  {
    particles->restartEmission();
  }
  if (bone != nullptr)
  {
    displayNode->assignColour(bone->readShownColour());
    displayNode->assignOpacity(bone->readShownOpacity());
  }
  displayNode->assignVisibility(visible);
  // display cannot be null here, because displayNode came from it.
  displayKind = display->readDisplayData() != nullptr ? display->readDisplayData()->displayType : DisplayNone;
}

void DisplayManager::assignVisibility(bool on)
{
  if (displayNode == nullptr)
    return;
  visible = on;
  displayNode->assignVisibility(on);
}

bool DisplayManager::holdsPoint(const engine::Vector2F& point)
{
  if (!visible || displayIndex < 0 || currentDisplay == nullptr || displayNode == nullptr)
    return false;
  const DisplayData* data = currentDisplay->readDisplayData();
  if (data == nullptr || data->displayType != DisplaySprite)
    return false;
  // A child tagged 0 stands in for the node when there is one; the cast below then turns away
  // whatever is not a sprite.
  engine::Node* tested = displayNode->findChildByTag(0);
  if (tested == nullptr)
    tested = displayNode;
  const auto* sprite = dynamic_cast<const engine::Sprite*>(tested);
  return sprite != nullptr && displaySpriteHoldsPoint(sprite, point);
}

engine::Box2F DisplayManager::readBoundingBox() const
{
  return displayNode != nullptr ? displayNode->readBoundingBox() : engine::Box2F();
}

} // namespace editor
