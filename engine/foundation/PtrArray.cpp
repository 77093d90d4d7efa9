/*
 * Manages two growable pointer arrays whose storage comes from the C allocator, so that realloc
 * can extend it. PtrArray holds one reference per stored object and drops it on removal, while
 * RawPtrArray only moves pointers about. PtrArray's append does not grow the storage, so
 * reserveExtra or doubleCapacity has to come first; RawPtrArray grows inside insertAt.
 */
#include "engine/foundation/PtrArray.h"

#include "engine/runtime/memory/Ref.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace engine
{

PtrArray* PtrArray::make(std::int64_t capacity)
{
  if (capacity <= 0)
  {
    capacity = 7;
  }
  auto* array = new (std::nothrow) PtrArray();
  if (array == nullptr)
  {
    return nullptr;
  }
  // Zeroed storage starts the rule that slots past count are null; growing and removing keep it.
  array->items = static_cast<Ref**>(std::calloc(static_cast<std::size_t>(capacity), sizeof(Ref*)));
  if (array->items == nullptr)
  {
    delete array;
    return nullptr;
  }
  array->capacity = capacity;
  return array;
}

void PtrArray::destroy(PtrArray*& array)
{
  if (array == nullptr)
  {
    return;
  }
  array->releaseAll();
  std::free(array->items);
  delete array;
  array = nullptr;
}

void PtrArray::releaseAll()
{
  // The slot is emptied and count lowered before the reference is dropped, because the drop may
  // run a destructor that looks at this array.
  while (count > 0)
  {
    Ref* object = items[--count];
    items[count] = nullptr;
    if (object != nullptr)
    {
      object->dropReference();
    }
  }
}

bool PtrArray::doubleCapacity()
{
  const std::int64_t grown = capacity * 2;
  auto* moved = static_cast<Ref**>(std::realloc(items, static_cast<std::size_t>(grown) * sizeof(Ref*)));
  if (moved == nullptr)
  {
    return false;
  }
  // realloc leaves the added half uninitialised.
  std::memset(moved + capacity, 0, static_cast<std::size_t>(grown - capacity) * sizeof(Ref*));
  items = moved;
  capacity = grown;
  return true;
}

bool PtrArray::reserveExtra(std::int64_t n)
{
  // With count 5, capacity 7 and n = 12 the capacity goes 7, 14, 28. If a later doubling fails,
  // the earlier ones remain.
  while (capacity < count + n)
  {
    if (!doubleCapacity())
    {
      return false;
    }
  }
  return true;
}

std::int64_t PtrArray::indexOf(const Ref* object) const
{
  for (std::int64_t i = 0; i < count; ++i)
  {
    if (items[i] == object)
    {
      return i;
    }
  }
  return -1;
}

void PtrArray::append(Ref* object)
{
  // The object must not be null.
  object->addReference();
  items[count++] = object;
}

void PtrArray::eraseIndex(std::int64_t index, bool release)
{
  if (index < 0 || index >= count)
  {
    return;
  }
  Ref* object = items[index];
  // Close the gap before dropping the reference: a destructor that looks at the array must not see
  // the dying object still in it.
  std::memmove(items + index, items + index + 1, static_cast<std::size_t>(count - index - 1) * sizeof(Ref*));
  items[--count] = nullptr;
  // Without release, the array's reference stays outstanding and becomes the caller's to drop.
  if (release && object != nullptr)
  {
    object->dropReference();
  }
}

RawPtrArray* RawPtrArray::make(std::int64_t capacity)
{
  if (capacity <= 0)
  {
    capacity = 7;
  }
  auto* array = new (std::nothrow) RawPtrArray();
  if (array == nullptr)
  {
    return nullptr;
  }
  array->items = static_cast<void**>(std::malloc(static_cast<std::size_t>(capacity) * sizeof(void*)));
  if (array->items == nullptr)
  {
    delete array;
    return nullptr;
  }
  array->capacity = capacity;
  return array;
}

void RawPtrArray::destroy(RawPtrArray* array)
{
  if (array == nullptr)
  {
    return;
  }
  std::free(array->items);
  delete array;
}

bool RawPtrArray::insertAt(void* value, std::int64_t index)
{
  if (index < 0 || index > count)
  {
    return false;
  }
  // One slot is kept spare: at capacity 7 the seventh insertion, with count 6, already doubles to
  // 14.
  if (count + 1 >= capacity)
  {
    const std::int64_t grown = capacity * 2;
    auto* moved = static_cast<void**>(std::realloc(items, static_cast<std::size_t>(grown) * sizeof(void*)));
    if (moved == nullptr)
    {
      return false;
    }
    items = moved;
    capacity = grown;
  }
  std::memmove(items + index + 1, items + index, static_cast<std::size_t>(count - index) * sizeof(void*));
  items[index] = value;
  ++count;
  return true;
}

bool RawPtrArray::eraseAt(std::int64_t index)
{
  if (index < 0 || index >= count)
  {
    return false;
  }
  // Lowered first, so count - index is the number of later pointers: erasing index 2 of 5 moves
  // two.
  --count;
  std::memmove(items + index, items + index + 1, static_cast<std::size_t>(count - index) * sizeof(void*));
  return true;
}

} // namespace engine
