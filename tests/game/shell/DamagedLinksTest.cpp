// The ridge saved with its links between units damaged by hand (a general whose parent does not
// exist, is himself or is carried by him, a French general joined to a British battalion, a general
// joined to a battery, two generals in one battalion, a slot whose general does not name it back):
// each is refused at Load game and at Resume with its reason said and the unit named in the log, as a
// unit off the map is, and the autosave is kept aside. A battle whose links are damaged, or whose
// general freed by fire stands off the map, is not saved; a scenario with a damaged link does not start.

#include "game/components/ChildLinksComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/core/SavedGames.h"
#include "game/shell/GameRoot.h"
#include "game/state/EntityTree.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/EditedSave.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/DamagedLinkSaves.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace damagedlinks
{

using core::testing::RIDGE;

using testsupport::damagedlinks::BRITISH_GENERAL;
using testsupport::damagedlinks::Damage;
using testsupport::damagedlinks::edited;
using testsupport::damagedlinks::FRENCH_GENERAL;
using testsupport::damagedlinks::kDamages;
using testsupport::damagedlinks::setParent;

class DamagedLinks : public core::testing::BundledRootTest
{
protected:
  std::unique_ptr<core::GameRoot> newRoot()
  {
    return std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock());
  }
};

TEST_F(DamagedLinks, EachIsRefusedAtLoadGameAndResumeSaidAndTheAutosaveKeptAside)
{
  ASSERT_TRUE(searched);
  const std::string start = core::testing::ridgeAtStart(config);
  ASSERT_FALSE(start.empty());
  for (const Damage& damage : kDamages)
  {
    SCOPED_TRACE(damage.name);
    const std::string text = edited(start, damage.edit);
    ASSERT_FALSE(text.empty());
    ASSERT_NE(text, start);
    // A slot of the load window, and the autosave that Resume loads.
    for (const std::string& name : {std::string("save_local_2.json"), std::string(core::Session::AUTOSAVE)})
    {
      SCOPED_TRACE(name);
      std::filesystem::remove(core::savedGamePath(name + ".damaged"));
      testsupport::writeFile(core::savedGamePath(name), text);
      log.clear();
      std::unique_ptr<core::GameRoot> root = newRoot();
      std::vector<bool> results;
      root->game().session.loadGame(name, [&results](bool ok) { results.push_back(ok); });
      EXPECT_EQ(results, std::vector<bool>{false});
      EXPECT_EQ(root->game().world(), nullptr);
      EXPECT_TRUE(root->game().store.componentMap(components::Mobility).empty()) << "nothing of it stays";
      EXPECT_TRUE(log.warned("Saved game: " + std::string(damage.why)))
          << ::testing::PrintToString(log.warnings());
      const std::string& said = root->game().session.loadFailure();
      EXPECT_NE(said.find("damaged"), std::string::npos) << said;
      EXPECT_NE(
          said.find("A unit in it is joined to or carried by another in a way the game does not allow."),
          std::string::npos)
          << said;
      if (name == core::Session::AUTOSAVE)
      {
        EXPECT_FALSE(core::savedGameExists(name));
        EXPECT_EQ(testsupport::readFile(core::savedGamePath(name + ".damaged")), text);
        EXPECT_NE(said.find(".damaged"), std::string::npos) << said;
      }
      else
      {
        EXPECT_EQ(testsupport::readFile(core::savedGamePath(name)), text) << "the slot is left as it was";
      }
    }
  }
  // The sound save loads as before.
  testsupport::writeFile(core::savedGamePath("save_local_2.json"), start);
  std::unique_ptr<core::GameRoot> root = newRoot();
  EXPECT_TRUE(root->game().loadSavedGame("save_local_2.json")) << root->game().session.loadFailure();
}

// A battle whose links went wrong is not written: the slot keeps the game saved before and the log says
// why. A general freed by fire is free, so that where he stands counts: off the map he is not saved,
// on it he is, and that save loads.
TEST_F(DamagedLinks, NoSaveIsWrittenThatItsLoadWouldRefuse)
{
  ASSERT_TRUE(searched);
  std::unique_ptr<core::GameRoot> root = newRoot();
  core::GameServices& game = root->game();
  ASSERT_TRUE(game.startScenario(RIDGE));
  game.runFrames(1);
  ASSERT_TRUE(game.session.writeSave("slot.json"));
  const std::string before = testsupport::readFile(core::savedGamePath("slot.json"));

  auto* link = static_cast<components::ParentLinkComponent*>(
      game.store.getComponent(BRITISH_GENERAL, components::ParentLink));
  ASSERT_NE(link, nullptr);
  ASSERT_EQ(link->parent, testsupport::damagedlinks::BRITISH_LINE);
  link->parent = 99;
  log.clear();
  EXPECT_FALSE(game.session.writeSave("slot.json"));
  EXPECT_EQ(testsupport::readFile(core::savedGamePath("slot.json")), before);
  EXPECT_TRUE(
      log.warned("Saving: unit 23 names entity 99 as its parent, which does not exist; 'slot.json' is "
                 "not written"))
      << ::testing::PrintToString(log.warnings());
  link->parent = testsupport::damagedlinks::BRITISH_LINE;

  // Fire destroys the battalion and the general gets away.
  state::destroyEntityTree(testsupport::damagedlinks::BRITISH_LINE, FRENCH_GENERAL, game.store, game.events,
                           true);
  ASSERT_FALSE(game.store.entityExists(testsupport::damagedlinks::BRITISH_LINE));
  ASSERT_TRUE(game.store.entityExists(BRITISH_GENERAL));
  auto* position = static_cast<components::PositionComponent*>(
      game.store.getComponent(BRITISH_GENERAL, components::Position));
  ASSERT_NE(position, nullptr);
  const engine::Vector3F onTheMap = position->position;
  position->position = engine::Vector3F(-20.0f, 3.0f, 0.0f);
  log.clear();
  EXPECT_FALSE(game.session.writeSave("slot.json"));
  EXPECT_EQ(testsupport::readFile(core::savedGamePath("slot.json")), before);
  EXPECT_TRUE(log.warned("Saving: unit 23 stands off the map at (-20, 3); 'slot.json' is not written"))
      << ::testing::PrintToString(log.warnings());

  position->position = onTheMap;
  ASSERT_TRUE(game.session.writeSave("freed.json"));
  game.session.unloadGame();
  EXPECT_TRUE(game.loadSavedGame("freed.json")) << game.session.loadFailure();
  EXPECT_TRUE(game.store.entityExists(BRITISH_GENERAL));
  EXPECT_FALSE(game.store.entityExists(testsupport::damagedlinks::BRITISH_LINE));
}

// A scenario made by hand on the ridge with its British general's parent missing does not start, and the
// log says why; nothing of it stays for the next start.
TEST_F(DamagedLinks, AScenarioWithADamagedLinkDoesNotStart)
{
  ASSERT_TRUE(searched);
  const std::string ridgeFolder = core::testing::bundleRoot() + "data/scenarios/pack-skirmishes/ridge/";
  const std::string state = testsupport::readFile(ridgeFolder + "state.json");
  ASSERT_FALSE(state.empty());
  testsupport::TempFolder scenario("hand-made-links");
  for (const char* file : {"world.json", "scenario.script"})
  {
    testsupport::writeFile(scenario.path(file), testsupport::readFile(ridgeFolder + file));
  }
  const std::string damaged =
      edited(state, [](rapidjson::Document& d) { setParent(d, BRITISH_GENERAL, 99); });
  ASSERT_FALSE(damaged.empty());
  testsupport::writeFile(scenario.path("state.json"), damaged);

  std::unique_ptr<core::GameRoot> root = newRoot();
  core::GameServices& game = root->game();
  EXPECT_FALSE(game.startScenario(scenario.path("state.json")));
  EXPECT_EQ(game.world(), nullptr);
  EXPECT_TRUE(log.warned("Scenario: unit 23 names entity 99 as its parent, which does not exist"))
      << ::testing::PrintToString(log.warnings());
  EXPECT_TRUE(game.store.componentMap(components::Mobility).empty()) << "nothing of it stays";
  EXPECT_TRUE(game.startScenario(RIDGE)) << "the next start finds nothing of it";
}

} // namespace damagedlinks
} // namespace
