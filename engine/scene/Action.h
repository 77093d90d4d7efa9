// A reference-counted timed change of one node, bound to its target when the action manager
// starts it and stepped once per frame until it reports itself finished.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>

namespace engine
{

class Node;

class Action : public Ref
{
public:
  ~Action() override = default;

  // Binds the action to the node it changes.
  virtual void startWithTarget(Node* target)
  {
    startTarget = target;
    currentTarget = target;
  }
  // One frame of the action.
  virtual void step(float dt) { (void)dt; }
  virtual bool isDone() const { return true; }
  // Unbinds the action from its node.
  virtual void halt() { currentTarget = nullptr; }

  std::int32_t readTag() const { return tag; }
  void assignTag(std::int32_t value) { tag = value; }
  std::uint32_t readFlags() const { return flags; }
  void assignFlags(std::uint32_t value) { flags = value; }
  Node* readTarget() const { return currentTarget; }
  Node* readStartTarget() const { return startTarget; }

protected:
  Action() = default;

private:
  Node* currentTarget = nullptr;
  Node* startTarget = nullptr;
  std::int32_t tag = -1;
  std::uint32_t flags = 0;
};

} // namespace engine
