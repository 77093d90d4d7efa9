// The bitmap-font kind of font: one .fnt configuration over its sheet texture, or over a rectangle
// (possibly turned by 90 degrees) of a larger texture.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/text/Font.h"

#include <string>

namespace engine
{

class BMFontConfiguration;

class FontFNT : public Font
{
public:
  // The image rectangle is in pixels (all zero for the whole texture); deferred-released, null
  // when the configuration cannot be loaded.
  static FontFNT* make(const std::string& file, const Box2F& imageRectInPixels, bool rotated);
  // The same over the rectangle and rotation of a frame of the sprite-frame cache (the sheet the
  // .fnt names holds the frame); null, with a log line, when the frame is not cached.
  static FontFNT* makeFromFrame(const std::string& file, const std::string& frameName);

  ~FontFNT() override;

  // A new atlas on every call; null when the font has no characters or line height, the sheet is
  // missing, or a glyph rectangle lies outside the sheet.
  FontAtlas* makeFontAtlas() override;
  std::unique_ptr<int[]> readHorizontalKernings(const std::u32string& text, int& letterCount) const override;

  int readOriginalFontSize() const;
  BMFontConfiguration* readConfiguration() const { return configuration; }

private:
  FontFNT(BMFontConfiguration* configuration, const Box2F& imageRectInPoints, bool rotated);

  BMFontConfiguration* configuration;
  Box2F imageRect; // points
  bool rotated;
};

} // namespace engine
