// The interface every font kind (TrueType, bitmap font, character map) offers to its atlas and to the
// labels that draw from it.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <memory>
#include <string>

namespace engine
{

class FontAtlas;

class Font : public Ref
{
public:
  // The font's atlas, or null on failure. The atlas leaves with the reference of its creation, which
  // the caller takes over (a TrueType font hands out the same atlas again on later calls).
  virtual FontAtlas* makeFontAtlas() = 0;
  // One kerning value per letter of the text (the first is always 0); null for an empty text or a
  // font without kerning support. letterCount receives the text's length.
  virtual std::unique_ptr<int[]> readHorizontalKernings(const std::u32string& text,
                                                        int& letterCount) const = 0;
  // The line height in pixels; 0 for kinds that do not know it.
  virtual int readMaxHeight() const { return 0; }
};

namespace fontdetail
{
// The Director's content scale factor (pixels per point); 1 while there is no Director.
float readContentScale();
} // namespace fontdetail

} // namespace engine
