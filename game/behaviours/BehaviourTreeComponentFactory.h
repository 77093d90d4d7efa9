#pragma once
// Reads and writes the BehaviourTree component {"t": tree name, "po": finished for the turn} of
// blueprints, scenarios and saved games, and asks the tree library for the tree the component names.

#include "game/components/BehaviourTreeComponent.h"
#include "game/components/KeyedObjectComponentFactory.h"

namespace behaviours
{
class BehaviourTreeLibrary;
}

namespace components
{

// What BehaviourTreeComponentFactory expects next: a key, the tree name or the finished flag.
enum class BehaviourTreeFactoryState
{
  Key = 0,
  Tree = 1,
  DoneForTurn = 2
};

class BehaviourTreeComponentFactory
    : public KeyedObjectComponentFactory<BehaviourTreeComponent, BehaviourTreeFactoryState>
{
public:
  explicit BehaviourTreeComponentFactory(behaviours::BehaviourTreeLibrary& library) : library_(library) {}

  ComponentType type() const override { return BehaviourTree; }
  void write(const Component& component, JsonWriter& writer) override;

  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;

protected:
  // A component without a tree could not run: "t" is required.
  bool complete(BehaviourTreeComponent& component) override;

private:
  using State = BehaviourTreeFactoryState;

  behaviours::BehaviourTreeLibrary& library_;
};

} // namespace components
