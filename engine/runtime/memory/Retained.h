// A held reference to an engine object: the object lives at least as long as its holders, which
// is what anything that keeps a frame, texture or node for later needs.
#pragma once

#include <utility>

namespace engine
{

template <typename T> class Retained
{
public:
  Retained() = default;
  explicit Retained(T* object) { reset(object); }
  ~Retained() { reset(nullptr); }
  Retained(const Retained& other) { reset(other.object_); }
  Retained& operator=(const Retained& other)
  {
    reset(other.object_);
    return *this;
  }
  Retained(Retained&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  Retained& operator=(Retained&& other) noexcept
  {
    if (this != &other)
    {
      reset(nullptr);
      object_ = std::exchange(other.object_, nullptr);
    }
    return *this;
  }

  // Holds the new object before letting go of the old one, so resetting to the same object is safe.
  void reset(T* object)
  {
    if (object != nullptr)
    {
      object->addReference();
    }
    if (object_ != nullptr)
    {
      object_->dropReference();
    }
    object_ = object;
  }
  T* get() const { return object_; }
  T* operator->() const { return object_; }
  explicit operator bool() const { return object_ != nullptr; }

private:
  T* object_ = nullptr;
};

} // namespace engine
