// A sound file opened for decoding to interleaved 16-bit signed PCM: the decoding service the engine's
// audio loader stands on (WAV, Ogg, FLAC and the other containers the host decoder knows).
#pragma once

#include <cstdint>
#include <string>

namespace platform::audio
{

// What the file's header says of its data.
struct AudioFileFormat
{
  double sampleRate = 0.0;
  std::int32_t channels = 0;
  std::int64_t frames = 0;
};

class AudioFile
{
public:
  AudioFile() = default;
  AudioFile(const AudioFile&) = delete;
  AudioFile& operator=(const AudioFile&) = delete;
  ~AudioFile();

  // 0 when the file was opened, else the decoder's non-zero error code; an open file is closed first.
  int open(const std::string& path);
  void close();
  bool isOpen() const { return handle != nullptr; }

  // The header's facts; zero while no file is open.
  const AudioFileFormat& readFormat() const { return format; }

  // Up to `frames` frames into `destination` (frames x channels samples); the frames read, 0 at the
  // end of the data or on an error.
  std::int64_t readFrames(std::int16_t* destination, std::int64_t frames);
  // Moves the read position to a frame from the start; false when the decoder refuses it.
  bool seek(std::int64_t frame);

private:
  void* handle = nullptr;
  AudioFileFormat format;
};

} // namespace platform::audio
