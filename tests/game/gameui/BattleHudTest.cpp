// The battle screen's heads-up views as a player meets them on the ridge skirmish, in the frame loop:
// the losses meters after a unit is destroyed, the action points, the side flags and scores, the
// terrain view of a tapped hex, the status line, the notification line and the on-map diagnostics.
#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ObjectiveComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/ActionPointsView.h"
#include "game/gameui/LossesMeterCollection.h"
#include "game/gameui/LossesMeterCurved.h"
#include "game/gameui/LossesMeterStraight.h"
#include "game/gameui/PhasingSideFlag.h"
#include "game/gameui/ScenarioInfoPanel.h"
#include "game/gameui/StatusLine.h"
#include "game/gameui/SupplyPointIcons.h"
#include "game/gameui/TerrainView.h"
#include "game/logic/EntityInfo.h"
#include "game/mapview/OnMapDiagnostics.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/PossibleOrders.h"
#include "game/scripting/EventData.h"
#include "game/state/EntityTree.h"
#include "game/state/StateBuilder.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/TerrainTypes.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/TooltipCollection.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include <cmath>

namespace gameuitest
{
namespace
{

using core::testing::BRITISH_LINE;
using core::testing::FRENCH;
constexpr uint32_t BRITISH = 1;
constexpr uint32_t NO_UNIT = 0xFFFFFFFF;

class BattleHud : public BattleScreenRig
{
protected:
  components::SideComponent& side(uint32_t id)
  {
    return *static_cast<components::SideComponent*>(game().store.getComponent(id, components::Side));
  }

  engine::Node* control(const std::string& name) { return menuui::findTextByName(overlayRoot(), name); }
  std::string textOf(const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(control(name));
    return text != nullptr ? text->currentText() : "<missing " + name + ">";
  }
  bool shown(const std::string& name)
  {
    engine::Node* node = control(name);
    return node != nullptr && node->readVisibility();
  }

  // A finished mouse tap on the hex's centre, in map coordinates as the input handler hands it on (this
  // rig draws the map without the input handler), then a frame.
  void tapHex(const staticmodel::Hex& hex)
  {
    const engine::Extent2F size = game().mod.hexSize();
    const engine::Vector2F centre = hex.getPosition();
    screen.tapMap(false, true, centre.x * size.width, centre.y * size.height);
    frames_(1);
  }

  // Closes the objectives that greet the player, so that the map takes the clicks.
  void startOnTheMap()
  {
    startRidge();
    if (game().windows.isWindowOpen("objectives"))
    {
      clickControl("objectives", "continueButton");
      frames_(2);
    }
  }

  // Gives the side an action-point budget as a scenario would: an entity of the side's allegiance.
  components::ActionPointsComponent& giveActionPoints(uint32_t sideId, uint32_t available, uint32_t perTurn,
                                                      uint32_t used)
  {
    state::EntityManager& store = game().store;
    const uint32_t id = store.createEntity();
    auto allegiance = std::make_unique<components::AllegianceComponent>();
    allegiance->side = sideId;
    allegiance->sideSpec = side(sideId).sideSpec;
    store.addComponent(std::move(allegiance), id);
    auto points = std::make_unique<components::ActionPointsComponent>();
    points->side = sideId;
    points->available = available;
    points->perTurn = perTurn;
    points->deduction = used;
    auto* kept = points.get();
    store.addComponent(std::move(points), id);
    return *kept;
  }
};

TEST_F(BattleHud, LossesMetersShowEachSidesLossesAndFollowADestroyedUnit)
{
  startOnTheMap();
  core::GameServices& g = game();
  gameui::LossesMeterCollection* meters = screen.lossesMeters();
  ASSERT_NE(meters, nullptr);
  ASSERT_EQ(meters->meters().size(), 2u);
  auto* own = dynamic_cast<gameui::LossesMeterStraight*>(meters->meters()[0].get());
  auto* enemy = dynamic_cast<gameui::LossesMeterStraight*>(meters->meters()[1].get());
  ASSERT_NE(own, nullptr);
  ASSERT_NE(enemy, nullptr);
  ASSERT_NE(enemy->foreground(), nullptr) << "the meter's frames are on the loaded sheets";
  // The player's meter is blue, the enemy's red; the enemy's sits one strip lower.
  EXPECT_EQ(own->background()->readColour(), engine::ByteRGB(0, 0, 255));
  EXPECT_EQ(enemy->background()->readColour(), engine::ByteRGB(255, 0, 0));
  // Stacked from the layout's top: the enemy's one strip lower, the gap's half added instead of taken.
  const float strip = enemy->background()->readContentExtent().height * frames->scale();
  EXPECT_FLOAT_EQ(enemy->background()->readPositionY(),
                  own->background()->readPositionY() - strip + g.mod.lossesMetersOffset().y);

  // Loss limits as a scenario script sets them.
  g.commands.runText("setLossesLimitLine(0, 0.5);");
  g.commands.runText("setLossesLimitLine(1, 0.25);");
  ASSERT_FLOAT_EQ(side(BRITISH).lossesLimitLine, 0.25f);
  meters->refresh();
  frames_(1);
  const float s = frames->scale();
  EXPECT_FLOAT_EQ(enemy->foreground()->readScaleX(), 0.0f) << "nothing lost yet";
  ASSERT_TRUE(enemy->marker()->readVisibility());
  const float wb = enemy->background()->readContentExtent().width;
  const float mw = enemy->marker()->readContentExtent().width;
  EXPECT_FLOAT_EQ(enemy->marker()->readPositionX(), std::rint(0.75f * (wb - mw) * s));
  EXPECT_FLOAT_EQ(own->marker()->readPositionX(), std::rint(0.5f * (wb - mw) * s));
  picture("hud-losses-before");

  // A British line is destroyed: the enemy's meter grows by its share at once, the player's stays.
  state::destroyEntityTree(BRITISH_LINE, NO_UNIT, g.store, g.events, false);
  frames_(2);
  const components::SideComponent& british = side(BRITISH);
  const float lost = g.entityInfo.lossesVictoryPoints(BRITISH) /
                     static_cast<float>(british.initialUnitVictoryPoints + british.spawnedUnitVictoryPoints);
  ASSERT_GT(lost, 0.0f);
  ASSERT_LT(lost, 1.0f);
  EXPECT_FLOAT_EQ(enemy->foreground()->readScaleX(), s * lost);
  EXPECT_FLOAT_EQ(enemy->foreground()->readPositionX(), (wb - std::rint(wb * lost * 0.5f)) * s);
  EXPECT_FLOAT_EQ(own->foreground()->readScaleX(), 0.0f);
  picture("hud-losses-after");
}

TEST_F(BattleHud, TheActionPointsShowCarriedPointsInSilverAndRolledOnesInGold)
{
  startOnTheMap();
  core::GameServices& g = game();
  gameui::ActionPointsView* view = screen.actionPointsView();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->isAttached());
  ASSERT_EQ(view->icons().size(), 7u);
  // The ridge has no budget: the icons stay as the window made them.
  components::ActionPointsComponent& points = giveActionPoints(FRENCH, 5, 3, 1);
  g.events.raise(scripting::EventData(scripting::events::ActionCompleted));
  frames_(1);
  const std::vector<std::string> expected = {"core-ingame/ap-silver.png",
                                             "core-ingame/ap-silver.png",
                                             "core-ingame/ap.png",
                                             "core-ingame/ap.png",
                                             "core-ingame/ap.png",
                                             "",
                                             ""};
  for (std::size_t i = 0; i < expected.size(); ++i)
  {
    engine::ui::ImageView* icon = view->icons()[i];
    EXPECT_EQ(icon->readVisibility(), !expected[i].empty()) << i;
    if (!expected[i].empty())
    {
      EXPECT_EQ(icon->imageName(), expected[i]) << i;
    }
  }
  picture("hud-action-points");

  struct Case
  {
    uint32_t available, perTurn, used;
    int silver, gold;
  };
  // More used than allowed carries nothing; more than seven points shows seven; none hides all.
  for (const Case& c : {Case{4, 1, 3, 0, 4}, Case{9, 2, 0, 2, 5}, Case{0, 3, 0, 0, 0}})
  {
    points.available = c.available;
    points.perTurn = c.perTurn;
    points.deduction = c.used;
    view->orderDispatched(orders::EndTurnOrder(0));
    int silver = 0;
    int gold = 0;
    for (engine::ui::ImageView* icon : view->icons())
    {
      if (icon->readVisibility())
      {
        (icon->imageName() == gameui::ActionPointsView::kCarriedFrame ? silver : gold) += 1;
      }
    }
    EXPECT_EQ(silver, c.silver) << c.available;
    EXPECT_EQ(gold, c.gold) << c.available;
  }
}

TEST_F(BattleHud, TheScenarioPanelAndTheFlagsShowTheSidesAndTheirScores)
{
  startOnTheMap();
  core::GameServices& g = game();
  EXPECT_EQ(textOf("scenarioTitle"), "Skirmish on the Ridge");
  auto* dayNight = dynamic_cast<engine::ui::ImageView*>(control("iconDayNightCycle"));
  ASSERT_NE(dayNight, nullptr);
  EXPECT_EQ(dayNight->imageName(), "core-ingame/icon-day.png");
  // The phasing French show their flag in the top bar.
  auto* flag = dynamic_cast<engine::Sprite*>(control("phasingPlayerIcon"));
  ASSERT_NE(flag, nullptr);
  ASSERT_NE(flag->readFrame(), nullptr);
  EXPECT_EQ(flag->readFrame(),
            engine::SpriteFrameCache::singleton()->lookupFrameNamed("core-ingame/flag-fr.png"));
  EXPECT_TRUE(flag->readVisibility());

  // Scores: the opponent's losses, the side's own exits and ad-hoc points, and its units' points.
  side(FRENCH).exitedUnitVictoryPoints = 3;
  side(FRENCH).adHocVictoryPoints = 2;
  side(BRITISH).lossesVictoryPoints = 4;
  gameui::ScenarioInfoPanel* panel = screen.scenarioInfoPanel();
  ASSERT_NE(panel, nullptr);
  ASSERT_EQ(panel->scoreSlots(), 2u);
  control("panelVictoryPoints")->assignVisibility(true);
  panel->refresh();
  const int own = std::stoi(textOf("side0VPs"));
  EXPECT_GE(own, 9);
  auto* icon1 = dynamic_cast<engine::ui::ImageView*>(control("side1Icon"));
  EXPECT_EQ(icon1->imageName(), "core-ingame/flag-br.png");
  picture("hud-scenario-panel");

  // An objective of the phasing side fills the list's template item.
  const uint32_t objective = g.store.createEntity();
  auto allegiance = std::make_unique<components::AllegianceComponent>();
  allegiance->side = FRENCH;
  g.store.addComponent(std::move(allegiance), objective);
  auto goal = std::make_unique<components::ObjectiveComponent>();
  goal->text = "Hold the ridge";
  goal->state = 1;
  g.store.addComponent(std::move(goal), objective);
  panel->refresh();
  frames_(1);
  auto* list = dynamic_cast<engine::ui::ListView*>(control("listObjectives"));
  ASSERT_NE(list, nullptr);
  // The ridge states one French objective of its own; the one added here follows it.
  ASSERT_EQ(list->allItems().size(), 2u);
  const std::size_t added = list->allItems().size() - 1;
  EXPECT_TRUE(list->itemAt(added)->readVisibility());
  EXPECT_EQ(menuui::findNamedText(list->itemAt(added), "txtObj")->currentText(), "Hold the ridge");
  EXPECT_EQ(menuui::findNamedImageView(list->itemAt(added), "imgObj")->imageName(),
            "core-ingame/objective-attained.png");
  picture("hud-objectives");
}

// A battle that opens on the computer's turn (the outpost's French set-up, played by the computer) shows
// the player's own objective in the scenario panel, not an empty line.
TEST_F(BattleHud, TheScenarioPanelShowsThePlayersObjectiveWhenTheComputerOpensTheBattle)
{
  core::GameServices& g = game();
  state::StartSetup setup;
  setup.aiDifficulties = {{0, 1}, {1, 1}};
  setup.aiSides = {0};
  ASSERT_TRUE(g.startScenario("data/scenarios/pack-skirmishes/outpost/state.json", setup));
  frames_(1);
  const auto& counters = g.store.componentMap(components::TurnCounter);
  ASSERT_FALSE(counters.empty());
  ASSERT_EQ(static_cast<const components::TurnCounterComponent&>(*counters.begin()->second).phasingSide, 0u);
  std::string allied;
  for (const auto& [id, component] : g.store.componentMap(components::Objective))
  {
    const auto* allegiance =
        static_cast<const components::AllegianceComponent*>(g.store.getComponent(id, components::Allegiance));
    if (allegiance != nullptr && allegiance->side == 1)
    {
      allied = static_cast<const components::ObjectiveComponent&>(*component).text;
    }
  }
  ASSERT_FALSE(allied.empty());
  auto* list = dynamic_cast<engine::ui::ListView*>(control("listObjectives"));
  ASSERT_NE(list, nullptr);
  ASSERT_FALSE(list->allItems().empty());
  EXPECT_TRUE(list->itemAt(0)->readVisibility());
  EXPECT_EQ(menuui::findNamedText(list->itemAt(0), "txtObj")->currentText(), allied);
}

TEST_F(BattleHud, TheTerrainViewDescribesTheTappedHex)
{
  startOnTheMap();
  core::GameServices& g = game();
  ASSERT_NE(screen.terrainView(), nullptr);
  ASSERT_TRUE(screen.terrainView()->isAttached());
  const staticmodel::World& world = *g.world();
  // The first wooded hex and the first open one without units or side terrain.
  const staticmodel::Hex* woods = nullptr;
  const staticmodel::Hex* open = nullptr;
  for (int32_t i = 0; i < world.hexCount(); ++i)
  {
    const staticmodel::Hex* hex = world.hexAt(i);
    const auto* secondary = hex->getSecondaryTerrain();
    const auto type = secondary != nullptr ? secondary->type() : staticmodel::SecondaryHexTerrainType::None;
    std::vector<uint32_t> units;
    g.positions.entitiesInHex(i, components::componentBit(components::Selectable), units);
    if (!units.empty())
    {
      continue;
    }
    if (woods == nullptr && type == staticmodel::SecondaryHexTerrainType::LightWoods)
    {
      woods = hex;
    }
    bool sides = false;
    for (int32_t t = 0; t < 12; ++t)
    {
      sides = sides || hex->hasSideTerrainOnAnySide(t);
    }
    if (open == nullptr && type == staticmodel::SecondaryHexTerrainType::None && !sides &&
        hex->getTerrain()->type() == staticmodel::HexTerrainType::Open)
    {
      open = hex;
    }
  }
  ASSERT_NE(woods, nullptr);
  ASSERT_NE(open, nullptr);

  tapHex(*woods);
  EXPECT_EQ(textOf("textTerrainType"), "Light Woods");
  EXPECT_EQ(textOf("textTerrainLOS"), "Blocks LOS");
  EXPECT_TRUE(shown("imageTerrain"));
  picture("hud-terrain-woods");

  // The sample mod hides the values that mean no effect.
  tapHex(*open);
  EXPECT_EQ(textOf("textTerrainType"), "Open");
  EXPECT_EQ(textOf("textTerrainLOS"), "");
  EXPECT_FALSE(shown("textTerrainCover"));
  EXPECT_FALSE(shown("textTerrainMovement"));

  // The setting folds the panel away.
  g.config.setBool("show-terrain-view", false);
  EXPECT_FALSE(shown("panelTerrain"));
  EXPECT_TRUE(shown("panelTerrainHidden"));
  g.config.setBool("show-terrain-view", true);
  EXPECT_TRUE(shown("panelTerrain"));

  // With no hex to describe (the selection cleared) the panel goes rather than stand as an empty box,
  // and comes back with the next hex; the setting does not bring it back empty.
  screen.terrainView()->showHex(-1);
  EXPECT_FALSE(shown("panelTerrain"));
  EXPECT_FALSE(shown("panelTerrainHidden"));
  g.config.setBool("show-terrain-view", false);
  g.config.setBool("show-terrain-view", true);
  EXPECT_FALSE(shown("panelTerrain"));
  tapHex(*woods);
  EXPECT_TRUE(shown("panelTerrain"));
}

TEST_F(BattleHud, TheStatusLineAndTheNotificationLineSpeakToThePlayer)
{
  startOnTheMap();
  core::GameServices& g = game();
  frames_(1);
  // The player's turn, nothing selected.
  EXPECT_EQ(textOf("selectedEntityName"), "Tap a unit to select it.");
  // A selected unit gives its side and name.
  g.commands.runText("selectEntity(" + std::to_string(core::testing::FRENCH_LINE) + ");");
  frames_(1);
  EXPECT_EQ(textOf("selectedEntityName"), g.entityInfo.fullDisplayName(core::testing::FRENCH_LINE));
  EXPECT_NE(textOf("selectedEntityName").find("France"), std::string::npos);
  g.commands.runText("selectEntity(" + std::to_string(NO_UNIT) + ");");
  frames_(1);
  EXPECT_EQ(textOf("selectedEntityName"), "Tap a unit to select it.");

  // A notification stays for its time and goes.
  g.commands.runText("notifyNoLog(\"Combat Analysis is now on.\");");
  frames_(1);
  EXPECT_EQ(textOf("textNotify"), "Combat Analysis is now on.\n");
  picture("hud-status-and-notification");
  frames_(static_cast<int>(3.2f / kFrame) + 4);
  EXPECT_EQ(textOf("textNotify"), "");

  // The enemy's turn.
  auto& counter = static_cast<components::TurnCounterComponent&>(
      *g.store.componentMap(components::TurnCounter).begin()->second);
  counter.phasingSide = BRITISH;
  screen.refreshStatusLine();
  EXPECT_EQ(textOf("selectedEntityName"), "Your enemy is playing...");
  counter.state = 2;
  screen.refreshStatusLine();
  EXPECT_EQ(textOf("selectedEntityName"), "The game is over.");
}

// The status line speaks while nothing is selected, exactly when the unit panel is hidden: in each state
// its words, and every node above them, are shown inside the window, while the unit panel stays hidden.
TEST_F(BattleHud, TheStatusLinesWordsAreOnScreenInEachStateWithNothingSelected)
{
  startOnTheMap();
  core::GameServices& g = game();
  frames_(1);
  auto& counter = static_cast<components::TurnCounterComponent&>(
      *g.store.componentMap(components::TurnCounter).begin()->second);
  struct State
  {
    const char* words;
    uint32_t phasing;
    uint32_t stage;
  };
  const State states[] = {
      {"Tap a unit to select it.", FRENCH, counter.state},
      {"Your enemy is playing...", BRITISH, counter.state},
      {"The game is over.", BRITISH, 2},
  };
  for (const State& state : states)
  {
    SCOPED_TRACE(state.words);
    counter.phasingSide = state.phasing;
    counter.state = state.stage;
    screen.refreshStatusLine();
    frames_(1);
    EXPECT_EQ(textOf("selectedEntityName"), state.words);
    EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(), control("selectedEntityName")), "");
    EXPECT_FALSE(shown("panelUnitModern"));
  }
  picture("hud-status-game-over");

  // A selected unit's name stands in the same place, its panel shown; cleared again, the hint is back.
  counter.phasingSide = FRENCH;
  counter.state = states[0].stage;
  g.commands.runText("selectEntity(" + std::to_string(core::testing::FRENCH_LINE) + ");");
  frames_(1);
  EXPECT_TRUE(shown("panelUnitModern"));
  EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(), control("selectedEntityName")), "");
  g.commands.runText("selectEntity(" + std::to_string(NO_UNIT) + ");");
  frames_(1);
  EXPECT_FALSE(shown("panelUnitModern"));
  EXPECT_EQ(textOf("selectedEntityName"), "Tap a unit to select it.");
  EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(), control("selectedEntityName")), "");

  // A battle the scenario's command ends says so at once, before its objectives open.
  ASSERT_TRUE(g.commands.runText("victory(0);"));
  frames_(1);
  EXPECT_EQ(textOf("selectedEntityName"), "The game is over.");
  EXPECT_EQ(layoutcheck::offScreenReason(overlayRoot(), control("selectedEntityName")), "");
}

TEST_F(BattleHud, DiagnosticLinesAreDrawnOverTheMapInItsUnits)
{
  z2d::utils::OnMapDiagnostics diagnostics(*mapRoot, game().mod);
  EXPECT_EQ(z2d::utils::OnMapDiagnostics::current(), &diagnostics);
  screen.assignDiagnostics(&diagnostics);
  startOnTheMap();
  // Nothing changed: nothing is drawn, not even the drawing node.
  EXPECT_EQ(diagnostics.drawing(), nullptr);
  diagnostics.assignColour(engine::Color4F(1.0f, 0.2f, 0.2f, 1.0f));
  diagnostics.addSegment(engine::Vector2F(0.0f, 0.0f), engine::Vector2F(3.0f, 2.0f));
  diagnostics.assignColour(engine::Color4F(1.0f, 1.0f, 0.0f, 1.0f));
  diagnostics.addSegment(engine::Vector2F(-2.0f, 1.0f), engine::Vector2F(2.0f, -1.0f));
  frames_(1);
  engine::DrawNode* drawing = diagnostics.drawing();
  ASSERT_NE(drawing, nullptr);
  EXPECT_EQ(drawing->readParent(), mapRoot);
  // Map units times the hex size, rounded to whole units.
  const engine::Extent2F s = game().mod.hexSize();
  ASSERT_EQ(drawing->readLineCount(), 4);
  const engine::FlatVertex* lines = drawing->readLineVertices();
  EXPECT_FLOAT_EQ(lines[1].position.x, std::nearbyint(3.0f * s.width));
  EXPECT_FLOAT_EQ(lines[1].position.y, std::nearbyint(2.0f * s.height));
  EXPECT_FLOAT_EQ(lines[2].position.x, std::nearbyint(-2.0f * s.width));
  EXPECT_EQ(lines[2].colour, engine::ByteRGBA(255, 255, 0, 255));
  picture("hud-diagnostic-lines");
  diagnostics.clearSegments();
  frames_(1);
  EXPECT_EQ(drawing->readLineCount(), 0);
  screen.assignDiagnostics(nullptr);
}

} // namespace
} // namespace gameuitest

namespace gameuitest
{
namespace
{

// The curved meters, built on a layout of their own over the bundled meter images (the sample overlay
// uses straight ones): the player's arc spans 180 down to 90 degrees about the image's lower right
// corner, so a full arc of 90 degrees takes 12 fan triangles (11 of 8 degrees and one of 2).
TEST_F(BattleHud, ACurvedMeterCutsItsArcAtTheRemainingStrengthAndBandsTheLossLimit)
{
  startOnTheMap();
  engine::ui::Layout* layout = engine::ui::Layout::make();
  layout->assignName("lossesMetersCurved");
  layout->assignContentExtent(engine::Extent2F(240, 120));
  layout->assignPositionXY(300, 200);
  overlayRoot()->attachChild(layout);
  core::GameServices& g = game();
  gameui::LossesMeterCurved own(*frames, *layout, 0, 1, true, g.mod, 0.0f, 0.0f);
  gameui::LossesMeterCurved enemy(*frames, *layout, 1, 1, false, g.mod, 0.0f, 0.0f);
  ASSERT_NE(own.mainSprite()->readParent(), nullptr) << "the meter images are in the bundle";
  ASSERT_NE(enemy.mainSprite()->readParent(), nullptr);
  constexpr float pi = 3.14159265f;
  EXPECT_NEAR(own.span(), pi / 2, 1e-5f);

  own.update(0.0f, 0.5f);
  enemy.update(0.25f, 0.5f);
  EXPECT_EQ(own.mainMesh().vertices.size(), 36u);
  EXPECT_TRUE(own.mainSprite()->readVisibility());
  EXPECT_EQ(own.mainSprite()->readPolygon().vertexCount, 36u);
  // Every triangle fans about the first vertex, the centre of the arc.
  for (std::size_t k = 0; k < 12; ++k)
  {
    EXPECT_EQ(own.mainMesh().indices[3 * k], 0u);
    EXPECT_EQ(own.mainMesh().indices[3 * k + 1], 3 * k + 1);
  }
  // The band: 3 per cent of the span about the limit, one thin triangle, orange.
  ASSERT_TRUE(own.highlightSprite()->readVisibility());
  const auto& band = own.highlightMesh();
  ASSERT_EQ(band.vertices.size(), 3u);
  const float cx = band.width;
  const float cy = band.height - 96.0f;
  const auto angleOf = [&](const engine::ColourTexVertex& v) { return std::atan2(v.y - cy, v.x - cx); };
  // The player's meter grows from the definition's start angle (180) towards smaller angles.
  EXPECT_NEAR(angleOf(band.vertices[1]), pi - pi / 2 * 0.515f, 1e-3f);
  EXPECT_NEAR(angleOf(band.vertices[2]), pi - pi / 2 * 0.485f, 1e-3f);
  EXPECT_EQ(band.vertices[0].r, 255);
  EXPECT_EQ(band.vertices[0].g, 150);
  // A quarter lost leaves 67.5 degrees: 9 triangles.
  EXPECT_EQ(enemy.mainMesh().vertices.size(), 27u);
  picture("hud-curved-meters");

  own.update(0.5f, -1.0f);
  EXPECT_EQ(own.mainMesh().vertices.size(), 18u);
  EXPECT_FALSE(own.highlightSprite()->readVisibility());

  // All lost: no triangle left and the arc hidden; more than all is held at all.
  for (const float lost : {1.0f, 1.5f})
  {
    own.update(lost, 0.2f);
    EXPECT_TRUE(own.mainMesh().vertices.empty()) << lost;
    EXPECT_FALSE(own.mainSprite()->readVisibility()) << lost;
  }
}

TEST_F(BattleHud, ToolTipsFollowThePointerAndStayInsideTheWindow)
{
  startOnTheMap();
  wincontrollers::WindowController* overlay = game().windows.findController("map-overlay");
  ASSERT_NE(overlay, nullptr);
  ASSERT_NE(overlay->tooltips, nullptr);
  wincontrollers::TooltipCollection& tips = *overlay->tooltips;
  ASSERT_NE(tips.label(), nullptr);
  ASSERT_NE(tips.background(), nullptr);
  EXPECT_EQ(tips.label()->currentText(), "");
  EXPECT_FALSE(tips.background()->readVisibility());

  engine::Node* menu = control("mainMenuButton");
  engine::Node* objectives = control("objectivesButton");
  engine::Node* endTurn = control("endTurnButton");
  tips.addTooltip(menu, "Menu");
  tips.addTooltip(objectives, "Menu");
  tips.addTooltip(endTurn, "");
  tips.addTooltip(nullptr, "nothing");

  int state = wincontrollers::TooltipCollection::kNone;
  tips.offerTooltip(menu, state);
  EXPECT_EQ(state, wincontrollers::TooltipCollection::kChanged);
  tips.updateTooltip(state, engine::Vector2F(500, 400));
  const engine::Extent2F size = tips.label()->readContentExtent();
  EXPECT_EQ(tips.label()->currentText(), "Menu");
  EXPECT_FLOAT_EQ(tips.label()->readPositionX(), 500.0f);
  EXPECT_FLOAT_EQ(tips.label()->readPositionY(), std::rint(400.0f - size.height));
  EXPECT_TRUE(tips.background()->readVisibility());
  EXPECT_FLOAT_EQ(tips.background()->readContentExtent().width, size.width + 8.0f);
  picture("hud-tooltip");

  // Another control with the same text leaves the label where it was.
  state = wincontrollers::TooltipCollection::kNone;
  tips.offerTooltip(objectives, state);
  EXPECT_EQ(state, wincontrollers::TooltipCollection::kUnchanged);
  tips.updateTooltip(state, engine::Vector2F(100, 100));
  EXPECT_FLOAT_EQ(tips.label()->readPositionX(), 500.0f);

  // An empty tip shows nothing; off every control the tip goes.
  state = wincontrollers::TooltipCollection::kNone;
  tips.offerTooltip(endTurn, state);
  EXPECT_EQ(state, wincontrollers::TooltipCollection::kNone);
  tips.updateTooltip(state, engine::Vector2F(100, 100));
  EXPECT_EQ(tips.label()->currentText(), "");
  EXPECT_FALSE(tips.background()->readVisibility());

  // Near the left and bottom edges the label stays inside the window.
  tips.addTooltip(menu, "Back to the main menu");
  state = wincontrollers::TooltipCollection::kNone;
  tips.offerTooltip(menu, state);
  tips.updateTooltip(state, engine::Vector2F(2, 1));
  const engine::Extent2F wide = tips.label()->readContentExtent();
  EXPECT_FLOAT_EQ(tips.label()->readPositionX(), std::rint(std::rint(wide.width / 2)));
  EXPECT_FLOAT_EQ(tips.label()->readPositionY(), std::rint(wide.height / 2));
}

} // namespace
} // namespace gameuitest

namespace gameuitest
{
namespace
{

// What the views do with what is not there: a side without a flag, a side beyond the supply
// pictures, a destroyed selected unit, a game without sides.
TEST_F(BattleHud, MissingFlagsDestroyedUnitsAndEmptySidesDrawNothingAndBreakNothing)
{
  startOnTheMap();
  core::GameServices& g = game();

  // A side whose flag the sheets lack, without a fallback: the warning names the frame, the icon
  // keeps what it showed.
  const staticmodel::SideSpec unknown("xx", "Nowhere", "the nowhere folk", "");
  const staticmodel::SideSpec* british = side(BRITISH).sideSpec;
  side(BRITISH).sideSpec = &unknown;
  auto* icon1 = dynamic_cast<engine::ui::ImageView*>(control("side1Icon"));
  const std::string before = icon1->imageName();
  screen.scenarioInfoPanel()->refresh();
  EXPECT_EQ(icon1->imageName(), before);
  bool warned = false;
  for (const auto& line : log.messages())
  {
    warned = warned || line.second.find("Missing frame 'core-ingame/flag-xx.png'") != std::string::npos;
  }
  EXPECT_TRUE(warned);
  // With a fallback code the fallback's flag shows.
  const staticmodel::SideSpec fallback("xx", "Nowhere", "the nowhere folk", "br");
  side(BRITISH).sideSpec = &fallback;
  screen.scenarioInfoPanel()->refresh();
  EXPECT_EQ(icon1->imageName(), "core-ingame/flag-br.png");
  side(BRITISH).sideSpec = british;

  // A budget of a side that has no supply picture is passed over; the French one shows its bar.
  giveActionPoints(FRENCH, 2, 2, 0).spt = 5;
  g.store.findSideActionPoints(FRENCH)->scenarioPoints = 7;
  giveActionPoints(BRITISH, 1, 1, 0).side = 5;
  screen.supplyPointIcons()->refresh();
  ASSERT_EQ(screen.supplyPointIcons()->images().size(), 2u);
  EXPECT_EQ(screen.supplyPointIcons()->images()[0]->imageName(), "core-ingame/vp-5-fr-5.png");

  // The selected unit is destroyed: the selection, the status line and the terrain view let it go.
  g.commands.runText("selectEntity(" + std::to_string(core::testing::FRENCH_LINE) + ");");
  frames_(1);
  EXPECT_TRUE(shown("textTerrainType"));
  state::destroyEntityTree(core::testing::FRENCH_LINE, NO_UNIT, g.store, g.events, false);
  frames_(2);
  EXPECT_EQ(textOf("selectedEntityName"), "Tap a unit to select it.");
  EXPECT_FALSE(shown("textTerrainType"));
  picture("hud-after-destroyed-selection");

  // After the game the views are unbound; meters built on a layout without sides are none, and
  // every refresh does nothing.
  engine::ui::Layout* layout = engine::ui::Layout::make();
  layout->addReference();
  g.closeGame();
  frames_(1);
  EXPECT_EQ(screen.lossesMeters(), nullptr);
  EXPECT_FALSE(screen.actionPointsView()->isAttached());
  screen.actionPointsView()->refresh();
  screen.phasingSideFlag()->refresh();
  screen.terrainView()->showHex(3);
  EXPECT_FALSE(screen.terrainView()->isAttached());
  {
    gameui::LossesMeterCollection empty(*layout, g.store, g.events, *frames, g.mod, g.entityInfo);
    EXPECT_TRUE(empty.meters().empty());
    empty.setPossibleOrders(nullptr);
    empty.refresh();
    g.events.raise(scripting::EventDataUU(scripting::events::EntityDestroyed, 1, NO_UNIT));
  }
  // The collection has left the event bus with its life.
  g.events.raise(scripting::EventDataUU(scripting::events::EntityDestroyed, 1, NO_UNIT));
  layout->dropReference();
}

} // namespace
} // namespace gameuitest
