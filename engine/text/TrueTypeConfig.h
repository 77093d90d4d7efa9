// What a label asks of a TrueType font: the file, the size and the settings that change the glyph
// images.
#pragma once

#include "engine/text/FontFreeType.h"

#include <string>

namespace engine
{

struct TrueTypeConfig
{
  std::string fontFilePath;
  float fontSize = 12.0f;
  GlyphPreset glyphs = GlyphPreset::Dynamic;
  const char* customGlyphs = nullptr; // UTF-8, not owned
  bool distanceFieldEnabled = false;
  int outlineSize = 0;
  bool italics = false;
  bool bold = false;
  bool underline = false;
  bool strikethrough = false;
};

} // namespace engine
