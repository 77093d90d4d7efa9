// The layout check over the battle screen in each era, at the window sizes 1024 x 768, 1280 x 800 and
// 1920 x 1080 with the design resolution the program takes for them (data/start.json's nearest aspect,
// shown whole): the battle started through the game flow, a unit selected and the combat analysis of
// its attack shown, and then every visible text of the overlay inside its panel and the window, every
// caption inside its button, no two visible texts or buttons on top of each other, and the analysis's
// panels inside the window and clear of everything else the overlay draws. Each case writes a picture of
// the whole screen at its window size.
#include "tests/game/gameui/CombatAnalysisRig.h"
#include "tests/game/gameui/EraModRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/CombatAnalysisTextPanel.h"
#include "game/gameui/DeploymentView.h"
#include "game/gameui/FacingView.h"
#include "game/gameui/MapSpriteButton.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/UnitState.h"
#include "game/shell/StartUp.h"
#include "tests/support/ScopedEnv.h"

#include <rapidjson/document.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace gameuitest
{
namespace
{

struct LayoutWindowSize
{
  int width;
  int height;
};

std::string layoutSizeName(const LayoutWindowSize& size)
{
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

std::string layoutCaseName(const ::testing::TestParamInfo<LayoutWindowSize>& info)
{
  return layoutSizeName(info.param);
}

// Faults the check finds on the battle screen that are not mended yet, by the control they concern; each
// is printed when found, and any other fault fails the test.
const char* knownFault(const std::string& fault)
{
  static const std::vector<std::pair<const char*, const char*>> known = {};
  for (const auto& [control, why] : known)
  {
    if (fault.find(control) != std::string::npos)
    {
      return why;
    }
  }
  return nullptr;
}

const LayoutWindowSize kLayoutSizes[] = {{1024, 768}, {1280, 800}, {1920, 1080}};

// The battle screen's rig on a view of the window size, with the design resolution the program takes.
class SizedBattle : public AnalysisRig, public ::testing::WithParamInterface<LayoutWindowSize>
{
protected:
  void SetUp() override
  {
    // The drawing surface is the window, so the pictures show the whole screen at each size.
    const LayoutWindowSize size = GetParam();
    stageWidth = size.width;
    stageHeight = size.height;
    std::ifstream in(std::string(TARVEL_BUNDLE_DIR) + "/data/start.json");
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document start;
    start.Parse(text.str().c_str());
    ASSERT_FALSE(start.HasParseError());
    const core::DesignRatio ratio =
        core::chooseDesignRatio(&start, static_cast<float>(size.width) / static_cast<float>(size.height));
    stageDesign = engine::Extent2F(ratio.designWidth, ratio.designHeight);
    stagePolicy = engine::ResolutionPolicy::Contain;
    AnalysisRig::SetUp();
  }

  // The scenario started, its objectives closed by their continue command, the view on the local side.
  void startSized(const std::string& scenario)
  {
    core::GameServices& g = game();
    ASSERT_TRUE(g.startScenario(scenario));
    loop(2);
    g.camera.applyCameras();
    loop(1);
    ASSERT_NO_FATAL_FAILURE(closeObjectivesByCommand());
  }

  // The check's faults on the overlay as it stands, one line each; the known faults are printed.
  std::string faults()
  {
    std::string all;
    const engine::Extent2F visible = director->readVisibleSize();
    const engine::Extent2F root = overlayRoot()->readContentExtent();
    if (root.width != visible.width || root.height != visible.height)
    {
      all += "the overlay does not fill the visible area\n";
    }
    std::vector<std::string> found = layoutcheck::checkLayout(overlayRoot(), true);
    // The analysis's panels stand over the map beside the units: they cover no bar or panel.
    const std::vector<std::string> arrows = {"spriteCombatAnalysisLeftArrow",
                                             "spriteCombatAnalysisRightArrow"};
    for (std::string& fault :
         layoutcheck::checkFloatingPanels(overlayRoot(),
                                          {"panelAttacker", "panelDefender", "panelAttackerClose",
                                           "panelDefenderClose", "combatAnalysisPanel"},
                                          arrows))
    {
      found.push_back(std::move(fault));
    }
    // Nor does an arrow stand on a button: the window's, or the turn buttons beside the unit on the map.
    for (std::string& fault :
         layoutcheck::checkCompanionsClearOfButtons(overlayRoot(), arrows, mapTurnButtons()))
    {
      found.push_back(std::move(fault));
    }
    for (const std::string& fault : found)
    {
      const char* known = knownFault(fault);
      if (known != nullptr)
      {
        std::printf("known fault (%s): %s\n", known, fault.c_str());
        continue;
      }
      all += fault + "\n";
    }
    return all;
  }

  // The analysis of the battery's shot at the British line shown.
  void showBatteryShotAtLine()
  {
    const std::shared_ptr<orders::PossibleOrder> shot =
        listed(core::testing::BATTERY, orders::RangedAttack, core::testing::BRITISH_LINE);
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(screen.combatAnalysis(), nullptr);
    ASSERT_TRUE(screen.combatAnalysis()->show(shot));
    loop(2);
  }

  // The first unit of the local side that carries a weapon of the kind, and the first unit of another
  // side.
  void pickUnits(uint32_t& shooter, uint32_t& enemy,
                 components::ComponentType weapon = components::RangedWeapon)
  {
    shooter = enemy = kAnalysisNoUnit;
    const uint32_t local = game().players.localSide();
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
      const bool selectable = game().store.getComponent(id, components::Selectable) != nullptr;
      const bool armed = game().store.getComponent(id, weapon) != nullptr;
      if (allegiance.side == local && armed && selectable && shooter == kAnalysisNoUnit)
      {
        shooter = id;
      }
      if (allegiance.side != local && selectable && enemy == kAnalysisNoUnit)
      {
        enemy = id;
      }
    }
    ASSERT_NE(shooter, kAnalysisNoUnit);
    ASSERT_NE(enemy, kAnalysisNoUnit);
  }

  // The shooter selected and the analysis of its attack of the type (a shot unless told) at the enemy
  // beside it shown, by whichever analysis the overlay has.
  void showShot(uint32_t shooter, uint32_t enemy, int32_t type = orders::RangedAttack)
  {
    standOn(enemy, besideOf(shooter));
    loop(1);
    const std::shared_ptr<orders::PossibleOrder> shot = listed(shooter, type, enemy);
    ASSERT_NE(shot, nullptr);
    if (screen.combatAnalysis() != nullptr)
    {
      ASSERT_TRUE(screen.combatAnalysis()->show(shot));
    }
    else
    {
      // The fire-team era's outpost gives this shot no outcome text: the screen is checked with the
      // unit selected all the same.
      ASSERT_NE(screen.combatAnalysisPanel(), nullptr);
      screen.combatAnalysisPanel()->show(shot);
    }
    loop(2);
  }

  // The local side's units a player can select, by id.
  std::vector<uint32_t> localSelectableUnits()
  {
    const uint32_t local = game().players.localSide();
    std::vector<uint32_t> units;
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      if (static_cast<const components::AllegianceComponent&>(*component).side == local &&
          game().store.getComponent(id, components::Selectable) != nullptr)
      {
        units.push_back(id);
      }
    }
    std::sort(units.begin(), units.end());
    return units;
  }

  // The full weapon chart of each selectable unit of the local side shown in turn, by the command its
  // disclosure triangle runs: the check's faults, each under the unit's id.
  std::string eachUnitsChartFaults(const std::string& pictureName)
  {
    const std::vector<uint32_t> units = localSelectableUnits();
    std::string all;
    bool pictured = false;
    for (const uint32_t unit : units)
    {
      screen.selectEntity(unit, false, false);
      loop(2);
      EXPECT_TRUE(game().commands.runText("showFullWeaponsView();"));
      loop(2);
      if (!pictured && shown("panelFullWeaponsView"))
      {
        keepPicture(pictureName);
        pictured = true;
      }
      const std::string found = faults();
      if (!found.empty())
      {
        all += "unit " + std::to_string(unit) + ":\n" + found;
      }
      EXPECT_TRUE(game().commands.runText("hideFullWeaponsView();"));
      loop(1);
    }
    EXPECT_TRUE(pictured) << "no unit showed its weapon chart";
    return all;
  }

  // A click on the hex's centre, in the window's pixels: the rig's own clicks are placed for a window
  // of the design resolution's size.
  void clickHexInWindow(int32_t hex)
  {
    const engine::Vector2F at = viewPointOf(hex);
    const engine::GLView* view = director->readView();
    const float x = at.x * view->readScaleX() + view->viewportArea().origin.x;
    const float y =
        (director->readVisibleSize().height - at.y) * view->readScaleY() + view->viewportArea().origin.y;
    loop(2);
    platform::uikit::pushScriptedTouch({1, x, y, platform::uikit::TouchPhase::Began});
    loop(1);
    platform::uikit::pushScriptedTouch({1, x, y, platform::uikit::TouchPhase::Ended});
    loop(2);
  }

  // The whole screen as the window shows it, written as a picture named for the case and the window size.
  testsupport::Frame keepPicture(const std::string& name)
  {
    return scenePicture(name + "-" + layoutSizeName(GetParam()));
  }
};

// An era mod beside the bundle, searched before the rig sets up; an era with a battle overlay of its own
// plays with it.
template <const char* Era> class SizedEraBattle : public SizedBattle
{
protected:
  void SetUp() override
  {
    SizedBattle::SetUp();
    const std::string own = std::string(TARVEL_ERA_WINDOWS_DIR) + "/" + Era + "/ui/";
    if (std::filesystem::is_directory(own))
    {
      std::vector<std::string> folders = files->readSearchDirectories();
      folders.insert(folders.begin(), own);
      files->assignSearchDirectories(folders);
    }
  }

  void startEraBattle(const std::string& scenario)
  {
    ASSERT_TRUE(eraSearched);
    startSized(scenario);
    loop(40);
  }

  z2d::utils::testing::ScopedEnv eraVariable{"BUNDLE_DIR", eraBundleRoot(Era)};
  bool eraSearched = searchEraBundle(eraBundleRoot(Era));
};

constexpr char kLayoutTankEra[] = "tank";
constexpr char kLayoutSpaceEra[] = "space";
constexpr char kLayoutFireTeamEra[] = "fireteam";
constexpr char kLayoutAncientEra[] = "ancient";

using NapoleonicLayout = SizedBattle;
using TankLayout = SizedEraBattle<kLayoutTankEra>;
using SpaceLayout = SizedEraBattle<kLayoutSpaceEra>;
using FireTeamLayout = SizedEraBattle<kLayoutFireTeamEra>;
using AncientLayout = SizedEraBattle<kLayoutAncientEra>;

// The ridge: the battery selected and its shot at the British line analysed.
TEST_P(NapoleonicLayout, TheScreenWithAUnitSelectedAndTheAnalysisShownPassesTheLayoutCheck)
{
  startSized(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  standOn(core::testing::BRITISH_LINE, 8);
  loop(2);
  const std::string before = faults();
  EXPECT_EQ(before, "") << "with nothing selected";
  // The status line's hint is read with nothing selected, the unit panel hidden.
  EXPECT_FALSE(shown("panelUnitModern"));
  EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(),
                                         menuui::findTextByName(overlayRoot(), "selectedEntityName")),
            "");
  keepPicture("layout-napoleonic-nothing-selected");
  showBatteryShotAtLine();
  ASSERT_FALSE(HasFatalFailure());
  keepPicture("layout-napoleonic-analysis");
  EXPECT_EQ(faults(), "");
  EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(),
                                         menuui::findTextByName(overlayRoot(), "selectedEntityName")),
            "");
}

// The notices of a network game's outage and a refusal, shown on the notification line, stand below the
// top bar, clear of its border line, and the screen passes the layout check with them.
TEST_P(NapoleonicLayout, TheNoticesStandBelowTheTopBarClearOfItsBorder)
{
  startSized(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  core::GameServices& g = game();
  ASSERT_TRUE(g.commands.runText("notifyTimed(\"The server cannot be reached: your orders are kept and sent "
                                 "when it can be, or at your next log-in.\", 30);"));
  ASSERT_TRUE(g.commands.runText("notifyTimed(\"The server can be reached again.\", 8);"));
  // A refusal that names a game with a long name runs to more lines than the window made room for.
  ASSERT_TRUE(g.commands.runText(
      "notifyTimed(\"The server refused the orders of your game Skirmish on the Ridge against "
      "annabelle-of-the-north, turn 1, as Britain (HTTP 403): they are kept, and sent again only after you "
      "log "
      "in again.\", 30);"));
  loop(2);
  engine::Node* root = overlayRoot();
  engine::Node* notice = menuui::findTextByName(root, "textNotify");
  engine::Node* bar = menuui::findTextByName(root, "topBar");
  ASSERT_NE(notice, nullptr);
  ASSERT_NE(bar, nullptr);
  ASSERT_FALSE(static_cast<engine::ui::Text*>(notice)->currentText().empty());
  const layoutcheck::Box line = layoutcheck::boxOf(notice);
  const layoutcheck::Box top = layoutcheck::boxOf(bar);
  EXPECT_LE(line.top, top.bottom) << "the notices " << line.text() << " reach into the top bar "
                                  << top.text();
  keepPicture("layout-napoleonic-notices");
  EXPECT_EQ(faults(), "");
}

// The outpost's set-up stage as the French player meets it, the Allies played by the computer: once the
// objectives are closed the deployment list shows with its button to end the stage, no panel is drawn
// over the list, and the screen passes the layout check.
TEST_P(NapoleonicLayout, TheDeploymentStageShowsItsListUncoveredAndPassesTheLayoutCheck)
{
  core::GameServices& g = game();
  state::StartSetup setup;
  setup.aiDifficulties = {{0, 1}, {1, 1}};
  setup.aiSides = {1};
  ASSERT_TRUE(g.startScenario("data/scenarios/pack-skirmishes/outpost/state.json", setup));
  for (int i = 0; i < 120 && orders::findTurnCounter(g.store)->deploymentPhase != 1; ++i)
  {
    frames_(1);
  }
  ASSERT_EQ(orders::findTurnCounter(g.store)->deploymentPhase, 1u);
  frames_(2);
  if (g.windows.findController("objectives") != nullptr)
  {
    ASSERT_TRUE(g.commands.runText("objectivesContinue();"));
    loop(2);
  }
  g.camera.applyCameras();
  frames_(10);
  gameui::DeploymentView* view = screen.deploymentView();
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->isPanelVisible());
  ASSERT_NE(view->endButton(), nullptr);
  EXPECT_TRUE(view->endButton()->readVisibility());
  ASSERT_FALSE(view->list()->allItems().empty());
  engine::Node* root = overlayRoot();
  engine::Node* panel = menuui::findTextByName(root, "panelDeployment");
  ASSERT_NE(panel, nullptr);
  const layoutcheck::Box list = layoutcheck::boxOf(panel);
  // Panels drawn after the deployment panel, and so over it, keep off it; its buttons are the check's.
  const auto& children = root->readChildren();
  bool after = false;
  for (const engine::Node* child : children)
  {
    if (child == panel)
    {
      after = true;
      continue;
    }
    if (!after || !child->readVisibility() || dynamic_cast<const engine::ui::Button*>(child) != nullptr ||
        !layoutcheck::isPanel(child))
    {
      continue;
    }
    const layoutcheck::Box box = layoutcheck::boxOf(child);
    EXPECT_FALSE(!box.empty() && box.overlaps(list))
        << child->readName() << " " << box.text() << " covers the deployment list " << list.text();
  }
  // The event log, which stands below the stage's panel and button, is not covered by them either.
  if (engine::Node* log = menuui::findTextByName(root, "panelEventLog");
      log != nullptr && log->readVisibility())
  {
    for (const char* name : {"panelDeployment", "endDeploymentButton"})
    {
      const layoutcheck::Box box = layoutcheck::boxOf(menuui::findTextByName(root, name));
      EXPECT_FALSE(box.overlaps(layoutcheck::boxOf(log)))
          << name << " " << box.text() << " covers the event log";
    }
  }
  keepPicture("layout-napoleonic-deployment");
  EXPECT_EQ(faults(), "");
}

// Each unit of the French side selected in turn: its buttons (the wagon's and its passenger's with their
// pictures among them) keep their captions inside them and stand clear of each other.
TEST_P(NapoleonicLayout, EachUnitsButtonsPassTheLayoutCheck)
{
  startSized(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  const std::vector<uint32_t> units = localSelectableUnits();
  bool transportSeen = false;
  bool cargoSeen = false;
  for (const uint32_t unit : units)
  {
    SCOPED_TRACE("unit " + std::to_string(unit));
    screen.selectEntity(unit, false, false);
    loop(2);
    transportSeen = transportSeen || shown("selectTransportButton");
    cargoSeen = cargoSeen || shown("selectCargoButton0");
    if (shown("selectTransportButton"))
    {
      keepPicture("layout-napoleonic-transport");
    }
    EXPECT_EQ(faults(), "");
  }
  // The wagon and its passenger are among them.
  EXPECT_TRUE(transportSeen);
  EXPECT_TRUE(cargoSeen);
}

// The ridge's second turn as the program plays it: the battery drawn up to the hill two columns on, its
// shot at the British line's hex analysed; the defender's panel meets the window's right edge.
TEST_P(NapoleonicLayout, TheShotFromTheHillAtTheLinePassesTheLayoutCheck)
{
  startSized(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  const int32_t hill = batteryHill();
  ASSERT_GE(hill, 0);
  standOn(core::testing::BATTERY, hill);
  loop(2);
  showBatteryShotAtLine();
  ASSERT_FALSE(HasFatalFailure());
  keepPicture("layout-napoleonic-hill-shot");
  EXPECT_EQ(faults(), "");
}

// The crossing's battery clicked and then a British battalion on the road four hexes on clicked: the
// analysis opens while the terrain panel shows the battery's hex, and then the panel shows the road's
// hex, grown by a second section (the road). The analysis's panels move clear of the grown panel.
TEST_P(NapoleonicLayout, TheShotAtAUnitOnTheRoadPassesTheLayoutCheckWithTheTerrainPanelInTwoSections)
{
  startSized("data/scenarios/campaign-danube/crossing/state.json");
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  standOn(core::testing::BATTERY, 123);
  standOn(core::testing::BRITISH_LINE, 147);
  loop(2);
  clickHexInWindow(hexOf(core::testing::BATTERY));
  ASSERT_EQ(selection(), core::testing::BATTERY);
  ASSERT_FALSE(shown("sideTerrainScrollView")) << "the battery's hex has no road";
  clickHexInWindow(hexOf(core::testing::BRITISH_LINE));
  ASSERT_TRUE(analysisShown());
  ASSERT_TRUE(shown("sideTerrainScrollView")) << "the road's hex shows in two sections";
  // The battalion in line in the open is not modified by the rules: no panel beside it says so with a
  // lone "None".
  EXPECT_FALSE(shown("panelDefender"));
  keepPicture("layout-napoleonic-road-shot");
  EXPECT_EQ(faults(), "");
}

// Each unit's full weapon chart, opened by its triangle, passes the check: its names, columns and
// triangle clear of each other and the chart inside the window.
TEST_P(NapoleonicLayout, EachUnitsWeaponChartPassesTheLayoutCheck)
{
  startSized(core::testing::RIDGE);
  ASSERT_FALSE(HasFatalFailure());
  loop(40);
  EXPECT_EQ(eachUnitsChartFaults("layout-napoleonic-weapon-chart"), "");
}

TEST_P(TankLayout, EachUnitsWeaponChartPassesTheLayoutCheck)
{
  startEraBattle("data/scenarios/crossroads/state.json");
  EXPECT_EQ(eachUnitsChartFaults("layout-tank-weapon-chart"), "");
}

TEST_P(TankLayout, TheScreenWithAUnitSelectedAndTheAnalysisShownPassesTheLayoutCheck)
{
  startEraBattle("data/scenarios/crossroads/state.json");
  uint32_t shooter = kAnalysisNoUnit;
  uint32_t enemy = kAnalysisNoUnit;
  pickUnits(shooter, enemy);
  ASSERT_FALSE(HasFatalFailure());
  showShot(shooter, enemy);
  keepPicture("layout-tank-analysis");
  EXPECT_EQ(faults(), "");
}

TEST_P(SpaceLayout, TheScreenWithAUnitSelectedAndTheAnalysisShownPassesTheLayoutCheck)
{
  startEraBattle("data/scenarios/outpost/state.json");
  uint32_t shooter = kAnalysisNoUnit;
  uint32_t enemy = kAnalysisNoUnit;
  pickUnits(shooter, enemy);
  ASSERT_FALSE(HasFatalFailure());
  showShot(shooter, enemy);
  keepPicture("layout-space-analysis");
  EXPECT_EQ(faults(), "");
}

TEST_P(FireTeamLayout, TheScreenWithAUnitSelectedAndTheAnalysisShownPassesTheLayoutCheck)
{
  startEraBattle("data/scenarios/outpost/state.json");
  uint32_t shooter = kAnalysisNoUnit;
  uint32_t enemy = kAnalysisNoUnit;
  pickUnits(shooter, enemy);
  ASSERT_FALSE(HasFatalFailure());
  showShot(shooter, enemy);
  keepPicture("layout-fireteam-analysis");
  EXPECT_EQ(faults(), "");
}

// The ancient era's weapons are all for close combat: the analysis shown is of a melee.
TEST_P(AncientLayout, TheScreenWithAUnitSelectedAndTheAnalysisShownPassesTheLayoutCheck)
{
  startEraBattle("data/scenarios/field/state.json");
  uint32_t attacker = kAnalysisNoUnit;
  uint32_t enemy = kAnalysisNoUnit;
  pickUnits(attacker, enemy, components::CloseWeapon);
  ASSERT_FALSE(HasFatalFailure());
  showShot(attacker, enemy, orders::Melee);
  keepPicture("layout-ancient-analysis");
  EXPECT_EQ(faults(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, NapoleonicLayout, ::testing::ValuesIn(kLayoutSizes), layoutCaseName);
INSTANTIATE_TEST_SUITE_P(WindowSizes, TankLayout, ::testing::ValuesIn(kLayoutSizes), layoutCaseName);
INSTANTIATE_TEST_SUITE_P(WindowSizes, SpaceLayout, ::testing::ValuesIn(kLayoutSizes), layoutCaseName);
INSTANTIATE_TEST_SUITE_P(WindowSizes, FireTeamLayout, ::testing::ValuesIn(kLayoutSizes), layoutCaseName);
INSTANTIATE_TEST_SUITE_P(WindowSizes, AncientLayout, ::testing::ValuesIn(kLayoutSizes), layoutCaseName);

} // namespace
} // namespace gameuitest
