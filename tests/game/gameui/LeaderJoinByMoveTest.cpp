// A general who stands apart from a battalion joins it by clicks, in the frame loop with the platform
// layer's scripted touches: selected on his own hex, he is offered no move onto the battalion's hex
// (a plain move there would leave him beside it, not with it); his Merge button marks that hex, and a
// click on it sends him there and joins him to the battalion, as a Join on a shared hex does.
#include "tests/game/gameui/MapInputRig.h"

#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/PositionComponent.h"
#include "game/logic/ComponentLookup.h"
#include "game/mapview/HexHighlight.h"
#include "game/mapview/MaskSprites.h"
#include "game/menuui/ControlLookup.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace gameuitest
{
namespace
{
namespace leaderjoinbymove
{

constexpr uint32_t LINE = 10;
constexpr uint32_t GENERAL = 13;

class LeaderJoinByMove : public MapInputRig
{
protected:
  // The ridge started and its greeting closed: the French phasing in play, the overlay on top.
  void startPlaying() { startRidgeGreetingsClosed(); }

  int32_t hexOf(uint32_t unit) { return game().positions.hexIndexOfEntity(unit); }

  // Where the hex's centre shows in the window now.
  engine::Vector2F viewPointOf(int32_t hex)
  {
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    engine::Vector2F point(centre.x * game().mod.hexSize().width, centre.y * game().mod.hexSize().height);
    input->mapToView(point);
    return point;
  }
  void clickHex(int32_t hex)
  {
    const engine::Vector2F point = viewPointOf(hex);
    clickAt(point.x, point.y);
  }

  // The hexes the highlight marks now.
  std::set<int32_t> markedHexes()
  {
    std::set<int32_t> found;
    const staticmodel::Mod& mod = game().mod;
    const staticmodel::World& world = *game().world();
    for (const auto kind : {gameui::MaskSprites::Plain, gameui::MaskSprites::HeightClipped})
    {
      for (const engine::Sprite* sprite : screen.hexHighlight()->marks().shown(kind))
      {
        for (int32_t i = 0; i < world.hexCount(); ++i)
        {
          const staticmodel::Hex* hex = world.hexAt(i);
          const float height = mod.hillHeight() * static_cast<float>(hex->getElevation()) -
                               (hex->hasLowerNeighbour() ? mod.hillHeight() : 0.0f);
          const engine::Vector2F p =
              gameui::mapPointToLayer(hex->getPosition(), height, mod.hexSize(), mod.hexSideAngleSine());
          if (p.x == sprite->readPositionX() && p.y == sprite->readPositionY())
          {
            found.insert(i);
          }
        }
      }
    }
    return found;
  }

  // The move the selected unit's tap on the hex would give, null when the tap gives no move.
  const orders::PossibleMove* moveOnto(int32_t hex)
  {
    for (auto [at, end] = screen.targetOrders().equal_range(hex); at != end; ++at)
    {
      if (at->second->order->type() == orders::Move)
      {
        return dynamic_cast<const orders::PossibleMove*>(at->second.get());
      }
    }
    return nullptr;
  }

  bool logged(const std::string& text)
  {
    for (const std::string& line : log.at(LOG_LEVEL_INFO))
    {
      if (line.find(text) != std::string::npos)
      {
        return true;
      }
    }
    return false;
  }
};

TEST_F(LeaderJoinByMove, AGeneralApartJoinsABattalionByHisMergeButtonAndAMoveOntoItsHex)
{
  startPlaying();
  core::GameServices& g = game();
  if (g.store.getComponent(LINE, components::ChildLinks) == nullptr)
  {
    g.store.addComponent(std::make_unique<components::ChildLinksComponent>(), LINE);
  }
  // The general steps aside onto a free hex next to the line's, in the open middle of the window (the
  // wood beside it).
  const int32_t lineHex = hexOf(LINE);
  ASSERT_EQ(hexOf(GENERAL), lineHex);
  int32_t aside = -1;
  for (int32_t direction = 0; direction < 6 && aside < 0; ++direction)
  {
    const staticmodel::Hex* next = g.world()->hexAt(lineHex)->getNeighbour(direction);
    if (next == nullptr)
    {
      continue;
    }
    std::vector<uint32_t> there;
    g.positions.entitiesInHex(next->getIndex(), components::componentBit(components::Allegiance), there);
    const engine::Vector2F p = viewPointOf(next->getIndex());
    if (there.empty() && p.x > kWidth * 0.2f && p.x < kWidth * 0.8f && p.y > kHeight * 0.25f &&
        p.y < kHeight * 0.8f)
    {
      aside = next->getIndex();
    }
  }
  ASSERT_GE(aside, 0) << "no open hex beside the line";
  auto* position =
      static_cast<components::PositionComponent*>(g.store.getComponent(GENERAL, components::Position));
  ASSERT_NE(position, nullptr);
  const engine::Vector2F centre = g.world()->hexAt(aside)->getPosition();
  position->position = engine::Vector3F(centre.x, centre.y, position->position.z);
  g.positions.invalidateOccupancy();
  frames_(2);

  // Selected on his own hex, he may move about but not onto the line's hex.
  clickHex(aside);
  ASSERT_EQ(screen.possibleOrders()->selectedEntity(), GENERAL);
  ASSERT_FALSE(screen.targetOrders().empty());
  EXPECT_EQ(moveOnto(lineHex), nullptr);
  EXPECT_FALSE(markedHexes().contains(lineHex));
  ASSERT_TRUE(menuui::findNamedButton(overlayRoot(), "leaderMergeButton")->readVisibility());

  // His Merge marks the line's hex, a move there that joins him.
  clickControl("map-overlay", "leaderMergeButton");
  const orders::PossibleMove* join = moveOnto(lineHex);
  ASSERT_NE(join, nullptr) << "the Merge button marks no move onto the line";
  EXPECT_EQ(join->stepValue, 1);
  EXPECT_TRUE(markedHexes().contains(lineHex));
  picture("leader-join-by-move-marked");

  clickHex(lineHex);
  EXPECT_TRUE(logged("Dispatched an order: Move"));
  for (int i = 0; i < 600 && logic::parentOf(g.store, GENERAL) != LINE; ++i)
  {
    frames_(1);
  }
  ASSERT_EQ(logic::parentOf(g.store, GENERAL), LINE) << "the general did not join the line";
  const auto* links =
      logic::componentOf<components::ChildLinksComponent>(g.store, LINE, components::ChildLinks);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(links->leader, GENERAL);
  EXPECT_EQ(hexOf(LINE), lineHex);
  frames_(10);
  picture("leader-join-by-move-joined");
}

} // namespace leaderjoinbymove
} // namespace
} // namespace gameuitest
