// The leaves of the action system: each drives one property of its node linearly in the progress it
// is handed, from a start read off the node when it starts to an end value. Progress outside 0..1
// (from an overshooting ease) moves past the end values and back.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Vector2F.h"
#include "engine/foundation/Vector3F.h"
#include "engine/scene/Action.h"

#include <cstdint>

namespace engine
{

// Moves the node by delta; moves made by other code while it runs shift the rest of the path.
class MoveBy : public ActionInterval
{
public:
  static MoveBy* make3D(float duration, const Vector3F& delta);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

  const Vector3F& readDelta() const { return delta; }

protected:
  MoveBy() = default;

  Vector3F delta;
  Vector3F start;
  // The position this action set last.
  Vector3F previous;
};

// Moves the node to a position; a two-dimensional end also carries the node's z to 0.
class MoveTo : public MoveBy
{
public:
  static MoveTo* make(float duration, const Vector2F& position);
  static MoveTo* make3D(float duration, const Vector3F& position);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;

private:
  MoveTo() = default;

  Vector3F end;
};

// Turns both rotation-skew angles to a destination the short way round from the start brought
// within one turn.
class RotateTo : public ActionInterval
{
public:
  static RotateTo* make(float duration, float angle);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

private:
  RotateTo() = default;

  float destinationX = 0.0f;
  float destinationY = 0.0f;
  float startX = 0.0f;
  float startY = 0.0f;
  float changeX = 0.0f;
  float changeY = 0.0f;
};

// Turns the rotation-skew angles by a number of degrees.
class RotateBy : public ActionInterval
{
public:
  static RotateBy* make(float duration, float angle);
  static RotateBy* makeXY(float duration, float angleX, float angleY);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

private:
  RotateBy() = default;

  float deltaX = 0.0f;
  float deltaY = 0.0f;
  float startX = 0.0f;
  float startY = 0.0f;
};

// Scales the node to (x, y), and its z scale to 1.
class ScaleTo : public ActionInterval
{
public:
  static ScaleTo* make(float duration, float scaleX, float scaleY);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

private:
  ScaleTo() = default;

  float startX = 0.0f;
  float startY = 0.0f;
  float startZ = 0.0f;
  float endX = 0.0f;
  float endY = 0.0f;
  float endZ = 0.0f;
  float changeX = 0.0f;
  float changeY = 0.0f;
  float changeZ = 0.0f;
};

// Fades the node's opacity to a level.
class FadeTo : public ActionInterval
{
public:
  static FadeTo* make(float duration, std::uint8_t opacity);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

private:
  FadeTo() = default;

  std::uint8_t toOpacity = 0;
  std::uint8_t fromOpacity = 0;
};

// Tints the node's colour to a colour.
class TintTo : public ActionInterval
{
public:
  static TintTo* make(float duration, std::uint8_t red, std::uint8_t green, std::uint8_t blue);

  Action* makeCopy() const override;
  Action* makeReversed() const override;
  void startWithTarget(Node* target) override;
  void applyProgress(float progress) override;

private:
  TintTo() = default;

  ByteRGB toColour;
  ByteRGB fromColour;
};

// The 8-bit level at progress between from and to, truncated toward zero; progress outside 0..1
// is held to 0..255 rather than wrapped into its low eight bits.
std::uint8_t levelAt(std::uint8_t from, std::uint8_t to, float progress);

} // namespace engine
