// A named piece of behaviour attached to a node: told when its owner enters and leaves the running
// scene and stepped every frame while attached. A node keeps its components in a ComponentTable,
// keyed by component name.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <string>
#include <unordered_map>

namespace engine
{

class Node;

class Component : public Ref
{
public:
  Component() = default;
  ~Component() override = default;

  virtual bool prepare() { return true; }
  virtual void assignEnabled(bool on) { enabled = on; }
  virtual void assignName(const std::string& value) { name = value; }
  virtual void assignOwner(Node* node) { owner = node; }
  virtual void stepFrame(float dt) { (void)dt; }
  // Editor data readers override this; the base accepts anything.
  virtual bool readFromData(void* data)
  {
    (void)data;
    return true;
  }
  virtual void ownerEnteredStage() {}
  virtual void ownerLeftStage() {}
  virtual void attachedToOwner() {}
  virtual void detachingFromOwner() {}

  Node* readOwner() const { return owner; }
  const std::string& readName() const { return name; }
  bool isEnabled() const { return enabled; }

private:
  Node* owner = nullptr;
  std::string name;
  bool enabled = true;
};

// The components of one node by name; each entry holds one reference. Iteration order is the hash
// map's own and means nothing.
class ComponentTable
{
public:
  explicit ComponentTable(Node* owner);
  ComponentTable(const ComponentTable&) = delete;
  ComponentTable& operator=(const ComponentTable&) = delete;
  ~ComponentTable();

  Component* find(const std::string& name) const;
  // False, changing nothing, when a component of the same name is held.
  bool attach(Component* component);
  bool detachNamed(const std::string& name);
  bool detach(Component* component);
  // Also stops the owner's per-frame update when anything was held.
  void detachAll();
  void stepAll(float dt);
  void ownerEntered();
  void ownerLeft();
  bool isEmpty() const { return components.empty(); }

private:
  std::unordered_map<std::string, Component*> components;
  Node* owner;
};

} // namespace engine
