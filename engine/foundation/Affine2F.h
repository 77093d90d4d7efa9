// A 2D affine transform mapping (x, y) to (a·x + c·y + tx, b·x + d·y + ty): node-to-parent
// transforms in the plane, hit tests and bounding boxes.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Vector2F.h"

namespace engine
{

struct Matrix4F;

// No default value: a default-constructed transform is uninitialised, like a plain C record.
struct Affine2F
{
  float a;
  float b;
  float c;
  float d;
  float tx;
  float ty;

  // Each coordinate is computed in double precision and rounded to float once, so that
  // hit tests agree with bounding boxes bit for bit.
  Vector2F applyToPoint(const Vector2F& point) const
  {
    const double px = point.x;
    const double py = point.y;
    return Vector2F(static_cast<float>(static_cast<double>(a) * px + static_cast<double>(c) * py + tx),
                    static_cast<float>(static_cast<double>(b) * px + static_cast<double>(d) * py + ty));
  }

  // The axis-aligned bounds of the box's four mapped corners.
  Box2F boundsOfTransformedBox(const Box2F& box) const
  {
    const Vector2F corners[4] = {
        applyToPoint(Vector2F(box.leftEdge(), box.bottomEdge())),
        applyToPoint(Vector2F(box.rightEdge(), box.bottomEdge())),
        applyToPoint(Vector2F(box.leftEdge(), box.topEdge())),
        applyToPoint(Vector2F(box.rightEdge(), box.topEdge())),
    };
    return detail::boundsOfCorners(corners);
  }

  // The transform that applies t1 first, then t2.
  static Affine2F concatenate(const Affine2F& t1, const Affine2F& t2)
  {
    return Affine2F{t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
                    t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
                    t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
  }

  // The determinant is not checked: a singular transform gives infinities or NaN.
  static Affine2F inverted(const Affine2F& t)
  {
    const float k = 1.0f / (t.a * t.d - t.b * t.c);
    return Affine2F{
        t.d * k, -t.b * k, -t.c * k, t.a * k, k * (t.c * t.ty - t.d * t.tx), k * (t.b * t.tx - t.a * t.ty)};
  }

  // The plane part of a 4x4 matrix: elements 0, 1, 4, 5, 12 and 13.
  static Affine2F fromMatrix(const Matrix4F& m);
};

} // namespace engine
