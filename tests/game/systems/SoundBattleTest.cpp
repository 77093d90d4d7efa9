// The sample mod's sounds: every sound its data names, and every music the program asks for,
// resolves to a file that decodes; and the headless battle runs to its end with the sound system
// attached, on a recording device or on none, and ends the same either way.
#include "game/sound/MusicPlayer.h"
#include "game/sound/SoundManager.h"
#include "game/staticmodel/WeaponSpecManager.h"
#include "game/systems/SoundSystem.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"
#include "platform/audio/TrackPlayer.h"
#include "tests/game/shell/BundledRootTest.h"
#include "tests/game/shell/ComputerBattle.h"
#include "tests/game/sound/RecordingSoundDevice.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <set>

namespace
{

using core::testing::bundleRoot;

// The sound names of every weapon of the sample, and the interface sounds the windows play.
std::set<std::string> namedSounds(staticmodel::WeaponSpecManager& weapons)
{
  std::set<std::string> names = {"button-press", "victory", "defeat"};
  auto add = [&names](const std::vector<const z2d::utils::InternedString*>& list)
  {
    for (const z2d::utils::InternedString* name : list)
    {
      names.insert(name->str());
    }
  };
  for (const std::string& weapon : weapons.weaponNames())
  {
    if (const staticmodel::RangedWeaponSpec* ranged = weapons.rangedWeaponSpecQuiet(weapon))
    {
      add(ranged->shootSounds());
      add(ranged->hitSoftSounds());
      add(ranged->hitArmouredSounds());
    }
    if (const staticmodel::CloseWeaponSpec* close = weapons.closeWeaponSpec(weapon))
    {
      add(close->shootSounds());
      add(close->hitSoftSounds());
      add(close->hitArmouredSounds());
    }
  }
  return names;
}

using SampleSounds = core::testing::BundledRootTest;

TEST_F(SampleSounds, EverySoundTheSampleNamesLoads)
{
  ASSERT_TRUE(searched);
  staticmodel::WeaponSpecManager weapons;
  const std::set<std::string> names = namedSounds(weapons);
  ASSERT_GT(names.size(), 10u) << "the weapons name their sounds";
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  auto record = std::make_shared<soundtest::DeviceRecord>();
  sound::SoundManager sounds(config, commands, std::make_unique<soundtest::RecordingSoundDevice>(record));
  for (const std::string& name : names)
  {
    const sound::SoundBuffer* loaded = sounds.findSound(name);
    ASSERT_NE(loaded, nullptr) << name;
    EXPECT_GT(loaded->size, 0u) << name;
  }
  // Every row of the table has its file, and nothing was reported.
  for (const auto& row : sounds.soundTable())
  {
    EXPECT_NE(sounds.findSound(row.first), nullptr) << row.first;
  }
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  EXPECT_EQ(log.errors(), std::vector<std::string>{});
}

TEST_F(SampleSounds, EveryMusicTheProgramAsksForDecodes)
{
  ASSERT_TRUE(searched);
  sound::MusicPlayer music(config);
  for (const char* name : {"ingame", "victory", "defeat"})
  {
    SCOPED_TRACE(name);
    EXPECT_TRUE(music.hasMusic(name));
    std::vector<std::string> tracks = {name};
    const std::string playlistPath = bundleRoot() + "music/" + name + ".json";
    rapidjson::Document document;
    if (z2d::utils::fileExists(playlistPath) && z2d::utils::readJsonFile(document, playlistPath, "test"))
    {
      tracks = sound::readPlaylistItems(document);
      EXPECT_FALSE(tracks.empty());
    }
    for (const std::string& track : tracks)
    {
      EXPECT_NE(platform::audio::openTrackPlayer(bundleRoot() + "music/" + track + ".mp3"), nullptr) << track;
    }
  }
}

// Hands the battle's steps and notices to a sound system that may come and go while the root's
// system manager, which keeps plain pointers, lives on.
class SoundRelay final : public systems::System
{
public:
  systems::SoundSystem* target = nullptr;
  // Runs before every step.
  std::function<void()> beforeStep;

  void update(bool moreStepsFollow, float dt) override
  {
    if (beforeStep)
    {
      beforeStep();
    }
    if (target != nullptr)
    {
      target->update(moreStepsFollow, dt);
    }
  }
  void reset() override
  {
    if (target != nullptr)
    {
      target->reset();
    }
  }
  void entityWillBeRemoved(uint32_t entity, systems::RemovalReason reason) override
  {
    if (target != nullptr)
    {
      target->entityWillBeRemoved(entity, reason);
    }
  }
  void entityRemoved(uint32_t) override {}
  void scenarioLoaded(const staticmodel::World&) override {}
  void gameClosed() override {}
};

// One headless battle of the ridge with a sound system on the given device.
struct SoundingBattle
{
  SoundingBattle(core::Config& config, bool deviceAvailable)
  {
    battle.emplace(config);
    core::GameServices& g = battle->game();
    sounds.emplace(g.config, g.commands,
                   std::make_unique<soundtest::RecordingSoundDevice>(record, deviceAvailable));
    system.emplace(g.store, *sounds, g.moveSystem, g.events, g.weapons);
    relay.target = &*system;
    // The recorded sounds end half a second (thirty steps) after they start, or so.
    relay.beforeStep = [this]
    {
      if (++steps % 30 == 0)
      {
        record->finishAll();
      }
    };
    g.systemManager.addSystem(&relay);
  }
  ~SoundingBattle()
  {
    relay.target = nullptr;
    system.reset();
    sounds.reset();
    battle.reset();
  }

  SoundRelay relay;
  int64_t steps = 0;
  std::shared_ptr<soundtest::DeviceRecord> record = std::make_shared<soundtest::DeviceRecord>();
  std::optional<battletest::ComputerBattle> battle;
  std::optional<sound::SoundManager> sounds;
  std::optional<systems::SoundSystem> system;
};

using SoundBattle = core::testing::BundledRootTest;

TEST_F(SoundBattle, TheHeadlessBattleEndsAlikeWithOrWithoutASoundDevice)
{
  ASSERT_TRUE(searched);
  std::vector<std::string> heardStates;
  {
    SoundingBattle heard(config, true);
    ASSERT_TRUE(heard.battle->start(bundleRoot() + battletest::RIDGE, battletest::DIE));
    ASSERT_TRUE(heard.battle->playToEnd(battletest::FRAME_CAP));
    heardStates = heard.battle->turnStates;
    int plays = 0;
    for (const auto& [id, source] : heard.record->sources)
    {
      (void)id;
      plays += source.plays;
    }
    // Volleys, cannon and hits all sounded: far more than the eight real sources at once.
    std::cout << "plays " << plays << " buffers " << heard.record->buffers.size() << " turns "
              << heard.battle->turnStates.size() << "\n";
    EXPECT_GT(plays, 8);
    EXPECT_GT(heard.record->buffers.size(), 3u) << "several different sounds were heard";
    EXPECT_EQ(log.warnings(), std::vector<std::string>{}) << "every sound of the battle resolves";
  }
  log.clear();
  SoundingBattle silent(config, false);
  ASSERT_TRUE(silent.battle->start(bundleRoot() + battletest::RIDGE, battletest::DIE));
  ASSERT_TRUE(silent.battle->playToEnd(battletest::FRAME_CAP));
  EXPECT_TRUE(log.warned("Cannot open audio device."));
  EXPECT_TRUE(silent.record->sources.empty());
  EXPECT_EQ(silent.battle->turnStates, heardStates) << "sound never changes the battle";
}

} // namespace
