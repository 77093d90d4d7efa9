// An owning handle for a reference-counted engine object made with a plain construction.
#pragma once

#include <utility>

namespace testsupport
{

// Holds the one reference a plain construction gives, dropped when the handle goes.
template <typename T> class Held
{
public:
  template <typename... Args> explicit Held(Args&&... args) : object(new T(std::forward<Args>(args)...)) {}
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  ~Held() { object->dropReference(); }
  T* get() const { return object; }
  T* operator->() const { return object; }
  operator T*() const { return object; }

private:
  T* object;
};

} // namespace testsupport
