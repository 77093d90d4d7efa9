// How deep a file from outside may nest, for the platform's own readers (property lists); the engine
// and the game take the same depth as engine::MAX_NESTING_DEPTH, so it is one depth everywhere.
#pragma once

#include <cstddef>

namespace platform::foundation
{

inline constexpr std::size_t MAX_NESTING_DEPTH = 256;

} // namespace platform::foundation
