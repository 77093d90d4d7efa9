// Operations on 3D directions that emitters use to scatter emission directions.
#pragma once

#include "engine/foundation/Rotation4F.h"
#include "engine/foundation/Vector3F.h"

namespace engine::PSVectorMath
{

// A unit vector perpendicular to v; the zero vector for the zero vector.
Vector3F perpendicularTo(const Vector3F& v);
// The direction turned by the angle (radians) about an axis perpendicular to it; the axis starts
// from the up vector when that is not zero (else from a perpendicular of the direction) and is
// spun about the direction by the unit draw (0..1) times a full turn.
Vector3F deviateByDraw(const Vector3F& direction, float angle, const Vector3F& up, float unitDraw);
// The same at a random orientation drawn from the C library's generator.
Vector3F deviateRandomly(const Vector3F& direction, float angle, const Vector3F& up);

// The shortest rotation that turns the direction from into the direction to. Opposite directions
// turn half a turn about the fallback axis, or, when that is zero, about an axis perpendicular to
// from.
Rotation4F rotationBetween(const Vector3F& from, const Vector3F& to, const Vector3F& fallbackAxis);

} // namespace engine::PSVectorMath
