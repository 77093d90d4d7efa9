// The engine object a translated script object carries as its context, checked for its type.
// Contexts are untyped, and an object that inherits from another copies that object's context,
// so a part must not take its parent's context on trust.
#pragma once

#include "engine/runtime/memory/Ref.h"

namespace engine
{

// Every context a translator stores is a reference-counted engine object (a system, technique,
// part, attribute or material), stored from a pointer whose Ref base comes first; null when the
// context is of another type.
template <typename T> T* psContextAs(void* context)
{
  return context != nullptr ? dynamic_cast<T*>(static_cast<Ref*>(context)) : nullptr;
}

} // namespace engine
