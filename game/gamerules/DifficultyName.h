// The name of a computer player's difficulty as the windows show it.
#pragma once

#include <cstdint>
#include <string>

namespace gamerules
{

// The translated "Casual", "Standard" or "Hard" for 0, 1 and 2; empty for any other index.
std::string difficultyName(int32_t index);

} // namespace gamerules
