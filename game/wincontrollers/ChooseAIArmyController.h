// The controller of the window "choose-ai-army": after the player picks one of their armies, a list
// of nations and, for the chosen nation, the army templates of the player's army's era; choosing one
// opens the army-builder scenario choice with both armies.
#pragma once

#include "engine/widgets/Widget.h"
#include "game/wincontrollers/WindowController.h"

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
class Layout;
class ScrollView;
class Text;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}

namespace wincontrollers
{

class ChooseAIArmyController : public WindowController
{
public:
  ChooseAIArmyController(engine::Node* root, armies::ArmySpecList& specs, menuui::WindowManager& windows);

  // The player's army, whose era filters the templates listed; called right after the window opens.
  void setPlayerArmy(const std::string& name);
  void updateSpecsList();
  void selectNation(std::int32_t index);
  void chooseSpec(std::size_t index);

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over one of the lists, a few of its rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  const std::vector<const armies::ArmySpec*>& listedSpecs() const { return listed; }
  const std::string& eraFilter() const { return era; }

private:
  void placeNationHighlight();

  armies::ArmySpecList& armySpecs;
  menuui::WindowManager& windowManager;
  engine::Node* root;
  engine::ui::ScrollView* specsView = nullptr;
  engine::ui::ScrollView* nationView = nullptr;
  engine::ui::ImageView* nationHighlight = nullptr;
  std::vector<engine::ui::Text*> rowNames;
  std::vector<engine::ui::Button*> rowButtons;
  std::vector<engine::ui::Layout*> rowPanels;
  std::string playerArmy;
  std::vector<engine::ui::Text*> nationRows;
  std::int32_t selectedNation = -1;
  float firstNationY = 0.0f;
  float nationRowHeight = 0.0f;
  std::string era;
  std::vector<const armies::ArmySpec*> listed;
  bool templateFound = false;
};

} // namespace wincontrollers
