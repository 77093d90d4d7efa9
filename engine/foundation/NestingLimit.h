// How deep any file or message from outside may nest: arrays in arrays, elements in elements, calls
// in calls, files that open files. One depth for every reader, far above what the program or the
// bundled mods ever write and far below what the call stack takes under the sanitizers, so that a
// deeper input is refused as damaged like any other instead of ending the program.
#pragma once

#include "platform/foundation/NestingLimit.h"

#include <cstddef>

namespace engine
{

// The platform layer under the engine reads property lists to the same depth.
inline constexpr std::size_t MAX_NESTING_DEPTH = platform::foundation::MAX_NESTING_DEPTH;

} // namespace engine
