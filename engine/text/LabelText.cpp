#include "engine/text/LabelText.h"

#include "engine/text/utf/UtfConversion.h"

namespace engine::labeltext
{

std::u32string decodeUtf8Replacing(const std::string& utf8)
{
  // Each input byte yields at most one code point, replacements included.
  std::u32string output(utf8.size(), U'\0');
  const auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = source + utf8.size();
  char32_t* target = output.data();
  char32_t* const targetEnd = output.data() + output.size();
  while (source < end)
  {
    const textconv::ConversionResult result =
        textconv::convertUtf8ToUtf32(&source, end, &target, targetEnd, textconv::ConversionMode::Strict);
    if (result == textconv::ConversionResult::Done || source >= end || target >= targetEnd)
      break;
    // Skip the offending lead byte and the continuation bytes that belong to its sequence.
    *target++ = U'\uFFFD';
    ++source;
    for (int i = 0; i < 3 && source < end && (*source & 0xC0) == 0x80; ++i)
      ++source;
  }
  output.resize(static_cast<std::size_t>(target - output.data()));
  return output;
}

} // namespace engine::labeltext
