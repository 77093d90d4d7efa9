/*
 * Plays sounds through virtual sources that borrow from a fixed pool of real device sources. A
 * name goes from setSound() to findSound(), which looks it up in the table read at construction
 * and on first use has loadSound() decode the file into a device buffer. play() takes a free real
 * source and copies the stored settings to it; stop() gives it back or has it replaced. The
 * virtual sources compete for the busy flags in realSources_, so a started one keeps its real
 * source until it is stopped. Without an open device no sound is found, so play() never reaches
 * the device.
 */
#include "game/sound/SoundManager.h"

#include "game/core/Config.h"
#include "game/core/log/Logger.h"
#include "game/scripting/CommandManager.h"
#include "game/sound/OpenALSoundDevice.h"
#include "game/utils/InternedString.h"
#include "game/utils/JsonFile.h"
#include "game/utils/Paths.h"
#include "platform/audio/AudioFile.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <vector>

namespace sound
{

namespace
{

// The same key registers the listener, removes it and reads the value, so the three must stay in
// step.
const char* const SOUND_SETTING = "sound-enabled";

// The sound table's path relative to the application directory.
std::string soundTablePath()
{
  // Kept relative because readSoundTable() also prints it in its warnings; the caller adds the
  // bundle directory.
  const std::string preferred = "art/sounds/sounds.json";
  return z2d::utils::fileExists(z2d::utils::bundleDirectory() + preferred) ? preferred : "sounds/sounds.json";
}

// The folder of the sounds' data files, with a trailing "/".
std::string soundFolder()
{
  // Chosen by whether the directory exists, independently of which sound table was found. Unlike
  // the table's path, the result already includes the bundle directory.
  const std::string bundle = z2d::utils::bundleDirectory();
  return z2d::utils::isDirectory(bundle + "art/sounds") ? bundle + "art/sounds/" : bundle + "sounds/";
}

// The whole file as interleaved 16-bit samples; false, logged, when it cannot be decoded.
bool decodeSound(const std::string& path, std::vector<int16_t>& samples, int& channels, int& frequency)
{
  platform::audio::AudioFile file;
  if (const int status = file.open(path); status != 0)
  {
    logger_log(LOG_LEVEL_WARNING, "MyGetOpenALAudioData: ExtAudioFileOpenURL: Error %d", status);
    return false;
  }
  const platform::audio::AudioFileFormat& format = file.readFormat();
  if (format.channels > 2)
  {
    logger_log(LOG_LEVEL_WARNING,
               "MyGetOpenALAudioData - Unsupported Format, channel count is greater than stereo");
    return false;
  }
  // A header with no channels or a rate that is no playable frequency has no usable data.
  if (format.channels < 1 || !(format.sampleRate >= 1.0 && format.sampleRate <= 1000000.0))
  {
    logger_log(LOG_LEVEL_WARNING, "Sound file with %d channels at %.0f Hz cannot be played: %s",
               static_cast<int>(format.channels), format.sampleRate, path.c_str());
    return false;
  }
  channels = format.channels;
  frequency = static_cast<int>(format.sampleRate);
  // Read in chunks rather than trusting the header's length for one allocation.
  const uint64_t maxFrames = SoundManager::MAX_SOUND_BYTES / (2u * static_cast<uint64_t>(channels));
  constexpr int64_t CHUNK = 16384;
  samples.clear();
  for (;;)
  {
    // The vector grows by a full chunk, is filled from the old end, and is then cut back to what
    // was really read. A stereo chunk of 16384 frames adds 32768 samples; if only 100 frames
    // arrive, 200 samples of it stay.
    const std::size_t used = samples.size();
    samples.resize(used + static_cast<std::size_t>(CHUNK * channels));
    const int64_t read = file.readFrames(samples.data() + used, CHUNK);
    samples.resize(used + static_cast<std::size_t>(read * channels));
    if (read <= 0)
    {
      break;
    }
    // Tested after each chunk, so the buffer exceeds the limit by at most one chunk before the
    // sound is refused.
    if (samples.size() / static_cast<std::size_t>(channels) > maxFrames)
    {
      logger_log(LOG_LEVEL_WARNING, "Sound file too long (more than %u bytes of samples): %s",
                 static_cast<unsigned>(SoundManager::MAX_SOUND_BYTES), path.c_str());
      samples.clear();
      return false;
    }
  }
  return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Virtual sources

bool VirtualSoundSource::setSound(const std::string& name)
{
  // Stopping first returns the real source to the pool, even when the new name turns out to be
  // unknown.
  if (started_)
  {
    stop();
  }
  const SoundBuffer* sound = manager_->findSound(name);
  if (sound == nullptr)
  {
    hasSound_ = false;
    return false;
  }
  buffer_ = sound->buffer;
  looping_ = sound->looping;
  gain_ = sound->gain;
  hasSound_ = true;
  return true;
}

bool VirtualSoundSource::setRandomSound(const Names& names)
{
  if (names.empty())
  {
    return setSound(std::string());
  }
  // The remainder keeps the index inside the list: a draw of 7 with 3 names picks index 1. Each
  // call with a non-empty list uses up one draw, so the number of calls affects which sounds later
  // calls choose. A null entry is treated as the empty name.
  const z2d::utils::InternedString* name = names[manager_->drawRandom() % names.size()];
  return setSound(name != nullptr ? name->str() : std::string());
}

// Marks the source started even when no real source was free; it then stays silent until it is
// stopped and played again. A sound that ends by itself also leaves the source started, so stop()
// must come before the next play().
void VirtualSoundSource::play()
{
  if (started_ || !hasSound_)
  {
    return;
  }
  if (!hasSource_)
  {
    // Passing hasSource_ by reference lets the manager report whether the pool had a free source.
    source_ = manager_->grabRealSource(hasSource_);
  }
  if (hasSource_)
  {
    SoundDevice& device = *manager_->device_;
    // A real source still carries the settings of whoever held it before, so each setting is
    // written again before it plays.
    device.setBuffer(source_, buffer_);
    device.setPosition(source_, position_);
    device.setVelocity(source_, velocity_);
    device.setPitch(source_, pitch_);
    device.setGain(source_, gain_);
    device.setLooping(source_, looping_);
    device.setRelative(source_, relative_);
    // With sound switched off the real source is still taken and set up, but not started.
    // Switching sound on later does not start it; that takes a stop() and a new play().
    if (manager_->isEnabled())
    {
      device.play(source_);
    }
  }
  started_ = true;
}

// Does nothing on a source that is not started, so callers may stop at any time.
void VirtualSoundSource::stop()
{
  if (!started_)
  {
    return;
  }
  started_ = false;
  // A source that found the pool empty has nothing to give back, and its source_ does not name a
  // source it holds.
  if (hasSource_)
  {
    if (manager_->device_->stop(source_))
    {
      manager_->releaseRealSource(source_);
    }
    else
    {
      manager_->replaceRealSource(source_);
    }
  }
  hasSource_ = false;
}

// Like the other setters, stores the values for the next play() and passes them on at once only
// while a real source is held.
void VirtualSoundSource::setPositionAndVelocity(const engine::Vector3F& position,
                                                const engine::Vector3F& velocity)
{
  position_ = position;
  velocity_ = velocity;
  if (started_ && hasSource_)
  {
    manager_->device_->setPosition(source_, position_);
    manager_->device_->setVelocity(source_, velocity_);
  }
}

void VirtualSoundSource::setPitch(float pitch)
{
  pitch_ = pitch;
  if (started_ && hasSource_)
  {
    manager_->device_->setPitch(source_, pitch_);
  }
}

void VirtualSoundSource::setGain(float gain)
{
  gain_ = gain;
  if (started_ && hasSource_)
  {
    manager_->device_->setGain(source_, gain_);
  }
}

void VirtualSoundSource::setRelative(bool relative)
{
  relative_ = relative;
  if (started_ && hasSource_)
  {
    manager_->device_->setRelative(source_, relative_);
  }
}

// Asks the device, so it turns false when a sound runs out although isStarted() stays true.
bool VirtualSoundSource::isPlaying() const
{
  return hasSource_ && manager_->device_->isPlaying(source_);
}

// ---------------------------------------------------------------------------------------------
// The manager

SoundManager::SoundManager(core::Config& config, scripting::CommandManager& commands,
                           std::unique_ptr<SoundDevice> device)
    : device_(device != nullptr ? std::move(device) : std::make_unique<OpenALSoundDevice>()), config_(config),
      commands_(commands)
{
  commands_.registerCommandS(
      "playSound", [this](const std::string& name) { playSound(name); }, std::string(), this);
  hasDevice_ = device_->open();
  if (!hasDevice_)
  {
    logger_log(LOG_LEVEL_WARNING, "Cannot open audio device.");
  }
  else
  {
    for (int i = 0; i < REAL_SOURCE_COUNT; ++i)
    {
      // A fixed pool made up front: play() never creates sources, it only looks for one that is
      // not busy.
      realSources_.push_back(RealSource{device_->makeSource(), false});
    }
    readSoundTable();
  }
  config_.addListener(SOUND_SETTING, this, [this](const std::string& key) { configChanged(key); });
  enabled_ = config_.getBool(SOUND_SETTING);
}

// Callbacks are removed first, because they capture this object.
SoundManager::~SoundManager()
{
  config_.removeListener(SOUND_SETTING, this);
  commands_.removeOwner(this);
  // Sources are stopped while their real sources still exist. Deleting those before the buffers
  // matters too, since OpenAL refuses to delete a buffer that is still attached to a source.
  for (const auto& source : made_)
  {
    if (source->started_)
    {
      source->stop();
    }
  }
  if (hasDevice_)
  {
    for (const RealSource& source : realSources_)
    {
      device_->deleteSource(source.id);
    }
    for (const auto& loaded : loaded_)
    {
      device_->deleteBuffer(loaded.second->buffer);
    }
  }
}

// Fills table_ without opening any sound file; a broken row is skipped and the rest are still
// read.
void SoundManager::readSoundTable()
{
  const std::string relative = soundTablePath();
  rapidjson::Document document;
  if (!z2d::utils::readJsonFile(document, z2d::utils::bundleDirectory() + relative, "SoundManager"))
  {
    return;
  }
  if (!document.IsObject() || !document.HasMember("sounds") || !document["sounds"].IsArray())
  {
    logger_log(LOG_LEVEL_WARNING, "In '%s': \"sounds\" is not an array; no sounds.", relative.c_str());
    return;
  }
  for (const rapidjson::Value& element : document["sounds"].GetArray())
  {
    // An element that is not an object, or whose name is not a string, is as good as nameless.
    const rapidjson::Value* name =
        element.IsObject() && element.HasMember("name") ? &element["name"] : nullptr;
    if (name == nullptr || !name->IsString() || name->GetStringLength() == 0)
    {
      logger_log(LOG_LEVEL_WARNING, "Invalid sound element: no name.");
      continue;
    }
    SoundConfig row;
    row.name.assign(name->GetString(), name->GetStringLength());
    // Only a JSON true counts; a number or a string leaves the sound not looping.
    row.looping = element.HasMember("looping") && element["looping"].IsTrue();
    // A missing or non-numeric gain leaves the sound at its natural volume.
    row.gain = element.HasMember("gain") && element["gain"].IsNumber()
                   ? static_cast<float>(element["gain"].GetDouble())
                   : 1.0f;
    // The first row with a name wins.
    if (table_.count(row.name) != 0)
    {
      logger_log(LOG_LEVEL_WARNING, "In '%s': Duplicate sound name '%s'", relative.c_str(), row.name.c_str());
      continue;
    }
    table_.emplace(row.name, row);
  }
}

const SoundBuffer* SoundManager::findSound(const std::string& name)
{
  // Loaded sounds are answered first, so the file system and the table are not touched again for
  // them. The pointer stays valid while the manager lives, because entries are never removed and
  // each SoundBuffer is held through its own pointer.
  if (auto found = loaded_.find(name); found != loaded_.end())
  {
    return found->second.get();
  }
  // Without a device nothing can be heard: the device's warning said so once, and a warning for
  // every sound the battle asks for would only bury it.
  if (!hasDevice_)
  {
    return nullptr;
  }
  const auto row = table_.find(name);
  if (row == table_.end())
  {
    logger_log(LOG_LEVEL_WARNING, "No sound buffer configuration with name '%s'.", name.c_str());
    return nullptr;
  }
  // The failure was logged when loading was tried; returning here avoids a disk access and a log
  // line on every further request.
  if (failed_.count(name) != 0)
  {
    return nullptr;
  }
  if (!loadSound(row->second))
  {
    failed_.insert(name);
    return nullptr;
  }
  return loaded_.at(name).get();
}

bool SoundManager::loadSound(const SoundConfig& row)
{
  const std::string path = soundFolder() + row.name + ".pcm";
  if (!z2d::utils::fileExists(path))
  {
    logger_log(LOG_LEVEL_WARNING, "Missing sound file: %s", path.c_str());
    return false;
  }
  std::vector<int16_t> samples;
  int channels = 0;
  int frequency = 0;
  const bool decoded = decodeSound(path, samples, channels, frequency);
  if (const int error = device_->takeError(); error != 0)
  {
    logger_log(LOG_LEVEL_ERROR, "Error loading sound: %d", error);
    return false;
  }
  if (!decoded)
  {
    logger_log(LOG_LEVEL_ERROR, "Null data returned when loading sound '%s'.", row.name.c_str());
    return false;
  }
  // The cast cannot lose bits, because decodeSound() accepts at most 32 MiB of samples.
  const auto bytes = static_cast<uint32_t>(samples.size() * sizeof(int16_t));
  auto sound = std::make_unique<SoundBuffer>();
  sound->buffer = device_->makeBuffer(channels, samples.data(), bytes, frequency);
  sound->looping = row.looping;
  sound->gain = row.gain;
  sound->size = bytes;
  loaded_[row.name] = std::move(sound);
  logger_log(LOG_LEVEL_DEBUG, "Successfully loaded sound sample '%s'.", row.name.c_str());
  return true;
}

void SoundManager::playSound(const std::string& name)
{
  // The source is acquired on the first call and kept. A zero position with the relative flag
  // places it at the listener, wherever that moves.
  if (interfaceSource_ == nullptr)
  {
    interfaceSource_ = acquireVirtualSource();
    interfaceSource_->setPositionAndVelocity(engine::Vector3F(), engine::Vector3F());
    interfaceSource_->setRelative(true);
  }
  else
  {
    interfaceSource_->stop();
  }
  interfaceSource_->setSound(name);
  // If the name was not found, hasSound() is false and play() returns at once.
  interfaceSource_->play();
}

// Relinquished sources are reused, the latest first. Pitch and the relative flag go back to their
// defaults here, while looping and gain are set by the next successful setSound(). The pointer
// stays valid for the manager's lifetime because made_ owns the object.
VirtualSoundSource* SoundManager::acquireVirtualSource()
{
  VirtualSoundSource* source = nullptr;
  if (!free_.empty())
  {
    source = free_.back();
    free_.pop_back();
    source->pitch_ = 1.0f;
    source->relative_ = false;
  }
  else
  {
    made_.push_back(std::make_unique<VirtualSoundSource>(*this));
    source = made_.back().get();
  }
  active_.push_back(source);
  return source;
}

void SoundManager::relinquishVirtualSource(VirtualSoundSource* source)
{
  const auto found = std::find(active_.begin(), active_.end(), source);
  // Only a source now in active_ is taken back. Relinquishing it twice would otherwise put it in
  // free_ twice and hand it to two callers.
  if (source == nullptr || found == active_.end())
  {
    logger_log(LOG_LEVEL_WARNING, "Could not relinquish a virtual sound source.");
    return;
  }
  source->stop();
  free_.push_back(source);
  active_.erase(found);
}

void SoundManager::setListenerPosition(const engine::Vector3F& position)
{
  if (hasDevice_)
  {
    device_->setListenerPosition(position);
  }
}

int SoundManager::busyRealSources() const
{
  return static_cast<int>(
      std::count_if(realSources_.begin(), realSources_.end(), [](const RealSource& s) { return s.busy; }));
}

// The flag tells whether a source was found; the returned 0 means nothing without it.
uint32_t SoundManager::grabRealSource(bool& hasSource)
{
  hasSource = false;
  for (RealSource& source : realSources_)
  {
    if (!source.busy)
    {
      source.busy = true;
      hasSource = true;
      return source.id;
    }
  }
  return 0;
}

void SoundManager::releaseRealSource(uint32_t id)
{
  for (RealSource& source : realSources_)
  {
    if (source.id == id)
    {
      source.busy = false;
      return;
    }
  }
}

// The new id goes into the same slot, which keeps the pool at its size and makes the slot free
// again. The caller must drop the old id, as stop() does by clearing hasSource_.
void SoundManager::replaceRealSource(uint32_t id)
{
  for (RealSource& source : realSources_)
  {
    if (source.id == id)
    {
      device_->deleteSource(id);
      source.id = device_->makeSource();
      source.busy = false;
      return;
    }
  }
}

void SoundManager::configChanged(const std::string& key)
{
  if (key == SOUND_SETTING)
  {
    // Affects later play() calls; sources already playing are left alone.
    enabled_ = config_.getBool(SOUND_SETTING);
  }
  logger_log(LOG_LEVEL_INFO, "SoundManager: Config Changed: %s", key.c_str());
}

} // namespace sound
