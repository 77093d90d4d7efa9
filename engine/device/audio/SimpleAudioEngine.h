// A small facade over the audio front end that speaks of one background music and many effects: it
// remembers the current music's id and path and one volume for effects.
#pragma once

#include <cstdint>

namespace legacyaudio
{

class SimpleAudioEngine
{
public:
  // Made on the first call, never freed.
  static SimpleAudioEngine* shared();

  virtual void preloadMusic(const char* path);
  virtual void playMusic(const char* path, bool loop);
  virtual void stopMusic(bool releaseData);
  virtual void pauseMusic();
  virtual void resumeMusic();
  virtual void rewindMusic();
  virtual bool willPlayMusic();
  virtual bool isMusicPlaying();
  virtual float readMusicVolume();
  virtual void assignMusicVolume(float volume);
  virtual float readEffectsVolume();
  virtual void assignEffectsVolume(float volume);
  // Pitch, pan and gain are accepted and not used.
  virtual std::uint32_t playSound(const char* path, bool loop, float pitch, float pan, float gain);
  virtual void pauseSound(std::uint32_t soundId);
  virtual void pauseAllSounds();
  virtual void resumeSound(std::uint32_t soundId);
  virtual void resumeAllSounds();
  virtual void stopSound(std::uint32_t soundId);
  virtual void stopAllSounds();
  virtual void preloadSound(const char* path);
  virtual void unloadSound(const char* path);
  virtual ~SimpleAudioEngine() = default;

protected:
  SimpleAudioEngine() = default;
};

} // namespace legacyaudio
