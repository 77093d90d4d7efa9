/*
 * Carries out sound operations through OpenAL, with sources and buffers passed around as plain
 * integer ids. A successful open must come first, because the other calls act on the context it
 * makes current. Most calls do not report failure themselves: OpenAL holds the error until
 * takeError or stop reads it.
 */
#include "game/sound/OpenALSoundDevice.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace sound
{

OpenALSoundDevice::~OpenALSoundDevice()
{
  if (context_ != nullptr)
  {
    ALCcontext* context = static_cast<ALCcontext*>(context_);
    // The context is released before it is destroyed, but only if it is the current one, so
    // another context in use stays untouched. The device goes last, since OpenAL will not close
    // one that still has contexts.
    if (alcGetCurrentContext() == context)
    {
      alcMakeContextCurrent(nullptr);
    }
    alcDestroyContext(context);
  }
  if (device_ != nullptr)
  {
    alcCloseDevice(static_cast<ALCdevice*>(device_));
  }
}

bool OpenALSoundDevice::open()
{
  ALCdevice* device = alcOpenDevice(nullptr);
  if (device == nullptr)
  {
    return false;
  }
  ALCcontext* context = alcCreateContext(device, nullptr);
  // On failure everything acquired so far is released here and the members stay unset, so the
  // destructor has nothing to free twice.
  if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE)
  {
    if (context != nullptr)
    {
      alcDestroyContext(context);
    }
    alcCloseDevice(device);
    return false;
  }
  device_ = device;
  context_ = context;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // The first three numbers are the viewing direction, along negative z, and the last three point
  // up, along positive y; positive x is therefore to the right.
  const ALfloat orientation[6] = {0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f};
  alListenerfv(AL_ORIENTATION, orientation);
  return true;
}

uint32_t OpenALSoundDevice::makeSource()
{
  // Stays 0 when no source can be generated.
  ALuint source = 0;
  alGenSources(1, &source);
  return source;
}

void OpenALSoundDevice::deleteSource(uint32_t source)
{
  ALuint id = source;
  alDeleteSources(1, &id);
}

uint32_t OpenALSoundDevice::makeBuffer(int channels, const int16_t* samples, uint32_t bytes, int frequency)
{
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  // The size is in bytes, not samples: one second of 16-bit stereo at 44100 Hz is 176400. OpenAL
  // copies the data, so the caller may free it afterwards. Only mono buffers are placed in space.
  alBufferData(buffer, channels > 1 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples,
               static_cast<ALsizei>(bytes), frequency);
  return buffer;
}

void OpenALSoundDevice::deleteBuffer(uint32_t buffer)
{
  ALuint id = buffer;
  // OpenAL refuses to delete a buffer that is still attached to a source.
  alDeleteBuffers(1, &id);
}

int OpenALSoundDevice::takeError()
{
  // Reading the error also clears it.
  return alGetError();
}

void OpenALSoundDevice::setBuffer(uint32_t source, uint32_t buffer)
{
  alSourcei(source, AL_BUFFER, static_cast<ALint>(buffer));
}

void OpenALSoundDevice::setPosition(uint32_t source, const engine::Vector3F& position)
{
  alSource3f(source, AL_POSITION, position.x, position.y, position.z);
}

void OpenALSoundDevice::setVelocity(uint32_t source, const engine::Vector3F& velocity)
{
  alSource3f(source, AL_VELOCITY, velocity.x, velocity.y, velocity.z);
}

void OpenALSoundDevice::setPitch(uint32_t source, float pitch)
{
  alSourcef(source, AL_PITCH, pitch);
}

void OpenALSoundDevice::setGain(uint32_t source, float gain)
{
  alSourcef(source, AL_GAIN, gain);
}

void OpenALSoundDevice::setLooping(uint32_t source, bool looping)
{
  alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
}

void OpenALSoundDevice::setRelative(uint32_t source, bool relative)
{
  // A relative position counts from the listener, so a source at the origin stays with the
  // listener as it moves.
  alSourcei(source, AL_SOURCE_RELATIVE, relative ? AL_TRUE : AL_FALSE);
}

void OpenALSoundDevice::play(uint32_t source)
{
  alSourcePlay(source);
}

bool OpenALSoundDevice::stop(uint32_t source)
{
  alSourceStop(source);
  // The error read here is the first since the last reading, so an older unread one would be
  // compared instead. Reading it clears it for takeError.
  return alGetError() != AL_INVALID_OPERATION;
}

bool OpenALSoundDevice::isPlaying(uint32_t source)
{
  // The initial value makes a failed query count as not playing; a paused source does too.
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenALSoundDevice::setListenerPosition(const engine::Vector3F& position)
{
  alListener3f(AL_POSITION, position.x, position.y, position.z);
}

} // namespace sound
