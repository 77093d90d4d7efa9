#include "game/ai/MorphAndFacingDecisions.h"
#include "game/ai/PathFinder.h"
#include "game/ai/ReachableRegionCache.h"
#include "game/components/BehaviourTreeComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MobilityComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SideComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/staticmodel/InterpenetrationTypes.h"
#include "game/utils/InternedString.h"
#include "tests/game/orders/OrdersRig.h"
#include "tests/support/FixedMovementAbility.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace
{

using namespace components;
using orderstest::OrdersRig;

constexpr float kPi = 3.14159265358979323846f;

// A 9 x 9 map with side 1 (the computer's) phasing in play against side 2; side 1 sees everything.
// The blueprint files make a morph chain line -> column -> square -> line; only the column moves.
class DecisionsRig
{
public:
  // formsMoveAlike: every form of the chain moves 3, as the line infantry of the sample mod do.
  explicit DecisionsRig(bool formsMoveAlike = false) : rig(R"("actionPoints": true)", true)
  {
    rig.rules.entityFactory.addFactory(morphableFactory);
    rig.rules.entityFactory.addFactory(napoleonicFactory);
    rig.rules.entityFactory.addFactory(mobilityFactory);
    rig.map(9, 9);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    const std::string moves = R"(, "mobi": {"a": 3})";
    blueprint("line", "column", "Line", formsMoveAlike ? moves : "");
    blueprint("column", "square", "Column", moves);
    blueprint("square", "line", "Square", formsMoveAlike ? moves : "");
    rig.setUpGame();
    list = rig.players.possibleOrdersOf(1);
    shared.setWorld(rig.rules.world.get());
    decisions = std::make_unique<ai::MorphAndFacingDecisions>(
        rig.rules.store, *rig.rules.mod, *rig.rules.world, rig.combatFactory, rig.combatInfo, rig.entityInfo,
        rig.rules.positions, rig.moveInfo, rig.blueprints, 1, finder, shared, rig.replay, *list);
  }

  void blueprint(const std::string& name, const std::string& target, const std::string& formation,
                 const std::string& more)
  {
    rig.rules.bundle.write("data/blueprints/" + name + ".json",
                           R"({"components": {"ndef": {"tt": "Infantry", "f": ")" + formation +
                               R"("}, "ma": {"b": ")" + target + R"(", "ps": true})" + more + "}}");
  }

  int32_t at(int32_t column, int32_t row) const { return rig.rules.at(column, row); }

  // A line infantry unit of side 1 of the given strength (none: no HitPoints) that may morph.
  uint32_t infantry(int32_t hex, int32_t strength = 9, const char* form = "line",
                    const char* target = "column")
  {
    const uint32_t id = rig.unit(hex, 1);
    rig.rules.add<NapoleonicDefenceComponent>(id);
    if (strength >= 0)
    {
      rig.rules.add<HitPointsComponent>(id).current = static_cast<uint32_t>(strength);
    }
    auto& morphable = rig.rules.add<MorphableComponent>(id);
    morphable.targetBlueprint = z2d::utils::InternedString::intern(target);
    rig.rules.add<ObstructionComponent>(id).interpenetrationType = &infantryType;
    rig.rules.store.setBlueprint(id, rig.blueprints.getBlueprint(form, false));
    return id;
  }

  // Enemy light cavalry of the given strength with a land allowance.
  uint32_t cavalry(int32_t hex, uint32_t strength, float allowance = 4.0f)
  {
    const uint32_t id = rig.unit(hex, 2);
    rig.rules.add<NapoleonicDefenceComponent>(id).troopType = NapoleonicTroopType::LightCavalry;
    rig.rules.add<HitPointsComponent>(id).current = strength;
    rig.rules.add<ObstructionComponent>(id).interpenetrationType = &horseType;
    auto* mobility = rig.rules.get<MobilityComponent>(id, Mobility);
    mobility->movementAbility = &rig.land;
    mobility->speed = allowance;
    return id;
  }

  // What a Morph order does to the unit: it takes its morph target's form and that form's target.
  void stepOn(uint32_t unit)
  {
    auto* morphable = rig.rules.get<MorphableComponent>(unit, Morphable);
    const Blueprint* next = rig.blueprints.getBlueprint(morphable->targetBlueprint->str(), false);
    rig.rules.store.setBlueprint(unit, next);
    morphable->targetBlueprint =
        static_cast<const MorphableComponent*>(next->component(Morphable))->targetBlueprint;
  }

  std::shared_ptr<orders::PossibleOrder> decideMorph(uint32_t unit, bool holding = false)
  {
    const orders::PossibleOrderList offered{
        std::make_shared<orders::PossibleOrder>(std::make_shared<orders::MoveOrder>(unit, 0)),
        std::make_shared<orders::PossibleOrder>(std::make_shared<orders::MorphOrder>(unit))};
    return decisions->decideMorph(unit, offered, holding, false);
  }

  // Declared before the rig whose entity factory holds them, so that they outlive it.
  testsupport::FixedMovementAbility fixedLand{gamerules::MovementAbilityType::Land};
  MorphableComponentFactory morphableFactory;
  NapoleonicDefenceComponentFactory napoleonicFactory;
  MobilityComponentFactory mobilityFactory{fixedLand, fixedLand, fixedLand};
  staticmodel::InterpenetrationType infantryType{{}, {}, 0, "", ""};
  staticmodel::InterpenetrationType horseType{{}, {}, 1, "", ""};
  OrdersRig rig;
  ai::LongDistanceHexPathPool pool;
  ai::PathFinder finder{pool};
  ai::ReachableRegionCache shared{pool};
  orders::PossibleOrders* list = nullptr;
  std::unique_ptr<ai::MorphAndFacingDecisions> decisions;
  uint32_t unitUnderTest = 0;
  uint32_t enemyEast = 0;
};

// The square is taken when cavalry that can reach the unit is at least a third of its strength
// (rounded to the nearest, halves to even, at least 1).
TEST(SquareAgainstCavalry, ThresholdIsAThirdOfTheUnitsStrength)
{
  struct Case
  {
    int32_t strength; // -1: the unit has no HitPoints and counts as 9
    uint32_t cavalry;
    bool square;
  };
  const Case cases[] = {
      {9, 3, true},  {9, 2, false}, {7, 2, true},  {7, 1, false}, {6, 2, true},
      {6, 1, false}, {1, 1, true},  {1, 0, false}, {-1, 3, true}, {-1, 2, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "strength " << c.strength << ", cavalry " << c.cavalry);
    DecisionsRig b;
    const uint32_t unit = b.infantry(b.at(4, 4), c.strength);
    b.cavalry(b.at(7, 4), c.cavalry);
    const Blueprint* square = b.rig.blueprints.getBlueprint("square", false);
    ASSERT_NE(square, nullptr);
    const std::vector<ai::MorphCandidate> candidates{{square, 0.0f, 0, 0.0f, 0}};
    EXPECT_EQ(b.decisions->morphRangedOnly(unit, candidates, -1, false, false), c.square ? square : nullptr);
  }
}

TEST(SquareAgainstCavalry, OnlyCavalryThatCanChargeTheUnitThisTurnCounts)
{
  struct Case
  {
    const char* name;
    int32_t column; // of the rider, in the unit's row
    float allowance;
    bool leader;
    int32_t threat;
  };
  const Case cases[] = {
      {"four hexes off with four to move", 7, 4.0f, false, 6},
      {"five hexes off with four to move", 8, 4.0f, false, 0},
      {"four hexes off with three and a half to move", 7, 3.5f, false, 6},
      {"four hexes off with three to move", 7, 3.0f, false, 0},
      {"a leader is no threat", 7, 4.0f, true, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DecisionsRig b;
    const uint32_t unit = b.infantry(b.at(3, 4));
    const uint32_t rider = b.cavalry(b.at(c.column, 4), 6, c.allowance);
    if (c.leader)
    {
      b.rig.rules.add<QualityComponent>(rider).leader = true;
    }
    EXPECT_EQ(b.decisions->cavalryThreat(unit), c.threat);
  }
}

TEST(MorphDecision, StepsTowardTheFasterFormAndIsDroppedTheSeventhTimeInARow)
{
  DecisionsRig b;
  const uint32_t unit = b.infantry(b.at(2, 2));
  const uint32_t other = b.infantry(b.at(6, 6));
  for (int i = 1; i <= 6; ++i)
  {
    const auto morph = b.decideMorph(unit);
    ASSERT_NE(morph, nullptr) << "decision " << i;
    EXPECT_EQ(morph->order->type(), orders::Morph);
    EXPECT_EQ(morph->order->entity(), unit);
  }
  EXPECT_EQ(b.decideMorph(unit), nullptr) << "seventh";
  EXPECT_EQ(b.decideMorph(unit), nullptr) << "eighth";

  // Another unit's morph starts the count again.
  EXPECT_NE(b.decideMorph(other), nullptr);
  for (int i = 1; i <= 6; ++i)
  {
    EXPECT_NE(b.decideMorph(unit), nullptr) << "after another unit, decision " << i;
  }
  EXPECT_EQ(b.decideMorph(unit), nullptr);

  // So does a new turn.
  b.decisions->resetMorphRecord();
  EXPECT_NE(b.decideMorph(unit), nullptr);
}

// Two units out of reach of any enemy, among forms that all move alike, asked in turn as the
// computer player asks its units: each takes one form and stays in it, whatever form it started in.
// Were the forms ranked by where the unit stands in its chain, each form would aim at another and the
// units would step round their chains all turn (the repeat guard only counts one unit's decisions in
// a row).
TEST(MorphDecision, AmongFormsThatMoveAlikeEveryUnitSettlesInOneForm)
{
  const char* const forms[] = {"line", "column", "square"};
  const char* const targets[] = {"column", "square", "line"};
  std::set<std::string> settled;
  for (int first = 0; first < 3; ++first)
  {
    for (int second = 0; second < 3; ++second)
    {
      SCOPED_TRACE(testing::Message() << forms[first] << " and " << forms[second]);
      DecisionsRig b(true);
      const uint32_t units[] = {b.infantry(b.at(2, 2), 9, forms[first], targets[first]),
                                b.infantry(b.at(6, 6), 9, forms[second], targets[second])};
      int morphs[] = {0, 0};
      for (int round = 0; round < 12; ++round)
      {
        for (int i = 0; i < 2; ++i)
        {
          if (b.decideMorph(units[i]) != nullptr)
          {
            b.stepOn(units[i]);
            ++morphs[i];
          }
        }
      }
      for (int i = 0; i < 2; ++i)
      {
        // Three forms: any of them is at most two steps away.
        EXPECT_LE(morphs[i], 2) << "unit " << i;
        EXPECT_EQ(b.decideMorph(units[i]), nullptr) << "unit " << i;
        settled.insert(b.rig.rules.store.blueprintOf(units[i])->name());
      }
    }
  }
  EXPECT_EQ(settled.size(), 1u);
}

TEST(MorphDecision, AnEquallyGoodCurrentFormIsKept)
{
  DecisionsRig b;
  // Every form shoots equally badly (none has a weapon). Holding ground, the best shooting form is
  // kept: that is the present one, although another form comes first in the chain.
  const uint32_t unit = b.infantry(b.at(2, 2));
  EXPECT_EQ(b.decideMorph(unit, true), nullptr);
  // Without a Morph order to give or a Morphable component there is nothing to decide.
  EXPECT_EQ(b.decisions->decideMorph(unit, {}, false, false), nullptr);
  b.rig.rules.store.removeComponent(unit, Morphable);
  EXPECT_EQ(b.decideMorph(unit), nullptr);
}

TEST(MorphDecision, ShootsWhereItStandsOrMovesOnByTheFastestForm)
{
  struct Case
  {
    const char* name;
    int32_t bestShooting;
    bool holding;
    bool chosenToShoot;
    int32_t enemyColumn; // a visible enemy in the unit's row; -1 none
    int32_t tankColumn;  // an enemy tank in the unit's row; -1 none
    bool withMovers;
    const char* chosen; // null: none
  };
  const Case cases[] = {
      {"holding keeps the best shooter", 0, true, false, -1, -1, true, "line"},
      {"chosen to shoot keeps the best shooter", 0, false, true, -1, -1, true, "line"},
      {"an enemy within the best shooter's range", 0, false, false, 4, -1, true, "line"},
      {"an enemy beyond it", 0, false, false, 6, -1, true, "column"},
      {"no tank within move plus range: better moving", 0, false, false, -1, 6, true, "column"},
      {"a tank within move plus range: better shooting", 0, false, false, -1, 4, true, "line"},
      {"no shooter: the fastest mover", -1, false, false, -1, -1, true, "column"},
      {"no shooter and no mover", -1, false, false, -1, -1, false, nullptr},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DecisionsRig b;
    const uint32_t unit = b.infantry(b.at(1, 4));
    if (c.enemyColumn >= 0)
    {
      const uint32_t enemy = b.rig.unit(b.at(c.enemyColumn, 4), 2);
      b.rig.rules.add<HitPointsComponent>(enemy).current = 4;
    }
    if (c.tankColumn >= 0)
    {
      b.rig.rules.add<TankDefenceComponent>(b.rig.unit(b.at(c.tankColumn, 4), 2));
    }
    const Blueprint* line = b.rig.blueprints.getBlueprint("line", false);
    const Blueprint* column = b.rig.blueprints.getBlueprint("column", false);
    const Blueprint* square = b.rig.blueprints.getBlueprint("square", false);
    // The line shoots three hexes and stands; the column moves 3 and shoots 1; the square moves 2
    // and shoots 2 (the best-ranged mover, but not the fastest).
    std::vector<ai::MorphCandidate> candidates{{line, 0.0f, 3, 1.0f, 0}};
    if (c.withMovers)
    {
      candidates.push_back({column, 3.0f, 1, 1.0f, 0});
      candidates.push_back({square, 2.0f, 2, 2.0f, 0});
    }
    const Blueprint* chosen =
        b.decisions->morphRangedOnly(unit, candidates, c.bestShooting, c.holding, c.chosenToShoot);
    EXPECT_EQ(chosen, c.chosen != nullptr ? b.rig.blueprints.getBlueprint(c.chosen, false) : nullptr);
  }
}

// The attacks a unit could make from its hex in another form: a hand-made form with a musket of
// range 1 to 2 and a 90 degree arc, for a unit at (3, 4) facing east.
TEST(AttacksInAnotherForm, ListTheEnemiesTheFormsWeaponsReachFromHere)
{
  struct Case
  {
    const char* name;
    std::function<void(DecisionsRig&, Blueprint::ComponentMap&)> change;
    std::vector<int32_t> targetColumns; // in the unit's row, ascending entity id
  };
  const Case cases[] = {
      {"the enemy two hexes east and the one without a side", nullptr, {5, 4}},
      {"an enemy the side does not see",
       [](DecisionsRig& b, Blueprint::ComponentMap&) {
         b.rig.rules.get<SideComponent>(1, Side)->visibleHexes[static_cast<std::size_t>(b.at(5, 4))] = false;
       },
       {4}},
      {"an enemy carried inside another",
       [](DecisionsRig& b, Blueprint::ComponentMap&)
       { b.rig.rules.add<ParentLinkComponent>(b.enemyEast).parent = b.enemyEast + 100; },
       {4}},
      {"a form whose arc faces away",
       [](DecisionsRig& b, Blueprint::ComponentMap&) {
         b.rig.rules.get<FacingComponent>(b.unitUnderTest, Facing)->direction = engine::Vector2F(-1.0f, 0.0f);
       },
       {}},
      {"a form without a behaviour tree",
       [](DecisionsRig&, Blueprint::ComponentMap& components) { components.erase(BehaviourTree); },
       {}},
      {"a form without weapons",
       [](DecisionsRig&, Blueprint::ComponentMap& components) { components.erase(RangedWeapon); },
       {}},
      {"infantry in a formation the weapon has no attack for",
       [](DecisionsRig&, Blueprint::ComponentMap& components)
       {
         static_cast<NapoleonicDefenceComponent&>(*components[NapoleonicDefence]).formation =
             NapoleonicFormation::Column;
       },
       {}},
      {"a ceasefire",
       [](DecisionsRig& b, Blueprint::ComponentMap&) { b.rig.counter().ceasefire = true; },
       {}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    DecisionsRig b;
    const auto* musket = b.rig.weapon("musket", R"("attacks": [{"formation": 0, "byrange": [1, 0.5]}])");
    const uint32_t unit = b.rig.unit(b.at(3, 4), 1, {orders::Move, orders::RangedAttack});
    b.unitUnderTest = unit;
    b.rig.rules.get<FacingComponent>(unit, Facing)->direction = engine::Vector2F(1.0f, 0.0f);
    b.rig.rules.add<HitPointsComponent>(unit).current = 4;
    const auto enemyAt = [&](int32_t column, uint32_t side)
    {
      const uint32_t id = b.rig.unit(b.at(column, 4), side);
      b.rig.rules.add<HitPointsComponent>(id).current = 4;
      b.rig.rules.add<NapoleonicDefenceComponent>(id);
      return id;
    };
    b.enemyEast = enemyAt(5, 2);
    // A friend next to it, an enemy out of range, and a target of no side next to it.
    enemyAt(2, 1);
    enemyAt(6, 2);
    const uint32_t stray = b.rig.rules.entityInHex(b.at(4, 4));
    b.rig.rules.add<HitPointsComponent>(stray).current = 4;

    Blueprint::ComponentMap components;
    components[Position] = std::make_unique<PositionComponent>();
    components[BehaviourTree] = std::make_unique<BehaviourTreeComponent>();
    auto weapons = std::make_unique<RangedWeaponComponent>();
    weapons->links.emplace_back().spec = musket;
    weapons->hullArc = kPi / 2.0f;
    components[RangedWeapon] = std::move(weapons);
    components[NapoleonicDefence] = std::make_unique<NapoleonicDefenceComponent>();
    if (c.change)
    {
      c.change(b, components);
    }
    const Blueprint form(std::move(components), nullptr, Blueprint::ChildMap{}, "form", 1);

    orders::PossibleOrderList attacks;
    b.decisions->listRangedAttacksAs(unit, &form, attacks);
    std::vector<int32_t> columns;
    for (const auto& attack : attacks)
    {
      const auto& order = static_cast<const orders::RangedAttackOrder&>(*attack->order);
      EXPECT_EQ(order.entity(), unit);
      EXPECT_EQ(order.firingEntity(), unit);
      EXPECT_EQ(order.weaponIndex(), 0);
      EXPECT_EQ(&order.weaponSpec(), musket);
      columns.push_back(b.rig.rules.positions.hexIndexOfEntity(order.targetEntity()) % 9);
    }
    EXPECT_EQ(columns, c.targetColumns);
  }
}

class FacingDecision : public ::testing::Test
{
protected:
  // A gun at (3, 4) with a 90 degree arc and a range of 1 to 3, facing the given angle.
  uint32_t gun(float degrees, float arc = kPi / 2.0f)
  {
    const uint32_t id = b.rig.unit(b.at(3, 4), 1);
    b.rig.rules.get<FacingComponent>(id, Facing)->direction =
        engine::Vector2F(std::cos(degrees * kPi / 180.0f), std::sin(degrees * kPi / 180.0f));
    b.rig.arm(id, b.rig.weapon("gun", R"("attacks": [{"byrange": [1, 1, 1]}])"));
    b.rig.rules.get<RangedWeaponComponent>(id, RangedWeapon)->hullArc = arc;
    return id;
  }
  uint32_t enemy(int32_t hex)
  {
    const uint32_t id = b.rig.unit(hex, 2);
    b.rig.rules.add<HitPointsComponent>(id).current = 4;
    return id;
  }
  std::shared_ptr<orders::FaceOrder> decide(uint32_t unit)
  {
    b.list->selectEntity(unit);
    return b.decisions->decideFacing(unit);
  }

  DecisionsRig b;
};

TEST_F(FacingDecision, TurnsWhenTheBestDirectionIsMoreThanSevenAndAHalfDegreesAway)
{
  // The enemy two hexes east, straight along the row.
  enemy(b.at(5, 4));
  for (const auto& [degrees, turns] : std::vector<std::pair<float, bool>>{
           {8.0f, true}, {-8.0f, true}, {7.0f, false}, {-7.0f, false}, {0.0f, false}})
  {
    const uint32_t unit = gun(degrees);
    const auto order = decide(unit);
    EXPECT_EQ(order != nullptr, turns) << degrees << " degrees";
    if (order != nullptr)
    {
      EXPECT_EQ(order->entity(), unit);
      EXPECT_FLOAT_EQ(order->facing(), 0.0f);
    }
    b.rig.rules.store.destroyEntity(unit, systems::RemovalReason::Destroyed);
  }
}

TEST_F(FacingDecision, KeepsItsFacingWithoutATargetItCouldTurnTo)
{
  struct Case
  {
    const char* name;
    int32_t enemyHex;
    bool seen;
    float arc;
  };
  const Case cases[] = {
      {"enemy out of range", b.at(8, 4), true, kPi / 2.0f},
      {"enemy not seen", b.at(5, 4), false, kPi / 2.0f},
      {"weapon turns all round", b.at(5, 4), true, 2.0f * kPi},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    b.rig.rules.get<SideComponent>(1, Side)->visibleHexes.assign(81, c.seen);
    const uint32_t target = enemy(c.enemyHex);
    const uint32_t unit = gun(90.0f, c.arc);
    EXPECT_EQ(decide(unit), nullptr);
    b.rig.rules.store.destroyEntity(unit, systems::RemovalReason::Destroyed);
    b.rig.rules.store.destroyEntity(target, systems::RemovalReason::Destroyed);
  }
}

TEST_F(FacingDecision, TheFirstDirectionWithMostTargetsWins)
{
  // Two enemies east (0 degrees) and one west: east wins.
  enemy(b.at(5, 4));
  enemy(b.at(6, 4));
  enemy(b.at(1, 4));
  const uint32_t unit = gun(180.0f);
  const auto order = decide(unit);
  ASSERT_NE(order, nullptr);
  EXPECT_FLOAT_EQ(order->facing(), 0.0f);
}

} // namespace
