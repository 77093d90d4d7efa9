/*
 * Checks how projectiles are resolved when they land: who is hit or missed, what is removed, what
 * is drawn and what a shot at a hex leaves behind. ProjectileRig builds weapons from JSON text and
 * puts projectiles straight into the store, so no firing request is needed. A test places units,
 * sets the die if the outcome matters, calls shot() and then step(), which updates the projectile
 * system once. Hit and Miss events raised on the way collect in struck, which tests compare with
 * the remaining strengths and entities.
 */
#include "game/systems/ProjectileSystem.h"

#include "game/art/FrameAnimation.h"
#include "game/art/Sprite.h"
#include "game/art/info/ArtInfo.h"
#include "game/components/BridgeComponent.h"
#include "game/components/HitPointsComponent.h"
#include "game/components/MoveComponent.h"
#include "game/components/NapoleonicDefenceComponent.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/ProjectileComponent.h"
#include "game/components/RangedWeaponComponent.h"
#include "game/components/SpaceDefenceComponent.h"
#include "game/components/StaticDrawComponent.h"
#include "game/gamerules/NapoleonicCombat.h"

#include "game/gamerules/base/HexFacing.h"
#include "game/staticmodel/HeightField.h"
#include "game/staticmodel/RangedWeaponSpec.h"
#include "game/utils/InternedString.h"
#include "tests/game/behaviours/TurnRig.h"
#include "tests/game/gamerules/CombatTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Flattened form of a Hit or Miss event, so that one list keeps both kinds in the order they were
// raised. delta is the signed change in strength: a defender going from 10 to 8 gives -2, and a
// Miss is stored with 0.
struct Struck
{
  int32_t event;
  uint32_t attacker;
  uint32_t defender;
  int32_t delta;
  bool operator==(const Struck& other) const = default;
};

// Joins the turn rig with a live projectile system and the art objects it draws into. The system
// is built from members of this class and of the base, so the order of declaration below matters.
class ProjectileRig : public turntest::TurnRig
{
public:
  // The body runs once the members exist, so gun() can already store into specs here. The world is
  // handed over through scenarioLoaded() before a test can call step().
  ProjectileRig() : TurnRig("")
  {
    rules.systemManager.addSystem(&projectiles);
    projectiles.scenarioLoaded(*rules.world);
    turnEntity(0, 1);
    musket = gun("musket", "");
    events.subscribeAll(
        [this](const scripting::EventData* event)
        {
          // The event id is tested before the cast because static_cast does no checking: Hit and
          // Miss arrive as different structs.
          if (event->event == scripting::events::Hit)
          {
            const auto& hit = static_cast<const scripting::EventDataHit&>(*event);
            struck.push_back({hit.event, hit.entityThatCausedHit, hit.hitEntity, hit.deltaStrength});
          }
          else if (event->event == scripting::events::Miss)
          {
            const auto& miss = static_cast<const scripting::EventDataUUS&>(*event);
            // A Miss carries just two ids, the shooter in arg0 and the defender in arg1, so the
            // delta is filled in as 0.
            struck.push_back({miss.event, miss.arg0, miss.arg1, 0});
          }
        });
  }

  // Builds a weapon by pasting members, raw JSON without braces or a leading comma, into a small
  // document. The returned pointer stays good when more weapons are added, because specs holds
  // owning pointers and growing the vector moves those, not the weapons. The rig keeps ownership.
  const staticmodel::RangedWeaponSpec* gun(const std::string& name, const std::string& members)
  {
    rapidjson::Document document;
    // The members may give their own attack entries instead of the default one.
    const std::string attacks =
        members.find("\"attacks\"") != std::string::npos
            ? std::string()
            : R"(, "attacks": [{"formation": 0, "byrange": [1, 0.5, 0.25, 0.2, 0.1]}])";
    // With members "heavybeam": true the text ends in the default attacks followed by ,
    // "heavybeam": true}. Members that bring their own attacks suppress the default entry, which
    // keeps the key from appearing twice.
    const std::string text =
        R"({"projectile": "ball")" + attacks + (members.empty() ? std::string() : ", " + members) + "}";
    document.Parse(text.c_str());
    specs.push_back(std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true));
    return specs.back().get();
  }

  // A Napoleonic line unit of the side with the strength.
  uint32_t soldier(int32_t hex, uint32_t side, uint32_t strength)
  {
    const uint32_t id = unit(hex, side);
    rules.add<components::HitPointsComponent>(id).current = strength;
    rules.add<components::NapoleonicDefenceComponent>(id);
    return id;
  }

  // A projectile fired by the shooter at the target (or the hex), one step short of its aim point and
  // flying towards it at the speed, a follow-up when secondary is set.
  uint32_t shot(uint32_t shooter, uint32_t target, const staticmodel::RangedWeaponSpec* spec, float distance,
                bool secondary = false, int32_t hex = -1, const engine::Vector2F& along = {1.0f, 0.0f})
  {
    // A hex of 0 or more wins over the target, which may then be NO_ENTITY. With the default of -1
    // the target's position is read, so the target must still exist at this moment.
    const engine::Vector3F aim =
        hex >= 0 ? rules.world->hexAt(hex)->positionRef() : rules.positions.positionOf(target);
    const uint32_t id = rules.store.createEntity();
    // The start is the aim point moved back against the flight. With along (1, 0) and distance 0.1
    // the shot begins 0.1 lower in x, the same in y and 1 higher in z.
    rules.add<components::PositionComponent>(id).position = {aim.x - along.x * distance,
                                                             aim.y - along.y * distance, aim.z + 1.0f};
    rules.add<components::MoveComponent>(id).velocity = {along.x, along.y, 0.0f};
    auto& projectile = rules.add<components::ProjectileComponent>(id);
    // Both attacker fields name the shooter, as for a unit that carries its own weapon rather than
    // having it on a linked part.
    projectile.attacker = shooter;
    projectile.innerAttacker = shooter;
    projectile.target = target;
    projectile.targetHex = hex;
    projectile.spec = spec;
    projectile.secondary = secondary;
    // The drawing test registers a frame called ball.png for this name. Without that frame the
    // projectile is not drawn.
    projectile.art = z2d::utils::InternedString::intern("ball");
    return id;
  }
  // Updates the projectile system alone. A test that wants a distant shot to arrive has to shift
  // its position by hand.
  void step() { projectiles.update(false, systems::STEP_LENGTH); }
  uint32_t strengthOf(uint32_t id) const
  {
    // The component is dereferenced directly, so the entity must still be alive and have hit
    // points; ask exists() first about a unit that may have been destroyed.
    return rules.get<components::HitPointsComponent>(id, components::HitPoints)->current;
  }
  bool exists(uint32_t id) const { return rules.store.entityExists(id); }

  // Owns the weapons that musket and the projectiles' spec fields point to. Being declared before
  // the system, it is also destroyed after it.
  std::vector<std::unique_ptr<staticmodel::RangedWeaponSpec>> specs;
  const staticmodel::RangedWeaponSpec* musket = nullptr;
  // Members are initialised in the order they are declared: artInfo has to come before frameSets,
  // and frameSets, layer and frames before the projectile system that receives them.
  art::ArtInfo artInfo;
  art::FrameAnimationManager frameSets{artInfo};
  art::SpriteLayer layer;
  art::RecordedFrames frames;
  // Tests assign a new value to die after this construction and later compare its state, so they
  // depend on the system rolling with that same object and not with a copy.
  systems::ProjectileSystem projectiles{rules.store, events,    *rules.mod, combatInfo, rules.positions,
                                        entityInfo,  frameSets, layer,      frames,     spawner,
                                        spawnables,  players,   replay,     die};
  // Grows for the whole test unless cleared, so a test with several shots has to clear it before
  // it checks one of them.
  std::vector<Struck> struck;
};

// Google Test makes a new fixture object for each test, so entities, events and dice never carry
// over from one test to the next.
class ProjectileSystemTest : public ::testing::Test, public ProjectileRig
{
};

TEST_F(ProjectileSystemTest, ArrivalResolvesTheVolleyByTheDefendersModelAndEndsTheAction)
{
  // The firer stands between target and twin, one hex from each, so that both volleys are fired
  // over the same range at units of equal strength.
  const uint32_t firer = soldier(rules.at(1, 1), 1, 6);
  arm(firer, musket);
  const uint32_t target = soldier(rules.at(2, 1), 2, 10);
  const uint32_t twin = soldier(rules.at(0, 1), 2, 10);
  // Asks for a die that gives 12 on two d12 rolls in a row, so that the outcome does not hang on
  // chance.
  die = combattest::dieWhere([](gamerules::Die& d) { return d.rollD12() == 12 && d.rollD12() == 12; });
  // The copy has to be taken before either volley rolls. Both then start from the same state and
  // can be compared roll for roll.
  gamerules::Die expectedDie = die;
  // The same volley fired straight through the model, on a twin at the same range.
  bool flank = false;
  gamerules::NapoleonicCombat::fire(firer, twin, musket, rules.store, combatInfo, rules.positions, *rules.mod,
                                    events, expectedDie, flank);
  // The direct volley went through the same event hub as the projectile will. Its records are
  // dropped here, otherwise the count of one below would include them.
  struck.clear();
  takeRaised();
  const uint32_t id = shot(firer, target, musket, 0.1f);
  // Makes the projectile the sole entity the action waits for, so its removal leaves the set empty
  // and completes the action.
  counter().actingEntities = {id};

  step();

  ASSERT_EQ(struck.size(), 1u);
  // Strength is unsigned, so it is cast before 10 is subtracted; 8 left must give -2 and not a
  // huge positive number.
  EXPECT_EQ(struck[0],
            (Struck{scripting::events::Hit, firer, target, static_cast<int32_t>(strengthOf(target)) - 10}));
  EXPECT_EQ(strengthOf(target), strengthOf(twin));
  // Equal strengths alone would also hold if neither volley did harm, so a real loss is required
  // as well.
  EXPECT_LT(strengthOf(target), 10u);
  // Matching final states show that the projectile used up just as many rolls as the direct call.
  EXPECT_EQ(die.stateText(), expectedDie.stateText()) << "the same dice in the same order";
  EXPECT_FALSE(exists(id));
  EXPECT_TRUE(counter().actingEntities.empty());
  EXPECT_EQ(count(scripting::events::ActionCompleted), 1);
  EXPECT_TRUE(rules.get<components::NapoleonicDefenceComponent>(target, components::NapoleonicDefence)
                  ->tookRangedFire);
}

TEST_F(ProjectileSystemTest, ADefenderLeftWithoutStrengthIsDestroyedNamingTheShooter)
{
  rules.add<components::TurnCounterComponent>(rules.store.createEntity());
  counter().disableLossSmoothing = true;
  const uint32_t firer = soldier(rules.at(1, 1), 1, 12);
  const uint32_t target = soldier(rules.at(2, 1), 2, 1);
  die = combattest::dieWhere([](gamerules::Die& d) { return d.rollD12() == 12; });
  std::vector<std::pair<uint32_t, uint32_t>> destroyed;
  // A second listener, local to this test, sits beside the one of the rig. It captures destroyed
  // by reference, so that vector has to outlive the step below.
  events.subscribeAll(
      [&](const scripting::EventData* event)
      {
        if (event->event == scripting::events::EntityDestroyed)
        {
          const auto& data = static_cast<const scripting::EventDataUU&>(*event);
          // arg0 is the unit that was destroyed and arg1 the one that caused it, hence the pair of
          // target and firer expected below.
          destroyed.emplace_back(data.arg0, data.arg1);
        }
      });
  shot(firer, target, musket, 0.1f);

  step();

  EXPECT_FALSE(exists(target));
  EXPECT_EQ(destroyed, (std::vector<std::pair<uint32_t, uint32_t>>{{target, firer}}));
  ASSERT_EQ(struck.size(), 1u);
  // Twelve strength points fire at a unit with one, yet the reported change is -1: the loss stops
  // at what the defender had.
  EXPECT_EQ(struck[0].delta, -1);
}

TEST_F(ProjectileSystemTest, ProjectilesThatHitNothingAreRemovedWithoutEffect)
{
  const uint32_t firer = soldier(rules.at(1, 1), 1, 6);
  const uint32_t target = soldier(rules.at(2, 1), 2, 10);
  // Has hit points but no defence component, which leaves nothing to choose a combat model by.
  const uint32_t unarmoured = unit(rules.at(3, 1), 2);
  rules.add<components::HitPointsComponent>(unarmoured).current = 4;
  const uint32_t vanished = unit(rules.at(4, 1), 2);
  // One row per reason for a shot to come to nothing. A null warning means that the row expects no
  // particular log line; it does not assert that the log stays empty.
  struct Case
  {
    const char* what;
    uint32_t shooter;
    uint32_t target;
    const staticmodel::RangedWeaponSpec* spec;
    bool secondary;
    const char* warning;
  };
  const uint32_t gone = 9999;
  for (const Case& c :
       {Case{"a follow-up shot", firer, target, musket, true, nullptr},
        Case{"no weapon", firer, target, nullptr, false, "lacks a weapon"},
        Case{"a shooter that is gone", gone, target, musket, false, "Attacker 9999 (which fired projectile"},
        Case{"a defender of no era", firer, unarmoured, musket, false, "No applicable combat system."},
        Case{"a target removed in flight", firer, vanished, musket, false, nullptr}})
  {
    // Created anew for each row, so that a warning from an earlier row cannot satisfy a later one.
    testsupport::LogLines log;
    struck.clear();
    const uint32_t id = shot(c.shooter, c.target, c.spec, 0.1f, c.secondary);
    // The target is removed only after shot() has read its position, which imitates a unit that
    // disappears while the projectile is in the air.
    if (c.target == vanished)
    {
      rules.store.destroyEntity(vanished, systems::RemovalReason::Removed);
    }
    step();
    EXPECT_FALSE(exists(id)) << c.what;
    EXPECT_TRUE(struck.empty()) << c.what;
    // The target's strength is never reset between rows, so harm done by one row would also show
    // up in those after it.
    EXPECT_EQ(strengthOf(target), 10u) << c.what;
    if (c.warning != nullptr)
    {
      EXPECT_TRUE(log.warned(c.warning)) << c.what;
    }
  }
}

TEST_F(ProjectileSystemTest, AFlyingProjectileIsDrawnWithAShadowThatIsPooledWhenItLands)
{
  // Drawing depends on this frame being known; the next test leaves it out and finds an empty
  // layer.
  frames.addFrame("ball.png");
  const uint32_t firer = soldier(rules.at(1, 1), 1, 6);
  const uint32_t target = soldier(rules.at(4, 1), 2, 10);
  const uint32_t id = shot(firer, target, musket, 2.0f);
  // A copy of the position before the update, from which the expected screen coordinates are
  // worked out.
  const engine::Vector3F at = rules.get<components::PositionComponent>(id, components::Position)->position;

  step();

  ASSERT_TRUE(exists(id)) << "still short of its target";
  ASSERT_EQ(layer.children().size(), 2u);
  // The shadow comes first in the layer and the sprite second. These references are not used after
  // the landing, when the sprite leaves the layer; later checks go back to children().
  const art::Sprite& shadow = *layer.children()[0];
  const art::Sprite& sprite = *layer.children()[1];
  EXPECT_EQ(sprite.frame, "ball.png");
  EXPECT_EQ(shadow.frame, "ball.png");
  EXPECT_EQ(shadow.opacity, 127);
  EXPECT_TRUE(shadow.visible);
  const engine::Extent2F& size = rules.mod->hexSize();
  const float sine = rules.mod->hexSideAngleSine();
  const float ground = rules.world->elevationModel().heightAt(at.x, at.y);
  EXPECT_EQ(sprite.x, std::round(size.width * at.x));
  // Height shows on screen as a shift in y: one unit of z counts as much as sine units of y,
  // before scaling by the hex height.
  EXPECT_EQ(sprite.y, std::round(size.height * (at.y + sine * at.z)));
  // The shadow uses the same y but the height of the ground plus 0.01 instead of the projectile's
  // z, so it stays on the terrain while the shot is above it.
  EXPECT_EQ(shadow.y, std::round(size.height * (at.y + sine * (ground + 0.01f))));
  EXPECT_TRUE(sprite.transformed);
  EXPECT_FLOAT_EQ(sprite.rotation, static_cast<float>(-M_PI / 2.0)) << "flying along +x";
  EXPECT_FLOAT_EQ(sprite.scaleY, std::cos(rules.mod->hexSideAngle()));

  // Closes the gap of 2.0 that shot() left, which puts the projectile level with its aim point for
  // the next update.
  rules.get<components::PositionComponent>(id, components::Position)->position.x += 2.0f;
  step();
  EXPECT_FALSE(exists(id));
  ASSERT_EQ(layer.children().size(), 1u) << "the sprite leaves the layer, the shadow stays pooled";
  EXPECT_FALSE(layer.children()[0]->visible);

  shot(firer, target, musket, 2.0f);
  step();
  // Two children are the old shadow and a new sprite. Creating another shadow instead of reusing
  // the hidden one would make three.
  EXPECT_EQ(layer.children().size(), 2u) << "the pooled shadow is used again";
  EXPECT_TRUE(layer.children()[0]->visible);
}

TEST_F(ProjectileSystemTest, AProjectileWithoutArtFliesUndrawnAndLandsAllTheSame)
{
  const uint32_t firer = soldier(rules.at(1, 1), 1, 6);
  const uint32_t target = soldier(rules.at(4, 1), 2, 10);
  const uint32_t id = shot(firer, target, musket, 2.0f);
  step();
  EXPECT_TRUE(exists(id));
  EXPECT_TRUE(layer.children().empty()) << "no frame ball.png is known";
  rules.get<components::PositionComponent>(id, components::Position)->position.x += 2.0f;
  step();
  // The die is not fixed here, so a Hit and a Miss are equally acceptable; what counts is that the
  // volley was resolved once.
  EXPECT_EQ(struck.size(), 1u);
}

TEST_F(ProjectileSystemTest, HeavyBeamHitsEveryUnitAlongItsLineOnceInIdOrderAfterTheTarget)
{
  const auto* beam = gun("beam", R"("heavybeam": true)");
  const uint32_t firer = unit(rules.at(0, 1), 1);
  rules.add<components::HitPointsComponent>(firer).current = 1;
  rules.add<components::SpaceDefenceComponent>(firer);
  arm(firer, beam);
  const auto spaceUnit = [&](int32_t hex, uint32_t side)
  {
    const uint32_t id = unit(hex, side);
    rules.add<components::HitPointsComponent>(id).current = 3;
    rules.add<components::SpaceDefenceComponent>(id);
    return id;
  };
  const uint32_t target = spaceUnit(rules.at(5, 1), 2);
  // Units are created against their distance from the firer: far, near, then the friend right
  // beside it. Sorting by distance would give friend, near, far, so the expected list tells the
  // two orders apart.
  const uint32_t far = spaceUnit(rules.at(3, 1), 2);
  const uint32_t near = spaceUnit(rules.at(2, 1), 2);
  // On the firer's own side, and still expected in the list: the beam does not spare friends.
  const uint32_t friendOnLine = spaceUnit(rules.at(1, 1), 1);
  const uint32_t offLine = spaceUnit(rules.at(3, 4), 2);
  // Stands on the line in the same hex as near, but as a linked child of that unit it must not be
  // struck separately.
  const uint32_t carried = spaceUnit(rules.at(2, 1), 2);
  rules.add<components::ParentLinkComponent>(carried).parent = near;
  shot(firer, target, beam, 0.1f);

  step();

  std::vector<uint32_t> order;
  for (const Struck& s : struck)
  {
    order.push_back(s.defender);
  }
  EXPECT_EQ(order, (std::vector<uint32_t>{target, far, near, friendOnLine}));
  (void)offLine;
}

TEST_F(ProjectileSystemTest, EveryShotMissingRaisesMissInsteadOfHit)
{
  const uint32_t firer = unit(rules.at(1, 1), 1);
  rules.add<components::HitPointsComponent>(firer).current = 1;
  rules.add<components::SpaceDefenceComponent>(firer);
  // Every hit at any range is left to the dice.
  arm(firer,
      gun("pistol", R"("attacks": [{"formation": 0, "byrange": [1, 1, 1, 1, 1], "guaranteedhitrange": 0}])"));
  // Skill, toughness and the rolled ones together make the volley fail, so changing one of these
  // values can turn the expected Miss into a Hit.
  rules.get<components::RangedWeaponComponent>(firer, components::RangedWeapon)->ballisticSkill = 3;
  const uint32_t target = unit(rules.at(4, 1), 2);
  rules.add<components::HitPointsComponent>(target).current = 3;
  rules.add<components::SpaceDefenceComponent>(target).toughness = 4;
  die = combattest::dieRollingD6({1, 1, 1, 1});
  // specs.back() is the pistol because gun() has just appended it. Another gun() call in between
  // would silently change the weapon.
  shot(firer, target, specs.back().get(), 0.1f);

  step();

  ASSERT_EQ(struck.size(), 1u);
  EXPECT_EQ(struck[0], (Struck{scripting::events::Miss, firer, target, 0}));
  EXPECT_EQ(strengthOf(target), 3u);
}

TEST_F(ProjectileSystemTest, ShotAtAHexLeavesTheWeaponsSpawnableTurnedAlongItsFlight)
{
  // This local is a weapon and hides the rig's sprite layer of the same name for the rest of the
  // test.
  const auto* layer = gun("bridge", "");
  const uint32_t engineers = soldier(rules.at(1, 1), 1, 6);
  components::Blueprint::ComponentMap parts;
  parts[components::Position] = std::make_unique<components::PositionComponent>();
  parts[components::Bridge] = std::make_unique<components::BridgeComponent>();
  auto draw = std::make_unique<components::StaticDrawComponent>();
  draw->middle = z2d::utils::InternedString::intern("road-0.png");
  draw->base = z2d::utils::InternedString::intern("bank-0.png");
  draw->top = z2d::utils::InternedString::intern("rail-0.png");
  // Starts as false so that finding it true later proves that the spawn asked for a redraw.
  draw->refresh = false;
  parts[components::StaticDraw] = std::move(draw);
  // The key is weapon-spawn- followed by the weapon's name, so it has to match the name given to
  // gun() above. parts is moved from here and not used again.
  spawnables.add("weapon-spawn-bridge",
                 std::make_unique<components::Blueprint>(std::move(parts), nullptr,
                                                         components::Blueprint::ChildMap{}, "bridge", 0));
  const int32_t hex = rules.at(3, 3);
  // Flight along facing 4 must end as direction 1, and the image names change from -0 to -1 to
  // match.
  const engine::Vector2F along = gamerules::vectorFromFacing(4);
  const uint32_t id = shot(engineers, state::NO_ENTITY, layer, 0.1f, false, hex, along);

  step();

  EXPECT_FALSE(exists(id));
  std::vector<uint32_t> bridges;
  // Looks through living entities only; the blueprint's own bridge component belongs to spawnables
  // and is not counted.
  for (const auto& [entity, component] : rules.store.componentMap(components::Bridge))
  {
    bridges.push_back(entity);
  }
  ASSERT_EQ(bridges.size(), 1u);
  EXPECT_EQ(rules.get<components::BridgeComponent>(bridges[0], components::Bridge)->direction, 1u);
  const auto* spawned = rules.get<components::StaticDrawComponent>(bridges[0], components::StaticDraw);
  EXPECT_EQ(spawned->middle->str(), "road-1.png");
  EXPECT_EQ(spawned->base->str(), "bank-1.png");
  EXPECT_EQ(spawned->top->str(), "rail-0.png") << "only the middle and base images turn";
  EXPECT_TRUE(spawned->refresh);
  EXPECT_EQ(rules.positions.hexOfEntity(bridges[0])->getIndex(), hex);
  // A shot at a hex resolves no combat, so neither Hit nor Miss is raised.
  EXPECT_TRUE(struck.empty());

  testsupport::LogLines log;
  // No blueprint was added under the musket's name, so the same kind of shot now ends in a
  // warning.
  shot(engineers, state::NO_ENTITY, musket, 0.1f, false, hex, along);
  step();
  EXPECT_TRUE(log.warned("Missing spawnable 'weapon-spawn-musket'"));
}

} // namespace
