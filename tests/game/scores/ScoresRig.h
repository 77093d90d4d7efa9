// The scores on the composition root over the bundled sample mod: the root's local player, achievement
// manager, players and entity store, with the Library folder of the test's own.
#pragma once

#include "game/components/AllegianceComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/scores/LocalPlayer.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace scorestest
{

inline const std::string RIDGE = "data/scenarios/pack-skirmishes/ridge/state.json";

class ScoresRig : public core::testing::BundledRootTest
{
protected:
  // The root is built in the test, after it has put files in the Library folder or set settings.
  core::GameServices& game()
  {
    if (root == nullptr)
    {
      root = std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock());
    }
    return root->game();
  }
  scores::LocalPlayer& player() { return *game().localPlayers.getCurrentLocalPlayer(); }
  // A new start of the store: the local player is made again and loads the file.
  scores::LocalPlayer& restart(const std::string& legacyKey = std::string())
  {
    game().localPlayers.createLocalPlayer(game().achievements, game().mod.campaigns(), legacyKey);
    return player();
  }
  std::string library(const std::string& name) const { return folder.path(name); }
  std::string scoresFile() const { return library("local-scores.json"); }
  void writeLibraryFile(const std::string& name, const std::string& content) const
  {
    testsupport::writeFile(library(name), content);
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(library(name)); }

  // The ridge with the computer playing the given sides (none: a game between people), as the start
  // window sets it up: both sides at Standard.
  void startRidge(std::set<uint32_t> aiSides)
  {
    state::StartSetup setup;
    setup.aiSides = std::move(aiSides);
    setup.aiDifficulties = {{0, 1}, {1, 1}};
    ASSERT_TRUE(game().startScenario(core::testing::bundleRoot() + RIDGE, setup));
  }
  components::SideComponent& side(uint32_t id)
  {
    return *static_cast<components::SideComponent*>(game().store.getComponent(id, components::Side));
  }
  components::TurnCounterComponent& counter()
  {
    return static_cast<components::TurnCounterComponent&>(
        *game().store.componentMap(components::TurnCounter).begin()->second);
  }

  std::unique_ptr<core::GameRoot> root;
};

} // namespace scorestest
