// Emitters and affectors own their dynamic attributes outright: a new one replaces (and destroys)
// the one held, and copies get clones.
#pragma once

#include "engine/particles/PSDynamicAttribute.h"

#include <new>

namespace engine
{

// A fixed attribute of the value (one reference, owned by the caller); null when allocation fails.
inline PSDynamicAttribute* psMakeFixedAttribute(float value)
{
  auto* fixed = new (std::nothrow) PSDynamicAttributeFixed();
  if (fixed != nullptr)
  {
    fixed->assignValue(value);
  }
  return fixed;
}

inline void psDestroyAttribute(PSDynamicAttribute*& attribute)
{
  if (attribute != nullptr)
  {
    attribute->dropReference();
    attribute = nullptr;
  }
}

// Takes ownership of the attribute and destroys the one held (nothing when they are the same).
inline void psReplaceAttribute(PSDynamicAttribute*& slot, PSDynamicAttribute* attribute)
{
  if (slot == attribute)
  {
    return;
  }
  psDestroyAttribute(slot);
  slot = attribute;
}

inline PSDynamicAttribute* psCloneAttribute(const PSDynamicAttribute* attribute)
{
  return attribute != nullptr ? attribute->clone() : nullptr;
}

} // namespace engine
