// The campaign windows as the player meets them: the campaign chooser, the campaign selection map
// (a click inside a region's mask opens its pop-up, a click outside every region opens nothing) and
// the campaign's own window, which opens the battles the player has earned and starts the chosen one;
// a campaign's progress resumed from the start menu through the campaign autosave, with the army
// history the next battle carries; and the bad input these windows meet.
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/ScrollView.h"
#include "game/armies/ArmyHistory.h"
#include "game/armies/FixedArmy.h"
#include "game/armies/ForceList.h"
#include "game/core/SavedGames.h"
#include "game/mapview/ShaderManager.h"
#include "game/scores/LocalPlayer.h"
#include "game/scores/LocalPlayerCollection.h"
#include "game/scores/ScenarioScore.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/wincontrollers/CampaignMenuController.h"
#include "game/wincontrollers/CampaignSelectionMapController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

const std::string CROSSING = "scenarios/campaign-danube/crossing/state.json";
const std::string VILLAGE = "scenarios/campaign-danube/village/state.json";
const std::string MENU = "campaign-menu-danube";
const std::string MAP = "campaign-selection-map";

class CampaignWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // A battle whose windows tint the campaign map with the map's shaders, as the program's do.
  ComputerBattle& newCampaignBattle() { return newBattle(); }
  scores::LocalPlayer& player() { return *battle->game().localPlayers.getCurrentLocalPlayer(); }
  void addScore(const std::string& path, int32_t points, int32_t medals)
  {
    ASSERT_TRUE(player().addScore(
        std::make_unique<scores::ScenarioScore>("data/" + path, 0, points, 2000, medals, true, 1)));
  }
  const staticmodel::Campaign& danube() { return *battle->game().mod.campaigns().findByUid("danube"); }
  wincontrollers::CampaignSelectionMapController* map()
  {
    return dynamic_cast<wincontrollers::CampaignSelectionMapController*>(windows->findController(MAP));
  }
  // Opens the map and runs the frames its delayed set-up (icons, tints) waits for; the game's frame
  // step ticks the timer.
  void openMap()
  {
    open(MAP);
    timer->tickFrame();
    timer->tickFrame();
    frame();
  }
  wincontrollers::CampaignMenuController* menu()
  {
    return dynamic_cast<wincontrollers::CampaignMenuController*>(windows->findController(MENU));
  }
  // Clicks the map picture at a point of it (picture points, y from the top).
  void clickMap(float x, float yFromTop)
  {
    auto* image = dynamic_cast<engine::ui::ImageView*>(control(MAP, "mapImage"));
    ASSERT_NE(image, nullptr);
    const float height = image->readContentExtent().height;
    const engine::Vector2F world = image->mapLocalToWorld(engine::Vector2F(x + 0.25f, height - yFromTop));
    tapAt(world.x, world.y);
  }
  // The bundled mask of the Danube region.
  static std::string maskPath()
  {
    return std::string(TARVEL_BUNDLE_DIR) + "/art/hd/campaign-selection-alpha/map-danube.png.dat";
  }
  // The first set cell of the mask's middle row, as a picture point at its left edge (x) and the
  // middle of its row (y).
  static std::pair<int, int> leftEdgeOfRegion()
  {
    const wincontrollers::CampaignRegionMask mask(maskPath());
    const int row = mask.height() / 2;
    const int y = (mask.originY() + row) * 4 + 2;
    for (int x = mask.originX() * 4; x < (mask.originX() + mask.width()) * 4; ++x)
    {
      if (mask.contains(static_cast<float>(x), static_cast<float>(y)))
      {
        return {x, y};
      }
    }
    return {-1, -1};
  }
  // The campaign's core force after its first battle: the fixed army with every unit two hit points
  // down, so that a carried force can be told from a fresh one.
  std::unique_ptr<armies::ForceList> woundedCoreForce()
  {
    armies::FixedArmies fixedArmies(battle->game().blueprints);
    const armies::FixedArmy* core = fixedArmies.getFixedArmy(danube().getCoreForceName());
    auto list = std::make_unique<armies::ForceList>();
    if (core != nullptr)
    {
      armies::forceListFromFixedArmy(*list, *core);
    }
    for (armies::ForceEntry& entry : *list)
    {
      entry.hp = std::max(1, entry.hp - 2);
    }
    return list;
  }
  // Chooses the standard difficulty and plays the briefing: the battle starts.
  bool startChosenBattle(ComputerBattle& game)
  {
    return game.beginThrough(
        [&]
        {
          tapControl("choose-difficulty-level", "standardButton");
          frame();
          tapControl("scenario-briefing", "playButton");
          frame();
          return game.game().session.world() != nullptr;
        },
        DIE);
  }

  // The region masks are read from the bundle folder.
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
};

// The chooser shows the campaign's score and progress and leads to the map; a click outside the
// region opens nothing, a click on the region's edge opens its pop-up with the campaign's figures,
// and its play-as button opens the campaign's own window with the battles earned so far open, whose
// second battle then starts through the difficulty window and the briefing.
TEST_F(CampaignWindowsTest, ACampaignIsChosenOnTheMapByAClickInsideItsRegionAndItsNextBattleStarted)
{
  ComputerBattle& game = newCampaignBattle();
  addScore(CROSSING, 1500, 2);
  open("choose-campaign-menu");
  EXPECT_EQ(textOf("choose-campaign-menu", "lblScore-danube"), "Score: 1500");
  EXPECT_TRUE(isShown("choose-campaign-menu", "lblScore-danube"));
  EXPECT_EQ(textOf("choose-campaign-menu", "lblProgress-danube"), "1 / 2");
  picture("campaign-chooser");

  tapControl("choose-campaign-menu", "mapButton");
  frame();
  timer->tickFrame();
  timer->tickFrame();
  frame();
  ASSERT_NE(map(), nullptr);
  ASSERT_TRUE(map()->isComplete());
  EXPECT_EQ(map()->maskCount(), 1u);
  EXPECT_FALSE(isShown(MAP, "popupImage"));
  // The tints are made a frame after the window opened: one battle of two won is not complete.
  engine::Sprite* overlay = map()->overlayOf("danube");
  ASSERT_NE(overlay, nullptr);
  EXPECT_EQ(overlay->readColour(), engine::ByteRGB(217, 217, 217));

  const auto [edgeX, edgeY] = leftEdgeOfRegion();
  ASSERT_GE(edgeX, 0);
  // One point left of the region's edge: no region, no pop-up, no window.
  clickMap(static_cast<float>(edgeX - 1), static_cast<float>(edgeY));
  EXPECT_EQ(map()->currentRegion(), "");
  EXPECT_FALSE(isShown(MAP, "popupImage"));
  EXPECT_EQ(windows->openWindowCount(), 2u);

  clickMap(static_cast<float>(edgeX), static_cast<float>(edgeY));
  EXPECT_EQ(map()->currentRegion(), "danube");
  ASSERT_TRUE(isShown(MAP, "popupImage"));
  EXPECT_EQ(textOf(MAP, "campaignNameText"), "On the Danube");
  EXPECT_EQ(textOf(MAP, "textProgress0"), "1/2");
  EXPECT_EQ(textOf(MAP, "textScore0"), "1500");
  EXPECT_TRUE(isShown(MAP, "buttonSide0"));
  EXPECT_FALSE(isShown(MAP, "buttonSide1"));
  picture("campaign-selection-map-popup");

  tapControl(MAP, "buttonSide0");
  frame();
  ASSERT_NE(menu(), nullptr);
  EXPECT_FALSE(windows->isWindowOpen(MAP));
  EXPECT_EQ(menu()->readProgressIndex(), 0);
  EXPECT_TRUE(isEnabled(MENU, "scenarioButton1"));
  EXPECT_TRUE(isEnabled(MENU, "scenarioButton2"));
  EXPECT_TRUE(isShown(MENU, "s1m1"));
  EXPECT_TRUE(isShown(MENU, "s1m2"));
  EXPECT_FALSE(isShown(MENU, "s1m3"));
  EXPECT_FALSE(isShown(MENU, "s2m1"));
  picture("campaign-menu-danube");

  tapControl(MENU, "scenarioButton2");
  frame();
  ASSERT_TRUE(windows->isWindowOpen("choose-difficulty-level"));
  ASSERT_TRUE(startChosenBattle(game));
  EXPECT_EQ(game.game().session.campaignUid(), "danube");
  EXPECT_EQ(game.game().session.gamePath(), "data/" + VILLAGE);
}

// The campaign's own window opens exactly the battles the progression rules allow, with the medals
// of the battles won so far.
TEST_F(CampaignWindowsTest, TheCampaignWindowOpensTheEarnedBattlesWithTheirMedals)
{
  struct Case
  {
    const char* what;
    int32_t crossingMedals; // -1: the crossing not won
    int32_t villageMedals;  // -1: the village not won
    bool unlockAll;
    bool villageOpen;
    int32_t crossingShown;
    int32_t villageShown;
  };
  const Case cases[] = {
      {"nothing won", -1, -1, false, false, 0, 0},
      {"the crossing won", 2, -1, false, true, 2, 0},
      {"both won, many medals", 5, 1, false, true, 3, 1},
      {"only the village won", -1, 3, false, false, 0, 0},
      {"every scenario unlocked", -1, 3, true, true, 0, 3},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(scores::LocalPlayer::filePath());
    newCampaignBattle();
    config->setBool("unlock-all-scenarios", c.unlockAll);
    if (c.crossingMedals >= 0)
    {
      addScore(CROSSING, 1000, c.crossingMedals);
    }
    if (c.villageMedals >= 0)
    {
      addScore(VILLAGE, 800, c.villageMedals);
    }
    windows->closeAllWindows();
    open(MENU);
    EXPECT_TRUE(isEnabled(MENU, "scenarioButton1"));
    EXPECT_EQ(isEnabled(MENU, "scenarioButton2"), c.villageOpen);
    for (int j = 1; j <= 3; ++j)
    {
      EXPECT_EQ(isShown(MENU, "s1m" + std::to_string(j)), c.crossingShown >= j) << j;
      EXPECT_EQ(isShown(MENU, "s2m" + std::to_string(j)), c.villageShown >= j) << j;
    }
    // A battle not reached is refused when its command runs anyway.
    testsupport::LogLines log;
    commands->runText("chooseCampaignScenario(\"" + VILLAGE + "\");");
    frame();
    EXPECT_EQ(windows->isWindowOpen("choose-difficulty-level"), c.villageOpen);
    EXPECT_EQ(log.warned("Have not yet got as far as scenario"), !c.villageOpen);
    config->setBool("unlock-all-scenarios", false);
  }
}

// The campaign autosave is all the start menu has: resuming opens the campaign's window, which is
// told to continue from that army history; the next battle starts with the core force the history
// carries, hit point for hit point.
TEST_F(CampaignWindowsTest, ResumingFromTheStartMenuContinuesTheCampaignWithItsArmyHistory)
{
  std::vector<std::pair<std::string, int32_t>> written;
  {
    newCampaignBattle();
    addScore(CROSSING, 1500, 2);
    armies::ArmyHistory history(core::campaignHistoryPath(core::autosaveFileName()),
                                battle->game().blueprints);
    std::unique_ptr<armies::ForceList> force = woundedCoreForce();
    ASSERT_FALSE(force->empty());
    for (const armies::ForceEntry& entry : *force)
    {
      written.emplace_back(entry.blueprint->name(), entry.hp);
    }
    history.set(danube().scenarioStatePathAt(0), std::move(force));
    ASSERT_TRUE(history.write(core::campaignHistoryPath(core::autosaveFileName())));
  }
  ASSERT_FALSE(core::savedGameExists(core::autosaveFileName()));

  // A new session: the scores and the history are read back from their files.
  ComputerBattle& game = newCampaignBattle();
  open("start-menu");
  commands->runText("startMenuResume();");
  frame();
  ASSERT_NE(menu(), nullptr);
  EXPECT_EQ(menu()->readHistoryFileName(), "autosave.json");
  EXPECT_TRUE(isEnabled(MENU, "scenarioButton2"));
  picture("campaign-menu-resumed");

  tapControl(MENU, "scenarioButton2");
  frame();
  ASSERT_TRUE(startChosenBattle(game));
  EXPECT_EQ(game.game().session.gamePath(), "data/" + VILLAGE);
  const armies::ForceList carried = armies::collectSurvivingCoreForce(game.game().store, 0);
  ASSERT_EQ(carried.size(), written.size());
  for (size_t i = 0; i < carried.size(); ++i)
  {
    EXPECT_EQ(carried[i].blueprint->name(), written[i].first) << i;
    // At the standard difficulty a wounded unit takes the field with one point back.
    EXPECT_EQ(carried[i].hp, written[i].second + 1) << i;
  }
}

// A campaign autosave that is missing, damaged or names no campaign opens nothing and is left as it
// was.
TEST_F(CampaignWindowsTest, AMissingOrDamagedCampaignHistoryOpensNothingAndIsKept)
{
  const std::string path = core::campaignHistoryPath(core::autosaveFileName());
  const char* const damaged[] = {
      nullptr,
      "{\"h\": {\"data/scenarios/campaign-danube/crossing/state.json\": [",
      "\x01\x02not json at all",
      "{\"h\": {\"data/scenarios/campaign-gone/first/state.json\": []}}",
      "{\"h\": 7}",
  };
  for (const char* text : damaged)
  {
    SCOPED_TRACE(text != nullptr ? text : "no file");
    newCampaignBattle();
    std::filesystem::remove(path);
    if (text != nullptr)
    {
      testsupport::writeFile(path, text);
    }
    open("start-menu");
    commands->runText("startMenuResume();");
    frame();
    EXPECT_FALSE(windows->isWindowOpen(MENU));
    EXPECT_EQ(battle->game().session.world(), nullptr);
    if (text != nullptr)
    {
      EXPECT_EQ(testsupport::readFile(path), text);
    }
  }
}

// Region masks that are missing or damaged make no region: the map opens, a click on the region's
// place opens nothing, and the file is said to be unusable.
TEST_F(CampaignWindowsTest, AMissingOrDamagedRegionMaskMakesNoRegionToClick)
{
  testsupport::TempFolder bundle{"campaign-map-bundle"};
  const std::filesystem::path folder =
      std::filesystem::path(bundle.path()) / "art/hd/campaign-selection-alpha";
  std::filesystem::create_directories(folder);
  const std::string good = testsupport::readFile(maskPath());
  ASSERT_GT(good.size(), 16u);
  struct Case
  {
    const char* what;
    std::string bytes; // empty: no file
  };
  std::string wrongSize = good;
  wrongSize[8] = static_cast<char>(0xFF); // a width far larger than the bits held
  wrongSize[9] = static_cast<char>(0x7F);
  const Case cases[] = {
      {"no mask file", ""},
      {"cut inside its header", good.substr(0, 10)},
      {"cut inside its bits", good.substr(0, good.size() / 2)},
      {"a size larger than its bits", wrongSize},
  };
  const auto [edgeX, edgeY] = leftEdgeOfRegion();
  ASSERT_GE(edgeX, 0);
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder / "map-danube.png.dat");
    if (!c.bytes.empty())
    {
      testsupport::writeFile((folder / "map-danube.png.dat").string(), c.bytes);
    }
    z2d::utils::testing::ScopedEnv otherBundle{"BUNDLE_DIR", bundle.path()};
    newCampaignBattle();
    testsupport::LogLines log;
    openMap();
    ASSERT_NE(map(), nullptr);
    if (!c.bytes.empty())
    {
      EXPECT_FALSE(log.warnings().empty());
    }
    // A click in the middle of where the region is.
    clickMap(static_cast<float>(edgeX + 40), static_cast<float>(edgeY));
    EXPECT_EQ(map()->currentRegion(), "");
    EXPECT_FALSE(isShown(MAP, "popupImage"));
    windows->closeAllWindows();
    frame();
  }
}

// Only the region's campaigns can be chosen; a scroll pans the map within its bounds.
TEST_F(CampaignWindowsTest, ChoosingASideNeedsARegionAndScrollingStaysOnTheMap)
{
  newCampaignBattle();
  openMap();
  ASSERT_NE(map(), nullptr);
  {
    testsupport::LogLines log;
    commands->runText("chooseSide(0);");
    EXPECT_TRUE(log.warned("Tried to choose campaign index 0, but current max is -1"));
  }
  const auto [edgeX, edgeY] = leftEdgeOfRegion();
  clickMap(static_cast<float>(edgeX + 8), static_cast<float>(edgeY));
  ASSERT_EQ(map()->currentRegion(), "danube");
  {
    testsupport::LogLines log;
    commands->runText("chooseSide(1);");
    EXPECT_TRUE(log.warned("Tried to choose campaign index 1, but current max is 0"));
    EXPECT_TRUE(windows->isWindowOpen(MAP));
  }
  // A second click on the same region changes nothing; the info button opens the region's page.
  clickMap(static_cast<float>(edgeX + 12), static_cast<float>(edgeY));
  EXPECT_TRUE(isShown(MAP, "popupImage"));
  tapControl(MAP, "infoButton");
  frame();
  EXPECT_TRUE(windows->isWindowOpen("campaign-info-danube"));
  windows->closeWindow("campaign-info-danube");
  frame();

  // Far beyond the map's edges in both directions: the content stops at its bounds.
  EXPECT_TRUE(map()->onScroll({0, 0}, {5000, 5000}));
  auto* scroll = dynamic_cast<engine::ui::ScrollView*>(control(MAP, "mainScrollView"));
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->contentAreaPosition().x, 0.0f);
  EXPECT_EQ(scroll->contentAreaPosition().y, 0.0f);
  EXPECT_TRUE(map()->onScroll({0, 0}, {-5000, -5000}));
  EXPECT_EQ(scroll->contentAreaPosition().x, 960.0f - 1280.0f);
  EXPECT_EQ(scroll->contentAreaPosition().y, 600.0f - 900.0f);
}

// The chooser opens a campaign's window by its button and refuses a name no campaign has.
TEST_F(CampaignWindowsTest, TheChooserOpensOnlyACampaignItHas)
{
  newCampaignBattle();
  open("choose-campaign-menu");
  // Nothing won: the score stays hidden.
  EXPECT_FALSE(isShown("choose-campaign-menu", "lblScore-danube"));
  EXPECT_EQ(textOf("choose-campaign-menu", "lblProgress-danube"), "0 / 2");
  {
    testsupport::LogLines log;
    commands->runText("chooseCampaign(\"campaign-menu-nowhere\");");
    frame();
    EXPECT_TRUE(log.warned("ChooseCampaignController: No such campaign: campaign-menu-nowhere"));
    EXPECT_EQ(windows->openWindowCount(), 1u);
  }
  tapControl("choose-campaign-menu", "danubeButton");
  frame();
  EXPECT_TRUE(windows->isWindowOpen(MENU));
  EXPECT_FALSE(windows->isWindowOpen("choose-campaign-menu"));
  EXPECT_TRUE(isEnabled(MENU, "scenarioButton1"));
  EXPECT_FALSE(isEnabled(MENU, "scenarioButton2"));
}

// A map closed before its delayed set-up ran leaves nothing for the timer to reach.
TEST_F(CampaignWindowsTest, AMapClosedBeforeItsTintsAreMadeLeavesNothingToRun)
{
  newCampaignBattle();
  open(MAP);
  windows->closeAllWindows();
  frame();
  frame();
  timer->tickFrame();
  timer->tickFrame();
  EXPECT_FALSE(windows->isWindowOpen(MAP));
}

// The next battle of a campaign whose file is missing: the player is told so at once, and the
// campaign's scores and army history stay as they were.
class MissingBattleCampaignTest : public CampaignWindowsTest
{
protected:
  void SetUp() override
  {
    // The bundle's mod with the campaign's second battle pointing at a file that does not exist.
    std::string mod = testsupport::readFile(std::string(TARVEL_BUNDLE_DIR) + "/data/mod.json");
    const std::string from = "\"state\": \"village/state\"";
    const std::size_t at = mod.find(from);
    ASSERT_NE(at, std::string::npos);
    mod.replace(at, from.size(), "\"state\": \"vanished/state\"");
    std::filesystem::create_directories(overlay.path("data"));
    testsupport::writeFile(overlay.path("data/mod.json"), mod);
    CampaignWindowsTest::SetUp();
  }
  std::vector<std::string> searchFolders() const override
  {
    std::vector<std::string> folders = CampaignWindowsTest::searchFolders();
    folders.insert(folders.begin(), overlay.path());
    return folders;
  }
  testsupport::TempFolder overlay{"missing-battle-mod"};
};

TEST_F(MissingBattleCampaignTest, TheMissingNextBattleIsReportedAndNothingIsLost)
{
  ComputerBattle& game = newCampaignBattle();
  ASSERT_EQ(danube().scenarioStatePathAt(1), "data/scenarios/campaign-danube/vanished/state.json");
  addScore(CROSSING, 1500, 2);
  const std::string scores = testsupport::readFile(scores::LocalPlayer::filePath());
  open(MENU);
  testsupport::LogLines log;
  commands->runText("chooseCampaignScenario(\"scenarios/campaign-danube/vanished/state.json\");");
  frame();
  EXPECT_TRUE(log.warned("the battle 'data/scenarios/campaign-danube/vanished/state.json' is missing"));
  ASSERT_TRUE(windows->isWindowOpen("message"));
  EXPECT_EQ(textOf("message", "windowText"),
            "The next battle of this campaign is missing from the game's files.");
  EXPECT_FALSE(windows->isWindowOpen("choose-difficulty-level"));
  EXPECT_TRUE(windows->isWindowOpen(MENU));
  EXPECT_EQ(game.game().session.world(), nullptr);
  picture("campaign-missing-battle");
  EXPECT_EQ(testsupport::readFile(scores::LocalPlayer::filePath()), scores);
}

} // namespace
