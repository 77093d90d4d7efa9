// A sound device that records what the sound manager asks of it instead of playing: the calls in
// order, each source's settings and whether it plays. A test ends a sound with finish().
#pragma once

#include "game/sound/SoundDevice.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace soundtest
{

struct RecordedSource
{
  uint32_t buffer = 0;
  engine::Vector3F position;
  engine::Vector3F velocity;
  float pitch = 1.0f;
  float gain = 1.0f;
  bool looping = false;
  bool relative = false;
  bool playing = false;
  int plays = 0;
};

struct RecordedBuffer
{
  int channels = 0;
  uint32_t bytes = 0;
  int frequency = 0;
  std::vector<int16_t> samples;
};

// What the device saw; outlives the device, which the manager owns.
struct DeviceRecord
{
  bool opened = false;
  std::vector<std::string> calls;
  std::map<uint32_t, RecordedSource> sources;
  std::map<uint32_t, RecordedBuffer> buffers;
  std::vector<uint32_t> deletedSources;
  engine::Vector3F listener;

  // The sources that play now.
  int playing() const
  {
    int count = 0;
    for (const auto& entry : sources)
    {
      count += entry.second.playing ? 1 : 0;
    }
    return count;
  }
  // Ends every sound, as when their data has run out.
  void finishAll()
  {
    for (auto& entry : sources)
    {
      entry.second.playing = false;
    }
  }
};

class RecordingSoundDevice final : public sound::SoundDevice
{
public:
  // available false: no device opens, as on a machine without a sound card.
  explicit RecordingSoundDevice(std::shared_ptr<DeviceRecord> record, bool available = true)
      : record_(std::move(record)), available_(available)
  {
  }

  // The next stop of this source is refused as an invalid operation.
  static inline uint32_t refuseStopOf = 0;
  // The next takeError answers this code.
  static inline int pendingError = 0;

  bool open() override
  {
    record_->opened = available_;
    return available_;
  }
  uint32_t makeSource() override
  {
    const uint32_t id = nextSource_++;
    record_->sources[id] = RecordedSource{};
    record_->calls.push_back("makeSource " + std::to_string(id));
    return id;
  }
  void deleteSource(uint32_t source) override
  {
    record_->sources.erase(source);
    record_->deletedSources.push_back(source);
  }
  uint32_t makeBuffer(int channels, const int16_t* samples, uint32_t bytes, int frequency) override
  {
    const uint32_t id = nextBuffer_++;
    record_->buffers[id] =
        RecordedBuffer{channels, bytes, frequency, std::vector<int16_t>(samples, samples + bytes / 2)};
    return id;
  }
  void deleteBuffer(uint32_t buffer) override { record_->buffers.erase(buffer); }
  int takeError() override
  {
    const int error = pendingError;
    pendingError = 0;
    return error;
  }
  void setBuffer(uint32_t source, uint32_t buffer) override
  {
    at(source).buffer = buffer;
    log("buffer", source);
  }
  void setPosition(uint32_t source, const engine::Vector3F& position) override
  {
    at(source).position = position;
    log("position", source);
  }
  void setVelocity(uint32_t source, const engine::Vector3F& velocity) override
  {
    at(source).velocity = velocity;
    log("velocity", source);
  }
  void setPitch(uint32_t source, float pitch) override
  {
    at(source).pitch = pitch;
    log("pitch", source);
  }
  void setGain(uint32_t source, float gain) override
  {
    at(source).gain = gain;
    log("gain", source);
  }
  void setLooping(uint32_t source, bool looping) override
  {
    at(source).looping = looping;
    log("looping", source);
  }
  void setRelative(uint32_t source, bool relative) override
  {
    at(source).relative = relative;
    log("relative", source);
  }
  void play(uint32_t source) override
  {
    at(source).playing = true;
    ++at(source).plays;
    log("play", source);
  }
  bool stop(uint32_t source) override
  {
    at(source).playing = false;
    log("stop", source);
    if (refuseStopOf == source && source != 0)
    {
      refuseStopOf = 0;
      return false;
    }
    return true;
  }
  bool isPlaying(uint32_t source) override { return at(source).playing; }
  void setListenerPosition(const engine::Vector3F& position) override { record_->listener = position; }

private:
  RecordedSource& at(uint32_t source) { return record_->sources[source]; }
  void log(const char* what, uint32_t source)
  {
    record_->calls.push_back(std::string(what) + " " + std::to_string(source));
  }

  std::shared_ptr<DeviceRecord> record_;
  bool available_;
  uint32_t nextSource_ = 1;
  uint32_t nextBuffer_ = 100;
};

} // namespace soundtest
