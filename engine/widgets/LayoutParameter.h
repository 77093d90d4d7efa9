// The placement data a child widget carries for its container's layout manager: a margin, and either
// a gravity (linear layouts) or an alignment against the parent or a named sibling (relative layouts).
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

struct LayoutMargin
{
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;

  constexpr LayoutMargin() = default;
  constexpr LayoutMargin(float leftValue, float topValue, float rightValue, float bottomValue)
      : left(leftValue), top(topValue), right(rightValue), bottom(bottomValue)
  {
  }
  static constexpr LayoutMargin zero() { return LayoutMargin(); }
  bool operator==(const LayoutMargin&) const = default;
};

class LayoutParameter : public Ref
{
public:
  enum class Kind : std::int32_t
  {
    None = 0,
    Linear = 1,
    Relative = 2,
  };

  ~LayoutParameter() override = default;

  virtual LayoutParameter* makeBlankCopy() = 0;
  virtual void copyFrom(LayoutParameter* model);

  // A new parameter of the same kind with this one's values; owed to the release pool.
  LayoutParameter* duplicate();
  void assignMargin(const LayoutMargin& value) { marginValue = value; }
  const LayoutMargin& margin() const { return marginValue; }
  Kind kind() const { return kindValue; }

protected:
  explicit LayoutParameter(Kind kind) : kindValue(kind) {}

private:
  LayoutMargin marginValue;
  Kind kindValue;
};

class LinearLayoutParameter : public LayoutParameter
{
public:
  enum class Gravity : std::int32_t
  {
    None = 0,
    Left = 1,
    Top = 2,
    Right = 3,
    Bottom = 4,
    MiddleVertical = 5,
    MiddleHorizontal = 6,
  };

  LinearLayoutParameter() : LayoutParameter(Kind::Linear) {}

  // Null when allocation fails; otherwise owed to the release pool.
  static LinearLayoutParameter* make();

  LayoutParameter* makeBlankCopy() override { return make(); }
  void copyFrom(LayoutParameter* model) override;

  void assignGravity(Gravity value) { gravityValue = value; }
  Gravity gravity() const { return gravityValue; }

private:
  Gravity gravityValue = Gravity::None;
};

class RelativeLayoutParameter : public LayoutParameter
{
public:
  enum class Align : std::int32_t
  {
    None = 0,
    ParentTopLeft = 1,
    ParentTopCentre = 2,
    ParentTopRight = 3,
    ParentLeftMiddle = 4,
    ParentCentre = 5,
    ParentRightMiddle = 6,
    ParentBottomLeft = 7,
    ParentBottomCentre = 8,
    ParentBottomRight = 9,
    AboveLeftAligned = 10,
    AboveCentred = 11,
    AboveRightAligned = 12,
    LeftOfTopAligned = 13,
    LeftOfCentred = 14,
    LeftOfBottomAligned = 15,
    RightOfTopAligned = 16,
    RightOfCentred = 17,
    RightOfBottomAligned = 18,
    BelowLeftAligned = 19,
    BelowCentred = 20,
    BelowRightAligned = 21,
  };

  RelativeLayoutParameter() : LayoutParameter(Kind::Relative) {}

  // Null when allocation fails; otherwise owed to the release pool.
  static RelativeLayoutParameter* make();

  LayoutParameter* makeBlankCopy() override { return make(); }
  void copyFrom(LayoutParameter* model) override;

  void assignAlign(Align value) { alignValue = value; }
  Align align() const { return alignValue; }
  void assignRelativeToName(const std::string& value) { relativeToNameValue = value; }
  const std::string& relativeToName() const { return relativeToNameValue; }
  void assignRelativeName(const std::string& value) { relativeNameValue = value; }
  const std::string& relativeName() const { return relativeNameValue; }
  void assignPlaced(bool on) { placed = on; }
  bool isPlaced() const { return placed; }

private:
  Align alignValue = Align::None;
  std::string relativeToNameValue;
  std::string relativeNameValue;
  bool placed = false;
};

// What a layout manager asks of a child: its current parameter.
class LayoutParameterProtocol
{
public:
  virtual ~LayoutParameterProtocol() = default;
  virtual LayoutParameter* readLayoutParameter() const = 0;
};

} // namespace engine::ui
