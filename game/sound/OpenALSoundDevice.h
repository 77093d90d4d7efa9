// The sound manager's device on OpenAL: its own device and context, made current for the process.
#pragma once

#include "game/sound/SoundDevice.h"

namespace sound
{

// The device SoundManager creates for itself when its constructor is handed none. Copying is
// deleted, so a single object stands for the pair of handles below.
class OpenALSoundDevice final : public SoundDevice
{
public:
  OpenALSoundDevice() = default;
  ~OpenALSoundDevice() override;
  OpenALSoundDevice(const OpenALSoundDevice&) = delete;
  OpenALSoundDevice& operator=(const OpenALSoundDevice&) = delete;

  // SoundManager calls this first, from its constructor, and makes sources or buffers only after
  // it has returned true.
  bool open() override;
  uint32_t makeSource() override;
  void deleteSource(uint32_t source) override;
  uint32_t makeBuffer(int channels, const int16_t* samples, uint32_t bytes, int frequency) override;
  void deleteBuffer(uint32_t buffer) override;
  int takeError() override;
  void setBuffer(uint32_t source, uint32_t buffer) override;
  void setPosition(uint32_t source, const engine::Vector3F& position) override;
  void setVelocity(uint32_t source, const engine::Vector3F& velocity) override;
  void setPitch(uint32_t source, float pitch) override;
  void setGain(uint32_t source, float gain) override;
  void setLooping(uint32_t source, bool looping) override;
  void setRelative(uint32_t source, bool relative) override;
  void play(uint32_t source) override;
  // On false SoundManager deletes the source and puts a new one in its slot; on true it reuses the
  // same id.
  bool stop(uint32_t source) override;
  bool isPlaying(uint32_t source) override;
  void setListenerPosition(const engine::Vector3F& position) override;

private:
  // Untyped, so this header needs no OpenAL include.
  void* device_ = nullptr;
  void* context_ = nullptr;
};

} // namespace sound
