// Steps the three armature file forms share: saturating number conversions, skew unwrapping over a
// bone's key frames and the closing key frame.
#pragma once

#include <cstdint>
#include <string>

namespace editor
{

class MovementBoneData;

namespace armatureforms
{

// From this data version on, colours are stored as objects with named channels.
constexpr float kColorObjectVersion = 1.1f;
// Below this data version, neighbouring key frames' skews are unwrapped when read.
constexpr float kUnwrappedSkewVersion = 1.0f;

// Truncates toward zero; values beyond the 32-bit range saturate and NaN gives 0, so numbers from a
// file never make the conversion undefined.
std::int32_t saturatingInt(double value);
// Base-10 integer text as atoi reads it, saturating instead of overflowing.
std::int32_t intOfText(const char* text);

// From the last frame down to the second, moves the earlier frame's skews by a whole turn toward
// the later one when they lie more than half a turn apart, so the tween takes the short way.
void unwrapSkews(MovementBoneData& boneMovement);
// Appends a copy of the last frame starting at the bone movement's duration; nothing without frames.
void appendClosingFrame(MovementBoneData& boneMovement);

// The path cut before its last "." (the whole path when it has none).
std::string withoutExtension(const std::string& path);

} // namespace armatureforms
} // namespace editor
