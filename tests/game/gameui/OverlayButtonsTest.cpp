// The overlay's order, weapon, cargo and information buttons as a player meets them: the sample battles
// started through the game flow, units selected, and the buttons clicked through the platform layer's
// scripted touches in the real frame loop.
#include "tests/game/gameui/OverlayButtonsRig.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/components/ActionPointsComponent.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/CargoButtons.h"
#include "game/gameui/LeaderButtons.h"
#include "game/gameui/PathArrow.h"
#include "game/gameui/SelectOffMapButton.h"
#include "game/gameui/SelectedUnitPanel.h"
#include "game/gameui/UnitOrderButtons.h"
#include "game/gameui/WeaponButtons.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/CloseWeaponSpec.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/staticmodel/World.h"
#include "game/wincontrollers/TooltipCollection.h"

#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include <algorithm>
#include <map>
#include <set>

namespace gameuitest
{
namespace
{

class OverlayButtons : public OverlayButtonsRig
{
protected:
  void SetUp() override
  {
    OverlayButtonsRig::SetUp();
    if (HasFatalFailure() || IsSkipped())
    {
      return;
    }
    game().events.subscribeAll([this](const scripting::EventData* event) { raised.push_back(event->event); });
  }

  // The ridge started and its greeting closed: the French (side 0) phasing in play.
  void startPlaying()
  {
    startRidge();
    closeGreeting();
  }

  std::size_t raisedCount(int32_t event) const
  {
    return static_cast<std::size_t>(std::count(raised.begin(), raised.end(), event));
  }

  std::vector<int32_t> raised;
};

// The end-turn button ends the local side's turn, at once or after the confirmation the setting asks
// for; then the computer's side plays its turn and hands the turn back. While the other side phases
// the button is hidden and its command gives nothing.
TEST_F(OverlayButtons, TheEndTurnButtonEndsTheTurnAndTheEnemyThenPlays)
{
  for (const bool confirm : {false, true})
  {
    SCOPED_TRACE(confirm ? "with the confirmation" : "without the confirmation");
    startPlaying();
    game().config.setBool("confirm-end-turn-enabled", confirm);
    ASSERT_EQ(counter().phasingSide, 0u);
    ASSERT_TRUE(shown("endTurnButton"));
    raised.clear();
    clickControl("map-overlay", "endTurnButton");
    frames_(2);
    if (confirm)
    {
      ASSERT_TRUE(game().windows.isWindowOpen("confirm-end-turn"));
      EXPECT_EQ(raisedCount(scripting::events::EndTurn), 0u);
      EXPECT_EQ(counter().phasingSide, 0u);
      picture("confirm-end-turn-over-the-battle");
      clickControl("confirm-end-turn", "okButton");
      frames_(2);
      EXPECT_FALSE(game().windows.isWindowOpen("confirm-end-turn"));
    }
    EXPECT_FALSE(game().windows.isWindowOpen("confirm-end-turn"));
    EXPECT_EQ(raisedCount(scripting::events::EndTurn), 1u);
    ASSERT_EQ(counter().phasingSide, 1u);
    EXPECT_FALSE(shown("endTurnButton"));
    // The enemy's turn: the command lists no EndTurn for the local player and gives nothing.
    ASSERT_TRUE(game().commands.runText("endTurn();"));
    EXPECT_EQ(raisedCount(scripting::events::EndTurn), 1u);
    EXPECT_EQ(counter().phasingSide, 1u);

    // The computer plays its side and the turn comes back.
    runUntilComputerTurnIsOver([&] { return counter().phasingSide == 0; },
                               [&]
                               {
                                 game().runFrames(5);
                                 screen.update(kFrame);
                               });
    frames_(2);
    EXPECT_EQ(counter().phasingSide, 0u);
    EXPECT_GE(raisedCount(scripting::events::EndTurn), 2u);
    EXPECT_TRUE(shown("endTurnButton"));
    if (confirm)
    {
      picture("end-turn-back-to-the-player");
    }
    game().closeGame();
    frames_(1);
  }
}

// A script's prompt lights the end-turn highlight, which pulses with the screen; with it on, the button
// ends the turn without asking even where the confirmation is wanted.
TEST_F(OverlayButtons, APromptedEndTurnPulsesAndSkipsTheConfirmation)
{
  startPlaying();
  game().config.setBool("confirm-end-turn-enabled", true);
  engine::Sprite* highlight = menuui::findNamedSprite(overlayRoot(), "endTurnButtonHighlight");
  ASSERT_NE(highlight, nullptr);
  EXPECT_FALSE(highlight->readVisibility());
  ASSERT_TRUE(game().commands.runText("promptEndTurn();"));
  EXPECT_TRUE(highlight->readVisibility());
  int low = 255;
  int high = 0;
  for (int i = 0; i < 90; ++i)
  {
    frames_(1);
    low = std::min<int>(low, highlight->readOpacity());
    high = std::max<int>(high, highlight->readOpacity());
  }
  EXPECT_GE(low, 102);
  EXPECT_LT(low, 130);
  EXPECT_GT(high, 240);
  raised.clear();
  clickControl("map-overlay", "endTurnButton");
  frames_(2);
  EXPECT_FALSE(game().windows.isWindowOpen("confirm-end-turn"));
  EXPECT_EQ(raisedCount(scripting::events::EndTurn), 1u);
}

// Laying the overlay out again replaces its buttons; the new ones keep the commands that the old ones
// shared with them, so the end-turn and transport buttons still act.
TEST_F(OverlayButtons, ANewLayoutKeepsTheButtonsCommands)
{
  startPlaying();
  game().config.setBool("confirm-end-turn-enabled", false);
  screen.layOutOverlay();
  frames_(1);
  // A layout in play greets the player with the objectives again.
  if (game().windows.isWindowOpen("objectives"))
  {
    clickControl("objectives", "continueButton");
    frames_(2);
  }
  select(15);
  clickControl("map-overlay", "selectTransportButton");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 14);
  raised.clear();
  clickControl("map-overlay", "endTurnButton");
  frames_(2);
  EXPECT_EQ(dispatched("EndTurn"), 1u);
}

// Each order button shows exactly while the selected unit's listed orders (or, for the rally and
// information buttons, its kind) call for it, and every button hides when nothing is selected.
TEST_F(OverlayButtons, TheOrderButtonsFollowTheListedOrders)
{
  startPlaying();
  for (const uint32_t id : {10u, 11u, 12u, 13u, 14u, 15u, 20u, 23u})
  {
    SCOPED_TRACE("unit " + std::to_string(id));
    select(id);
    bool morph = false;
    bool transport = false;
    for (const auto& entry : screen.possibleOrders()->orders())
    {
      morph = morph || (entry->order->type() == orders::Morph && entry->order->entity() == id);
      transport = transport || entry->order->type() == orders::Load || entry->order->type() == orders::Unload;
    }
    EXPECT_EQ(shown("formationButton"), morph);
    EXPECT_EQ(shown("loadUnloadButton"), transport);
    // Only the player's own general may rally; the enemy's (23) offers no rally.
    EXPECT_EQ(shown("rallyButton"), id == 13u);
    EXPECT_TRUE(shown("selectedUnitInfoButton"));
    // The sample mod counts no action points: nobody may force-march.
    EXPECT_FALSE(shown("forceMarchButton"));
    // The wagon and its grenadiers show the wagon and its passenger; the enemy shows nothing of its own.
    EXPECT_EQ(shown("selectTransportButton"), id == 14u || id == 15u);
    EXPECT_EQ(shown("selectCargoButton0"), id == 14u || id == 15u);
    if (id >= 20u)
    {
      EXPECT_FALSE(shown("weaponButton0"));
      EXPECT_FALSE(shown("unitJoinButton0"));
      EXPECT_FALSE(shown("leaderSelectButton"));
    }
  }
  // The line infantry: a musket and a bayonet; the general and the line share a hex.
  select(10);
  EXPECT_TRUE(shown("weaponButton0"));
  EXPECT_TRUE(shown("weaponButton1"));
  EXPECT_FALSE(shown("weaponButton2"));
  EXPECT_TRUE(shown("leaderSelectButton"));

  screen.selectEntity(0xFFFFFFFF, false, false);
  frames_(1);
  for (const char* name : {"formationButton", "loadUnloadButton", "rallyButton", "selectedUnitInfoButton",
                           "forceMarchButton", "selectTransportButton", "selectCargoButton0", "weaponButton0",
                           "unitJoinButton0", "unitJoinButton1", "leaderSelectButton", "leaderMergeButton"})
  {
    EXPECT_FALSE(shown(name)) << name;
  }
}

// A click on the formation button gives the listed Morph order: the line forms its next formation.
TEST_F(OverlayButtons, TheFormationButtonChangesTheFormation)
{
  startPlaying();
  select(10);
  ASSERT_TRUE(listed(orders::Morph));
  const std::string before = game().store.blueprintOf(10)->name();
  raised.clear();
  clickControl("map-overlay", "formationButton");
  frames_(30);
  EXPECT_GE(raisedCount(scripting::events::Morph), 1u);
  EXPECT_NE(game().store.blueprintOf(10)->name(), before);
}

// The transport and cargo buttons select the wagon and its passenger; the general's select button moves
// between the general and the line in his hex.
TEST_F(OverlayButtons, TheUnitButtonsSelectTheirUnits)
{
  startPlaying();
  select(15);
  ASSERT_NE(screen.cargoButtons(), nullptr);
  EXPECT_EQ(screen.cargoButtons()->transport(), 14);
  EXPECT_EQ(screen.cargoButtons()->cargoEntities(), std::vector<int32_t>{15});
  clickControl("map-overlay", "selectTransportButton");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 14);
  clickControl("map-overlay", "selectCargoButton0");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 15);

  select(13);
  ASSERT_TRUE(shown("leaderSelectButton"));
  clickControl("map-overlay", "leaderSelectButton");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 10);
  clickControl("map-overlay", "leaderSelectButton");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 13);
}

// Joining needs a unit that can take a leader: given the line a place for one, the general joins it
// through his join button, and the pair separates again through the unjoin button.
TEST_F(OverlayButtons, TheJoinButtonsJoinAndSeparateALeaderAndAUnit)
{
  startPlaying();
  game().store.addComponent(std::make_unique<components::ChildLinksComponent>(), 10);
  select(13);
  ASSERT_TRUE(listed(orders::Join));
  ASSERT_TRUE(shown("unitJoinButton0"));
  EXPECT_TRUE(button("unitJoinButton0")->readEnabled());
  // No artillery shares the hex: the artillery join stays off and its click gives nothing.
  EXPECT_FALSE(button("unitJoinButton1")->readEnabled());
  clickControl("map-overlay", "unitJoinButton1");
  frames_(2);
  EXPECT_EQ(dispatched("Join"), 0u);
  picture("join-buttons-general");
  clickControl("map-overlay", "unitJoinButton0");
  frames_(2);
  EXPECT_EQ(dispatched("Join"), 1u);
}

// A general joined to the line offers the unjoin on his first join button, whose click separates them.
TEST_F(OverlayButtons, TheUnjoinButtonSeparatesAJoinedPair)
{
  startPlaying();
  core::GameServices& g = game();
  auto links = std::make_unique<components::ChildLinksComponent>();
  links->leader = 13;
  g.store.addComponent(std::move(links), 10);
  g.store.addComponent(std::make_unique<components::ParentLinkComponent>(10), 13);
  select(13);
  ASSERT_TRUE(listed(orders::Unjoin));
  ASSERT_NE(screen.joinButtons(), nullptr);
  EXPECT_EQ(screen.joinButtons()->mode(), 1);
  ASSERT_TRUE(shown("unitJoinButton0"));
  EXPECT_FALSE(shown("unitJoinButton1"));
  wincontrollers::WindowController* overlay = g.windows.findController("map-overlay");
  EXPECT_EQ(overlay->tooltips->tooltipOf(button("unitJoinButton0")), "Unjoin Unit");
  clickControl("map-overlay", "unitJoinButton0");
  frames_(2);
  EXPECT_EQ(dispatched("Unjoin"), 1u);
}

// Each join button's caption names the order its click gives, on the battalion's panel and on the
// general's, whatever unit was selected before, and a button is lit only where its click gives that
// order: Join, and Join battery greyed, for a free general beside a free battalion; Join, greyed, for
// that battalion; Unjoin for either of a joined pair (the battalion's button
// read Join before, over the unjoin's frames); Join again, greyed, for the hussars, who have nobody to
// join, right after the pair's Unjoin; and greyed for the general beside the battery alone, which has no
// place for him.
TEST_F(OverlayButtons, EachJoinButtonsCaptionNamesTheOrderItGives)
{
  startPlaying();
  core::GameServices& g = game();
  g.store.addComponent(std::make_unique<components::ChildLinksComponent>(), 10);
  const auto caption = [this](const char* name)
  {
    for (engine::Node* child : button(name)->readChildren())
    {
      if (const auto* text = dynamic_cast<const engine::ui::Text*>(child))
      {
        return text->currentText();
      }
    }
    return std::string("<no caption>");
  };
  const auto joinPair = [&g]
  {
    static_cast<components::ChildLinksComponent*>(g.store.getComponent(10, components::ChildLinks))->leader =
        13;
    g.store.addComponent(std::make_unique<components::ParentLinkComponent>(10), 13);
  };
  struct Seen
  {
    const char* what;
    uint32_t unit;
    bool joinFirst;
    const char* first;
    bool firstEnabled;
    // Null: the second button is hidden.
    const char* second;
  };
  const Seen seen[] = {
      {"the free general", 13, false, "Join", true, "Join battery"},
      // The battalion's own orders hold no join (a general's are what join him): its Join is greyed,
      // where it was lit and its click gave nothing.
      {"the battalion beside him", 10, false, "Join", false, nullptr},
      {"the battalion that carries him", 10, true, "Unjoin", true, nullptr},
      {"the general it carries", 13, false, "Unjoin", true, nullptr},
      {"the hussars alone", 11, false, "Join", false, nullptr},
  };
  int taken = 0;
  for (const Seen& step : seen)
  {
    SCOPED_TRACE(step.what);
    if (step.joinFirst)
    {
      joinPair();
    }
    select(step.unit);
    ASSERT_TRUE(shown("unitJoinButton0"));
    EXPECT_EQ(caption("unitJoinButton0"), step.first);
    EXPECT_EQ(button("unitJoinButton0")->readEnabled(), step.firstEnabled);
    EXPECT_EQ(shown("unitJoinButton1"), step.second != nullptr);
    if (step.second != nullptr)
    {
      EXPECT_EQ(caption("unitJoinButton1"), step.second);
      EXPECT_FALSE(button("unitJoinButton1")->readEnabled()) << "no battery shares the hex";
    }
    picture("join-button-captions-" + std::to_string(++taken));
  }

  // Given back and standing with the battery alone, the general has nobody to join: the sample's
  // batteries have no place for a general, so no join is listed, and neither his buttons nor the
  // battery's Join are lit (they were, and their clicks gave nothing).
  g.store.removeComponent(13, components::ParentLink);
  static_cast<components::ChildLinksComponent*>(g.store.getComponent(10, components::ChildLinks))->leader =
      0xFFFFFFFF;
  auto* position =
      static_cast<components::PositionComponent*>(g.store.getComponent(13, components::Position));
  position->position = static_cast<const components::PositionComponent*>(
                           g.store.getComponent(core::testing::BATTERY, components::Position))
                           ->position;
  g.positions.invalidateOccupancy();
  for (const uint32_t unit : {13u, core::testing::BATTERY})
  {
    SCOPED_TRACE(unit == 13u ? "the general beside the battery" : "the battery beside the general");
    select(unit);
    ASSERT_FALSE(listed(orders::Join));
    ASSERT_TRUE(shown("unitJoinButton0"));
    EXPECT_EQ(caption("unitJoinButton0"), "Join");
    EXPECT_FALSE(button("unitJoinButton0")->readEnabled());
    EXPECT_EQ(shown("unitJoinButton1"), unit == 13u);
    if (unit == 13u)
    {
      EXPECT_EQ(caption("unitJoinButton1"), "Join battery");
      EXPECT_FALSE(button("unitJoinButton1")->readEnabled());
      picture("join-button-captions-battery");
    }
  }
}

// With action points to spend, an infantry unit that has not moved may roll for a force march: the
// button shows for it (not for the cavalry) and its click gives the roll.
TEST_F(OverlayButtons, TheForceMarchButtonRollsForTheInfantry)
{
  startPlaying();
  core::GameServices& g = game();
  const uint32_t pool = g.store.createEntity();
  auto side = std::make_unique<components::AllegianceComponent>();
  side->side = 0;
  g.store.addComponent(std::move(side), pool);
  auto points = std::make_unique<components::ActionPointsComponent>();
  points->side = 0;
  points->available = 4;
  g.store.addComponent(std::move(points), pool);

  select(11);
  EXPECT_FALSE(shown("forceMarchButton"));
  select(10);
  ASSERT_TRUE(shown("forceMarchButton"));
  clickControl("map-overlay", "forceMarchButton");
  frames_(2);
  EXPECT_EQ(dispatched("ForceMarchRoll"), 1u);
}

// Puts the British line in an empty hex at the given number of steps from the unit; its centre.
static engine::Vector2F placeEnemyNear(core::GameServices& g, uint32_t unit, int32_t steps)
{
  const staticmodel::Hex* hex = g.positions.hexOfEntity(unit);
  for (int32_t step = 0; step < steps && hex != nullptr; ++step)
  {
    const staticmodel::Hex* next = nullptr;
    for (int32_t direction = 0; direction < 6 && next == nullptr; ++direction)
    {
      const staticmodel::Hex* candidate = hex->getNeighbour(direction);
      std::vector<uint32_t> there;
      if (candidate != nullptr)
      {
        g.positions.entitiesInHex(candidate->getIndex(), 0, there);
      }
      if (candidate != nullptr && there.empty() &&
          candidate->distanceTo(g.positions.hexOfEntity(unit)) == step + 1)
      {
        next = candidate;
      }
    }
    hex = next;
  }
  if (hex == nullptr)
  {
    return {};
  }
  auto* position =
      static_cast<components::PositionComponent*>(g.store.getComponent(20, components::Position));
  position->position = engine::Vector3F(hex->getPosition().x, hex->getPosition().y, 0.0f);
  g.positions.invalidateOccupancy();
  return hex->getPosition();
}

// The weapon buttons list the line's musket and bayonet, the musket chosen; a click chooses the bayonet
// and the label names it; a click past the last button's index keeps to the last slot.
TEST_F(OverlayButtons, TheWeaponButtonsListAndChooseTheWeapons)
{
  startPlaying();
  core::GameServices& g = game();
  placeEnemyNear(g, 10, 1);
  frames_(2);
  select(10);
  gameui::WeaponButtons* weapons = screen.weaponButtons();
  ASSERT_NE(weapons, nullptr);
  ASSERT_EQ(weapons->slotCount(), 2u);
  ASSERT_NE(weapons->selectedRangedWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedRangedWeapon()->buttonImage(), "button-musket");
  const int32_t enemyHex = g.positions.hexIndexOfEntity(20);
  ASSERT_GE(enemyHex, 0);
  const auto [from, to] = screen.targetOrders().equal_range(enemyHex);
  ASSERT_NE(from, to);
  for (auto it = from; it != to; ++it)
  {
    EXPECT_EQ(it->second->order->type(), orders::RangedAttack);
  }
  picture("weapon-buttons-musket-chosen");

  clickControl("map-overlay", "weaponButton1");
  ASSERT_NE(weapons->selectedCloseWeapon(), nullptr);
  EXPECT_EQ(weapons->selectedCloseWeapon()->buttonImage(), "button-bayonet");
  EXPECT_EQ(menuui::findNamedText(overlayRoot(), "weaponInfoLabel")->currentText(),
            weapons->selectedCloseWeapon()->displayName());
  picture("weapon-buttons-bayonet-chosen");
  ASSERT_TRUE(g.commands.runText("selectWeapon(5);"));
  EXPECT_EQ(weapons->selected(), 1);
  clickControl("map-overlay", "weaponButton0");
  EXPECT_EQ(weapons->selected(), 0);
}

// The hussars' sabre is their one weapon: the buttons hide, the label names it, and with it chosen the
// charges are offered at the enemies in reach and the next tap on one gives it.
TEST_F(OverlayButtons, TheChosenCloseWeaponGivesTheChargeAtTheNextTap)
{
  startPlaying();
  core::GameServices& g = game();
  g.config.setBool("combat-analysis-enabled", false);
  placeEnemyNear(g, 11, 2);
  // The French see the whole map, the moved enemy among it.
  auto* french = static_cast<components::SideComponent*>(g.store.getComponent(0, components::Side));
  ASSERT_NE(french, nullptr);
  frames_(2);
  std::fill(french->visibleHexes.begin(), french->visibleHexes.end(), true);
  select(11);
  gameui::WeaponButtons* weapons = screen.weaponButtons();
  ASSERT_NE(weapons, nullptr);
  ASSERT_EQ(weapons->slotCount(), 1u);
  EXPECT_FALSE(shown("weaponButton0"));
  ASSERT_NE(weapons->selectedCloseWeapon(), nullptr);
  EXPECT_EQ(menuui::findNamedText(overlayRoot(), "weaponInfoLabel")->currentText(),
            weapons->selectedCloseWeapon()->displayName());
  // The first listed charge: its target's hex offers it while the sabre is chosen.
  const orders::ChargeOrder* listedCharge = nullptr;
  for (const auto& entry : screen.possibleOrders()->orders())
  {
    if (listedCharge == nullptr && entry->order->type() == orders::Charge)
    {
      listedCharge = static_cast<const orders::ChargeOrder*>(entry->order.get());
    }
  }
  ASSERT_NE(listedCharge, nullptr);
  const int32_t targetHex = g.positions.hexIndexOfEntity(listedCharge->targetEntity());
  bool charge = false;
  const auto [from, to] = screen.targetOrders().equal_range(targetHex);
  for (auto it = from; it != to; ++it)
  {
    charge = charge || it->second->order->type() == orders::Charge;
  }
  ASSERT_TRUE(charge);
  // The tap as the input handler hands it on (this rig has no input handler of its own).
  const engine::Vector2F target = g.world()->hexAt(targetHex)->getPosition();
  screen.tapMap(false, false, target.x * g.mod.hexSize().width, target.y * g.mod.hexSize().height);
  frames_(2);
  EXPECT_EQ(dispatched("Charge"), 1u);
}

// Support waiting off the map: a battery placed beyond the map's edge makes the off-map button show
// "Artillery strike", and its click selects the battery.
TEST_F(OverlayButtons, TheOffMapButtonSelectsTheSupportBeyondTheEdge)
{
  startPlaying();
  core::GameServices& g = game();
  EXPECT_FALSE(shown("selectOffMapButton"));
  const uint32_t battery = g.store.createEntity();
  auto position = std::make_unique<components::PositionComponent>();
  position->position = engine::Vector3F(-40.0f, -40.0f, 0.0f);
  g.store.addComponent(std::move(position), battery);
  auto side = std::make_unique<components::AllegianceComponent>();
  side->side = 0;
  g.store.addComponent(std::move(side), battery);
  g.store.addComponent(std::make_unique<components::SelectableComponent>(), battery);
  g.positions.invalidateOccupancy();
  select(10);
  ASSERT_TRUE(shown("selectOffMapButton"));
  wincontrollers::WindowController* overlay = g.windows.findController("map-overlay");
  EXPECT_EQ(overlay->tooltips->tooltipOf(button("selectOffMapButton")), "Artillery strike");
  clickControl("map-overlay", "selectOffMapButton");
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), static_cast<int64_t>(battery));
  // Once it is the only one, the next tap comes back to it.
  EXPECT_EQ(screen.offMapButton()->nextOffMapEntity(battery), static_cast<int64_t>(battery));
}

// The status line calls for the off-map button while only units beyond the map's edge can still act,
// and lets it rest once a unit on the map can act again.
TEST_F(OverlayButtons, TheOffMapButtonIsHighlightedWhileOnlyUnitsOffTheMapCanAct)
{
  startPlaying();
  core::GameServices& g = game();
  engine::Sprite* highlight = menuui::findNamedSprite(overlayRoot(), "selectOffMapButtonHighlight");
  ASSERT_NE(highlight, nullptr);
  EXPECT_FALSE(highlight->readVisibility());
  // Every French unit but one has done its turn; that one waits beyond the map's western edge.
  uint32_t waiting = state::NO_ENTITY;
  std::vector<components::BehaviourTreeComponent*> trees;
  for (const auto& [id, component] : g.store.componentMap(components::Mobility))
  {
    auto* tree =
        static_cast<components::BehaviourTreeComponent*>(g.store.getComponent(id, components::BehaviourTree));
    const auto* side =
        static_cast<const components::AllegianceComponent*>(g.store.getComponent(id, components::Allegiance));
    if (tree == nullptr || side == nullptr || side->side != screen.possibleOrders()->side())
      continue;
    if (waiting == state::NO_ENTITY)
    {
      waiting = id;
      continue;
    }
    tree->doneForTurn = true;
    trees.push_back(tree);
  }
  ASSERT_NE(waiting, state::NO_ENTITY);
  static_cast<components::PositionComponent*>(g.store.getComponent(waiting, components::Position))->position =
      engine::Vector3F(-40.0f, -40.0f, 0.0f);
  g.positions.invalidateOccupancy();
  screen.refreshStatusLine();
  EXPECT_TRUE(highlight->readVisibility());

  trees.front()->doneForTurn = false;
  screen.refreshStatusLine();
  EXPECT_FALSE(highlight->readVisibility());
}

// Laying the overlay out afresh leaves no unit chosen from before: the new views mark none.
TEST_F(OverlayButtons, ALayoutClearsTheSelection)
{
  startPlaying();
  select(10);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), 10);
  ASSERT_FALSE(screen.targetOrders().empty());
  screen.layOutOverlay();
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), -1);
  EXPECT_TRUE(screen.targetOrders().empty());
}

// The button row of a unit with many buttons, as the player sees it.
TEST_F(OverlayButtons, TheButtonRowOfAGeneral)
{
  startPlaying();
  game().store.addComponent(std::make_unique<components::ChildLinksComponent>(), 10);
  select(13);
  EXPECT_TRUE(shown("rallyButton"));
  EXPECT_TRUE(shown("leaderSelectButton"));
  EXPECT_TRUE(shown("leaderMergeButton"));
  EXPECT_TRUE(shown("unitJoinButton0"));
  EXPECT_TRUE(shown("unitJoinButton1"));
  picture("button-row-general");
  select(10);
  picture("button-row-line-infantry");
  select(15);
  picture("button-row-grenadiers-aboard");
}

// Clicks that must give nothing: on hidden and disabled buttons, on the enemy's leader's rally, and
// commands with indexes that name nothing.
TEST_F(OverlayButtons, ClicksOnHiddenOrDisabledButtonsGiveNoOrder)
{
  startPlaying();
  core::GameServices& g = game();
  select(11);
  ASSERT_FALSE(shown("formationButton"));
  ASSERT_FALSE(shown("rallyButton"));
  const std::string hussars = g.store.blueprintOf(11)->name();
  raised.clear();
  clickControl("map-overlay", "formationButton");
  clickControl("map-overlay", "rallyButton");
  clickControl("map-overlay", "unitJoinButton0");
  frames_(5);
  EXPECT_EQ(raisedCount(scripting::events::Morph), 0u);
  EXPECT_EQ(raisedCount(scripting::events::Join), 0u);
  EXPECT_EQ(raisedCount(scripting::events::ActionStarted), 0u);
  EXPECT_EQ(g.store.blueprintOf(11)->name(), hussars);

  // The enemy's leader offers no rally, and a click where it would be marks nothing.
  select(23);
  EXPECT_FALSE(shown("rallyButton"));
  clickControl("map-overlay", "rallyButton");
  EXPECT_TRUE(screen.targetOrders().empty());
  // The player's own general with nobody shaken to rally shows the button greyed.
  select(13);
  ASSERT_TRUE(shown("rallyButton"));
  bool rallyListed = false;
  for (const auto& entry : screen.possibleOrders()->orders())
  {
    rallyListed = rallyListed || entry->order->type() == orders::Rally;
  }
  ASSERT_FALSE(rallyListed);
  const engine::ui::Button* rally = screen.rallyButton()->button();
  ASSERT_NE(rally, nullptr);
  EXPECT_FALSE(rally->readEnabled());

  // The hussars stand alone, so no command below has anything to act on (the general shares the line's
  // hex, where the join command would join them).
  select(11);
  for (const char* text :
       {"joinUnit(1);", "selectWeapon(4000000000);", "selectCargo(99);", "unitTab(7);", "loadUnload();",
        "selectTransport();", "forceMarch();", "changeFormation();", "mergeLeader();", "selectLeader();",
        "loadIntoTransport();", "selectOffMapEntity();"})
  {
    ASSERT_TRUE(g.commands.runText(text)) << text;
  }
  frames_(5);
  EXPECT_EQ(raisedCount(scripting::events::ActionStarted), 0u);

  // While the line's formation change runs, a second one is not given.
  select(10);
  clickControl("map-overlay", "formationButton");
  ASSERT_TRUE(g.commands.runText("changeFormation(); changeFormation();"));
  frames_(30);
  EXPECT_EQ(raisedCount(scripting::events::Morph), 1u);
}

// A charge destination beside two enemies leads to two attacks: a tap on it offers both attack hexes
// (nothing is ordered yet), and the next tap on one of them gives that charge from that destination.
TEST_F(OverlayButtons, ADestinationBesideTwoEnemiesOffersBothChargesAndTheNextTapChooses)
{
  startPlaying();
  core::GameServices& g = game();
  g.config.setBool("combat-analysis-enabled", false);
  const staticmodel::Hex* own = g.positions.hexOfEntity(11);
  ASSERT_NE(own, nullptr);
  const auto empty = [&g](const staticmodel::Hex* hex)
  {
    std::vector<uint32_t> there;
    if (hex != nullptr)
      g.positions.entitiesInHex(hex->getIndex(), 0, there);
    return hex != nullptr && there.empty();
  };
  const auto place = [&g](uint32_t unit, const staticmodel::Hex* hex)
  {
    static_cast<components::PositionComponent*>(g.store.getComponent(unit, components::Position))->position =
        engine::Vector3F(hex->getPosition().x, hex->getPosition().y, 0.0f);
    g.positions.invalidateOccupancy();
  };
  // Charges the hussars may make: destination hex -> the attack hexes it leads to.
  auto* french = static_cast<components::SideComponent*>(g.store.getComponent(0, components::Side));
  const auto charges = [&]()
  {
    std::fill(french->visibleHexes.begin(), french->visibleHexes.end(), true);
    select(11);
    std::map<int32_t, std::set<int32_t>> found;
    for (const auto& [hex, entry] : screen.targetOrders())
    {
      if (entry->order->type() == orders::Charge)
      {
        const auto& charge = static_cast<const orders::ChargeOrder&>(*entry->order);
        if (charge.destinationHex() == hex)
          found[hex].insert(charge.attackHex());
      }
    }
    return found;
  };
  // A destination the hussars charge from; a second enemy is put on a free hex beside it, far enough from
  // the hussars for a charge, so the destination leads to two attacks.
  std::map<int32_t, std::set<int32_t>> before = charges();
  ASSERT_FALSE(before.empty()) << "the hussars can charge at the start";
  const staticmodel::Hex* destination = g.world()->hexAt(before.begin()->first);
  const staticmodel::Hex* second = nullptr;
  for (int32_t e = 0; e < 6 && second == nullptr; ++e)
  {
    const staticmodel::Hex* beside = destination->getNeighbour(e);
    if (empty(beside) && beside->distanceTo(own) >= 2 && !before.begin()->second.contains(beside->getIndex()))
      second = beside;
  }
  ASSERT_NE(second, nullptr);
  place(21, second);
  frames_(2);
  const std::set<int32_t> attackHexes = charges()[destination->getIndex()];
  ASSERT_GE(attackHexes.size(), 2u) << "the destination leads to both enemies";

  const auto tap = [&](const staticmodel::Hex* hex)
  {
    const engine::Vector2F p = hex->getPosition();
    screen.tapMap(false, false, p.x * g.mod.hexSize().width, p.y * g.mod.hexSize().height);
    frames_(2);
  };
  tap(destination);
  EXPECT_EQ(dispatched("Charge"), 0u) << "the player chooses first";
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), 11);
  ASSERT_NE(screen.pathArrow(), nullptr);
  EXPECT_FALSE(screen.pathArrow()->pieces().empty()) << "the approach is drawn";
  picture("overlay-buttons-charge-choice");

  const int32_t chosenHex = *attackHexes.rbegin();
  tap(g.world()->hexAt(chosenHex));
  ASSERT_EQ(dispatched("Charge"), 1u);
  const auto* tree = static_cast<const components::BehaviourTreeComponent*>(
      g.store.getComponent(11, components::BehaviourTree));
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(tree->order, nullptr);
  ASSERT_EQ(tree->order->type(), orders::Charge);
  const auto& given = static_cast<const orders::ChargeOrder&>(*tree->order);
  EXPECT_EQ(given.destinationHex(), destination->getIndex());
  EXPECT_EQ(given.attackHex(), chosenHex);
}

} // namespace
} // namespace gameuitest
