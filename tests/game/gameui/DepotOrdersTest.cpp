// The orders the ridge never offers at its start, given by clicks on their overlay buttons in the sample
// mod's "Skirmish at the Depot": the general rallies the shaken hussars in his hex, and the wagon sets
// its grenadiers down and takes them up again. Buttons are clicked through the platform layer's scripted
// touches in the real frame loop.
#include "tests/game/gameui/OverlayButtonsRig.h"

#include "engine/widgets/Button.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MoralePointsComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gameui/UnitOrderButtons.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <algorithm>

namespace gameuitest
{
namespace
{

const std::string DEPOT = "data/scenarios/pack-skirmishes/depot/state.json";
constexpr uint32_t HUSSARS = 11;
constexpr uint32_t GENERAL = 13;
constexpr uint32_t WAGON = 14;
constexpr uint32_t GRENADIERS = 15;

class DepotOrders : public OverlayButtonsRig
{
protected:
  // The depot started and its greeting closed: the French (side 0) phasing in play.
  void startPlaying()
  {
    startBattle(DEPOT);
    closeGreeting();
    ASSERT_EQ(counter().phasingSide, 0u);
  }

  // A tap on the hex's centre, as the input handler hands it on (this rig has no input handler).
  void tapHex(int32_t hex)
  {
    core::GameServices& g = game();
    const engine::Vector2F centre = g.world()->hexAt(hex)->getPosition();
    screen.tapMap(false, false, centre.x * g.mod.hexSize().width, centre.y * g.mod.hexSize().height);
    frames_(2);
  }

  template <typename T> T* component(uint32_t id, components::ComponentType type)
  {
    return static_cast<T*>(game().store.getComponent(id, type));
  }

  uint32_t parentOf(uint32_t id)
  {
    const auto* link = component<components::ParentLinkComponent>(id, components::ParentLink);
    return link != nullptr ? link->parent : state::NO_ENTITY;
  }
};

// The general in the hussars' hex shows the rally button; its click marks the hussars' hex, and a tap
// there gives the listed Rally: the general's rally for the turn is spent. The hussars themselves list
// the same rally.
TEST_F(DepotOrders, TheRallyButtonRalliesTheShakenHussars)
{
  startPlaying();
  auto* morale = component<components::MoralePointsComponent>(HUSSARS, components::MoralePoints);
  ASSERT_NE(morale, nullptr);
  ASSERT_LT(morale->current, morale->full);
  select(HUSSARS);
  EXPECT_TRUE(listed(orders::Rally));
  select(GENERAL);
  ASSERT_TRUE(listed(orders::Rally));
  ASSERT_TRUE(shown("rallyButton"));
  ASSERT_NE(screen.rallyButton(), nullptr);
  EXPECT_TRUE(screen.rallyButton()->button()->readEnabled());
  clickControl("map-overlay", "rallyButton");
  const int32_t hussarsHex = game().positions.hexIndexOfEntity(HUSSARS);
  ASSERT_EQ(screen.targetOrders().count(hussarsHex), 1u);
  EXPECT_EQ(screen.targetOrders().size(), 1u);
  picture("depot-rally-marked");
  const uint32_t before = morale->current;
  tapHex(hussarsHex);
  frames_(30);
  EXPECT_EQ(dispatched("Rally"), 1u);
  EXPECT_EQ(morale->current, before + 1);
  const auto* generalMorale = component<components::MoralePointsComponent>(GENERAL, components::MoralePoints);
  ASSERT_NE(generalMorale, nullptr);
  EXPECT_TRUE(generalMorale->rallyUsed);
  EXPECT_TRUE(morale->rallyUsed);
  // Spent: neither lists the rally again this turn.
  select(GENERAL);
  EXPECT_FALSE(listed(orders::Rally));
  EXPECT_FALSE(screen.rallyButton()->button()->readEnabled());
}

// The wagon on open ground sets its grenadiers down through the load/unload button, which then selects
// them; the grenadiers' own load/unload button brings the wagon back and takes them up again.
TEST_F(DepotOrders, TheLoadUnloadButtonSetsTheGrenadiersDownAndTakesThemUp)
{
  startPlaying();
  ASSERT_EQ(parentOf(GRENADIERS), WAGON);
  select(WAGON);
  ASSERT_TRUE(listed(orders::Unload));
  ASSERT_TRUE(shown("loadUnloadButton"));
  picture("depot-wagon-selected");
  clickControl("map-overlay", "loadUnloadButton");
  frames_(60);
  EXPECT_EQ(dispatched("Unload"), 1u);
  EXPECT_EQ(parentOf(GRENADIERS), state::NO_ENTITY);
  EXPECT_NE(game().positions.hexOfEntity(GRENADIERS), nullptr);
  EXPECT_EQ(screen.possibleOrders()->selectedEntity(), static_cast<int64_t>(GRENADIERS));

  select(GRENADIERS);
  ASSERT_TRUE(listed(orders::Load));
  ASSERT_TRUE(shown("loadUnloadButton"));
  clickControl("map-overlay", "loadUnloadButton");
  frames_(60);
  EXPECT_EQ(dispatched("Load"), 1u);
  EXPECT_EQ(parentOf(GRENADIERS), WAGON);
}

// The general with the shaken hussars in his hex: the fullest button row a unit of the sample mod shows
// (rally, both join buttons, leader select and merge, unit info, objectives and end turn), as the
// player sees it.
TEST_F(DepotOrders, TheButtonRowOfTheGeneralWithEveryButtonHeCanHave)
{
  startPlaying();
  game().store.addComponent(std::make_unique<components::ChildLinksComponent>(), HUSSARS);
  select(GENERAL);
  for (const char* name :
       {"rallyButton", "unitJoinButton0", "unitJoinButton1", "leaderSelectButton", "leaderMergeButton",
        "selectedUnitInfoButton", "objectivesButton", "endTurnButton"})
  {
    EXPECT_TRUE(shown(name)) << name;
  }
  picture("button-row-every-button");
}

} // namespace
} // namespace gameuitest
