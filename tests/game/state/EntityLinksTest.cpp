// The check of the links between entities that a start, a load and a save hold to: a battle laid out
// as the ridge is (a battalion with its joined general, a battery with its guns, a wagon with the
// grenadiers aboard, a free general) passes, and each damage a hand-edited save can do to its links is
// refused naming the unit and why.

#include "StateTestSupport.h"

#include "game/components/AllegianceComponent.h"
#include "game/components/Blueprint.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/QualityComponent.h"
#include "game/state/EntityLinks.h"

#include <string>
#include <vector>

namespace statetest
{
namespace entitylinks
{
namespace
{

using namespace components;

// Stands for "no entity" in a slot, in a parent link and in a leader field alike, and is also the
// answer expected from holdingParent for a unit that nobody holds.
constexpr uint32_t kNone = 0xFFFFFFFF;
constexpr uint32_t kFrench = 0;
constexpr uint32_t kBritish = 1;

// French: line 10 (a place for a leader, free), general 13, wagon 14 carrying grenadiers 15.
// British: line 20 with general 23 joined, dragoons 21, battery 22 with guns 40 and 41, general 24 free.
constexpr uint32_t kFrenchLine = 10;
constexpr uint32_t kFrenchGeneral = 13;
constexpr uint32_t kWagon = 14;
constexpr uint32_t kGrenadiers = 15;
constexpr uint32_t kBritishLine = 20;
constexpr uint32_t kDragoons = 21;
constexpr uint32_t kBattery = 22;
constexpr uint32_t kBritishGeneral = 23;
constexpr uint32_t kOtherGeneral = 24;

// The last field sets the two kinds of slot apart: false here for a place that a leader or
// passenger can take, true in figureSlot for a unit's own gun. Called without an id it gives a
// place that is still free.
ChildLink joinerSlot(uint32_t entity = kNone)
{
  return ChildLink{entity, -1, {0.0f, 1.0f}, false};
}
ChildLink figureSlot(uint32_t entity)
{
  return ChildLink{entity, -1, {0.0f, 1.0f}, true};
}

// The damages in the table below are plain functions outside the class, so the store and the
// helpers have to be public for them to reach.
class LinkedBattle : public StoreTest
{
public:
  using StoreTest::store;

  LinkedBattle()
  {
    // The battery's make-up: two guns and no place for a leader.
    auto made = std::make_unique<ChildLinksComponent>();
    // Both slots are figure slots, so this make-up has nowhere for a leader. The live links of
    // battery 22 can be given a joiner slot later, but the blueprint still says there is none, and
    // two of the damages depend on that difference.
    made->links = {figureSlot(kNone), figureSlot(kNone)};
    Blueprint::ComponentMap parts;
    parts.emplace(ChildLinks, std::move(made));
    batteryBlueprint = std::make_unique<Blueprint>(
        std::move(parts), nullptr, Blueprint::ChildMap{{0, "gun"}, {1, "gun"}}, "br-foot-battery", 1);

    unit(kFrenchLine, kFrench);
    links(kFrenchLine).links = {joinerSlot()};
    leader(kFrenchGeneral, kFrench);
    unit(kWagon, kFrench);
    links(kWagon).links = {joinerSlot(kGrenadiers), joinerSlot()};
    links(kWagon).transport = true;
    unit(kGrenadiers, kFrench);
    // A link is written at both ends, the slot in the carrier and the parent in the carried unit.
    // Setting just one of them is a damage of its own further down.
    parent(kGrenadiers, kWagon);

    unit(kBritishLine, kBritish);
    links(kBritishLine).links = {joinerSlot(kBritishGeneral)};
    // A joined general takes three entries that must agree: the battalion's slot, the battalion's
    // leader field and his own parent link.
    links(kBritishLine).leader = kBritishGeneral;
    leader(kBritishGeneral, kBritish);
    parent(kBritishGeneral, kBritishLine);
    unit(kDragoons, kBritish);
    links(kDragoons).links = {joinerSlot()};
    unit(kBattery, kBritish);
    // Has to follow unit(), which makes the battery's record: setBlueprint stores nothing for an
    // id without one.
    store.setBlueprint(kBattery, batteryBlueprint.get());
    links(kBattery).links = {figureSlot(40), figureSlot(41)};
    // The guns get a parent link and nothing else, neither a side nor a quality, and the undamaged
    // battle has to pass with them like that.
    for (uint32_t gun : {40u, 41u})
    {
      parent(gun, kBattery);
    }
    leader(kOtherGeneral, kBritish);
    // Unjoined earlier: linked to nobody.
    parent(kOtherGeneral, kNone);
  }

  // No createEntity is needed first, since adding a component to an unknown id makes its record.
  void unit(uint32_t id, uint32_t side)
  {
    auto allegiance = std::make_unique<AllegianceComponent>();
    allegiance->side = side;
    store.addComponent(std::move(allegiance), id);
  }
  void leader(uint32_t id, uint32_t side)
  {
    unit(id, side);
    auto quality = std::make_unique<QualityComponent>();
    quality->leader = true;
    store.addComponent(std::move(quality), id);
  }
  // Makes an empty component on first use, so a call whose result is ignored still changes the
  // entity: it then has links with no slots.
  ChildLinksComponent& links(uint32_t id)
  {
    if (store.getComponent(id, ChildLinks) == nullptr)
    {
      add<ChildLinksComponent>(id);
    }
    return *static_cast<ChildLinksComponent*>(store.getComponent(id, ChildLinks));
  }
  // Writes the child's end only. The slots and leader field of the carrier stay as they were,
  // which lets a damage make the two ends disagree.
  void parent(uint32_t id, uint32_t parentId)
  {
    if (store.getComponent(id, ParentLink) == nullptr)
    {
      add<ParentLinkComponent>(id);
    }
    static_cast<ParentLinkComponent*>(store.getComponent(id, ParentLink))->parent = parentId;
  }
  // The British general taken out of his battalion, as an Unjoin leaves them.
  void unjoinBritishGeneral()
  {
    // Damages that move general 23 elsewhere call this first. With his old slot left filled,
    // battalion 20 would hold a unit that names another parent, which is refused for a different
    // reason than the one under test.
    links(kBritishLine).links = {joinerSlot()};
    links(kBritishLine).leader = kNone;
    parent(kBritishGeneral, kNone);
  }

  // The store hands back the same pointer it was given, so the fixture owns the blueprint and
  // keeps it alive while a test reads the links.
  std::unique_ptr<Blueprint> batteryBlueprint;
};

TEST_F(LinkedBattle, TheRidgeAsTheGameLaysItOutHoldsAndCarriedUnitsAreHeld)
{
  EXPECT_EQ(state::firstBrokenLink(store), std::nullopt);
  EXPECT_EQ(state::holdingParent(store, kBritishGeneral), kBritishLine);
  EXPECT_EQ(state::holdingParent(store, kGrenadiers), kWagon);
  EXPECT_EQ(state::holdingParent(store, 40), kBattery);
  EXPECT_EQ(state::holdingParent(store, kOtherGeneral), kNone) << "a freed general is free";
  // General 13 has no parent component at all, while general 24 above has one that names nobody.
  // Both must read as free.
  EXPECT_EQ(state::holdingParent(store, kFrenchGeneral), kNone);

  // The French general joined to his own line, as a Join leaves them, holds too.
  links(kFrenchLine).links = {joinerSlot(kFrenchGeneral)};
  links(kFrenchLine).leader = kFrenchGeneral;
  parent(kFrenchGeneral, kFrenchLine);
  EXPECT_EQ(state::firstBrokenLink(store), std::nullopt);
  EXPECT_EQ(state::holdingParent(store, kFrenchGeneral), kFrenchLine);
}

// One damage to the links, the unit refused and why, and which unit a reader of the links then sees
// holding the damaged unit (NO_ENTITY: none).
struct DamagedLink
{
  const char* name;
  void (*damage)(LinkedBattle&);
  // The unit the refusal names, which is not always the one whose data was changed: when a slot's
  // occupant does not name the carrier back, the carrier is reported.
  uint32_t entity;
  const char* why;
  // Asked for the entity above, not for the general involved. With battalion 20 reported the
  // answer is none, because 20 itself has no carrier.
  uint32_t holder;
};

const DamagedLink kDamagedLinks[] = {
    {"GeneralWhoseParentDoesNotExist", [](LinkedBattle& t) { t.parent(kFrenchGeneral, 99); }, kFrenchGeneral,
     "unit 13 names entity 99 as its parent, which does not exist", kNone},
    {"GeneralWhoIsHisOwnParent", [](LinkedBattle& t) { t.parent(kFrenchGeneral, kFrenchGeneral); },
     kFrenchGeneral, "unit 13 names itself as its parent", kNone},
    {"GeneralInACycleWithHisBattalion",
     [](LinkedBattle& t)
     {
       // Gives general 23 links without any slot, so he does not hold battalion 20 either. The
       // expected text shows that the cycle is reported ahead of the missing slot.
       t.links(kBritishGeneral);
       t.parent(kBritishLine, kBritishGeneral);
     },
     kBritishLine, "unit 20 names entity 23 as its parent, which unit 20 itself carries", kNone},
    {"FrenchGeneralJoinedToABritishBattalion",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       t.links(kBritishLine).links = {joinerSlot(kFrenchGeneral)};
       t.links(kBritishLine).leader = kFrenchGeneral;
       // All three entries agree here and only the sides differ, 0 against 1. holdingParent does
       // not judge sides, so it still answers 20.
       t.parent(kFrenchGeneral, kBritishLine);
     },
     kFrenchGeneral, "unit 13 of side 0 is held by entity 20 of side 1", kBritishLine},
    {"GeneralJoinedToABatteryInNoneOfItsSlots",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       // The leader field and the parent link agree but no slot has him. A slot is what makes a
       // unit held, hence the holder of none.
       t.links(kBattery).leader = kBritishGeneral;
       t.parent(kBritishGeneral, kBattery);
     },
     kBritishGeneral, "unit 23 names entity 22 as its parent, which does not hold it", kNone},
    {"GeneralJoinedToABatteryInASlotAddedBesideItsGuns",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       // The live links now have three slots, the last fit for a leader, yet he is refused: the
       // two slots of the blueprint decide, not the live ones.
       t.links(kBattery).links.push_back(joinerSlot(kBritishGeneral));
       t.links(kBattery).leader = kBritishGeneral;
       t.parent(kBritishGeneral, kBattery);
     },
     kBritishGeneral, "leader 23 is held by entity 22, which has no place for a leader", kBattery},
    {"GeneralJoinedToABatteryInAGunsPlace",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       // Gun 41 loses its slot but still names the battery as its parent. The first finding must
       // be general 23 all the same.
       t.links(kBattery).links[1] = figureSlot(kBritishGeneral);
       t.links(kBattery).leader = kBritishGeneral;
       t.parent(kBritishGeneral, kBattery);
     },
     kBritishGeneral, "leader 23 is held by entity 22, which has no place for a leader", kBattery},
    {"TwoGeneralsInOneBattalionsLinks",
     [](LinkedBattle& t)
     {
       // Both generals are slotted and both name battalion 20, whose leader field stays at 23, so
       // 24 is the one too many.
       t.links(kBritishLine).links = {joinerSlot(kBritishGeneral), joinerSlot(kOtherGeneral)};
       t.parent(kOtherGeneral, kBritishLine);
     },
     kOtherGeneral, "leader 24 is held by entity 20, whose leader is unit 23", kBritishLine},
    {"GeneralInABattalionThatNamesNoLeader", [](LinkedBattle& t) { t.links(kBritishLine).leader = kNone; },
     kBritishGeneral, "leader 23 is held by entity 20, which names no leader", kBritishLine},
    {"SlotsGeneralWhoNamesNobodyBack", [](LinkedBattle& t) { t.parent(kBritishGeneral, kNone); },
     kBritishLine, "entity 20 holds unit 23, which does not name it as its parent", kNone},
    {"SlotsGrenadiersWithoutALinkBack",
     [](LinkedBattle& t) { t.store.removeComponent(kGrenadiers, ParentLink); }, kWagon,
     "entity 14 holds unit 15, which does not name it as its parent", kNone},
    {"SlotsGeneralWhoNamesAnotherUnit",
     [](LinkedBattle& t)
     {
       // His parent link still names battalion 20, so 20 stays in order and the dragoons are
       // reported.
       t.links(kDragoons).links = {joinerSlot(kBritishGeneral)};
       t.links(kDragoons).leader = kBritishGeneral;
     },
     kDragoons, "entity 21 holds unit 23, which does not name it as its parent", kNone},
    {"GrenadiersHeldInTwoOfTheWagonsSlots",
     [](LinkedBattle& t) {
       t.links(kWagon).links = {joinerSlot(kGrenadiers), joinerSlot(kGrenadiers)};
     },
     kGrenadiers, "unit 15 is held in 2 slots of entity 14", kWagon},
    {"BattalionWhoseLeaderIsTheDragoons",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       // Unit 21 exists but has no leader quality and sits in no slot of 20. The next case names
       // 99, which does not exist, and expects the same wording.
       t.links(kBritishLine).leader = kDragoons;
     },
     kBritishLine, "entity 20 names unit 21 as its leader, which is not a leader joined to it", kNone},
    {"BattalionWhoseLeaderDoesNotExist",
     [](LinkedBattle& t)
     {
       t.unjoinBritishGeneral();
       t.links(kBritishLine).leader = 99;
     },
     kBritishLine, "entity 20 names unit 99 as its leader, which is not a leader joined to it", kNone},
};

class DamagedLinks : public LinkedBattle, public ::testing::WithParamInterface<DamagedLink>
{
};

TEST_P(DamagedLinks, AreRefusedNamingTheUnitAndWhy)
{
  const DamagedLink& c = GetParam();
  // GoogleTest builds a new fixture for each entry, so every damage starts from the whole battle
  // and none adds to another.
  c.damage(*this);
  const auto broken = state::firstBrokenLink(store);
  // Must stop the test when nothing was refused, as the lines below read through the optional.
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->entity, c.entity);
  EXPECT_EQ(broken->why, c.why);
  EXPECT_EQ(state::holdingParent(store, c.entity), c.holder);
}

// GoogleTest needs these names to be unique and made of letters, digits and underscores, so a new
// entry's name has to keep to that.
INSTANTIATE_TEST_SUITE_P(EntityLinks, DamagedLinks, ::testing::ValuesIn(kDamagedLinks),
                         [](const ::testing::TestParamInfo<DamagedLink>& info)
                         { return std::string(info.param.name); });

} // namespace
} // namespace entitylinks
} // namespace statetest
