#pragma once
// The streaming JSON reader and writer of one component type. The entity factory routes each
// component's JSON value to the factory registered under the type's code, takes the component it
// built, and asks it to write components back in the same shape.

#include "game/components/Component.h"
#include "game/utils/CheckedJsonWriter.h"
#include "game/utils/JsonHandler.h"

#include <memory>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>

namespace staticmodel
{
class World;
}

namespace state
{
class EntityManager;
}

namespace components
{

// The writer that saved states and entity writers use: compact JSON into an in-memory buffer, which
// refuses numbers JSON cannot carry.
using JsonWriter =
    z2d::utils::CheckedJsonWriter<rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<char>,
                                                    rapidjson::UTF8<char>, rapidjson::CrtAllocator, 0>>;

// Reading contract: the factory is pushed on its component's key, so its first event opens the
// component's value. It builds a fresh component holding the defaults when that value starts, fills
// it from the keys that follow, and pops itself in the event that ends the value (the closing
// EndObject or EndArray, or the scalar itself). A value that does not fit is reported through
// reportError and the event returns false, which fails the whole read.
class ComponentFactory : public z2d::utils::JsonHandler
{
public:
  // Hands over the component built last; the factory keeps nothing, so a second call gives null.
  virtual std::unique_ptr<Component> component() = 0;
  virtual ComponentType type() const = 0;
  // True when the type must exist exactly once in a loaded world.
  virtual bool isUnique() const { return false; }
  // Checks the whole loaded world for this type; false fails the load.
  virtual bool postLoadValidate(state::EntityManager& entities)
  {
    (void)entities;
    return true;
  }
  // Checks one component; the context names where it came from in messages.
  virtual bool validateComponent(const Component& component, const std::string& context)
  {
    (void)component;
    (void)context;
    return true;
  }
  // Writes exactly one JSON value, the value of the code key that the caller has already written.
  virtual void write(const Component& component, JsonWriter& writer) = 0;
  // Factories that need the map keep it from setWorld until clearWorld.
  virtual void setWorld(const staticmodel::World* world) { (void)world; }
  virtual void clearWorld() {}

  // Messages about a component begin with its type's name.
  std::string name() override { return componentTypeName(type()); }

protected:
  ComponentFactory() = default;
  ~ComponentFactory() = default;
};

} // namespace components
