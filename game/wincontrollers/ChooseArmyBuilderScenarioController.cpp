/*
 * Shows the scenario types as selectable rows and passes the confirmed one, with both army names,
 * to the map window. The constructor builds the titles from the types in order, so a single index
 * serves rows and types alike. setArmies must be called before confirmScenarioChoice, which hands
 * over whatever names are stored at that moment.
 */
#include "game/wincontrollers/ChooseArmyBuilderScenarioController.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmyBuilderScenarioList.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/wincontrollers/ChooseMapController.h"

namespace wincontrollers
{

namespace
{
constexpr const char* kChooseScenarioTypeOwner = "ChooseArmyBuilderScenario";
}

ChooseArmyBuilderScenarioController::ChooseArmyBuilderScenarioController(
    engine::Node* root, armies::ArmyBuilderScenarioList& scenarios, components::BlueprintManager& blueprints,
    const staticmodel::CampaignList& campaigns, scripting::CommandManager& commands,
    menuui::WindowManager& windows)
    : root(root), blueprints(blueprints), campaigns(campaigns), commands(commands), windows(windows)
{
  highlight = menuui::requireImageView(root, "selectedBackground", kChooseScenarioTypeOwner);
  // Returning here leaves rows and types empty and the command unregistered, so selectType never
  // reaches the highlight with a null pointer.
  if (highlight == nullptr)
  {
    return;
  }
  // These pointers are read again on selection and confirmation, so the types must stay alive as
  // long as this controller uses them.
  scenarios.scenarioTypes(types);
  list = menuui::requireScrollView(root, "listScenario", kChooseScenarioTypeOwner);
  description = menuui::requireText(root, "lblDesc", kChooseScenarioTypeOwner);
  engine::ui::Layout* entry =
      list != nullptr ? menuui::requireLayout(list, "entry0", kChooseScenarioTypeOwner) : nullptr;
  std::vector<std::string> titles;
  for (const armies::ArmyBuilderScenarioType* type : types)
  {
    titles.push_back(type->title);
  }
  if (entry != nullptr)
  {
    rowHeight = entry->readContentExtent().height;
    rows = menuui::fillTemplateRows(list, entry, titles, "lblTitle",
                                    [this](std::size_t i) { selectType(static_cast<std::int32_t>(i)); });
    menuui::showRowScrolling(list, rowHeight);
  }
  // Runs after the rows are filled, as selectType ignores an index without a row. If no rows were
  // made, selectedIndex still holds its initial 0, so confirming takes the first type when there
  // is one.
  selectType(0);
  commands.registerCommand(
      "confirmScenarioChoice", [this] { confirmScenarioChoice(); }, "", this);
}

ChooseArmyBuilderScenarioController::~ChooseArmyBuilderScenarioController()
{
  // The command's callback captures this, so it must be gone before the object is.
  commands.removeOwner(this);
}

void ChooseArmyBuilderScenarioController::setArmies(const std::string& playerArmy, const std::string& aiArmy)
{
  playerArmyName = playerArmy;
  aiArmyName = aiArmy;
}

void ChooseArmyBuilderScenarioController::selectType(std::int32_t index)
{
  // The list is tested as well because its width sizes the highlight below.
  if (index < 0 || static_cast<std::size_t>(index) >= rows.size() || list == nullptr)
  {
    return;
  }
  selectedIndex = index;
  menuui::placeRowHighlight(highlight, rows[static_cast<std::size_t>(index)], list->readContentExtent().width,
                            rowHeight);
  if (description != nullptr)
  {
    description->replaceText(types[static_cast<std::size_t>(index)]->description);
  }
}

void ChooseArmyBuilderScenarioController::confirmScenarioChoice()
{
  // With no types, the initial index 0 fails this test and nothing opens.
  if (selectedIndex < 0 || static_cast<std::size_t>(selectedIndex) >= types.size())
  {
    return;
  }
  // Opening the map choice may retire windows: what it needs is taken first.
  const std::string player = playerArmyName;
  const std::string ai = aiArmyName;
  // The type is passed on as its dir string, copied while this controller still exists.
  const std::string type = types[static_cast<std::size_t>(selectedIndex)]->dir;
  menuui::WindowManager& manager = windows;
  manager.showWindow("choose-map");
  // The names are delivered only if the map window opened with the expected controller.
  if (auto* maps = dynamic_cast<ChooseMapController*>(manager.findController("choose-map")))
  {
    maps->setup(player, ai, type);
  }
}

bool ChooseArmyBuilderScenarioController::onScroll(const engine::Vector2F& location,
                                                   const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(list, location, delta, menuui::WheelHitTest::HorizontalOnly);
}

bool ChooseArmyBuilderScenarioController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(list, location, notches, menuui::WheelHitTest::HorizontalOnly);
}

} // namespace wincontrollers
