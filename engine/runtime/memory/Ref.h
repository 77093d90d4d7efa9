// Intrusive reference counting for every engine object, and the deferred-release pools that pay the
// reference a factory hands out when nobody adopts the object before the end of the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class Ref
{
public:
  Ref() = default;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  virtual ~Ref() = default;

  void addReference() { ++referenceCount; }
  // Destroys the object when this drops the last reference.
  void dropReference();
  // Enlists the object in the top deferred-release pool (creating the pool stack on first use) and
  // returns the object itself; the count is unchanged.
  Ref* deferRelease();
  std::uint32_t readReferenceCount() const { return referenceCount; }

private:
  std::uint32_t referenceCount = 1;
};

// A list of objects each owing one reference, paid when the pool drains.
class DeferredReleasePool
{
public:
  // Pushes the new pool on the pool stack, so it becomes the top.
  explicit DeferredReleasePool(std::string name);
  DeferredReleasePool(const DeferredReleasePool&) = delete;
  DeferredReleasePool& operator=(const DeferredReleasePool&) = delete;
  // Drains until nothing is owed, then leaves the pool stack.
  ~DeferredReleasePool();

  // No duplicate check: every appearance owes one reference.
  void enlist(Ref* object);
  // Drops one reference per entry in enlistment order; objects enlisted meanwhile wait for the next drain.
  void drain();

  const std::string& readName() const { return name; }
  std::size_t readObjectCount() const { return objects.size(); }

private:
  std::vector<Ref*> objects;
  std::string name;
};

// The process-wide stack of pools; never empty while it exists (it starts with the default pool).
class DeferredReleasePoolStack
{
public:
  DeferredReleasePoolStack(const DeferredReleasePoolStack&) = delete;
  DeferredReleasePoolStack& operator=(const DeferredReleasePoolStack&) = delete;

  // Creates the stack and its default pool "engine autorelease pool" on the first call; null only when
  // that allocation failed.
  static DeferredReleasePoolStack* singleton();
  // Destroys every pool from the top down (each drains as it goes), then the stack itself.
  static void discardShared();

  void pushPool(DeferredReleasePool* pool);
  DeferredReleasePool* readTopPool() const;

private:
  friend class DeferredReleasePool;

  DeferredReleasePoolStack();
  void removePool(DeferredReleasePool* pool);

  std::vector<DeferredReleasePool*> pools;
};

} // namespace engine
