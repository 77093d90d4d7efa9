// The compact binary property-list form ("bplist00"): an object table addressed through an offset
// table and a trailer. Every offset, count and reference is checked against the bytes present.
#pragma once

#include "platform/foundation/PropertyList.h"

#include <cstddef>
#include <optional>

namespace platform::foundation
{

// True when the bytes start with the binary form's magic.
bool isBinaryPropertyList(const void* bytes, std::size_t length);
// The tree, or nothing when the bytes are not a well-formed binary property list (a reference
// cycle, a count past the end and an unknown object kind included).
std::optional<PlistObject> readBinaryPropertyList(const void* bytes, std::size_t length);

} // namespace platform::foundation
