/*
 * Converts poses between records and matrices and combines them. A record keeps position, two
 * skews in radians and two scales; skewY turns the x axis and skewX the y axis, with opposite
 * signs for the same turn. relativeToParent goes through the plane transform and back, while
 * adding and subtracting work on each component alone.
 */
#include "engine/editor/armature/BoneTransformMath.h"

#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/foundation/Affine2F.h"

#include <cmath>

namespace editor::BoneTransformMath
{

namespace
{

constexpr float kQuarterTurn = 1.5707964f;

engine::Affine2F affineOfRecord(const BaseData& record)
{
  engine::Matrix4F matrix;
  recordToMatrix(record, matrix);
  return engine::Affine2F{matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], record.x, record.y};
}

// The record of the plane transform (a, b, c, d, tx, ty).
void writeAffineToRecord(float a, float b, float c, float d, float tx, float ty, BaseData& out)
{
  // The images of the unit axes without the translation.
  const float p1x = c;
  const float p1y = d;
  const float p2x = a;
  const float p2y = b;
  // The y axis normally points a quarter turn up, so that angle is taken off and the sign
  // reversed. A quarter turn (0, 1, -1, 0) gives skewX -1.5708 and skewY 1.5708, a pure rotation
  // again.
  out.skewX = -(std::atan2(p1y, p1x) - kQuarterTurn);
  out.skewY = std::atan2(p2y, p2x);
  // Lengths are never negative, so a mirrored axis returns as a turn: a = -1, b = 0 gives scaleX 1
  // and skewY of half a turn.
  out.scaleX = std::sqrt(a * a + b * b);
  out.scaleY = std::sqrt(c * c + d * d);
  out.x = tx;
  out.y = ty;
}

} // namespace

void recordToMatrix(const BaseData& record, engine::Matrix4F& out)
{
  out = engine::Matrix4F();
  // Both branches give the same matrix; this one needs a single sine and cosine. An almost equal
  // pair simply takes the general form.
  if (record.skewX == -record.skewY)
  {
    const float s = std::sin(record.skewX);
    const float c = std::cos(record.skewX);
    out.m[0] = c * record.scaleX;
    out.m[1] = -s * record.scaleX;
    out.m[4] = s * record.scaleY;
    out.m[5] = c * record.scaleY;
  }
  else
  {
    out.m[0] = record.scaleX * std::cos(record.skewY);
    out.m[1] = record.scaleX * std::sin(record.skewY);
    out.m[4] = record.scaleY * std::sin(record.skewX);
    out.m[5] = record.scaleY * std::cos(record.skewX);
  }
  out.m[12] = record.x;
  out.m[13] = record.y;
}

void matrixToRecord(const engine::Matrix4F& matrix, BaseData& out)
{
  writeAffineToRecord(matrix.m[0], matrix.m[1], matrix.m[4], matrix.m[5], matrix.m[12], matrix.m[13], out);
}

void addRecord(BaseData& target, const BaseData& source)
{
  target.x += source.x;
  target.y += source.y;
  target.skewX += source.skewX;
  target.skewY += source.skewY;
  // Scales add too, so two neutral scales give 2; a caller combining poses takes 1 off again, as
  // the bone does.
  target.scaleX += source.scaleX;
  target.scaleY += source.scaleY;
}

void subtractRecord(BaseData& target, const BaseData& source)
{
  target.x -= source.x;
  target.y -= source.y;
  target.skewX -= source.skewX;
  target.skewY -= source.skewY;
  // Equal scales leave 0, not 1.
  target.scaleX -= source.scaleX;
  target.scaleY -= source.scaleY;
}

void relativeToParent(BaseData& node, const BaseData& parent)
{
  // The parent's scales must not be 0, or its transform has no inverse. With an unturned parent at
  // (100, 50) and scale 2, a node at (120, 50) and scale 2 becomes (10, 0) with scale 1.
  const engine::Affine2F relative =
      engine::Affine2F::concatenate(affineOfRecord(node), engine::Affine2F::inverted(affineOfRecord(parent)));
  writeAffineToRecord(relative.a, relative.b, relative.c, relative.d, relative.tx, relative.ty, node);
}

} // namespace editor::BoneTransformMath
