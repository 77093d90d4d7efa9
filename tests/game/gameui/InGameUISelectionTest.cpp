// Taps on the ridge skirmish's map: a tap on an own unit selects it and marks where it may go and
// what it may shoot at, a tap on a marked hex gives that order through the order gate, and taps that
// offer nothing issue nothing.

#include "game/components/ParentLinkComponent.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/scripting/EventManager.h"
#include "tests/game/gameui/SelectionRig.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

namespace gameuitest
{
namespace
{

constexpr engine::ByteRGB kWhite{255, 255, 255};
constexpr engine::ByteRGB kLightGreen{191, 255, 191};
constexpr engine::ByteRGB kRed{255, 0, 0};
constexpr engine::ByteRGB kBlue{0, 0, 255};

bool sameColour(const engine::ByteRGB& a, const engine::ByteRGB& b)
{
  return a.r == b.r && a.g == b.g && a.b == b.b;
}

class SelectionTest : public SelectionRig
{
protected:
  // The destinations of the unit's possible moves onto empty ground, as the order lister gives them.
  std::set<int32_t> moveDestinations(uint32_t unit)
  {
    orders::PossibleOrders& list = *screen.possibleOrders();
    const int64_t kept = list.selectedEntity();
    list.selectEntity(unit);
    std::set<int32_t> hexes;
    for (const auto& entry : list.orders())
    {
      const auto* move = dynamic_cast<const orders::PossibleMove*>(entry.get());
      if (move != nullptr && move->stepValue == 0)
      {
        hexes.insert(static_cast<const orders::MoveOrder&>(*entry->order).destinationHex());
      }
    }
    if (kept >= 0)
    {
      list.selectEntity(static_cast<uint32_t>(kept));
    }
    else
    {
      list.clearSelection();
    }
    return hexes;
  }
  // The British line brought where the French see it: below the ridge in front of the battery, in
  // its reach; or on the far side of the map, beyond it.
  void britishLineAt(int32_t hex)
  {
    standOn(BRITISH_LINE, hex);
    game().runFrames(2);
  }
  static constexpr int32_t IN_REACH = 8;
  static constexpr int32_t OUT_OF_REACH = 24;
  std::vector<uint32_t> selected;
};

TEST_F(SelectionTest, ATapOnAnOwnUnitSelectsItAndMarksEveryHexItMayMoveTo)
{
  game().events.subscribeU(scripting::events::EntitySelected, this,
                           [this](uint32_t id) { selected.push_back(id); });
  const std::set<int32_t> destinations = moveDestinations(HUSSARS);
  ASSERT_GE(destinations.size(), 3u) << "the hussars may ride somewhere";

  tapHex(hexOf(HUSSARS));

  EXPECT_EQ(selection(), HUSSARS);
  EXPECT_EQ(selected, std::vector<uint32_t>{HUSSARS});
  EXPECT_TRUE(orderedUnits().empty());
  // Each destination once, in a move colour; nothing else is marked.
  std::map<int32_t, int32_t> seen;
  for (const auto& [hex, colour] : marks())
  {
    ++seen[hex];
    EXPECT_TRUE(sameColour(colour, kWhite) || sameColour(colour, kLightGreen)) << "hex " << hex;
  }
  std::set<int32_t> marked;
  for (const auto& [hex, count] : seen)
  {
    EXPECT_EQ(count, 1) << "hex " << hex;
    marked.insert(hex);
  }
  EXPECT_EQ(marked, destinations);

  // The picture of the selected hussars' marks, over the map's ground, at full strength.
  highlight->updateOpacity();
  const testsupport::Frame frame = drawAt(*layer, 60.0f, 60.0f, engine::Color4F(0.42f, 0.62f, 0.30f, 1));
  testsupport::writePicture("battle-screen-hussars-selected", frame.pixels, frame.width, frame.height);
}

TEST_F(SelectionTest, ATapOnAMarkedHexIssuesTheMoveAndTheUnitWalksThere)
{
  tapHex(hexOf(HUSSARS));
  ASSERT_EQ(selection(), HUSSARS);
  // A hex next to them: a longer ride may halt where the enemy comes in sight.
  const staticmodel::Hex* start = world().hexAt(hexOf(HUSSARS));
  int32_t destination = -1;
  for (const int32_t hex : moveDestinations(HUSSARS))
  {
    destination = destination < 0 && start->distanceTo(world().hexAt(hex)) == 1 ? hex : destination;
  }
  ASSERT_GE(destination, 0);

  tapHex(destination);

  const std::shared_ptr<orders::Order> order = orderOf(HUSSARS);
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->type(), orders::Move);
  EXPECT_EQ(static_cast<const orders::MoveOrder&>(*order).destinationHex(), destination);
  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: Move"});
  // The unit's order ends its selection in play; its marks are gone.
  EXPECT_EQ(selection(), -1);
  EXPECT_TRUE(screen.targetOrders().empty());

  runUntilActionCompleted();
  EXPECT_EQ(hexOf(HUSSARS), destination);
}

TEST_F(SelectionTest, ASecondTapOnTheDestinationOfAMoveUnderWayIsSwallowedOnce)
{
  tapHex(hexOf(HUSSARS));
  const int32_t destination = *moveDestinations(HUSSARS).rbegin();
  tapHex(destination);
  ASSERT_NE(orderOf(HUSSARS), nullptr);
  game().runFrames(1);
  const auto described = [this, destination]
  {
    const std::string line = "Hex " + std::to_string(destination) + " ";
    return std::count_if(log.messages().begin(), log.messages().end(),
                         [&line](const auto& message) { return message.second.rfind(line, 0) == 0; });
  };
  const auto before = described();
  tapHex(destination);
  EXPECT_EQ(described(), before) << "swallowed while the hussars ride there";
  tapHex(destination);
  EXPECT_EQ(described(), before + 1) << "the next tap is handled";
  EXPECT_EQ(dispatched().size(), 1u);
}

TEST_F(SelectionTest, TheNextUnitCommandsVisitEveryUnitThatCanActAndWrap)
{
  std::set<uint32_t> ready;
  screen.possibleOrders()->collectUnitsWithOrders(ready, false);
  std::set<int64_t> onMap;
  for (const uint32_t unit : ready)
  {
    if (hexOf(unit) >= 0)
    {
      onMap.insert(unit);
    }
  }
  ASSERT_GE(onMap.size(), 3u);
  // Nearest the enemy first: the battery on the ridge before the hussars far behind it.
  std::vector<int64_t> nearest;
  for (std::size_t i = 0; i <= onMap.size(); ++i)
  {
    ASSERT_TRUE(game().commands.runText("selectNextEntity();"));
    nearest.push_back(selection());
  }
  EXPECT_EQ(std::set<int64_t>(nearest.begin(), nearest.end() - 1), onMap);
  EXPECT_EQ(nearest.back(), nearest.front()) << "after the last comes the first";
  EXPECT_LT(std::find(nearest.begin(), nearest.end(), BATTERY),
            std::find(nearest.begin(), nearest.end(), HUSSARS));

  // By id: forward from the first goes to the second, backward from the first to the last.
  const std::string selectFirst = "selectEntity(" + std::to_string(*ready.begin()) + ");";
  ASSERT_TRUE(game().commands.runText(selectFirst));
  ASSERT_EQ(selection(), static_cast<int64_t>(*ready.begin()));
  ASSERT_TRUE(game().commands.runText("selectNextEntitySequential(1);"));
  EXPECT_EQ(selection(), static_cast<int64_t>(*std::next(ready.begin())));
  ASSERT_TRUE(game().commands.runText(selectFirst));
  ASSERT_TRUE(game().commands.runText("selectNextEntitySequential(0);"));
  EXPECT_EQ(selection(), static_cast<int64_t>(*ready.rbegin()));
}

TEST_F(SelectionTest, ATapOnAnEnemyInRangeIssuesTheRangedAttack)
{
  britishLineAt(IN_REACH);
  tapHex(hexOf(BATTERY));
  ASSERT_EQ(selection(), BATTERY);
  const int32_t enemy = hexOf(BRITISH_LINE);
  // The enemy's hex is marked red, and it is a target, not a destination.
  bool red = false;
  for (const auto& [hex, colour] : marks())
  {
    red = red || (hex == enemy && sameColour(colour, kRed));
  }
  EXPECT_TRUE(red);
  const auto target = screen.targetOrders().find(enemy);
  ASSERT_NE(target, screen.targetOrders().end());
  EXPECT_EQ(target->second->order->type(), orders::RangedAttack);

  tapHex(enemy);

  const std::shared_ptr<orders::Order> order = orderOf(BATTERY);
  ASSERT_NE(order, nullptr);
  ASSERT_EQ(order->type(), orders::RangedAttack);
  EXPECT_EQ(static_cast<const orders::RangedAttackOrder&>(*order).targetEntity(), BRITISH_LINE);
  EXPECT_EQ(dispatched(), std::vector<std::string>{"Dispatched an order: RangedAttack"});
}

TEST_F(SelectionTest, TapsThatOfferNoOrderIssueNothing)
{
  struct Case
  {
    const char* what;
    std::function<void()> before;
    std::function<void()> tap;
  };
  const std::vector<Case> cases = {
      {"an empty hex with nothing selected", [] {}, [&] { tapHex(hexOf(BATTERY) + 2); }},
      {"an enemy in sight but out of reach of the selected battery",
       [&]
       {
         britishLineAt(OUT_OF_REACH);
         tapHex(hexOf(BATTERY));
       },
       [&] { tapHex(OUT_OF_REACH); }},
      {"an empty hex that the selected unit cannot reach", [&] { tapHex(hexOf(BATTERY)); },
       [&] { tapHex(world().hexCount() - 1); }},
      {"a drag that ends on a marked hex", [&] { tapHex(hexOf(HUSSARS)); },
       [&]
       {
         const engine::Vector2F centre = world().hexAt(*moveDestinations(HUSSARS).begin())->getPosition();
         screen.tapMap(true, false, centre.x * game().mod.hexSize().width,
                       centre.y * game().mod.hexSize().height);
       }},
      {"a point outside the map", [&] { tapHex(hexOf(HUSSARS)); },
       [&] { screen.tapMap(false, false, -5000.0f, 7000.0f); }},
      {"a marked hex in the enemy's turn",
       [&]
       {
         tapHex(hexOf(HUSSARS));
         counter().phasingSide = 1;
       },
       [&] { tapHex(*moveDestinations(HUSSARS).begin()); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    c.before();
    c.tap();
    EXPECT_TRUE(orderedUnits().empty());
    EXPECT_TRUE(dispatched().empty());
    counter().phasingSide = FRENCH;
    screen.clearSelection(NO_UNIT);
  }
}

TEST_F(SelectionTest, RepeatedTapsOnAStackCycleThroughItsUnits)
{
  const int32_t hex = hexOf(FRENCH_LINE);
  ASSERT_EQ(hexOf(FRENCH_GENERAL), hex);
  tapHex(hex);
  const int64_t first = selection();
  tapHex(hex);
  const int64_t second = selection();
  tapHex(hex);
  EXPECT_EQ(std::set<int64_t>({first, second}), std::set<int64_t>({FRENCH_LINE, FRENCH_GENERAL}));
  EXPECT_EQ(selection(), first);
  EXPECT_TRUE(orderedUnits().empty());
}

TEST_F(SelectionTest, WithoutASelectionTheReadyUnitsAreMarkedBlue)
{
  screen.clearSelection(NO_UNIT);
  std::set<uint32_t> ready;
  screen.possibleOrders()->collectUnitsWithOrders(ready, false);
  ASSERT_TRUE(ready.contains(HUSSARS));
  std::set<int32_t> expected;
  for (const uint32_t unit : ready)
  {
    if (game().store.getComponent(unit, components::ParentLink) == nullptr ||
        static_cast<const components::ParentLinkComponent*>(
            game().store.getComponent(unit, components::ParentLink))
                ->parent == NO_UNIT)
    {
      expected.insert(hexOf(unit));
    }
  }
  for (const auto& [hex, colour] : marks())
  {
    EXPECT_TRUE(sameColour(colour, kBlue)) << hex;
  }
  EXPECT_EQ(markedHexes(), expected);
  // The unit whose turn just ended its selection is left out.
  screen.clearSelection(HUSSARS);
  EXPECT_FALSE(markedHexes().contains(hexOf(HUSSARS)));
}

} // namespace
} // namespace gameuitest
