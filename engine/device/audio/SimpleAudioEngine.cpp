/*
 * Turns calls about one background music and separate sound effects into calls on
 * engine::AudioEngine. The music is addressed through an id and a path kept in one process-wide
 * state, while an effect's id goes back to the caller, who hands it in again to pause, resume or
 * stop it. That state has no lock, so calls that touch it must not overlap on different threads.
 */
#include "engine/device/audio/SimpleAudioEngine.h"

#include "engine/device/audio/AudioEngine.h"

#include <new>
#include <string>

namespace legacyaudio
{

namespace
{

using engine::AudioEngine;

struct FacadeState
{
  SimpleAudioEngine* instance = nullptr;
  // Stays -1 until the first playMusic, then holds whatever playFile last returned.
  int musicId = -1;
  float effectsVolume = 1.0f;
  std::string musicPath;
};

class FacadeInstance : public SimpleAudioEngine
{
};

FacadeState& facadeState()
{
  // Never freed: the facade lives as long as the process.
  static FacadeState* state = []
  {
    // The language runs this initialiser once, even if several threads make the first call
    // together.
    auto* made = new FacadeState();
    made->instance = new FacadeInstance();
    return made;
  }();
  return *state;
}

std::string textOf(const char* path)
{
  // Building a std::string from a null pointer is undefined, so null becomes the empty path.
  return path != nullptr ? std::string(path) : std::string();
}

} // namespace

SimpleAudioEngine* SimpleAudioEngine::shared()
{
  return facadeState().instance;
}

void SimpleAudioEngine::preloadMusic(const char* path)
{
  facadeState().musicPath = textOf(path);
  AudioEngine::preload(facadeState().musicPath, nullptr);
}

void SimpleAudioEngine::playMusic(const char* path, bool loop)
{
  FacadeState& state = facadeState();
  state.musicPath = textOf(path);
  state.musicId = AudioEngine::playFile(state.musicPath, loop, 1.0f);
}

void SimpleAudioEngine::stopMusic(bool releaseData)
{
  FacadeState& state = facadeState();
  AudioEngine::stop(state.musicId);
  if (releaseData)
  {
    AudioEngine::unloadFile(state.musicPath);
  }
}

void SimpleAudioEngine::pauseMusic()
{
  AudioEngine::pause(facadeState().musicId);
}

void SimpleAudioEngine::resumeMusic()
{
  AudioEngine::resume(facadeState().musicId);
}

void SimpleAudioEngine::rewindMusic()
{
  AudioEngine::setCurrentTime(facadeState().musicId, 0.0f);
}

bool SimpleAudioEngine::willPlayMusic()
{
  // Looks at the stored id alone; isMusicPlaying asks the engine for the real state.
  return facadeState().musicId != -1;
}

bool SimpleAudioEngine::isMusicPlaying()
{
  return AudioEngine::readState(facadeState().musicId) == AudioEngine::InstanceState::Playing;
}

float SimpleAudioEngine::readMusicVolume()
{
  return AudioEngine::getVolume(facadeState().musicId);
}

void SimpleAudioEngine::assignMusicVolume(float volume)
{
  AudioEngine::setVolume(facadeState().musicId, volume);
}

float SimpleAudioEngine::readEffectsVolume()
{
  return facadeState().effectsVolume;
}

void SimpleAudioEngine::assignEffectsVolume(float volume)
{
  // Read by later playSound calls; effects already playing keep their volume.
  facadeState().effectsVolume = volume;
}

std::uint32_t SimpleAudioEngine::playSound(const char* path, bool loop, float pitch, float pan, float gain)
{
  (void)pitch;
  (void)pan;
  (void)gain;
  // A returned -1 becomes 4294967295 here, and the casts back to int in pauseSound, resumeSound
  // and stopSound turn it into -1 again.
  return static_cast<std::uint32_t>(AudioEngine::playFile(textOf(path), loop, facadeState().effectsVolume));
}

void SimpleAudioEngine::pauseSound(std::uint32_t soundId)
{
  AudioEngine::pause(static_cast<int>(soundId));
}

void SimpleAudioEngine::pauseAllSounds()
{
  AudioEngine::pauseEvery();
}

void SimpleAudioEngine::resumeSound(std::uint32_t soundId)
{
  AudioEngine::resume(static_cast<int>(soundId));
}

void SimpleAudioEngine::resumeAllSounds()
{
  AudioEngine::resumeEvery();
}

void SimpleAudioEngine::stopSound(std::uint32_t soundId)
{
  AudioEngine::stop(static_cast<int>(soundId));
}

void SimpleAudioEngine::stopAllSounds()
{
  AudioEngine::stopEvery();
}

void SimpleAudioEngine::preloadSound(const char* path)
{
  AudioEngine::preload(textOf(path), nullptr);
}

void SimpleAudioEngine::unloadSound(const char* path)
{
  AudioEngine::unloadFile(textOf(path));
}

} // namespace legacyaudio
