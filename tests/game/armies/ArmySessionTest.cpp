// The campaign army session in the game as the root builds it over the sample mod: the carry-over
// of the core force from the previous battle's history, the history files beside the saved games,
// the recent campaign saves, and army choices that apply to one new game only.

#include "game/armies/ArmySession.h"
#include "engine/foundation/FileUtils.h"
#include "game/armies/ArmySpecChoice.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/core/SavedGames.h"
#include "game/scripting/Script.h"
#include "game/staticmodel/CampaignList.h"
#include "game/staticmodel/SideSpecList.h"
#include "game/staticmodel/World.h"
#include "game/utils/InternedString.h"
#include "game/utils/NestedJsonReader.h"
#include "game/utils/Paths.h"
#include "tests/game/shell/SessionRig.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace
{

using sessiontest::CROSSING;
using sessiontest::VILLAGE;

class ArmySessionTest : public sessiontest::SessionRig, public ::testing::Test
{
protected:
  armies::ArmySession& army = game.armySession;

  static bool has(const std::vector<std::string>& lines, const std::string& line)
  {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::unique_ptr<armies::ForceList> force(int32_t units, int32_t hp = 3)
  {
    auto list = std::make_unique<armies::ForceList>();
    const components::Blueprint* blueprint = game.blueprints.getBlueprint("fr-line-infantry", true);
    EXPECT_NE(blueprint, nullptr);
    for (int32_t i = 0; i < units; ++i)
    {
      list->push_back({blueprint, hp, nullptr});
    }
    return list;
  }
  // A history in "campaigns/" holding the crossing's survivors.
  void writeHistory(const std::string& name, int32_t units)
  {
    armies::ArmyHistory history(std::string(), game.blueprints);
    history.set(CROSSING, force(units));
    ASSERT_TRUE(history.write(core::campaignHistoryPath(name)));
  }
  // The hit points a unit of the blueprint takes the field with.
  std::string fullHp(const std::string& blueprint)
  {
    const components::Blueprint* found = game.blueprints.getBlueprint(blueprint, true);
    const auto* hp =
        found != nullptr
            ? static_cast<const components::HitPointsComponent*>(found->component(components::HitPoints))
            : nullptr;
    return hp != nullptr ? std::to_string(static_cast<int32_t>(hp->current)) : "<no " + blueprint + ">";
  }
  std::string sideCode(uint32_t side)
  {
    const auto* record =
        static_cast<const components::SideComponent*>(game.store.getComponent(side, components::Side));
    return record != nullptr && record->sideSpec != nullptr ? record->sideSpec->code() : std::string();
  }
};

TEST_F(ArmySessionTest, TheNextBattleOfACampaignCarriesTheCoreForceOfTheHistoryBesideTheLastSave)
{
  struct Case
  {
    const char* lastSave;
    bool saveExists;
    const char* carriedFrom;
  };
  // The history of the last saved game when that game or its history exists, else the autosave's.
  const Case cases[] = {
      {"", false, "autosave.json"},
      {"gone.json", false, "autosave.json"},
      {"slot.json", true, "slot.json"},
  };
  writeHistory("autosave.json", 2);
  writeHistory("slot.json", 5);
  for (const Case& c : cases)
  {
    std::filesystem::remove(core::savedGamePath("slot.json"));
    if (c.saveExists)
    {
      testsupport::writeFile(core::savedGamePath(c.lastSave), "{}");
    }
    army.setHistoryName(c.lastSave);
    army.prepareForScenario(VILLAGE);
    ASSERT_NE(army.pendingCore(), nullptr) << c.lastSave;
    EXPECT_EQ(army.pendingCore()->size(), std::string(c.carriedFrom) == "slot.json" ? 5u : 2u) << c.lastSave;
    EXPECT_EQ(army.pendingOther(), nullptr);
    EXPECT_EQ(army.historyName(), "") << c.lastSave;
  }
  // The first battle of the campaign carries nothing from a history: it fields the campaign's core
  // army at full strength.
  army.prepareForScenario(CROSSING);
  ASSERT_NE(army.pendingCore(), nullptr);
  std::vector<std::string> fielded;
  for (const armies::ForceEntry& entry : *army.pendingCore())
  {
    fielded.push_back(entry.blueprint->name() + "@" + (entry.place != nullptr ? entry.place->str() : "") +
                      ":" + std::to_string(entry.hp));
  }
  EXPECT_EQ(fielded, (std::vector<std::string>{"fr-line-infantry@guard-line:" + fullHp("fr-line-infantry"),
                                               "fr-hussars@guard-horse:" + fullHp("fr-hussars"),
                                               "fr-foot-battery@guard-guns:" + fullHp("fr-foot-battery")}));
  EXPECT_EQ(army.pendingOther(), nullptr);
}

TEST_F(ArmySessionTest, TheCarriedForceTakesTheFieldWhenTheGameStarts)
{
  writeHistory("autosave.json", 2);
  ASSERT_TRUE(game.startScenario(VILLAGE));
  EXPECT_EQ(army.pendingCore(), nullptr);
  std::size_t carried = 0;
  for (const auto& [id, component] : game.store.componentMap(components::CoreForce))
  {
    (void)component;
    carried += game.store.blueprintOf(id) == game.blueprints.getBlueprint("fr-line-infantry", true) ? 1 : 0;
  }
  EXPECT_EQ(carried, 2u);
}

// The campaign's own core army names blueprints, which hold no place on the map: each unit stands on
// its deployment point, faces the way the point faces, and a battery's guns stand with it.
TEST_F(ArmySessionTest, TheFirstBattlesCoreArmyStandsOnItsDeploymentPoints)
{
  ASSERT_TRUE(game.startScenario(CROSSING));
  const staticmodel::World* world = game.world();
  ASSERT_NE(world, nullptr);
  for (const char* point : {"guard-line", "guard-horse", "guard-guns"})
  {
    SCOPED_TRACE(point);
    const std::vector<const staticmodel::Deployment*> found = world->findDeploymentsContaining(point);
    ASSERT_EQ(found.size(), 1u);
    const uint32_t unit = static_cast<uint32_t>(found.front()->id);
    ASSERT_NE(game.store.getComponent(unit, components::CoreForce), nullptr);
    const auto* position = static_cast<const components::PositionComponent*>(
        game.store.getComponent(unit, components::Position));
    const auto* facing =
        static_cast<const components::FacingComponent*>(game.store.getComponent(unit, components::Facing));
    ASSERT_NE(position, nullptr);
    ASSERT_NE(facing, nullptr);
    EXPECT_EQ(world->hexAtPosition(position->position), world->hexAtPosition(found.front()->position));
    EXPECT_FLOAT_EQ(facing->direction.x, found.front()->facing.x);
    EXPECT_FLOAT_EQ(facing->direction.y, found.front()->facing.y);
    if (const auto* links = static_cast<const components::ChildLinksComponent*>(
            game.store.getComponent(unit, components::ChildLinks)))
    {
      for (const components::ChildLink& link : links->links)
      {
        EXPECT_NE(game.store.getComponent(link.entity, components::Position), nullptr) << link.entity;
      }
    }
  }
}

TEST_F(ArmySessionTest, HistoriesFollowTheSavesTheyBelongTo)
{
  // A battle won before any save was written keeps its force as the campaign autosave, which the next
  // battle reads.
  army.recordVictory(force(3), CROSSING);
  EXPECT_EQ(army.historyName(), "autosave.json");
  ASSERT_TRUE(core::campaignHistoryExists("autosave.json"));
  army.prepareForScenario(VILLAGE);
  ASSERT_NE(army.pendingCore(), nullptr);
  EXPECT_EQ(army.pendingCore()->size(), 3u);
  std::filesystem::remove(core::campaignHistoryPath("autosave.json"));

  // The autosave takes the history over without writing it; a save slot writes it under its name.
  army.saveWritten("autosave.json", true);
  EXPECT_EQ(army.historyName(), "autosave.json");
  EXPECT_FALSE(core::campaignHistoryExists("autosave.json"));
  army.saveWritten("save_local_1.json", false);
  ASSERT_TRUE(core::campaignHistoryExists("save_local_1.json"));
  armies::ArmyHistory written(core::campaignHistoryPath("save_local_1.json"), game.blueprints);
  ASSERT_NE(written.entryFor(CROSSING), nullptr);
  EXPECT_EQ(written.entryFor(CROSSING)->size(), 3u);

  // A victory once a save names the history writes it at once; a flush writes a history marked dirty.
  army.recordVictory(force(4), VILLAGE);
  armies::ArmyHistory again(core::campaignHistoryPath("save_local_1.json"), game.blueprints);
  ASSERT_NE(again.entryFor(VILLAGE), nullptr);
  army.setHistoryName("other.json");
  army.flushHistory();
  EXPECT_TRUE(core::campaignHistoryExists("other.json"));

  // Names from outside are plain file names: nothing is written outside "campaigns/".
  army.setHistoryName("../escape.json");
  EXPECT_EQ(army.historyName(), "");
  army.flushHistory();
  EXPECT_FALSE(std::filesystem::exists(folder.library() + "escape.json"));
}

TEST_F(ArmySessionTest, ACampaignWithoutOptionalForcesHasNoRecentSave)
{
  army.recordVictory(force(1), CROSSING);
  army.saveWritten("save_local_2.json", false);
  int32_t index = 0;
  const staticmodel::Campaign* danube = bundle.mod.campaigns().findCampaignForScenario(CROSSING, index);
  ASSERT_NE(danube, nullptr);
  EXPECT_FALSE(danube->offersOptionalForces());
  EXPECT_EQ(army.recentSaveForCampaign(*danube), "");
  EXPECT_EQ(config.getString(armies::RecentArmySaves::SETTING), "");
}

TEST_F(ArmySessionTest, ArmyChoicesGiveTheirSidesToOneNewGameOnly)
{
  const armies::ArmySpec* british = game.armySpecs.getSpec("napoleonic/british-division");
  ASSERT_NE(british, nullptr);
  armies::ArmySpecChoice mine(*british, "Mine", 40);
  ASSERT_TRUE(mine.save());
  ASSERT_EQ(sideCode(0), "");

  army.setArmyChoices("Mine", "napoleonic/french-corps");
  state::StartSetup options;
  options.aiSides = {1};
  options.aiDifficulties = {{1, 1}};
  ASSERT_TRUE(game.startScenario(CROSSING, options));
  EXPECT_EQ(sideCode(0), "br");
  EXPECT_EQ(sideCode(1), "fr");
  EXPECT_TRUE(
      has(log.at(LOG_LEVEL_INFO), "Deploying UI side army \"Mine\" (\"napoleonic/british-division\")"));

  // The next game was started without choices: its sides are the scenario's own.
  session.closeGame();
  ASSERT_TRUE(game.startScenario(CROSSING, options));
  EXPECT_EQ(sideCode(0), "fr");
  EXPECT_EQ(sideCode(1), "br");
}

// The sides have their armies before the reader checks the loaded world and picks the side that
// moves first; a saved game keeps the armies it was saved with.
TEST_F(ArmySessionTest, TheStateReaderGivesAStartingScenariosSidesTheirChosenArmies)
{
  const armies::ArmySpec* british = game.armySpecs.getSpec("napoleonic/british-division");
  ASSERT_NE(british, nullptr);
  armies::ArmySpecChoice mine(*british, "Mine", 40);
  ASSERT_TRUE(mine.save());
  const std::string path = engine::FileUtils::shared()->resolveFullPath(CROSSING);
  ASSERT_FALSE(path.empty());
  state::StartSetup options;
  options.aiSides = {1};
  struct Case
  {
    bool savedGame;
    const char* side0;
    const char* side1;
  } cases[] = {{false, "br", "fr"}, {true, "fr", "br"}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.savedGame);
    army.setArmyChoices("Mine", "napoleonic/french-corps");
    state::StateBuilder& reader = game.stateBuilder;
    reader.setLiveState(c.savedGame);
    reader.setStartSetup(options);
    reader.baseDirectory = z2d::utils::directoryOf(path);
    z2d::utils::NestedJsonReader json;
    ASSERT_TRUE(json.readFile(path, &reader));
    ASSERT_TRUE(reader.succeeded());
    EXPECT_EQ(sideCode(0), c.side0);
    EXPECT_EQ(sideCode(1), c.side1);

    const std::unique_ptr<staticmodel::World> world = reader.releaseWorld();
    const std::unique_ptr<scripting::Script> script = reader.releaseScript();
    game.events.setScriptSink(nullptr);
    game.store.clear();
    reader.reset();
  }
}

// A game that keeps a share of each army in reserve cannot take chosen armies: army reserves have no
// arrival point to come on at, so part of the player's army would never take the field. Such a start is
// refused with a line that says why, and the choices do not carry over to the next game.
TEST_F(ArmySessionTest, AGameThatKeepsPartOfEachArmyInReserveRefusesChosenArmies)
{
  const armies::ArmySpec* british = game.armySpecs.getSpec("napoleonic/british-division");
  ASSERT_NE(british, nullptr);
  armies::ArmySpecChoice mine(*british, "Mine", 40);
  ASSERT_TRUE(mine.save());
  // The crossing, with a quarter of each army held back.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("tarvel-reserves-" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::string original = engine::FileUtils::shared()->resolveFullPath(CROSSING);
  ASSERT_FALSE(original.empty());
  const std::filesystem::path source = std::filesystem::path(original).parent_path();
  for (const char* file : {"world.json", "scenario.script"})
  {
    std::filesystem::copy_file(source / file, folder / file);
  }
  std::string state = testsupport::readFile(original);
  const std::size_t counter = state.find("\"tc\": {");
  ASSERT_NE(counter, std::string::npos);
  state.insert(counter + 7, "\"rp\": 25, ");
  std::ofstream(folder / "state.json") << state;

  state::StartSetup options;
  options.aiSides = {1};
  options.aiDifficulties = {{1, 1}};
  army.setArmyChoices("Mine", "napoleonic/french-corps");
  EXPECT_FALSE(game.startScenario((folder / "state.json").string(), options));
  EXPECT_TRUE(has(log.at(LOG_LEVEL_ERROR),
                  "Army battle refused: the map keeps 25% of each army in reserve, but "
                  "army reserves have no place where they arrive"));
  // The player is told why, not that the files are damaged.
  EXPECT_NE(session.startFailure().find("keeps part of each army in reserve"), std::string::npos)
      << session.startFailure();
  EXPECT_FALSE(
      has(log.at(LOG_LEVEL_INFO), "Deploying UI side army \"Mine\" (\"napoleonic/british-division\")"));
  // Without choices the same game starts: it is the armies that it cannot take.
  EXPECT_TRUE(game.startScenario((folder / "state.json").string(), options));
  EXPECT_EQ(session.startFailure(), "");
  std::filesystem::remove_all(folder);
}

} // namespace
