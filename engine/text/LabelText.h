// Text decoding for labels: typed and loaded text may hold any bytes, so a label replaces what is
// not UTF-8 instead of refusing the whole text.
#pragma once

#include <string>

namespace engine::labeltext
{

// The code points of the text; every ill-formed or cut-short sequence becomes one U+FFFD.
std::u32string decodeUtf8Replacing(const std::string& utf8);

} // namespace engine::labeltext
