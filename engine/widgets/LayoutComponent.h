// Keeps a node's position and size tied to its parent's size: anchored to edges with margins, placed
// and sized by percentages of the parent, or stretched between two margins. Found on its owner by
// the fixed name "__ui_layout".
#pragma once

#include "engine/foundation/Vector2F.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace engine
{
class Node;
}

namespace engine::ui
{

class LayoutComponent : public Component
{
public:
  static constexpr const char* componentName = "__ui_layout";

  enum class HorizontalEdge : std::int32_t
  {
    None = 0,
    Left = 1,
    Right = 2,
    Both = 3,
  };
  enum class VerticalEdge : std::int32_t
  {
    None = 0,
    Bottom = 1,
    Top = 2,
    Both = 3,
  };

  LayoutComponent();
  ~LayoutComponent() override = default;

  // The node's component of that name, made and attached when missing; null when it cannot be made.
  static LayoutComponent* bindToNode(Node* node);

  void assignHorizontalEdge(HorizontalEdge edge);
  HorizontalEdge horizontalEdge() const { return horizontal; }
  void assignVerticalEdge(VerticalEdge edge);
  VerticalEdge verticalEdge() const { return vertical; }
  void assignLeftMargin(float value) { leftMargin = value; }
  float readLeftMargin() const { return leftMargin; }
  void assignRightMargin(float value) { rightMargin = value; }
  float readRightMargin() const { return rightMargin; }
  void assignTopMargin(float value) { topMargin = value; }
  float readTopMargin() const { return topMargin; }
  void assignBottomMargin(float value) { bottomMargin = value; }
  float readBottomMargin() const { return bottomMargin; }

  void enablePositionPercentX(bool on);
  bool isPositionPercentXEnabled() const { return positionPercentXEnabled; }
  float positionPercentX() const { return positionPercentXValue; }
  void assignPositionPercentX(float value);
  void enablePositionPercentY(bool on);
  bool isPositionPercentYEnabled() const { return positionPercentYEnabled; }
  float positionPercentY() const { return positionPercentYValue; }
  void assignPositionPercentY(float value);

  void enablePercentWidth(bool on);
  bool isPercentWidthEnabled() const { return percentWidthEnabled; }
  void enablePercentHeight(bool on);
  bool isPercentHeightEnabled() const { return percentHeightEnabled; }
  void enableStretchWidth(bool on);
  bool isStretchWidthEnabled() const { return stretchWidth; }
  void enableStretchHeight(bool on);
  bool isStretchHeightEnabled() const { return stretchHeight; }
  void assignPercentWidth(float value);
  float percentWidth() const { return percentWidthValue; }
  void assignPercentHeight(float value);
  float percentHeight() const { return percentHeightValue; }
  // Sets both percent switches and leaves the stretch switches alone.
  void enablePercentSize(bool on);
  void assignPercentSize(const Vector2F& value);

  void reapplyLayout();

private:
  void refreshHorizontalMargins();
  void refreshVerticalMargins();

  HorizontalEdge horizontal = HorizontalEdge::None;
  VerticalEdge vertical = VerticalEdge::None;
  float leftMargin = 0.0f;
  float rightMargin = 0.0f;
  float bottomMargin = 0.0f;
  float topMargin = 0.0f;
  bool positionPercentXEnabled = false;
  float positionPercentXValue = 0.0f;
  bool positionPercentYEnabled = false;
  float positionPercentYValue = 0.0f;
  bool stretchWidth = false;
  bool stretchHeight = false;
  float percentWidthValue = 0.0f;
  bool percentWidthEnabled = false;
  float percentHeightValue = 0.0f;
  bool percentHeightEnabled = false;
};

} // namespace engine::ui
