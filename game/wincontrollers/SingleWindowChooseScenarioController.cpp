/*
 * Pages through a mod's scenario packs and lets one scenario of the current pack be picked and
 * then played. The constructor binds the commands, looks up the widgets and takes the pack at
 * index 0, while paging goes through changePack. Both finish in preselectFirstScenario, which runs
 * a button's own command text instead of setting the selection itself. The shared state is pack
 * and selected: selectScenario resolves its path against pack and fills selected, and
 * playSelectedScenario does nothing until both are set. Widgets may be absent from the window, so
 * each pointer is tested before use.
 */
#include "game/wincontrollers/SingleWindowChooseScenarioController.h"

#include "engine/editor/ComExtensionData.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WidgetImages.h"
#include "game/menuui/WindowManager.h"
#include "game/scripting/CommandManager.h"
#include "game/staticmodel/MessageCatalogue.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/utils/Paths.h"
#include "game/wincontrollers/ChooseDifficultyController.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdint>

namespace wincontrollers
{

namespace
{

// Buttons looked at when preselecting: the numbered ones a window may carry.
constexpr int kPreselectButtons = 32;
// Numbered buttons a pack fills: the folders "001" to "006".
constexpr int kPackSlots = 6;

// The number at the start of the path; -1 when it does not begin with a digit or the number is
// beyond any button.
int leadingNumber(const std::string& path)
{
  int number = 0;
  std::size_t i = 0;
  // The cast is needed because isdigit is undefined for negative char values, which bytes above
  // 127 can be. For "003/state.json" the loop reads 0, 0 and 3, then stops at the slash with 3.
  for (; i < path.size() && std::isdigit(static_cast<unsigned char>(path[i])) != 0; ++i)
  {
    number = number * 10 + (path[i] - '0');
    // Tested after each digit, so number stays at or below 10009 and a long run of digits cannot
    // overflow the int. 1000 still passes; 1001 gives -1.
    if (number > 1000)
    {
      return -1;
    }
  }
  // An i of 0 means no digit was read, which tells "abc" (-1) from "000" (a valid 0).
  return i == 0 ? -1 : number;
}

std::string slotPath(int k)
{
  // Pads to three digits, so 3 gives "003/state.json"; the button and caption names use the plain
  // number.
  return fmt::format("{:03}/state.json", k);
}

} // namespace

SingleWindowChooseScenarioController::SingleWindowChooseScenarioController(
    engine::Node* root, scripting::CommandManager& commands, menuui::WindowManager& windows,
    const staticmodel::Mod& mod, components::BlueprintManager& blueprints,
    const staticmodel::SideSpecList& sides)
    : root(root), commands(commands), windows(windows), mod(mod), sides(sides), packs(mod.scenarioPacks()),
      blueprints(blueprints)
{
  // Registered before the preselection at the end of the constructor, because the button text run
  // there may name one of these commands. The last argument marks this object as owner, the key by
  // which the destructor removes them.
  commands.registerCommandS(
      "selectScenario", [this](const std::string& path) { selectScenario(path); }, "", this);
  commands.registerCommand(
      "playSelectedScenario", [this] { playSelectedScenario(); }, "", this);
  commands.registerCommand(
      "previousScenarioPack", [this] { showPreviousPack(); }, "", this);
  commands.registerCommand(
      "nextScenarioPack", [this] { showNextPack(); }, "", this);

  textTitle = menuui::findNamedText(root, "textTitle");
  textScenarioTitle = menuui::findNamedText(root, "textScenarioTitle");
  textScenarioDesc = menuui::findNamedText(root, "textScenarioDesc");
  textFactionFriendly = menuui::findNamedText(root, "textFactionFriendly");
  textFactionEnemy = menuui::findNamedText(root, "textFactionEnemy");
  panelPlayerSide = menuui::findNamedImageView(root, "panelPlayerSide");
  panelEnemySide = menuui::findNamedImageView(root, "panelEnemySide");

  pack = packs.packAt(0);
  if (pack != nullptr && textTitle != nullptr)
  {
    textTitle->replaceText(pack->title());
  }
  preselectFirstScenario();
}

SingleWindowChooseScenarioController::~SingleWindowChooseScenarioController()
{
  // The registered lambdas capture this, so they must not outlive the controller.
  commands.removeOwner(this);
}

void SingleWindowChooseScenarioController::preselectFirstScenario()
{
  // Gaps in the numbering are skipped, and so are buttons without extension data. The first button
  // that has the data ends the search, whatever its command then does.
  for (int i = 0; i < kPreselectButtons; ++i)
  {
    engine::ui::Button* button = menuui::findNamedButton(root, "btnScenario" + std::to_string(i));
    if (button == nullptr)
    {
      continue;
    }
    if (auto* data = dynamic_cast<editor::ComExtensionData*>(button->findComponent("ComExtensionData")))
    {
      // Copied: the command may change the window.
      const std::string text = data->readCustomProperty();
      commands.runText(text);
      return;
    }
  }
}

void SingleWindowChooseScenarioController::selectScenario(const std::string& path)
{
  if (pack == nullptr)
  {
    return;
  }
  // No separator is inserted, so directory() has to end with one for "003/state.json" to land
  // inside the pack's folder.
  const std::string relative = pack->directory() + path;
  const std::string dataPath = "data/" + relative;
  if (!z2d::utils::fileExists(dataPath))
  {
    // Packs whose scenarios are not in numbered folders show their title and no scenario.
    logger_log(LOG_LEVEL_INFO, "Scenario pack '%s' has no scenario '%s'", pack->uid().c_str(), path.c_str());
    return;
  }
  // Checked before selected is assigned, so a refused path leaves the earlier selection and its
  // texts in place.
  const int number = leadingNumber(path);
  if (number < 0)
  {
    logger_log(LOG_LEVEL_WARNING, "selectScenario: '%s' does not begin with the scenario's number",
               path.c_str());
    return;
  }
  // The lookup takes the full path including "data/". If it yields null the details are still
  // shown, but playSelectedScenario returns at once.
  selected = pack->findScenario(dataPath);

  const staticmodel::ScenarioDetails details(dataPath, mod.campaigns());
  if (textScenarioTitle != nullptr)
  {
    textScenarioTitle->replaceText(details.title());
  }
  if (textScenarioDesc != nullptr)
  {
    textScenarioDesc->replaceText(details.defaultDescription());
  }
  if (textFactionFriendly == nullptr || textFactionEnemy == nullptr)
  {
    return;
  }
  std::string friendly;
  std::string enemy;
  // A side listed in aiSides counts as enemy, any other as friendly. Each name holds one code, so
  // with AI sides 2 and 3 the one iterated last wins. A group without sides stays empty, which
  // showFaction turns into a blank text.
  for (const auto& [side, code] : details.sideCodes())
  {
    (details.aiSides().count(side) != 0 ? enemy : friendly) = code;
  }
  showFaction(textFactionFriendly, panelPlayerSide, friendly, "core-start-4444/panel-player-{}.png");
  showFaction(textFactionEnemy, panelEnemySide, enemy, "core-start-4444/panel-enemy-{}.png");

  // The chosen number is handled apart from the loop below, so the details already built supply
  // its caption and no second object is made for the same file.
  if (auto* button = menuui::findNamedButton(root, "btnScenario" + std::to_string(number)))
  {
    button->assignHighlighted(true);
  }
  if (engine::ui::Text* caption = menuui::findNamedText(root, "textBtn" + std::to_string(number)))
  {
    caption->replaceText(details.title());
  }
  // With number 3 this visits 1, 2, 4, 5 and 6. Their captions are filled here because changePack
  // resets them to the placeholder.
  for (int k = 1; k <= kPackSlots; ++k)
  {
    if (k == number)
    {
      continue;
    }
    if (auto* button = menuui::findNamedButton(root, "btnScenario" + std::to_string(k)))
    {
      button->assignHighlighted(false);
    }
    engine::ui::Text* caption = menuui::findNamedText(root, "textBtn" + std::to_string(k));
    if (caption == nullptr)
    {
      continue;
    }
    const std::string other = "data/" + pack->directory() + slotPath(k);
    if (z2d::utils::fileExists(other))
    {
      caption->replaceText(staticmodel::ScenarioDetails(other, mod.campaigns()).title());
    }
    else
    {
      caption->replaceText(::MessageCatalogue::translate("COMING SOON..."));
    }
  }
}

void SingleWindowChooseScenarioController::showFaction(engine::ui::Text* text, engine::ui::ImageView* image,
                                                       const std::string& code, const char* framePattern)
{
  const staticmodel::SideSpec* side = code.empty() ? nullptr : sides.getSideSpec(code);
  if (side == nullptr)
  {
    text->replaceText("");
    return;
  }
  text->replaceText(side->displayName());
  if (image != nullptr)
  {
    // fmt::runtime is required because the pattern is a parameter and cannot be checked at compile
    // time. It may use just one argument, the code: "abc" turns "panel-enemy-{}.png" into
    // "panel-enemy-abc.png".
    menuui::setImageViewImage(image, fmt::format(fmt::runtime(framePattern), code));
  }
}

void SingleWindowChooseScenarioController::playSelectedScenario()
{
  if (pack == nullptr || selected == nullptr)
  {
    return;
  }
  // Opening the difficulty window may retire this one: what it needs is copied first.
  std::string path = pack->statePath(selected->state);
  // Drops the five characters of "data/", so "data/a/003/state.json" is handed over as
  // "a/003/state.json".
  if (path.starts_with("data/"))
  {
    path.erase(0, 5);
  }
  const std::string army = armyName;
  // Binds to the manager itself, so the calls after showWindow do not read a member of a
  // controller that may be gone.
  menuui::WindowManager& manager = windows;
  manager.showWindow("choose-difficulty-level");
  ChooseDifficultyController* difficulty = manager.findChooseDifficultyController("choose-difficulty-level");
  if (difficulty == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "choose-scenario: the difficulty window has no difficulty controller");
    return;
  }
  difficulty->setScenario(path, nullptr);
  difficulty->setPlayerArmy(army);
}

void SingleWindowChooseScenarioController::showPreviousPack()
{
  // 0xFFFFFFFF stands for "no current pack or not in the list"; stepping back then does nothing,
  // as it does from index 0.
  const uint32_t index = pack != nullptr ? packs.indexOf(pack) : 0xFFFFFFFFu;
  if (index == 0xFFFFFFFFu || index == 0)
  {
    return;
  }
  // Using i - 1 lets the unsigned counter stop at 0 without wrapping: from index 3 it tries 2, 1
  // and 0. If every candidate is null or skipped, the current pack stays.
  for (uint32_t i = index; i > 0; --i)
  {
    const staticmodel::ScenarioPack* candidate = packs.packAt(i - 1);
    if (candidate != nullptr && !candidate->skipWhenStepping())
    {
      changePack(candidate);
      return;
    }
  }
}

void SingleWindowChooseScenarioController::showNextPack()
{
  const uint32_t index = pack != nullptr ? packs.indexOf(pack) : 0xFFFFFFFFu;
  // Without a current pack the search starts at the first one.
  const uint32_t from = index == 0xFFFFFFFFu ? 0 : index + 1;
  // From index 1 of 4 packs this tries 2, then 3. It does not wrap round to the start, so the last
  // eligible pack stays current.
  for (uint32_t i = from; i < packs.count(); ++i)
  {
    const staticmodel::ScenarioPack* candidate = packs.packAt(i);
    if (candidate != nullptr && !candidate->skipWhenStepping())
    {
      changePack(candidate);
      return;
    }
  }
}

// Unlike the two stepping methods, this does not ask skipWhenStepping, so a pack that paging
// passes over can still be shown.
void SingleWindowChooseScenarioController::showPack(const staticmodel::ScenarioPack* next)
{
  if (next != nullptr)
  {
    changePack(next);
  }
}

// Expects a non-null pack, which its callers check. The pack is assigned first because
// selectScenario, reached through the preselection, builds its path from it.
void SingleWindowChooseScenarioController::changePack(const staticmodel::ScenarioPack* next)
{
  pack = next;
  if (textTitle != nullptr)
  {
    textTitle->replaceText(pack->title());
  }
  // The last pack's scenario must not stay on show, nor be played, under the new pack's title when
  // the new pack has no first scenario to preselect.
  selected = nullptr;
  for (engine::ui::Text* text : {textScenarioTitle, textScenarioDesc, textFactionFriendly, textFactionEnemy})
  {
    if (text != nullptr)
    {
      text->replaceText("");
    }
  }
  for (int k = 1; k <= kPackSlots; ++k)
  {
    if (auto* button = menuui::findNamedButton(root, "btnScenario" + std::to_string(k)))
    {
      button->assignHighlighted(false);
    }
    if (engine::ui::Text* caption = menuui::findNamedText(root, "textBtn" + std::to_string(k)))
    {
      caption->replaceText(::MessageCatalogue::translate("COMING SOON..."));
    }
  }
  // Must come last: the clearing above would otherwise wipe the texts, highlight and selection
  // that the preselected scenario has just set.
  preselectFirstScenario();
}

} // namespace wincontrollers
