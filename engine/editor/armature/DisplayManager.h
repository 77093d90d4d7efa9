// The displays a bone can show (sprite skins, nested armatures, particle systems) and the one it
// shows now.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>

namespace engine
{
class Node;
}

namespace editor
{

class Bone;
class BoneData;
class ColliderDetector;
class DisplayData;

// One entry of a bone's display list: the node made for it, its data and its collider detector.
class DecorativeDisplay : public engine::Ref
{
public:
  DecorativeDisplay() = default;
  ~DecorativeDisplay() override;

  // Empty, owed to the release pool; null when allocation fails.
  static DecorativeDisplay* make();

  virtual bool prepare() { return true; }
  virtual void assignDisplay(engine::Node* node);
  virtual engine::Node* readDisplay() const { return display; }
  virtual void assignDisplayData(DisplayData* data);
  virtual DisplayData* readDisplayData() const { return displayData; }
  virtual void assignColliderDetector(ColliderDetector* detector);
  virtual ColliderDetector* readColliderDetector() const { return colliderDetector; }

private:
  engine::Node* display = nullptr;
  DisplayData* displayData = nullptr;
  ColliderDetector* colliderDetector = nullptr;
};

class DisplayManager : public engine::Ref
{
public:
  DisplayManager() = default;
  ~DisplayManager() override;

  bool prepareWithBone(Bone* owner);
  virtual void rebuildDisplayList(BoneData* boneData);
  virtual void assignCurrentDisplay(DecorativeDisplay* display);
  virtual DecorativeDisplay* readCurrentDisplay() const { return currentDisplay; }
  // Null outside the list.
  virtual DecorativeDisplay* readDisplayAt(std::int32_t index) const;
  virtual void assignVisibility(bool on);
  virtual bool readVisibility() const { return visible; }
  // Only a shown sprite display can hold a point.
  virtual bool holdsPoint(const engine::Vector2F& point);
  virtual bool holdsPointXY(float x, float y) { return holdsPoint(engine::Vector2F(x, y)); }
  virtual void assignForceChangeDisplay(bool on) { forceChangeDisplay = on; }
  virtual bool isForceChangeDisplay() const { return forceChangeDisplay; }

  // A negative index, or one past the list, hides the bone's display.
  void showDisplayAt(std::int32_t index, bool force);
  engine::Node* readDisplayNode() const { return displayNode; }
  std::int32_t readDisplayKind() const { return displayKind; }
  std::int32_t readDisplayIndex() const { return displayIndex; }
  const engine::RefVector<DecorativeDisplay>& readDisplayList() const { return displayList; }
  // The display node's bounding box, or the zero rectangle without one.
  engine::Box2F readBoundingBox() const;

private:
  engine::RefVector<DecorativeDisplay> displayList;
  engine::Node* displayNode = nullptr;
  std::int32_t displayKind = 3;
  DecorativeDisplay* currentDisplay = nullptr;
  std::int32_t displayIndex = -1;
  bool forceChangeDisplay = false;
  bool visible = true;
  Bone* bone = nullptr;
};

} // namespace editor
