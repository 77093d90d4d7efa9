// Radar dots on the space era's bundled battle, in the frame loop of the battle screen: every enemy
// unit on a hex the local side does not see carries a dot at its position; seeing the hex, losing the
// unit or leaving the map takes the dot away, and a hex lost from sight brings it back from the spares.
// On the Napoleonic sample there are no space units and no dots.

#include "game/gameui/RadarDots.h"
#include "engine/foundation/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SideComponent.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "game/state/EntityManager.h"
#include "game/systems/System.h"
#include "tests/game/gameui/BattleScreenRig.h"
#include "tests/game/gameui/EraModRig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace gameuitest
{
namespace
{

std::string spaceModRoot()
{
  return std::string(TARVEL_BUNDLE_DIR) + "/../bundle-eras/space/";
}

// The rig over the space era's mod; the sample bundle's art stays searched last for the shared sheets.
class SpaceRadarRig : public BattleScreenRig
{
protected:
  bool searchSpace()
  {
    return searchEraBundle(spaceModRoot());
  }

  void startOutpost()
  {
    ASSERT_TRUE(spaceSearched);
    ASSERT_TRUE(game().startScenario("data/scenarios/outpost/state.json"));
    const gamerules::HexGrid& grid = game().world()->gridGeometry();
    const engine::Extent2F hex = game().mod.hexSize();
    const float width = (grid.upperCorner().x - grid.lowerCorner().x) * hex.width;
    const float height = (grid.upperCorner().y - grid.lowerCorner().y) * hex.height;
    const float scale = std::min(std::min(kWidth * 0.9f / width, 560.0f / height), 2.0f);
    mapRoot->assignScale(scale);
    mapRoot->assignPositionXY((kWidth - width * scale) / 2 - grid.lowerCorner().x * hex.width * scale,
                              (kHeight - height * scale) / 2 - grid.lowerCorner().y * hex.height * scale);
    frames_(2);
    // The objectives open over the battle at its start; the player closes them first.
    if (game().windows.findController("objectives") != nullptr)
    {
      clickControl("objectives", "continueButton");
    }
    ASSERT_EQ(game().windows.findController("objectives"), nullptr);
  }

  components::SideComponent& localSide()
  {
    const uint32_t side = game().players.localSide();
    return *static_cast<components::SideComponent*>(game().store.getComponent(side, components::Side));
  }

  // The enemy space units that stand on a hex the local side does not see, by id, with their hexes.
  std::map<uint32_t, int32_t> unseenEnemies()
  {
    std::map<uint32_t, int32_t> found;
    const uint32_t own = game().players.localSide();
    const std::vector<bool>& seen = localSide().visibleHexes;
    for (const auto& [id, component] : game().store.componentMap(components::SpaceDefence))
    {
      const auto* allegiance = static_cast<const components::AllegianceComponent*>(
          game().store.getComponent(id, components::Allegiance));
      const int32_t hex = game().positions.hexIndexOfEntity(id);
      if (allegiance != nullptr && allegiance->side != own && hex >= 0 &&
          !seen[static_cast<std::size_t>(hex)])
      {
        found[id] = hex;
      }
    }
    return found;
  }

  // The entities whose dot shows.
  std::set<uint32_t> dotted()
  {
    std::set<uint32_t> found;
    for (const auto& [id, component] : game().store.componentMap(components::Position))
    {
      const engine::Sprite* dot = screen.radarDots()->dotOf(id);
      if (dot != nullptr && dot->readVisibility())
      {
        found.insert(id);
      }
    }
    return found;
  }

  z2d::utils::testing::ScopedEnv spaceVariable{"BUNDLE_DIR", spaceModRoot()};
  bool spaceSearched = searchSpace();
};

TEST_F(SpaceRadarRig, UnseenEnemiesCarryDotsThatFollowSightLossAndTheMap)
{
  startOutpost();
  gameui::RadarDots* radar = screen.radarDots();
  ASSERT_NE(radar, nullptr);
  EXPECT_TRUE(radar->enabled()) << "the outpost's base terrain has animated fog";

  const std::map<uint32_t, int32_t> unseen = unseenEnemies();
  ASSERT_GE(unseen.size(), 2u) << "the enemy starts out of sight";
  std::set<uint32_t> expected;
  for (const auto& [id, hex] : unseen)
  {
    expected.insert(id);
  }
  EXPECT_EQ(dotted(), expected);
  // Each dot stands at its unit's position on the map layer.
  const engine::Extent2F hs = game().mod.hexSize();
  const float sinA = game().mod.hexSideAngleSine();
  for (uint32_t id : expected)
  {
    const engine::Vector3F p =
        static_cast<const components::PositionComponent*>(game().store.getComponent(id, components::Position))
            ->position;
    const engine::Sprite* dot = radar->dotOf(id);
    EXPECT_EQ(dot->readPositionX(), std::nearbyint(hs.width * p.x)) << id;
    EXPECT_EQ(dot->readPositionY(), std::nearbyint(hs.height * (p.y + sinA * p.z))) << id;
    EXPECT_EQ(dot->readParent(), radarLayer);
  }
  frames_(2);
  picture("radar-dots-outpost");

  // The side comes to see the first unit's hex: its dot goes to the spares at the next frame; out of
  // sight again, it comes back from them without a new sprite.
  const auto [first, firstHex] = *unseen.begin();
  const std::size_t spares = radar->spareCount();
  localSide().visibleHexes[static_cast<std::size_t>(firstHex)] = true;
  screen.update(kFrame);
  EXPECT_FALSE(dotted().contains(first));
  EXPECT_EQ(radar->spareCount(), spares + 1);
  const std::size_t children = radarLayer->readChildren().size();
  localSide().visibleHexes[static_cast<std::size_t>(firstHex)] = false;
  screen.update(kFrame);
  EXPECT_TRUE(dotted().contains(first));
  EXPECT_EQ(radar->spareCount(), spares);
  EXPECT_EQ(radarLayer->readChildren().size(), children);

  // A unit moved off the map has no dot; a destroyed one loses it for good.
  const uint32_t second = std::next(unseen.begin())->first;
  auto* position =
      static_cast<components::PositionComponent*>(game().store.getComponent(second, components::Position));
  const engine::Vector3F kept = position->position;
  position->position = engine::Vector3F(-500.0f, -500.0f, 0.0f);
  screen.update(kFrame);
  EXPECT_FALSE(dotted().contains(second));
  position->position = kept;
  screen.update(kFrame);
  EXPECT_TRUE(dotted().contains(second));
  game().store.destroyEntity(first, systems::RemovalReason::Destroyed);
  game().events.raise(scripting::EventDataUU(scripting::events::EntityDestroyed, first, 0));
  EXPECT_EQ(radar->dotOf(first), nullptr);
  screen.update(kFrame);
  EXPECT_EQ(radar->dotOf(first), nullptr);

  // Closing the game hides every dot and disables the view; updates then draw nothing.
  game().closeGame();
  EXPECT_FALSE(radar->enabled());
  EXPECT_EQ(radar->dotCount(), 0u);
  radar->update(kFrame);
  EXPECT_EQ(radar->dotCount(), 0u);
  for (engine::Node* child : radarLayer->readChildren())
  {
    EXPECT_FALSE(child->readVisibility());
  }
}

// The dots' view as set up: disabled without a world, refreshed at once when a world and lister come.
TEST_F(SpaceRadarRig, TheViewStartsDisabledAndNeedsAWorldAndALister)
{
  startOutpost();
  gameui::RadarDots* radar = screen.radarDots();
  ASSERT_NE(radar, nullptr);
  radar->setWorld(nullptr);
  EXPECT_FALSE(radar->enabled());
  const std::size_t before = radar->dotCount();
  const std::size_t spares = radar->spareCount();
  radar->update(1.0f);
  EXPECT_EQ(radar->dotCount(), before) << "a disabled view leaves its dots as they are";
  radar->clear();
  EXPECT_EQ(radar->dotCount(), 0u);
  radar->setWorld(game().world());
  EXPECT_TRUE(radar->enabled());
  EXPECT_EQ(radar->dotCount(), 0u) << "no lister: nothing drawn";
  radar->setPossibleOrders(screen.possibleOrders());
  EXPECT_EQ(radar->dotCount(), unseenEnemies().size());
  EXPECT_EQ(radar->spareCount(), spares) << "the spares were reused";
}

class SampleRadarRig : public BattleScreenRig
{
};

TEST_F(SampleRadarRig, TheNapoleonicRidgeHasNoSpaceUnitsAndNoDots)
{
  startRidge();
  ASSERT_NE(screen.radarDots(), nullptr);
  frames_(3);
  EXPECT_EQ(screen.radarDots()->dotCount(), 0u);
  EXPECT_TRUE(radarLayer->readChildren().empty());
}

} // namespace
} // namespace gameuitest
