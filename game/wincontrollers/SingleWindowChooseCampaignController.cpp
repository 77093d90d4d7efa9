/*
 * Turns a list button's number and the current page into a campaign uid, shows that campaign, and
 * keeps it as the selection that playing starts from. The constructor gathers the widgets before
 * it captions the page and makes the first selection, since both steps use them. Paging changes
 * the page number first, then the captions, then selects button 1 again, because selecting reads
 * the page. Playing may open windows that end this controller, so it works from local copies.
 */
#include "game/wincontrollers/SingleWindowChooseCampaignController.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmyHistory.h"
#include "game/armies/ArmySession.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/ChooseForceController.h"

#include <fmt/format.h>

#include <cctype>

namespace wincontrollers
{

namespace
{

// The uid sums further down write this 6 out as a literal, so the two must change together.
constexpr std::size_t kPageSize = 6;
// With fewer campaigns the first page and its one spare button hold them all.
constexpr std::size_t kPagingFrom = 8;

// The decimal number of a button argument; false for anything but 1 to 4 digits.
bool buttonNumber(const std::string& text, std::int64_t& number)
{
  // Four digits cap the number at 9999, so neither the sum below nor the page offset added later
  // can overflow.
  if (text.empty() || text.size() > 4)
  {
    return false;
  }
  number = 0;
  for (char c : text)
  {
    // The cast matters because isdigit is undefined for a negative char, which a non-ASCII byte
    // can be.
    if (std::isdigit(static_cast<unsigned char>(c)) == 0)
    {
      return false;
    }
    number = number * 10 + (c - '0');
  }
  return true;
}

} // namespace

SingleWindowChooseCampaignController::SingleWindowChooseCampaignController(
    engine::Node* root, scripting::CommandManager& commands, menuui::WindowManager& windows,
    const staticmodel::CampaignList& campaigns, armies::ArmySession& armySession,
    components::BlueprintManager& blueprints)
    : root(root), commands(commands), windows(windows), campaigns(campaigns), armySession(armySession),
      blueprints(blueprints)
{
  commands.registerCommandS(
      "selectCampaign", [this](const std::string& button) { selectCampaign(button); }, "", this);
  commands.registerCommand(
      "playCampaign", [this] { playCampaign(); }, "", this);

  std::vector<const staticmodel::Campaign*> all;
  campaigns.appendAll(all);
  // Without paging the two commands are not registered either, and the page stays 0.
  if (all.size() < kPagingFrom)
  {
    for (const char* name : {"btnListPrev", "btnListNext"})
    {
      if (engine::ui::Button* button = menuui::findNamedButton(root, name))
      {
        button->assignVisibility(false);
      }
    }
  }
  else
  {
    commands.registerCommand(
        "nextCampaignList", [this] { showNextPage(); }, "", this);
    commands.registerCommand(
        "previousCampaignList", [this] { showPreviousPage(); }, "", this);
  }

  textCampaignTitle = menuui::findNamedText(root, "textCampaignTitle");
  textCampaignDesc = menuui::findNamedText(root, "textCampaignDesc");
  textFactionFriendly = menuui::findNamedText(root, "textFactionFriendly");
  textFactionEnemy = menuui::findNamedText(root, "textFactionEnemy");
  panelPlayerSide = menuui::findNamedImageView(root, "panelPlayerSide");
  panelEnemySide = menuui::findNamedImageView(root, "panelEnemySide");
  for (std::size_t k = 1; k <= kPageSize; ++k)
  {
    // A missing button is stored as null rather than left out, so that button k stays at index k -
    // 1.
    listButtons.push_back(menuui::findNamedButton(root, "btnCampaign" + std::to_string(k)));
  }

  // The window file cannot know the mod's campaigns: the first page is captioned as paging back to
  // it would caption it.
  for (std::size_t k = 1; k <= kPageSize; ++k)
  {
    showOnButton(k, campaignNumbered(static_cast<std::int64_t>(k)));
  }

  // The page is still 0, so a uid and a button number are the same here. The search takes the
  // first campaign in list order whose uid has a button, which need not be number 1.
  for (const staticmodel::Campaign* campaign = campaigns.first(); campaign != nullptr;
       campaign = campaigns.next(campaign))
  {
    if (menuui::findNamedButton(root, "btnCampaign" + campaign->getUid()) != nullptr)
    {
      selectCampaign(campaign->getUid());
      break;
    }
  }
}

SingleWindowChooseCampaignController::~SingleWindowChooseCampaignController()
{
  // The registered lambdas hold this pointer, so they must not outlive the controller. Removal by
  // owner covers the paging commands too, whether or not they were registered.
  commands.removeOwner(this);
}

const staticmodel::Campaign* SingleWindowChooseCampaignController::campaignNumbered(std::int64_t number) const
{
  // The uid is matched as text without leading zeros: 7 finds "7", not "07".
  return campaigns.findByUid(std::to_string(number));
}

void SingleWindowChooseCampaignController::showOnButton(std::size_t k, const staticmodel::Campaign* campaign)
{
  engine::ui::Button* button = listButtons[k - 1];
  if (button == nullptr)
  {
    return;
  }
  button->assignVisibility(campaign != nullptr);
  if (campaign != nullptr)
  {
    button->changeCaption(campaign->getTitle());
  }
}

void SingleWindowChooseCampaignController::selectCampaign(const std::string& button)
{
  std::int64_t number = 0;
  if (!buttonNumber(button, number))
  {
    logger_log(LOG_LEVEL_WARNING, "selectCampaign: '%s' is not a list button's number", button.c_str());
    // With the selection cleared, playCampaign does nothing until a valid button is chosen.
    selected = nullptr;
    return;
  }
  // On page 2, button "3" gives 3 + 2 * 6, uid "15".
  const std::string uid = std::to_string(number + static_cast<std::int64_t>(page) * 6);
  selected = campaigns.findByUid(uid);
  if (selected == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "No campaign with unique identifier '%s'", uid.c_str());
    return;
  }
  if (textCampaignTitle != nullptr)
  {
    textCampaignTitle->replaceText(selected->getTitle());
  }
  if (textCampaignDesc != nullptr)
  {
    textCampaignDesc->replaceText(selected->getDescription());
  }
  if (const staticmodel::SideSpec* side = selected->getPrimaryHumanSide();
      side != nullptr && textFactionFriendly)
  {
    textFactionFriendly->replaceText(side->displayName());
    if (panelPlayerSide != nullptr)
    {
      menuui::setImageViewImage(panelPlayerSide,
                                fmt::format("core-start-4444/panel-player-{}.png", side->code()));
    }
  }
  if (const staticmodel::SideSpec* side = selected->getPrimaryAISide(); side != nullptr && textFactionEnemy)
  {
    textFactionEnemy->replaceText(side->displayName());
    if (panelEnemySide != nullptr)
    {
      menuui::setImageViewImage(panelEnemySide,
                                fmt::format("core-start-4444/panel-enemy-{}.png", side->code()));
    }
  }
  // Reached only once a campaign was found, so a failed choice leaves the highlight alone.
  for (engine::ui::Button* list : listButtons)
  {
    if (list != nullptr)
    {
      list->assignHighlighted(false);
    }
  }
  // Looked up by the button's number, not the uid: uid 15 on page 2 lights "btnCampaign3".
  if (engine::ui::Button* chosen = menuui::findNamedButton(root, "btnCampaign" + button))
  {
    chosen->assignHighlighted(true);
  }
}

void SingleWindowChooseCampaignController::showNextPage()
{
  const staticmodel::Campaign* last = campaignNumbered(static_cast<std::int64_t>(page) * 6 + 6);
  // Moves on only from a full page with a campaign after it. With uids 1 to 12, page 1 ends at 12,
  // which has no successor, so the page stays.
  if (last == nullptr || campaigns.next(last) == nullptr)
  {
    return;
  }
  ++page;
  const staticmodel::Campaign* campaign = last;
  for (std::size_t k = 1; k <= kPageSize; ++k)
  {
    // Walks the list instead of computing uids, while selectCampaign computes them, so the list
    // must run in uid order for caption and choice to agree. Once the list ends the pointer stays
    // null and the remaining buttons are hidden: with eight campaigns, page 1 shows 7 and 8 and
    // hides four buttons.
    campaign = campaign != nullptr ? campaigns.next(campaign) : nullptr;
    showOnButton(k, campaign);
  }
  selectCampaign("1");
}

void SingleWindowChooseCampaignController::showPreviousPage()
{
  if (page == 0 || campaignNumbered(static_cast<std::int64_t>(page) * 6 + 1) == nullptr)
  {
    return;
  }
  --page;
  // The unsigned counter ends at 0, where the test fails, so it never wraps below zero.
  for (std::size_t k = kPageSize; k >= 1; --k)
  {
    showOnButton(k, campaignNumbered(static_cast<std::int64_t>(page) * 6 + static_cast<std::int64_t>(k)));
  }
  selectCampaign("1");
}

void SingleWindowChooseCampaignController::playCampaign()
{
  if (selected == nullptr)
  {
    return;
  }
  // Opening another window may retire this one: what the steps need is copied first.
  const staticmodel::Campaign* campaign = selected;
  const staticmodel::CampaignList& list = campaigns;
  armies::ArmySession& session = armySession;
  menuui::WindowManager& manager = windows;

  const std::string historyName = session.recentSaveForCampaign(*campaign);
  if (!historyName.empty() && core::campaignHistoryExists(historyName))
  {
    const armies::ArmyHistory history(core::campaignHistoryPath(historyName), blueprints);
    const std::string first = history.firstScenarioName();
    std::int32_t index = 0;
    // The history is resumed only if its first scenario belongs to this very campaign; otherwise
    // the campaign starts anew below. The index is an output the call requires and is not used
    // here.
    if (!first.empty() && list.findCampaignForScenario(first, index) == campaign)
    {
      session.setHistoryName(historyName);
      manager.showWindow(campaign->getWindow());
      // The menu can be looked up only after its window is shown. If that window has another kind
      // of controller, or none, the cast gives null and the force chooser is opened instead.
      if (auto* menu = dynamic_cast<CampaignMenuController*>(manager.findController(campaign->getWindow())))
      {
        menu->setHistoryFileName(historyName);
        return;
      }
    }
  }
  // From here on only locals are used, as this controller may be gone once the other windows
  // close.
  manager.showWindowClosingOthers("choose-campaign-force");
  if (ChooseForceController* force = manager.findChooseForceController("choose-campaign-force"))
  {
    force->setup(campaign, campaign->scenarioAt(0), "");
    return;
  }
  // Without a chooser to set up, the player is taken to the start menu.
  manager.showWindow("start-menu");
}

} // namespace wincontrollers
