#pragma once
// Hex addressing by column and row for the grid tests.

#include "game/gamerules/base/HexGrid.h"

#include <cstdint>

namespace gridtest
{

// The index of the hex in the column and row (columns vary fastest).
inline int32_t at(const gamerules::HexGrid& grid, int32_t column, int32_t row)
{
  return column + row * grid.columns();
}

} // namespace gridtest
