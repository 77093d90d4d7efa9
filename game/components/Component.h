#pragma once
// Base of every component record. The entity store owns the components it holds and deletes them
// through this base; beyond these operations a component is a plain record of fields.

#include "game/components/ComponentType.h"

#include <memory>

namespace components
{

class Component
{
public:
  virtual ~Component() = default;

  // The type of the concrete class; constant per class.
  virtual ComponentType type() const = 0;
  // A new, independent copy: containers and strings are copied, shared static data (specs) is
  // referred to by the copy as well.
  virtual std::unique_ptr<Component> clone() const = 0;
  // True when the other component, always of the same type, has the same saved field values. A saved
  // state leaves out a component that equals its blueprint's, so every saved field takes part.
  virtual bool equals(const Component& other) const = 0;

protected:
  Component() = default;
  Component(const Component&) = default;
  Component& operator=(const Component&) = default;
};

} // namespace components
