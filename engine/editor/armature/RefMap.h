// A map from names to reference-counted objects: each stored value holds one reference, taken when
// it goes in and dropped when it is replaced, erased or cleared.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine
{

template <typename T> class RefMap
{
public:
  RefMap() { items.max_load_factor(1.0f); }
  RefMap(const RefMap&) = delete;
  RefMap& operator=(const RefMap&) = delete;
  ~RefMap() { clear(); }

  // The new value gains its reference before an old value under the key loses its own, so putting
  // the stored object back under its own key keeps it alive.
  void insert(const std::string& key, T* value)
  {
    value->addReference();
    auto found = items.find(key);
    if (found != items.end())
    {
      T* old = found->second;
      items.erase(found);
      old->dropReference();
    }
    items.emplace(key, value);
  }

  // Nothing when the key is absent.
  void erase(const std::string& key)
  {
    auto found = items.find(key);
    if (found == items.end())
      return;
    T* old = found->second;
    items.erase(found);
    old->dropReference();
  }

  // The map is empty before any value is destroyed, so destructors that look into it find nothing.
  void clear()
  {
    std::vector<T*> dropped;
    dropped.reserve(items.size());
    for (auto& entry : items)
      dropped.push_back(entry.second);
    items.clear();
    for (T* value : dropped)
      value->dropReference();
  }

  T* find(const std::string& key) const
  {
    auto found = items.find(key);
    return found == items.end() ? nullptr : found->second;
  }

  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }
  typename std::unordered_map<std::string, T*>::const_iterator begin() const { return items.begin(); }
  typename std::unordered_map<std::string, T*>::const_iterator end() const { return items.end(); }

private:
  std::unordered_map<std::string, T*> items;
};

} // namespace engine
