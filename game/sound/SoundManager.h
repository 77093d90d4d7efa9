// Plays the game's sound effects: reads the sound table once, loads each sound's data on first use
// into one device buffer, and hands out virtual sound sources that borrow one of eight real sources
// only while they play. Sound effects follow the setting "sound-enabled".
#pragma once

#include "engine/foundation/Vector3F.h"
#include "game/sound/SoundDevice.h"

#include <cstdint>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace core
{
class Config;
}
namespace scripting
{
class CommandManager;
}
namespace z2d::utils
{
class InternedString;
}

namespace sound
{

class SoundManager;

// One row of the sound table.
struct SoundConfig
{
  std::string name;
  bool looping = false;
  float gain = 1.0f;
};

// One loaded sound.
struct SoundBuffer
{
  uint32_t buffer = 0;
  bool looping = false;
  float gain = 1.0f;
  uint32_t size = 0;
};

// A light sound source that callers place, tune and start as often as they like; it holds a real
// source of the device only from play to stop. Made and owned by the manager, reused, never destroyed.
class VirtualSoundSource
{
public:
  using Names = std::vector<const z2d::utils::InternedString*>;

  explicit VirtualSoundSource(SoundManager& manager) : manager_(&manager) {}
  VirtualSoundSource(const VirtualSoundSource&) = delete;
  VirtualSoundSource& operator=(const VirtualSoundSource&) = delete;

  // Stops a started source, then takes the named sound's buffer, looping and gain; when the sound
  // is not found those stay as they were and the source has no sound. Whether it was found.
  bool setSound(const std::string& name);
  // setSound with one of the names drawn by the manager's random source; an empty list asks for the
  // empty name.
  bool setRandomSound(const Names& names);
  void play();
  void stop();
  void setPositionAndVelocity(const engine::Vector3F& position, const engine::Vector3F& velocity);
  void setPitch(float pitch);
  void setGain(float gain);
  void setRelative(bool relative);
  bool isPlaying() const;

  bool isStarted() const { return started_; }
  bool hasSound() const { return hasSound_; }
  float pitch() const { return pitch_; }
  float gain() const { return gain_; }
  bool relative() const { return relative_; }
  bool looping() const { return looping_; }
  const engine::Vector3F& position() const { return position_; }
  const engine::Vector3F& velocity() const { return velocity_; }
  // The real source while one is held.
  bool hasSource() const { return hasSource_; }
  uint32_t source() const { return source_; }

private:
  friend class SoundManager;

  SoundManager* manager_;
  uint32_t buffer_ = 0;
  engine::Vector3F position_;
  engine::Vector3F velocity_;
  float pitch_ = 1.0f;
  bool relative_ = false;
  float gain_ = 1.0f;
  bool looping_ = false;
  bool started_ = false;
  uint32_t source_ = 0;
  bool hasSource_ = false;
  bool hasSound_ = false;
};

class SoundManager
{
public:
  static constexpr int REAL_SOURCE_COUNT = 8;
  // The longest sound accepted, in bytes of decoded 16-bit samples; longer data is refused, so that
  // a file whose header claims a huge length cannot make the reader allocate without bound.
  static constexpr uint64_t MAX_SOUND_BYTES = 32u * 1024u * 1024u;

  // Registers "playSound", opens the device (OpenAL unless one is given), makes the real sources,
  // reads the sound table and follows "sound-enabled". Both references must outlive the manager.
  SoundManager(core::Config& config, scripting::CommandManager& commands,
               std::unique_ptr<SoundDevice> device = nullptr);
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // Plays the sound at the listener on the one interface source, cutting off the sound it played.
  void playSound(const std::string& name);
  VirtualSoundSource* acquireVirtualSource();
  void relinquishVirtualSource(VirtualSoundSource* source);
  void setListenerPosition(const engine::Vector3F& position);
  bool isEnabled() const { return enabled_; }
  // The loaded sound, loading it on first use; null for a name without table row or whose data
  // failed to load (a failed sound is never tried again).
  const SoundBuffer* findSound(const std::string& name);

  // Whether a device was opened.
  bool hasDevice() const { return hasDevice_; }
  const std::unordered_map<std::string, SoundConfig>& soundTable() const { return table_; }
  // The random source of setRandomSound: seeded, so that the choices repeat from run to run.
  void assignRandomSeed(uint32_t seed) { random_.seed(seed); }
  uint32_t drawRandom() { return static_cast<uint32_t>(random_()); }
  // How many of the real sources are held.
  int busyRealSources() const;
  SoundDevice* device() const { return device_.get(); }

private:
  friend class VirtualSoundSource;

  struct RealSource
  {
    uint32_t id = 0;
    bool busy = false;
  };

  void readSoundTable();
  bool loadSound(const SoundConfig& row);
  uint32_t grabRealSource(bool& hasSource);
  void releaseRealSource(uint32_t id);
  void replaceRealSource(uint32_t id);
  void configChanged(const std::string& key);

  std::unique_ptr<SoundDevice> device_;
  bool hasDevice_ = false;
  std::unordered_map<std::string, SoundConfig> table_;
  std::unordered_map<std::string, std::unique_ptr<SoundBuffer>> loaded_;
  bool enabled_ = true;
  std::vector<RealSource> realSources_;
  std::vector<VirtualSoundSource*> free_;
  std::vector<VirtualSoundSource*> active_;
  VirtualSoundSource* interfaceSource_ = nullptr;
  core::Config& config_;
  scripting::CommandManager& commands_;
  std::set<std::string> failed_;
  std::vector<std::unique_ptr<VirtualSoundSource>> made_;
  std::minstd_rand random_{1};
};

} // namespace sound
