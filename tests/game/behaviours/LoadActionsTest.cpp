// Joining through child links: a leader or a battery attaching to a unit in its hex (which changes into
// its variant), boarding a transporter with room, two like units merging; and a transporter picking a
// unit up by air, climbing away and waiting out a full request queue.

#include "game/behaviours/LoadActions.h"

#include "game/behaviours/ActionRecords.h"
#include "game/behaviours/PathFlyAction.h"
#include "game/behaviours/SetBackAction.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/orders/TransportOrders.h"
#include "game/staticmodel/TransporterSpec.h"
#include "tests/game/behaviours/TurnRig.h"

#include <gtest/gtest.h>

namespace
{

using turntest::SIDE_A;
using turntest::SIDE_B;

using behaviours::LoadAction;
using behaviours::NodeStatus;
using behaviours::ReturnAndLoadAction;
namespace ev = scripting::events;

// Runs LoadAction and ReturnAndLoadAction on units of a TurnRig and checks the links, blueprints,
// hit points and events they leave behind. A test puts units in one hex, gives hosts guest slots
// with slots(), ticks the unit that wants to join and then reads both ends of the link: the host's
// slot through linksOf() and the guest's parent through parentOf(). LoadUnit events land in loads
// by way of the subscription made in the constructor. ReturnAndLoadTest builds on the same
// helpers, adding a plane under a load order that is moved by hand between ticks.
class LoadTest : public ::testing::Test
{
protected:
  // A merge limit of 6 hit points leaves room for the merges tested below, where two "foot" units
  // come to 3 + 2 = 5 and to 3 + 3 = 6.
  LoadTest()
      : rig(R"("actionPoints": true, "maxMergeHPInfantry": 6)"),
        load(4, behaviours::MorphServices{rig.blueprints, &rig.replay, &rig.spawner, *rig.rules.mod})
  {
    rig.side(SIDE_A);
    rig.side(SIDE_B);
    rig.turnEntity(1, SIDE_A);
    rig.entityInfo.setWorld(rig.rules.world.get());
    rig.events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The handler receives events of other kinds too. The static_cast below has no run-time
          // check, so the kind must be tested before the event is read as an EventDataUU.
          if (event->event == ev::LoadUnit)
          {
            const auto& loaded = static_cast<const scripting::EventDataUU&>(*event);
            loads.push_back({loaded.arg0, loaded.arg1});
          }
        });
    // The tests expect a "foot" host to end up with one of the next two blueprints, named after it
    // with "-leader" or "-artillery" added. "foot" brings no morph entry of its own, which is why
    // the battery test has to add a MorphableComponent.
    rig.blueprint("foot", R"("ndef": {"tt": "Infantry", "f": "Line"}, "hp": {"c": 3, "f": 3})");
    rig.blueprint("foot-leader", R"("ndef": {"tt": "Infantry", "f": "Line"}, "hp": {"c": 3, "f": 3})");
    rig.blueprint("foot-artillery", R"("ndef": {"tt": "Infantry", "f": "Line"}, "hp": {"c": 3, "f": 3})");
    rig.blueprint("guns", R"("ndef": {"tt": "Artillery", "f": "Artillery"}, "hp": {"c": 2, "f": 2})");
  }

  // Gives the unit one slot for guests besides its make-up.
  components::ChildLinksComponent& slots(uint32_t id, int count = 1)
  {
    // Links the unit already has are extended, not replaced, so the new slots come last and
    // links.back() is the guest slot that the tests look at.
    auto* links = rig.rules.get<components::ChildLinksComponent>(id, components::ChildLinks);
    auto& held = links != nullptr ? *links : rig.rules.add<components::ChildLinksComponent>(id);
    for (int i = 0; i < count; ++i)
    {
      components::ChildLink slot;
      slot.permanent = false;
      held.links.push_back(slot);
    }
    return held;
  }
  components::ChildLinksComponent* linksOf(uint32_t id)
  {
    return rig.rules.get<components::ChildLinksComponent>(id, components::ChildLinks);
  }
  // A unit without a parent link and one whose link is empty both give NO_ENTITY, so a test can
  // compare with that value in either case.
  uint32_t parentOf(uint32_t id)
  {
    const auto* link = rig.rules.get<components::ParentLinkComponent>(id, components::ParentLink);
    return link != nullptr ? link->parent : state::NO_ENTITY;
  }
  NodeStatus tickLoad(uint32_t id) { return rig.tick(load, id); }

  // Declared before load, because members are built in this order and load takes references and
  // pointers into the rig.
  turntest::TurnRig rig;
  LoadAction load;
  // Pairs of the unit that was loaded and the host that took it, in the order the events arrived.
  std::vector<std::pair<uint32_t, uint32_t>> loads;
};

TEST_F(LoadTest, ALeaderAttachesToTheFirstUnitWithALeaderVariant)
{
  const int32_t hex = rig.rules.at(2, 2);
  // This unit comes first in the hex and has a free slot too, but no leader variant is set up for
  // it. The general must pass it over, so a free slot alone does not decide the choice.
  const uint32_t plain = rig.unit(hex, SIDE_A);
  slots(plain);
  const uint32_t host = rig.unitOf("foot", hex, SIDE_A);
  slots(host);
  const uint32_t general = rig.unit(hex, SIDE_A);
  rig.rules.add<components::QualityComponent>(general).leader = true;

  EXPECT_EQ(tickLoad(general), NodeStatus::Succeeded);
  // The host keeps its entity id while its blueprint changes, so ids taken before the tick still
  // serve for the checks.
  EXPECT_EQ(rig.rules.store.blueprintOf(host), rig.find("foot-leader"));
  EXPECT_EQ(parentOf(general), host);
  // The links are looked up again after the tick, since changing to a variant may rebuild the
  // component; a reference kept from slots() might be stale.
  ASSERT_NE(linksOf(host), nullptr);
  EXPECT_EQ(linksOf(host)->links.back().entity, general);
  EXPECT_EQ(linksOf(host)->leader, general) << "the host names the leader that joined it, not itself";
  EXPECT_EQ(linksOf(plain)->links.back().entity, state::NO_ENTITY);
  EXPECT_EQ(loads, (std::vector<std::pair<uint32_t, uint32_t>>{{general, host}}));
}

TEST_F(LoadTest, ABatteryAttachesToAUnitWithAnArtilleryVariant)
{
  const int32_t hex = rig.rules.at(2, 2);
  const uint32_t host = rig.unitOf("foot", hex, SIDE_A);
  slots(host);
  // Unlike a leader, a battery changes only a unit that can morph.
  rig.rules.add<components::MorphableComponent>(host);
  const uint32_t battery = rig.unitOf("guns", hex, SIDE_A);

  EXPECT_EQ(tickLoad(battery), NodeStatus::Succeeded);
  EXPECT_EQ(rig.rules.store.blueprintOf(host), rig.find("foot-artillery"));
  EXPECT_EQ(parentOf(battery), host);
  EXPECT_EQ(linksOf(host)->links.back().entity, battery);
  // The battery fills a slot just as a leader does, but the host's leader field is left empty.
  EXPECT_EQ(linksOf(host)->leader, state::NO_ENTITY);
  EXPECT_EQ(loads, (std::vector<std::pair<uint32_t, uint32_t>>{{battery, host}}));
}

TEST_F(LoadTest, AUnitBoardsTheFirstTransporterWithRoom)
{
  struct Case
  {
    const char* name;
    int32_t capacity; // 0: no transporter spec (room for one)
    int slots;
    int aboard;
    bool boards;
  };
  // Two limits apply at once, the capacity and the free links. With no spec and one aboard, a
  // second slot is free but the single place is taken, so the unit stays out. With capacity 3 and
  // one aboard, two places remain, but the only slot is filled, so it stays out as well.
  const Case cases[] = {
      {"empty, no spec", 0, 2, 0, true},         {"one aboard, no spec", 0, 2, 1, false},
      {"one of two aboard", 2, 2, 1, true},      {"two of two aboard", 2, 2, 2, false},
      {"room but no free slot", 3, 1, 1, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    loads.clear();
    const int32_t hex = rig.rules.at(4, 4);
    const uint32_t boat = rig.unit(hex, SIDE_A);
    auto& links = slots(boat, c.slots);
    links.transport = true;
    // The boat holds a bare pointer to this local, so the boat has to be destroyed before the loop
    // pass ends.
    staticmodel::TransporterSpec spec;
    spec.capacity = c.capacity;
    links.transporterSpec = c.capacity > 0 ? &spec : nullptr;
    std::vector<uint32_t> riders;
    for (int i = 0; i < c.aboard; ++i)
    {
      // Riders stand in another hex and merely fill slots, which leaves the boat as the one unit
      // the passenger meets in its own hex.
      riders.push_back(rig.unit(rig.rules.at(0, 0), SIDE_A));
      links.links[static_cast<size_t>(i)].entity = riders.back();
    }
    const uint32_t passenger = rig.unit(hex, SIDE_A);

    EXPECT_EQ(tickLoad(passenger), NodeStatus::Succeeded)
        << "a unit with no room stays and is done all the same";
    // The status is the same whether or not the unit boards, so the parent link and the event
    // count are what tell the cases apart.
    EXPECT_EQ(parentOf(passenger), c.boards ? boat : state::NO_ENTITY);
    EXPECT_EQ(loads.size(), c.boards ? 1u : 0u);
    for (const uint32_t id : riders)
    {
      rig.rules.store.destroyEntity(id, systems::RemovalReason::Retired);
    }
    rig.rules.store.destroyEntity(passenger, systems::RemovalReason::Retired);
    rig.rules.store.destroyEntity(boat, systems::RemovalReason::Retired);
    // The next case uses the same hex again. Without this, the occupancy worked out for the
    // destroyed units could still be in use.
    rig.rules.positions.invalidateOccupancy();
  }
}

TEST_F(LoadTest, AloneInItsHexTheUnitHasNothingToJoin)
{
  const uint32_t unit = rig.unitOf("foot", rig.rules.at(1, 1), SIDE_A);
  EXPECT_EQ(tickLoad(unit), NodeStatus::Succeeded);
  EXPECT_TRUE(loads.empty());
  EXPECT_TRUE(rig.rules.store.entityExists(unit));
}

TEST_F(LoadTest, TwoLikeUnitsMergeAndTheMergedUnitsGuestLooksForANewPlace)
{
  const int32_t hex = rig.rules.at(3, 3);
  // The unit that is ticked is the one that disappears; this one stays and takes over its hit
  // points, quality and victory points.
  const uint32_t survivor = rig.unitOf("foot", hex, SIDE_A);
  slots(survivor);
  rig.rules.add<components::QualityComponent>(survivor).quality = components::TroopQuality::Veteran;
  auto& survivorPoints = rig.rules.add<components::VictoryPointsComponent>(survivor);
  survivorPoints.mergedValue = 1.0f;
  survivorPoints.mergedCount = 1;

  const uint32_t merging = rig.unitOf("foot", hex, SIDE_A);
  slots(merging);
  rig.rules.get<components::HitPointsComponent>(merging, components::HitPoints)->current = 2;
  rig.rules.add<components::QualityComponent>(merging).quality = components::TroopQuality::Raw;
  // This reference is good only until the tick, which destroys the merging unit together with its
  // components.
  auto& mergingPoints = rig.rules.add<components::VictoryPointsComponent>(merging);
  mergingPoints.value = 4.0f;
  mergingPoints.mergedCount = 2;
  // A rider of the merging unit, set down when its carrier goes.
  const uint32_t rider = rig.unit(hex, SIDE_A);
  linksOf(merging)->links.back().entity = rider;
  // A link has two ends, the carrier's slot and the rider's parent, and the setup must fill both
  // for the rider to count as attached.
  rig.rules.add<components::ParentLinkComponent>(rider).parent = merging;

  // Discards events raised by the setup, so that the count of ChangeQuality below covers the tick
  // alone.
  rig.takeRaised();
  EXPECT_EQ(tickLoad(merging), NodeStatus::Running) << "the merged unit is gone";
  EXPECT_FALSE(rig.rules.store.entityExists(merging));
  // 3 hit points of the survivor and the 2 left to the merging unit make 5, within the limit of 6.
  EXPECT_EQ(rig.rules.get<components::HitPointsComponent>(survivor, components::HitPoints)->current, 5u);
  // The Veteran survivor takes on the Raw quality of the unit it absorbed, and the change is
  // announced once.
  EXPECT_EQ(rig.rules.get<components::QualityComponent>(survivor, components::Quality)->quality,
            components::TroopQuality::Raw);
  EXPECT_EQ(rig.count(ev::ChangeQuality), 1);
  EXPECT_EQ(rig.rules.get<components::MobilityComponent>(survivor, components::Mobility)->movedThisTurn,
            components::MovedThisTurn::Normal);
  // The merged value is 1 + 4 = 5 and the count 1 + 2 + 1 = 4. Both are read through the reference
  // taken before the tick, so the merge has to update the survivor's component in place.
  EXPECT_FLOAT_EQ(survivorPoints.mergedValue, 5.0f);
  EXPECT_EQ(survivorPoints.mergedCount, 4u) << "its own count, the merged unit's, and one for this merge";
  // The rider was set free and, running the load itself, found no transporter and stayed.
  ASSERT_TRUE(rig.rules.store.entityExists(rider));
  EXPECT_EQ(parentOf(rider), state::NO_ENTITY);
}

TEST_F(LoadTest, AMergeIntoAUnitWithoutVictoryPointsStartsItsCount)
{
  const int32_t hex = rig.rules.at(3, 3);
  const uint32_t survivor = rig.unitOf("foot", hex, SIDE_A);
  slots(survivor);
  const uint32_t merging = rig.unitOf("foot", hex, SIDE_A);
  slots(merging);
  EXPECT_EQ(tickLoad(merging), NodeStatus::Running);
  const auto* points = rig.rules.get<components::VictoryPointsComponent>(survivor, components::VictoryPoints);
  ASSERT_NE(points, nullptr);
  // The component is created by the merge. Its count starts from nothing and gains one for this
  // merge.
  EXPECT_EQ(points->mergedCount, 1u);
  // 3 + 3 = 6 reaches the limit exactly, so the limit itself is still allowed.
  EXPECT_EQ(rig.rules.get<components::HitPointsComponent>(survivor, components::HitPoints)->current, 6u);
}

TEST_F(LoadTest, ABoardedUnitIsNotSetBackOntoItsHexCentre)
{
  const int32_t hex = rig.rules.at(4, 4);
  const uint32_t boat = rig.unit(hex, SIDE_A);
  slots(boat).transport = true;
  const uint32_t passenger = rig.unit(hex, SIDE_A);
  ASSERT_EQ(tickLoad(passenger), NodeStatus::Succeeded);
  ASSERT_EQ(parentOf(passenger), boat);
  // The link system puts the passenger at its place aboard, off the hex centre.
  auto& position = rig.rules.get<components::PositionComponent>(passenger, components::Position)->position;
  // The boat is later moved by the same 0.2, so the parent link is what makes the two results
  // differ: the passenger is left alone and the boat is set back.
  position.x += 0.2f;
  const behaviours::SetBackAction setBack(5);
  EXPECT_EQ(rig.tick(setBack, passenger), NodeStatus::Failed);
  EXPECT_EQ(rig.tick(setBack, boat), NodeStatus::Failed) << "the boat stands on its centre";
  rig.rules.get<components::PositionComponent>(boat, components::Position)->position.x += 0.2f;
  EXPECT_EQ(rig.tick(setBack, boat), NodeStatus::Succeeded) << "a unit of its own is set back";
}

// A plane with a load order for a passenger, both created in hex (3, 3). Tests set the plane's
// place and height with placePlane(), then call tickPlane(). Nothing here flies or climbs by
// itself, so a flight shows up only as a planned path and a climb only as a request in the queue.
class ReturnAndLoadTest : public LoadTest
{
protected:
  ReturnAndLoadTest()
  {
    passengerHex = rig.rules.at(3, 3);
    passenger = rig.unit(passengerHex, SIDE_A);
    plane = rig.unit(passengerHex, SIDE_A);
    auto& links = slots(plane);
    links.transport = true;
    // Being a transporter is not enough: without this flag the load order is refused, as the last
    // test shows.
    links.leavesMapOnUnload = true;
    rig.rules.add<components::MoveComponent>(plane);
    rig.tree(plane).order = std::make_shared<orders::LoadOrder>(plane, passenger);
  }
  // Writes the position directly, dx being the distance from the centre of the passenger's hex,
  // and so has to invalidate the occupancy itself.
  void placePlane(float dx, float height = 0.0f)
  {
    const engine::Vector2F centre = rig.rules.world->gridGeometry().hexCentre(passengerHex);
    rig.rules.get<components::PositionComponent>(plane, components::Position)->position = {centre.x + dx,
                                                                                           centre.y, height};
    rig.rules.positions.invalidateOccupancy();
  }
  NodeStatus tickPlane() { return rig.tick(pickUp, plane); }
  // Requests pile up here until they are removed, so tests clear the queue between ticks to make
  // entries[0] the newest one.
  systems::RequestQueue<systems::ClimbRequest>& climbs() { return rig.context().climbRequests; }

  ReturnAndLoadAction pickUp{9};
  int32_t passengerHex = -1;
  uint32_t passenger = 0;
  uint32_t plane = 0;
};

TEST_F(ReturnAndLoadTest, CloseToThePassengerItTakesItAboardWithoutFlying)
{
  // 0.4 from the passenger counts as close and 0.6 in the next test does not, so the limit lies
  // between the two.
  placePlane(0.4f);
  EXPECT_EQ(tickPlane(), NodeStatus::Running);
  EXPECT_EQ(parentOf(passenger), plane);
  EXPECT_EQ(linksOf(plane)->links.back().entity, passenger);
  // This lookup can answer with null when no flight was recorded, while pathFlyRecordOf() returns
  // a reference and could not show the absence.
  const auto* flight =
      behaviours::findActionRecord<behaviours::PathFlyActionData>(rig.tree(plane), behaviours::PathFly);
  EXPECT_EQ(flight, nullptr) << "no flight was planned";
}

TEST_F(ReturnAndLoadTest, FurtherAwayItIsFirstSentToThePassengersHex)
{
  placePlane(0.6f);
  // Success here means that the flight has been planned, not that the passenger is aboard.
  EXPECT_EQ(tickPlane(), NodeStatus::Succeeded);
  EXPECT_EQ(parentOf(passenger), state::NO_ENTITY);
  auto& flight = behaviours::pathFlyRecordOf(rig.tree(plane));
  ASSERT_NE(flight.path, nullptr);
  const engine::Vector2F centre = rig.rules.world->gridGeometry().hexCentre(passengerHex);
  EXPECT_FLOAT_EQ(flight.path->endPoint().x, centre.x);
  EXPECT_FLOAT_EQ(flight.path->endPoint().y, centre.y);
  EXPECT_TRUE(flight.landAtEnd);
  EXPECT_EQ(flight.phase, behaviours::PathFlyActionData::TakeOff);
  EXPECT_EQ(flight.nodeId, -1);
  EXPECT_NE(rig.tree(plane).order, nullptr) << "the order stays until the passenger is aboard";
}

TEST_F(ReturnAndLoadTest, WithThePassengerAboardItClimbsThenHoldsAndTheOrderIsDone)
{
  placePlane(0.0f);
  ASSERT_EQ(tickPlane(), NodeStatus::Running);
  climbs().clear();

  EXPECT_EQ(tickPlane(), NodeStatus::Running) << "on the ground it climbs";
  ASSERT_EQ(climbs().count, 1u);
  EXPECT_EQ(climbs().entries[0].entity, plane);
  EXPECT_FLOAT_EQ(climbs().entries[0].verticalSpeed, 20.0f);

  climbs().clear();
  // Takes the place of the climb, which no system carries out in this test.
  placePlane(0.0f, 0.6f);
  auto* move = rig.rules.get<components::MoveComponent>(plane, components::Move);
  move->velocity.z = 0.3f;
  EXPECT_EQ(tickPlane(), NodeStatus::Running) << "still rising";
  ASSERT_EQ(climbs().count, 1u);
  // A vertical speed of 0 asks the plane to hold its height. It is requested while the plane still
  // rises at 0.3, and the order is finished only once that speed is gone.
  EXPECT_FLOAT_EQ(climbs().entries[0].verticalSpeed, 0.0f);

  climbs().clear();
  move->velocity.z = 0.0f;
  EXPECT_EQ(tickPlane(), NodeStatus::Succeeded);
  EXPECT_EQ(rig.tree(plane).order, nullptr);
}

TEST_F(ReturnAndLoadTest, AFullRequestQueueMakesItWaitAndAskAgain)
{
  placePlane(0.0f, 0.6f);
  ASSERT_EQ(tickPlane(), NodeStatus::Running);
  // Fills the queue with requests for entity 0, so that the plane's own request finds no room. The
  // plane is already up at 0.6 and not rising, which leaves the queue as the one thing it waits
  // for.
  while (!climbs().full())
  {
    climbs().push({0, 1.0f});
  }
  EXPECT_EQ(tickPlane(), NodeStatus::Running);
  EXPECT_NE(rig.tree(plane).order, nullptr) << "the hold was not asked for, so the order stays";

  climbs().clear();
  EXPECT_EQ(tickPlane(), NodeStatus::Succeeded);
  ASSERT_EQ(climbs().count, 1u);
  EXPECT_EQ(climbs().entries[0].entity, plane);
  EXPECT_EQ(rig.tree(plane).order, nullptr);
}

// Three refusals in turn: the flag is missing, the order is missing, the passenger has another
// parent. The first two are put right again before the next is tried, so each failure has a single
// cause.
TEST_F(ReturnAndLoadTest, OnlyATransporterLoadingByOrderCarriesOutALoadOrder)
{
  placePlane(0.0f);
  linksOf(plane)->leavesMapOnUnload = false;
  EXPECT_EQ(tickPlane(), NodeStatus::Failed);
  linksOf(plane)->leavesMapOnUnload = true;
  rig.tree(plane).order.reset();
  EXPECT_EQ(tickPlane(), NodeStatus::Failed);
  rig.tree(plane).order = std::make_shared<orders::LoadOrder>(plane, passenger);
  rig.rules.add<components::ParentLinkComponent>(passenger).parent = 12345;
  EXPECT_EQ(tickPlane(), NodeStatus::Failed) << "a passenger attached elsewhere is not picked up";
  EXPECT_EQ(linksOf(plane)->links.back().entity, state::NO_ENTITY);
}

} // namespace
