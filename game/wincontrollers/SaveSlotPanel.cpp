/*
 * Builds the four slot panels from the save files on disk. makeSlotPanels looks at each file and
 * picks one of three states for its panel: clear for no file, showUnreadable for one that fails
 * isReadable, and fill for the rest. A panel holds plain pointers to widgets found by name, any of
 * which may be null, so each is checked before use. loadMode decides only the panel's widget name
 * and whether a slot without a readable game can be pressed.
 */
#include "game/wincontrollers/SaveSlotPanel.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/RelativePath.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/SideSpecList.h"

namespace wincontrollers
{

namespace
{

// Lets callers pass a widget that was not found; the value is then dropped.
void show(engine::ui::Text* text, const std::string& value)
{
  if (text != nullptr)
  {
    text->replaceText(value);
  }
}

// The translated "Turn %i" with the turn in place of its "%i". A translation is text from a file:
// it is never used as a format, so a stray conversion in it cannot read past the arguments.
std::string turnLabel(std::int32_t turn)
{
  std::string label = ::MessageCatalogue::translate("Turn %i");
  // A label without the placeholder is shown unchanged; with it, turn 12 turns "Turn %i" into
  // "Turn 12".
  const std::size_t at = label.find("%i");
  if (at != std::string::npos)
  {
    label.replace(at, 2, std::to_string(turn));
  }
  return label;
}

} // namespace

std::string localSlotFileName(std::uint32_t slot)
{
  return "save_local_" + std::to_string(slot) + ".json";
}

std::string difficultyName(std::int32_t difficulty)
{
  switch (difficulty)
  {
  case 0:
    return "Casual";
  case 1:
    return "Standard";
  case 2:
    return "Hard";
  case 3:
    return "COUNT";
  default:
    return "[Unknown AIDifficulty]";
  }
}

SaveSlotPanel::SaveSlotPanel(engine::Node* root, std::int32_t loadMode, std::int32_t slot,
                             staticmodel::SideSpecList& sideSpecs)
    : loadMode(loadMode), sideSpecs(sideSpecs)
{
  // The slot number ends each widget name: slot 3 in a load window looks for "panelLoad3",
  // "textTurn3" and "buttonLocal3".
  const std::string n = std::to_string(slot);
  panel = menuui::findNamedImageView(root, std::string("panel") + (loadMode != 0 ? "Load" : "Save") + n);
  titleText = menuui::findNamedText(root, "textScenarioTitle" + n);
  campaignText = menuui::findNamedText(root, "textCampaign" + n);
  sideText = menuui::findNamedText(root, "textSide" + n);
  turnText = menuui::findNamedText(root, "textTurn" + n);
  difficultyText = menuui::findNamedText(root, "textDifficulty" + n);
  slotButton = menuui::findNamedButton(root, "buttonLocal" + n);
}

bool SaveSlotPanel::isComplete() const
{
  // The button does not count: makeSlotPanels asks this only to decide whether the slot's label
  // must carry the title as well.
  return panel != nullptr && titleText != nullptr && campaignText != nullptr && sideText != nullptr &&
         turnText != nullptr && difficultyText != nullptr;
}

void SaveSlotPanel::fill(const staticmodel::ScenarioDetails& details)
{
  if (panel != nullptr)
  {
    panel->assignVisibility(true);
  }
  show(titleText, details.title());
  // An empty text is written for a game outside a campaign, so nothing from the layout or an
  // earlier fill remains.
  show(campaignText,
       details.campaign() != nullptr ? ::MessageCatalogue::translate("Campaign") : std::string());
  show(turnText, turnLabel(details.gameTurn()));
  if (sideText != nullptr)
  {
    const std::string& code = details.phasingSideCode();
    const staticmodel::SideSpec* spec = sideSpecs.getSideSpec(code);
    // A side code that the list does not know is shown as it stands.
    sideText->replaceText(spec != nullptr ? spec->displayName() : code);
  }
  show(difficultyText, difficultyName(details.aiDifficulty()));
  if (slotButton != nullptr)
  {
    slotButton->assignEnabled(true);
  }
}

void SaveSlotPanel::clear()
{
  if (panel != nullptr)
  {
    panel->assignVisibility(false);
  }
  // In a save window the button is left as it is, since an empty slot is a place to save into.
  if (loadMode != 0 && slotButton != nullptr)
  {
    slotButton->assignEnabled(false);
  }
}

void SaveSlotPanel::showUnreadable()
{
  if (panel != nullptr)
  {
    panel->assignVisibility(true);
  }
  show(titleText, ::MessageCatalogue::translate("This saved game cannot be read."));
  for (engine::ui::Text* text : {campaignText, sideText, turnText, difficultyText})
  {
    show(text, "");
  }
  if (slotButton != nullptr)
  {
    slotButton->assignEnabled(loadMode == 0);
  }
}

SlotPanels makeSlotPanels(engine::Node* root, std::int32_t loadMode, staticmodel::SideSpecList& sideSpecs,
                          const staticmodel::CampaignList& campaigns)
{
  for (std::int32_t n = 1; n <= 4; ++n)
  {
    if (engine::ui::Button* cloud = menuui::findNamedButton(root, "buttonCloud" + std::to_string(n)))
    {
      cloud->assignVisibility(false);
    }
    if (engine::ui::Text* cloud = menuui::findNamedText(root, "textCloud" + std::to_string(n)))
    {
      cloud->assignVisibility(false);
    }
  }
  // Passed through the translation once, before any catalogue is loaded: it always reads "Local".
  static const std::string localWord = "Local";
  SlotPanels slots;
  for (std::int32_t n = 1; n <= 4; ++n)
  {
    // Slots are numbered from 1 and the array from 0. The panel is made before the label is looked
    // for, so no entry is null even when a slot is skipped below.
    slots[n - 1] = std::make_unique<SaveSlotPanel>(root, loadMode, n, sideSpecs);
    SaveSlotPanel& slot = *slots[n - 1];
    engine::ui::Text* label = menuui::findNamedText(root, "textLocal" + std::to_string(n));
    // Without its label a slot is left as laid out: its file is not looked at, and its panel is
    // neither filled nor cleared.
    if (label == nullptr)
    {
      continue;
    }
    const std::string caption = localWord + " " + std::to_string(n);
    const std::string name = core::resolveSaveFilePath(localSlotFileName(static_cast<std::uint32_t>(n)));
    if (!core::savedGameExists(name))
    {
      label->replaceText(caption);
      slot.clear();
      continue;
    }
    staticmodel::ScenarioDetails details(core::savedGamePath(name), campaigns);
    if (!details.isReadable())
    {
      logger_log(LOG_LEVEL_WARNING, "Save slot %d: '%s' cannot be read", n, name.c_str());
      label->replaceText(caption);
      slot.showUnreadable();
      continue;
    }
    std::string originalTitle;
    // The path comes from the slot file: it is followed only inside the bundle's data.
    if (!details.originalState().empty() &&
        staticmodel::acceptSafeRelativePath(details.originalState(), "original state"))
    {
      const staticmodel::ScenarioDetails original(details.originalState(), campaigns);
      // Title and campaign come from the scenario the game began from, while side, turn and
      // difficulty still come from the save. This has to precede fill, which reads the details.
      details.setTitle(original.title());
      details.setOriginalState(original.originalState());
      details.setCampaign(original.campaign());
      originalTitle = original.title();
    }
    // An incomplete panel may lack its title text, so the label then carries the title on a second
    // line, under "Local 2" for slot 2.
    label->replaceText(slot.isComplete() ? caption : caption + "\n" + originalTitle);
    slot.fill(details);
  }
  return slots;
}

} // namespace wincontrollers
