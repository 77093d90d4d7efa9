#include "game/state/EntityFactory.h"

#include "game/core/log/Logger.h"
#include "game/state/EntityManager.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <type_traits>

namespace state
{

static_assert(std::is_base_of_v<rapidjson::Writer<rapidjson::StringBuffer>, components::JsonWriter>,
              "the component writer must write compact JSON into memory");

components::ComponentType EntityFactory::addFactory(components::ComponentFactory& factory)
{
  const components::ComponentType type = factory.type();
  if (type >= components::COUNT)
  {
    logger_log(LOG_LEVEL_WARNING, "EntityFactory: Factory of unknown component type %u", type);
    return type;
  }
  factoriesByCode_.emplace(components::factoryCodeOf(type), &factory);
  factories_[type] = &factory;
  return type;
}

void EntityFactory::setDraftEntity(components::ComponentSlots* draft)
{
  if (draft != nullptr)
  {
    if (draft_ != nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "EntityFactory: Already had a DraftEntity.");
    }
    // Otherwise an object without a "blueprint" key (or a reader that never reaches the entity
    // object) would report the name read for the entity before.
    blueprintName_.clear();
  }
  draft_ = draft;
  // A read that failed inside the object leaves no trace for the next one.
  objectOpen_ = false;
  expectBlueprintName_ = false;
  reading_ = nullptr;
}

bool EntityFactory::validateType(EntityManager& entities, components::ComponentType type)
{
  const auto found = factoriesByCode_.find(components::factoryCodeOf(type));
  if (found == factoriesByCode_.end())
  {
    // Without a factory no component of the type can have been read: nothing to check.
    return true;
  }
  components::ComponentFactory& factory = *found->second;
  if (factory.isUnique() && !entities.checkSingleComponent(type))
  {
    return false;
  }
  return factory.postLoadValidate(entities);
}

bool EntityFactory::validateComponent(components::ComponentType type, const components::Component& component,
                                      const std::string& context)
{
  components::ComponentFactory* factory = type < components::COUNT ? factories_[type] : nullptr;
  return factory == nullptr || factory->validateComponent(component, context);
}

void EntityFactory::writeComponent(const components::Component& component, components::JsonWriter& writer)
{
  const components::ComponentType type = component.type();
  components::ComponentFactory* factory = type < components::COUNT ? factories_[type] : nullptr;
  if (factory == nullptr)
  {
    // The caller has written the key already; a null keeps the document well formed, and reading it
    // back fails loudly instead of the component silently vanishing.
    logger_log(LOG_LEVEL_WARNING, "EntityFactory: No factory to write a %s component",
               components::componentTypeName(type));
    writer.Null();
    return;
  }
  factory->write(component, writer);
}

void EntityFactory::setWorld(const staticmodel::World* world)
{
  for (components::ComponentFactory* factory : factories_)
  {
    if (factory != nullptr)
    {
      factory->setWorld(world);
    }
  }
}

void EntityFactory::clearWorld()
{
  for (components::ComponentFactory* factory : factories_)
  {
    if (factory != nullptr)
    {
      factory->clearWorld();
    }
  }
}

bool EntityFactory::StartObject()
{
  if (objectOpen_)
  {
    // Only the blueprint's name can come here, and it must be a string; taking an object would make
    // this handler pop at the end of that inner object, in the middle of its own.
    return JsonHandler::StartObject();
  }
  objectOpen_ = true;
  expectBlueprintName_ = false;
  blueprintName_.clear();
  reading_ = nullptr;
  return true;
}

bool EntityFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!objectOpen_)
  {
    // An entity is an object; a bare string is neither a key nor a name.
    return JsonHandler::String(text, length, copy);
  }
  std::string value(text, length);
  if (expectBlueprintName_)
  {
    blueprintName_ = std::move(value);
    expectBlueprintName_ = false;
    return true;
  }
  if (value == "blueprint")
  {
    expectBlueprintName_ = true;
    return true;
  }
  const auto found = factoriesByCode_.find(value);
  if (found == factoriesByCode_.end())
  {
    reportError("Unrecognised factory code '" + value + "'");
    return false;
  }
  if (draft_ == nullptr)
  {
    // Nobody would own the component the factory is about to build.
    reportError("No draft entity to read '" + value + "' into");
    return false;
  }
  reading_ = found->second;
  pushSubHandler(reading_);
  return true;
}

bool EntityFactory::subHandlerFinished(z2d::utils::JsonHandler* child)
{
  if (child == nullptr || child != reading_)
  {
    return true;
  }
  components::ComponentFactory* factory = reading_;
  reading_ = nullptr;
  const components::ComponentType type = factory->type();
  std::unique_ptr<components::Component> component = factory->component();
  if (draft_ == nullptr || type >= components::COUNT)
  {
    // The draft was removed meanwhile; the component has no owner to go to and is deleted here.
    return true;
  }
  std::unique_ptr<components::Component>& slot = (*draft_)[type];
  if (slot != nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "EntityFactory: More than one %s component",
               components::factoryCodeOf(type));
  }
  // The later value wins; the one it displaces is deleted.
  slot = std::move(component);
  return true;
}

bool EntityFactory::EndObject(uint32_t)
{
  objectOpen_ = false;
  reading_ = nullptr;
  popHandler();
  return true;
}

void EntityFactory::abandon()
{
  // The component factory this one handed the value to may be the reader's current handler, which
  // the reader itself never abandons: without this it would start the next load inside the broken
  // value.
  if (reading_ != nullptr)
  {
    reading_->abandon();
  }
  draft_ = nullptr;
  reading_ = nullptr;
  expectBlueprintName_ = false;
  objectOpen_ = false;
}

} // namespace state
