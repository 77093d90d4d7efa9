/*
 * Lets the player combine a campaign's core force with one optional support force and passes both
 * on to the difficulty window. Set-up stores the campaign and scenario, fills numbered groups of
 * widgets and preselects the first support force. The selection command changes the remembered
 * index, which the confirm command uses to build the support list. The core list comes from the
 * campaign's fixed army for the first scenario and from the army history for later ones. Both
 * commands do nothing until a campaign and a scenario with optional forces are set.
 */
#include "game/wincontrollers/ChooseForceController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmyHistory.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/components/Blueprint.h"
#include "game/components/SelectableComponent.h"
#include "game/core/SavedGames.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/wincontrollers/ChooseDifficultyController.h"

#include <fmt/format.h>

namespace wincontrollers
{

namespace
{

// The width the unit pictures of a force panel are shown at.
constexpr float kForcePictureWidth = 140.0f;

// Gives null when the cache has no such frame, which the caller uses to try the parent's picture.
// The sheet with these pictures has to be loaded beforehand.
engine::SpriteFrame* forcePictureNamed(const std::string& blueprintName)
{
  return engine::SpriteFrameCache::singleton()->lookupFrameNamed("help2-unit-images/" + blueprintName +
                                                                 ".png");
}

// Lets a window layout leave out a text without the callers having to check for it.
void setTextIfPresent(engine::Node* root, const std::string& name, const std::string& value)
{
  if (engine::ui::Text* text = menuui::findNamedText(root, name))
  {
    text->replaceText(value);
  }
}

} // namespace

ChooseForceController::ChooseForceController(engine::Node* root, scripting::CommandManager& commandManager,
                                             menuui::WindowManager& windowManager,
                                             armies::FixedArmies& fixedArmies,
                                             components::BlueprintManager& blueprints, core::Config& config,
                                             scripting::Timer& timer)
    : root(root), fixedArmies(fixedArmies), commandManager(commandManager), windowManager(windowManager),
      blueprints(blueprints)
{
  (void)config;
  (void)timer;
  // These widgets are looked up once and may be null, so set-up tests each one before using it.
  campaignTitle = menuui::findNamedText(root, "textCampaignTitle");
  factionTitle = menuui::findNamedText(root, "textFactionTitle");
  campaignFaction = menuui::findNamedImageView(root, "imgCampaignFaction");
  factionFaction = menuui::findNamedImageView(root, "imgFactionFaction");
  commandManager.registerCommandU(
      "selectSupport", [this](uint32_t index) { selectSupport(index); }, "", this);
  commandManager.registerCommand(
      "confirmForcesChoice", [this] { confirmForcesChoice(); }, "", this);
}

ChooseForceController::~ChooseForceController()
{
  // Both commands capture this object; removing them by owner prevents a call into a destroyed
  // controller.
  commandManager.removeOwner(this);
}

// Zero without a scenario, so that no index passes the range checks of selecting and confirming.
uint32_t ChooseForceController::optionalForceCount() const
{
  return scenario != nullptr ? static_cast<uint32_t>(scenario->optionalForces.size()) : 0u;
}

// The campaign and scenario are kept as plain pointers and read again on confirming, so they must
// live at least that long. A null campaign leaves the widgets as they are and blocks both
// commands.
void ChooseForceController::setup(const staticmodel::Campaign* givenCampaign,
                                  const staticmodel::CampaignScenario* givenScenario,
                                  const std::string& givenHistoryName)
{
  campaign = givenCampaign;
  scenario = givenScenario;
  historyName = givenHistoryName;
  if (campaign == nullptr)
  {
    return;
  }
  if (campaignTitle != nullptr)
  {
    campaignTitle->replaceText(campaign->getTitle());
  }
  if (const staticmodel::SideSpec* side = campaign->getPrimaryHumanSide())
  {
    if (factionTitle != nullptr)
    {
      factionTitle->replaceText(side->displayName());
    }
    // The side's code selects the picture: a code "fr" would give
    // "core-start-4444/panel-player-fr.png". The same frame goes to both faction images.
    const std::string frame = fmt::format("core-start-4444/panel-player-{}.png", side->code());
    for (engine::ui::ImageView* image : {campaignFaction, factionFaction})
    {
      if (image != nullptr)
      {
        menuui::setImageViewImage(image, frame);
      }
    }
  }
  if (const armies::FixedArmy* core = fixedArmies.getFixedArmy(campaign->coreForceName()))
  {
    fillForceGroup(*core, "Core");
  }
  if (scenario != nullptr)
  {
    // A missing army keeps its index: the next force still fills its own group.
    for (std::size_t i = 0; i < scenario->optionalForces.size(); ++i)
    {
      if (const armies::FixedArmy* support = fixedArmies.getFixedArmy(scenario->optionalForces[i]))
      {
        fillForceGroup(*support, "Support" + std::to_string(i));
      }
    }
  }
  // Comes after the scenario is stored, because the selection is checked against its optional
  // forces. With none of them the call changes nothing.
  selectSupport(0);
}

// Builds widget names from the prefix and the unit's index: prefix "Support1" and index 0 give
// "panelSupport1Unit0", "imgSupport1Unit0" and "textSupport1Unit0Qty". Widgets the layout lacks
// are skipped one by one.
void ChooseForceController::fillForceGroup(const armies::FixedArmy& army, const std::string& prefix)
{
  const int32_t kinds = army.unitTypeCount();
  for (int32_t j = 0; j < kinds; ++j)
  {
    int32_t count = 0;
    // The call also fills in the count, which is shown below as a quantity such as "x3".
    const components::Blueprint* blueprint = army.unitTypeAt(j, count);
    if (blueprint == nullptr)
    {
      // Skipping keeps the numbering, so the next unit type still goes to the slot of its own
      // index.
      continue;
    }
    const std::string slot = prefix + "Unit" + std::to_string(j);
    if (engine::ui::ImageView* panel = menuui::findNamedImageView(root, "panel" + slot))
    {
      panel->assignVisibility(true);
    }
    if (engine::Sprite* sprite = menuui::findNamedSprite(root, "img" + slot))
    {
      engine::SpriteFrameCache::singleton()->loadSheet("help2-unit-images/help2-unit-images.plist");
      engine::SpriteFrame* frame = forcePictureNamed(blueprint->name());
      // A blueprint without a picture of its own borrows its parent's; the search goes one level
      // up and no further.
      if (frame == nullptr && blueprint->parent() != nullptr)
      {
        frame = forcePictureNamed(blueprint->parent()->name());
      }
      // With neither picture found the sprite is hidden, so it cannot show a unit from an earlier
      // fill.
      sprite->assignVisibility(frame != nullptr);
      if (frame != nullptr)
      {
        sprite->assignFrame(frame);
        const engine::Extent2F size = frame->untrimmedSize;
        // The test prevents a division by zero. The height follows the fixed width in proportion:
        // a 280 by 200 frame is shown at 140 by 100.
        if (size.width > 0.0f)
        {
          sprite->assignContentExtent(
              engine::Extent2F(kForcePictureWidth, size.height * kForcePictureWidth / size.width));
        }
      }
    }
    setTextIfPresent(root, "text" + slot + "Qty", "x" + std::to_string(count));
    if (const auto* selectable =
            static_cast<const components::SelectableComponent*>(blueprint->component(components::Selectable)))
    {
      setTextIfPresent(root, "text" + slot + "Name", selectable->name);
    }
  }
  // Hides the panels this army does not use and stops at the first name that is not found, so a
  // group's panels must be numbered without gaps. With two unit types and panels 0 to 4, it hides
  // 2, 3 and 4 and ends at 5.
  for (int32_t k = kinds;; ++k)
  {
    engine::ui::ImageView* panel =
        menuui::findNamedImageView(root, "panel" + prefix + "Unit" + std::to_string(k));
    if (panel == nullptr)
    {
      break;
    }
    panel->assignVisibility(false);
  }
}

void ChooseForceController::selectSupport(uint32_t index)
{
  if (campaign == nullptr || scenario == nullptr || index >= optionalForceCount())
  {
    return;
  }
  // Goes over all the buttons, not just the chosen one, so that the previous choice loses its
  // white caption and highlight.
  for (uint32_t i = 0; i < optionalForceCount(); ++i)
  {
    engine::ui::Button* button = menuui::findNamedButton(root, "btnSupport" + std::to_string(i));
    if (button == nullptr)
    {
      continue;
    }
    const bool chosen = i == index;
    button->setCaptionColor(chosen ? engine::ByteRGB(255, 255, 255) : engine::ByteRGB(142, 142, 142));
    button->assignHighlighted(chosen);
  }
  // Stored even if the chosen button is absent from the layout; confirming depends on this index,
  // not on the buttons.
  selectedSupportIndex = index;
}

void ChooseForceController::confirmForcesChoice()
{
  // Repeats the range check because the index starts at 0 even when no optional force exists, and
  // it is used to index the list below.
  if (campaign == nullptr || scenario == nullptr || selectedSupportIndex >= optionalForceCount())
  {
    return;
  }
  windowManager.showWindow("choose-difficulty-level-army-builder");
  ChooseDifficultyController* difficulty =
      windowManager.findChooseDifficultyController("choose-difficulty-level-army-builder");
  if (difficulty == nullptr)
  {
    // Without the difficulty window the forces have nowhere to go; this window stays as it is.
    return;
  }
  const int32_t position = static_cast<int32_t>(scenario->position);
  std::string path = campaign->scenarioStatePath(*scenario);
  // The difficulty window expects a path without "data/" and adds that prefix itself to look up
  // scores, so leaving it on would double it. "data/a/state.json" becomes "a/state.json".
  if (path.size() > 5 && path.starts_with("data/"))
  {
    path = path.substr(5);
  }

  std::unique_ptr<armies::ForceList> core;
  // A later scenario continues with the units recorded for the one before it: position 2 reads the
  // entry of position 1. Position 0 has no predecessor, which is why it starts from the fixed
  // army.
  if (position != 0)
  {
    const armies::ArmyHistory history(core::campaignHistoryPath(historyName), blueprints);
    if (const armies::ForceList* previous = history.entryFor(campaign->scenarioStatePathAt(position - 1)))
    {
      // Copied because the history is a local object that ends with this block, while the list has
      // to move on to the next window.
      core = std::make_unique<armies::ForceList>(*previous);
    }
  }
  else
  {
    core = std::make_unique<armies::ForceList>();
    if (const armies::FixedArmy* army = fixedArmies.getFixedArmy(campaign->coreForceName()))
    {
      armies::forceListFromFixedArmy(*core, *army);
    }
  }
  // The support list is created even if the fixed army is not found; it is then empty, not null.
  auto support = std::make_unique<armies::ForceList>();
  if (const armies::FixedArmy* army =
          fixedArmies.getFixedArmy(scenario->optionalForces[selectedSupportIndex]))
  {
    armies::forceListFromFixedArmy(*support, *army);
  }
  difficulty->setForces(std::move(core), std::move(support), historyName);
  difficulty->setScenario(path, campaign);
}

} // namespace wincontrollers
