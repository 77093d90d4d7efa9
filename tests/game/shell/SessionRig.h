#pragma once
// The game's services over the bundled sample mod with recording stand-ins for the windows, the
// battle screen, the loading screen and the multiplayer client, in a writable folder of the test's
// own, for the game-flow tests.

#include "game/components/TurnCounterComponent.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Campaign.h"
#include "game/wincontrollers/ChooseDifficultyController.h"
#include "game/wincontrollers/ChooseForceController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/state/AllComponentFactories.h"
#include "tests/support/LogLines.h"
#include "tests/support/RecordingClient.h"

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sessiontest
{

inline const std::string CROSSING = "data/scenarios/campaign-danube/crossing/state.json";
inline const std::string VILLAGE = "data/scenarios/campaign-danube/village/state.json";

// A difficulty window without a window of its own: records the scenarios it is handed.
struct RecordingDifficulty : wincontrollers::ChooseDifficultyController
{
  RecordingDifficulty(scripting::CommandManager& commands, menuui::WindowManager& windows,
                      scores::LocalPlayerCollection& players, core::Config& config)
      : ChooseDifficultyController(nullptr, commands, windows, players, config)
  {
  }
  void setScenario(const std::string& path, const staticmodel::Campaign* campaign) override
  {
    calls.push_back(path + (campaign != nullptr ? " in " + campaign->getUid() : " alone"));
  }
  std::vector<std::string> calls;
};

// Records every window operation as text; the controllers of the kinds the game flow looks for are
// found while their window is open.
class RecordingWindows : public menuui::WindowManager
{
public:
  void showWindow(const std::string& name) override
  {
    calls.push_back("show " + name);
    open.insert(name);
  }
  void showWindowClosingOthers(const std::string& name) override
  {
    calls.push_back("show alone " + name);
    open = {name};
  }
  void closeAllWindows() override
  {
    calls.push_back("close all");
    open.clear();
  }
  void setControlText(const std::string& window, const std::string& control, const std::string& text) override
  {
    calls.push_back("text " + window + " " + control + ": " + text);
  }
  wincontrollers::ChooseDifficultyController* findChooseDifficultyController(const std::string& name) override
  {
    return open.contains(name) && name == "choose-difficulty-level" && difficulty ? &*difficulty : nullptr;
  }

  std::vector<std::string> calls;
  std::set<std::string> open;
  // Made once the game's services stand.
  std::optional<RecordingDifficulty> difficulty;
};

struct RecordingInGameUI : gameui::InGameUI
{
  void layOutOverlay() override { calls.push_back("layOutOverlay"); }
  void detachWorld() override { calls.push_back("detachWorld"); }
  void showObjectives() override { calls.push_back("showObjectives"); }
  std::vector<std::string> calls;
};

// Completes at once unless told to hold the load, as a screen that is still loading art does.
struct HoldingLoadScreen : menuui::LoadScreen
{
  void startLoading(std::vector<std::string>, std::function<void()> completion) override
  {
    if (hold)
    {
      held = std::move(completion);
      return;
    }
    completion();
  }
  bool hold = false;
  std::function<void()> held;
};

class SessionRig
{
public:
  SessionRig() { windows.difficulty.emplace(game.commands, windows, game.localPlayers, config); }
  // The recording window unregisters from the game's commands, which go first.
  ~SessionRig() { windows.difficulty.reset(); }

  core::GameRootOptions options()
  {
    core::GameRootOptions choice = core::testing::withHeldComputerClock();
    choice.client = &client;
    choice.windows = &windows;
    choice.inGameUI = &ui;
    choice.loadScreen = &loadScreen;
    return choice;
  }
  components::TurnCounterComponent* counter() const
  {
    auto& map = game.store.componentMap(components::TurnCounter);
    return map.empty() ? nullptr : static_cast<components::TurnCounterComponent*>(map.begin()->second.get());
  }
  // The completions a request called back with.
  std::function<void(bool)> recordInto(std::vector<bool>& results)
  {
    return [&results](bool ok) { results.push_back(ok); };
  }
  void start(const std::string& path = CROSSING, std::vector<bool>* results = nullptr)
  {
    session.startScenario(path, "", state::StartSetup(), results != nullptr ? recordInto(*results) : nullptr);
  }

  testsupport::LogLines log;
  statetest::SampleModBundle bundle;
  core::testing::WritableFolder folder;
  core::Config config;
  testsupport::RecordingClient client;
  RecordingWindows windows;
  RecordingInGameUI ui;
  HoldingLoadScreen loadScreen;
  mutable core::GameServices game{bundle.sides, bundle.mod, config, options()};
  core::Session& session = game.session;
};

} // namespace sessiontest
