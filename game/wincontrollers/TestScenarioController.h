// The controller of the window "test-scenario": a tester's way into any scenario file under the
// mod's test folder (and, going up, anywhere under data/) without a campaign menu or a briefing. The
// left list walks the folders; the right list shows the chosen file's sides, which taps cycle between
// a human and the computer's three levels, and a campaign's optional forces; "Play" starts it.
#pragma once

#include "engine/widgets/Widget.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/wincontrollers/WindowController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace armies
{
class ArmySession;
class FixedArmies;
} // namespace armies
namespace components
{
class BlueprintManager;
}
namespace core
{
class Session;
}
namespace engine::ui
{
class Button;
class ListView;
} // namespace engine::ui
namespace menuui
{
class WindowManager;
}
namespace scripting
{
class CommandManager;
}
namespace staticmodel
{
class Campaign;
struct CampaignScenario;
class CampaignList;
class Mod;
} // namespace staticmodel

namespace wincontrollers
{

class TestScenarioController : public WindowController
{
public:
  TestScenarioController(engine::Node* root, core::Session& session, scripting::CommandManager& commands,
                         menuui::WindowManager& windowManager, components::BlueprintManager& blueprintManager,
                         const staticmodel::CampaignList& campaigns, const staticmodel::Mod& mod,
                         armies::ArmySession& armySession);
  ~TestScenarioController() override;

  engine::Node* rootNode() override { return root; }

  void refreshFileList();
  void refreshDetails();

  // What the window holds, for tests.
  const std::string& folder() const { return currentDirectory; }
  const std::string& chosenScenario() const { return scenarioPath; }
  const std::unordered_map<uint32_t, int32_t>& computerLevels() const { return aiLevels; }
  engine::ui::ListView* files() const { return listFiles; }
  engine::ui::ListView* detailRows() const { return listDetails; }
  engine::ui::Button* play() const { return playButton; }

private:
  void backCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void playCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void fileCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void detailCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void chooseFile(const std::string& row);
  void chooseDetail(const std::string& row);
  void clearDetails();
  // The campaign that lists the chosen file when it has optional forces, and its entry for the file.
  const staticmodel::Campaign* optionalForceCampaign() const;
  const staticmodel::CampaignScenario* campaignEntry(const staticmodel::Campaign& campaign) const;
  engine::ui::Button* makeButton(const std::string& caption, float x, float depth);
  void appendRow(engine::ui::ListView* list, const std::string& text,
                 void (TestScenarioController::*handler)(engine::Ref*, engine::ui::Widget::TouchEventType));

  engine::Node* root;
  core::Session& session;
  armies::ArmySession& armySession;
  // The fixed-army catalogue over the game's blueprints, read on first use; each opening reads anew.
  std::unique_ptr<armies::FixedArmies> fixedArmies;
  menuui::WindowManager& windowManager;
  std::string currentDirectory;
  engine::ui::ListView* listFiles = nullptr;
  engine::ui::ListView* listDetails = nullptr;
  engine::ui::Button* playButton = nullptr;
  std::string scenarioPath;
  std::unordered_map<uint32_t, int32_t> aiLevels;
  components::BlueprintManager& blueprintManager;
  std::unique_ptr<staticmodel::ScenarioDetails> details;
  const staticmodel::CampaignList& campaigns;
  std::size_t selectedOptionalForce = 0;
  int32_t fontSize = 0;
  std::string fontPath;
};

} // namespace wincontrollers
