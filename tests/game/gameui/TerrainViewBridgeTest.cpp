// The terrain panel of a hex that a scenario bridges: River Bend's road crosses its river on a bridge
// (a bridge entity in each of the two water hexes), which the panel names as the hex's terrain and its
// movement and as the way the road crosses; the plain river beside it and the Ebersdorf ford, which has
// no bridge, keep their own wording.
#include "tests/game/gameui/BattleScreenRig.h"

#include "engine/widgets/ImageView.h"
#include "engine/widgets/Text.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

namespace gameuitest
{
namespace
{

const std::string kRiverBend = "data/data-packs/rhine/scenarios/meeting/river-bend/state.json";

class TerrainPanelBridge : public BattleScreenRig
{
protected:
  std::string textOf(const std::string& name)
  {
    auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(overlayRoot(), name));
    if (text == nullptr)
      return "<missing " + name + ">";
    return text->readVisibility() ? text->currentText() : "<hidden>";
  }
  // A finished tap on the hex's centre, as the input handler hands it on, then a frame.
  void tapHex(int32_t index)
  {
    const engine::Extent2F size = game().mod.hexSize();
    const engine::Vector2F centre = game().world()->hexAt(index)->getPosition();
    screen.tapMap(false, true, centre.x * size.width, centre.y * size.height);
    frames_(1);
  }
};

struct PanelCase
{
  const char* scenario;
  int32_t hex;
  const char* what;
  const char* type;
  const char* movement;
  const char* sideType;     // "<hidden>" without side terrain
  const char* sideMovement; // the "Crossing:" value
  const char* picture;      // the frame over the hex's tile in the panel's picture, "" for none
};

TEST_F(TerrainPanelBridge, ABridgedHexIsNamedABridgeAndItsRoadCrossesOnIt)
{
  const std::vector<PanelCase> cases = {
      {"river-bend", 14, "the bridge's west hex", "Water + Bridge", "Bridge", "Road", "Bridge",
       "core-ingame-4444/bridge-b.png"},
      {"river-bend", 15, "the bridge's east hex", "Water + Bridge", "Bridge", "Road", "Bridge",
       "core-ingame-4444/bridge-b.png"},
      {"river-bend", 20, "the river below the bridge", "Water", "Water", "<hidden>", "<hidden>", ""},
      {"river-bend", 13, "the road on the west bank", "Open", "<hidden>", "Road", "Road", ""},
      {"crossing", 149, "the Ebersdorf ford", "Stream", "Stops On Enter", "Road", "Road", ""},
  };
  std::string started;
  for (const PanelCase& c : cases)
  {
    SCOPED_TRACE(c.what);
    if (started != c.scenario)
    {
      if (!started.empty())
        game().closeGame();
      startBattle(std::string(c.scenario) == "crossing" ? core::testing::CROSSING : kRiverBend);
      started = c.scenario;
      // The windows that greet the battle closed, so that its picture shows the map and the panel.
      for (const char* window : {"objectives", "scenario-briefing"})
      {
        if (game().windows.isWindowOpen(window))
        {
          clickControl(window, "continueButton");
          frames_(2);
        }
      }
    }
    ASSERT_NE(game().world()->hexAt(c.hex), nullptr);
    tapHex(c.hex);
    EXPECT_EQ(textOf("textTerrainType"), c.type);
    EXPECT_EQ(textOf("textTerrainMovement"), c.movement);
    EXPECT_EQ(textOf("textSideTerrainType"), c.sideType);
    EXPECT_EQ(textOf("textSideTerrainMovement"), c.sideMovement);
    auto* layer2 =
        dynamic_cast<engine::ui::ImageView*>(menuui::findTextByName(overlayRoot(), "imageTerrainLayer2"));
    ASSERT_NE(layer2, nullptr);
    EXPECT_EQ(layer2->readVisibility() ? layer2->imageName() : std::string(), c.picture);
    if (c.hex == 14)
      picture("terrain-view-river-bend-bridge");
  }
}

} // namespace
} // namespace gameuitest
