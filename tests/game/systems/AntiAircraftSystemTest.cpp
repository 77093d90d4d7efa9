// Reaction fire of anti-aircraft weapons at aircraft of the phasing side: which units defend, when a
// weapon fires, the roll, the report line, the destruction, and that a weapon fires once per aircraft.

#include "game/systems/AntiAircraftSystem.h"

#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/FacingComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/SelectableComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/EventReport.h"
#include "game/staticmodel/FormationLayout.h"
#include "tests/game/gamerules/CombatTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{

namespace ev = scripting::events;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Sides are compared by number alone: a unit placed with the value held in the counter's
// phasingSide counts as phasing, so a test can swap the roles of both sides by changing that one
// field.
constexpr uint32_t PHASING = 0;
constexpr uint32_t DEFENDING = 1;
constexpr uint32_t NO_ENTITY = 0xFFFFFFFF;

// A die whose next draw, taken mod 100, is the value.
gamerules::Die dieDrawing(uint32_t percent)
{
  // The predicate has to hold for some draw, so percent must stay in 0 to 99; a remainder of 100
  // or more never occurs. With 34, for example, the next draw modulo 100 is 34.
  return combattest::dieWhere([percent](gamerules::Die& die) { return die.next() % 100u == percent; });
}

// One record type serves both the muzzle flash and the fire event, so a single list keeps their
// relative order and a test can compare the whole sequence at once.
struct Shot
{
  int32_t event;
  uint32_t shooter;
  uint32_t target;
  std::string weapon;
  // Compares all four fields, which is what lets a vector of shots be checked against an expected
  // list with one EXPECT_EQ.
  bool operator==(const Shot& other) const = default;
};

// Drives the system purely through events and records what comes back. A test places guns and
// aircraft, calls scenarioLoaded to build the table of defences, then raises ChangeHexes through
// enter; the subscribers set up in the constructor collect the resulting shots, report lines and
// destructions. Guns have to be placed before the table is built, while aircraft may be added
// later. The system shares the store and the die with the fixture, so changes a test makes to
// either take effect on the next hex change.
class AntiAircraft : public combattest::CombatWorld
{
protected:
  AntiAircraft()
  {
    makeMap(10, 10);
    const uint32_t turnEntity = store.createEntity();
    // The system is told nothing directly about whose turn it is; it has to find the phasing side
    // in this component, so the entity must exist before any table is built.
    add<components::TurnCounterComponent>(turnEntity).phasingSide = PHASING;
    events.subscribeReports([this](const gamerules::EventReport& report)
                            { reports.insert(reports.end(), report.lines.begin(), report.lines.end()); });
    // The callback gets the base event, and the event number decides which derived type it is cast
    // to. The cast is unchecked, so each branch must name the type that is raised under that
    // number.
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          if (event->event == ev::StartMuzzleFlash)
          {
            const auto& flash = static_cast<const scripting::EventDataUUSIII&>(*event);
            shots.push_back({ev::StartMuzzleFlash, flash.arg0, flash.arg1, flash.arg2});
          }
          else if (event->event == ev::Fire)
          {
            const auto& fire = static_cast<const scripting::EventDataFire&>(*event);
            shots.push_back({ev::Fire, fire.attackerID, fire.defenderID, fire.weapon});
          }
          else if (event->event == ev::EntityDestroyed)
          {
            destroyed.push_back(static_cast<const scripting::EventDataUU&>(*event));
          }
        });
    // Effectiveness 35 makes draws 0 to 34 destroy and 35 to 99 miss. Range 2 lets a gun in column
    // 5 reach column 7 of the same row, but not column 8.
    flak = weapon("flak-88", "[]", R"("displayname": "88mm", "antiaircrafteffectiveness": 35,
                                       "antiaircraftrange": 2)");
  }

  // A gun of the defending side with the weapon, drawn with a model so that it fires from itself.
  uint32_t gun(int32_t hex, const staticmodel::RangedWeaponSpec* spec, uint32_t side = DEFENDING)
  {
    // A hex of -1 places the gun off the map. The side defaults to the defending one because a gun
    // of the phasing side gets no entry in the table.
    const uint32_t id = place(hex, side);
    arm(id, spec);
    add<components::ModelDrawComponent>(id);
    return id;
  }
  // An aircraft of the phasing side at the height above the hex, with a TankDefence and 4 hit points.
  uint32_t aircraft(int32_t hex, float height = 1.0f, uint32_t side = PHASING)
  {
    const uint32_t id = place(hex, side);
    // The position component comes from place, so the height can be set only afterwards; place
    // itself takes no height.
    rules.get<components::PositionComponent>(id, components::Position)->position.z = height;
    add<components::HitPointsComponent>(id).current = 4;
    add<components::TankDefenceComponent>(id);
    return id;
  }
  void name(uint32_t id, const std::string& text) { add<components::SelectableComponent>(id).name = text; }
  components::TurnCounterComponent& counter()
  {
    // Takes the first entry of the map without a check, which relies on the constructor having
    // created the one turn counter.
    return static_cast<components::TurnCounterComponent&>(
        *store.componentMap(components::TurnCounter).begin()->second);
  }
  const std::set<uint32_t>& firedAt(uint32_t carrier)
  {
    return rules.get<components::RangedWeaponComponent>(carrier, components::RangedWeapon)->at;
  }
  void enter(uint32_t id, int32_t hex)
  {
    // Only raises the event and leaves the position component as it is, so an aircraft can be
    // announced in a hex other than the one it was placed in. The old hex is given as -1.
    events.raise(scripting::EventDataUII(ev::ChangeHexes, id, -1, hex));
  }

  // Declared before the system because members are initialised in this order and the system is
  // built with the die. The draw of 99 misses with the 35 percent gun, so a test that sets no die
  // of its own keeps its aircraft alive.
  gamerules::Die die = dieDrawing(99);
  systems::AntiAircraftSystem system{events, store, entityInfo, positions, combatInfo, die};
  const staticmodel::RangedWeaponSpec* flak = nullptr;
  std::vector<std::string> reports;
  std::vector<Shot> shots;
  std::vector<scripting::EventDataUU> destroyed;
};

// The table maps each defending unit to the entity that carries its weapon, and these units cover
// the reasons for being left out of it.
TEST_F(AntiAircraft, DefencesAreTheWeaponCarriersOfUnitsNotPhasingOnTheMap)
{
  const auto* noEffect = weapon("rifle", "[]");
  // Has effectiveness but no range, where the rifle above has neither; both must be present for an
  // entry.
  const auto* noRange = weapon("pom-pom", "[]", R"("antiaircrafteffectiveness": 20)");
  const uint32_t listed = gun(at(1, 1), flak);
  const uint32_t phasingGun = gun(at(2, 1), flak, PHASING);
  gun(at(3, 1), noEffect);
  gun(at(4, 1), noRange);
  gun(-1, flak); // off the map
  // A unit with a turret part carrying the gun, and a second part carrying another: the later one
  // found is the unit's defence.
  const uint32_t tank = place(at(5, 5), DEFENDING);
  const uint32_t firstTurret = store.createEntity();
  const uint32_t secondTurret = store.createEntity();
  auto& links = add<components::ChildLinksComponent>(tank);
  for (uint32_t turret : {firstTurret, secondTurret})
  {
    components::ChildLink link;
    link.entity = turret;
    links.links.push_back(link);
    // The link is made in both directions, from the tank down to its turret and from the turret
    // back up to its parent.
    add<components::ParentLinkComponent>(turret).parent = tank;
    arm(turret, flak);
  }

  system.scenarioLoaded(*world);
  // A gun that carries its own weapon maps to itself. The tank maps to its second turret, since a
  // unit has one entry and the later turret replaces the earlier.
  EXPECT_EQ(system.defences(), (std::map<uint32_t, uint32_t>{{listed, listed}, {tank, secondTurret}}));

  // After an action the table is rebuilt for the side then phasing.
  counter().phasingSide = DEFENDING;
  events.raise(scripting::EventData(ev::ActionCompleted));
  // With the sides swapped, the gun that was left out before is now the only defender, and the
  // earlier entries are gone instead of being kept beside it.
  EXPECT_EQ(system.defences(), (std::map<uint32_t, uint32_t>{{phasingGun, phasingGun}}));

  system.gameClosed();
  EXPECT_THAT(system.defences(), IsEmpty());
}

TEST_F(AntiAircraft, AGunFiresOnceAtAnAircraftEnteringItsReach)
{
  const uint32_t flakGun = gun(at(5, 5), flak);
  const uint32_t plane = aircraft(at(8, 5));
  system.scenarioLoaded(*world);

  // Three hexes away: out of reach.
  enter(plane, at(8, 5));
  // From column 5 to column 8 is a distance of 3, one more than the range of 2.
  EXPECT_THAT(shots, IsEmpty());

  // The aircraft's position component still lies in column 8 here, so it is the hex named in the
  // event that brings it into reach.
  enter(plane, at(7, 5));
  EXPECT_EQ(shots, (std::vector<Shot>{{ev::StartMuzzleFlash, flakGun, plane, "flak-88"},
                                      {ev::Fire, flakGun, plane, "flak-88"}}));
  // The carrier remembers the aircraft it has fired at; this set is what holds back the second
  // shot below.
  EXPECT_THAT(firedAt(flakGun), ElementsAre(plane));
  EXPECT_THAT(reports,
              ElementsAre(std::to_string(flakGun) + " misses " + std::to_string(plane) + " with 88mm"));

  // Further hexes in reach draw no further shot.
  enter(plane, at(6, 5));
  enter(plane, at(5, 5));
  EXPECT_EQ(shots.size(), 2u);
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(AntiAircraft, OnlyAirborneArmouredAircraftOfThePhasingSideAreFiredAt)
{
  gun(at(5, 5), flak);
  struct Case
  {
    const char* what;
    float height;
    uint32_t side;
    bool tankDefence;
    bool spaceDefence;
    bool firedAt;
  };
  // The heights 0.5 and 0.49 pin the limit: 0.5 itself counts as airborne. Either kind of defence
  // component is enough, but one of them is required.
  const Case cases[] = {
      {"tank defence", 1.0f, PHASING, true, false, true},
      {"space defence", 1.0f, PHASING, false, true, true},
      {"just airborne", 0.5f, PHASING, true, false, true},
      {"too low", 0.49f, PHASING, true, false, false},
      {"not phasing", 1.0f, DEFENDING, true, false, false},
      {"no defence component", 1.0f, PHASING, false, false, false},
  };
  system.scenarioLoaded(*world);
  for (const Case& c : cases)
  {
    // Each case needs a new entity, because the gun fires once per aircraft and would ignore an id
    // it had already shot at.
    const uint32_t id = place(at(6, 5), c.side);
    rules.get<components::PositionComponent>(id, components::Position)->position.z = c.height;
    add<components::HitPointsComponent>(id).current = 4;
    if (c.tankDefence)
    {
      add<components::TankDefenceComponent>(id);
    }
    if (c.spaceDefence)
    {
      add<components::SpaceDefenceComponent>(id);
    }
    shots.clear();
    enter(id, at(6, 5));
    EXPECT_EQ(!shots.empty(), c.firedAt) << c.what;
  }
}

// Draws below the effectiveness destroy: with 35, the draws 0 and 34 do so and 35 is the first
// that misses.
TEST_F(AntiAircraft, EffectivenessIsThePercentageOfRollsThatDestroy)
{
  for (const auto& [percent, destroys] :
       std::vector<std::pair<uint32_t, bool>>{{0, true}, {34, true}, {35, false}})
  {
    die = dieDrawing(percent);
    const uint32_t flakGun = gun(at(5, 5), flak);
    const uint32_t plane = aircraft(at(6, 5), 1.5f);
    name(flakGun, "Flak battery");
    name(plane, "Bomber");
    // The table is built again in each round because the gun is a new entity each time.
    system.scenarioLoaded(*world);
    eventLog.hits.clear();
    destroyed.clear();
    reports.clear();

    enter(plane, at(6, 5));
    EXPECT_EQ(store.entityExists(plane), !destroys) << percent;
    EXPECT_THAT(reports, ElementsAre(destroys ? "Flak battery destroys Bomber with 88mm"
                                              : "Flak battery misses Bomber with 88mm"))
        << percent;
    if (destroys)
    {
      ASSERT_EQ(eventLog.hits.size(), 1u);
      const scripting::EventDataHit& hit = eventLog.hits[0];
      const engine::Vector2F centre = world->gridGeometry().hexCentre(at(6, 5));
      EXPECT_EQ(hit.entityThatCausedHit, flakGun);
      EXPECT_EQ(hit.hitEntity, plane);
      EXPECT_EQ(hit.weaponSpec, "");
      // The hit takes all 4 hit points the aircraft was given, so the loss is reported as its full
      // strength.
      EXPECT_EQ(hit.deltaStrength, -4);
      EXPECT_EQ(hit.primaryHitEvent, 1u);
      EXPECT_FLOAT_EQ(hit.hitx, centre.x);
      EXPECT_FLOAT_EQ(hit.hity, centre.y);
      // The aircraft flies at 1.5 and the hit is placed 0.001 above that, while x and y are those
      // of the hex centre.
      EXPECT_FLOAT_EQ(hit.hitz, 1.501f);
      // Destroyed with no one named as the destroyer: the hit carries the credit.
      ASSERT_EQ(destroyed.size(), 1u);
      EXPECT_EQ(destroyed[0].arg0, plane);
      EXPECT_EQ(destroyed[0].arg1, NO_ENTITY);
    }
    else
    {
      EXPECT_THAT(eventLog.hits, IsEmpty());
      EXPECT_EQ(rules.get<components::HitPointsComponent>(plane, components::HitPoints)->current, 4u);
    }
    store.destroyEntity(flakGun, systems::RemovalReason::Removed);
    // In the rounds with a destroying roll the aircraft is already gone, so this call meets an id
    // that no longer exists.
    store.destroyEntity(plane, systems::RemovalReason::Removed);
  }
}

TEST_F(AntiAircraft, TheReportNamesTheWeaponOnlyWhenItIsNotNamedLikeTheUnit)
{
  // The display name is what equals the unit's name; the weapon's own id, flak-battery, is spelled
  // differently and does not matter for the report.
  const auto* sameName = weapon("flak-battery", "[]", R"("displayname": "Flak battery",
    "antiaircrafteffectiveness": 35, "antiaircraftrange": 2)");
  const uint32_t flakGun = gun(at(5, 5), sameName);
  const uint32_t plane = aircraft(at(6, 5));
  name(flakGun, "Flak battery");
  name(plane, "Bomber");
  system.scenarioLoaded(*world);
  enter(plane, at(6, 5));
  EXPECT_THAT(reports, ElementsAre("Flak battery misses Bomber"));
}

TEST_F(AntiAircraft, AWeaponThatLostItsEffectAfterTheTableWasBuiltDoesNotFire)
{
  // A draw of 0 would destroy the aircraft if the gun fired, so its survival below shows that no
  // roll was applied.
  die = dieDrawing(0);
  const uint32_t flakGun = gun(at(5, 5), flak);
  const uint32_t plane = aircraft(at(6, 5));
  system.scenarioLoaded(*world);
  // A weapon without anti-aircraft effectiveness has no anti-aircraft range either.
  rules.get<components::RangedWeaponComponent>(flakGun, components::RangedWeapon)->links[0].spec =
      weapon("rifle", "[]", R"("antiaircraftrange": 2)");

  enter(plane, at(6, 5));
  EXPECT_THAT(shots, IsEmpty());
  EXPECT_TRUE(store.entityExists(plane));
  EXPECT_THAT(reports, IsEmpty());
  // A gun that holds its fire must not mark the aircraft either, or its one shot at it would be
  // used up.
  EXPECT_THAT(firedAt(flakGun), IsEmpty());
}

// Both guns have the aircraft in reach, and the first one's draw of 0 destroys it. The second must
// notice that the target is gone before it fires or marks it.
TEST_F(AntiAircraft, AShotDownAircraftDrawsNoFireFromTheNextGun)
{
  die = dieDrawing(0);
  const uint32_t first = gun(at(5, 5), flak);
  const uint32_t second = gun(at(5, 6), flak);
  const uint32_t plane = aircraft(at(6, 5));
  system.scenarioLoaded(*world);

  enter(plane, at(6, 5));
  EXPECT_FALSE(store.entityExists(plane));
  EXPECT_EQ(shots, (std::vector<Shot>{{ev::StartMuzzleFlash, first, plane, "flak-88"},
                                      {ev::Fire, first, plane, "flak-88"}}));
  EXPECT_EQ(reports.size(), 1u);
  EXPECT_THAT(firedAt(second), IsEmpty());
}

TEST_F(AntiAircraft, ATurretTurnsToTheAircraftAndTheUnitLeavesCover)
{
  const uint32_t tank = place(at(5, 5), DEFENDING);
  add<components::FacingComponent>(tank).direction = {1.0f, 0.0f};
  add<components::BuffComponent>(tank).addBuff(components::BuffType::GoneToGround, 1);
  const uint32_t turret = store.createEntity();
  // The turret starts at a right angle to the aircraft, and its redraw flag starts cleared, so
  // both values checked later must come from the shot.
  add<components::FacingComponent>(turret).direction = {0.0f, 1.0f};
  add<components::ModelDrawComponent>(turret).redraw = false;
  add<components::ParentLinkComponent>(turret).parent = tank;
  components::ChildLink link;
  link.entity = turret;
  add<components::ChildLinksComponent>(tank).links.push_back(link);
  arm(turret, flak);
  // The aircraft straight ahead of the tank, which faces east.
  const uint32_t plane = aircraft(at(7, 5));
  system.scenarioLoaded(*world);

  enter(plane, at(7, 5));
  // The link holds the turret's direction relative to the tank. The aircraft lies in direction (1,
  // 0) on the map, which is also the tank's facing, so the link must read (0, 1).
  const auto& turned = rules.get<components::ChildLinksComponent>(tank, components::ChildLinks)->links[0].f;
  // In the tank's own frame "ahead" is +y.
  EXPECT_NEAR(turned[0], 0.0f, 1e-6f);
  EXPECT_NEAR(turned[1], 1.0f, 1e-6f);
  const engine::Vector2F facing =
      rules.get<components::FacingComponent>(turret, components::Facing)->direction;
  // The turret's own facing component is in map directions, so the same turn shows here as (1, 0).
  EXPECT_NEAR(facing.x, 1.0f, 1e-6f);
  EXPECT_NEAR(facing.y, 0.0f, 1e-6f);
  EXPECT_TRUE(rules.get<components::ModelDrawComponent>(turret, components::ModelDraw)->redraw);
  // Index 1 is the fire event that follows the muzzle flash at index 0. The shooter is the turret,
  // although the tank is the unit in the table.
  EXPECT_EQ(shots[1], (Shot{ev::Fire, turret, plane, "flak-88"}));
  EXPECT_FALSE(rules.get<components::BuffComponent>(tank, components::Buff)
                   ->hasBuff(components::BuffType::GoneToGround));
}

TEST_F(AntiAircraft, AUnitDrawnAsFiguresFiresFromItsShootingFigures)
{
  const uint32_t battery = place(at(5, 5), DEFENDING);
  arm(battery, flak);
  std::vector<staticmodel::FormationFigure> figures;
  // The first and last figures have the first flag set and the second clear, the middle one the
  // reverse; the expected shots come from the first and last.
  figures.emplace_back(engine::Vector3F(0.0f, 0.0f, 0.0f), true, false, 1.5707964f);
  figures.emplace_back(engine::Vector3F(0.1f, 0.0f, 0.0f), false, true, 1.5707964f);
  figures.emplace_back(engine::Vector3F(0.2f, 0.0f, 0.0f), true, false, 1.5707964f);
  const staticmodel::FormationLayout layout(std::move(figures), "battery", "gunner", false);
  auto& links = add<components::ChildLinksComponent>(battery);
  // The component keeps a plain pointer, so the layout has to stay alive for as long as the system
  // may read it.
  links.formationLayout = &layout;
  std::vector<uint32_t> crew;
  for (int i = 0; i < 3; ++i)
  {
    crew.push_back(store.createEntity());
    components::ChildLink link;
    link.entity = crew.back();
    // Children and figures are matched by index: crew[i] stands for figures[i], so the links must
    // be added in the order of the layout.
    links.links.push_back(link);
  }
  const uint32_t plane = aircraft(at(6, 5));
  system.scenarioLoaded(*world);

  enter(plane, at(6, 5));
  // Each shooting figure gives its flash and its fire before the next one starts, and the battery
  // itself does not appear as a shooter.
  EXPECT_EQ(shots, (std::vector<Shot>{{ev::StartMuzzleFlash, crew[0], plane, "flak-88"},
                                      {ev::Fire, crew[0], plane, "flak-88"},
                                      {ev::StartMuzzleFlash, crew[2], plane, "flak-88"},
                                      {ev::Fire, crew[2], plane, "flak-88"}}));
}

} // namespace
