// Named notifications with an object, delivered synchronously to every observer of the name on the
// thread that posts them. The platform layers post what the system would (controllers coming and going).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace platform::foundation
{

class NotificationCenter
{
public:
  using Handler = std::function<void(void* object)>;

  static NotificationCenter& defaultCenter();

  // Registers one observation; the same observer may observe a name more than once.
  void addObserver(const void* observer, const std::string& name, Handler handler);
  // Ends every observation of the observer. Once it returns, no handler of the observer runs, also
  // not on another thread.
  void removeObserver(const void* observer);
  // Calls the handlers of the name in registration order; an observation removed meanwhile is skipped.
  void post(const std::string& name, void* object);

private:
  struct Observation
  {
    std::uint64_t id;
    const void* observer;
    std::string name;
    Handler handler;
  };

  bool isObserving(std::uint64_t id) const;

  // Held while handlers run, so removal from another thread waits for a running delivery.
  mutable std::recursive_mutex lock;
  std::vector<Observation> observations;
  std::uint64_t nextId = 1;
};

} // namespace platform::foundation
