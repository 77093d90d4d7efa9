// The deployment view on the sample's "Outpost on the Ridge", played by the French by the mouse: the
// screen's overlay window and the map under it in one frame loop, clicks through the platform layer's
// scripted touches. The set-up stage lists the side's units by blueprint; a click on a unit marks
// only the hexes of the side's deployment area, clicks on them place the unit and move it again, a
// click on a row marks where its units stand, and the end-deployment button ends the stage.

#include "game/gameui/DeploymentView.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/armies/ArmySession.h"
#include "game/armies/ArmySpec.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/EventLogView.h"
#include "game/gameui/InputHandler.h"
#include "game/logic/ComponentLookup.h"
#include "game/mapview/HexHighlight.h"
#include "game/mapview/MaskSprites.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/ScenarioDetails.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/wincontrollers/ChooseMapController.h"
#include "tests/game/gameui/MapInputRig.h"
#include "tests/game/wincontrollers/LayoutCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace gameuitest
{
namespace
{

// The name of a unit's form without a general, from that of the form with one.
std::string plainForm(const std::string& name)
{
  const std::string suffix = "-leader";
  return name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
             ? name.substr(0, name.size() - suffix.size())
             : name;
}

const std::string OUTPOST = "data/scenarios/pack-skirmishes/outpost/state.json";
constexpr uint32_t FRENCH_LINE_UNIT = 10;
constexpr uint32_t FRENCH_HUSSARS = 11;
// The outpost's French deployment area ("deploy0" of its world).
const std::set<int32_t> DEPLOY_AREA{0, 1, 6, 7, 12, 13, 18, 19, 24, 25};

// The battle screen with its overlay and the map under the input handler, as the program runs them:
// the map root inside the battle layer drawn by the map camera.
class DeploymentRig : public MapInputRig
{
protected:
  components::TurnCounterComponent& counter() { return *orders::findTurnCounter(game().store); }
  gameui::DeploymentView& view() { return *screen.deploymentView(); }
  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }
  int64_t selection() { return screen.possibleOrders()->selectedEntity(); }

  // The French play the outpost; its set-up deployment begins and the objectives are closed.
  void startDeployment()
  {
    state::StartSetup setup;
    // The start window's choice: the French played here, the Allies by the computer.
    setup.aiDifficulties = {{0, 1}, {1, 1}};
    setup.aiSides = {1};
    ASSERT_TRUE(game().startScenario(OUTPOST, setup));
    for (int i = 0; i < 120 && counter().deploymentPhase != 1; ++i)
    {
      frames_(1);
    }
    ASSERT_EQ(counter().deploymentPhase, 1u);
    ASSERT_EQ(counter().state, 0u);
    frames_(2);
    if (game().windows.findController("objectives") != nullptr)
    {
      clickControl("objectives", "continueButton");
    }
    ASSERT_EQ(game().windows.findController("objectives"), nullptr);
    game().camera.applyCameras();
    // The player zooms in with the wheel over the deployment area, which then fills the window's middle,
    // clear of the panels at its edges.
    for (int i = 0; i < 6; ++i)
    {
      const engine::Vector2F area = viewPointOf(7);
      platform::uikit::pushScriptedWheel({area.x, kHeight - area.y, 0.0f, 1.0f});
      frames_(2);
    }
    game().camera.startPan(0, game().world()->hexAt(7)->getPosition());
    frames_(90);
  }

  // Where the hex's centre shows in the window now.
  engine::Vector2F viewPointOf(int32_t hex)
  {
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    engine::Vector2F point(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
    input->mapToView(point);
    return point;
  }
  void clickHex(int32_t hex)
  {
    const engine::Vector2F point = viewPointOf(hex);
    clickAt(point.x, point.y);
  }
  void clickWidget(engine::Node* node)
  {
    ASSERT_NE(node, nullptr);
    const engine::Extent2F size = node->readContentExtent();
    const engine::Vector2F middle = node->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    clickAt(middle.x, middle.y);
  }

  // The hexes the highlight marks now.
  std::set<int32_t> markedHexes()
  {
    std::set<int32_t> found;
    const staticmodel::Mod& mod = game().mod;
    const staticmodel::World& world = *game().world();
    for (const auto kind : {gameui::MaskSprites::Plain, gameui::MaskSprites::HeightClipped})
    {
      for (const engine::Sprite* sprite : screen.hexHighlight()->marks().shown(kind))
      {
        for (int32_t i = 0; i < world.hexCount(); ++i)
        {
          const staticmodel::Hex* hex = world.hexAt(i);
          const bool slope = hex->hasLowerNeighbour();
          const float height =
              mod.hillHeight() * static_cast<float>(hex->getElevation()) - (slope ? mod.hillHeight() : 0.0f);
          const engine::Vector2F p =
              gameui::mapPointToLayer(hex->getPosition(), height, mod.hexSize(), mod.hexSideAngleSine());
          if (p.x == sprite->readPositionX() && p.y == sprite->readPositionY())
          {
            found.insert(i);
          }
        }
      }
    }
    return found;
  }
  // The window as the player sees it: the map root is drawn where the map camera shows it (the
  // picture is drawn without cameras), then put back.
  void viewPicture(const std::string& name)
  {
    engine::Vector2F origin(0.0f, 0.0f);
    engine::Vector2F unit(100.0f, 0.0f);
    input->mapToView(origin);
    input->mapToView(unit);
    const float scale = (unit.x - origin.x) / 100.0f;
    mapRoot->assignScale(scale);
    mapRoot->assignPositionXY(origin.x, origin.y);
    picture(name);
    mapRoot->assignScale(1.0f);
    mapRoot->assignPositionXY(0.0f, 0.0f);
  }
  std::set<int32_t> deploymentTargets()
  {
    std::set<int32_t> hexes;
    for (const auto& [hex, entry] : screen.targetOrders())
    {
      if (entry->order->type() == orders::Deployment)
      {
        hexes.insert(hex);
      }
    }
    return hexes;
  }
  bool logged(const std::string& text)
  {
    for (const std::string& line : log.at(LOG_LEVEL_INFO))
    {
      if (line.find(text) != std::string::npos)
      {
        return true;
      }
    }
    return false;
  }
  std::string rowText(std::size_t row, const std::string& name)
  {
    engine::ui::Widget* item = view().list()->itemAt(static_cast<int64_t>(row));
    auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(item, name));
    return text != nullptr ? text->currentText() : "<none>";
  }
  void runUntilStill(uint32_t unit, int32_t hex)
  {
    for (int i = 0; i < 600 && hexOf(unit) != hex; ++i)
    {
      frames_(1);
    }
    frames_(10);
  }
};

TEST_F(DeploymentRig, TheFrenchPlaceAndMoveAUnitInTheirAreaAndEndTheDeployment)
{
  startDeployment();
  ASSERT_NE(screen.deploymentView(), nullptr);
  EXPECT_EQ(view().deployingSide(), 0);
  EXPECT_TRUE(view().isPanelVisible());
  ASSERT_NE(view().endButton(), nullptr);
  EXPECT_TRUE(view().endButton()->readVisibility());

  // One row per blueprint of the French units that deploy, each counting its units (all stand on the
  // map in the set-up stage) and their cost.
  ASSERT_FALSE(view().rowUnits().empty());
  ASSERT_EQ(view().list()->allItems().size(), view().rowUnits().size());
  std::set<uint32_t> listed;
  for (std::size_t row = 0; row < view().rowUnits().size(); ++row)
  {
    const std::vector<uint32_t>& units = view().rowUnits()[row];
    EXPECT_EQ(rowText(row, "quantity"), std::to_string(units.size())) << row;
    // Setting up costs the Outpost's units nothing and they were bought for no army points: the cost
    // column says nothing rather than "0AP".
    EXPECT_EQ(rowText(row, "cost"), "") << row;
    EXPECT_NE(rowText(row, "name"), "");
    listed.insert(units.begin(), units.end());
  }
  EXPECT_TRUE(listed.contains(FRENCH_LINE_UNIT));
  EXPECT_TRUE(listed.contains(FRENCH_HUSSARS));
  // Nothing has happened yet that the event log could tell: neither its full nor its collapsed panel
  // stands under the list as an empty box, whichever the player chose.
  for (const bool shown : {true, false})
  {
    game().config.setBool("show-event-log", shown);
    for (const char* panel : {"panelEventLog", "panelEventLogHidden"})
    {
      const engine::Node* log = menuui::findTextByName(overlayRoot(), panel);
      ASSERT_NE(log, nullptr) << panel;
      EXPECT_FALSE(log->readVisibility()) << panel << " while setting up, show-event-log " << shown;
    }
  }
  game().config.setBool("show-event-log", true);
  // The battle's message points the player at the set-up.
  const engine::Node* message = menuui::findTextByName(overlayRoot(), "messagePanel");
  const auto* said = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(overlayRoot(), "messageText"));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(said, nullptr);
  EXPECT_TRUE(message->readVisibility());
  EXPECT_EQ(said->currentText(), "Read your orders, then deploy your troops.");
  viewPicture("deployment-listed");

  // A click on the line battalion: only the hexes of the deployment area are marked, each a place the
  // unit may be deployed to.
  clickHex(hexOf(FRENCH_LINE_UNIT));
  ASSERT_EQ(selection(), FRENCH_LINE_UNIT);
  const std::set<int32_t> targets = deploymentTargets();
  ASSERT_FALSE(targets.empty());
  const std::set<int32_t> marked = markedHexes();
  EXPECT_EQ(marked, targets);
  for (int32_t hex : marked)
  {
    EXPECT_TRUE(DEPLOY_AREA.contains(hex)) << "hex " << hex << " lies outside the deployment area";
  }
  viewPicture("deployment-unit-selected");
  // The deployment list, its buttons and the unit's panels as the layout check over the battle screen
  // sees them: each row's picture, name, quantity and cost within the row and apart.
  std::string faults;
  for (const std::string& fault : layoutcheck::checkLayout(overlayRoot(), true))
  {
    faults += fault + "\n";
  }
  EXPECT_EQ(faults, "");

  // The player picks free hexes of the area near the window's middle, clear of the panels and the
  // battle's message at its edges that cover part of the area.
  const auto nearestToMiddle = [this](const std::set<int32_t>& hexes, int32_t except)
  {
    int32_t found = -1;
    float nearest = 0.0f;
    for (int32_t hex : hexes)
    {
      const engine::Vector2F point = viewPointOf(hex);
      const float dx = point.x - kWidth / 2.0f;
      const float dy = point.y - kHeight / 2.0f;
      const float distance = dx * dx + dy * dy;
      if (hex != except && (found < 0 || distance < nearest))
      {
        found = hex;
        nearest = distance;
      }
    }
    return found;
  };
  // Placed on a free hex of the area, then moved again: the unit stays selected in the set-up stage.
  const int32_t first = nearestToMiddle(targets, -1);
  ASSERT_GE(first, 0);
  clickHex(first);
  runUntilStill(FRENCH_LINE_UNIT, first);
  EXPECT_EQ(hexOf(FRENCH_LINE_UNIT), first);
  EXPECT_EQ(selection(), FRENCH_LINE_UNIT);
  const int32_t second = nearestToMiddle(deploymentTargets(), first);
  ASSERT_GE(second, 0);
  clickHex(second);
  runUntilStill(FRENCH_LINE_UNIT, second);
  EXPECT_EQ(hexOf(FRENCH_LINE_UNIT), second);
  EXPECT_TRUE(DEPLOY_AREA.contains(second));
  EXPECT_EQ(counter().state, 0u) << "still setting up";

  // A click on the battalion's row marks where its units stand.
  std::size_t lineRow = 0;
  for (std::size_t row = 0; row < view().rowUnits().size(); ++row)
  {
    for (uint32_t unit : view().rowUnits()[row])
    {
      lineRow = unit == FRENCH_LINE_UNIT ? row : lineRow;
    }
  }
  screen.clearSelection(0xFFFFFFFF);
  frames_(1);
  clickWidget(view().list()->itemAt(static_cast<int64_t>(lineRow)));
  EXPECT_EQ(view().chosenRow(), static_cast<int64_t>(lineRow));
  std::set<int32_t> standing;
  for (uint32_t unit : view().rowUnits()[lineRow])
  {
    standing.insert(hexOf(unit));
  }
  EXPECT_EQ(markedHexes(), standing);
  EXPECT_TRUE(logged("Deployment list item clicked, index: " + std::to_string(lineRow)));
  viewPicture("deployment-row-marked");

  // The end-deployment button ends the stage and the battle begins.
  clickWidget(view().endButton());
  EXPECT_TRUE(logged("Ending Deployment Phase"));
  for (int i = 0; i < 60 && counter().state == 0; ++i)
  {
    frames_(1);
  }
  EXPECT_EQ(counter().state, 1u);
  EXPECT_FALSE(view().isPanelVisible());
  EXPECT_FALSE(view().endButton()->readVisibility());
  // Play begins: the set-up message has served and leaves the map; the log shows, with the first turn's
  // line.
  EXPECT_FALSE(message->readVisibility());
  EXPECT_TRUE(menuui::findTextByName(overlayRoot(), "panelEventLog")->readVisibility());
  EXPECT_FALSE(menuui::findTextByName(overlayRoot(), "panelEventLogHidden")->readVisibility());
  const std::vector<std::string>& told = game().eventLog.lines();
  EXPECT_NE(std::find_if(told.begin(), told.end(),
                         [](const std::string& line) { return line.starts_with("Turn 1, "); }),
            told.end());
  viewPicture("deployment-ended");
}

// Ending is refused while a unit that must deploy stands off the map, and the end-turn button stays
// switched off with the stage; once the unit stands on a hex the deployment may end and the button is
// the player's again.
TEST_F(DeploymentRig, AUnitThatMustDeployKeepsTheStageOpenUntilItStandsOnTheMap)
{
  startDeployment();
  const engine::ui::Button* endTurn = menuui::findNamedButton(overlayRoot(), "endTurnButton");
  ASSERT_NE(endTurn, nullptr);
  EXPECT_FALSE(endTurn->readEnabled());
  auto* deployment = static_cast<components::DeploymentComponent*>(
      game().store.getComponent(FRENCH_HUSSARS, components::Deployment));
  auto* position = static_cast<components::PositionComponent*>(
      game().store.getComponent(FRENCH_HUSSARS, components::Position));
  ASSERT_NE(deployment, nullptr);
  ASSERT_NE(position, nullptr);
  deployment->mustDeploy = true;
  const engine::Vector3F kept = position->position;
  position->position = engine::Vector3F(-400.0f, -400.0f, 0.0f);
  game().positions.invalidateOccupancy();
  view().rebuildList();
  EXPECT_FALSE(view().canEndDeployment());
  clickWidget(view().endButton());
  EXPECT_TRUE(logged("Cannot end Deployment Phase"));
  // The player reads why on the battle's message panel, not only in the log.
  const engine::Node* message = menuui::findTextByName(overlayRoot(), "messagePanel");
  const auto* words =
      dynamic_cast<const engine::ui::Text*>(menuui::findTextByName(overlayRoot(), "messageText"));
  ASSERT_NE(message, nullptr);
  ASSERT_NE(words, nullptr);
  EXPECT_TRUE(message->readVisibility());
  EXPECT_EQ(words->currentText(), "Place the last unit on the map before play begins.");
  frames_(5);
  EXPECT_EQ(counter().deploymentPhase, 1u);
  EXPECT_EQ(counter().state, 0u);
  EXPECT_FALSE(endTurn->readEnabled());

  position->position = kept;
  game().positions.invalidateOccupancy();
  view().rebuildList();
  EXPECT_TRUE(view().canEndDeployment());
  // Play begins with the side the start made first (the file's, or the player's on a human-first map;
  // ArmyBuilderBattlesTest starts such a map from either side), whichever side set up last.
  counter().firstSide = 1;
  counter().phasingSide = 0;
  clickWidget(view().endButton());
  EXPECT_EQ(counter().deploymentPhase, 2u);
  EXPECT_EQ(counter().phasingSide, 1u);
  EXPECT_TRUE(endTurn->readEnabled());
}

// Every unit of the deploying side that carries deployment data has its row, and every row shows in the
// list without scrolling it: a player sees the whole force they set up.
TEST_F(DeploymentRig, TheSetUpListShowsEveryUnitThatDeploys)
{
  startDeployment();
  std::set<uint32_t> deploying;
  for (const auto& [id, component] : game().store.componentMap(components::Deployment))
  {
    const auto& deployment = static_cast<const components::DeploymentComponent&>(*component);
    if (logic::sideOf(game().store, id) == 0 && deployment.turn == 0 &&
        (deployment.arrivalArea == nullptr || deployment.arrivalArea->str().empty()))
    {
      deploying.insert(id);
    }
  }
  ASSERT_EQ(deploying.size(), 5u);
  std::set<uint32_t> listed;
  for (const std::vector<uint32_t>& row : view().rowUnits())
  {
    listed.insert(row.begin(), row.end());
  }
  EXPECT_EQ(listed, deploying);

  const engine::ui::ListView* list = view().list();
  const engine::Vector2F listLow = list->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
  const engine::Extent2F listSize = list->readContentExtent();
  for (int64_t row = 0; row < static_cast<int64_t>(list->allItems().size()); ++row)
  {
    const engine::ui::Widget* item = list->itemAt(row);
    const engine::Vector2F low = item->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
    const engine::Extent2F size = item->readContentExtent();
    EXPECT_GE(low.y, listLow.y - 1.0f) << "row " << row << " lies below the list's end";
    EXPECT_LE(low.y + size.height, listLow.y + listSize.height + 1.0f) << "row " << row;
  }
}

// An army battle's set-up prices each row as the army editor priced the units: the grenadiers, a veteran
// slot, at their points times the veteran factor (12, not their own 10), the horse battery's 10.5 points
// rounded half to even (10, not 11), the line brigade's two battalions together (16); as the editor
// shows them, a bare number.
TEST_F(DeploymentRig, AnArmysRowsCostWhatTheArmyEditorCharged)
{
  const armies::ArmySpec* corps = game().armySpecs.getSpec("napoleonic/french-corps");
  ASSERT_NE(corps, nullptr);
  armies::ArmySpecChoice army(*corps, "Priced Corps", 400);
  std::map<std::string, int32_t> editorCost;
  for (int32_t slot = 0; slot < corps->slotCount(); ++slot)
  {
    const std::string& name = corps->slotAt(slot)->name;
    if ((name == "Grenadier Battalion" || name == "Horse Battery") && army.stateAt(slot) == armies::NotTaken)
    {
      ASSERT_TRUE(army.toggle(slot)) << name;
    }
    editorCost[name] = corps->slotAt(slot)->cost;
  }
  ASSERT_TRUE(army.save());
  ASSERT_EQ(editorCost["Grenadier Battalion"], 12);
  ASSERT_EQ(editorCost["Horse Battery"], 10);
  ASSERT_EQ(editorCost["Line Brigade"], 16);

  const std::string riverBend = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";
  const staticmodel::ScenarioDetails details(riverBend, game().mod.campaigns());
  game().armySession.setArmyChoices("Priced Corps", "napoleonic/british-division");
  ASSERT_TRUE(game().startScenario(riverBend, wincontrollers::armyBuilderSetup(details, "fr")));
  for (int i = 0; i < 120 && counter().deploymentPhase != 1; ++i)
  {
    frames_(1);
  }
  ASSERT_EQ(counter().deploymentPhase, 1u);
  frames_(2);

  std::map<std::string, std::string> costs;
  for (std::size_t row = 0; row < view().rowUnits().size(); ++row)
  {
    const components::Blueprint* blueprint = game().store.blueprintOf(view().rowUnits()[row].front());
    ASSERT_NE(blueprint, nullptr);
    // A unit that carries the general is listed in its form with him; it costs what the unit does.
    costs[plainForm(blueprint->name())] = rowText(row, "cost");
  }
  EXPECT_EQ(costs["fr-line-infantry_grenadiers"], "12");
  EXPECT_EQ(costs["fr-foot-battery"], "10");
  EXPECT_EQ(costs["fr-line-infantry"], "16");
  EXPECT_EQ(costs["fr-general"], "6");
}

// On the river bend the planner sets the French general up joined to a battalion. The set-up list gives
// him a row that says which battalion he rides with, in a name that stands within its row, and a click on
// that row marks the battalion's hex, where the mark over its counter shows him.
TEST_F(DeploymentRig, AGeneralsRowNamesTheBattalionHeRidesWithAndMarksItsHex)
{
  const armies::ArmySpec* corps = game().armySpecs.getSpec("napoleonic/french-corps");
  ASSERT_NE(corps, nullptr);
  armies::ArmySpecChoice army(*corps, "Joined Corps", 400);
  ASSERT_TRUE(army.save());
  const std::string riverBend = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";
  const staticmodel::ScenarioDetails details(riverBend, game().mod.campaigns());
  game().armySession.setArmyChoices("Joined Corps", "napoleonic/british-division");
  ASSERT_TRUE(game().startScenario(riverBend, wincontrollers::armyBuilderSetup(details, "fr")));
  for (int i = 0; i < 120 && counter().deploymentPhase != 1; ++i)
  {
    frames_(1);
  }
  ASSERT_EQ(counter().deploymentPhase, 1u);
  frames_(2);
  if (game().windows.findController("objectives") != nullptr)
  {
    clickControl("objectives", "continueButton");
  }

  const auto nameOf = [this](uint32_t unit)
  {
    const auto* selectable =
        logic::componentOf<const components::SelectableComponent>(game().store, unit, components::Selectable);
    return selectable != nullptr ? selectable->name : std::string("<no name>");
  };
  std::size_t generalRow = view().rowUnits().size();
  for (std::size_t row = 0; row < view().rowUnits().size(); ++row)
  {
    generalRow = logic::isLeader(game().store, view().rowUnits()[row].front()) ? row : generalRow;
  }
  ASSERT_LT(generalRow, view().rowUnits().size());
  ASSERT_EQ(view().rowUnits()[generalRow].size(), 1u);
  const uint32_t general = view().rowUnits()[generalRow].front();
  const uint32_t battalion = logic::parentOf(game().store, general);
  ASSERT_NE(battalion, state::NO_ENTITY) << "the planner left the general on his own";
  const auto* links = logic::componentOf<const components::ChildLinksComponent>(game().store, battalion,
                                                                                components::ChildLinks);
  ASSERT_TRUE(links != nullptr && links->leader == general);
  EXPECT_EQ(rowText(generalRow, "name"), nameOf(general) + ", with the " + nameOf(battalion));
  EXPECT_EQ(rowText(generalRow, "quantity"), "1");
  std::string faults;
  for (const std::string& fault : layoutcheck::checkLayout(overlayRoot(), true))
  {
    faults += fault + "\n";
  }
  EXPECT_EQ(faults, "");

  screen.clearSelection(0xFFFFFFFF);
  frames_(1);
  clickWidget(view().list()->itemAt(static_cast<int64_t>(generalRow)));
  EXPECT_EQ(view().chosenRow(), static_cast<int64_t>(generalRow));
  ASSERT_GE(hexOf(battalion), 0);
  EXPECT_EQ(markedHexes(), std::set<int32_t>{hexOf(battalion)});
  viewPicture("deployment-general-row-marked");
}

// A British army's guards are line battalions of the same blueprint that the army editor charged more
// for (an elite slot: 9 points times 1.5, 13.5, shown as 14): their row is their own, with the editor's
// figure, beside the row of the line battalions the editor charged 8 each (16 for the two).
TEST_F(DeploymentRig, UnitsTheArmyEditorChargedDifferentlyKeepRowsOfTheirOwn)
{
  const armies::ArmySpec* division = game().armySpecs.getSpec("napoleonic/british-division");
  ASSERT_NE(division, nullptr);
  armies::ArmySpecChoice army(*division, "Guarded Division", 400);
  int32_t guardsCost = 0;
  for (int32_t slot = 0; slot < division->slotCount(); ++slot)
  {
    if (division->slotAt(slot)->name == "Guards Battalion")
    {
      ASSERT_EQ(army.stateAt(slot), armies::NotTaken);
      ASSERT_TRUE(army.toggle(slot));
      guardsCost = division->slotAt(slot)->cost;
    }
  }
  ASSERT_EQ(guardsCost, 14);
  ASSERT_TRUE(army.save());

  const std::string riverBend = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";
  const staticmodel::ScenarioDetails details(riverBend, game().mod.campaigns());
  game().armySession.setArmyChoices("Guarded Division", "napoleonic/french-corps");
  ASSERT_TRUE(game().startScenario(riverBend, wincontrollers::armyBuilderSetup(details, "br")));
  for (int i = 0; i < 120 && counter().deploymentPhase != 1; ++i)
  {
    frames_(1);
  }
  ASSERT_EQ(counter().deploymentPhase, 1u);
  frames_(2);

  // The line battalions' rows by their quantity and cost, and their names.
  std::multiset<std::pair<std::string, std::string>> rows;
  std::set<std::string> names;
  for (std::size_t row = 0; row < view().rowUnits().size(); ++row)
  {
    const components::Blueprint* blueprint = game().store.blueprintOf(view().rowUnits()[row].front());
    ASSERT_NE(blueprint, nullptr);
    if (plainForm(blueprint->name()) == "br-line-infantry")
    {
      rows.insert({rowText(row, "quantity"), rowText(row, "cost")});
      names.insert(rowText(row, "name"));
    }
  }
  EXPECT_EQ(rows, (std::multiset<std::pair<std::string, std::string>>{{"1", "14"}, {"2", "16"}}));
  EXPECT_EQ(names, std::set<std::string>{"Foot Battalion"});
}

} // namespace
} // namespace gameuitest
