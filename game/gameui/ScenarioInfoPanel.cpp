#include "game/gameui/ScenarioInfoPanel.h"

#include "engine/widgets/Widget.h"
#include "game/menuui/ControlLookup.h"

namespace gameui
{

namespace
{

engine::ui::Widget* retainedWidget(engine::Node* root, const char* name)
{
  auto* widget = dynamic_cast<engine::ui::Widget*>(menuui::findTextByName(root, name));
  if (widget != nullptr)
  {
    widget->addReference();
  }
  return widget;
}

} // namespace

ScenarioInfoPanel::ScenarioInfoPanel(engine::Node* overlayRoot)
    : generalPanel_(retainedWidget(overlayRoot, "panelGeneral")),
      victoryPointsPanel_(retainedWidget(overlayRoot, "panelVictoryPoints"))
{
}

ScenarioInfoPanel::~ScenarioInfoPanel()
{
  for (engine::ui::Widget* panel : {generalPanel_, victoryPointsPanel_})
  {
    if (panel != nullptr)
    {
      panel->dropReference();
    }
  }
}

bool ScenarioInfoPanel::isVictoryPointsPanel(const engine::Node* node) const
{
  return node != nullptr && node == victoryPointsPanel_;
}

float ScenarioInfoPanel::lowerEdge() const
{
  if (victoryPointsPanel_ != nullptr && victoryPointsPanel_->readVisibility())
  {
    return victoryPointsPanel_->bottomEdge();
  }
  if (generalPanel_ != nullptr)
  {
    return generalPanel_->bottomEdge();
  }
  return 0.0f;
}

} // namespace gameui
