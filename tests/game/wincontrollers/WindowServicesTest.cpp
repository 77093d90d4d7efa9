// Every window gets its own controller from the services the composition root hands the program's
// factory: the army builder's windows, the online windows and the scenario menu, each opened through
// the window manager over a game of the root; and the window names the sample mod and its windows
// use each name a window of the bundle.
#include "game/wincontrollers/ArmiesListController.h"
#include "game/wincontrollers/ChooseAIArmyController.h"
#include "game/wincontrollers/ChooseScenarioController.h"
#include "game/wincontrollers/EditArmyController.h"
#include "game/wincontrollers/LogInController.h"
#include "game/wincontrollers/MultiplayerController.h"
#include "game/wincontrollers/NewArmyController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/StartMenuController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace
{

class WindowServicesTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // The program's factory: a window without its controller's services is refused, never made plain.
  std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory() override
  {
    return std::make_unique<wincontrollers::WindowControllerFactory>(*commands, *windows, *mod);
  }
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    // The services as the program's game hands them over, the online ones among them; the lobby's
    // log-in goes to a closed port of this machine.
    core::GameServices& game = newBattle().game();
    game.client.setServerRoot("http://127.0.0.1:9/api/");
  }
};

template <typename Controller> bool opensWith(menuui::WindowManager& windows, const std::string& window)
{
  windows.showWindow(window);
  return dynamic_cast<Controller*>(windows.findController(window)) != nullptr;
}

TEST_F(WindowServicesTest, TheArmyAndOnlineWindowsAndTheScenarioMenuHaveTheirOwnControllers)
{
  testsupport::LogLines log;
  const struct
  {
    const char* window;
    std::function<bool(menuui::WindowManager&, const std::string&)> check;
  } cases[] = {
      {"start-menu", opensWith<wincontrollers::StartMenuController>},
      {"armies-list", opensWith<wincontrollers::ArmiesListController>},
      {"new-army", opensWith<wincontrollers::NewArmyController>},
      {"edit-army", opensWith<wincontrollers::EditArmyController>},
      {"choose-ai-army", opensWith<wincontrollers::ChooseAIArmyController>},
      {"multiplayer-login", opensWith<wincontrollers::LogInController>},
      {"multiplayer-register", opensWith<wincontrollers::LogInController>},
      {"multiplayer", opensWith<wincontrollers::MultiplayerController>},
      {"scenario-menu", opensWith<wincontrollers::ChooseScenarioController>},
  };
  for (const auto& c : cases)
  {
    EXPECT_TRUE(c.check(*windows, c.window)) << c.window;
    windows->closeAllWindows();
    frame();
  }
  EXPECT_TRUE(log.errors().empty()) << log.errors().front();
}

TEST_F(WindowServicesTest, TheScenarioMenuHandsItsScenarioToTheBriefing)
{
  open("scenario-menu");
  ASSERT_TRUE(commands->runText("chooseStandaloneScenario(\"scenarios/pack-skirmishes/ridge/state.json\");"));
  frame();
  auto* briefing = windows->findScenarioBriefingController("scenario-briefing");
  ASSERT_NE(briefing, nullptr);
  EXPECT_EQ(briefing->readScenarioPath(), "scenarios/pack-skirmishes/ridge/state.json");
  EXPECT_EQ(briefing->readDifficulty(), 1);
  // The menu stays under the briefing; the command goes with it.
  EXPECT_TRUE(windows->isWindowOpen("scenario-menu"));
  windows->closeWindow("scenario-menu");
  windows->closeWindow("scenario-briefing");
  frame();
  commands->runText("chooseStandaloneScenario(\"scenarios/pack-skirmishes/ridge/state.json\");");
  frame();
  EXPECT_FALSE(windows->isWindowOpen("scenario-briefing"));
}

} // namespace

namespace
{

std::string fileText(const std::filesystem::path& path)
{
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The editor sources keep their scripts in attributes, with quotes written as entities.
std::string unescapeXml(std::string text)
{
  for (const auto& [entity, character] : std::map<std::string, std::string>{{"&quot;", "\""}, {"&amp;", "&"}})
  {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
    {
      text.replace(at, entity.size(), character);
    }
  }
  return text;
}

// Each window name the text opens, switches to or closes, with the file that names it.
void collectOpenedWindows(const std::string& text, const std::string& file,
                          std::map<std::string, std::set<std::string>>& names)
{
  static const std::regex opening(
      R"re(\b(showWindow|switchWindow|showWindowClosingOthers|closeWindow)\(\s*\\?"([^"\\]*)\\?"\s*\))re");
  for (auto match = std::sregex_iterator(text.begin(), text.end(), opening); match != std::sregex_iterator();
       ++match)
  {
    names[(*match)[2]].insert(file);
  }
}

TEST(BundledWindowNames, EveryWindowTheModTheWindowsAndTheGameOpenIsABundledWindow)
{
  const std::filesystem::path bundle(TARVEL_BUNDLE_DIR);
  const std::filesystem::path sources = bundle.parent_path();
  std::set<std::string> bundled;
  std::map<std::string, std::set<std::string>> used;
  for (const auto& entry : std::filesystem::directory_iterator(bundle / "ui-src"))
  {
    if (entry.path().extension() == ".csd")
    {
      bundled.insert(entry.path().stem().string());
      collectOpenedWindows(unescapeXml(fileText(entry.path())), entry.path().filename().string(), used);
    }
  }
  // The mod's scripts and data files, and the game's own code.
  for (const std::filesystem::path& folder : {bundle / "data", sources / "game"})
  {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
      const std::string extension = entry.path().extension().string();
      if (extension == ".script" || extension == ".json" || extension == ".cpp")
      {
        collectOpenedWindows(fileText(entry.path()), entry.path().lexically_relative(sources).string(), used);
      }
    }
  }
  // The windows the settings of the sample mod and of each era's mod name: each campaign's windows,
  // the battle's menu and, in a network game, its own menu (the same name with "-multiplayer"), and
  // the heads-up windows over the map.
  std::vector<std::filesystem::path> mods{bundle / "data" / "mod.json"};
  for (const auto& era : std::filesystem::directory_iterator(sources / "bundle-eras"))
  {
    mods.push_back(era.path() / "data" / "mod.json");
  }
  static const std::regex modWindow(
      R"re("(window|nextWindow|victoryWindow|mainMenuWindow)"\s*:\s*"([^"]*)")re");
  for (const std::filesystem::path& file : mods)
  {
    const std::string where = file.lexically_relative(sources).string() + " ";
    const std::string mod = fileText(file);
    ASSERT_FALSE(mod.empty()) << where;
    for (auto match = std::sregex_iterator(mod.begin(), mod.end(), modWindow);
         match != std::sregex_iterator(); ++match)
    {
      used[(*match)[2]].insert(where + (*match)[1].str());
      if ((*match)[1] == "mainMenuWindow")
      {
        used[(*match)[2].str() + "-multiplayer"].insert(where + "mainMenuWindow in a network game");
      }
    }
    rapidjson::Document document;
    document.Parse(mod.c_str(), mod.size());
    ASSERT_TRUE(document.IsObject()) << where;
    const auto hud = document.FindMember("hudWindows");
    ASSERT_TRUE(hud != document.MemberEnd() && hud->value.IsArray()) << where;
    for (const auto& name : hud->value.GetArray())
    {
      ASSERT_TRUE(name.IsString()) << where;
      used[name.GetString()].insert(where + "hudWindows");
    }
  }
  ASSERT_GT(used.size(), 10u);
  for (const auto& [name, files] : used)
  {
    EXPECT_TRUE(bundled.count(name) != 0)
        << "\"" << name << "\" names no window of the bundle; used in " << *files.begin();
  }
}

} // namespace
