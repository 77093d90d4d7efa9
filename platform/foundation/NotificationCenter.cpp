#include "platform/foundation/NotificationCenter.h"

#include <algorithm>

namespace platform::foundation
{

NotificationCenter& NotificationCenter::defaultCenter()
{
  static NotificationCenter center;
  return center;
}

void NotificationCenter::addObserver(const void* observer, const std::string& name, Handler handler)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  observations.push_back(Observation{nextId++, observer, name, std::move(handler)});
}

void NotificationCenter::removeObserver(const void* observer)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  observations.erase(std::remove_if(observations.begin(), observations.end(),
                                    [observer](const Observation& o) { return o.observer == observer; }),
                     observations.end());
}

bool NotificationCenter::isObserving(std::uint64_t id) const
{
  return std::any_of(observations.begin(), observations.end(),
                     [id](const Observation& o) { return o.id == id; });
}

void NotificationCenter::post(const std::string& name, void* object)
{
  std::lock_guard<std::recursive_mutex> guard(lock);
  std::vector<Observation> matching;
  for (const Observation& observation : observations)
  {
    if (observation.name == name)
    {
      matching.push_back(observation);
    }
  }
  for (const Observation& observation : matching)
  {
    if (isObserving(observation.id) && observation.handler)
    {
      observation.handler(object);
    }
  }
}

} // namespace platform::foundation
