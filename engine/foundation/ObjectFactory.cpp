#include "engine/foundation/ObjectFactory.h"

#include <memory>

namespace engine
{

namespace
{
// Registrations run during static initialisation, before any other global of this file is guaranteed to
// exist, so the instance lives behind a function-local holder.
std::unique_ptr<ObjectFactory>& sharedFactory()
{
  static std::unique_ptr<ObjectFactory> instance;
  return instance;
}
} // namespace

ObjectFactory::TypeEntry::TypeEntry(const std::string& name, PlainCreator creator)
    : className(name), plainCreator(creator)
{
  ObjectFactory::shared()->registerType(*this);
}

ObjectFactory::ObjectFactory()
{
  types.max_load_factor(1.0f);
}

ObjectFactory* ObjectFactory::shared()
{
  std::unique_ptr<ObjectFactory>& instance = sharedFactory();
  if (!instance)
  {
    instance.reset(new ObjectFactory());
  }
  return instance.get();
}

void ObjectFactory::destroyShared()
{
  sharedFactory().reset();
}

void ObjectFactory::registerType(const TypeEntry& entry)
{
  types.try_emplace(entry.className, entry);
}

Ref* ObjectFactory::createByClassName(const std::string& className) const
{
  const auto found = types.find(className);
  if (found == types.end())
  {
    return nullptr;
  }
  const TypeEntry& entry = found->second;
  if (entry.plainCreator != nullptr)
  {
    return entry.plainCreator();
  }
  if (entry.generalCreator)
  {
    return entry.generalCreator();
  }
  return nullptr;
}

} // namespace engine
