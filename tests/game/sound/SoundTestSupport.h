// What the sound tests share: an application folder of their own (BUNDLE_DIR) with a sound table
// and sound files, the file service, the settings store and a command
// registry, and a sound manager over a recording device.
#pragma once

#include "game/core/Config.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/QueryManager.h"
#include "game/sound/SoundManager.h"
#include "tests/game/core/CoreTestSupport.h"
#include "tests/game/sound/RecordingSoundDevice.h"
#include "tests/game/sound/WaveBytes.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace soundtest
{

// Writes a 16-bit WAV file (whatever the name's extension).
inline bool writeWave(const std::string& path, int rate, int channels, int64_t frames)
{
  testsupport::writeFile(path, waveBytes(rate, channels, frames));
  return true;
}

class SoundRig
{
public:
  // Writes the table into art/sounds/ (or sounds/ when art is false).
  void writeTable(const std::string& json, bool art = true)
  {
    folder.writeFile(std::string(art ? "art/sounds/" : "sounds/") + "sounds.json", json);
  }
  // Writes a sound file N.pcm into art/sounds/ (or sounds/).
  void writeSound(const std::string& name, int channels = 1, int64_t frames = 64, bool art = true,
                  int rate = 8000)
  {
    writeWave(folder.path(std::string(art ? "art/sounds/" : "sounds/") + name + ".pcm"), rate, channels,
              frames);
  }

  // A manager over a recording device (an absent one when available is false).
  std::unique_ptr<sound::SoundManager> makeManager(bool available = true)
  {
    record = std::make_shared<DeviceRecord>();
    return std::make_unique<sound::SoundManager>(config, commands,
                                                 std::make_unique<RecordingSoundDevice>(record, available));
  }

  testsupport::LogLines log;
  testsupport::TempFolder folder{"sound"};
  z2d::utils::testing::ScopedEnv bundle{"BUNDLE_DIR", folder.path()};
  z2d::utils::testing::SharedFiles files;
  core::testing::WritableFolder writable;
  core::Config config;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  std::shared_ptr<DeviceRecord> record;
};

} // namespace soundtest
