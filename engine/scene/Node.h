// The element of the scene graph: an ordered list of children sorted by depth and arrival, a local
// transform composed down the tree when traversed, colour and opacity that may cascade, a camera
// mask, components, lifecycle hooks, and references to the engine services that run its work.
#pragma once

#include "engine/foundation/Affine2F.h"
#include "engine/foundation/Box2F.h"
#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/RefVector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine
{

class Action;
class ActionManager;
class Camera;
class Component;
class ComponentTable;
class Director;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

namespace backend
{
class ProgramState;
}

class Node : public Ref
{
public:
  // Traversal flags passed down the tree.
  static constexpr std::uint32_t kTransformChanged = 1;
  static constexpr std::uint32_t kContentChanged = 2;

  using Hook = std::function<void()>;
  using MatchCallback = std::function<bool(Node*)>;

  // The process-wide arrival counter; the first stamp is 1.
  static std::uint32_t arrivalCounter;

  Node();
  ~Node() override;

  // Null when preparation fails; otherwise owed to the release pool.
  static Node* make();

  virtual std::string describe() const;

  // Depths.
  virtual void assignLocalDepth(std::int32_t depth);
  virtual void storeLocalDepth(std::int32_t depth) { localDepth = depth; }
  virtual std::int32_t readLocalDepth() const { return localDepth; }
  virtual void assignGlobalDepth(float depth);
  virtual float readGlobalDepth() const { return globalDepth; }

  // Scale.
  virtual void assignScaleX(float value);
  virtual float readScaleX() const { return scaleX; }
  virtual void assignScaleY(float value);
  virtual float readScaleY() const { return scaleY; }
  virtual void assignScaleZ(float value);
  virtual float readScaleZ() const { return scaleZ; }
  virtual void assignScale(float value);
  virtual float readScale() const { return scaleX; }
  virtual void assignScaleXY(float x, float y);

  // Position.
  virtual void assignPosition(const Vector2F& value);
  virtual void assignNormalisedPosition(const Vector2F& value);
  virtual void assignNormalisedPositionAlias(const Vector2F& value) { assignNormalisedPosition(value); }
  virtual const Vector2F& readPosition() const { return position; }
  virtual const Vector2F& readNormalisedPosition() const { return normalisedPosition; }
  virtual const Vector2F& readNormalisedPositionAlias() const { return readNormalisedPosition(); }
  virtual void assignPositionXY(float x, float y);
  virtual void readPositionXY(float* x, float* y) const;
  virtual void assignPositionX(float x) { assignPositionXY(x, position.y); }
  virtual float readPositionX() const { return position.x; }
  virtual void assignPositionY(float y) { assignPositionXY(position.x, y); }
  virtual float readPositionY() const { return position.y; }
  virtual void assignPosition3D(const Vector3F& value);
  virtual Vector3F readPosition3D() const { return Vector3F(position.x, position.y, positionZ); }
  virtual void assignPositionZ(float z);
  virtual float readPositionZ() const { return positionZ; }

  // Skew, degrees.
  virtual void assignSkewX(float degrees);
  virtual float readSkewX() const { return skewX; }
  virtual void assignSkewY(float degrees);
  virtual float readSkewY() const { return skewY; }

  // Anchor and content extent.
  virtual void assignAnchor(const Vector2F& value);
  virtual const Vector2F& readAnchor() const { return anchor; }
  virtual const Vector2F& readAnchorInPoints() const { return anchorInPoints; }
  virtual void assignContentExtent(const Extent2F& value);
  virtual const Extent2F& readContentExtent() const { return contentExtent; }

  virtual void assignVisibility(bool on);
  virtual bool readVisibility() const { return visible; }

  // Rotation, degrees; positive angles turn clockwise.
  virtual void assignRotation(float degrees);
  virtual float readRotation() const { return rotationSkewX; }
  virtual void assignRotation3D(const Vector3F& degrees);
  virtual Vector3F readRotation3D() const { return Vector3F(rotationX, rotationY, rotationSkewX); }
  virtual void assignRotationQuaternion(const Rotation4F& rotation);
  virtual Rotation4F readRotationQuaternion() const { return rotationQuaternion; }
  virtual void assignRotationSkewX(float degrees);
  virtual float readRotationSkewX() const { return rotationSkewX; }
  virtual void assignRotationSkewY(float degrees);
  virtual float readRotationSkewY() const { return rotationSkewY; }

  virtual void assignAnchorIgnored(bool on);
  virtual bool isAnchorIgnored() const { return anchorIgnored; }

  // Children. A node that already has a parent, this node and its ancestors are refused with a log
  // line: the graph stays a tree.
  virtual void attachChild(Node* child);
  virtual void attachChildAtDepth(Node* child, std::int32_t depth);
  virtual void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t tag);
  virtual void attachChildWithName(Node* child, std::int32_t depth, const std::string& name);
  virtual Node* findChildByTag(std::int32_t tag) const;
  virtual Node* findChildByName(const std::string& name) const;
  // Patterns: "//" in front searches every depth below, "/.." at the end starts at the parent, "/"
  // separates one regular expression per level; each must match a child's whole name. A pattern that
  // is not a valid expression is logged and matches nothing. Stops when the callback returns true.
  virtual void visitChildrenMatching(const std::string& pattern, const MatchCallback& callback);
  virtual const RefVector<Node>& readChildren() const { return children; }
  virtual RefVector<Node>& readChildren() { return children; }
  virtual std::int64_t countChildren() const { return static_cast<std::int64_t>(children.size()); }
  virtual void assignParent(Node* node);
  virtual const Node* readParent() const { return parent; }
  virtual Node* readParent() { return parent; }
  virtual void detachFromParent() { detachFromParentWithCleanup(true); }
  virtual void detachFromParentWithCleanup(bool cleanup);
  virtual void detachChild(Node* child, bool cleanup);
  virtual void detachChildWithTag(std::int32_t tag, bool cleanup);
  virtual void detachChildWithName(const std::string& name, bool cleanup);
  virtual void detachAllChildrenAndCleanup() { detachAllChildren(true); }
  virtual void detachAllChildren(bool cleanup);
  virtual void changeChildDepth(Node* child, std::int32_t depth);
  virtual void sortChildrenByDepth();

  virtual std::int32_t readTag() const { return tag; }
  virtual void assignTag(std::int32_t value) { tag = value; }
  virtual const std::string& readName() const { return name; }
  virtual void assignName(const std::string& value);

  virtual const void* readUserData() const { return userData; }
  virtual void* readUserData() { return userData; }
  virtual void assignUserData(void* data) { userData = data; }
  virtual const Ref* readUserObject() const { return userObject; }
  virtual Ref* readUserObject() { return userObject; }
  virtual void assignUserObject(Ref* object);

  // The running-scene lifecycle.
  virtual bool isOnStage() const { return onStage; }
  virtual void enterStage();
  virtual void afterEnterTransition();
  virtual void leaveStage();
  virtual void beforeExitTransition();
  // Removes the subtree's actions and scheduled work for good.
  virtual void releaseRunningWork();

  // Traversal.
  virtual void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags);
  virtual void emitDrawCommandsDefault();
  virtual void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags);
  virtual void traverseDefault();

  // The Scene at the root above this node, else null (a root Scene included).
  virtual Scene* readScene() const;
  virtual Box2F readBoundingBox() const;

  // Engine services.
  virtual void assignActionManager(ActionManager* manager);
  virtual const ActionManager* readActionManager() const { return actionManager; }
  virtual ActionManager* readActionManager() { return actionManager; }
  virtual Action* startAction(Action* action);
  virtual void assignScheduler(Scheduler* value);
  // Listeners bound to this node move with the dispatcher: the old one forgets them.
  virtual void assignEventDispatcher(EventDispatcher* dispatcher);
  virtual EventDispatcher* readEventDispatcher() const { return eventDispatcher; }
  virtual const Scheduler* readScheduler() const { return scheduler; }
  virtual Scheduler* readScheduler() { return scheduler; }
  virtual void resumeWork();
  virtual void pauseWork();
  // Steps the node's components.
  virtual void stepFrame(float dt);

  // Matrices.
  virtual void refreshTransformRecursive();
  virtual const Matrix4F& readLocalToParentMatrix() const;
  virtual Affine2F readLocalToParentAffine() const;
  virtual Matrix4F readLocalToAncestorMatrix(const Node* ancestor) const;
  virtual Affine2F readLocalToAncestorAffine(const Node* ancestor) const;
  virtual void assignLocalToParentMatrix(const Matrix4F& matrix);
  virtual const Matrix4F& readParentToLocalMatrix() const;
  virtual Affine2F readParentToLocalAffine() const;
  virtual Matrix4F readLocalToWorldMatrix() const;
  virtual Affine2F readLocalToWorldAffine() const;
  virtual Matrix4F readWorldToLocalMatrix() const;
  virtual Affine2F readWorldToLocalAffine() const;

  // Components.
  virtual bool attachComponent(Component* component);
  virtual bool detachComponentNamed(const std::string& name);
  virtual bool detachComponent(Component* component);
  virtual void detachAllComponents();

  // Colour and opacity.
  virtual std::uint8_t readOpacity() const { return opacity; }
  virtual std::uint8_t readShownOpacity() const { return shownOpacity; }
  virtual void assignOpacity(std::uint8_t value);
  virtual void propagateParentOpacity(std::uint8_t parentOpacity);
  virtual bool isOpacityCascading() const { return opacityCascades; }
  virtual void assignOpacityCascading(bool on);
  virtual const ByteRGB& readColour() const { return colour; }
  virtual const ByteRGB& readShownColour() const { return shownColour; }
  virtual void assignColour(const ByteRGB& value);
  virtual void propagateParentColour(const ByteRGB& parentColour);
  virtual bool isColourCascading() const { return colourCascades; }
  virtual void assignColourCascading(bool on);
  virtual void assignOpacityTintsColour(bool on) { (void)on; }
  virtual bool isOpacityTintingColour() const { return false; }

  virtual void assignCameraMask(std::uint16_t mask, bool applyToChildren);
  std::uint16_t readCameraMask() const { return cameraMask; }

  virtual void assignProgramState(backend::ProgramState* state);
  virtual backend::ProgramState* readProgramState() const { return programState; }

  // Second-phase set-up of subclasses.
  virtual bool prepare() { return true; }

  virtual void refreshCascadedOpacity();
  // Whether the node's shown opacity (colour) is what its parent's cascade gives its own value.
  bool shownOpacityFollowsParent() const;
  bool shownColourFollowsParent() const;
  virtual void stopOpacityCascade();
  virtual void refreshCascadedColour();
  virtual void stopColourCascade();
  // Drawing subclasses rebuild their vertex colours here.
  virtual void refreshColourState() {}

  // Non-virtual operations.
  void stampArrivalOrder() { arrivalOrder = ++arrivalCounter; }
  std::uint32_t readArrivalOrder() const { return arrivalOrder; }
  bool isSeenByVisitingCamera() const;
  bool isTransformUpdated() const { return transformUpdated; }
  const Matrix4F& readModelViewMatrix() const { return modelViewMatrix; }

  // Hooks run at the start of the matching lifecycle operation.
  void assignEnterHook(Hook hook) { enterHook = std::move(hook); }
  void assignLeaveHook(Hook hook) { leaveHook = std::move(hook); }
  void assignEnterTransitionDoneHook(Hook hook) { enterTransitionDoneHook = std::move(hook); }
  void assignExitTransitionStartHook(Hook hook) { exitTransitionStartHook = std::move(hook); }

  Component* findComponent(const std::string& name) const;

  // Transforms.
  void assignExtraTransform(const Matrix4F* matrix);
  void assignExtraTransformMatrix(const Matrix4F& matrix) { assignExtraTransform(&matrix); }
  Vector2F mapLocalToWorld(const Vector2F& point) const;
  Vector2F mapWorldToLocal(const Vector2F& point) const;
  Matrix4F composeWithParentMatrix(const Matrix4F& parentMatrix) const;
  // Refreshes the model-view when this node's or an ancestor's transform changed; returns the flags
  // for the children.
  std::uint32_t combineParentTransform(const Matrix4F& parentModelView, std::uint32_t parentFlags);

  // Actions and scheduling.
  void haltAction(Action* action);
  void haltAllActions();
  Action* findActionByTag(std::int32_t tag) const;
  void startPerFrameUpdate() { startPerFrameUpdateAtPriority(0); }
  void startPerFrameUpdateAtPriority(std::int32_t priority);
  void stopPerFrameUpdate();
  void cancelAllScheduled();

protected:
  void attachChildCommon(Node* child, std::int32_t depth, std::int32_t childTag, const std::string& childName,
                         bool useTag);
  bool visitMatchingAtLevel(const std::string& pattern, const MatchCallback& callback);
  static bool visitMatchingRecursive(Node* node, const std::string& pattern, const MatchCallback& callback);
  // Marks the local transform, its inverse and the traversal state as stale.
  void markTransformDirty()
  {
    localToParentDirty = true;
    parentToLocalDirty = true;
    transformUpdated = true;
  }
  void refreshQuaternionFromAngles();
  void refreshAnglesFromQuaternion();

  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationSkewX = 0.0f;
  float rotationSkewY = 0.0f;
  Rotation4F rotationQuaternion;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  float scaleZ = 1.0f;
  Vector2F position;
  float positionZ = 0.0f;
  Vector2F normalisedPosition;
  bool usesNormalisedPosition = false;
  bool normalisedPositionDirty = false;
  float skewX = 0.0f;
  float skewY = 0.0f;
  Vector2F anchorInPoints;
  Vector2F anchor;
  Extent2F contentExtent;
  bool contentExtentDirty = true;
  Matrix4F modelViewMatrix;
  // The caches are refreshed by the const readers.
  mutable Matrix4F localToParentMatrix;
  mutable bool localToParentDirty = true;
  mutable Matrix4F parentToLocalMatrix;
  mutable bool parentToLocalDirty = true;
  // [0] the transform added by the caller, [1] the node's own transform without it.
  std::unique_ptr<Matrix4F[]> extraTransform;
  mutable bool extraTransformDirty = false;
  bool transformUpdated = true;
  // Arrival first, then depth: read together as one little-endian 64-bit number they are the sort key.
  std::uint32_t arrivalOrder = 0;
  std::int32_t localDepth = 0;
  float globalDepth = 0.0f;
  RefVector<Node> children;
  Node* parent = nullptr;
  Director* director = nullptr;
  std::int32_t tag = -1;
  std::string name;
  std::uint64_t nameHash = 0;
  void* userData = nullptr;
  Ref* userObject = nullptr;
  Scheduler* scheduler = nullptr;
  ActionManager* actionManager = nullptr;
  EventDispatcher* eventDispatcher = nullptr;
  bool onStage = false;
  bool visible = true;
  bool anchorIgnored = false;
  bool childOrderDirty = false;
  bool enterTransitionDone = false;
  std::unique_ptr<ComponentTable> components;
  std::uint8_t shownOpacity = 255;
  std::uint8_t opacity = 255;
  ByteRGB shownColour{255, 255, 255};
  ByteRGB colour{255, 255, 255};
  bool colourCascades = false;
  bool opacityCascades = false;
  std::uint16_t cameraMask = 1;
  Hook enterHook;
  Hook leaveHook;
  Hook enterTransitionDoneHook;
  Hook exitTransitionStartHook;
  backend::ProgramState* programState = nullptr;

public:
  // Siblings draw in ascending order of this key: depth in the high half, arrival in the low half.
  std::int64_t sortKey() const
  {
    return static_cast<std::int64_t>(
        (static_cast<std::uint64_t>(static_cast<std::uint32_t>(localDepth)) << 32) | arrivalOrder);
  }

private:
  bool isSelfOrAncestor(const Node* node) const;
  void rebuildLocalToParent() const;
};

// Whether the ray through a screen point (window points, y up) seen by the camera meets the box in
// the plane z = 0 of the space that worldToLocal maps into; hitOut, when given, receives the meeting
// point. False without a camera, for an empty box and for a ray parallel to the plane.
bool screenPointHitsBox(const Vector2F& point, const Camera* camera, const Matrix4F& worldToLocal,
                        const Box2F& box, Vector3F* hitOut);

} // namespace engine
