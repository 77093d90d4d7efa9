/*
 * Plays sounds through a fixed set of OpenAL sources, one per player, taken from a free list and
 * returned when the player is collected. playFile() finds or creates the file's cache, whose
 * decoding runs on the worker pool, and queues _play2d() to start the source once the data is
 * ready. update() runs on the scheduler while players exist and is the one place that removes
 * them, so stop() and unloadFile() call it directly after destroying a player. playersMutex guards
 * only the player map; the caches and the free list are used without it and belong to the thread
 * that drives the engine.
 */
#include "engine/device/audio/AudioEngineImpl.h"

#include "engine/device/audio/AudioEngine.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <cstdio>
#include <vector>

namespace engine
{

namespace
{

// The engine the OpenAL notification callback reports to.
std::atomic<AudioEngineImpl*> currentEngine{nullptr};

// Some OpenAL implementations tell a source's owner at once when a queued buffer was played; where
// the function is missing (openal-soft lacks it) the streaming threads look every 25 ms instead.
using NotificationProc = void (*)(ALuint source, ALuint notification, void* userData);
using AddNotification = ALenum (*)(ALuint source, ALuint notification, NotificationProc proc, void* userData);
AddNotification addNotification = nullptr;

constexpr ALuint kBuffersProcessedNotification = 0x1016;

AddNotification resolveAddNotification(ALCdevice* device)
{
  // The lookup result is kept for the process. While the function is missing the pointer stays
  // null and the lookup is repeated on each call.
  if (addNotification == nullptr)
  {
    addNotification = reinterpret_cast<AddNotification>(alcGetProcAddress(device, "alSourceAddNotification"));
  }
  return addNotification;
}

} // namespace

// Also copes with an init() that stopped halfway, since each stage is undone only if it was
// reached. The timer goes first because it calls back into this object. Sources and caches go
// while the context is still current, and the context is detached before it is destroyed.
AudioEngineImpl::~AudioEngineImpl()
{
  if (scheduler != nullptr)
  {
    cancelUpdate();
    scheduler->dropReference();
    scheduler = nullptr;
  }
  if (context != nullptr)
  {
    if (sourcesMade)
    {
      alDeleteSources(kSourceCount, sources);
    }
    caches.clear();
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    context = nullptr;
  }
  if (device != nullptr)
  {
    alcCloseDevice(device);
    device = nullptr;
  }
  AudioEngineImpl* self = this;
  // Clears the callback's target only if it still points here, so a newer engine that has
  // registered itself is left alone.
  currentEngine.compare_exchange_strong(self, nullptr);
}

bool AudioEngineImpl::init()
{
  // Linux has no audio session: there is no category to choose and no interruption or activation
  // change to hear, so the context stays current for the life of the engine.
  device = alcOpenDevice(nullptr);
  if (device == nullptr)
  {
    return false;
  }
  context = alcCreateContext(device, nullptr);
  if (context == nullptr || alcMakeContextCurrent(context) != ALC_TRUE)
  {
    std::puts("E/AudioEngine-inl (292): Fail to create or activate the OpenAL context!");
    return false;
  }
  // OpenAL keeps the first error until it is read, so an old one is cleared here; otherwise it
  // would be blamed on the source generation.
  alGetError();
  alGenSources(kSourceCount, sources);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
  {
    std::printf("E/AudioEngine-inl (297): %s:generating sources failed! error = %x\n",
                "bool engine::AudioEngineImpl::init()", static_cast<unsigned>(error));
    return false;
  }
  sourcesMade = true;
  // Set before the callbacks are registered, because they find the engine through this pointer and
  // get no user data.
  currentEngine = this;
  for (ALuint source : sources)
  {
    freeSources.push_back(source);
    if (AddNotification add = resolveAddNotification(device))
    {
      add(source, kBuffersProcessedNotification, &AudioEngineImpl::onBuffersProcessed, nullptr);
    }
  }
  ALuint probe = 0;
  alGenBuffers(1, &probe);
  alDeleteBuffers(1, &probe);
  Director* director = Director::singleton();
  scheduler = director != nullptr ? director->readScheduler() : nullptr;
  if (scheduler == nullptr)
  {
    std::puts("E/AudioEngine-inl (367): No scheduler to run the audio updates on!");
    return false;
  }
  // The engine outlives any one Director's frame loop; keep its scheduler alive with it.
  scheduler->addReference();
  std::puts("I/AudioEngine-inl (369): OpenAL was initialized successfully!");
  return true;
}

void AudioEngineImpl::onBuffersProcessed(ALuint source, ALuint notification, void* userData)
{
  (void)userData;
  AudioEngineImpl* engine = currentEngine.load();
  if (engine == nullptr || notification != kBuffersProcessedNotification)
  {
    return;
  }
  // Holding the lock for the whole search keeps update() from taking a player out of the map and
  // deleting it while its thread is being woken.
  std::lock_guard<std::mutex> lock(engine->playersMutex);
  for (auto& [audioId, player] : engine->players)
  {
    if (player->readSource() == source && player->isStreaming())
    {
      player->wakeupRotateThread();
    }
  }
}

// Returns the cache for the path as given, creating it and queuing its decoding on first use;
// later calls share it and only add their callback. The key is the unresolved path, so two
// spellings of one file get two caches. The pointer stays valid until unloadFile() or the engine's
// destruction, as the map owns each cache through a unique_ptr.
AudioCache* AudioEngineImpl::preload(const std::string& filePath, std::function<void(bool)> callback)
{
  auto found = caches.find(filePath);
  if (found == caches.end())
  {
    auto made = std::make_unique<AudioCache>(scheduler);
    FileUtils* files = FileUtils::shared();
    made->fullPath = files != nullptr ? files->resolveFullPath(filePath) : filePath;
    AudioCache* cache = made.get();
    found = caches.emplace(filePath, std::move(made)).first;
    const std::uint32_t loadingId = cache->id;
    // The task holds its own share of the flag, so a worker can test it first and skip the
    // decoding of a cache that is being destroyed.
    std::shared_ptr<std::atomic<bool>> destroyed = cache->readDestroyedFlag();
    // The task must be known as queued before a worker can run it, so the cache's destruction waits for it.
    cache->markTaskQueued();
    const bool queued = AudioEngine::postDecodeTask(
        [cache, loadingId, destroyed]
        {
          if (destroyed->load())
          {
            cache->markTaskSkipped();
          }
          else
          {
            cache->readDataTask(loadingId);
          }
        });
    if (!queued)
    {
      // Dropped for want of a pool: nothing will run, so nothing may be waited for.
      cache->markTaskSkipped();
    }
  }
  if (callback)
  {
    found->second->queueLoadCallback(std::move(callback));
  }
  return found->second.get();
}

int AudioEngineImpl::playFile(const std::string& filePath, bool loop, float volume)
{
  // With every source in use the play is refused, and no cache is created for the file.
  if (freeSources.empty())
  {
    return AudioEngine::kInvalidAudioId;
  }
  const ALuint source = freeSources.front();
  auto player = std::make_unique<AudioPlayer>(source, loop, volume);
  // The source leaves the free list only once the player exists, so a failed allocation doesn't
  // lose it.
  freeSources.pop_front();
  AudioCache* cache = preload(filePath, nullptr);
  player->assignCache(cache);
  const int audioId = currentAudioId;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    players.emplace(audioId, std::move(player));
  }
  // Queued after the player is in the map, because _play2d() looks it up by id, and after the lock
  // is released, because _play2d() takes the same non-recursive mutex.
  cache->queuePlayCallback([this, cache, audioId] { _play2d(cache, audioId); });
  // The timer runs only while there are players: the first play starts it and update() cancels it
  // once the map is empty.
  if (updateIdle)
  {
    updateIdle = false;
    scheduler->scheduleMethodForever(makeTimerMethod(&AudioEngineImpl::update), this, kUpdateInterval, false);
  }
  ++currentAudioId;
  return audioId;
}

// Starts the player once its cache has settled. It doesn't delete a player whose cache failed but
// marks it, leaving the removal to update(). The id is looked up afresh since the sound may have
// been stopped while decoding was under way.
void AudioEngineImpl::_play2d(AudioCache* cache, int audioId)
{
  if (cache->isDestroyed() || cache->readState() != AudioCache::State::Ready)
  {
    std::puts("D/AudioEngine-inl (468): AudioEngineImpl::_play2d, cache was destroyed or not ready!");
    std::lock_guard<std::mutex> lock(playersMutex);
    auto found = players.find(audioId);
    if (found != players.end())
    {
      found->second->markForRemoval();
    }
    return;
  }
  std::lock_guard<std::mutex> lock(playersMutex);
  auto found = players.find(audioId);
  if (found != players.end() && found->second->play2d())
  {
    // The front end's tables have no lock, so the state change is handed to the main thread rather
    // than made here.
    scheduler->runOnMainThread([audioId] { AudioEngine::markPlaying(audioId); });
  }
}

// Collects the players that are marked for removal or have ended, and recycles their sources. It
// is the timer's method but is also called directly with 0, as the elapsed time isn't used.
void AudioEngineImpl::update(float dt)
{
  (void)dt;
  // The ids are copied first because the loop erases entries and must not hold the lock while it
  // deletes players.
  std::vector<int> ids;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    for (const auto& entry : players)
    {
      ids.push_back(entry.first);
    }
  }
  for (int audioId : ids)
  {
    AudioPlayer* player = nullptr;
    {
      std::lock_guard<std::mutex> lock(playersMutex);
      auto found = players.find(audioId);
      if (found == players.end())
      {
        // A player may be gone by the time its id comes up, so each one is looked up again.
        continue;
      }
      // The pointer can be used after unlocking because entries are erased only further down in
      // this method.
      player = found->second.get();
    }
    ALint state = 0;
    alGetSourcei(player->readSource(), AL_SOURCE_STATE, &state);
    // A stream has ended only once its thread has delivered the last chunk; before that a stopped
    // source ran dry and its thread starts it again.
    const bool ended =
        player->isReady() && state == AL_STOPPED && (!player->isStreaming() || player->hasThreadExited());
    if (!player->isRemovalMarked() && !ended)
    {
      continue;
    }
    // Drops the front end's records before the player, so the id is unknown there by the time its
    // source can be reused.
    AudioEngine::remove(audioId);
    std::unique_ptr<AudioPlayer> owned;
    {
      std::lock_guard<std::mutex> lock(playersMutex);
      auto found = players.find(audioId);
      owned = std::move(found->second);
      players.erase(found);
    }
    const ALuint source = owned->readSource();
    // Deleted outside the lock: its destruction may wait for a decoding task whose play callback
    // takes the lock.
    owned.reset();
    // Returned only after the player is deleted, so a new player can't receive a source that the
    // old one still uses.
    freeSources.push_back(source);
  }
  bool empty = false;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    empty = players.empty();
  }
  if (empty && !updateIdle)
  {
    updateIdle = true;
    cancelUpdate();
  }
}

void AudioEngineImpl::cancelUpdate()
{
  scheduler->cancelMethodTimer(makeTimerMethod(&AudioEngineImpl::update), this);
}

// Gives 0 for an unknown id, which pause() and resume() take as "nothing to do".
ALuint AudioEngineImpl::readSourceOf(int audioId)
{
  std::lock_guard<std::mutex> lock(playersMutex);
  auto found = players.find(audioId);
  return found != players.end() ? found->second->readSource() : 0;
}

void AudioEngineImpl::setVolume(int audioId, float volume)
{
  AudioPlayer* player = nullptr;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    auto found = players.find(audioId);
    if (found == players.end())
    {
      return;
    }
    player = found->second.get();
  }
  // The player keeps the volume in any case; the source's gain is touched only when the player is
  // ready.
  player->assignVolume(volume);
  if (player->isReady())
  {
    alGetError();
    alSourcef(player->readSource(), AL_GAIN, volume);
    const ALenum error = alGetError();
    if (error != AL_NO_ERROR)
    {
      std::printf("E/AudioEngine-inl (499): %s: audio id = %d, error = %x\n",
                  "void engine::AudioEngineImpl::setVolume(int, float)", audioId,
                  static_cast<unsigned>(error));
    }
  }
}

bool AudioEngineImpl::pause(int audioId)
{
  const ALuint source = readSourceOf(audioId);
  if (source == 0)
  {
    return false;
  }
  alGetError();
  alSourcePause(source);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
  {
    std::printf("E/AudioEngine-inl (537): %s: audio id = %d, error = %x\n",
                "bool engine::AudioEngineImpl::pause(int)", audioId, static_cast<unsigned>(error));
    return false;
  }
  return true;
}

bool AudioEngineImpl::resume(int audioId)
{
  const ALuint source = readSourceOf(audioId);
  if (source == 0)
  {
    return false;
  }
  alGetError();
  alSourcePlay(source);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
  {
    std::printf("E/AudioEngine-inl (551): %s: audio id = %d, error = %x\n",
                "bool engine::AudioEngineImpl::resume(int)", audioId, static_cast<unsigned>(error));
    return false;
  }
  return true;
}

void AudioEngineImpl::stop(int audioId)
{
  AudioPlayer* player = nullptr;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    auto found = players.find(audioId);
    if (found != players.end())
    {
      player = found->second.get();
    }
  }
  if (player != nullptr)
  {
    // Called without the lock. The player is still in the map at this point, and the update pass
    // below collects it right away instead of at the next timer tick.
    player->destroy();
  }
  update(0.0f);
}

void AudioEngineImpl::stopEvery()
{
  // Pointers are gathered under the lock and the players destroyed outside it; they stay valid
  // since none is erased before the update() below.
  std::vector<AudioPlayer*> all;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    for (auto& entry : players)
    {
      all.push_back(entry.second.get());
    }
  }
  for (AudioPlayer* player : all)
  {
    player->destroy();
  }
  update(0.0f);
}

bool AudioEngineImpl::setCurrentTime(int audioId, float time)
{
  AudioPlayer* player = nullptr;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    auto found = players.find(audioId);
    if (found == players.end())
    {
      return false;
    }
    player = found->second.get();
  }
  if (!player->isReady())
  {
    return false;
  }
  // A stream is moved by its player, while a sound held whole in its buffer is moved by setting
  // the source's offset below.
  if (player->isStreaming())
  {
    return player->seekTo(time);
  }
  AudioCache* cache = player->readCache();
  // While decoding is still going on, a target beyond the decoded part is refused. At 44100 Hz
  // with 88200 frames read, 3 seconds needs 132300 and fails, while 2 seconds needs exactly 88200
  // and passes. Once all frames are read this test is skipped.
  if (cache->framesRead != cache->totalFrames &&
      static_cast<float>(cache->sampleRate) * time > static_cast<float>(cache->framesRead))
  {
    std::printf("E/AudioEngine-inl (624): %s: audio id = %d\n",
                "bool engine::AudioEngineImpl::setCurrentTime(int, float)", audioId);
    return false;
  }
  alGetError();
  alSourcef(player->readSource(), AL_SEC_OFFSET, time);
  const ALenum error = alGetError();
  if (error != AL_NO_ERROR)
  {
    std::printf("E/AudioEngine-inl (632): %s: audio id = %d, error = %x\n",
                "bool engine::AudioEngineImpl::setCurrentTime(int, float)", audioId,
                static_cast<unsigned>(error));
  }
  return true;
}

void AudioEngineImpl::unloadFile(const std::string& filePath)
{
  auto found = caches.find(filePath);
  if (found == caches.end())
  {
    return;
  }
  // A player still borrowing the cache would read freed memory: stop and collect every one first.
  std::vector<AudioPlayer*> borrowers;
  {
    std::lock_guard<std::mutex> lock(playersMutex);
    for (auto& entry : players)
    {
      // Matched by cache rather than by path or id, so players that the front end no longer lists
      // are found as well.
      if (entry.second->readCache() == found->second.get())
      {
        borrowers.push_back(entry.second.get());
      }
    }
  }
  if (!borrowers.empty())
  {
    for (AudioPlayer* player : borrowers)
    {
      player->destroy();
    }
    update(0.0f);
  }
  // The iterator is still valid because update() changes the players and the free list but not the
  // caches. Erasing the entry deletes the cache, so a later play of the path decodes the file
  // again.
  caches.erase(found);
}

} // namespace engine
