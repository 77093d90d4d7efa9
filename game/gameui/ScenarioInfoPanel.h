#pragma once
// The overlay's scenario information panel, as far as the overlay's layout needs it: its general panel
// ("panelGeneral") and its victory-points panel ("panelVictoryPoints"), and where the lower of the two
// ends, so that the panels below it can follow it.

namespace engine
{
class Node;
namespace ui
{
class Widget;
}
} // namespace engine

namespace gameui
{

class ScenarioInfoPanel
{
public:
  // Finds the two panels under the overlay's root; either may be missing. The panels are kept alive
  // while the panel is bound to them.
  explicit ScenarioInfoPanel(engine::Node* overlayRoot);
  ~ScenarioInfoPanel();
  ScenarioInfoPanel(const ScenarioInfoPanel&) = delete;
  ScenarioInfoPanel& operator=(const ScenarioInfoPanel&) = delete;

  // Whether the node is the victory-points panel; false for null.
  bool isVictoryPointsPanel(const engine::Node* node) const;
  // The lower edge of the victory-points panel while it exists and shows, else of the general panel
  // when it exists, else 0.
  float lowerEdge() const;

private:
  engine::ui::Widget* generalPanel_ = nullptr;
  engine::ui::Widget* victoryPointsPanel_ = nullptr;
};

} // namespace gameui
