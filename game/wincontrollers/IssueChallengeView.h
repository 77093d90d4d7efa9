#pragma once
// The lobby's panel for issuing a new challenge: the scenarios of the mod's first scenario pack, the
// sides of the scenario touched, and the command "issueChallenge" that sends the chosen scenario and
// side to the server. It lives on an image of the lobby's window and belongs to the lobby.

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace components
{
class BlueprintManager;
}
namespace engine
{
class Node;
class Ref;
} // namespace engine
namespace menuui
{
class TextListSelection;
}
namespace net
{
class Client;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class CampaignList;
class ScenarioPackList;
class SideSpecList;
} // namespace staticmodel

namespace wincontrollers
{

class IssueChallengeView
{
public:
  IssueChallengeView(engine::Node* root, const staticmodel::CampaignList& campaigns,
                     const staticmodel::ScenarioPackList& packs, staticmodel::SideSpecList& sides,
                     components::BlueprintManager& blueprints, scripting::CommandManager& commands,
                     net::Client& client, std::function<void()> completion);
  virtual ~IssueChallengeView();
  IssueChallengeView(const IssueChallengeView&) = delete;
  IssueChallengeView& operator=(const IssueChallengeView&) = delete;

  // Builds the lists on first use, shows the view and refills the scenario list.
  void show();
  void hide();
  virtual bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta);

  void listScenarios();
  void listChallengerSides(int32_t index);
  void issueChallenge();
  void scenarioTouched(engine::Ref* sender, int32_t type);
  void sideTouched(engine::Ref* sender, int32_t type);

  const std::vector<std::string>& scenarioPaths() const { return scenarioPaths_; }
  const std::string& selectedScenarioPath() const { return selectedPath_; }

private:
  engine::Node* root_;
  const staticmodel::CampaignList& campaigns_;
  const staticmodel::ScenarioPackList& packs_;
  staticmodel::SideSpecList& sides_;
  components::BlueprintManager& blueprints_;
  scripting::CommandManager& commands_;
  net::Client& client_;
  std::unique_ptr<menuui::TextListSelection> scenarioList_;
  std::unique_ptr<menuui::TextListSelection> sideList_;
  std::string dataFolder_;
  std::vector<std::string> scenarioPaths_;
  // The sides behind the side rows, in row order: only sides with a code and a side spec get a row.
  std::vector<uint32_t> listedSides_;
  std::string selectedPath_;
  std::function<void()> completion_;
};

// A list row's even-row shading and its touch handler, as every lobby list has them.
void shadeRow(engine::Node* row, int32_t index);

} // namespace wincontrollers
