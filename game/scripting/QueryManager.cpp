/*
 * Fills and searches the map from query names to callables: the addQuery overloads only pick the
 * parameter code that fits their signature, and insert does the storing.
 */
#include "game/scripting/QueryManager.h"

#include <utility>

namespace scripting
{

void QueryManager::insert(const std::string& name, std::string code, QueryFunction::Callable callable)
{
  // The first registration wins; a later callable for the same name is dropped without a signal.
  if (registry.count(name) > 0)
    return;
  auto entry = std::make_unique<QueryFunction>();
  entry->code = std::move(code);
  entry->callable = std::move(callable);
  // Each entry has its own allocation, so pointers handed out by findQuery stay valid while the
  // map grows.
  registry.emplace(name, std::move(entry));
}

void QueryManager::addQuery(const std::string& name, QueryCallable callable)
{
  insert(name, "", std::move(callable));
}

void QueryManager::addQuery(const std::string& name, QueryCallableU callable)
{
  insert(name, "u", std::move(callable));
}

void QueryManager::addQuery(const std::string& name, QueryCallableS callable)
{
  insert(name, "s", std::move(callable));
}

// The letters follow the parameter order, so "su" and "us" are different shapes.
void QueryManager::addQuery(const std::string& name, QueryCallableSU callable)
{
  insert(name, "su", std::move(callable));
}

void QueryManager::addQuery(const std::string& name, QueryCallableUS callable)
{
  insert(name, "us", std::move(callable));
}

void QueryManager::addQuery(const std::string& name, QueryCallableSS callable)
{
  insert(name, "ss", std::move(callable));
}

void QueryManager::addQuery(const std::string& name, QueryCallableUU callable)
{
  insert(name, "uu", std::move(callable));
}

const QueryFunction* QueryManager::findQuery(const std::string& name) const
{
  auto found = registry.find(name);
  return found == registry.end() ? nullptr : found->second.get();
}

} // namespace scripting
