/*
 * Turns the save commands into a write of one slot file, with a question in between when a game
 * would be replaced. saveGameLocal either calls writeSlot at once or parks the slot in
 * pendingSlot, and the two answers use up or drop that value. writeSlot is the one place that
 * writes the file and closes the windows. The panels are filled once, in the constructor, and show
 * the files as they were then.
 */
#include "game/wincontrollers/SaveGameController.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"

namespace wincontrollers
{

namespace
{

// The translated text with the slot number in place of its "%u"; a translation is never used as a
// format.
std::string withSlot(const char* text, std::uint32_t slot)
{
  std::string message = ::MessageCatalogue::translate(text);
  const std::size_t at = message.find("%u");
  // A translation without the placeholder is shown as it is, without a number; with it, slot 3
  // turns "Local %u" into "Local 3".
  if (at != std::string::npos)
  {
    message.replace(at, 2, std::to_string(slot));
  }
  return message;
}

} // namespace

SaveGameController::SaveGameController(engine::Node* root, scripting::CommandManager& commandManager,
                                       core::Session& session, menuui::WindowManager& windowManager,
                                       components::BlueprintManager& blueprintManager,
                                       const staticmodel::CampaignList& campaignList,
                                       staticmodel::SideSpecList& sideSpecs, const staticmodel::Mod& mod)
    : root(root), commandManager(commandManager), session(session), windowManager(windowManager),
      blueprintManager(blueprintManager), campaignList(campaignList), sideSpecs(sideSpecs), mod(mod)
{
  commandManager.registerCommandU(
      "saveGameCloud", [](std::uint32_t) {}, "", this);
  commandManager.registerCommandU(
      "saveGameLocal", [this](std::uint32_t slot) { saveGameLocal(slot); }, "", this);
  commandManager.registerCommand(
      "confirmSaveGameLocal", [this] { confirmSaveGameLocal(); }, "", this);
  commandManager.registerCommand(
      "cancelSaveGameLocal", [this] { cancelSaveGameLocal(); }, "", this);
  // Mode 0 marks a save window, so the button of an empty or unreadable slot is not disabled.
  slots = makeSlotPanels(root, 0, sideSpecs, campaignList);
  showQuestion(false);
  if (engine::ui::Text* error = menuui::findNamedText(root, "saveErrorText"))
  {
    error->assignVisibility(false);
  }
}

SaveGameController::~SaveGameController()
{
  // The callbacks capture this, so they must go before the object does.
  commandManager.removeOwner(this);
}

void SaveGameController::showQuestion(bool visible)
{
  if (engine::Node* question = menuui::findTextByName(root, "overwritePanel"))
  {
    question->assignVisibility(visible);
  }
}

void SaveGameController::saveGameLocal(std::uint32_t slot)
{
  const std::string name = core::resolveSaveFilePath(localSlotFileName(slot));
  // The question needs both its text and its panel. With no running game it is not asked either,
  // because writeSlot then writes nothing.
  engine::ui::Text* question = menuui::findNamedText(root, "overwriteText");
  // A window without the question replaces the slot at once.
  if (session.world() != nullptr && core::savedGameExists(name) && question != nullptr &&
      menuui::findTextByName(root, "overwritePanel") != nullptr)
  {
    pendingSlot = slot;
    question->replaceText(withSlot("Local %u holds a saved game. Replace it?", slot));
    showQuestion(true);
    return;
  }
  writeSlot(slot);
}

void SaveGameController::confirmSaveGameLocal()
{
  // The slot is taken and cleared first, so a repeated confirm finds 0 and writes nothing. The
  // panels are numbered 1 to 4, which leaves 0 free to mean that no slot is waiting.
  const std::uint32_t slot = pendingSlot;
  pendingSlot = 0;
  showQuestion(false);
  if (slot != 0)
  {
    writeSlot(slot);
  }
}

void SaveGameController::cancelSaveGameLocal()
{
  pendingSlot = 0;
  showQuestion(false);
}

void SaveGameController::writeSlot(std::uint32_t slot)
{
  // The name is built the same way as in saveGameLocal, so the file asked about is the file
  // written.
  const std::string name = core::resolveSaveFilePath(localSlotFileName(slot));
  // Without a running game there is nothing to save, and the windows close as after a save.
  if (session.world() != nullptr && !session.writeSave(name))
  {
    logger_log(LOG_LEVEL_WARNING, "Save: could not write '%s'", name.c_str());
    if (engine::ui::Text* error = menuui::findNamedText(root, "saveErrorText"))
    {
      error->replaceText(withSlot("The game could not be saved into Local %u.", slot));
      error->assignVisibility(true);
    }
    return;
  }
  windowManager.closeWindow("save-game");
  windowManager.closeWindow(mod.mainMenuWindow());
}

} // namespace wincontrollers
