#pragma once
// The panel through which a side places its forces: in the set-up stage before the first turn and
// when reinforcements arrive. It lists the side's deployable units grouped by blueprint (picture,
// name, number, cost), marks where a touched row's units stand (set-up) or selects the next one to
// bring on (reinforcements), and ends the set-up stage once every unit that must deploy is on the
// map. Units are placed by Deployment orders given on the map; the view only lists, marks, selects
// and closes the stage.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Ref;
namespace ui
{
class Button;
class ListView;
class Layout;
class Text;
class Widget;
} // namespace ui
} // namespace engine
namespace logic
{
class PositionInfo;
}
namespace scripting
{
class EventManager;
}
namespace state
{
class EntityManager;
}

namespace gameui
{

class FogOfWar;
class HexHighlight;
class InGameUI;

class DeploymentView
{
public:
  // Subscribes to Deployment and StartTurn, each of which rebuilds the list.
  DeploymentView(state::EntityManager& entities, scripting::EventManager& events,
                 logic::PositionInfo& positions, FogOfWar* fog, HexHighlight* highlight, uint32_t viewSide,
                 std::string previewFolder);
  ~DeploymentView();
  DeploymentView(const DeploymentView&) = delete;
  DeploymentView& operator=(const DeploymentView&) = delete;

  // Binds the window's controls found under the list's top-most ancestor; a missing row template or
  // button leaves the view unbound.
  void attachToWindow(engine::ui::ListView* list, InGameUI* ui);
  // Forgets the controls, rows, screen, fog and highlight.
  void detach();
  void showForSide(int32_t side);
  // With nothing selected (-1) the panel and the reinforcement button hide.
  void onSelectionChanged(int64_t entity);
  bool canEndDeployment() const;
  void endDeployment();
  void toggleReinforcementList();
  void rebuildList();
  void setPanelVisible(bool visible);
  // The lowest edge of the panel and of its buttons that show.
  float panelBottom() const;
  bool isPanelVisible() const;
  static void addRequiredSpriteSheets(std::set<std::string>& sheets);
  void onRowTouched(engine::Ref* sender, int32_t kind);
  void highlightRowHexes();

  int32_t deployingSide() const { return deployingSide_; }
  int64_t chosenRow() const { return chosenRow_; }
  const std::vector<std::vector<uint32_t>>& rowUnits() const { return rowUnits_; }
  const std::vector<std::vector<uint32_t>>& rowOffMapUnits() const { return rowOffMapUnits_; }
  engine::ui::ListView* list() const { return list_; }
  engine::ui::Widget* panel() const { return panel_; }
  engine::ui::Button* endButton() const { return endButton_; }
  engine::ui::Button* reinforcementButton() const { return reinforcementButton_; }

private:
  struct Group
  {
    std::string blueprint;
    std::vector<uint32_t> units;
    std::vector<uint32_t> offMapUnits;
    // The unit the group's leader rides with, state::NO_ENTITY for none.
    uint32_t carrier = 0xFFFFFFFFu;
  };
  std::vector<Group> collectDeployableGroups() const;
  void unbindControls();
  // The must-deploy units that stand on no hex.
  std::size_t unitsStillToDeploy() const;
  // A refused end of the set-up says on the battle's message panel what is missing.
  void sayWhyDeploymentGoesOn();
  void fillRow(engine::ui::Widget& row, const Group& group, bool setUp);
  // The panel as the window lays it out, kept while the view is bound: the panel is drawn only as tall
  // as its rows (up to the list's height in the window) and given back its own shape when unbound.
  struct PanelShape
  {
    bool known = false;
    float height = 0.0f;
    float listHeight = 0.0f;
    float listY = 0.0f;
    // Room between the panel's edge and its rows.
    float padding = 0.0f;
    // How far below its parent's top the panel and the end button begin.
    float panelDepth = 0.0f;
    float endButtonDepth = 0.0f;
  };
  void captureShape();
  void restoreShape();
  void fitPanelToRows();
  void shapePanel(float listHeight);

  state::EntityManager& entities_;
  scripting::EventManager& events_;
  logic::PositionInfo& positions_;
  FogOfWar* fog_;
  HexHighlight* highlight_;
  engine::ui::ListView* list_ = nullptr;
  engine::ui::Widget* panel_ = nullptr;
  engine::ui::Layout* rowTemplate_ = nullptr;
  engine::ui::Button* endButton_ = nullptr;
  engine::ui::Button* reinforcementButton_ = nullptr;
  engine::ui::Widget* messagePanel_ = nullptr;
  engine::ui::Text* messageText_ = nullptr;
  InGameUI* ui_ = nullptr;
  int32_t deployingSide_ = -1;
  std::vector<std::vector<uint32_t>> rowUnits_;
  std::vector<std::vector<uint32_t>> rowOffMapUnits_;
  int64_t chosenRow_ = -1;
  bool panelShown_ = false;
  uint32_t viewSide_;
  std::string previewFolder_;
  PanelShape shape_;
  // The size the window file sets the rows' names in, 0 while unbound.
  float nameFontSize_ = 0.0f;
};

} // namespace gameui
