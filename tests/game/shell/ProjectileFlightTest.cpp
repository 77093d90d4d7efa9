// Shots of the sample battles, run by the composition root, are seen in flight: the projectile that an
// ordered volley fires stays on the map for more than one step, closing on its target each step, before it
// lands and resolves its hit; and the picture its blueprint names is a frame of the sheet every battle
// loads, so the map has something to draw while it flies.

#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/SideComponent.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/utils/InternedString.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using core::testing::bundleRoot;

struct Shot
{
  const char* name;
  const std::string& scenario;
  uint32_t shooter;
  uint32_t target;
  // How many hexes from the shooter the target is brought.
  int hexes;
};

// The crossing's French line battalion fires its muskets at the British one at their longest range, three
// hexes. (A shot at a unit next to the shooter, such as the closing fire at a charge, still lands in the
// step it is fired, before the charge strikes home.)
const Shot MUSKET_VOLLEY{"a musket volley at three hexes", core::testing::CROSSING, core::testing::FRENCH_LINE,
                         core::testing::BRITISH_LINE, 3};

class ProjectileFlightTest : public ::testing::Test
{
protected:
  testsupport::LogLines log;
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", bundleRoot()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder folder;
  core::Config config;
};

float horizontalDistance(const engine::Vector3F& a, const engine::Vector3F& b)
{
  return std::hypot(a.x - b.x, a.y - b.y);
}

TEST_F(ProjectileFlightTest, AVolleysShotFliesForMoreThanAStepTowardsItsTargetAndItsFrameIsOnTheBattleSheet)
{
  const Shot& shot = MUSKET_VOLLEY;
  ASSERT_TRUE(core::GameRoot::searchBundle(bundleRoot()));
  core::GameRoot root(config, core::testing::withHeldComputerClock());
  ASSERT_TRUE(root.isBuilt());
  core::GameServices& game = root.game();
  ASSERT_TRUE(game.startScenario(bundleRoot() + shot.scenario));
  int hits = 0;
  game.events.subscribeAll(
      [&hits](const scripting::EventData* event)
      {
        if (event->event == scripting::events::Hit || event->event == scripting::events::Miss)
        {
          ++hits;
        }
      });
  game.runFrames(1);

  // The target in sight, the given number of hexes from the shooter, in the first direction whose line
  // the shooter's weapon covers (a gun fires only ahead).
  auto* targetPosition = static_cast<components::PositionComponent*>(
      game.store.getComponent(shot.target, components::Position));
  auto* side = static_cast<components::SideComponent*>(game.store.getComponent(0, components::Side));
  side->visibleHexes.assign(static_cast<std::size_t>(game.world()->hexCount()), true);
  const staticmodel::Hex* from = game.positions.hexOfEntity(shot.shooter);
  ASSERT_NE(from, nullptr);
  std::shared_ptr<orders::Order> order;
  for (int32_t direction = 0; direction < 6 && order == nullptr; ++direction)
  {
    const staticmodel::Hex* there = from;
    for (int i = 0; i < shot.hexes && there != nullptr; ++i)
    {
      there = there->getNeighbour(direction);
    }
    if (there == nullptr)
    {
      continue;
    }
    targetPosition->position = there->positionRef();
    game.positions.invalidateOccupancy();
    orders::PossibleOrderList offers;
    orders::RangedAttackOrder::appendPossibleRangedAttacks(
        shot.shooter, game.store, game.mod, *game.world(), offers, game.combatFactory, game.combatInfo,
        game.entityInfo, game.positions, game.replaySystem);
    for (const auto& offer : offers)
    {
      if (static_cast<const orders::RangedAttackOrder&>(*offer->order).targetEntity() == shot.target)
      {
        order = offer->order;
      }
    }
  }
  ASSERT_NE(order, nullptr) << shot.name << ": the target is offered";
  game.dispatcher.dispatch(order, 0, false);

  // Step by step: the first shot of the volley from its launch to its landing.
  uint32_t projectile = state::NO_ENTITY;
  std::string frame;
  std::vector<float> distances;
  for (int step = 0; step < 600; ++step)
  {
    game.runFrames(1);
    if (projectile == state::NO_ENTITY)
    {
      for (const auto& [id, component] : game.store.componentMap(components::Projectile))
      {
        const auto& flying = static_cast<const components::ProjectileComponent&>(*component);
        if (!flying.secondary)
        {
          projectile = id;
          frame = flying.art != nullptr ? flying.art->str() : "";
        }
      }
    }
    if (projectile == state::NO_ENTITY)
    {
      continue;
    }
    if (!game.store.entityExists(projectile))
    {
      break;
    }
    const auto* at = static_cast<const components::PositionComponent*>(
        game.store.getComponent(projectile, components::Position));
    ASSERT_NE(at, nullptr);
    distances.push_back(horizontalDistance(at->position, targetPosition->position));
  }
  ASSERT_NE(projectile, state::NO_ENTITY) << shot.name << ": a shot was fired";
  EXPECT_FALSE(game.store.entityExists(projectile)) << shot.name << ": it lands";
  EXPECT_EQ(hits, 1) << shot.name << ": its landing resolves the volley once";

  // Seen in flight after the step it was fired in, each step nearer the target.
  ASSERT_GE(distances.size(), 2u) << shot.name << ": the shot stays on the map for more than one step";
  for (std::size_t i = 1; i < distances.size(); ++i)
  {
    EXPECT_LT(distances[i], distances[i - 1]) << shot.name << ": step " << i << " closes on the target";
  }

  // The sheet that every battle of the mod loads holds the picture of the shot.
  ASSERT_FALSE(frame.empty()) << shot.name << ": the blueprint names a picture";
  const std::string sheet = game.mod.sideFlagsTexture();
  std::ifstream in(bundleRoot() + "art/sd/" + sheet + "/" + sheet + ".plist");
  ASSERT_TRUE(in.good()) << sheet;
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("<key>" + frame + ".png</key>"), std::string::npos)
      << shot.name << ": " << frame << ".png on " << sheet;
}

} // namespace
