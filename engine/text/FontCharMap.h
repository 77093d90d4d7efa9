// The character-map kind of font: an image of equal cells, one character per cell, row by row from
// a first character code upwards.
#pragma once

#include "engine/text/Font.h"

#include <string>

namespace engine
{

class Texture2D;

class FontCharMap : public Font
{
public:
  // Each is deferred-released; null when the texture cannot be had or a cell size is not positive.
  static FontCharMap* makeFromPlist(const std::string& plistFile);
  static FontCharMap* makeFromFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                   int firstChar);
  static FontCharMap* makeFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

  // A new atlas on every call, whose page 0 is the image.
  FontAtlas* makeFontAtlas() override;
  // Character maps have no kerning.
  std::unique_ptr<int[]> readHorizontalKernings(const std::u32string&, int&) const override
  {
    return nullptr;
  }

private:
  FontCharMap(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);

  Texture2D* texture; // the texture cache keeps it
  int firstChar;
  int itemWidth;
  int itemHeight;
};

} // namespace engine
