// What the bundled mod's information windows show, as the player meets them: the briefing's map of every
// scenario a pack or campaign offers, each side's objectives in every scenario, and the About window's
// own text, opened through the window manager over battles on the composition root.
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/shell/Session.h"
#include "game/staticmodel/Campaign.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/ScenarioPackList.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "platform/foundation/Bundle.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace
{

using battletest::ComputerBattle;
using battletest::DIE;

struct OfferedScenario
{
  std::string path; // relative to data/
  const staticmodel::Campaign* campaign;
};

class WindowContentsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Every scenario the mod's packs and campaigns offer, in their order.
  std::vector<OfferedScenario> offeredScenarios()
  {
    std::vector<OfferedScenario> offered;
    const staticmodel::Mod& mod = battle->game().mod;
    const staticmodel::ScenarioPackList& packs = mod.scenarioPacks();
    for (uint32_t p = 0; p < packs.count(); ++p)
      for (uint32_t s = 0; s < packs.packAt(p)->scenarioCount(); ++s)
        offered.push_back(
            {packs.packAt(p)->statePath(packs.packAt(p)->scenarioAt(s)->state).substr(5), nullptr});
    std::vector<const staticmodel::Campaign*> campaigns;
    mod.campaigns().appendAll(campaigns);
    for (const staticmodel::Campaign* campaign : campaigns)
      for (int32_t s = 0; s < campaign->scenarioCount(); ++s)
        offered.push_back({campaign->scenarioStatePathAt(s).substr(5), campaign});
    return offered;
  }
};

// Each offered scenario's briefing shows its map: the preview is found, shown, framed, and draws the
// map's hexes where the empty inset was.
TEST_F(WindowContentsTest, EveryOfferedScenarioBriefingShowsItsMap)
{
  newBattle();
  const std::vector<OfferedScenario> offered = offeredScenarios();
  ASSERT_GE(offered.size(), 7u);
  for (const OfferedScenario& scenario : offered)
  {
    SCOPED_TRACE(scenario.path);
    testsupport::LogLines log;
    windows->showWindow("scenario-briefing");
    frame();
    wincontrollers::ScenarioBriefingController* briefing =
        windows->findScenarioBriefingController("scenario-briefing");
    ASSERT_NE(briefing, nullptr);
    briefing->setScenario(scenario.path, scenario.campaign, 1, false);
    frame();
    EXPECT_FALSE(log.warned("Missing preview")) << log.warnings().front();
    auto* preview = dynamic_cast<engine::Sprite*>(control("scenario-briefing", "spriteMapPreview"));
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->readVisibility());
    const engine::Extent2F size = preview->readContentExtent();
    EXPECT_GE(size.width, 200.0f);
    EXPECT_GE(size.height, 200.0f);
    // The map's green, brown or blue hexes fill the middle of the frame, where the inset is dark blue.
    const std::string name = scenario.path.substr(scenario.path.rfind('/', scenario.path.size() - 12) + 1);
    const testsupport::Frame shot = picture("briefing-" + name.substr(0, name.find('/')));
    const engine::Vector2F middle =
        preview->mapLocalToWorld(engine::Vector2F(size.width / 2, size.height / 2));
    int mapPixels = 0;
    for (int dy = -60; dy <= 60; dy += 10)
      for (int dx = -60; dx <= 60; dx += 10)
      {
        const unsigned char* p =
            shot.at(static_cast<int>(middle.x) + dx, kHeight - static_cast<int>(middle.y) + dy);
        mapPixels += (p[0] > 60 || p[1] > 60) ? 1 : 0;
      }
    EXPECT_GT(mapPixels, 100) << "of 169";
    windows->closeAllWindows();
    frame();
  }
}

// Every offered scenario greets the player of either side with that side's own objectives, stated and
// marked, and lists no other side's.
TEST_F(WindowContentsTest, EveryOfferedScenarioListsEachSidesObjectives)
{
  newBattle();
  const std::vector<OfferedScenario> offered = offeredScenarios();
  for (const OfferedScenario& scenario : offered)
    for (uint32_t side : {0u, 1u})
    {
      SCOPED_TRACE(scenario.path + " side " + std::to_string(side));
      ComputerBattle& game = newBattle();
      state::StartSetup setup;
      setup.aiSides = {1 - side};
      setup.aiDifficulties = {{1 - side, 1}, {side, 0}};
      ASSERT_TRUE(game.start("data/" + scenario.path, DIE, setup));
      ASSERT_EQ(game.game().players.localSide(), side);
      testsupport::LogLines log;
      open("objectives");
      EXPECT_TRUE(isShown("objectives", "objective0"));
      EXPECT_TRUE(isShown("objectives", "objective_image0"));
      EXPECT_GT(textOf("objectives", "objective0").size(), 20u) << textOf("objectives", "objective0");
      EXPECT_FALSE(isShown("objectives", "objective1"));
      EXPECT_TRUE(log.warnings().empty()) << log.warnings().front();
      // The whole text is drawn inside the window's panel: wrapped within its row, not run past the
      // panel's right edge.
      auto* text = dynamic_cast<engine::ui::Text*>(control("objectives", "objective0"));
      engine::Node* panel = control("objectives", "windowPanel");
      ASSERT_NE(text, nullptr);
      ASSERT_NE(panel, nullptr);
      ASSERT_NE(text->readLabel(), nullptr);
      const float right = text->mapLocalToWorld(engine::Vector2F(text->readContentExtent().width, 0.0f)).x;
      const float panelRight =
          panel->mapLocalToWorld(engine::Vector2F(panel->readContentExtent().width, 0.0f)).x;
      EXPECT_LE(right, panelRight);
      EXPECT_LE(text->readLabel()->readTextHeight(), text->readContentExtent().height);
      for (const float line : text->readLabel()->readLineWidths())
        EXPECT_LE(line, text->readContentExtent().width);
      if (side == 0 && scenario.path.find("ridge") != std::string::npos)
        picture("objectives-ridge-start");
    }
}

// The About window says what the program is, its version as the bundle gives it, and the libraries it
// is built on with their licences; its text fits the scroll area it is shown in.
TEST_F(WindowContentsTest, TheAboutWindowStatesTheProgramItsVersionAndItsLibraries)
{
  newBattle();
  open("about");
  const std::string text = textOf("about", "mainText");
  const std::optional<platform::foundation::PlistObject> info =
      platform::foundation::Bundle(TARVEL_BUNDLE_DIR).infoDictionary();
  ASSERT_TRUE(info.has_value());
  const std::string version = info->dictionaryValue().at("CFBundleShortVersionString").stringValue();
  ASSERT_FALSE(version.empty());
  EXPECT_EQ(text.rfind("Tarvel " + version, 0), 0u) << text.substr(0, 40);
  EXPECT_EQ(text.find("Line 1 of the text"), std::string::npos);
  for (const char* library : {"SDL 2", "FreeType", "libpng", "zlib", "TinyXML-2", "libcurl", "OpenSSL",
                              "RapidJSON", "FlatBuffers", "OpenAL Soft", "libsndfile", "DejaVu"})
    EXPECT_NE(text.find(library), std::string::npos) << library;
  auto* label = dynamic_cast<engine::ui::Text*>(control("about", "mainText"));
  auto* view = dynamic_cast<engine::ui::ScrollView*>(control("about", "mainScrollView"));
  ASSERT_NE(label, nullptr);
  ASSERT_NE(view, nullptr);
  // The drawn text's height fits inside the area the scroll view moves, so its last lines can be read.
  ASSERT_NE(label->readLabel(), nullptr);
  const float drawn = label->readLabel()->readTextHeight();
  EXPECT_GT(drawn, view->readContentExtent().height);
  EXPECT_LE(drawn, view->contentAreaSize().height);
  picture("about");
}

} // namespace
