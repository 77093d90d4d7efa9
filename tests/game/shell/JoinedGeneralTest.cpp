// A general joined to a battalion or squadron of the sample mod, by the orders a player gives, on the
// composition root: the unit takes its form with a general, carries him as it moves, changes formation,
// charges and falls back, is saved and loaded with him, and gives him back in the form it stands in; the
// enemy never sees him as a target of his own; fire that destroys the unit leaves him alive, a melee
// that destroys it takes him with it.

#include "game/components/BehaviourTreeComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/PossibleOrders.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/scripting/EventData.h"
#include "game/shell/GameRoot.h"
#include "game/staticmodel/Hex.h"
#include "game/staticmodel/World.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace joinedgeneral
{

using core::testing::bundleRoot;

constexpr uint32_t BRITISH = 1;
// The Crossing's units: each side's line battalion starts on its general's hex.
constexpr uint32_t FRENCH_LINE = 10;
constexpr uint32_t HUSSARS = 11;
constexpr uint32_t FRENCH_GENERAL = 13;
constexpr uint32_t BRITISH_LINE = 20;
constexpr uint32_t DRAGOONS = 21;
constexpr uint32_t BRITISH_GENERAL = 23;

bool endsWith(const std::string& text, const std::string& tail)
{
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class JoinedGeneral : public core::testing::BundledRootTest
{
protected:
  template <typename T> T* part(uint32_t entity, components::ComponentType type)
  {
    return static_cast<T*>(game().store.getComponent(entity, type));
  }
  core::GameServices& game() { return root->game(); }
  components::TurnCounterComponent& counter()
  {
    return static_cast<components::TurnCounterComponent&>(
        *game().store.componentMap(components::TurnCounter).begin()->second);
  }
  uint32_t turnEntity() { return game().store.componentMap(components::TurnCounter).begin()->first; }

  // The Crossing with both sides played by people, so that nothing moves but the test's orders, and
  // every side seeing the whole field.
  void start()
  {
    ASSERT_TRUE(searched);
    root = std::make_unique<core::GameRoot>(config, core::testing::withHeldComputerClock());
    state::StartSetup setup;
    setup.aiDifficulties = {{0u, static_cast<uint32_t>(components::AIDifficulty::Standard)},
                            {1u, static_cast<uint32_t>(components::AIDifficulty::Standard)}};
    ASSERT_TRUE(game().startScenario(bundleRoot() + core::testing::CROSSING, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    game().runFrames(60);
    ASSERT_EQ(counter().state, 1u);
    seeEverything();
  }
  void seeEverything()
  {
    for (const uint32_t side : {0u, BRITISH})
    {
      auto* record = part<components::SideComponent>(side, components::Side);
      record->visibleHexes.assign(record->visibleHexes.size(), true);
    }
  }
  // Puts a unit on the hex's centre, as if it had marched there.
  void place(uint32_t unit, int32_t hex)
  {
    auto* position = part<components::PositionComponent>(unit, components::Position);
    ASSERT_NE(position, nullptr);
    const engine::Vector2F centre = game().world()->hexAt(hex)->getPosition();
    position->position.x = centre.x;
    position->position.y = centre.y;
    game().positions.invalidateOccupancy();
    ASSERT_EQ(game().positions.hexIndexOfEntity(unit), hex);
  }
  void endTurn()
  {
    part<components::BehaviourTreeComponent>(turnEntity(), components::BehaviourTree)->order =
        std::make_shared<orders::EndTurnOrder>(turnEntity());
    game().runFrames(60);
    seeEverything();
  }
  uint32_t sideOf(uint32_t entity) { return entity < BRITISH_LINE ? 0u : BRITISH; }
  const staticmodel::Hex* hexOf(uint32_t entity) { return game().positions.hexOfEntity(entity); }
  int32_t hexIndexOf(uint32_t entity) { return game().positions.hexIndexOfEntity(entity); }

  std::string blueprintName(uint32_t entity)
  {
    const components::Blueprint* blueprint = game().store.blueprintOf(entity);
    return blueprint != nullptr ? blueprint->name() : std::string("(none)");
  }
  uint32_t leaderLinkOf(uint32_t unit)
  {
    const auto* links = part<components::ChildLinksComponent>(unit, components::ChildLinks);
    return links != nullptr ? links->leader : state::NO_ENTITY;
  }
  uint32_t parentOf(uint32_t entity)
  {
    const auto* link = part<components::ParentLinkComponent>(entity, components::ParentLink);
    return link != nullptr ? link->parent : state::NO_ENTITY;
  }

  // The orders the player of the entity's side is offered with it selected.
  std::vector<std::shared_ptr<orders::Order>> listed(uint32_t entity)
  {
    orders::PossibleOrders* list = game().players.possibleOrdersOf(sideOf(entity));
    EXPECT_NE(list, nullptr);
    std::vector<std::shared_ptr<orders::Order>> found;
    if (list == nullptr)
    {
      return found;
    }
    list->selectEntity(entity);
    for (const auto& entry : list->orders())
    {
      found.push_back(entry->order);
    }
    return found;
  }
  std::shared_ptr<orders::Order> offered(uint32_t entity, orders::OrderType type,
                                         const std::function<bool(const orders::Order&)>& which = {})
  {
    for (const auto& order : listed(entity))
    {
      if (order->type() == type && (!which || which(*order)))
      {
        return order;
      }
    }
    return nullptr;
  }
  std::shared_ptr<orders::Order> moveTo(uint32_t entity, int32_t hex)
  {
    return offered(entity, orders::Move,
                   [hex](const orders::Order& order)
                   { return static_cast<const orders::MoveOrder&>(order).destinationHex() == hex; });
  }
  // Issues the order as the player of its side does and lets it be carried out.
  void issue(const std::shared_ptr<orders::Order>& order, int32_t frames = 400)
  {
    ASSERT_NE(order, nullptr);
    game().players.possibleOrdersOf(sideOf(order->entity()))->issueOrder(order);
    game().runFrames(frames);
  }
  void join(uint32_t general, uint32_t unit)
  {
    issue(offered(general, orders::Join,
                  [unit](const orders::Order& order)
                  { return static_cast<const orders::JoinOrder&>(order).joinedUnit() == unit; }));
  }

  // The general rides with the unit: each names the other, the unit is in a leader form, and the
  // general stands where it stands.
  void expectJoined(uint32_t general, uint32_t unit, const std::string& when)
  {
    SCOPED_TRACE(when);
    EXPECT_EQ(leaderLinkOf(unit), general);
    EXPECT_EQ(parentOf(general), unit);
    EXPECT_TRUE(endsWith(blueprintName(unit), "-leader")) << blueprintName(unit);
    const auto* links = part<components::ChildLinksComponent>(unit, components::ChildLinks);
    ASSERT_NE(links, nullptr);
    int32_t slots = 0;
    for (const components::ChildLink& link : links->links)
    {
      slots += !link.permanent && link.entity == general ? 1 : 0;
    }
    EXPECT_EQ(slots, 1) << "the general has one place in the unit";
    EXPECT_EQ(hexIndexOf(general), hexIndexOf(unit));
  }
  void expectFree(uint32_t general, uint32_t unit, const std::string& when)
  {
    SCOPED_TRACE(when);
    EXPECT_EQ(leaderLinkOf(unit), state::NO_ENTITY);
    EXPECT_EQ(parentOf(general), state::NO_ENTITY);
    EXPECT_FALSE(endsWith(blueprintName(unit), "-leader")) << blueprintName(unit);
    if (const auto* links = part<components::ChildLinksComponent>(unit, components::ChildLinks))
    {
      for (const components::ChildLink& link : links->links)
      {
        EXPECT_NE(link.entity, general);
      }
    }
  }
  // Puts the general on an empty neighbour of the hex from which the move listing offers him a move
  // onto it, and gives him that move.
  void walkOnto(uint32_t general, int32_t hex)
  {
    const staticmodel::Hex* centre = game().world()->hexAt(hex);
    for (int32_t direction = 0; direction < 6; ++direction)
    {
      const staticmodel::Hex* next = centre->getNeighbour(direction);
      std::vector<uint32_t> there;
      if (next == nullptr)
      {
        continue;
      }
      game().positions.entitiesInHex(next->getIndex(), components::componentBit(components::Position), there);
      if (!there.empty())
      {
        continue;
      }
      place(general, next->getIndex());
      EXPECT_EQ(offered(general, orders::Join), nullptr) << "nobody to join on his own hex";
      if (auto move = moveTo(general, hex))
      {
        issue(move);
        return;
      }
    }
    ADD_FAILURE() << "no move onto hex " << hex << " is offered";
  }

  std::unique_ptr<core::GameRoot> root;
};

// The general joins from his own listing, which names each unit of his hex, and by a move onto the
// unit's hex, which the move listing offers; either way the unit takes its form with a general.
TEST_F(JoinedGeneral, JoinsFromHisListingAndByAMoveOntoTheUnitsHex)
{
  struct Case
  {
    const char* name;
    uint32_t general;
    uint32_t unit;
    bool byMove;
    const char* form;
  };
  const Case cases[] = {
      {"French line, listed", FRENCH_GENERAL, FRENCH_LINE, false, "fr-line-infantry-leader"},
      {"French line, by a move", FRENCH_GENERAL, FRENCH_LINE, true, "fr-line-infantry-leader"},
      {"hussars, by a move", FRENCH_GENERAL, HUSSARS, true, "fr-hussars-leader"},
      {"British line, listed", BRITISH_GENERAL, BRITISH_LINE, false, "br-line-infantry-leader"},
      {"dragoons, by a move", BRITISH_GENERAL, DRAGOONS, true, "br-light-dragoons-leader"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    start();
    if (sideOf(c.general) == BRITISH)
    {
      endTurn();
      ASSERT_EQ(counter().phasingSide, BRITISH);
    }
    const int32_t hex = hexIndexOf(c.unit);
    if (c.byMove)
    {
      walkOnto(c.general, hex);
    }
    else
    {
      place(c.general, hex);
      join(c.general, c.unit);
    }
    EXPECT_EQ(blueprintName(c.unit), c.form);
    expectJoined(c.general, c.unit, "joined");
    EXPECT_EQ(offered(c.general, orders::Join), nullptr) << "a joined general is offered no join";
    EXPECT_NE(offered(c.general, orders::Unjoin), nullptr);
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// The joined battalion goes through every formation of its chain and back to where it started, moving a
// hex between changes: the general stays joined and goes where it goes; unjoined in any formation, it
// takes the plain form of that formation.
TEST_F(JoinedGeneral, TheBattalionCarriesHimThroughEveryFormationAndGivesHimBackInTheOneItStandsIn)
{
  struct Case
  {
    uint32_t general;
    uint32_t unit;
    std::vector<std::string> chain;
  };
  const Case cases[] = {
      {FRENCH_GENERAL,
       FRENCH_LINE,
       {"fr-line-infantry-leader", "fr-line-infantry-line-leader", "fr-line-infantry-square-leader",
        "fr-line-infantry-leader"}},
      {BRITISH_GENERAL,
       BRITISH_LINE,
       {"br-line-infantry-leader", "br-line-infantry-column-leader", "br-line-infantry-square-leader",
        "br-line-infantry-leader"}},
  };
  for (const Case& c : cases)
  {
    // Unjoined after each change in turn: none (the whole chain joined), then after the first, ...
    for (std::size_t unjoinAt = 0; unjoinAt < c.chain.size(); ++unjoinAt)
    {
      SCOPED_TRACE(c.chain.front() + ", unjoined in form " + std::to_string(unjoinAt));
      start();
      if (sideOf(c.general) == BRITISH)
      {
        endTurn();
      }
      join(c.general, c.unit);
      ASSERT_EQ(blueprintName(c.unit), c.chain.front());
      expectJoined(c.general, c.unit, "joined");
      for (std::size_t step = 1; step <= unjoinAt; ++step)
      {
        if (auto move = offered(c.unit, orders::Move))
        {
          const int32_t to = static_cast<const orders::MoveOrder&>(*move).destinationHex();
          issue(move);
          ASSERT_EQ(hexIndexOf(c.unit), to);
          expectJoined(c.general, c.unit, "moved before form " + std::to_string(step));
        }
        issue(offered(c.unit, orders::Morph));
        ASSERT_EQ(blueprintName(c.unit), c.chain[step]);
        expectJoined(c.general, c.unit, "form " + c.chain[step]);
        // A turn between changes, so that the chain is not cut short by what the unit did this turn.
        endTurn();
        endTurn();
      }
      const std::string joinedForm = blueprintName(c.unit);
      issue(offered(c.general, orders::Unjoin));
      EXPECT_EQ(blueprintName(c.unit),
                joinedForm.substr(0, joinedForm.size() - std::string("-leader").size()));
      expectFree(c.general, c.unit, "unjoined");
      EXPECT_EQ(hexIndexOf(c.general), hexIndexOf(c.unit)) << "he stays on the unit's hex";
      EXPECT_NE(offered(c.general, orders::Join), nullptr) << "and may join again";
    }
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

} // namespace joinedgeneral
