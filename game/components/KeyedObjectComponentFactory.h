#pragma once
// Base of the factories that read one JSON object of keys and handle every scalar event themselves:
// it opens the component on the object's start and closes it on its end once no key waits for its
// value. A failed read drops the component, so component() then gives null.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace components
{

// The key type of a factory that never waits on a key.
enum class NoKey
{
  None
};

// KeyT is what the factory expects next: KeyT{} (an enum's first value None, or a null field pointer)
// means that a key name comes next.
template <typename ComponentT, typename KeyT = NoKey>
class KeyedObjectComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }

  // Builds the fresh component when the object opens; an object nested inside it is refused.
  bool StartObject() override
  {
    if (inObject_)
    {
      return StatefulComponentFactory::StartObject();
    }
    built_ = std::make_unique<ComponentT>();
    prepare(*built_);
    inObject_ = true;
    key_ = KeyT{};
    return true;
  }
  // Refused outside the object and while keyPending(); complete() may still fail the read.
  bool EndObject(uint32_t memberCount) override
  {
    if (!inObject_ || keyPending())
    {
      return StatefulComponentFactory::EndObject(memberCount);
    }
    inObject_ = false;
    if (!complete(*built_))
    {
      return false;
    }
    popHandler();
    return true;
  }

protected:
  KeyedObjectComponentFactory() = default;
  ~KeyedObjectComponentFactory() = default;

  // Sets the defaults of a component that has just been made for an opening object.
  virtual void prepare(ComponentT&) {}
  // Whether the object may not close yet, by default while a key waits for its value.
  virtual bool keyPending() const { return key_ != KeyT{}; }
  // Checks or finishes the component when its object closes; a false result must have failed the read.
  virtual bool complete(ComponentT&) { return true; }

  void resetReading() override
  {
    built_.reset();
    inObject_ = false;
    key_ = KeyT{};
  }

  std::unique_ptr<ComponentT> built_;
  bool inObject_ = false;
  KeyT key_{};
};

} // namespace components
