// An ordered list of reference-counted object pointers: each stored element holds one reference,
// dropped when the element is removed or the list is destroyed. Node child lists are RefVectors.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine
{

template <typename T> class RefVector
{
public:
  RefVector() = default;
  RefVector(const RefVector& other) : items(other.items)
  {
    for (T* item : items)
    {
      item->addReference();
    }
  }
  RefVector& operator=(const RefVector& other)
  {
    if (this != &other)
    {
      for (T* item : other.items)
      {
        item->addReference();
      }
      clear();
      items = other.items;
    }
    return *this;
  }
  ~RefVector() { clear(); }

  void reserve(std::size_t capacity) { items.reserve(capacity); }
  std::size_t capacity() const { return items.capacity(); }
  std::size_t size() const { return items.size(); }
  bool empty() const { return items.empty(); }

  void append(T* item)
  {
    item->addReference();
    items.push_back(item);
  }
  // Drops the element's reference, which may destroy it.
  void eraseAt(std::size_t index)
  {
    T* item = items[index];
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
    item->dropReference();
  }
  // Drops every reference, last element first; the list is empty before any object is destroyed.
  void clear()
  {
    std::vector<T*> dropped;
    dropped.swap(items);
    for (auto it = dropped.rbegin(); it != dropped.rend(); ++it)
    {
      (*it)->dropReference();
    }
  }
  std::int64_t indexOf(const T* item) const
  {
    for (std::size_t i = 0; i < items.size(); ++i)
    {
      if (items[i] == item)
      {
        return static_cast<std::int64_t>(i);
      }
    }
    return -1;
  }
  bool contains(const T* item) const { return indexOf(item) >= 0; }

  T* operator[](std::size_t index) const { return items[index]; }
  T* front() const { return items.front(); }
  T* back() const { return items.back(); }
  typename std::vector<T*>::const_iterator begin() const { return items.begin(); }
  typename std::vector<T*>::const_iterator end() const { return items.end(); }
  // The raw order, for in-place sorting; references are unaffected by reordering.
  std::vector<T*>& order() { return items; }

private:
  std::vector<T*> items;
};

} // namespace engine
