// Decodes one sound file into 16-bit signed PCM of one or two channels, frame by frame; one per
// decoding job, never shared between threads.
#pragma once

#include "platform/audio/AudioFile.h"

#include <cstdint>

namespace engine
{

// A frame count or offset that means none.
constexpr std::uint32_t INVALID_FRAME_INDEX = 0xFFFFFFFFu;

class AudioDecoder
{
public:
  // The highest sample rate accepted: the decoding buffers grow with the rate, so a header may not
  // choose their size at will.
  static constexpr std::uint32_t kHighestSampleRate = 384000;

  AudioDecoder() = default;
  AudioDecoder(const AudioDecoder&) = delete;
  AudioDecoder& operator=(const AudioDecoder&) = delete;
  ~AudioDecoder();

  bool open(const char* path);
  void close();

  // Frames read into the destination (frames x bytes per frame bytes); 0 on refusal or at the end.
  std::uint32_t read(std::uint32_t framesToRead, char* pcmBuf);
  // Reads until the span is full or the data ends, then zero-fills the frames still missing.
  std::uint32_t readFramesPadded(std::uint32_t framesToRead, char* pcmBuf);
  bool seek(std::uint32_t frameOffset);

  bool isOpened() const { return opened; }
  std::uint32_t totalFrames() const { return frames; }
  std::uint32_t bytesPerFrame() const { return frameBytes; }
  std::uint32_t sampleRate() const { return rate; }
  std::uint32_t channelCount() const { return channels; }

private:
  void forget();

  platform::audio::AudioFile file;
  bool opened = false;
  std::uint32_t frames = 0;
  std::uint32_t frameBytes = 0;
  std::uint32_t rate = 0;
  std::uint32_t channels = 0;
};

} // namespace engine
