// The controller of the window "choose-campaign": the campaigns on one screen, six to a page, each on
// a numbered list button. A campaign's uid is its number: page p shows on button k the campaign whose
// uid is p * 6 + k. Choosing one shows its title, description and factions; playing it resumes it
// from its army history when one was kept, else starts it with the force chooser.
#pragma once

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <string>
#include <vector>

namespace armies
{
class ArmySession;
}
namespace components
{
class BlueprintManager;
}
namespace engine::ui
{
class Button;
class ImageView;
class Text;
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
class Campaign;
class CampaignList;
} // namespace staticmodel

namespace wincontrollers
{

class SingleWindowChooseCampaignController : public WindowController
{
public:
  // Registers "selectCampaign" and "playCampaign" (and the paging commands with eight campaigns or
  // more), captions the first page and selects the first campaign that has a button.
  SingleWindowChooseCampaignController(engine::Node* root, scripting::CommandManager& commands,
                                       menuui::WindowManager& windows,
                                       const staticmodel::CampaignList& campaigns,
                                       armies::ArmySession& armySession,
                                       components::BlueprintManager& blueprints);
  ~SingleWindowChooseCampaignController() override;

  engine::Node* rootNode() override { return root; }

  // The list button's number, "1" to "6", on the current page.
  void selectCampaign(const std::string& button);
  void playCampaign();
  void showNextPage();
  void showPreviousPage();

  const staticmodel::Campaign* selectedCampaign() const { return selected; }
  std::int32_t currentPage() const { return page; }

private:
  // The campaign whose uid is the number, or null.
  const staticmodel::Campaign* campaignNumbered(std::int64_t number) const;
  // Shows list button k (1 to 6) captioned with the campaign's title, or hides it for null.
  void showOnButton(std::size_t k, const staticmodel::Campaign* campaign);

  engine::Node* root;
  scripting::CommandManager& commands;
  menuui::WindowManager& windows;
  const staticmodel::CampaignList& campaigns;
  engine::ui::Text* textCampaignTitle = nullptr;
  engine::ui::Text* textCampaignDesc = nullptr;
  engine::ui::Text* textFactionFriendly = nullptr;
  engine::ui::Text* textFactionEnemy = nullptr;
  engine::ui::ImageView* panelPlayerSide = nullptr;
  engine::ui::ImageView* panelEnemySide = nullptr;
  const staticmodel::Campaign* selected = nullptr;
  armies::ArmySession& armySession;
  components::BlueprintManager& blueprints;
  std::int32_t page = 0;
  // "btnCampaign1" to "btnCampaign6", null where the window has none.
  std::vector<engine::ui::Button*> listButtons;
};

} // namespace wincontrollers
