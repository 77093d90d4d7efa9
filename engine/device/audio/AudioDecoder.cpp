/*
 * Opens a sound file, vets its header and hands out its samples as 16-bit PCM. A successful open()
 * fills the format fields and sets the opened flag last; read() and seek() refuse to work until
 * then. Each refusal after the path check, like close() and the destructor, goes through forget(),
 * so a failed open leaves the same blank state as a closed decoder. Reads and seeks act on the one
 * position held by the underlying file.
 */
#include "engine/device/audio/AudioDecoder.h"

#include <cstdio>
#include <cstring>

namespace engine
{

AudioDecoder::~AudioDecoder()
{
  close();
}

void AudioDecoder::forget()
{
  file.close();
  opened = false;
  frames = 0;
  frameBytes = 0;
  rate = 0;
  channels = 0;
}

bool AudioDecoder::open(const char* path)
{
  // Reopening drops the previous file first, so a failure below can't leave the old format fields
  // in place.
  close();
  if (path == nullptr || std::strlen(path) == 0)
  {
    std::puts("E/AudioDecoder (57): (path == nullptr || strlen(path) == 0) failed, message: Invalid path!");
    return false;
  }
  const int status = file.open(path);
  if (status != 0)
  {
    std::printf("E/AudioDecoder (65): (status != noErr) failed, message: ExtAudioFileOpenURL FAILED, "
                "Error = %d\n",
                status);
    forget();
    return false;
  }
  const platform::audio::AudioFileFormat& format = file.readFormat();
  if (format.channels > 2)
  {
    std::puts("E/AudioDecoder (73): (fileFormat.mChannelsPerFrame > 2) failed, message: Unsupported Format, "
              "channel count is greater than stereo!");
    forget();
    return false;
  }
  // Every count below sizes a buffer, so each is checked before anything is allocated from it.
  if (format.channels < 1)
  {
    std::puts("E/AudioDecoder (74): (fileFormat.mChannelsPerFrame < 1) failed, message: Unsupported Format, "
              "no channel!");
    forget();
    return false;
  }
  // The negated comparison also refuses NaN, which a plain "less than 1" test would let through. A
  // rate of exactly 384000 passes.
  if (!(format.sampleRate >= 1.0) || format.sampleRate > static_cast<double>(kHighestSampleRate))
  {
    std::printf("E/AudioDecoder (75): (sampleRate out of range) failed, message: Unsupported Format, sample "
                "rate %.0f is not between 1 and %u!\n",
                format.sampleRate, kHighestSampleRate);
    forget();
    return false;
  }
  if (format.frames <= 0)
  {
    std::printf("E/AudioDecoder (99): (totalFrames <= 0) failed, message: Total frames is 0, it's an invalid "
                "audio file: %s\n",
                path);
    forget();
    return false;
  }
  // The total must fit 32 bits and stay distinct from the marker for "none": 4294967294 frames
  // pass, 4294967295 are refused.
  if (format.frames >= static_cast<std::int64_t>(INVALID_FRAME_INDEX))
  {
    std::printf(
        "E/AudioDecoder (100): (totalFrames >= INVALID_FRAME_INDEX) failed, message: Too many frames, "
        "it's an invalid audio file: %s\n",
        path);
    forget();
    return false;
  }
  channels = static_cast<std::uint32_t>(format.channels);
  // Two bytes per sample, so a mono frame takes 2 bytes and a stereo frame 4.
  frameBytes = 2 * channels;
  rate = static_cast<std::uint32_t>(format.sampleRate);
  frames = static_cast<std::uint32_t>(format.frames);
  opened = true;
  return true;
}

void AudioDecoder::close()
{
  forget();
}

std::uint32_t AudioDecoder::read(std::uint32_t framesToRead, char* pcmBuf)
{
  if (!isOpened())
  {
    std::puts("E/AudioDecoder (136): (!isOpened()) failed, message: decoder isn't openned");
    return 0;
  }
  if (framesToRead == INVALID_FRAME_INDEX)
  {
    std::puts("E/AudioDecoder (137): (framesToRead == INVALID_FRAME_INDEX) failed, message: frameToRead is "
              "INVALID_FRAME_INDEX");
    return 0;
  }
  if (framesToRead == 0)
  {
    std::puts("E/AudioDecoder (138): (framesToRead == 0) failed, message: frameToRead is 0");
    return 0;
  }
  if (pcmBuf == nullptr)
  {
    std::puts("E/AudioDecoder (139): (pcmBuf == nullptr) failed, message: pcmBuf is nullptr");
    return 0;
  }
  // The buffer is written as 16-bit samples, so it must be aligned for them and hold framesToRead
  // x frameBytes bytes. A negative result is reported as 0, which callers treat like the end of
  // data.
  const std::int64_t got = file.readFrames(reinterpret_cast<std::int16_t*>(pcmBuf), framesToRead);
  return got > 0 ? static_cast<std::uint32_t>(got) : 0;
}

// Returns the real frames only, not the padding. With stereo and 1000 frames wanted, reads of 600,
// 150 and 0 give a total of 750; the 250 missing frames are zeroed from byte 3000 on, 1000 bytes
// in all.
std::uint32_t AudioDecoder::readFramesPadded(std::uint32_t framesToRead, char* pcmBuf)
{
  std::uint32_t total = 0;
  std::uint32_t last = 0;
  do
  {
    // Widening before the multiplication keeps the byte offset from wrapping at 32 bits where
    // size_t is 64 bits wide.
    last = read(framesToRead - total, pcmBuf + static_cast<std::size_t>(total) * frameBytes);
    total += last;
  } while (last > 0 && total < framesToRead);
  if (total < framesToRead && pcmBuf != nullptr)
  {
    std::memset(pcmBuf + static_cast<std::size_t>(total) * frameBytes, 0,
                static_cast<std::size_t>(framesToRead - total) * frameBytes);
  }
  return total;
}

bool AudioDecoder::seek(std::uint32_t frameOffset)
{
  if (!isOpened())
  {
    std::puts("E/AudioDecoder (179): (!isOpened()) failed, message: decoder isn't openned");
    return false;
  }
  if (frameOffset == INVALID_FRAME_INDEX)
  {
    std::puts("E/AudioDecoder (180): (frameOffset == INVALID_FRAME_INDEX) failed, message: frameIndex is "
              "INVALID_FRAME_INDEX");
    return false;
  }
  return file.seek(frameOffset);
}

} // namespace engine
