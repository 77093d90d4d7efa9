// The copy interface of engine objects that hand out independent copies of themselves (actions, sprite
// frames); it is their second base after Ref.
#pragma once

namespace engine
{

class Clonable
{
public:
  // A new object with the same settings, owed to the current deferred-release pool; null when the
  // kind cannot be copied.
  virtual Clonable* makeCopy() const = 0;
  virtual ~Clonable() = default;

protected:
  Clonable() = default;
  Clonable(const Clonable&) = default;
  Clonable& operator=(const Clonable&) = default;
};

} // namespace engine
