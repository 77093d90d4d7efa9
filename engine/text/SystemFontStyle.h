// How a text drawn by the platform's font renderer looks: font, size, alignment, box, fill, shadow,
// stroke, wrapping and fit. A plain record, copied by value from the label to the texture and on to
// the device.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/text/TextAlignment.h"

#include <cstdint>
#include <string>

namespace engine
{

struct SystemFontStyle
{
  std::string fontName;
  std::int32_t fontSize = 0;
  TextHAlignment horizontalAlignment = TextHAlignment::Centre;
  TextVAlignment verticalAlignment = TextVAlignment::Top;
  // A side of 0 follows the text.
  Extent2F dimensions;
  ByteRGB fillColour{255, 255, 255};
  std::uint8_t fillAlpha = 255;
  Extent2F shadowOffset;
  float shadowBlur = 0.0f;
  float shadowOpacity = 0.0f;
  bool shadowEnabled = false;
  ByteRGB strokeColour{0, 0, 0};
  float strokeSize = 0.0f;
  bool strokeEnabled = false;
  std::uint8_t strokeAlpha = 255;
  bool wrapEnabled = true;
  // A `LabelFitMode` code.
  std::int32_t fitMode = static_cast<std::int32_t>(LabelFitMode::Unfitted);
};

} // namespace engine
