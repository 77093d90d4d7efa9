// Class factory: maps class names to creators so that editor-file loaders can build readers, widgets and
// components from the class names written in layout files.
#pragma once

#include <functional>
#include <string>
#include <unordered_map>

namespace engine
{

class Ref;

class ObjectFactory
{
public:
  using PlainCreator = Ref* (*)();
  using GeneralCreator = std::function<Ref*()>;

  // A class name and its creator; constructing one with a plain creator registers it with the shared
  // factory, which is how classes register themselves during static initialisation.
  struct TypeEntry
  {
    std::string className;
    PlainCreator plainCreator = nullptr;
    GeneralCreator generalCreator;

    TypeEntry() = default;
    TypeEntry(const std::string& name, PlainCreator creator);
  };

  virtual ~ObjectFactory() = default;

  // The process-wide factory, created empty when it does not exist.
  static ObjectFactory* shared();
  // Destroys the shared factory and its records; a later shared() starts empty.
  static void destroyShared();

  // The first registration of a name wins; later ones change nothing.
  void registerType(const TypeEntry& entry);
  // Null when the name is unknown or has no creator.
  Ref* createByClassName(const std::string& className) const;

private:
  ObjectFactory();

  std::unordered_map<std::string, TypeEntry> types;
};

} // namespace engine
