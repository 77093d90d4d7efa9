// The sound system over the move system's queues and the fire and hit events, heard through a sound
// manager on a recording device: movement sounds that fade, follow the speed and start on turns,
// turn sounds of acting formations, weapon and hit sounds, and how sources are given back.
#include "game/systems/SoundSystem.h"

#include "game/components/HitPointsComponent.h"
#include "game/components/SoundComponent.h"
#include "game/components/TankDefenceComponent.h"
#include "game/scripting/EventData.h"
#include "game/sound/SoundManager.h"
#include "game/utils/InternedString.h"
#include "tests/game/sound/RecordingSoundDevice.h"
#include "tests/game/sound/WaveBytes.h"
#include "tests/game/systems/MotionRig.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using soundtest::DeviceRecord;
using SoundNames = components::SoundComponent::Names;

// Interns the names, which is the form the component's sound lists hold.
SoundNames soundList(std::initializer_list<const char*> list)
{
  SoundNames result;
  for (const char* name : list)
  {
    result.push_back(z2d::utils::InternedString::intern(name));
  }
  return result;
}

// The sounds and weapons of these tests: "gun" fires "bang" and hits soft targets with "thud" and
// armoured ones with "clang"; "blade" is a close weapon with "swish", "cut" and "ring".
bool writeSoundData(const staticmodel::testing::ModBundle& bundle)
{
  // Every row has gain 0.5, so a test can tell from the recorded gain whether the table was
  // applied: 0.5 if it was, 1 if not.
  std::string table = R"({"sounds": [)";
  const char* sounds[] = {"bang", "thud", "clang", "swish", "cut", "ring", "engine", "creak", "ouch", "boom"};
  for (const char* name : sounds)
  {
    // The comma is left out only while the table still ends in the opening bracket, that is before
    // the first row.
    table += std::string(table.back() == '[' ? "" : ",") + R"({"name": ")" + name +
             R"(", "looping": false, "gain": 0.5})";
    // All files hold the same bytes, so a sound can be told from another only by the buffer it was
    // loaded into, which is what soundOf relies on.
    bundle.write(std::string("art/sounds/") + name + ".pcm", soundtest::waveBytes(8000, 1, 80));
  }
  bundle.write("art/sounds/sounds.json", table + "]}");
  bundle.write("data/weapons/gun.json", R"({"projectile": "ball", "soundshoot": ["bang"],
    "soundhitsoft": ["thud"], "soundhitarmoured": ["clang"],
    "attacks": [{"formation": 0, "byrange": [0.3], "vscharging": 0.3}], "rateoffire": 1})");
  bundle.write("data/weapons/blade.json", R"({"closecombat": true, "soundshoot": ["swish"],
    "soundhitsoft": ["cut"], "soundhitarmoured": ["ring"], "strength": "user", "shock": "Normal"})");
  // The result is there so that a member initializer can call this function.
  return true;
}

class SoundSystemTest : public ::testing::Test
{
protected:
  // A unit with a Sound component of the lists and flags given.
  uint32_t soundingUnit(int32_t hex, components::SoundComponent sounds, float maxSpeed = 2.0f)
  {
    // The maximum speed goes to the unit's motion, not to its Sound component; the speed-following
    // test needs both.
    const uint32_t id = rig.unit(hex, gamerules::MovementAbilityType::Land, maxSpeed);
    rig.rules.add<components::SoundComponent>(id) = sounds;
    return id;
  }
  // Only the sound system is stepped. The move system stands still, so the tests push into its
  // queues by hand what a real step would have put there.
  void step(int count = 1)
  {
    for (int i = 0; i < count; ++i)
    {
      system.update(false, systems::STEP_LENGTH);
    }
  }
  // The name of the sound a source plays, found by its buffer.
  std::string soundOf(const sound::VirtualSoundSource* source)
  {
    // An empty name means that nothing is heard: there is no source, or it holds no real one at
    // the moment. A "?" means that a real source plays a buffer no row of the table leads to.
    if (source == nullptr || !source->hasSource())
    {
      return std::string();
    }
    const uint32_t buffer = record->sources.at(source->source()).buffer;
    for (const auto& [name, row] : manager.soundTable())
    {
      const sound::SoundBuffer* loaded = manager.findSound(name);
      if (loaded != nullptr && loaded->buffer == buffer)
      {
        return name;
      }
    }
    return "?";
  }
  // The source must not be null and must hold a real source, since at() throws for an id the
  // device never recorded. Tests check the pointer first.
  const soundtest::RecordedSource& realOf(const sound::VirtualSoundSource* source)
  {
    return record->sources.at(source->source());
  }
  // The target's own sounds differ from those of both weapons, so the name heard shows which side
  // supplied it. With hitPoints 0 the target counts as destroyed.
  uint32_t hitTarget(uint32_t hitPoints, bool armoured)
  {
    components::SoundComponent own;
    own.hitSounds = soundList({"ouch"});
    own.destructionSounds = soundList({"boom"});
    const uint32_t id = soundingUnit(3, own);
    rig.rules.add<components::HitPointsComponent>(id).current = hitPoints;
    rig.rules.add<components::TankDefenceComponent>(id).armoured = armoured;
    return id;
  }
  // The event is handled while it is raised, so the callers can look at the sources without a step
  // in between.
  void hit(uint32_t id, const std::string& weapon, int32_t type)
  {
    rig.events.raise(scripting::EventDataHit(99, id, weapon, type, 0, 0, 0, 0, 0, 1, -1));
  }

  // Members are built from top to bottom: the data files are written into the rig's bundle before
  // the sound manager and the system are constructed. The system comes last and so is destroyed
  // first, ahead of the manager and the rig it was built from.
  motiontest::MotionRig rig;
  bool dataWritten = writeSoundData(rig.rules.bundle);
  // Shared with the device, which the manager takes over, so that the tests can still read what
  // was played.
  std::shared_ptr<DeviceRecord> record = std::make_shared<DeviceRecord>();
  sound::SoundManager manager{rig.config, rig.commands,
                              std::make_unique<soundtest::RecordingSoundDevice>(record)};
  systems::SoundSystem system{rig.rules.store, manager, rig.move, rig.events, rig.weapons};
};

TEST_F(SoundSystemTest, AMovementSoundOutlastsTheMoveByItsEndDelay)
{
  struct Case
  {
    float endDelay;
    int stepsHeardAfterStop;
  };
  // 500 thousandths of simulated time are 30 steps of a sixth.
  for (const Case& c : {Case{500.0f, 30}, Case{0.0f, 0}})
  {
    SCOPED_TRACE(c.endDelay);
    components::SoundComponent sounds;
    sounds.moveSounds = soundList({"engine"});
    sounds.moveSoundEndDelay = c.endDelay;
    const uint32_t id = soundingUnit(1, sounds);
    // The unit need not move at all: its id in the queue is what starts the sound.
    rig.move.startedMoving().push(id);
    step();
    const sound::VirtualSoundSource* source = system.movementSource(id);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(soundOf(source), "engine");
    EXPECT_TRUE(source->isPlaying());
    // The table's gain does not apply to movement sounds.
    EXPECT_FLOAT_EQ(realOf(source).gain, 1.0f);
    step(3);
    EXPECT_EQ(system.movementSource(id), source) << "one sound for the whole move";

    rig.move.stoppedMoving().push(id);
    step();
    // The source is no longer the unit's movement sound from this step on, even while it is still
    // heard. During the fade it is counted by fadingCount instead.
    EXPECT_EQ(system.movementSource(id), nullptr);
    int heard = 0;
    // Counts the steps after the one that handled the stop: 30 for a delay of 500, and none for 0,
    // where that step has already silenced the sound. The limit of 100 ends the loop if a sound
    // never stops.
    while (record->playing() > 0 && heard < 100)
    {
      ++heard;
      step();
    }
    EXPECT_EQ(heard, c.stepsHeardAfterStop);
    EXPECT_EQ(system.fadingCount(), 0u);
    EXPECT_EQ(manager.busyRealSources(), 0);
  }
}

TEST_F(SoundSystemTest, StartingAndStoppingInOneStepMakesNoSound)
{
  components::SoundComponent sounds;
  sounds.moveSounds = soundList({"engine"});
  const uint32_t id = soundingUnit(1, sounds);
  // Both queues are filled before the step, so the system sees start and stop together and the
  // stop wins.
  rig.move.startedMoving().push(id);
  rig.move.stoppedMoving().push(id);
  step();
  EXPECT_FALSE(system.isMoving(id));
  EXPECT_EQ(system.movementSource(id), nullptr);
  EXPECT_EQ(record->playing(), 0);
  EXPECT_EQ(rig.move.startedMoving().count, 0u) << "the queues are emptied";
}

TEST_F(SoundSystemTest, ASpeedFollowingSoundTakesItsPitchAndGainFromTheSpeed)
{
  struct Case
  {
    engine::Vector3F velocity;
    float maxSpeed;
    bool followsSpeed;
    float pitch;
    float gain;
  };
  // Speed is the horizontal length of the velocity divided by the maximum. In the first row that
  // is 2 / 2 = 1, in the second 0.5 / 2 = 0.25. Standing still is a case of its own with pitch 1
  // and gain 0.25, both higher than at a quarter of the speed. The fourth row also has full speed,
  // as 1.2 and 1.6 give 2, but keeps pitch and gain at 1. A maximum of zero is treated like
  // standing still.
  const Case cases[] = {
      {{2.0f, 0.0f, 0.0f}, 2.0f, true, 1.1111111f, 0.3333333f}, // at the maximum speed
      {{0.0f, 0.5f, 0.0f}, 2.0f, true, 0.9166667f, 0.1875f},    // at a quarter of it
      {{0.0f, 0.0f, 0.7f}, 2.0f, true, 1.0f, 0.25f},            // climbing only: standing still
      {{1.2f, 1.6f, 0.0f}, 2.0f, false, 1.0f, 1.0f},            // not following
      {{1.0f, 0.0f, 0.0f}, 0.0f, true, 1.0f, 0.25f},            // no maximum speed
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.velocity.x << "," << c.velocity.y << " of " << c.maxSpeed);
    components::SoundComponent sounds;
    sounds.moveSounds = soundList({"engine"});
    sounds.followsSpeed = c.followsSpeed;
    const uint32_t id = soundingUnit(1, sounds, c.maxSpeed);
    // The velocity is in place before the start, so the plain values after the first step do not
    // come from a unit at rest.
    rig.motion(id).velocity = c.velocity;
    rig.move.startedMoving().push(id);
    step();
    const sound::VirtualSoundSource* source = system.movementSource(id);
    ASSERT_NE(source, nullptr);
    // The first step starts it plainly; it is retuned from the next step on.
    EXPECT_FLOAT_EQ(realOf(source).pitch, 1.0f);
    EXPECT_FLOAT_EQ(realOf(source).gain, 1.0f);
    step();
    EXPECT_NEAR(realOf(source).pitch, c.pitch, 1e-4f);
    EXPECT_NEAR(realOf(source).gain, c.gain, 1e-4f);
    EXPECT_FLOAT_EQ(realOf(source).velocity.x, c.velocity.x) << "the source moves with the unit";
    EXPECT_FLOAT_EQ(realOf(source).position.x, rig.position(id).x);
    // Ends this unit's sound before the next case adds another unit.
    rig.move.stoppedMoving().push(id);
    step();
  }
}

TEST_F(SoundSystemTest, TurningPlaysTheMovementSoundOnlyWhenTheUnitSaysSo)
{
  for (bool moveOnTurn : {true, false})
  {
    SCOPED_TRACE(moveOnTurn);
    components::SoundComponent sounds;
    sounds.moveSounds = soundList({"engine"});
    sounds.moveOnTurn = moveOnTurn;
    const uint32_t id = soundingUnit(1, sounds);
    // Pushed once only: a turn lasts for the steps in which the unit is in this queue, unlike a
    // move, which lasts until it is stopped.
    rig.move.turned().push(id);
    step();
    EXPECT_EQ(system.movementSource(id) != nullptr, moveOnTurn);
    // The turn has ended: the sound stops with it.
    step();
    EXPECT_EQ(system.movementSource(id), nullptr);
    EXPECT_EQ(record->playing(), 0);
  }
}

TEST_F(SoundSystemTest, MembersTurnWithASoundOnlyWhileTheirFormationActs)
{
  components::SoundComponent sounds;
  sounds.linkedTurnSounds = soundList({"creak"});
  const uint32_t formation = rig.unit(0);
  const uint32_t member = soundingUnit(1, sounds);
  // The queue names the member, but whether it may sound is decided by the parent found through
  // this link.
  rig.rules.add<components::ParentLinkComponent>(member).parent = formation;

  rig.move.membersTurned().push(member);
  step();
  EXPECT_EQ(system.turnSource(member), nullptr) << "the formation is not acting";
  EXPECT_EQ(record->playing(), 0);

  // The earlier turn was used up by its step and is not made up for, so the member has to be
  // pushed again now that its formation acts.
  rig.turnCounter->actingEntities.insert(formation);
  rig.move.membersTurned().push(member);
  step();
  const sound::VirtualSoundSource* source = system.turnSource(member);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(soundOf(source), "creak");
  EXPECT_FLOAT_EQ(realOf(source).gain, 0.5f) << "the table's gain applies to turn sounds";
  // Being pushed again before each step keeps the same source going; the first step without a push
  // ends it.
  rig.move.membersTurned().push(member);
  step();
  EXPECT_EQ(system.turnSource(member), source) << "it plays on while the member keeps turning";
  step();
  EXPECT_EQ(system.turnSource(member), nullptr);
  EXPECT_EQ(record->playing(), 0);

  // A member without a formation link counts as its own formation.
  const uint32_t loner = soundingUnit(2, sounds);
  // No ParentLinkComponent is added here, so the unit's own id has to be among the acting ones.
  rig.turnCounter->actingEntities.insert(loner);
  rig.move.membersTurned().push(loner);
  step();
  EXPECT_NE(system.turnSource(loner), nullptr);
}

TEST_F(SoundSystemTest, HitsPlayTheTargetsOwnSoundOrTheWeaponsByArmour)
{
  struct Case
  {
    const char* what;
    uint32_t hitPoints;
    bool armoured;
    const char* weapon;
    int32_t type;
    const char* heard;
  };
  // Type 0 takes the sounds of a ranged weapon and type 2 those of a close one, with the armour
  // choosing between the two lists. The last three rows stay with the target's own sounds: no hit
  // points left gives "boom" although the gun has a "clang" for armour, and a type or weapon that
  // leads to no weapon sound leaves "ouch".
  const Case cases[] = {
      {"armoured target, ranged hit", 3, true, "gun", 0, "clang"},
      {"soft target, ranged hit", 3, false, "gun", 0, "thud"},
      {"armoured target, close hit", 3, true, "blade", 2, "ring"},
      {"soft target, close hit", 3, false, "blade", 2, "cut"},
      {"destroyed target", 0, true, "gun", 0, "boom"},
      {"hit of another type", 3, true, "gun", 1, "ouch"},
      {"unknown weapon", 3, true, "no-such-gun", 0, "ouch"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    const uint32_t id = hitTarget(c.hitPoints, c.armoured);
    hit(id, c.weapon, c.type);
    const sound::VirtualSoundSource* source = system.oneShotSource(id);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(soundOf(source), c.heard);
    // The weapon's sound cuts the target's own one off: one sound is heard.
    EXPECT_EQ(record->playing(), 1);
    EXPECT_FLOAT_EQ(realOf(source).position.x, rig.position(id).x);
    // The sound is ended by hand here, and the source is given back at the next step, not at the
    // moment it ends.
    record->finishAll();
    step();
    EXPECT_EQ(system.oneShotSource(id), nullptr) << "collected once it has ended";
    EXPECT_EQ(manager.busyRealSources(), 0);
  }
}

TEST_F(SoundSystemTest, TwoShotsOfOneUnitPlayAtOnce)
{
  // The shooter has no Sound component: what is heard at a shot comes from the weapon's data.
  const uint32_t shooter = rig.unit(2);
  // The second shot finds the first source still playing and therefore gets one of its own.
  rig.events.raise(scripting::EventDataFire(shooter, 5, 0, "gun"));
  rig.events.raise(scripting::EventDataFire(shooter, 5, 1, "gun"));
  EXPECT_EQ(system.shotSourceCount(shooter), 2u);
  EXPECT_EQ(record->playing(), 2);
  step();
  EXPECT_EQ(system.shotSourceCount(shooter), 2u) << "playing shots are kept";

  // A finished shot's source is taken again before a new one is made.
  record->finishAll();
  // Both earlier shots are over but not yet collected. This one takes over one of their sources,
  // so the count stays at 2, and the step then drops the other, which is idle.
  rig.events.raise(scripting::EventDataFire(shooter, 5, 0, "gun"));
  EXPECT_EQ(system.shotSourceCount(shooter), 2u);
  step();
  EXPECT_EQ(system.shotSourceCount(shooter), 1u);

  // A close-combat blow's announcement plays the close weapon's sound at the attacker.
  rig.events.raise(scripting::EventDataUUSII(scripting::events::PreFire, shooter, 5, "blade", 0, 1));
  // The shot from before is still playing, so the blow adds a second source.
  EXPECT_EQ(system.shotSourceCount(shooter), 2u);
  EXPECT_EQ(record->playing(), 2);
  // A weapon without a data file, or an attacker without position, plays nothing.
  rig.events.raise(scripting::EventDataFire(shooter, 5, 0, "no-such-gun"));
  rig.events.raise(scripting::EventDataFire(12345, 5, 0, "gun"));
  EXPECT_EQ(record->playing(), 2);
  EXPECT_EQ(system.shotSourceCount(12345), 0u);
}

TEST_F(SoundSystemTest, ResetAndRemovalGiveTheMovementAndTurnSoundsBack)
{
  components::SoundComponent sounds;
  sounds.moveSounds = soundList({"engine"});
  sounds.linkedTurnSounds = soundList({"creak"});
  // With this delay an ordinary stop would fade, so silence right after the removal and the reset
  // shows that both cut the sound off.
  sounds.moveSoundEndDelay = 500.0f;
  const uint32_t a = soundingUnit(1, sounds);
  const uint32_t b = soundingUnit(2, sounds);
  // Unit a has no parent link and counts as its own formation, which lets its turn sound play.
  rig.turnCounter->actingEntities.insert(a);
  for (uint32_t id : {a, b})
  {
    rig.move.startedMoving().push(id);
  }
  rig.move.membersTurned().push(a);
  step();
  // Two engines and the creak of unit a. The removal takes two of them away and leaves the engine
  // of unit b.
  ASSERT_EQ(record->playing(), 3);

  system.entityWillBeRemoved(a, systems::RemovalReason::Destroyed);
  EXPECT_EQ(system.movementSource(a), nullptr);
  EXPECT_EQ(system.turnSource(a), nullptr);
  EXPECT_FALSE(system.isMoving(a));
  EXPECT_EQ(record->playing(), 1) << "removal does not fade";

  const uint32_t shooter = rig.unit(4);
  rig.events.raise(scripting::EventDataFire(shooter, 5, 0, "gun"));
  // Two sounds play before this call, the engine of unit b and the shot. The one left afterwards
  // is the shot.
  system.reset();
  EXPECT_EQ(system.movementSource(b), nullptr);
  EXPECT_FALSE(system.isMoving(b));
  EXPECT_EQ(record->playing(), 1) << "shots play on through a reset";
  EXPECT_EQ(system.shotSourceCount(shooter), 1u);
}

TEST_F(SoundSystemTest, WithoutASoundDeviceNothingIsHeardAndNothingIsHeld)
{
  auto silent = std::make_shared<DeviceRecord>();
  // The false makes the device unavailable. This manager has its own record, so nothing played by
  // the fixture's manager can show up in it.
  sound::SoundManager deaf{rig.config, rig.commands,
                           std::make_unique<soundtest::RecordingSoundDevice>(silent, false)};
  // Both systems listen to the same events, so the fixture's system still answers the shot and the
  // hit below. The checks therefore look only at this system and the silent record.
  systems::SoundSystem quiet{rig.rules.store, deaf, rig.move, rig.events, rig.weapons};
  components::SoundComponent sounds;
  sounds.moveSounds = soundList({"engine"});
  const uint32_t mover = soundingUnit(1, sounds);
  const uint32_t target = hitTarget(3, true);
  rig.move.startedMoving().push(mover);
  quiet.update(false, systems::STEP_LENGTH);
  rig.events.raise(scripting::EventDataFire(mover, target, 0, "gun"));
  hit(target, "gun", 0);
  // Without a device the lookups give null and a count of zero, so callers must expect no source
  // even for a unit that is moving or has just fired.
  EXPECT_EQ(quiet.movementSource(mover), nullptr);
  EXPECT_EQ(quiet.shotSourceCount(mover), 0u);
  EXPECT_EQ(quiet.oneShotSource(target), nullptr);
  EXPECT_TRUE(silent->sources.empty());
}

} // namespace
