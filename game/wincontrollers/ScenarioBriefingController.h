#pragma once
// The scenario briefing: the chosen scenario's title, the description for the player's side and its
// map preview; "playScenario" hands the finished set-up (computer sides and difficulty, loss smoothing,
// the forces and army names) to the game flow and starts the scenario.

#include "game/armies/ForceList.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace armies
{
class ArmySession;
}
namespace art
{
class Frames;
}
namespace core
{
class PlayerManager;
class Session;
} // namespace core
namespace engine
{
class Sprite;
namespace ui
{
class ScrollView;
class Slider;
} // namespace ui
} // namespace engine
namespace menuui
{
class WindowManager;
}
namespace net
{
class Challenge;
class PlayerList;
} // namespace net
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Campaign;
class CampaignList;
class ScenarioPackList;
} // namespace staticmodel

namespace wincontrollers
{

class ScenarioBriefingController : public WindowController
{
public:
  // Registers "playScenario". The frames may be null (no display scaling; the shared frame cache). The
  // players tell which side of an online challenge is this machine's; null: the briefing of an online
  // challenge is that of the scenario's own player.
  ScenarioBriefingController(engine::Node* root, scripting::CommandManager& commandManager,
                             menuui::WindowManager& windowManager, core::Session& session,
                             const staticmodel::CampaignList& campaigns,
                             const staticmodel::ScenarioPackList& packs, armies::ArmySession& armySession,
                             const art::Frames* frames, const core::PlayerManager* players = nullptr);
  // Force lists the player backed out with go back to an open army-builder difficulty window.
  ~ScenarioBriefingController() override;

  engine::Node* rootNode() override { return root; }
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override;
  // Anywhere over the window: a few lines of the description a notch.
  bool onWheel(const engine::Vector2F& location, float notches) override;

  // The scenario's path relative to data/, its campaign (or null), the computer's difficulty and
  // whether losses are not smoothed: fills the title, the description and the map preview.
  virtual void setScenario(const std::string& path, const staticmodel::Campaign* campaign, int32_t difficulty,
                           bool lossSmoothingOff);
  void setForces(std::unique_ptr<armies::ForceList> core, std::unique_ptr<armies::ForceList> optional,
                 const std::string& historyName);
  void setArmyNames(const std::string& playerArmy, const std::string& aiArmy);
  void setNetPlayers(const net::PlayerList* players) { netPlayers = players; }
  // The online challenge the window starts a game for: its players (the challenge's id and the user of
  // each side) become the game's network players, and none of their sides is played by the computer.
  // The window keeps its own copy of the players, so the challenge may go with a newer listing. Given
  // before setScenario, it briefs the player with the side this machine's user plays in it.
  void setChallenge(const net::Challenge* challenge);
  void playScenario();

  const std::string& readScenarioPath() const { return scenarioPath; }
  int32_t readDifficulty() const { return difficulty; }
  bool readLossSmoothingOff() const { return lossSmoothingOff; }

private:
  void showDescription(const std::string& text);
  void showPreview();

  engine::Node* root;
  scripting::CommandManager& commandManager;
  menuui::WindowManager& windowManager;
  core::Session& session;
  const staticmodel::CampaignList& campaigns;
  const staticmodel::ScenarioPackList& packs;
  armies::ArmySession& armySession;
  const art::Frames* frames;
  const core::PlayerManager* players;
  std::string scenarioPath;
  std::optional<staticmodel::ScenarioDetails> details;
  const staticmodel::Campaign* campaign = nullptr;
  int32_t difficulty = 1;
  bool lossSmoothingOff = false;
  std::unique_ptr<armies::ForceList> coreForce;
  std::unique_ptr<armies::ForceList> optionalForce;
  std::string historyName;
  engine::ui::ScrollView* descriptionScroll = nullptr;
  engine::ui::Slider* slider = nullptr;
  std::string playerArmyName;
  std::string aiArmyName;
  std::shared_ptr<net::PlayerList> challengePlayers;
  const net::PlayerList* netPlayers = nullptr;
};

} // namespace wincontrollers
