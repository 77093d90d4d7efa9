#pragma once
// The three result windows ("score-screen-victory", "-draw", "-defeat"): the result music, whether the
// local side's score (kept with the battle's result) could not be saved, each side's points, a picture chosen
// by outcome and side, and on "scoreScreenContinue" the next window (the lobby, the campaign's window or its
// victory window, the scenario choosers or the start menu).

#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace art
{
class Frames;
}
namespace core
{
class PlayerManager;
class ResourceManager;
class Session;
} // namespace core
namespace menuui
{
class WindowManager;
}
namespace scores
{
class AchievementManager;
class BattleReport;
} // namespace scores
namespace scripting
{
class CommandManager;
}
namespace sound
{
class MusicPlayer;
}
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Campaign;
class Mod;
class ScenarioPack;
} // namespace staticmodel

namespace wincontrollers
{

class ScoreScreenController : public WindowController
{
public:
  // What the window reads and drives; all must outlive it. The music player and the frames may be
  // null (no music; no display scaling).
  struct Services
  {
    const staticmodel::Mod& mod;
    scores::AchievementManager& achievements;
    core::Session& session;
    core::PlayerManager& players;
    state::EntityManager& store;
    core::ResourceManager& resources;
    sound::MusicPlayer* music = nullptr;
    const art::Frames* frames = nullptr;
  };

  // Registers "scoreScreenContinue" and "scoreScreenViewMap".
  ScoreScreenController(engine::Node* root, scripting::CommandManager& commandManager,
                        menuui::WindowManager& windowManager, const Services& services);
  ~ScoreScreenController() override;

  engine::Node* rootNode() override { return root; }
  void windowClosing() override {}

  // The finished game's report, once, right after the window opened. Its score was kept with the
  // result (see core::Session::keepResult); scoreUnsaved: it could not be saved, which the window says.
  void showReport(std::unique_ptr<scores::BattleReport> report, bool scoreUnsaved = false);
  void scoreScreenContinue();
  void scoreScreenViewMap();

  const staticmodel::Campaign* readCampaign() const { return campaign; }
  int32_t readScenarioIndex() const { return scenarioIndex; }
  bool isScoreRecorded() const { return scoreRecorded; }

private:
  void playMusic(const scores::BattleReport& report);
  void showComputerGameResult(const scores::BattleReport& report);
  void showOtherGameResult(const scores::BattleReport& report);
  void sayScoreUnsaved();
  void showSideScores(const scores::BattleReport& report);
  void showOutcomePicture(const scores::BattleReport& report, bool computerGame);
  void showButtonPanels();

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  Services s;
  const staticmodel::Campaign* campaign = nullptr;
  const staticmodel::ScenarioPack* scenarioPack = nullptr;
  int32_t scenarioIndex = 0;
  bool scoreRecorded = false;
  bool networkGame = false;
};

} // namespace wincontrollers
