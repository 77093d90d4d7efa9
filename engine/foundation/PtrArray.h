// A growable array of reference-counted objects in which every stored pointer owns one reference;
// the scheduler's timer lists and other per-target engine tables keep their objects in one.
#pragma once

#include <cstdint>

namespace engine
{

class Ref;

struct PtrArray
{
  std::int64_t count = 0;
  std::int64_t capacity = 0;
  Ref** items = nullptr;

  // A new empty array with room for capacity objects (0 gives 7); null when memory runs out.
  static PtrArray* make(std::int64_t capacity);
  // Drops every object's reference from the last to the first, frees the array and nulls the pointer.
  static void destroy(PtrArray*& array);

  // Drops every object's reference from the last to the first; the storage stays.
  void releaseAll();
  // Doubles the capacity, keeping the contents; false (unchanged) when memory runs out.
  bool doubleCapacity();
  // Doubles the capacity until count + n objects fit.
  bool reserveExtra(std::int64_t n);
  // The first index holding the object, or -1.
  std::int64_t indexOf(const Ref* object) const;
  bool holds(const Ref* object) const { return indexOf(object) >= 0; }
  // Takes a reference and stores the object at the end; the caller has made room.
  void append(Ref* object);
  // Drops the object's reference when release is set, then closes the gap keeping the order.
  void eraseIndex(std::int64_t index, bool release);
};

// A growable array of plain pointers that owns nothing but its storage; the tile-map layers and
// other engine tables keep untyped entries in one.
struct RawPtrArray
{
  std::int64_t count = 0;
  std::int64_t capacity = 0;
  void** items = nullptr;

  // A new empty array with room for capacity pointers (0 gives 7); null when memory runs out.
  static RawPtrArray* make(std::int64_t capacity);
  // Frees the storage and the array; nothing for null.
  static void destroy(RawPtrArray* array);

  // Stores the value at the index (0 to count), moving the later pointers up; the capacity doubles
  // first when count + 1 reaches it. False (unchanged) for an index outside 0..count or when memory
  // runs out.
  bool insertAt(void* value, std::int64_t index);
  // Removes the pointer at the index, moving the later ones down; false for an index outside the
  // array.
  bool eraseAt(std::int64_t index);
};

} // namespace engine
