// The order buttons of the bottom bar offer orders only where the player can give them: for the
// player's own units, and not while the battle is being set up (deployment admits no attacks, joins or
// leader orders). The sample battles started through the game flow, units selected by the screen's
// command.
#include "tests/game/gameui/OverlayButtonsRig.h"

#include "engine/widgets/Text.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/gameui/InGameUI.h"
#include "game/gameui/LeaderButtons.h"
#include "game/menuui/ControlLookup.h"
#include "game/state/StateBuilder.h"

namespace gameuitest
{
namespace
{

class OwnSideButtons : public OverlayButtonsRig
{
protected:
  // A unit worn down far enough to be merged into another for good.
  void wearDown(uint32_t id)
  {
    core::GameServices& g = game();
    if (g.store.getComponent(id, components::ChildLinks) == nullptr)
    {
      g.store.addComponent(std::make_unique<components::ChildLinksComponent>(), id);
    }
    auto* hits =
        static_cast<components::HitPointsComponent*>(g.store.getComponent(id, components::HitPoints));
    ASSERT_NE(hits, nullptr);
    hits->current = 1;
  }
};

// Worn-down line infantry of both sides, each beside its side's general: the player's (France) is
// offered the permanent merge and the leader's select button; Britain's, selected the same way, shows
// no merge or leader button at all, and an armed merge does not outlast the selection of an enemy.
TEST_F(OwnSideButtons, AnEnemyUnitIsOfferedNoMergeOrLeaderOrders)
{
  startRidge();
  closeGreeting();
  ASSERT_EQ(counter().phasingSide, 0u);
  constexpr uint32_t kFrenchLine = 10;
  constexpr uint32_t kBritishLine = 20;
  constexpr uint32_t kBritishGeneral = 23;
  wearDown(kFrenchLine);
  wearDown(kBritishLine);

  select(kFrenchLine);
  ASSERT_TRUE(shown("leaderMergeButton")) << "the player's worn-down line is offered its merge";
  EXPECT_TRUE(shown("leaderSelectButton"));
  ASSERT_TRUE(game().commands.runText("mergeLeader();"));
  frames_(1);
  EXPECT_NE(screen.leaderButtons()->armedKind(), 0);

  struct Case
  {
    uint32_t unit;
    const char* what;
  };
  for (const Case& enemy :
       {Case{kBritishLine, "the British line"}, Case{kBritishGeneral, "the British general"}})
  {
    select(enemy.unit);
    EXPECT_FALSE(shown("leaderMergeButton")) << enemy.what;
    EXPECT_FALSE(shown("leaderSelectButton")) << enemy.what;
    EXPECT_FALSE(shown("formationButton")) << enemy.what;
    EXPECT_FALSE(shown("loadIntoTransportButton")) << enemy.what;
    EXPECT_EQ(screen.leaderButtons()->armedKind(), 0) << enemy.what;
  }
}

// While the French set up the outpost, their line beside their general shows neither the join nor the
// leader buttons nor a weapon's caption; once play begins, the same selection shows them.
TEST_F(OwnSideButtons, SettingUpOffersNoJoinLeaderOrWeaponOrders)
{
  // The start window's choice: the French played here, the Allies by the computer.
  state::StartSetup setup;
  setup.aiDifficulties = {{0, 1}, {1, 1}};
  setup.aiSides = {1};
  ASSERT_TRUE(game().startScenario(core::testing::OUTPOST, setup));
  for (int i = 0; i < 120 && counter().deploymentPhase != 1; ++i)
  {
    frames_(1);
  }
  closeGreeting();
  ASSERT_EQ(counter().deploymentPhase, 1u) << "the outpost opens with the French setting up";
  constexpr uint32_t kFrenchLine = 10;
  const char* const orders[] = {"leaderSelectButton", "unitJoinButton0"};

  select(kFrenchLine);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), static_cast<int64_t>(kFrenchLine));
  for (const char* name : orders)
  {
    EXPECT_FALSE(shown(name)) << name << " while setting up";
  }
  EXPECT_FALSE(shown("weaponButton0")) << "while setting up";
  picture("own-side-buttons-setting-up");

  counter().deploymentPhase = 0;
  counter().state = 1;
  select(state::NO_ENTITY);
  select(kFrenchLine);
  for (const char* name : orders)
  {
    EXPECT_TRUE(shown(name)) << name << " in play";
  }
  EXPECT_TRUE(shown("weaponButton0")) << "in play";
}

} // namespace
} // namespace gameuitest
