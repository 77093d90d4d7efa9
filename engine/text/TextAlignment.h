// The codes a label, a texture made from text and the device's text renderer share: horizontal and
// vertical text alignment, and how a label fits its text into its dimensions.
#pragma once

#include <cstdint>

namespace engine
{

enum class TextHAlignment : std::int32_t
{
  Left = 0,
  Centre = 1,
  Right = 2,
};

enum class TextVAlignment : std::int32_t
{
  Top = 0,
  Centre = 1,
  Bottom = 2,
};

// The label's fit modes (the label names them `Label::FitMode`); the system-font style carries one
// as its plain code.
enum class LabelFitMode : std::int32_t
{
  Unfitted = 0,
  Trim = 1,
  ShrinkFont = 2,
  GrowHeight = 3,
};

} // namespace engine
