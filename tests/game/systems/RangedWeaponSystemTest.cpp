/*
 * Checks how queued fire requests become projectiles: how many leave and when, from which point,
 * with what velocity, and what firing does to ammunition, events and the acting set.
 * RangedWeaponRig supplies the ball blueprint, weapons, models and a battery of linked entities. A
 * test pushes requests with request() and calls step(), which lets the ranged weapon system work
 * through the queue. Shots of a staggered volley wait inside the system and leave in later steps.
 * Fire events collect in fires, while the projectiles are read back from the store.
 */
#include "game/systems/RangedWeaponSystem.h"

#include "game/art/FrameAnimation.h"
#include "game/art/ModelResource.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/AirSupportComponent.h"
#include "game/components/BuffComponent.h"
#include "game/components/ChildLinksComponent.h"
#include "game/components/InventoryComponent.h"
#include "game/components/ModelDrawComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/ModelSpec.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// What a test needs from a Fire event, copied out so that it can be compared after the event is
// gone. defender is NO_ENTITY for an attack on a hex.
struct FireSeen
{
  uint32_t attacker;
  uint32_t defender;
  uint32_t muzzle;
  std::string weapon;
  bool operator==(const FireSeen& other) const = default;
};

// Builds on the turn rig, whose request queue the system under test consumes. Weapons, model specs
// and resources are owned here, and tests handle plain pointers to them.
class RangedWeaponRig : public turntest::TurnRig
{
public:
  RangedWeaponRig() : TurnRig("")
  {
    // The statics are created with the first rig and live until the program ends, so they outlast
    // each rig that registers them. The weapon manager comes first because the projectile factory
    // is constructed with it.
    static staticmodel::WeaponSpecManager projectileWeapons;
    static components::PositionComponentFactory position;
    static components::ProjectileComponentFactory projectile{projectileWeapons};
    rules.entityFactory.addFactory(position);
    rules.entityFactory.addFactory(projectile);
    // The factories are registered before this text, whose pos and proj parts are their concern.
    // The name ball is what gun() gives as the projectile unless told otherwise.
    blueprint("ball", R"("pos": [0, 0, 0], "proj": {"f": "ball"})");
    turnEntity(0, 1);
    ranged.scenarioLoaded(*rules.world);
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The cast below is valid for Fire events alone, so the id has to be checked first.
          if (event->event == scripting::events::Fire)
          {
            const auto& fire = static_cast<const scripting::EventDataFire&>(*event);
            fires.push_back({fire.attackerID, fire.defenderID, fire.muzzleIndex, fire.weapon});
          }
        });
  }

  // A weapon with one attack entry (reaching 6 hexes) and the given members, firing the projectile.
  const staticmodel::RangedWeaponSpec* gun(const std::string& name, const std::string& members,
                                           const std::string& projectile = "ball")
  {
    // members is raw JSON appended after a comma, so "guided": true becomes one more key of the
    // weapon. The projectile argument lets a test name a blueprint that does not exist.
    rapidjson::Document document;
    const std::string text =
        R"({"projectile": ")" + projectile +
        R"(", "attacks": [{"formation": 0, "byrange": [0.5, 0.5, 0.5, 0.5, 0.5, 0.5]}])" +
        (members.empty() ? "" : ", " + members) + "}";
    document.Parse(text.c_str());
    // Reports a typing mistake in members here, with the whole text, rather than as a puzzling
    // failure later in the test.
    EXPECT_FALSE(document.HasParseError()) << text;
    specs.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return specs.back().get();
  }

  // A model with two muzzle points, staggering its shots or not.
  art::ModelResource* model(bool staggered)
  {
    rapidjson::Document document;
    const std::string text = std::string(R"({"basetexturename": "gun", "muzzles": [[0, 1, 0.5], [1, 0, 0]],
      "delay-multi-muzzle-firings": )") +
                             (staggered ? "true" : "false") + "}";
    document.Parse(text.c_str());
    // The resource is constructed from the spec just stored, so the spec has to be pushed first.
    // Both vectors hold owning pointers, which keeps the objects in place as more models are
    // added.
    modelSpecs.push_back(std::make_unique<staticmodel::ModelSpec>(document, "gun", artInfo));
    resources.push_back(std::make_unique<art::ModelResource>(*modelSpecs.back(), artInfo, frameSets));
    return resources.back().get();
  }
  void draw(uint32_t id, art::ModelResource* resource)
  {
    rules.add<components::ModelDrawComponent>(id).modelResource = resource;
  }

  // A unit whose formation has two firing figures and a turret that carries the weapon (muzzles 0
  // and 1) drawn with the model.
  struct Battery
  {
    // The unit is the attacker named on the projectiles, while the turret holds the weapon and is
    // the one named in Fire events.
    uint32_t unit;
    uint32_t figures[2];
    uint32_t turret;
  };
  Battery battery(const staticmodel::RangedWeaponSpec* weapon, art::ModelResource* turretModel,
                  int32_t hex = 0)
  {
    Battery b{};
    b.unit = unit(hex, 1);
    for (uint32_t& figure : b.figures)
    {
      figure = rules.entityInHex(hex);
      // Facing along +x gives the muzzle offsets a known direction, on which the position checks
      // of the volley test rest.
      rules.add<components::FacingComponent>(figure).direction = engine::Vector2F(1.0f, 0.0f);
    }
    b.turret = rules.entityInHex(hex);
    draw(b.turret, turretModel);
    // Two muzzles and two firing figures make a volley of 2 x 2 = 4 shots.
    arm(b.turret, weapon).muzzles = {0, 1};
    auto& links = rules.add<components::ChildLinksComponent>(b.unit);
    // Points at the rig's own layout, which has two entries for the two figures. The figures are
    // linked first and the turret last, so the figures share their indices with those entries.
    links.formationLayout = &layout;
    for (const uint32_t member : {b.figures[0], b.figures[1], b.turret})
    {
      links.links.push_back(components::ChildLink{member, -1, {0.0f, 1.0f}, true});
    }
    return b;
  }
  uint32_t target(int32_t hex) { return unit(hex, 2); }

  void request(uint32_t shooter, uint32_t firing, int32_t index, uint32_t target,
               const staticmodel::RangedWeaponSpec* weapon, int32_t hex = -1)
  {
    // Fails if the queue refuses the request. ASSERT macros need a function that returns void, and
    // they leave only this helper, not the test that called it.
    ASSERT_TRUE(system.fireRequests().push({shooter, firing, index, target, hex, weapon}));
  }
  void step() { ranged.update(false, systems::STEP_LENGTH); }
  // Lists projectiles in the order of the component map. Tests take the front as the oldest and
  // the back as the newest, so they count on ascending ids.
  std::vector<uint32_t> projectiles() const
  {
    std::vector<uint32_t> ids;
    for (const auto& [id, component] : rules.store.componentMap(components::Projectile))
    {
      ids.push_back(id);
    }
    return ids;
  }
  const components::ProjectileComponent& projectileOf(uint32_t id) const
  {
    return *rules.get<components::ProjectileComponent>(id, components::Projectile);
  }
  const components::MoveComponent& moveOf(uint32_t id) const
  {
    return *rules.get<components::MoveComponent>(id, components::Move);
  }
  // Refers to the live component, so tests that need the value later copy it into a Vector3F of
  // their own.
  const engine::Vector3F& positionOf(uint32_t id) const
  {
    return rules.get<components::PositionComponent>(id, components::Position)->position;
  }
  bool fired(uint32_t id, std::size_t entry = 0) const
  {
    return rules.get<components::RangedWeaponComponent>(id, components::RangedWeapon)->links.at(entry).fired;
  }

  art::ArtInfo artInfo;
  art::FrameAnimationManager frameSets{artInfo};
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> specs;
  // Declared before resources, so the model specs are destroyed after the resources built from
  // them.
  std::vector<std::unique_ptr<staticmodel::ModelSpec>> modelSpecs;
  std::vector<std::unique_ptr<art::ModelResource>> resources;
  staticmodel::FormationLayout layout{{staticmodel::FormationFigure({0, 0, 0}, true, false, 1.57f),
                                       staticmodel::FormationFigure({0, 0, 0}, true, false, 1.57f)},
                                      "pair",
                                      "pair",
                                      false};
  // Takes the base rig's system, whose fireRequests() queue request() fills, so both have to be
  // the same object.
  systems::RangedWeaponSystem ranged{rules.store, blueprints, *rules.mod, system, events};
  std::vector<FireSeen> fires;
};

class RangedWeaponSystemTest : public ::testing::Test, public RangedWeaponRig
{
};

TEST_F(RangedWeaponSystemTest, StaggeredVolleyOfTwoMuzzlesAndTwoFiguresReleasesShotsSixStepsApart)
{
  const auto* cannon = gun("cannon", R"("maxammolevel": 5)");
  const Battery b = battery(cannon, model(true));
  // Three rounds to start with. Four projectiles will leave, so a charge per projectile would be
  // easy to tell from a charge per volley.
  rules.add<components::InventoryComponent>(b.unit).counts["cannon"] = 3;
  const uint32_t enemy = target(rules.at(3, 0));
  request(b.unit, b.turret, 0, enemy, cannon);

  step();

  ASSERT_EQ(projectiles().size(), 1u);
  const uint32_t first = projectiles()[0];
  // The first shot of a volley is the one that counts. Those after it are marked secondary, and
  // the projectile system removes such shots without any effect.
  EXPECT_FALSE(projectileOf(first).secondary);
  EXPECT_EQ(projectileOf(first).attacker, b.unit);
  EXPECT_EQ(projectileOf(first).innerAttacker, b.turret);
  EXPECT_EQ(projectileOf(first).target, enemy);
  // The weapon comes from the request; the blueprint names none.
  EXPECT_EQ(projectileOf(first).spec, cannon);
  EXPECT_EQ(counter().actingEntities, std::set<uint32_t>{first});
  EXPECT_EQ(rules.get<components::InventoryComponent>(b.unit, components::Inventory)->counts["cannon"], 2);
  EXPECT_TRUE(fired(b.turret));
  EXPECT_EQ(fires, (std::vector<FireSeen>{{b.turret, enemy, 0, "cannon"}}));
  EXPECT_EQ(system.fireRequests().count, 0u);

  std::vector<std::size_t> countsBySteps;
  for (int s = 1; s <= 18; ++s)
  {
    step();
    countsBySteps.push_back(projectiles().size());
  }
  for (int s = 1; s <= 18; ++s)
  {
    // Integer division gives the schedule: after 5 more steps 5 / 6 = 0, so one projectile; after
    // 6 there are two, after 12 three and after 18 all four.
    const std::size_t expected = 1u + static_cast<std::size_t>(s / 6);
    EXPECT_EQ(countsBySteps[static_cast<std::size_t>(s - 1)], expected) << "step " << s;
  }
  // Both figures fire muzzle 0 before either fires muzzle 1. In a staggered volley Fire is raised
  // for each shot, which gives 0, 0, 1, 1.
  EXPECT_EQ(fires, (std::vector<FireSeen>{{b.turret, enemy, 0, "cannon"},
                                          {b.turret, enemy, 0, "cannon"},
                                          {b.turret, enemy, 1, "cannon"},
                                          {b.turret, enemy, 1, "cannon"}}));
  for (const uint32_t id : projectiles())
  {
    EXPECT_EQ(projectileOf(id).secondary, id != first) << id;
  }
  // If later shots joined the set, the action would have to wait for projectiles that have no
  // effect.
  EXPECT_EQ(counter().actingEntities, std::set<uint32_t>{first})
      << "only the first shot keeps the action running";
  EXPECT_EQ(rules.get<components::InventoryComponent>(b.unit, components::Inventory)->counts["cannon"], 2)
      << "a volley uses one round";
  EXPECT_TRUE(ranged.delayedShots().empty());
}

TEST_F(RangedWeaponSystemTest, VolleyOfAModelThatDoesNotStaggerLeavesAtOnceAndRaisesFirePerMuzzle)
{
  const auto* cannon = gun("cannon", "");
  const Battery b = battery(cannon, model(false));
  const uint32_t enemy = target(rules.at(3, 0));
  request(b.unit, b.turret, 0, enemy, cannon);

  step();

  const std::vector<uint32_t> shots = projectiles();
  // The same four shots as in the staggered volley, but with nothing held back for later steps.
  ASSERT_EQ(shots.size(), 4u);
  // Here Fire is raised once per muzzle, so four projectiles go with two events.
  EXPECT_EQ(fires, (std::vector<FireSeen>{{b.turret, enemy, 0, "cannon"}, {b.turret, enemy, 1, "cannon"}}));
  EXPECT_TRUE(ranged.delayedShots().empty());
  // Muzzle 0 (0, 1, 0.5) on a figure facing +x lies 1 to its right and 0.5 up; muzzle 1 (1, 0, 0) ahead.
  const engine::Vector3F figure = positionOf(b.figures[0]);
  const engine::Vector3F muzzle0 = positionOf(shots[0]);
  // In world axes (0, 1, 0.5) becomes +1 in x and +0.5 in z: the second number runs along the
  // figure's direction (1, 0) and the third is height.
  EXPECT_NEAR(muzzle0.x, figure.x + 1.0f, 1e-5);
  EXPECT_NEAR(muzzle0.y, figure.y, 1e-5);
  EXPECT_NEAR(muzzle0.z, figure.z + 0.5f, 1e-5);
  // Shots are ordered by muzzle and then by figure: 0 and 1 come from muzzle 0, so index 2 is
  // muzzle 1 on the first figure.
  const engine::Vector3F muzzle1 = positionOf(shots[2]);
  EXPECT_NEAR(muzzle1.x, figure.x, 1e-5);
  // The first number of the muzzle point runs across the facing, so (1, 0, 0) becomes -1 in y.
  EXPECT_NEAR(muzzle1.y, figure.y - 1.0f, 1e-5);
}

TEST_F(RangedWeaponSystemTest, BadRequestsAreSkippedWithAWarningAndTheRestOfTheQueueIsFired)
{
  const auto* musket = gun("musket", "");
  const uint32_t shooter = unit(0, 1);
  arm(shooter, musket).muzzles = {0};
  const uint32_t unarmed = unit(1, 1);
  const uint32_t enemy = target(rules.at(3, 0));
  // The shooter has a single weapon entry, index 0. The rows try a unit with no weapon, an index
  // below the range, one just past its end and one far beyond.
  struct Case
  {
    uint32_t firing;
    int32_t index;
    const char* line;
  };
  for (const Case& c : {Case{unarmed, 0, "RangedWeaponSystem: No ranged weapon component on"},
                        Case{shooter, -1, "RangedWeaponSystem: No weapon entry -1"},
                        Case{shooter, 1, "RangedWeaponSystem: No weapon entry 1"},
                        Case{shooter, 127, "RangedWeaponSystem: No weapon entry 127"}})
  {
    testsupport::LogLines log;
    fires.clear();
    // The shooter is shared by all rows, so its flag is lowered here; otherwise the result of an
    // earlier row would pass for success in this one.
    rules.get<components::RangedWeaponComponent>(shooter, components::RangedWeapon)->links[0].fired = false;
    // The bad request goes in first on purpose: the good one behind it is reached only if the
    // system carries on after the warning.
    request(c.firing, c.firing, c.index, enemy, musket);
    request(shooter, shooter, 0, enemy, musket);

    step();

    EXPECT_TRUE(log.warned(c.line)) << c.line;
    EXPECT_TRUE(fired(shooter)) << "the good request after the bad one still fires: " << c.line;
    EXPECT_EQ(system.fireRequests().count, 0u);
  }
}

TEST_F(RangedWeaponSystemTest, UnknownProjectileBlueprintDropsTheWholeQueue)
{
  // This weapon asks for a blueprint called nothing, which was never defined.
  const auto* lost = gun("lost", "", "nothing");
  const auto* musket = gun("musket", "");
  const uint32_t first = unit(0, 1);
  arm(first, lost).muzzles = {0};
  const uint32_t second = unit(1, 1);
  arm(second, musket).muzzles = {0};
  const uint32_t enemy = target(rules.at(3, 0));
  testsupport::LogLines log;
  request(first, first, 0, enemy, lost);
  request(second, second, 0, enemy, musket);

  step();

  EXPECT_TRUE(log.warned("RangedWeaponSystem: No blueprint 'nothing'"));
  EXPECT_TRUE(projectiles().empty());
  // The second request would be valid by itself, yet it is not fired. A missing blueprint ends the
  // handling of the queue, unlike a bad weapon entry, which costs just its own request.
  EXPECT_FALSE(fired(second));
  // The requests are discarded, not kept, so the next step will not try them again.
  EXPECT_EQ(system.fireRequests().count, 0u);
}

TEST_F(RangedWeaponSystemTest, LastRoundRaisesAmmoStatusChangeOnce)
{
  const auto* cannon = gun("cannon", R"("maxammolevel": 4)");
  // This local hides the rig's gun() function from here on, which is why the weapon is built on
  // the line before.
  const uint32_t gun = unit(0, 1);
  draw(gun, model(false));
  arm(gun, cannon).muzzles = {0};
  auto& inventory = rules.add<components::InventoryComponent>(gun);
  inventory.counts["cannon"] = 2;
  const uint32_t enemy = target(rules.at(3, 0));

  // The expected numbers are running totals. The first shot takes the store from 2 to 1 and raises
  // nothing, the second takes it to 0 and raises the event, and the third finds it empty and adds
  // no further one.
  for (int expectedEvents : {0, 1, 1})
  {
    rules.get<components::RangedWeaponComponent>(gun, components::RangedWeapon)->links[0].fired = false;
    request(gun, gun, 0, enemy, cannon);
    step();
    EXPECT_EQ(count(scripting::events::AmmoStatusChange), expectedEvents);
  }
  EXPECT_EQ(inventory.counts["cannon"], 0) << "an empty store stays empty";
}

TEST_F(RangedWeaponSystemTest, ProjectilesFlyStraightFallFromTheCarrierOrFollowABallisticArc)
{
  const float scale = rules.mod->physicsGroundScale();
  // Velocities are held in map units, so gravity and the weapons' speeds are divided by the ground
  // scale before they are compared.
  const float g = rules.mod->accelerationDueToGravity() / scale;
  const uint32_t enemy = target(rules.at(4, 0));
  const engine::Vector3F aim = positionOf(enemy);

  // Fires one weapon from a new shooter at the given height and returns the shooter with its
  // projectile. Earlier projectiles stay in the store, so the check is that their number grows by
  // one, and the newest is taken from the back.
  const auto fireOnce = [&](const staticmodel::RangedWeaponSpec* spec, float height)
  {
    const uint32_t shooter = unit(0, 1);
    rules.get<components::PositionComponent>(shooter, components::Position)->position.z = height;
    arm(shooter, spec).muzzles = {0};
    // The shooter moves by itself, so that a bomb which takes over its carrier's velocity can be
    // told from a missile which does not.
    rules.add<components::MoveComponent>(shooter).velocity = {1.0f, 2.0f, 0.0f};
    const std::vector<uint32_t> before = projectiles();
    request(shooter, shooter, 0, enemy, spec);
    step();
    const std::vector<uint32_t> after = projectiles();
    EXPECT_EQ(after.size(), before.size() + 1);
    return std::make_pair(shooter, after.back());
  };

  {
    const auto [shooter, missile] =
        fireOnce(gun("missile", R"("guided": true, "projectilespeed": 20)"), 3.0f);
    const auto& move = moveOf(missile);
    // A guided shot flies level at the weapon's full speed with no pull of gravity, so it keeps
    // its starting height of 3.
    EXPECT_FLOAT_EQ(move.velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(std::hypot(move.velocity.x, move.velocity.y), 20.0f / scale);
    EXPECT_FLOAT_EQ(move.acceleration.z, 0.0f);
    EXPECT_FLOAT_EQ(positionOf(missile).z, 3.0f);
  }
  {
    const auto [shooter, bomb] = fireOnce(gun("bomb", R"("airbomb": true)"), 5.0f);
    // An air bomb leaves with the carrier's velocity (1, 2, 0) and has only gravity acting on it.
    const auto& move = moveOf(bomb);
    EXPECT_FLOAT_EQ(move.velocity.x, 1.0f);
    EXPECT_FLOAT_EQ(move.velocity.y, 2.0f);
    EXPECT_FLOAT_EQ(move.velocity.z, 0.0f);
    EXPECT_FLOAT_EQ(move.acceleration.z, -g);
  }
  for (const bool high : {false, true})
  {
    const auto [shooter, ball] = fireOnce(
        gun("gun", std::string(R"("projectilespeed": 30, "highangle": )") + (high ? "true" : "false")), 0.0f);
    const auto& move = moveOf(ball);
    const engine::Vector3F from = positionOf(ball);
    const double horizontal = std::hypot(move.velocity.x, move.velocity.y);
    const double distance = std::hypot(aim.x - from.x, aim.y - from.y);
    // Horizontal speed does not change in flight, so distance divided by it is the time of
    // arrival. Putting that time into the height formula must give the height of the target.
    const double t = distance / horizontal;
    EXPECT_NEAR(from.z + move.velocity.z * t - 0.5 * g * t * t, aim.z, 1e-3) << "the arc lands on the target";
    // The launch angle is what gets solved for; the total speed stays the weapon's 30, scaled to
    // map units.
    EXPECT_NEAR(std::hypot(horizontal, move.velocity.z), 30.0f / scale, 1e-3);
    // Two angles usually reach the same point, one below 45 degrees and one above. Above 45 the
    // vertical part is the larger: at 60 degrees it is about 1.73 times the horizontal one.
    EXPECT_EQ(move.velocity.z > horizontal, high) << "a high-angle weapon lobs its shot";
  }
}

TEST_F(RangedWeaponSystemTest, ShotBeyondReachSpeedsUpAndFallsBackToFortyFiveDegrees)
{
  const float scale = rules.mod->physicsGroundScale();
  const auto* sling = gun("sling", R"("projectilespeed": 0.01, "displayname": "Sling")");
  const uint32_t shooter = unit(0, 1);
  arm(shooter, sling).muzzles = {0};
  // Five hexes lie within the weapon's six range entries, so it is the tiny projectile speed that
  // falls short, not the attack table.
  const uint32_t enemy = target(rules.at(5, 0));
  testsupport::LogLines log;
  request(shooter, shooter, 0, enemy, sling);

  step();

  ASSERT_EQ(projectiles().size(), 1u);
  const auto& move = moveOf(projectiles()[0]);
  // Ten increases of a quarter multiply the speed by 1.25^10, about 9.31. That is still too slow,
  // so the shot leaves at 0.785 radians, roughly 45 degrees, and the warning is logged.
  const double speed = 0.01 / scale * std::pow(1.25, 10);
  EXPECT_NEAR(move.velocity.z, std::sin(0.785) * speed, 1e-6);
  EXPECT_NEAR(std::hypot(move.velocity.x, move.velocity.y), std::cos(0.785) * speed, 1e-6);
  // The warning uses the display name Sling, not the internal name sling.
  EXPECT_TRUE(log.warned("Tried to fire the weapon 'Sling' at a target"));
  EXPECT_TRUE(log.warned("which is beyond its range."));
}

TEST_F(RangedWeaponSystemTest, HexAttackFireNamesNoDefenderAndClosingTheGameDropsWaitingShots)
{
  const auto* cannon = gun("cannon", "");
  const Battery b = battery(cannon, model(true));
  auto& buffs = rules.add<components::BuffComponent>(b.unit);
  buffs.addBuff(components::BuffType::GoneToGround, 1);
  rules.add<components::AirSupportComponent>(b.unit);
  // NO_ENTITY together with a hex makes this an attack on the ground.
  request(b.unit, b.turret, 0, state::NO_ENTITY, cannon, rules.at(3, 1));

  step();

  ASSERT_EQ(fires.size(), 1u);
  EXPECT_EQ(fires[0].defender, state::NO_ENTITY);
  EXPECT_EQ(projectileOf(projectiles()[0]).targetHex, rules.at(3, 1));
  EXPECT_FALSE(buffs.hasBuff(components::BuffType::GoneToGround)) << "firing gives the unit's place away";
  EXPECT_TRUE(rules.get<components::AirSupportComponent>(b.unit, components::AirSupport)->attacked);
  // One of the four shots of the staggered volley has left, and three still wait.
  EXPECT_EQ(ranged.delayedShots().size(), 3u);

  // Closing the game must empty the list of waiting shots, not merely pause it.
  ranged.gameClosed();
  for (int s = 0; s < 20; ++s)
  {
    // Without a world the system does nothing, which would hide a shot that had survived. The
    // world is therefore loaded again, and 20 steps are more than the 18 the volley would have
    // needed.
    ranged.scenarioLoaded(*rules.world);
    step();
  }
  EXPECT_EQ(projectiles().size(), 1u);
  EXPECT_EQ(fires.size(), 1u);
}

TEST_F(RangedWeaponSystemTest, NothingHappensWhileNoWorldIsLoaded)
{
  const auto* musket = gun("musket", "");
  const uint32_t shooter = unit(0, 1);
  arm(shooter, musket).muzzles = {0};
  // Takes the world away before the request is made, so the step finds a filled queue and no map.
  ranged.gameClosed();
  request(shooter, shooter, 0, target(rules.at(3, 0)), musket);

  step();

  EXPECT_TRUE(projectiles().empty());
  // The request is neither fired nor thrown away; it stays in the queue.
  EXPECT_EQ(system.fireRequests().count, 1u);
}

TEST_F(RangedWeaponSystemTest, AShotWithNothingToAimAtIsSkippedWithAWarning)
{
  const auto* musket = gun("musket", "");
  const uint32_t shooter = unit(0, 1);
  arm(shooter, musket).muzzles = {0};
  const uint32_t enemy = target(rules.at(3, 0));
  const uint32_t gone = target(rules.at(4, 0));
  // The id stays in use after its entity is gone, so the request below names a target without a
  // position.
  rules.store.destroyEntity(gone, systems::RemovalReason::Removed);
  testsupport::LogLines log;
  request(shooter, shooter, 0, gone, musket);
  // The other way to have no aim point: no target entity, and a hex index that is not on the map.
  request(shooter, shooter, 0, state::NO_ENTITY, musket, 9999);
  // Comes last so that it leaves only if the two before it were skipped one by one.
  request(shooter, shooter, 0, enemy, musket);

  step();

  EXPECT_TRUE(log.warned("RangedWeaponSystem: No aim point for the shot of"));
  ASSERT_EQ(projectiles().size(), 1u) << "only the shot at the enemy leaves";
  EXPECT_EQ(projectileOf(projectiles()[0]).target, enemy);
}

} // namespace
