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
#include "game/core/SavedGames.h"
#include "game/gameui/CombatAnalysis.h"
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
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/shell/HeldClock.h"
#include "tests/game/shell/PlacedRidge.h"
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
// The Crossing's units: each side's line battalion starts on its general's hex (the French general
// joined to it).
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
    ASSERT_TRUE(game().startScenario(core::testing::CROSSING, setup));
    ASSERT_TRUE(game().die.restoreStateText("12345"));
    game().runFrames(60);
    ASSERT_EQ(counter().state, 1u);
    seeEverything();
    // The French general starts joined to his line: he is given back first, by his own Unjoin, so
    // that every case starts from a free general beside the line.
    if (parentOf(FRENCH_GENERAL) != state::NO_ENTITY)
    {
      issue(offered(FRENCH_GENERAL, orders::Unjoin));
    }
    ASSERT_EQ(parentOf(FRENCH_GENERAL), state::NO_ENTITY);
    ASSERT_EQ(blueprintName(FRENCH_LINE), "fr-line-infantry");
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
  void place(uint32_t unit, int32_t hex) { battletest::placeOnHexCentre(game(), unit, hex); }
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

  // The French general joined to the French line, and the British line and dragoons brought beside
  // them, in the British turn: a British player's chance at the joined battalion.
  void britishFaceTheJoinedLine()
  {
    start();
    // Open ground on the west bank: the French at 61, the British line beside them at 62, the dragoons
    // three hexes off at 84.
    place(FRENCH_LINE, 61);
    place(FRENCH_GENERAL, 61);
    join(FRENCH_GENERAL, FRENCH_LINE);
    expectJoined(FRENCH_GENERAL, FRENCH_LINE, "joined");
    endTurn();
    ASSERT_EQ(counter().phasingSide, BRITISH);
    place(BRITISH_LINE, 62);
    place(DRAGOONS, 84);
    seeEverything();
  }
  // The entity the order attacks, as the battle screen's analysis reads it; none for an order that
  // attacks nobody.
  static uint32_t attacked(const orders::Order& order) { return gameui::CombatAnalysis::attackTarget(order); }
  std::shared_ptr<orders::Order> attackOn(uint32_t attacker, orders::OrderType type, uint32_t target)
  {
    return offered(attacker, type,
                   [target](const orders::Order& order) { return attacked(order) == target; });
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
  // A battery has places for its guns only, and no form with a general: he is not offered to join it.
  start();
  constexpr uint32_t frenchBattery = 12;
  place(FRENCH_GENERAL, hexIndexOf(frenchBattery));
  EXPECT_EQ(offered(FRENCH_GENERAL, orders::Join,
                    [](const orders::Order& order)
                    { return static_cast<const orders::JoinOrder&>(order).joinedUnit() == frenchBattery; }),
            nullptr);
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

// A save while joined, and the autosave the battle's close writes, give back the joined battalion where
// it stood, in its form, naming its general, and the same state written again.
TEST_F(JoinedGeneral, ASaveAndTheAutosaveGiveBackTheJoinedBattalion)
{
  start();
  join(FRENCH_GENERAL, FRENCH_LINE);
  issue(offered(FRENCH_LINE, orders::Move));
  issue(offered(FRENCH_LINE, orders::Morph));
  expectJoined(FRENCH_GENERAL, FRENCH_LINE, "before the save");
  const std::string form = blueprintName(FRENCH_LINE);
  const int32_t hex = hexIndexOf(FRENCH_LINE);
  ASSERT_EQ(form, "fr-line-infantry-line-leader");
  ASSERT_TRUE(game().session.writeSave("joined.json"));
  // Leaving the battle keeps it in the autosave, which Resume brings back.
  game().session.closeGame();
  ASSERT_EQ(game().world(), nullptr);

  const auto expectAsSaved = [&](const std::string& name)
  {
    SCOPED_TRACE(name);
    const std::string saved = testsupport::readFile(core::savedGamePath(name));
    ASSERT_NE(game().world(), nullptr);
    game().runFrames(10);
    EXPECT_EQ(blueprintName(FRENCH_LINE), form);
    EXPECT_EQ(hexIndexOf(FRENCH_LINE), hex);
    expectJoined(FRENCH_GENERAL, FRENCH_LINE, "loaded");
    ASSERT_TRUE(game().session.writeSave("again.json"));
    EXPECT_EQ(testsupport::readFile(core::savedGamePath("again.json")), saved);
    // Loaded, he is given back in the loaded form.
    issue(offered(FRENCH_GENERAL, orders::Unjoin));
    EXPECT_EQ(blueprintName(FRENCH_LINE), "fr-line-infantry-line");
    expectFree(FRENCH_GENERAL, FRENCH_LINE, "unjoined after the load");
  };
  const std::string autosaved = testsupport::readFile(core::savedGamePath("autosave.json"));
  game().session.resumeGame();
  expectAsSaved("autosave.json");
  game().closeGame();
  testsupport::writeFile(core::savedGamePath("autosave.json"), autosaved);
  ASSERT_TRUE(game().loadSavedGame("joined.json"));
  expectAsSaved("joined.json");
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// No British order names the joined general by himself: fire, charge and melee go at his battalion.
TEST_F(JoinedGeneral, NoEnemyListingNamesTheJoinedGeneral)
{
  britishFaceTheJoinedLine();
  std::set<int32_t> kinds;
  for (const uint32_t attacker : {BRITISH_LINE, DRAGOONS, 22u})
  {
    for (const auto& order : listed(attacker))
    {
      EXPECT_NE(attacked(*order), FRENCH_GENERAL) << order->describe();
      if (attacked(*order) == FRENCH_LINE)
      {
        kinds.insert(order->type());
      }
    }
  }
  // The battalion itself is offered to fire and to the charge (the only melee of these rules), so
  // that the listing was looked at.
  EXPECT_EQ(kinds, (std::set<int32_t>{orders::RangedAttack, orders::Charge}));
}

// Fire that destroys the joined battalion leaves its general alive and free, standing on a hex of the
// map; the melee of a charge that destroys it takes him with it.
TEST_F(JoinedGeneral, FireThatDestroysTheBattalionLeavesHimAliveAMeleeTakesHimWithIt)
{
  struct Case
  {
    const char* name;
    uint32_t attacker;
    orders::OrderType attack;
    bool survives;
  };
  for (const Case c : {Case{"fire", BRITISH_LINE, orders::RangedAttack, true},
                       Case{"a charge's melee", DRAGOONS, orders::Charge, false}})
  {
    SCOPED_TRACE(c.name);
    bool destroyed = false;
    // The die states tried until one destroys the battalion.
    for (int seed = 1; seed < 40 && !destroyed; ++seed)
    {
      britishFaceTheJoinedLine();
      part<components::HitPointsComponent>(FRENCH_LINE, components::HitPoints)->current = 1;
      auto order = attackOn(c.attacker, c.attack, FRENCH_LINE);
      ASSERT_NE(order, nullptr);
      ASSERT_TRUE(game().die.restoreStateText(std::to_string(seed * 7919)));
      issue(order, 1200);
      destroyed = !game().store.entityExists(FRENCH_LINE);
    }
    ASSERT_TRUE(destroyed) << "some die state destroys the battalion";
    if (!c.survives)
    {
      EXPECT_FALSE(game().store.entityExists(FRENCH_GENERAL)) << "he falls with his battalion";
      continue;
    }
    ASSERT_TRUE(game().store.entityExists(FRENCH_GENERAL)) << "he outlives his battalion";
    EXPECT_EQ(parentOf(FRENCH_GENERAL), state::NO_ENTITY);
    const staticmodel::Hex* hex = hexOf(FRENCH_GENERAL);
    ASSERT_NE(hex, nullptr) << "he stands on the map";
    const auto* position = part<components::PositionComponent>(FRENCH_GENERAL, components::Position);
    EXPECT_NEAR(position->position.x, hex->getPosition().x, 1e-3f) << "at rest on a hex's centre";
    EXPECT_NEAR(position->position.y, hex->getPosition().y, 1e-3f);
    EXPECT_EQ(offered(FRENCH_GENERAL, orders::Unjoin), nullptr);
  }
}

// A joined unit that charges, and a joined battalion that is charged, carry their general wherever the
// melee sends them: to the hex they struck from, back in a recoil, or under with the unit. (The
// charged battalion with its general holds against the dragoons at every die state tried.)
TEST_F(JoinedGeneral, HeGoesWithHisUnitThroughAChargeAndItsFallBack)
{
  struct Case
  {
    const char* name;
    uint32_t joined;
    uint32_t attacker;
    uint32_t defender;
  };
  const Case cases[] = {{"the joined hussars charge", HUSSARS, HUSSARS, BRITISH_LINE},
                        {"the joined line is charged", FRENCH_LINE, DRAGOONS, FRENCH_LINE}};
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    int32_t fellBack = 0;
    for (int seed = 1; seed <= 12; ++seed)
    {
      SCOPED_TRACE("die " + std::to_string(seed));
      start();
      // The charger three hexes off at 84, its target at 61; the general joins the unit of his side.
      const int32_t joinedHex = c.attacker == c.joined ? 84 : 61;
      place(c.attacker, 84);
      place(c.defender, 61);
      place(FRENCH_GENERAL, joinedHex);
      join(FRENCH_GENERAL, c.joined);
      expectJoined(FRENCH_GENERAL, c.joined, "joined");
      if (sideOf(c.attacker) == BRITISH)
      {
        endTurn();
      }
      int32_t struckAt = -1;
      game().events.subscribeAll(
          [&](const scripting::EventData* event)
          {
            if (event->event == scripting::events::CloseCombat)
            {
              struckAt = hexIndexOf(c.joined);
            }
          });
      auto charge = attackOn(c.attacker, orders::Charge, c.defender);
      ASSERT_NE(charge, nullptr);
      ASSERT_TRUE(game().die.restoreStateText(std::to_string(seed * 104729)));
      issue(charge, 1500);
      ASSERT_NE(struckAt, -1) << "the charge comes to a melee";
      if (!game().store.entityExists(c.joined))
      {
        EXPECT_FALSE(game().store.entityExists(FRENCH_GENERAL)) << "he falls with his unit";
        continue;
      }
      expectJoined(FRENCH_GENERAL, c.joined, "after the melee");
      fellBack += hexIndexOf(c.joined) != struckAt ? 1 : 0;
      const auto* position = part<components::PositionComponent>(FRENCH_GENERAL, components::Position);
      const staticmodel::Hex* hex = hexOf(c.joined);
      EXPECT_NEAR(position->position.x, hex->getPosition().x, 0.05f) << "he stands with his unit";
      EXPECT_NEAR(position->position.y, hex->getPosition().y, 0.05f);
    }
    if (c.attacker == c.joined)
    {
      EXPECT_GT(fellBack, 0) << "some die state sends the joined charger back from where it struck";
    }
  }
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

// The computer's general looks for a unit to join: in the Ridge, whose British side the computer plays,
// the British general, set free behind the line he starts joined to, ends his side's first turn joined
// to a battalion or squadron and standing with it, not alone where the enemy can reach him.
TEST_F(JoinedGeneral, TheComputersGeneralJoinsAUnitInHisFirstTurn)
{
  ASSERT_TRUE(searched);
  testsupport::TempFolder scenarios{"joined-general-free"};
  const std::string ridge = battletest::placedRidge(
      scenarios, "ridge", {},
      [](rapidjson::Document& state) { battletest::freeGeneralOnRidge(state, 23, 2.8868, 3.0); });
  battletest::ComputerBattle battle(config);
  ASSERT_TRUE(battle.start(ridge, battletest::DIE));
  state::EntityManager& store = battle.game().store;
  const auto parentIn = [&store](uint32_t entity)
  {
    const auto* link = static_cast<const components::ParentLinkComponent*>(
        store.getComponent(entity, components::ParentLink));
    return link != nullptr ? link->parent : state::NO_ENTITY;
  };
  ASSERT_EQ(parentIn(BRITISH_GENERAL), state::NO_ENTITY) << "he starts alone";
  bool checked = false;
  battle.playToEnd(battletest::FRAME_CAP,
                   [&](int32_t turn, uint32_t side)
                   {
                     // Britain's first turn is over when France's second begins.
                     if (turn != 2 || side != 0 || checked)
                     {
                       return;
                     }
                     checked = true;
                     ASSERT_TRUE(store.entityExists(BRITISH_GENERAL));
                     const uint32_t unit = parentIn(BRITISH_GENERAL);
                     ASSERT_NE(unit, state::NO_ENTITY) << "he joined a unit";
                     const auto* links = static_cast<const components::ChildLinksComponent*>(
                         store.getComponent(unit, components::ChildLinks));
                     ASSERT_NE(links, nullptr);
                     EXPECT_EQ(links->leader, BRITISH_GENERAL);
                     EXPECT_TRUE(endsWith(store.blueprintOf(unit)->name(), "-leader"));
                     EXPECT_EQ(battle.game().positions.hexIndexOfEntity(BRITISH_GENERAL),
                               battle.game().positions.hexIndexOfEntity(unit));
                   });
  EXPECT_TRUE(checked) << "Britain's first turn was played";
}

} // namespace joinedgeneral
