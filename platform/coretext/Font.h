// A font face at one size, found by name through the machine's font configuration and rasterised by
// FreeType. Sizes are points, and one point is one pixel of the bitmaps drawn with the font.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform::coretext
{

class FontFace;

class Font
{
public:
  // Sizes outside (0, kMaxPointSize] make no font: a glyph of that size is already larger than any
  // bitmap worth drawing, and FreeType's own limits are far above it.
  static constexpr float kMaxPointSize = 1024.0f;

  // The font whose family, full name or PostScript name is the name, at the size. When the machine
  // lacks it, the sans face stands in and the substitution is logged once per name. Null when no
  // face at all can be had or the size is outside the range.
  static std::shared_ptr<Font> fontWithName(const std::string& name, float size);
  // The machine's sans face at the size; null when there is none or the size is outside the range.
  static std::shared_ptr<Font> systemFontOfSize(float size);
  // The same face at another size (null outside the range).
  std::shared_ptr<Font> fontWithSize(float size) const;

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  float pointSize() const { return size; }
  const std::string& familyName() const;

  // Whole-pixel metrics at this size: distance from the top of a line to its baseline, and from one
  // line's top to the next's.
  float ascender() const;
  float lineHeight() const;
  // The pen advance of the character in whole pixels (glyphs are placed on whole pixels), and the
  // kerning between two characters.
  float advance(char32_t character) const;
  float kerning(char32_t left, char32_t right) const;

  // The FreeType face at this size, for drawing (an FT_Face).
  void* readFace() const;
  // The face's glyph index of the character (0 for none).
  std::uint32_t glyphIndex(char32_t character) const;

  // The font file (and the face's index in it) of a face the machine has that draws the character,
  // for text whose own face lacks it; false when no face has it. Answers are kept per character.
  static bool fileCoveringCharacter(char32_t character, std::string& file, int& faceIndex);

  // Replaces where the substitution lines go (standard error when empty); lines carry no newline.
  static void assignLogSink(std::function<void(const std::string&)> sink);

private:
  Font(std::shared_ptr<FontFace> face, float size, void* ftFace);
  static std::shared_ptr<Font> make(std::shared_ptr<FontFace> face, float size);

  std::shared_ptr<FontFace> face;
  float size = 0.0f;
  void* ftFace = nullptr;
  mutable std::unordered_map<char32_t, float> advances;
};

} // namespace platform::coretext
