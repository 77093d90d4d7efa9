// A 16-bit PCM WAV file as bytes, written by hand so that any test can make sound files without the
// decoder's library. Every sample follows sampleAt, which differs per frame and channel.
#pragma once

#include <cstdint>
#include <string>

namespace soundtest
{

inline int16_t sampleAt(int64_t frame, int channel)
{
  return static_cast<int16_t>((frame * 37 + channel * 1000) % 20000 - 10000);
}

inline std::string waveBytes(int rate, int channels, int64_t frames)
{
  std::string bytes;
  auto put = [&bytes](uint32_t value, int size)
  {
    for (int i = 0; i < size; ++i)
    {
      bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
  };
  const auto data = static_cast<uint32_t>(frames * channels * 2);
  bytes += "RIFF";
  put(36 + data, 4);
  bytes += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(static_cast<uint32_t>(channels), 2);
  put(static_cast<uint32_t>(rate), 4);
  put(static_cast<uint32_t>(rate * channels * 2), 4);
  put(static_cast<uint32_t>(channels * 2), 2);
  put(16, 2);
  bytes += "data";
  put(data, 4);
  for (int64_t f = 0; f < frames; ++f)
  {
    for (int c = 0; c < channels; ++c)
    {
      put(static_cast<uint16_t>(sampleAt(f, c)), 2);
    }
  }
  return bytes;
}

} // namespace soundtest
