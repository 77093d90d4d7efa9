// The controller of the window "choose-map": the maps the installed data packs offer for one
// army-builder scenario type, each with its title, size and preview; confirming one starts the battle
// with both chosen armies, the computer at Standard.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace armies
{
class ArmySession;
}
namespace art
{
class Frames;
}
namespace components
{
class BlueprintManager;
}
namespace core
{
class Session;
}
namespace engine
{
class Sprite;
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
namespace state
{
struct StartSetup;
}
namespace staticmodel
{
class CampaignList;
class DataPackList;
class ScenarioDetails;
} // namespace staticmodel

namespace wincontrollers
{

// Who plays which side of an army-builder map: the player the side of their army's nation (when the map
// has it, else the side the map gives the player), the computer every other side at Standard.
state::StartSetup armyBuilderSetup(const staticmodel::ScenarioDetails& details,
                                   const std::string& playerNation);

class ChooseMapController : public WindowController
{
public:
  struct Services
  {
    const staticmodel::DataPackList& dataPacks;
    components::BlueprintManager& blueprints;
    const staticmodel::CampaignList& campaigns;
    armies::ArmySession& armySession;
    core::Session& session;
    // The display's frames: the preview's scale (null: unscaled).
    const art::Frames* frames = nullptr;
  };
  ChooseMapController(engine::Node* root, scripting::CommandManager& commands, menuui::WindowManager& windows,
                      const Services& services);
  ~ChooseMapController() override;

  // Fills the window for the two armies and the scenario type's folder name; once per opening.
  void setup(const std::string& playerArmy, const std::string& aiArmy, const std::string& scenarioType);
  // Shows the map at the index; an index outside the list changes nothing.
  void selectMap(std::int32_t index);
  void confirmMapChoice();

  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Over the list's column: a few of its rows a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;
  engine::Node* rootNode() override { return root; }

  const std::vector<std::string>& listedMaps() const { return maps; }
  std::int32_t selectedMap() const { return selectedIndex; }

private:
  // The selected map's folder (ending in "/"), empty when its pack is not installed.
  std::string selectedFolder() const;
  void refresh();
  void showPreview(const std::string& folder, const std::string& worldFolder);

  engine::Node* root;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  Services services;
  std::string playerArmyName;
  std::string aiArmyName;
  std::string scenarioType;
  std::vector<std::string> maps;
  engine::ui::ImageView* highlight = nullptr;
  engine::ui::ScrollView* list = nullptr;
  engine::ui::Text* description = nullptr;
  engine::ui::Text* size = nullptr;
  engine::Sprite* preview = nullptr;
  std::vector<engine::ui::Widget*> rows;
  float rowHeight = 0.0f;
  std::int32_t selectedIndex = 0;
  bool registered = false;
};

} // namespace wincontrollers
