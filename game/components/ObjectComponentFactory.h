#pragma once
// Base of the factories whose component is one flat JSON object of keys: it opens the component on
// the object's start, pops on its end, and passes the scalar events that arrive inside the object to
// the read hooks, while events outside any object fail as in StatefulComponentFactory.

#include "game/components/StatefulComponentFactory.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace components
{

// KeyT is the factory's enum of the key expected next; its None means that a key name comes next.
template <typename ComponentT, typename KeyT> class ObjectComponentFactory : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }

  // Builds the fresh component when the object opens; an object nested inside it is refused.
  bool StartObject() override
  {
    if (reading_ != nullptr)
    {
      return StatefulComponentFactory::StartObject();
    }
    built_ = std::make_unique<ComponentT>();
    reading_ = built_.get();
    key_ = KeyT::None;
    return true;
  }
  bool EndObject(uint32_t memberCount) override
  {
    if (reading_ == nullptr)
    {
      return StatefulComponentFactory::EndObject(memberCount);
    }
    resetReading();
    popHandler();
    return true;
  }

  bool String(const char* text, uint32_t length, bool copy) override
  {
    return reading_ == nullptr ? StatefulComponentFactory::String(text, length, copy)
                               : readString(text, length, copy);
  }
  bool Bool(bool value) override
  {
    return reading_ == nullptr ? StatefulComponentFactory::Bool(value) : readBool(value);
  }
  bool Int(int32_t value) override
  {
    return reading_ == nullptr ? StatefulComponentFactory::Int(value) : readInt(value);
  }
  bool Uint(uint32_t value) override
  {
    return reading_ == nullptr ? StatefulComponentFactory::Uint(value) : readUint(value);
  }
  bool Double(double value) override
  {
    return reading_ == nullptr ? StatefulComponentFactory::Double(value) : readDouble(value);
  }

protected:
  explicit ObjectComponentFactory(bool quiet = false) : StatefulComponentFactory(quiet) {}
  ~ObjectComponentFactory() = default;

  // Read hooks, called only while the object is open (reading_ is set). A hook that a factory does
  // not override fails like the event itself.
  virtual bool readString(const char* text, uint32_t length, bool copy)
  {
    return StatefulComponentFactory::String(text, length, copy);
  }
  virtual bool readBool(bool value) { return StatefulComponentFactory::Bool(value); }
  virtual bool readInt(int32_t value) { return StatefulComponentFactory::Int(value); }
  virtual bool readUint(uint32_t value) { return StatefulComponentFactory::Uint(value); }
  virtual bool readDouble(double value) { return StatefulComponentFactory::Double(value); }

  // The component stays in built_ until component() hands it over.
  void resetReading() override
  {
    reading_ = nullptr;
    key_ = KeyT::None;
  }

  std::unique_ptr<ComponentT> built_;
  // The component being filled while its object is open; null outside it.
  ComponentT* reading_ = nullptr;
  KeyT key_ = KeyT::None;
};

} // namespace components
