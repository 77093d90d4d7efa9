// The few operations of the sound card that the sound manager uses: one device with its listener,
// sources that play buffers of 16-bit PCM. The program plays through OpenAL (OpenALSoundDevice);
// tests put a recording device in its place to see what would be heard without a sound card.
#pragma once

#include "engine/foundation/Vector3F.h"

#include <cstdint>

namespace sound
{

class SoundDevice
{
public:
  virtual ~SoundDevice() = default;

  // Opens the default device and makes its context current, with inverse-distance-clamped
  // attenuation and a listener looking down the negative z axis with y up. False when no device.
  virtual bool open() = 0;

  virtual uint32_t makeSource() = 0;
  virtual void deleteSource(uint32_t source) = 0;
  // A buffer filled with interleaved 16-bit samples of one or two channels; 0 when refused.
  virtual uint32_t makeBuffer(int channels, const int16_t* samples, uint32_t bytes, int frequency) = 0;
  virtual void deleteBuffer(uint32_t buffer) = 0;
  // The pending error code, cleared by the read (0: none).
  virtual int takeError() = 0;

  virtual void setBuffer(uint32_t source, uint32_t buffer) = 0;
  virtual void setPosition(uint32_t source, const engine::Vector3F& position) = 0;
  virtual void setVelocity(uint32_t source, const engine::Vector3F& velocity) = 0;
  virtual void setPitch(uint32_t source, float pitch) = 0;
  virtual void setGain(uint32_t source, float gain) = 0;
  virtual void setLooping(uint32_t source, bool looping) = 0;
  virtual void setRelative(uint32_t source, bool relative) = 0;
  virtual void play(uint32_t source) = 0;
  // Stops the source; false when the device refused it as an invalid operation (the source is then
  // unusable and must be replaced).
  virtual bool stop(uint32_t source) = 0;
  virtual bool isPlaying(uint32_t source) = 0;

  virtual void setListenerPosition(const engine::Vector3F& position) = 0;
};

} // namespace sound
