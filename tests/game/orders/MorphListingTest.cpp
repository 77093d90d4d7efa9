// The morph offered to a unit, the scan of units that may still morph, and the order in which the
// possible-order list asks every listing for the selected unit.

#include "game/components/HitPointsComponent.h"
#include "game/components/MorphableComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ObstructionComponent.h"
#include "game/components/QualityComponent.h"
#include "game/orders/MorphOrder.h"
#include "game/utils/InternedString.h"
#include "tests/game/orders/OrdersRig.h"

#include <gtest/gtest.h>

namespace
{

using orderstest::OrdersRig;

// A 6 x 4 map, side 1 phasing in play, with the blueprints "line" and "column" that morph into each
// other.
class MorphBattle
{
public:
  MorphBattle() : rig(R"("actionPoints": true)", true)
  {
    // Both factories are registered before infantry first asks for a blueprint, since the
    // blueprint files contain the "ndef" and "ma" components.
    rig.rules.entityFactory.addFactory(morphableFactory);
    rig.rules.entityFactory.addFactory(napoleonicFactory);
    rig.map(6, 4);
    rig.side(1, 3);
    rig.side(2, 3);
    rig.turnEntity(1, 1);
    rig.seesAll(1);
    // The two blueprints name each other, so following the chain from line leads to column and
    // back to line.
    blueprint("line", "column", "Line");
    blueprint("column", "line", "Column");
  }
  void blueprint(const std::string& name, const std::string& target, const std::string& formation)
  {
    // For the first call this writes line.json with "Line" under "f" and "column" under "b". The
    // name, the target and the formation are pasted in unescaped, so they must be plain words.
    rig.rules.bundle.write("data/blueprints/" + name + ".json",
                           R"({"components": {"ndef": {"tt": "Infantry", "f": ")" + formation +
                               R"("}, "ma": {"b": ")" + target + R"(", "ps": true}}})");
  }
  // A line infantry unit of the side whose morph stops at the column when stops is set.
  uint32_t infantry(int32_t hex, uint32_t side, bool stops = true,
                    std::vector<int32_t> types = {orders::Move, orders::Morph, orders::RangedAttack})
  {
    const uint32_t id = rig.unit(hex, side, types);
    rig.rules.add<components::NapoleonicDefenceComponent>(id);
    rig.rules.add<components::HitPointsComponent>(id).current = 10;
    auto& morphable = rig.rules.add<components::MorphableComponent>(id);
    // The interned name has to match a blueprint written by the constructor, here "column".
    morphable.targetBlueprint = z2d::utils::InternedString::intern("column");
    morphable.stop = stops;
    // The blueprint is set apart from the components: it records that the unit is a line now,
    // while the morphable component says what it turns into.
    rig.rules.store.setBlueprint(id, rig.blueprints.getBlueprint("line", false));
    return id;
  }
  bool offered(uint32_t unit)
  {
    orders::PossibleOrderList list;
    orders::MorphOrder::appendPossibleMorphs(unit, rig.rules.store, list, rig.entityInfo, rig.moveInfo,
                                             rig.rules.positions, rig.combatInfo, rig.replay, *rig.rules.mod,
                                             rig.blueprints);
    // A unit is offered one morph at most, so looking at the first entry below is enough.
    EXPECT_LE(list.size(), 1u);
    // The description contains the entity number, so a morph listed for another unit would not
    // count.
    return !list.empty() && list[0]->order->describe() == "Morph " + std::to_string(unit);
  }

  // Declared before the rig whose entity factory holds them, so that they outlive it.
  components::MorphableComponentFactory morphableFactory;
  components::NapoleonicDefenceComponentFactory napoleonicFactory;
  OrdersRig rig;
};

TEST(MorphListing, OfferedWhenTheChainHasAFormAndTheUnitHasNotFought)
{
  struct Case
  {
    const char* name;
    bool stops;
    bool fired;
    bool attackMove;
    bool handlesMorph;
    bool offered;
  };
  // The first row is the accepted case, and each later row differs from it in a single field,
  // which is then the sole reason for its refusal.
  const Case cases[] = {
      {"fresh", true, false, false, true, true},
      {"no form of the chain stops", false, false, false, true, false},
      {"fired this turn", true, true, false, true, false},
      {"last set out on an attack", true, false, true, true, false},
      {"its tree does not morph", true, false, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // A new battle for each case means that a fired weapon or a recorded attack move cannot carry
    // over.
    MorphBattle b;
    const uint32_t unit =
        b.infantry(7, 1, c.stops,
                   c.handlesMorph ? std::vector<int32_t>{orders::Morph, orders::RangedAttack}
                                  : std::vector<int32_t>{orders::RangedAttack});
    if (c.fired)
    {
      b.rig.arm(unit, b.rig.weapon("musket", R"("attacks": [{"byrange": [1]}])")).fired = true;
    }
    if (c.attackMove)
    {
      // The attack move is recorded in the replay and not in a component of the unit, so the
      // listing has to consult both.
      b.rig.replay.setAttackMoveUnit(unit);
    }
    EXPECT_EQ(b.offered(unit), c.offered);
  }
}

TEST(MorphListing, MorphableUnitsOfThePhasingSide)
{
  MorphBattle b;
  const uint32_t fresh = b.infantry(7, 1);
  const uint32_t moved = b.infantry(8, 1);
  b.rig.rules.get<components::MobilityComponent>(moved, components::Mobility)->movedThisTurn =
      components::MovedThisTurn::Normal;
  b.infantry(9, 2);
  std::set<uint32_t> units;
  // With false the unit that has moved is left out, and with true it is included. The side 2 unit
  // appears in neither result.
  orders::MorphOrder::collectMorphableUnits(units, b.rig.rules.store, b.rig.entityInfo, false,
                                            *b.rig.rules.mod, b.rig.combatInfo);
  EXPECT_EQ(units, std::set<uint32_t>{fresh});
  orders::MorphOrder::collectMorphableUnits(units, b.rig.rules.store, b.rig.entityInfo, true,
                                            *b.rig.rules.mod, b.rig.combatInfo);
  EXPECT_EQ(units, (std::set<uint32_t>{fresh, moved}));
  b.rig.points(1) = 0;
  // The set is emptied so that the last check speaks for that call alone and not for units
  // collected before.
  units.clear();
  orders::MorphOrder::collectMorphableUnits(units, b.rig.rules.store, b.rig.entityInfo, true,
                                            *b.rig.rules.mod, b.rig.combatInfo);
  EXPECT_TRUE(units.empty()) << "no action points left";
}

std::vector<int32_t> kindsOf(const orders::PossibleOrders& list)
{
  std::vector<int32_t> kinds;
  for (const auto& entry : list.orders())
  {
    // Neighbouring entries of one type collapse, so Move, Move, Morph becomes Move, Morph. A type
    // that returns later is recorded again, which exposes listings that are mixed together. The
    // emptiness test guards back().
    if (kinds.empty() || kinds.back() != entry->order->type())
    {
      kinds.push_back(entry->order->type());
    }
  }
  return kinds;
}

TEST(MorphListing, TheListAsksEveryListingInItsFixedOrder)
{
  MorphBattle b;
  const uint32_t unit =
      b.infantry(b.rig.rules.at(2, 1), 1, true,
                 {orders::Move, orders::RangedAttack, orders::Morph, orders::Join, orders::Face});
  b.rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->movementAbility = &b.rig.land;
  b.rig.rules.get<components::MobilityComponent>(unit, components::Mobility)->speed = 1.0f;
  b.rig.rules.add<components::ObstructionComponent>(unit).interpenetrationType =
      b.rig.rules.mod->interpenetrationTypes().find("foot");
  b.rig.rules.add<components::ChildLinksComponent>(unit);
  // The enemy placed below stands three columns away, from column 2 to column 5, and the weapon's
  // table has three entries, enough for a shot to be listed.
  b.rig.arm(unit, b.rig.weapon("musket", R"("attacks": [{"byrange": [1, 1, 1]}])"));
  const uint32_t enemy = b.infantry(b.rig.rules.at(5, 1), 2);
  // The leader shares the unit's hex, which gives both of them a Join entry.
  const uint32_t leader = b.rig.unit(b.rig.rules.at(2, 1), 1);
  b.rig.rules.add<components::QualityComponent>(leader).leader = true;
  b.rig.moveInfo.setWorld(b.rig.rules.world.get());
  b.rig.setUpGame();
  orders::PossibleOrders& list = *b.rig.players.possibleOrdersOf(1);
  // Each selection refills the same list object, so the reference stays usable throughout the
  // test.
  list.selectEntity(unit);
  EXPECT_EQ(kindsOf(list), (std::vector<int32_t>{orders::EndTurn, orders::Resign, orders::Move,
                                                 orders::RangedAttack, orders::Morph, orders::Join}));
  list.selectEntity(leader);
  // EndTurn and Resign come first whichever unit is selected, and only the entries after them
  // depend on the unit.
  EXPECT_EQ(kindsOf(list), (std::vector<int32_t>{orders::EndTurn, orders::Resign, orders::Join}));

  // In the set-up stage only the side's own units get their deployments and morphs.
  b.rig.counter().state = 0;
  b.rig.counter().deploymentPhase = 1;
  list.selectEntity(unit);
  // EndTurn and Resign are gone during set-up too, which leaves the morph as the only entry.
  EXPECT_EQ(kindsOf(list), std::vector<int32_t>{orders::Morph});
  list.selectEntity(enemy);
  EXPECT_TRUE(list.orders().empty());
}

} // namespace
