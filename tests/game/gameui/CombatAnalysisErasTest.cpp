// The combat analysis in each era, over the bundled ridge skirmish (Napoleonic) and the era battles
// beside the bundle (tank and space) with the real overlay window: the figures the panels show (the
// number of attacks, their tally and the chance of success) are those of the attack's own estimate, the
// space era's text panel shows the estimate's outcome text, and the event log tells the probable outcome
// of each space-era attack as it is given. Each case writes a picture of the panels.
#include "tests/game/gameui/CombatAnalysisRig.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/Text.h"
#include "game/components/Blueprint.h"
#include "game/components/ComponentType.h"
#include "game/components/PositionComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/gamerules/CloseCombat.h"
#include "game/gamerules/NapoleonicCombat.h"
#include "game/gamerules/SpaceCloseCombat.h"
#include "game/gamerules/SpaceCombat.h"
#include "game/gamerules/TankCombat.h"
#include "game/gameui/CombatAnalysis.h"
#include "game/gameui/CombatAnalysisTextPanel.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/ModifierTexts.h"
#include "game/gameui/SpaceAnalysis.h"
#include "game/gameui/UnitInfoPanel.h"
#include "game/gameui/UnitPanels.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "tests/support/ScopedEnv.h"
#include "tests/game/gameui/EraModRig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{

using core::testing::BATTERY;
using core::testing::BRITISH_LINE;

constexpr uint32_t kEraNoUnit = 0xFFFFFFFF;
constexpr uint32_t kEraHussars = 11;

class AnalysisEraRig : public AnalysisRig
{
protected:
  static int32_t visibleMarks(const gameui::AttackSummary& summary)
  {
    int32_t count = 0;
    for (const engine::Sprite* mark : summary.marks())
    {
      count += mark->readVisibility() ? 1 : 0;
    }
    return count;
  }
  static std::string summaryOf(const gameui::AttackSummary& summary)
  {
    return summary.summary() != nullptr ? summary.summary()->currentText() : "<no summary>";
  }
};

class NapoleonicAnalysis : public AnalysisEraRig
{
};

// The ridge: the battery's shot at the British line, and the hussars' charge and melee at it. The
// ranged views read the Napoleonic estimate (attack count, chance of one hit), the close views the
// close-combat estimate of each side.
TEST_F(NapoleonicAnalysis, ThePanelsShowTheEstimatesFiguresForAShotAChargeAndAMelee)
{
  startRidgeBattle();
  core::GameServices& g = game();
  gameui::CombatAnalysis* analysis = screen.combatAnalysis();
  ASSERT_NE(analysis, nullptr);

  // The shot.
  const std::shared_ptr<orders::PossibleOrder> shot = listed(BATTERY, orders::RangedAttack, BRITISH_LINE);
  ASSERT_NE(shot, nullptr);
  ASSERT_TRUE(analysis->show(shot));
  const std::unique_ptr<gamerules::RangedCombat> ranged =
      static_cast<const orders::RangedAttackOrder&>(*shot->order)
          .makeCombat(*g.world(), g.store, g.mod, g.combatInfo, g.positions, g.entityInfo, g.replaySystem);
  const auto* napoleonic = dynamic_cast<const gamerules::NapoleonicCombat*>(ranged.get());
  ASSERT_NE(napoleonic, nullptr);
  const auto& attacker =
      static_cast<const gameui::NapoleonicShootingModifierView&>(analysis->attackerShootingView());
  EXPECT_EQ(summaryOf(attacker.summary()),
            gameui::attackSummaryText(napoleonic->attackCount(), napoleonic->hitChance()));
  EXPECT_EQ(visibleMarks(attacker.summary()), napoleonic->attackCount());
  EXPECT_GT(napoleonic->attackCount(), 0);
  EXPECT_EQ(analysis->attackerOnLeft(),
            g.positions.positionOf(BATTERY).x <= g.positions.positionOf(BRITISH_LINE).x);
  EXPECT_NE(analysis->attackerOnLeft(), analysis->defenderOnLeft());
  loop(1);
  scenePicture("combat-analysis-napoleonic-shot");
  analysis->hide();

  // The charge and the melee of the hussars standing beside the line.
  standOn(kEraHussars, besideOf(BRITISH_LINE));
  const int32_t lineHex = g.positions.hexIndexOfEntity(BRITISH_LINE);
  struct Case
  {
    const char* name;
    std::shared_ptr<orders::PossibleOrder> entry;
  };
  const std::vector<Case> cases = {
      {"charge", std::make_shared<orders::PossibleCharge>(
                     std::make_shared<orders::ChargeOrder>(kEraHussars, lineHex, lineHex, BRITISH_LINE), 1.0f,
                     1.0f, false)},
      {"melee", std::make_shared<orders::PossibleMelee>(
                    std::make_shared<orders::MeleeOrder>(kEraHussars, BRITISH_LINE), 1.0f, 1.0f)},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(analysis->show(c.entry));
    const std::shared_ptr<const gamerules::CloseCombat> close =
        c.entry->order->type() == orders::Charge
            ? orders::ChargeOrder::makeCloseCombat(static_cast<const orders::ChargeOrder&>(*c.entry->order),
                                                   *g.world(), g.store, g.mod, g.combatInfo, g.positions,
                                                   g.entityInfo)
            : orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(*c.entry->order),
                                                  *g.world(), g.store, g.mod, g.combatInfo, g.positions,
                                                  g.entityInfo);
    ASSERT_NE(close, nullptr);
    ASSERT_NE(analysis->attackerCloseView(), nullptr);
    const gameui::CloseCombatModifierView& attackerClose = *analysis->attackerCloseView();
    const gameui::CloseCombatModifierView& defenderClose = *analysis->defenderCloseView();
    EXPECT_TRUE(attackerClose.rootNode()->readVisibility());
    EXPECT_FALSE(analysis->attackerShootingView().rootNode()->readVisibility()) << "the shot's panel went";
    EXPECT_EQ(summaryOf(attackerClose.summary()),
              gameui::attackSummaryText(close->attackerAttacks(), close->attackerHitChance()));
    EXPECT_EQ(visibleMarks(attackerClose.summary()), close->attackerAttacks());
    EXPECT_EQ(summaryOf(defenderClose.summary()),
              gameui::attackSummaryText(close->defenderAttacks(), close->defenderHitChance()));
    EXPECT_EQ(visibleMarks(defenderClose.summary()), close->defenderAttacks());
    loop(1);
    scenePicture(std::string("combat-analysis-napoleonic-") + c.name);
    analysis->hide();
  }
}

std::string eraModRoot(const char* era)
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/" + era + "/";
}

// The rig over one of the era mods beside the bundle; these members are made after the rig's own, so
// the files and BUNDLE_DIR point at the era's mod before the rig sets up, and the sample bundle's art
// stays searched last for the windows' own sheets.
template <const char* Era> class EraAnalysis : public AnalysisEraRig
{
protected:
  bool searchEra()
  {
    return searchEraBundle(eraModRoot(Era));
  }
  void startEraBattle(const std::string& scenario)
  {
    ASSERT_TRUE(eraSearched);
    startBattle(scenario);
    // The units settle into their places first.
    loop(40);
  }
  // The first unit of the local side that carries a ranged weapon, and the first unit of another side.
  void pickUnits(uint32_t& shooter, uint32_t& enemy)
  {
    shooter = enemy = kEraNoUnit;
    const uint32_t local = game().players.localSide();
    for (const auto& [id, component] : game().store.componentMap(components::Allegiance))
    {
      const auto& allegiance = static_cast<const components::AllegianceComponent&>(*component);
      const bool armed = game().store.getComponent(id, components::RangedWeapon) != nullptr &&
                         game().store.getComponent(id, components::Selectable) != nullptr;
      if (allegiance.side == local && armed && shooter == kEraNoUnit)
      {
        shooter = id;
      }
      if (allegiance.side != local && game().store.getComponent(id, components::Selectable) != nullptr &&
          enemy == kEraNoUnit)
      {
        enemy = id;
      }
    }
    ASSERT_NE(shooter, kEraNoUnit);
    ASSERT_NE(enemy, kEraNoUnit);
  }

  // An era with a battle overlay of its own plays with it: its windows are found before the shared ones.
  void SetUp() override
  {
    AnalysisEraRig::SetUp();
    const std::string own = std::string(TARVEL_ERA_WINDOWS_DIR) + "/" + Era + "/ui/";
    if (std::filesystem::is_directory(own))
    {
      std::vector<std::string> folders = files->readSearchDirectories();
      folders.insert(folders.begin(), own);
      files->assignSearchDirectories(folders);
    }
  }

  z2d::utils::testing::ScopedEnv eraVariable{"BUNDLE_DIR", eraModRoot(Era)};
  bool eraSearched = searchEra();
};

constexpr char kTank[] = "tank";
constexpr char kSpace[] = "space";
constexpr char kFireTeam[] = "fireteam";
using TankAnalysis = EraAnalysis<kTank>;
using SpaceAnalysisPanel = EraAnalysis<kSpace>;
using FireTeamAnalysisPanel = EraAnalysis<kFireTeam>;

// A tank's shot at the enemy beside it: the tank view reads the tank estimate (shots, loss per shot).
TEST_F(TankAnalysis, ThePanelsShowTheTankEstimatesFigures)
{
  startEraBattle("data/scenarios/crossroads/state.json");
  core::GameServices& g = game();
  gameui::CombatAnalysis* analysis = screen.combatAnalysis();
  ASSERT_NE(analysis, nullptr);
  uint32_t shooter = kEraNoUnit;
  uint32_t enemy = kEraNoUnit;
  pickUnits(shooter, enemy);
  standOn(enemy, besideOf(shooter));
  loop(1);
  const std::shared_ptr<orders::PossibleOrder> shot = listed(shooter, orders::RangedAttack, enemy);
  ASSERT_NE(shot, nullptr);
  ASSERT_TRUE(analysis->show(shot));
  const std::unique_ptr<gamerules::RangedCombat> ranged =
      static_cast<const orders::RangedAttackOrder&>(*shot->order)
          .makeCombat(*g.world(), g.store, g.mod, g.combatInfo, g.positions, g.entityInfo, g.replaySystem);
  const auto* tank = dynamic_cast<const gamerules::TankCombat*>(ranged.get());
  ASSERT_NE(tank, nullptr);
  const auto& attacker =
      static_cast<const gameui::TankShootingModifierView&>(analysis->attackerShootingView());
  EXPECT_EQ(summaryOf(attacker.summary()), gameui::attackSummaryText(tank->shots(), tank->lossPerShot()));
  EXPECT_EQ(visibleMarks(attacker.summary()), tank->shots());
  EXPECT_TRUE(analysis->defenderShootingView().rootNode()->readVisibility());
  loop(1);
  scenePicture("combat-analysis-tank-shot");
}

// The text panel of overlays without modifier panels, on the outpost: a shot and a melee show the
// outcome texts of their own estimates; the same order again is the confirming second tap; an order
// without an estimate of a space target leaves the shot's text and empties the melee's.
TEST_F(SpaceAnalysisPanel, TheTextPanelShowsTheSpaceEstimatesOutcome)
{
  startEraBattle("data/scenarios/outpost/state.json");
  core::GameServices& g = game();
  uint32_t shooter = kEraNoUnit;
  uint32_t enemy = kEraNoUnit;
  pickUnits(shooter, enemy);
  standOn(enemy, besideOf(shooter));
  loop(1);

  engine::ui::Layout* panel = engine::ui::Layout::make();
  const gameui::RetainedRef<engine::ui::Layout> heldPanel(panel);
  engine::ui::Text* text = engine::ui::Text::makeWithText("", "fonts/DejaVuSans.ttf", 14.0f);
  text->assignName("combatAnalysisText");
  panel->attachChild(text);
  overlayRoot()->attachChild(panel);
  const gameui::SpaceRangedAnalysis rangedTexts(g.store, g.entityInfo, g.combatInfo, g.positions, g.mod);
  const gameui::SpaceCloseAnalysis closeTexts(g.store, g.entityInfo);
  {
    gameui::CombatAnalysisTextPanel textPanel(*panel, g.config, *g.world(), g.store, g.mod, g.combatInfo,
                                              g.positions, g.entityInfo, screen.statusLine(), rangedTexts,
                                              closeTexts, g.replaySystem);
    EXPECT_FALSE(panel->readVisibility());

    const std::shared_ptr<orders::PossibleOrder> shot = listed(shooter, orders::RangedAttack, enemy);
    ASSERT_NE(shot, nullptr);
    ASSERT_TRUE(textPanel.show(shot));
    const std::unique_ptr<gamerules::RangedCombat> ranged =
        static_cast<const orders::RangedAttackOrder&>(*shot->order)
            .makeCombat(*g.world(), g.store, g.mod, g.combatInfo, g.positions, g.entityInfo, g.replaySystem);
    const auto* space = dynamic_cast<const gamerules::SpaceCombat*>(ranged.get());
    ASSERT_NE(space, nullptr);
    const std::string shotText = rangedTexts.describe(*space, *g.world());
    EXPECT_NE(shotText.find("Probable Outcome:"), std::string::npos) << shotText;
    EXPECT_EQ(text->currentText(), shotText);
    EXPECT_TRUE(panel->readVisibility());
    const engine::Vector2F padding = g.mod.combatAnalysisPadding();
    EXPECT_FLOAT_EQ(panel->readContentExtent().width, text->readContentExtent().width + padding.x);
    loop(1);
    scenePicture("combat-analysis-space-text");
    EXPECT_FALSE(textPanel.show(shot)) << "the same order again is the confirming tap";

    const std::shared_ptr<orders::PossibleOrder> melee = std::make_shared<orders::PossibleMelee>(
        std::make_shared<orders::MeleeOrder>(shooter, enemy), 1.0f, 1.0f);
    ASSERT_TRUE(textPanel.show(melee));
    const std::shared_ptr<const gamerules::CloseCombat> close =
        orders::MeleeOrder::makeCloseCombat(static_cast<const orders::MeleeOrder&>(*melee->order), *g.world(),
                                            g.store, g.mod, g.combatInfo, g.positions, g.entityInfo);
    const auto* spaceClose = dynamic_cast<const gamerules::SpaceCloseCombat*>(close.get());
    ASSERT_NE(spaceClose, nullptr);
    EXPECT_EQ(text->currentText(), closeTexts.describe(*spaceClose));
    EXPECT_NE(text->currentText().find("Defender"), std::string::npos) << text->currentText();

    // A melee at a unit without a space defence empties the text; the setting off shows nothing new.
    g.store.removeComponent(enemy, components::SpaceDefence);
    const std::shared_ptr<orders::PossibleOrder> plain = std::make_shared<orders::PossibleMelee>(
        std::make_shared<orders::MeleeOrder>(shooter, enemy), 1.0f, 1.0f);
    textPanel.hide();
    EXPECT_TRUE(textPanel.show(plain));
    EXPECT_EQ(text->currentText(), "");
    g.config.setBool("combat-analysis-enabled", false);
    EXPECT_FALSE(textPanel.show(shot));
    g.config.setBool("combat-analysis-enabled", true);
    textPanel.hide();
    EXPECT_FALSE(panel->readVisibility());
    EXPECT_EQ(textPanel.pendingOrder(), nullptr);
  }
  panel->detachFromParent();
}

// The space era's own overlay has no modifier panels: the battle screen builds the text panel on it, a
// click on an enemy the selected unit can shoot shows the shot's probable outcome there, and a second
// click on it gives the shot and closes the panel.
TEST_F(SpaceAnalysisPanel, AFirstClickShowsTheOutcomeTextAndASecondGivesTheShot)
{
  startEraBattle("data/scenarios/outpost/state.json");
  core::GameServices& g = game();
  ASSERT_EQ(screen.combatAnalysis(), nullptr) << "the space overlay has no modifier panels";
  ASSERT_NE(screen.combatAnalysisPanel(), nullptr);
  engine::ui::Layout* panel = menuui::findNamedLayout(overlayRoot(), "combatAnalysisPanel");
  engine::ui::Text* text = menuui::findNamedText(overlayRoot(), "combatAnalysisText");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(text, nullptr);
  ASSERT_TRUE(g.config.getBool("combat-analysis-enabled"));
  uint32_t shooter = kEraNoUnit;
  uint32_t enemy = kEraNoUnit;
  pickUnits(shooter, enemy);
  standOn(enemy, besideOf(shooter));
  loop(2);

  clickHex(hexOf(shooter));
  ASSERT_EQ(selection(), shooter);
  clickHex(hexOf(enemy));

  EXPECT_TRUE(dispatched().empty());
  ASSERT_TRUE(analysisShown());
  const orders::Order& shown = *screen.shownAttack()->order;
  ASSERT_EQ(shown.type(), orders::RangedAttack);
  const std::unique_ptr<gamerules::RangedCombat> ranged =
      static_cast<const orders::RangedAttackOrder&>(shown).makeCombat(
          *g.world(), g.store, g.mod, g.combatInfo, g.positions, g.entityInfo, g.replaySystem);
  const auto* space = dynamic_cast<const gamerules::SpaceCombat*>(ranged.get());
  ASSERT_NE(space, nullptr);
  const std::string outcome = g.spaceRangedAnalysis.describe(*space, *g.world());
  EXPECT_NE(outcome.find("Probable Outcome:"), std::string::npos) << outcome;
  EXPECT_EQ(text->currentText(), outcome);
  EXPECT_TRUE(panel->readVisibility());
  const engine::Vector2F padding = g.mod.combatAnalysisPadding();
  EXPECT_FLOAT_EQ(panel->readContentExtent().width, text->readContentExtent().width + padding.x);
  loop(1);
  scenePicture("combat-analysis-space-clicks");

  clickHex(hexOf(enemy));

  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: RangedAttack"});
  EXPECT_FALSE(analysisShown());
  EXPECT_FALSE(panel->readVisibility());
}

// The fire-team era plays with the same kind of overlay: the text panel, no modifier panels.
TEST_F(FireTeamAnalysisPanel, TheOverlayGivesTheTextPanel)
{
  startEraBattle("data/scenarios/outpost/state.json");
  EXPECT_EQ(screen.combatAnalysis(), nullptr);
  EXPECT_NE(screen.combatAnalysisPanel(), nullptr);
  EXPECT_EQ(menuui::findNamedLayout(overlayRoot(), "panelAttacker"), nullptr);
}

// The event log tells the outcome of each space-era attack as it is given, after a blank line; a unit
// whose weapon has fired already gets no line.
TEST_F(SpaceAnalysisPanel, TheEventLogTellsEachGivenAttacksProbableOutcome)
{
  startEraBattle("data/scenarios/outpost/state.json");
  core::GameServices& g = game();
  g.config.setBool("combat-analysis-enabled", false);
  uint32_t shooter = kEraNoUnit;
  uint32_t enemy = kEraNoUnit;
  pickUnits(shooter, enemy);
  standOn(enemy, besideOf(shooter));
  loop(1);
  const std::shared_ptr<orders::PossibleOrder> shot = listed(shooter, orders::RangedAttack, enemy);
  ASSERT_NE(shot, nullptr);
  const std::unique_ptr<gamerules::RangedCombat> ranged =
      static_cast<const orders::RangedAttackOrder&>(*shot->order)
          .makeCombat(*g.world(), g.store, g.mod, g.combatInfo, g.positions, g.entityInfo, g.replaySystem);
  const auto* space = dynamic_cast<const gamerules::SpaceCombat*>(ranged.get());
  ASSERT_NE(space, nullptr);
  std::vector<std::string> expected{" "};
  const std::string text = g.spaceRangedAnalysis.describe(*space, *g.world());
  for (std::size_t start = 0;;)
  {
    const std::size_t end = text.find('\n', start);
    expected.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos)
    {
      break;
    }
    start = end + 1;
  }
  const std::vector<std::string> before = g.eventLog.lines();

  // The same attack with one of the weapons marked as fired: no line.
  auto* weapons = static_cast<components::RangedWeaponComponent*>(
      g.store.getComponent(shooter, components::RangedWeapon));
  weapons->links[0].fired = true;
  g.eventLog.logOrderAnalysis(*shot->order);
  EXPECT_EQ(g.eventLog.lines(), before);
  weapons->links[0].fired = false;

  screen.possibleOrders()->issueOrder(shot->order);
  const std::vector<std::string>& lines = g.eventLog.lines();
  ASSERT_GE(lines.size(), before.size() + expected.size());
  EXPECT_EQ(
      std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(before.size()),
                               lines.begin() + static_cast<std::ptrdiff_t>(before.size() + expected.size())),
      expected);
  loop(2);
  scenePicture("combat-analysis-space-event-log");
}

// The Napoleonic era tells no outcome in the log.
TEST_F(NapoleonicAnalysis, TheEventLogTellsNoOutcomeOutsideTheSpaceEras)
{
  startRidgeBattle();
  game().config.setBool("combat-analysis-enabled", false);
  const std::shared_ptr<orders::PossibleOrder> shot = listed(BATTERY, orders::RangedAttack, BRITISH_LINE);
  ASSERT_NE(shot, nullptr);
  const std::vector<std::string> before = game().eventLog.lines();
  screen.possibleOrders()->issueOrder(shot->order);
  EXPECT_EQ(game().eventLog.lines(), before);
}

} // namespace
} // namespace gameuitest
