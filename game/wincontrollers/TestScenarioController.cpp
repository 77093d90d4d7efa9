#include "game/wincontrollers/TestScenarioController.h"

#include "engine/foundation/Colour.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySession.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/menuui/WindowManager.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/Mod.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"
#include "game/wincontrollers/StartFailure.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace wincontrollers
{

namespace
{

constexpr const char* kDifficultyNames[] = {"Casual", "Standard", "Hard"};
constexpr const char* kOptionalForcePrefix = "  Optional Force: ";
// Plain image files: the normal look uses the disabled picture and the disabled look the normal one.
constexpr const char* kNormalImage = "Default/Button_Disable.png";
constexpr const char* kPressedImage = "Default/Button_Press.png";
constexpr const char* kDisabledImage = "Default/Button_Normal.png";
constexpr std::int32_t kPlainFile = 0;

std::string dataRoot()
{
  return z2d::utils::bundleDirectory() + "data/";
}

bool startsWith(const std::string& text, const std::string& prefix)
{
  return text.rfind(prefix, 0) == 0;
}

bool isStateFileName(const std::string& name)
{
  return startsWith(name, "state") && name.size() >= 10 && name.compare(name.size() - 5, 5, ".json") == 0;
}

} // namespace

TestScenarioController::TestScenarioController(engine::Node* root, core::Session& session,
                                               scripting::CommandManager& commands,
                                               menuui::WindowManager& windowManager,
                                               components::BlueprintManager& blueprintManager,
                                               const staticmodel::CampaignList& campaigns,
                                               const staticmodel::Mod& mod, armies::ArmySession& armySession)
    : root(root), session(session), armySession(armySession),
      fixedArmies(std::make_unique<armies::FixedArmies>(blueprintManager)), windowManager(windowManager),
      blueprintManager(blueprintManager), campaigns(campaigns)
{
  (void)commands;
  fontPath = mod.generalUiFontPath();
  fontSize = std::min(mod.hitPointsFontSize(), mod.generalUiFontSize());
  if (root == nullptr)
  {
    return;
  }
  const engine::Extent2F size = root->readContentExtent();
  if (engine::ui::Button* back = makeButton("Back", 0.0f, 100000.0f))
  {
    back->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                           { backCallback(sender, type); });
  }
  playButton = makeButton("Play", 0.4f * size.width, 100001.0f);
  if (playButton != nullptr)
  {
    playButton->setTouchCallback([this](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                                 { playCallback(sender, type); });
    playButton->assignVisibility(false);
  }
  const auto makeList = [&](const char* name, float x, float widthFraction)
  {
    engine::ui::ListView* list = engine::ui::ListView::make();
    if (list == nullptr)
    {
      return list;
    }
    list->assignName(name);
    list->assignAnchor(engine::Vector2F(0.0f, 0.0f));
    list->assignPosition(engine::Vector2F(x, 0.0f));
    // The lists take their share of the root's content size.
    list->assignContentExtent(engine::Extent2F(widthFraction * size.width, size.height));
    list->setBackdropColor(engine::ByteRGB(63, 63, 63));
    list->setBackdropFillKind(engine::ui::Layout::BackdropFillKind::Solid);
    root->attachChild(list);
    return list;
  };
  listFiles = makeList("listFiles", 0.0f, 0.4f);
  listDetails = makeList("listDetails", 0.4f * size.width, 0.6f);
  currentDirectory = dataRoot() + "scenarios-test/";
  refreshFileList();
}

TestScenarioController::~TestScenarioController() = default;

engine::ui::Button* TestScenarioController::makeButton(const std::string& caption, float x, float depth)
{
  engine::ui::Button* button =
      engine::ui::Button::makeWithImages(kNormalImage, kPressedImage, kDisabledImage, kPlainFile);
  if (button == nullptr)
  {
    return nullptr;
  }
  button->useCaptionFontSized(fontPath, static_cast<float>(fontSize));
  button->changeCaption(caption);
  button->setCaptionColor(engine::ByteRGB(0, 0, 0));
  button->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  button->assignPosition(engine::Vector2F(x, 0.0f));
  button->setUniformSizing(true);
  button->assignGlobalDepth(depth);
  root->attachChild(button);
  return button;
}

void TestScenarioController::appendRow(
    engine::ui::ListView* list, const std::string& text,
    void (TestScenarioController::*handler)(engine::Ref*, engine::ui::Widget::TouchEventType))
{
  if (list == nullptr)
  {
    return;
  }
  engine::ui::Text* row = engine::ui::Text::make();
  if (row == nullptr)
  {
    return;
  }
  row->useFont(fontPath);
  row->changeFontSize(static_cast<float>(fontSize));
  row->replaceText(text);
  list->appendItem(row);
  row->assignTouchEnabled(true);
  row->setTouchCallback([this, handler](engine::Ref* sender, engine::ui::Widget::TouchEventType type)
                        { (this->*handler)(sender, type); });
}

void TestScenarioController::refreshFileList()
{
  const std::string data = dataRoot();
  std::vector<std::string> rows;
  if (startsWith(currentDirectory, data) && currentDirectory.size() > data.size())
  {
    rows.push_back("..");
  }
  for (const z2d::utils::DirectoryEntry& folder : z2d::utils::listDirectory(currentDirectory))
  {
    if (!folder.isDirectory)
    {
      continue;
    }
    bool stateFound = false;
    for (const z2d::utils::DirectoryEntry& file : z2d::utils::listDirectory(currentDirectory + folder.name))
    {
      if (!file.isDirectory && isStateFileName(file.name))
      {
        rows.push_back(folder.name + "/" + file.name);
        stateFound = true;
      }
    }
    if (!stateFound)
    {
      rows.push_back(folder.name + "/");
    }
  }
  std::sort(rows.begin(), rows.end());
  if (listFiles == nullptr)
  {
    return;
  }
  listFiles->clearItems();
  for (const std::string& row : rows)
  {
    appendRow(listFiles, row, &TestScenarioController::fileCallback);
  }
}

void TestScenarioController::clearDetails()
{
  if (listDetails != nullptr)
  {
    listDetails->clearItems();
  }
  if (playButton != nullptr)
  {
    playButton->assignVisibility(false);
  }
}

const staticmodel::Campaign* TestScenarioController::optionalForceCampaign() const
{
  int32_t index = 0;
  const staticmodel::Campaign* campaign = campaigns.findCampaignForScenario(scenarioPath, index);
  return campaign != nullptr && campaign->hasOptionalForces() ? campaign : nullptr;
}

const staticmodel::CampaignScenario*
TestScenarioController::campaignEntry(const staticmodel::Campaign& campaign) const
{
  return scenarioPath.size() > 5 ? campaign.findScenario(scenarioPath.substr(5)) : nullptr;
}

void TestScenarioController::refreshDetails()
{
  if (listDetails == nullptr)
  {
    return;
  }
  listDetails->clearItems();
  std::vector<std::string> rows{"Scenario: " + scenarioPath};
  if (details != nullptr)
  {
    for (const auto& [side, code] : details->sideCodes())
    {
      std::string level;
      const auto found = aiLevels.find(side);
      if (found != aiLevels.end() && found->second >= 0 && found->second <= 2)
      {
        level = std::string(kDifficultyNames[found->second]) + " AI";
      }
      rows.push_back("Side " + std::to_string(side) + " '" + code + "' " + level);
    }
  }
  if (const staticmodel::Campaign* campaign = optionalForceCampaign())
  {
    rows.push_back("  Core Force: " + campaign->getCoreForceName());
    if (const staticmodel::CampaignScenario* entry = campaignEntry(*campaign))
    {
      for (std::size_t i = 0; i < entry->optionalForces.size(); ++i)
      {
        rows.push_back(kOptionalForcePrefix + entry->optionalForces[i] +
                       (i == selectedOptionalForce ? " [*]" : ""));
      }
    }
  }
  for (const std::string& row : rows)
  {
    appendRow(listDetails, row, &TestScenarioController::detailCallback);
  }
  if (playButton != nullptr)
  {
    playButton->assignVisibility(true);
  }
}

void TestScenarioController::fileCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
  auto* text = dynamic_cast<engine::ui::Text*>(sender);
  if (type != engine::ui::Widget::TouchEventType::Ended || text == nullptr)
  {
    return;
  }
  // Refilling the list frees the tapped row: its text is copied first.
  chooseFile(text->currentText());
}

void TestScenarioController::chooseFile(const std::string& row)
{
  const std::string data = dataRoot();
  if (row == "..")
  {
    if (startsWith(currentDirectory, data) && currentDirectory.size() > data.size())
    {
      std::string up = currentDirectory;
      up.pop_back();
      up.erase(up.rfind('/') + 1);
      currentDirectory = up;
      refreshFileList();
    }
    clearDetails();
    return;
  }
  if (z2d::utils::isDirectory(currentDirectory + row))
  {
    currentDirectory += row;
    if (currentDirectory.back() != '/')
    {
      currentDirectory += '/';
    }
    refreshFileList();
    clearDetails();
    return;
  }
  scenarioPath = z2d::utils::bundleRelativePath(currentDirectory) + row;
  details = std::make_unique<staticmodel::ScenarioDetails>(scenarioPath, campaigns);
  aiLevels.clear();
  for (uint32_t side : details->aiSides())
  {
    aiLevels[side] = 1;
  }
  selectedOptionalForce = 0;
  refreshDetails();
}

void TestScenarioController::detailCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
  auto* text = dynamic_cast<engine::ui::Text*>(sender);
  if (type != engine::ui::Widget::TouchEventType::Ended || text == nullptr)
  {
    return;
  }
  chooseDetail(text->currentText());
}

void TestScenarioController::chooseDetail(const std::string& row)
{
  if (startsWith(row, "Side "))
  {
    std::vector<std::string> pieces;
    z2d::utils::splitString(pieces, row, ' ');
    if (pieces.size() < 2 || details == nullptr)
    {
      return;
    }
    uint32_t side = 0;
    const std::string& number = pieces[1];
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), side);
    if (error != std::errc() || end != number.data() + number.size() || !details->sideCodes().contains(side))
    {
      return;
    }
    // Human, then Casual, Standard, Hard, and back to human.
    const auto found = aiLevels.find(side);
    if (found == aiLevels.end())
    {
      aiLevels[side] = 0;
    }
    else if (found->second < 2)
    {
      ++found->second;
    }
    else
    {
      aiLevels.erase(found);
    }
    refreshDetails();
    return;
  }
  if (startsWith(row, kOptionalForcePrefix))
  {
    const staticmodel::Campaign* campaign = optionalForceCampaign();
    const staticmodel::CampaignScenario* entry = campaign != nullptr ? campaignEntry(*campaign) : nullptr;
    if (entry == nullptr)
    {
      return;
    }
    const std::string rest = row.substr(std::string(kOptionalForcePrefix).size());
    for (std::size_t i = 0; i < entry->optionalForces.size(); ++i)
    {
      if (startsWith(rest, entry->optionalForces[i]))
      {
        selectedOptionalForce = i;
        refreshDetails();
        return;
      }
    }
  }
}

void TestScenarioController::backCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
  if (type != engine::ui::Widget::TouchEventType::Ended || sender == nullptr)
  {
    return;
  }
  windowManager.closeWindow("test-scenario");
}

void TestScenarioController::playCallback(engine::Ref* sender, engine::ui::Widget::TouchEventType type)
{
  if (type != engine::ui::Widget::TouchEventType::Ended || sender == nullptr || details == nullptr)
  {
    return;
  }
  state::StartSetup setup;
  for (const auto& [side, code] : details->sideCodes())
  {
    (void)code;
    const auto found = aiLevels.find(side);
    if (found != aiLevels.end())
    {
      setup.aiDifficulties[side] = static_cast<uint32_t>(found->second);
      setup.aiSides.insert(side);
    }
    else
    {
      setup.aiDifficulties[side] = 0;
    }
  }
  int32_t index = 0;
  const staticmodel::Campaign* campaign = campaigns.findCampaignForScenario(scenarioPath, index);
  if (campaign != nullptr && campaign->hasOptionalForces())
  {
    auto core = std::make_unique<armies::ForceList>();
    auto optional = std::make_unique<armies::ForceList>();
    if (const armies::FixedArmy* army = fixedArmies->getFixedArmy(campaign->getCoreForceName()))
    {
      armies::forceListFromFixedArmy(*core, *army);
    }
    if (const staticmodel::CampaignScenario* entry = campaignEntry(*campaign))
    {
      if (entry->optionalForces.size() > selectedOptionalForce)
      {
        if (const armies::FixedArmy* army =
                fixedArmies->getFixedArmy(entry->optionalForces[selectedOptionalForce]))
        {
          armies::forceListFromFixedArmy(*optional, *army);
        }
      }
      armySession.offerArmies(std::move(core), std::move(optional), "");
    }
  }
  // Closing the windows retires this controller: what the start needs is taken first.
  menuui::WindowManager& windows = windowManager;
  core::Session& flow = session;
  const std::string path = scenarioPath;
  const std::string uid = campaign != nullptr ? campaign->getUid() : std::string();
  windows.closeAllWindows();
  // A failed start brings this window back, in its first state, and says why.
  flow.startScenario(path, uid, setup,
                     [&windows](bool ok)
                     {
                       if (!ok)
                       {
                         reportFailedStart(windows, "test-scenario");
                       }
                     });
}

} // namespace wincontrollers
