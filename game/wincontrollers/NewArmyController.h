// The controller of the window "new-army": the start of a custom army. The player picks an era, a
// nation of that era and a points limit, then one of the mod's army templates for that nation and
// era, which opens the army editor.
#pragma once

#include "game/menuui/TextListSelection.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace armies
{
class ArmySpec;
class ArmySpecList;
} // namespace armies
namespace engine::ui
{
class Button;
class ImageView;
class ScrollView;
class Text;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace staticmodel
{
class Mod;
class SideSpec;
} // namespace staticmodel

namespace wincontrollers
{

class NewArmyController : public WindowController
{
public:
  NewArmyController(engine::Node* root, armies::ArmySpecList& specs, menuui::WindowManager& windows,
                    const staticmodel::Mod& mod);
  ~NewArmyController() override;

  void updateNationList();
  void updateSpecsList();
  void selectPoints(std::int32_t index);
  void selectEra(std::int32_t index);
  void selectNation(std::int32_t index);
  // Opens the army editor for the template at the index.
  void chooseSpec(std::size_t index);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over one of the lists, a few of its rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  // What the window shows, for the army editor and tests.
  const std::vector<const armies::ArmySpec*>& listedSpecs() const { return specs; }
  const std::vector<const staticmodel::SideSpec*>& listedNations() const { return nations; }
  const std::vector<engine::ui::Text*>& pointsLabels() const { return pointsRows; }
  std::int32_t selectedPointsRow() const { return selectedPoints; }
  std::int32_t selectedEraRow() const { return selectedEra; }
  const staticmodel::SideSpec* nation() const { return selectedNation; }
  // The points limit of the selected points row; 0 when none is selected.
  std::int32_t pointsLimit() const;
  // The template and limit of the last army template button pressed (null before any).
  const armies::ArmySpec* chosenSpec() const { return chosen; }
  std::int32_t chosenPointsLimit() const { return chosenPoints; }

private:
  void buildPointsList(const staticmodel::Mod& mod);
  void buildEraList();
  void placePointsHighlight();
  void placeEraHighlight();

  engine::Node* root;
  armies::ArmySpecList& armySpecs;
  menuui::WindowManager& windows;
  menuui::TextListSelection nationList;
  std::vector<const staticmodel::SideSpec*> nations;
  const staticmodel::SideSpec* selectedNation = nullptr;
  std::map<std::string, std::vector<const staticmodel::SideSpec*>> nationsByEra;
  std::vector<std::string> eras;
  std::vector<engine::ui::Text*> eraRows;
  float eraRowHeight = 0.0f;
  float eraTop = 0.0f;
  std::int32_t selectedEra = 0;
  std::vector<engine::ui::Text*> pointsRows;
  float pointsRowHeight = 0.0f;
  float pointsTop = 0.0f;
  std::int32_t selectedPoints = 0;
  std::vector<engine::ui::Button*> armyButtons;
  float firstButtonY = 0.0f;
  bool buttonsLookedUp = false;
  std::vector<const armies::ArmySpec*> specs;
  engine::ui::ImageView* eraHighlight = nullptr;
  engine::ui::ImageView* pointsHighlight = nullptr;
  engine::ui::ScrollView* mainScrollView = nullptr;
  engine::ui::ScrollView* pointsScrollView = nullptr;
  engine::ui::ScrollView* eraScrollView = nullptr;
  engine::ui::Button* selectArmyButton = nullptr;
  const armies::ArmySpec* chosen = nullptr;
  std::int32_t chosenPoints = 0;
};

} // namespace wincontrollers
