// The campaign's crossing tells the player in the battle window's message panel when the Allies hold
// the village on the west bank: the scenario's own script, run on the root by the battle's turns, shows
// the panel with the words; the message leaves when the player's turn ends and is not repeated every
// turn the Allies keep the village, only when they take it again. Turns are ended by clicks on the
// battle window's End turn button.

#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "game/components/DeploymentComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/UnitState.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <gtest/gtest.h>

#include <array>

namespace gameuitest
{
namespace
{
namespace scenariomessage
{

constexpr uint32_t FRENCH = 0;
constexpr uint32_t ALLIES = 1;
constexpr uint32_t ALLIED_DRAGOONS = 21;
// The Allied line, dragoons, battery and general, and four hexes of the village.
constexpr std::array<uint32_t, 4> ALLIED_ARMY{20, 21, 22, 23};
constexpr std::array<int32_t, 4> VILLAGE_HEXES{124, 125, 126, 127};
// The French battalion that may come on at the bridgehead from the second turn.
constexpr uint32_t FRENCH_REINFORCEMENT = 16;
// A hex of the crossing's village, and one far from it on the Allied side.
constexpr int32_t VILLAGE_HEX = 125;
constexpr int32_t AWAY_HEX = 235;
const char* const HELD = "The Allies hold the village.";

class ScenarioMessage : public BattleScreenRig
{
protected:
  // The crossing, the Allies played by the computer or (hot seat) by a second player at this screen;
  // the objectives closed.
  void startCrossing(bool computerAllies, bool holdReinforcementBack = true)
  {
    config.setBool("confirm-end-turn-enabled", false);
    state::StartSetup setup;
    setup.aiDifficulties = {{FRENCH, 1}, {ALLIES, 1}};
    if (computerAllies)
    {
      setup.aiSides = {ALLIES};
    }
    ASSERT_TRUE(game().startScenario(core::testing::CROSSING, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    // The French reinforcement stays away: its deployment would bring its own message to the panel.
    auto* reinforcement = static_cast<components::DeploymentComponent*>(
        game().store.getComponent(FRENCH_REINFORCEMENT, components::Deployment));
    ASSERT_NE(reinforcement, nullptr);
    if (holdReinforcementBack)
    {
      reinforcement->turn = 100;
    }
    frames_(4);
    if (game().windows.findController("objectives") != nullptr)
    {
      clickControl("objectives", "continueButton");
    }
    ASSERT_EQ(counter().state, 1u);
    ASSERT_EQ(counter().phasingSide, FRENCH);
    ASSERT_NE(panel(), nullptr);
    ASSERT_NE(words(), nullptr);
    ASSERT_FALSE(panel()->readVisibility());
  }

  components::TurnCounterComponent& counter() { return *orders::findTurnCounter(game().store); }
  engine::ui::Button* panel() { return menuui::findNamedButton(overlayRoot(), "messagePanel"); }
  engine::ui::Text* words() { return menuui::findNamedText(overlayRoot(), "messageText"); }
  bool told() { return panel()->readVisibility() && words()->currentText() == HELD; }

  void placeDragoons(int32_t hex) { place(ALLIED_DRAGOONS, hex); }
  void place(uint32_t unit, int32_t hex)
  {
    auto* position =
        static_cast<components::PositionComponent*>(game().store.getComponent(unit, components::Position));
    ASSERT_NE(position, nullptr);
    const engine::Vector2F at = game().world()->hexAt(hex)->getPosition();
    position->position = engine::Vector3F(at.x, at.y, 0.0f);
    game().positions.invalidateOccupancy();
    ASSERT_EQ(game().positions.hexIndexOfEntity(unit), hex);
  }

  // Of the picture's pixels where the message panel stands, those of the panel's dark face and the
  // light ones of its words.
  struct PanelPixels
  {
    int dark = 0;
    int words = 0;
    int all = 0;
  };
  PanelPixels panelPixels(const testsupport::Frame& shot)
  {
    const engine::Extent2F size = panel()->readContentExtent();
    const engine::Vector2F low = panel()->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f));
    const engine::Vector2F high = panel()->mapLocalToWorld(engine::Vector2F(size.width, size.height));
    PanelPixels found;
    // Inside the panel's frame.
    for (int y = static_cast<int>(low.y) + 4; y < static_cast<int>(high.y) - 4; ++y)
    {
      for (int x = static_cast<int>(low.x) + 4; x < static_cast<int>(high.x) - 4; ++x)
      {
        if (x < 0 || y < 0 || x >= shot.width || y >= shot.height)
        {
          continue;
        }
        // Scene points count up from the bottom; the picture's rows from the top.
        const unsigned char* pixel = shot.at(x, shot.height - 1 - y);
        const int r = pixel[0];
        const int g = pixel[1];
        const int b = pixel[2];
        ++found.all;
        found.dark += r + g + b < 150 ? 1 : 0;
        found.words += r + g + b > 540 ? 1 : 0;
      }
    }
    return found;
  }

  // The phasing player ends the turn with the End turn button; the next side's turn has begun.
  void endTurnByButton()
  {
    const uint32_t ending = counter().phasingSide;
    clickControl("map-overlay", "endTurnButton");
    frames_(4);
    ASSERT_NE(counter().phasingSide, ending);
  }
};

TEST_F(ScenarioMessage, ThePlayerIsToldAfterTheComputersTurnThatTheAlliesHoldTheVillage)
{
  startCrossing(true);
  // The Allied army marches into the village while the French leave it empty; the computer moves some
  // of it on in its turn, but not all.
  for (std::size_t i = 0; i < ALLIED_ARMY.size(); ++i)
  {
    place(ALLIED_ARMY[i], VILLAGE_HEXES[i]);
  }
  endTurnByButton();
  runUntilComputerTurnIsOver([this] { return counter().phasingSide == FRENCH; }, [this] { frames_(1); });
  ASSERT_EQ(counter().phasingSide, FRENCH);
  EXPECT_TRUE(told()) << words()->currentText();
  frames_(2);
  const PanelPixels shown = panelPixels(picture("crossing-village-held"));
  ASSERT_GT(shown.all, 1000);
  EXPECT_GT(shown.dark, shown.all * 3 / 4);
  EXPECT_GT(shown.words, 40);

  // The message has served once the player's turn ends: the map shows where it stood.
  endTurnByButton();
  EXPECT_FALSE(panel()->readVisibility());
  frames_(2);
  const PanelPixels served = panelPixels(picture("crossing-message-served"));
  EXPECT_LT(served.dark, served.all / 4);
  EXPECT_LT(served.words, 20);
}

// Two players at one screen: each turn that begins after the Allies took the village tells it once.
TEST_F(ScenarioMessage, TheVillageIsToldOnceEachTimeTheAlliesTakeIt)
{
  startCrossing(false);
  placeDragoons(VILLAGE_HEX);
  endTurnByButton();
  EXPECT_TRUE(told()) << "the Allies' turn begins with the village theirs";
  endTurnByButton();
  EXPECT_FALSE(panel()->readVisibility()) << "told again while the Allies merely keep the village";

  // They leave it and take it again: news again for the turn that follows.
  placeDragoons(AWAY_HEX);
  endTurnByButton();
  EXPECT_FALSE(panel()->readVisibility());
  placeDragoons(VILLAGE_HEX);
  endTurnByButton();
  EXPECT_EQ(counter().phasingSide, FRENCH);
  EXPECT_TRUE(told()) << words()->currentText();
}

// A reinforcement that comes on during play is deployed like a set-up, but the set-up's briefing is not
// the player's news then: it shows before play only.
TEST_F(ScenarioMessage, AReinforcementDeployedDuringPlayBringsNoSetUpBriefing)
{
  startCrossing(false, false);
  const int32_t firstTurn = counter().gameTurn;
  endTurnByButton();
  endTurnByButton();
  ASSERT_EQ(counter().phasingSide, FRENCH);
  ASSERT_EQ(counter().gameTurn, firstTurn + 1);
  EXPECT_FALSE(panel()->readVisibility() && words()->currentText() == "Read your orders, then deploy your troops.")
      << words()->currentText();
}

} // namespace scenariomessage
} // namespace
} // namespace gameuitest
