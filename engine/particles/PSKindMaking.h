// Making the parts of script techniques: a new part owed to the release pool, and entering a kind
// in its registry so that each part made knows its type name.
#pragma once

#include <new>
#include <string>

namespace engine
{

// A new part owed to the deferred-release pool; null when the allocation fails.
template <typename T> T* psMakeDeferred()
{
  T* part = new (std::nothrow) T();
  if (part != nullptr)
  {
    part->deferRelease();
  }
  return part;
}

// Enters the kind under its type name; every part the registry makes carries the name as its
// factory key.
template <typename Kind, typename Registry> void psEnterKind(Registry& registry, const char* type)
{
  registry.registerKind(type,
                        [type]()
                        {
                          Kind* part = psMakeDeferred<Kind>();
                          if (part != nullptr)
                          {
                            part->factoryKey = type;
                          }
                          return part;
                        });
}

} // namespace engine
