// The one object of a reader class. Readers keep their constructors protected and befriend the
// function they are made by; each keeps the allocation policy it always had.
#pragma once

#include <new>

namespace editor
{

// Made by the first call; when that allocation fails the reader stays null.
template <typename Reader> Reader* madeOnce()
{
  static Reader* const instance = new (std::nothrow) Reader();
  return instance;
}

// Made by the first call that finds none: a failed allocation is tried again by the next call.
template <typename Reader> Reader* madeOnDemand()
{
  static Reader* instance = nullptr;
  if (instance == nullptr)
  {
    instance = new (std::nothrow) Reader();
  }
  return instance;
}

} // namespace editor
