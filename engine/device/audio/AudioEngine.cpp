/*
 * Keeps the records of live sounds and applies the play limits, while the playback engine does the
 * actual sound work. playFile() checks the limits, obtains an id from the engine and enters it in
 * three places: the id table, the list for its path and, if given, its profile's list. remove()
 * takes it out of all three, and the playback engine calls it too when a sound ends, so records
 * can vanish during a call into impl. The tables have no lock; only the decoding queue is shared
 * between threads under a mutex.
 */
#include "engine/device/audio/AudioEngine.h"

#include "engine/device/audio/AudioEngineImpl.h"
#include "engine/foundation/EngineUtil.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <new>

namespace engine
{

AudioEngineImpl* AudioEngine::impl = nullptr;
AudioEngine::AudioEngineThreadPool* AudioEngine::threadPool = nullptr;
std::unordered_map<std::string, std::list<int>> AudioEngine::audioPathIds;
// Instances keep raw pointers to these entries. That works because an unordered_map doesn't move
// its elements when it grows and no entry is erased here.
std::unordered_map<std::string, AudioEngine::ProfileUsage> AudioEngine::profileUsages;
std::unordered_map<int, AudioEngine::InstanceInfo> AudioEngine::audioIdInfos;
double (*AudioEngine::clock)() = nullptr;

namespace
{

float clampVolume(float volume)
{
  return std::clamp(volume, 0.0f, 1.0f);
}

bool fileExists(const std::string& filePath)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr && files->isFileExist(filePath);
}

} // namespace

AudioEngine::AudioEngineThreadPool::AudioEngineThreadPool(int threadCount)
{
  for (int i = 0; i < threadCount; ++i)
  {
    // Workers start in the constructor's body, when the queue, mutex and condition already exist.
    workers.emplace_back(&AudioEngineThreadPool::threadFunc, this);
  }
}

void AudioEngine::AudioEngineThreadPool::postDecodeTask(std::function<void()> task)
{
  std::lock_guard<std::mutex> lock(queueMutex);
  taskQueue.push_back(std::move(task));
  taskCondition.notify_one();
}

void AudioEngine::AudioEngineThreadPool::threadFunc()
{
  for (;;)
  {
    std::function<void()> task;
    {
      std::unique_lock<std::mutex> lock(queueMutex);
      // The predicate is checked under the lock, so a spurious wakeup or a task already taken by
      // another worker just leads to more waiting.
      taskCondition.wait(lock, [this] { return !taskQueue.empty(); });
      task = std::move(taskQueue.front());
      taskQueue.pop_front();
    }
    // Runs with the lock released, so other workers can take tasks and new ones can be posted
    // meanwhile. An exception escaping a task would end the process.
    task();
  }
}

void AudioEngine::assignClock(double (*newClock)())
{
  clock = newClock;
}

double AudioEngine::readClock()
{
  return clock != nullptr ? clock() : engineutil::secondsNow();
}

bool AudioEngine::ensureStarted()
{
  if (impl == nullptr)
  {
    auto* engine = new (std::nothrow) AudioEngineImpl();
    if (engine == nullptr)
    {
      return false;
    }
    // The engine is published in impl only after init() succeeds; after a failure impl stays null
    // and the next call tries again.
    if (!engine->init())
    {
      engine->dropReference();
      return false;
    }
    impl = engine;
  }
  // Checked apart from the engine, so a pool that couldn't be allocated is tried again later. Its
  // absence doesn't fail the start; postDecodeTask() reports it instead.
  if (threadPool == nullptr)
  {
    threadPool = new (std::nothrow) AudioEngineThreadPool(4);
  }
  return true;
}

int AudioEngine::playFile(const std::string& filePath, bool loop, float volume,
                          const std::optional<AudioProfile>& profile)
{
  if (!ensureStarted() || !fileExists(filePath))
  {
    return kInvalidAudioId;
  }
  ProfileUsage* usage = nullptr;
  if (profile)
  {
    usage = &profileUsages[profile->name];
    // The caller's profile replaces the stored limits even if this play is refused below; the id
    // list and last play time carry over.
    usage->profile = *profile;
  }
  if (audioIdInfos.size() >= kMaxInstances)
  {
    printLog("Fail to play %s cause by limited max instance of AudioEngine", filePath.c_str());
    return kInvalidAudioId;
  }
  if (usage != nullptr)
  {
    if (usage->profile.maxInstances != 0 && usage->audioIds.size() >= usage->profile.maxInstances)
    {
      printLog("Fail to play %s cause by limited max instance of AudioProfile", filePath.c_str());
      return kInvalidAudioId;
    }
    if (usage->profile.minDelay > 0.0001)
    {
      const double now = readClock();
      // A last play time near zero means the profile hasn't played yet. With a delay of 0.5 and a
      // last play at 10.0, a play at 10.3 or exactly 10.5 is refused and one at 10.6 goes through.
      if (usage->lastPlayTime > 0.0001 && now - usage->lastPlayTime <= usage->profile.minDelay)
      {
        printLog("Fail to play %s cause by limited minimum delay", filePath.c_str());
        return kInvalidAudioId;
      }
    }
  }
  const float clamped = clampVolume(volume);
  const int audioId = impl->playFile(filePath, loop, clamped);
  if (audioId == kInvalidAudioId)
  {
    return kInvalidAudioId;
  }
  audioPathIds[filePath].push_back(audioId);
  InstanceInfo& info = audioIdInfos[audioId];
  info.volume = clamped;
  info.loop = loop;
  info.filePath = filePath;
  info.state = InstanceState::Starting;
  if (usage != nullptr)
  {
    // Only a successful play restarts the delay; refused attempts don't prolong it.
    usage->lastPlayTime = readClock();
    usage->audioIds.push_back(audioId);
    info.profileUsage = usage;
  }
  return audioId;
}

void AudioEngine::remove(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  if (found == audioIdInfos.end())
  {
    return;
  }
  if (found->second.profileUsage != nullptr)
  {
    found->second.profileUsage->audioIds.remove(audioId);
  }
  // The path's list stays in the map even when it becomes empty, so unloadFile() can keep its
  // iterator while ids are removed. The record is erased last because its path is needed here.
  auto path = audioPathIds.find(found->second.filePath);
  if (path != audioPathIds.end())
  {
    path->second.remove(audioId);
  }
  audioIdInfos.erase(found);
}

void AudioEngine::stop(int audioId)
{
  if (audioIdInfos.count(audioId) == 0)
  {
    return;
  }
  impl->stop(audioId);
  // The engine's stop may already have removed the id through its update pass; remove() then finds
  // nothing and returns.
  remove(audioId);
}

void AudioEngine::stopEvery()
{
  if (impl == nullptr)
  {
    return;
  }
  impl->stopEvery();
  // Covers the records that the engine's own pass left behind. Profiles survive, so their minimum
  // delay still counts from the last play.
  for (auto& [audioId, info] : audioIdInfos)
  {
    if (info.profileUsage != nullptr)
    {
      info.profileUsage->audioIds.remove(audioId);
    }
  }
  audioPathIds.clear();
  audioIdInfos.clear();
}

void AudioEngine::unloadFile(const std::string& filePath)
{
  if (impl == nullptr)
  {
    return;
  }
  auto path = audioPathIds.find(filePath);
  if (path != audioPathIds.end())
  {
    // Iterates over a copy, because impl->stop() can call remove(), which erases ids from the
    // original list.
    const std::list<int> ids = path->second;
    for (int audioId : ids)
    {
      impl->stop(audioId);
      auto found = audioIdInfos.find(audioId);
      if (found != audioIdInfos.end())
      {
        if (found->second.profileUsage != nullptr)
        {
          found->second.profileUsage->audioIds.remove(audioId);
        }
        audioIdInfos.erase(found);
      }
    }
    audioPathIds.erase(filePath);
  }
  // Runs even when no instance used the path, since a preloaded file has a cache but no ids.
  impl->unloadFile(filePath);
}

void AudioEngine::pause(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  // Only a playing sound can be paused; a call on one still starting has no effect. No null check
  // on impl is needed, as a record exists only after impl played something.
  if (found != audioIdInfos.end() && found->second.state == InstanceState::Playing)
  {
    impl->pause(audioId);
    found->second.state = InstanceState::Paused;
  }
}

void AudioEngine::resume(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  if (found != audioIdInfos.end() && found->second.state == InstanceState::Paused)
  {
    impl->resume(audioId);
    found->second.state = InstanceState::Playing;
  }
}

void AudioEngine::pauseEvery()
{
  for (auto& [audioId, info] : audioIdInfos)
  {
    if (info.state == InstanceState::Playing)
    {
      impl->pause(audioId);
      info.state = InstanceState::Paused;
    }
  }
}

void AudioEngine::resumeEvery()
{
  for (auto& [audioId, info] : audioIdInfos)
  {
    if (info.state == InstanceState::Paused)
    {
      impl->resume(audioId);
      info.state = InstanceState::Playing;
    }
  }
}

void AudioEngine::setVolume(int audioId, float volume)
{
  auto found = audioIdInfos.find(audioId);
  if (found == audioIdInfos.end())
  {
    return;
  }
  const float clamped = clampVolume(volume);
  // Compared after clamping, so asking for 1.5 on a sound already at 1.0 makes no OpenAL call.
  if (clamped != found->second.volume)
  {
    impl->setVolume(audioId, clamped);
    found->second.volume = clamped;
  }
}

float AudioEngine::getVolume(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  if (found == audioIdInfos.end())
  {
    printLog("AudioEngine::getVolume-->The audio instance %d is non-existent", audioId);
    return 0.0f;
  }
  return found->second.volume;
}

bool AudioEngine::setCurrentTime(int audioId, float time)
{
  auto found = audioIdInfos.find(audioId);
  if (found == audioIdInfos.end() || found->second.state == InstanceState::Starting)
  {
    return false;
  }
  return impl->setCurrentTime(audioId, time);
}

AudioEngine::InstanceState AudioEngine::readState(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  return found != audioIdInfos.end() ? found->second.state : InstanceState::Invalid;
}

void AudioEngine::preload(const std::string& filePath, std::function<void(bool)> callback)
{
  ensureStarted();
  if (impl == nullptr)
  {
    return;
  }
  if (!fileExists(filePath))
  {
    if (callback)
    {
      // A missing file is reported at once, on the caller's thread and before preload() returns.
      callback(false);
    }
    return;
  }
  impl->preload(filePath, std::move(callback));
}

bool AudioEngine::postDecodeTask(std::function<void()> task)
{
  ensureStarted();
  if (impl == nullptr || threadPool == nullptr)
  {
    return false;
  }
  threadPool->postDecodeTask(std::move(task));
  return true;
}

void AudioEngine::markPlaying(int audioId)
{
  auto found = audioIdInfos.find(audioId);
  // The id may have been stopped between the start of its source and this report, so an unknown id
  // is ignored rather than recreated.
  if (found != audioIdInfos.end())
  {
    found->second.state = InstanceState::Playing;
  }
}

} // namespace engine
