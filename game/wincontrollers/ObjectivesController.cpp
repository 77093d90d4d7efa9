/*
 * Matches the local side's objectives to numbered widgets once, when the controller is built, and
 * then answers two window commands. The turn counter in the entity store decides the course: while
 * its state is not 2 the commands lead back towards the battle, and at 2 both go through
 * objectivesContinue, which takes the kept result from the session and passes it to the score
 * screen. The commands are registered with the controller as owner and their callbacks hold its
 * pointer, so the destructor has to remove them.
 */
#include "game/wincontrollers/ObjectivesController.h"

#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/core/ResourceManager.h"
#include "game/core/SavedGames.h"
#include "game/core/log/Logger.h"
#include "game/menuui/ControlLookup.h"
#include "game/menuui/WindowManager.h"
#include "game/orders/PlayerManager.h"
#include "game/replay/ReplaySystem.h"
#include "game/scores/BattleReport.h"
#include "game/scripting/CommandManager.h"
#include "game/shell/Session.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/wincontrollers/ScoreScreenController.h"

#include <algorithm>
#include <cctype>

namespace wincontrollers
{

namespace
{

constexpr const char* kObjectivesOwner = "ObjectivesController";

// Takes the first counter in the store's map, or null when there is none; the store keeps
// ownership of it.
const components::TurnCounterComponent* turnCounterIn(const state::EntityManager& store)
{
  const auto& counters = store.componentMap(components::TurnCounter);
  return counters.empty()
             ? nullptr
             : static_cast<const components::TurnCounterComponent*>(counters.begin()->second.get());
}

std::string lowered(std::string text)
{
  // std::tolower is defined only for EOF and values an unsigned char can hold, so a byte above 127
  // must not arrive as a negative number.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

const char* objectiveStateName(uint32_t state)
{
  static constexpr const char* names[] = {"Blank", "Attained", "Failed", "Info"};
  // The limit equals the length of the table above and must change with it.
  return state < 4 ? names[state] : "[Unknown ObjectiveState]";
}

} // namespace

ObjectivesController::ObjectivesController(engine::Node* root, scripting::CommandManager& commandManager,
                                           menuui::WindowManager& windowManager, const Services& services)
    : root(root), commandManager(commandManager), windowManager(windowManager), s(services)
{
  commandManager.registerCommand(
      "objectivesContinue", [this] { objectivesContinue(); }, "", this);
  commandManager.registerCommand(
      "objectivesCancel", [this] { objectivesCancel(); }, "", this);
  fill();
}

ObjectivesController::~ObjectivesController()
{
  commandManager.removeOwner(this);
}

void ObjectivesController::fill()
{
  const components::TurnCounterComponent* counter = turnCounterIn(s.store);
  if (counter == nullptr)
  {
    return;
  }
  const uint32_t localSide = s.players.localSide();
  engine::SpriteFrameCache& cache =
      s.frames != nullptr ? s.frames->frameCache() : *engine::SpriteFrameCache::singleton();
  int32_t n = 0;
  // The store's map runs in ascending entity id.
  for (const auto& [id, component] : s.store.componentMap(components::Objective))
  {
    const auto* allegiance =
        static_cast<const components::AllegianceComponent*>(s.store.getComponent(id, components::Allegiance));
    if (allegiance == nullptr || allegiance->side != localSide)
    {
      continue;
    }
    const auto& objective = static_cast<const components::ObjectiveComponent&>(*component);
    // The number advances for each objective of the local side, even when its widgets are missing,
    // so the first three get 0, 1 and 2 whatever their entity ids are.
    const std::string number = std::to_string(n++);
    if (engine::ui::Text* text = menuui::findNamedText(root, "objective" + number))
    {
      text->replaceText(objective.text);
      text->assignVisibility(true);
    }
    engine::Sprite* image = menuui::findNamedSprite(root, "objective_image" + number);
    if (image == nullptr)
    {
      continue;
    }
    // State 1 gives "core-ingame/objective-attained.png".
    const std::string frameName =
        "core-ingame/objective-" + lowered(objectiveStateName(objective.state)) + ".png";
    engine::SpriteFrame* frame = cache.lookupFrameNamed(frameName);
    if (frame == nullptr)
    {
      logger_log(LOG_LEVEL_WARNING, "Missing frame '%s'", frameName.c_str());
      continue;
    }
    image->assignFrame(frame);
    image->assignVisibility(true);
    if (s.frames != nullptr)
    {
      s.frames->multiplyScale(*image);
    }
  }
  // n now equals the count of the local side's objectives, and the spare widgets from there on are
  // hidden. With two objectives and texts 0 to 3, it hides 2 and 3 and stops at 4. The picture is
  // handled before the stop, so one without a text is hidden too; a gap in the text numbers would
  // end the loop early.
  for (;; ++n)
  {
    engine::ui::Text* text = menuui::findNamedText(root, "objective" + std::to_string(n));
    if (engine::Sprite* image = menuui::findNamedSprite(root, "objective_image" + std::to_string(n)))
    {
      image->assignVisibility(false);
    }
    if (text == nullptr)
    {
      break;
    }
    text->assignVisibility(false);
  }

  engine::ui::Button* next = menuui::requireButton(root, "continueButton", kObjectivesOwner);
  engine::ui::Button* back = menuui::requireButton(root, "backButton", kObjectivesOwner);
  if (next == nullptr || back == nullptr)
  {
    return;
  }
  const bool over = counter->state == 2;
  next->assignVisibility(over);
  back->assignVisibility(!over);
  viewReplayButton = menuui::findNamedButton(root, "viewReplayButton");
  skipReplayButton = menuui::findNamedButton(root, "skipReplayButton");
  if (viewReplayButton == nullptr || skipReplayButton == nullptr || !s.replay.replayInProgress())
  {
    return;
  }
  // Overrides the choice made from the counter's state: while a replay is in progress,
  // "viewReplayButton" takes the place of Continue if the turn is not uploaded and the replay file
  // exists, and otherwise Continue is shown.
  const bool replayAvailable = !s.session.isTurnUploaded() &&
                               core::savedGameExists("instance-" + s.players.netInstanceId() + "-r.bin");
  next->assignVisibility(!replayAvailable);
  viewReplayButton->assignVisibility(replayAvailable);
  skipReplayButton->assignVisibility(false);
  if (replayAvailable)
  {
    viewReplayButton->assignPositionY(next->readPosition().y);
    skipReplayButton->assignPositionY(next->readPosition().y);
  }
}

void ObjectivesController::showContinueButton()
{
  engine::ui::Button* next = menuui::findNamedButton(root, "continueButton");
  engine::ui::Button* back = menuui::findNamedButton(root, "backButton");
  // Both buttons are needed before either changes, so Back is never hidden without Continue to
  // replace it.
  if (next != nullptr && back != nullptr)
  {
    next->assignVisibility(true);
    back->assignVisibility(false);
  }
}

void ObjectivesController::objectivesCancel()
{
  const components::TurnCounterComponent* counter = turnCounterIn(s.store);
  // A finished battle goes on only through its result: a window closed without it would leave the
  // player on a battle that has ended, with nothing left to do and the result never shown.
  if (counter != nullptr && counter->state == 2)
  {
    objectivesContinue();
    return;
  }
  // With another window on top, this one is closed by name, so that the top window is not closed
  // in its place.
  if (windowManager.topWindowController() == this)
  {
    windowManager.closeCurrentWindow();
    return;
  }
  windowManager.closeWindow("objectives");
}

void ObjectivesController::objectivesContinue()
{
  // Closing the windows retires this controller: everything the step needs is taken first.
  menuui::WindowManager& windows = windowManager;
  // The copy holds references and a pointer to objects that outlive the window, so it stays usable
  // when the member s is gone with the controller.
  const Services services = s;
  const components::TurnCounterComponent* counter = turnCounterIn(services.store);
  if (counter == nullptr || counter->state != 2)
  {
    windows.showWindowClosingOthers("map-overlay");
    return;
  }
  // The result was kept when the battle ended (or is kept now); it is counted once.
  core::Session::KeptResult result = services.session.takeResult();
  if (result.report == nullptr)
  {
    windows.showWindowClosingOthers("map-overlay");
    return;
  }
  logger_log(LOG_LEVEL_INFO, "%s", result.report->text().c_str());
  // The report is already out of the session and held by the local result, so closing the game
  // here does not take it away.
  if (!services.players.isNetworkGame())
  {
    services.session.closeGame();
    windows.closeAllWindows();
    services.resources.freeResources(false);
  }
  // The outcome is read here because the report is moved away below.
  const std::string scoreWindow =
      "score-screen-" + lowered(scores::gameOutcomeName(result.report->localOutcome()));
  windows.showWindow(scoreWindow);
  // The cast gives null when no such controller is found or it is of another type, and the report
  // is then dropped unseen.
  if (auto* score = dynamic_cast<ScoreScreenController*>(windows.findController(scoreWindow)))
  {
    score->showReport(std::move(result.report), result.scoreUnsaved);
  }
}

} // namespace wincontrollers
