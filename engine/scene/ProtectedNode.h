// A node with a second child list, the protected children, that the ordinary child operations do
// not see: widgets keep their own parts there. Protected children enter, leave, clean up, take
// colour, opacity and camera masks, and draw together with the ordinary ones.
#pragma once

#include "engine/scene/Node.h"

namespace engine
{

class ProtectedNode : public Node
{
public:
  ProtectedNode() = default;
  ~ProtectedNode() override;

  // Null when preparation fails; otherwise owed to the release pool.
  static ProtectedNode* make();

  void assignGlobalDepth(float depth) override;
  void enterStage() override;
  void afterEnterTransition() override;
  void leaveStage() override;
  void beforeExitTransition() override;
  void releaseRunningWork() override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  void propagateParentOpacity(std::uint8_t parentOpacity) override;
  void propagateParentColour(const ByteRGB& parentColour) override;
  void assignCameraMask(std::uint16_t mask, bool applyToChildren) override;
  void stopOpacityCascade() override;
  void stopColourCascade() override;

  virtual void attachProtectedChild(Node* child);
  virtual void attachProtectedChildAtDepth(Node* child, std::int32_t depth);
  virtual void attachProtectedChildWithTag(Node* child, std::int32_t depth, std::int32_t tag);
  virtual Node* findProtectedChildByTag(std::int32_t tag) const;
  virtual void detachProtectedChild(Node* child, bool cleanup);
  virtual void detachProtectedChildWithTag(std::int32_t tag, bool cleanup);
  virtual void detachAllProtectedChildrenAndCleanup() { detachAllProtectedChildren(true); }
  virtual void detachAllProtectedChildren(bool cleanup);
  virtual void changeProtectedChildDepth(Node* child, std::int32_t depth);
  virtual void sortProtectedChildrenByDepth();

  const RefVector<Node>& readProtectedChildren() const { return protectedChildren; }

private:
  // Runs the call on every protected child still attached here, each held while it runs.
  template <typename Call> void forEachProtected(Call call);

  RefVector<Node> protectedChildren;
  bool protectedOrderDirty = false;
};

} // namespace engine
