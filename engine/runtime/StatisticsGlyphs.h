// The glyph image the frame-statistics labels draw with: a PNG held in the program, with 12 x 32
// pixel cells for consecutive character codes from '.' upward.
#pragma once

#include <cstddef>

namespace engine
{

extern const unsigned char kStatisticsGlyphPng[];
extern const std::size_t kStatisticsGlyphPngLength;

// The glyph cells and the first character they start at.
constexpr int kStatisticsGlyphWidth = 12;
constexpr int kStatisticsGlyphHeight = 32;
constexpr char kStatisticsFirstGlyph = '.';

} // namespace engine
