// The controller of the window "choose-army-builder-scenario": after both armies of an army-builder
// battle are chosen, the kinds of army-builder scenario are listed with their descriptions; confirming
// one opens the map choice for it.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace armies
{
class ArmyBuilderScenarioList;
struct ArmyBuilderScenarioType;
} // namespace armies
namespace components
{
class BlueprintManager;
}
namespace engine::ui
{
class ImageView;
class ScrollView;
class Text;
class Widget;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class CampaignList;
}

namespace wincontrollers
{

class ChooseArmyBuilderScenarioController : public WindowController
{
public:
  // Lists the scenario types and registers "confirmScenarioChoice"; a window without
  // "selectedBackground" stays inert.
  ChooseArmyBuilderScenarioController(engine::Node* root, armies::ArmyBuilderScenarioList& scenarios,
                                      components::BlueprintManager& blueprints,
                                      const staticmodel::CampaignList& campaigns,
                                      scripting::CommandManager& commands, menuui::WindowManager& windows);
  ~ChooseArmyBuilderScenarioController() override;

  // The player's saved army and the computer's army template, handed on to the map choice.
  void setArmies(const std::string& playerArmy, const std::string& aiArmy);
  // Shows the type at the index; an index outside the list changes nothing.
  void selectType(std::int32_t index);
  void confirmScenarioChoice();

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over the list's column: a few of its rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  std::int32_t selectedType() const { return selectedIndex; }
  const std::string& playerArmy() const { return playerArmyName; }
  const std::string& aiArmy() const { return aiArmyName; }

private:
  engine::Node* root;
  components::BlueprintManager& blueprints;
  const staticmodel::CampaignList& campaigns;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  std::string playerArmyName;
  std::string aiArmyName;
  std::vector<const armies::ArmyBuilderScenarioType*> types;
  engine::ui::ScrollView* list = nullptr;
  engine::ui::ImageView* highlight = nullptr;
  engine::ui::Text* description = nullptr;
  std::vector<engine::ui::Widget*> rows;
  float rowHeight = 0.0f;
  std::int32_t selectedIndex = 0;
};

} // namespace wincontrollers
