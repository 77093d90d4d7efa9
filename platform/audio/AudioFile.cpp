/*
 * Wraps a libsndfile handle: opening fills the format from the file's header, reads and seeks then
 * work on that handle in whole frames, and closing clears both, so handle and format describe the
 * same file or none.
 */
#include "platform/audio/AudioFile.h"

#include <sndfile.h>

namespace platform::audio
{

AudioFile::~AudioFile()
{
  close();
}

int AudioFile::open(const std::string& path)
{
  close();
  SF_INFO info{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
  {
    // There is no handle to ask, so the error of the failed open is read from the library itself;
    // a zero is replaced, because the caller takes 0 for success.
    const int code = sf_error(nullptr);
    return code != 0 ? code : SF_ERR_UNRECOGNISED_FORMAT;
  }
  handle = file;
  format.sampleRate = static_cast<double>(info.samplerate);
  format.channels = info.channels;
  format.frames = static_cast<std::int64_t>(info.frames);
  // Floating-point data beyond full scale would wrap when converted to integers; clip it instead.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return 0;
}

void AudioFile::close()
{
  if (handle != nullptr)
  {
    sf_close(static_cast<SNDFILE*>(handle));
    handle = nullptr;
  }
  format = AudioFileFormat{};
}

std::int64_t AudioFile::readFrames(std::int16_t* destination, std::int64_t frames)
{
  if (handle == nullptr || destination == nullptr || frames <= 0)
  {
    return 0;
  }
  // The count is in frames, not samples: 8192 stereo frames write 16384 values.
  const sf_count_t read = sf_readf_short(static_cast<SNDFILE*>(handle), destination, frames);
  return read > 0 ? static_cast<std::int64_t>(read) : 0;
}

bool AudioFile::seek(std::int64_t frame)
{
  if (handle == nullptr || frame < 0)
  {
    return false;
  }
  return sf_seek(static_cast<SNDFILE*>(handle), frame, SEEK_SET) >= 0;
}

} // namespace platform::audio
