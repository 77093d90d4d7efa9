/*
 * Maps keys to textures and holds one reference to each, so the pointers it returns are borrowed
 * by the caller. A synchronous load decodes, uploads and stores in one call. An asynchronous load
 * passes a request from the main thread to the loader through the request queue, and back through
 * the response queue, each with its own lock; the upload waits for the delivery step on the main
 * thread. The pending list and the texture map belong to the main thread and have no lock, so the
 * loader must not touch them.
 */
#include "engine/render/TextureCache.h"

#include "engine/foundation/FileUtils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/NinePatchImageParser.h"
#include "engine/runtime/Scheduler.h"

#include <cinttypes>
#include <cstdio>
#include <new>

namespace engine
{

std::string etcAlphaFileSuffix = "@alpha";

namespace
{

std::string fullPathFor(const std::string& path)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr ? files->resolveFullPath(path) : std::string();
}

bool fileExists(const std::string& path)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr && files->isFileExist(path);
}

Scheduler* mainScheduler()
{
  // Without a Director there is no scheduler, and the callers then skip their timer work.
  Director* director = Director::readExisting();
  return director != nullptr ? director->readScheduler() : nullptr;
}

} // namespace

TextureCache::~TextureCache()
{
  // The loader must be joined before the requests are deleted, since it may still be decoding into
  // one of them.
  stopLoader();
  if (pendingCount > 0)
  {
    // Delivery cancels its own timer when the pending count reaches zero, so it needs withdrawing
    // here just when requests remain.
    if (Scheduler* scheduler = mainScheduler())
    {
      scheduler->cancelMethodTimer(makeTimerMethod(&TextureCache::deliverAsyncResults), this);
    }
  }
  // The loader has ended: every request is in one of the queues, and each is also in the pending list.
  for (AsyncRequest* request : pending)
  {
    delete request;
  }
  for (auto& entry : textures)
  {
    entry.second->dropReference();
  }
}

std::string TextureCache::describe() const
{
  char line[64];
  std::snprintf(line, sizeof line, "<TextureCache | Number of textures = %d>",
                static_cast<int>(textures.size()));
  return line;
}

void TextureCache::applyNinePatchInsets(Texture2D* texture, Image* image, const std::string& path)
{
  if (!NinePatchImageParser::isNinePatchFileName(path))
  {
    return;
  }
  const NinePatchImageParser parser(
      image,
      Box2F(0.0f, 0.0f, static_cast<float>(image->readWidth()), static_cast<float>(image->readHeight())),
      false);
  // The null frame stores the insets as the texture's own, not those of one sprite frame.
  texture->assignFrameCapInsets(nullptr, parser.readCapInsets());
}

void TextureCache::attachAlphaCompanion(Texture2D* texture, Image* alphaImage, backend::PixelFormat format)
{
  auto* alpha = new (std::nothrow) Texture2D();
  if (alpha == nullptr)
  {
    return;
  }
  if (alpha->prepareFromImage(alphaImage, format))
  {
    texture->assignAlphaTexture(alpha);
  }
  // The texture took its own reference when the companion was assigned, so this drops the creating
  // one. After a failed upload it is the last reference, and the main texture stays usable without
  // a companion.
  alpha->dropReference();
}

Texture2D* TextureCache::textureForFile(const std::string& path)
{
  const std::string full = fullPathFor(path);
  if (full.empty())
  {
    return nullptr;
  }
  if (const auto found = textures.find(full); found != textures.end())
  {
    return found->second;
  }
  Image image;
  if (!image.loadFromFile(full))
  {
    return nullptr;
  }
  auto* texture = new (std::nothrow) Texture2D();
  if (texture == nullptr)
  {
    return nullptr;
  }
  if (!texture->prepareFromImage(&image))
  {
    texture->dropReference();
    return nullptr;
  }
  // The reference from creation becomes the cache's own, so none is added here.
  textures[full] = texture;
  // The suffix follows the whole name, extension included: "hero.pkm" looks for "hero.pkm@alpha".
  // A missing or undecodable alpha file does not fail the load.
  if (image.readFileKind() == Image::Format::Etc && !etcAlphaFileSuffix.empty() &&
      fileExists(path + etcAlphaFileSuffix))
  {
    Image alphaImage;
    if (alphaImage.loadFromFile(path + etcAlphaFileSuffix))
    {
      attachAlphaCompanion(texture, &alphaImage, Texture2D::defaultPixelFormat());
    }
  }
  applyNinePatchInsets(texture, &image, path);
  return texture;
}

Texture2D* TextureCache::textureFromImage(Image* image, const std::string& key)
{
  // An existing key wins and the image passed in is ignored; to replace a texture, drop its key
  // first.
  if (const auto found = textures.find(key); found != textures.end())
  {
    return found->second;
  }
  auto* texture = new (std::nothrow) Texture2D();
  if (texture == nullptr)
  {
    return nullptr;
  }
  if (!texture->prepareFromImage(image))
  {
    texture->dropReference();
    return nullptr;
  }
  textures[key] = texture;
  return texture;
}

Texture2D* TextureCache::findTexture(const std::string& key) const
{
  if (const auto found = textures.find(key); found != textures.end())
  {
    return found->second;
  }
  // Textures made from an image sit under the caller's literal key, while file textures sit under
  // their full path, so a relative file name matches on this second lookup.
  if (const auto found = textures.find(fullPathFor(key)); found != textures.end())
  {
    return found->second;
  }
  return nullptr;
}

std::string TextureCache::keyOfTexture(const Texture2D* texture) const
{
  // The map is indexed by key, so finding a texture's key takes a scan of the entries. An empty
  // result means the texture is not cached.
  for (const auto& entry : textures)
  {
    if (entry.second == texture)
    {
      return entry.first;
    }
  }
  return std::string();
}

void TextureCache::dropTexture(Texture2D* texture)
{
  if (texture == nullptr)
  {
    return;
  }
  for (auto it = textures.begin(); it != textures.end(); ++it)
  {
    if (it->second == texture)
    {
      it->second->dropReference();
      textures.erase(it);
      return;
    }
  }
}

void TextureCache::dropTextureForKey(const std::string& key)
{
  auto found = textures.find(key);
  if (found == textures.end())
  {
    found = textures.find(fullPathFor(key));
  }
  if (found != textures.end())
  {
    found->second->dropReference();
    textures.erase(found);
  }
}

void TextureCache::dropUnusedTextures()
{
  for (auto it = textures.begin(); it != textures.end();)
  {
    // A count of 1 is the cache's own reference; a texture held elsewhere has at least 2 and
    // stays.
    if (it->second->readReferenceCount() == 1)
    {
      it->second->dropReference();
      it = textures.erase(it);
    }
    else
    {
      ++it;
    }
  }
}

void TextureCache::dropAllTextures()
{
  for (auto& entry : textures)
  {
    entry.second->dropReference();
  }
  textures.clear();
}

void TextureCache::loadTextureAsync(const std::string& path, Callback callback)
{
  // The path exactly as given, not its full path, becomes the key for forgetting the callback
  // later.
  loadTextureAsync(path, std::move(callback), path);
}

void TextureCache::loadTextureAsync(const std::string& path, Callback callback,
                                    const std::string& callbackKey)
{
  const std::string full = fullPathFor(path);
  if (const auto found = textures.find(full); !full.empty() && found != textures.end())
  {
    if (callback)
    {
      callback(found->second);
    }
    return;
  }
  if (full.empty() || !fileExists(full))
  {
    if (callback)
    {
      callback(nullptr);
    }
    return;
  }
  if (!loader.joinable())
  {
    {
      // The flag may still be set from an earlier stop, and a new loader would then return at once
      // without taking a request.
      std::lock_guard<std::mutex> lock(requestLock);
      quit = false;
    }
    loader = std::thread(&TextureCache::runLoader, this);
  }
  // The delivery step is scheduled by the first outstanding request and runs each frame until none
  // remain.
  if (pendingCount == 0)
  {
    if (Scheduler* scheduler = mainScheduler())
    {
      scheduler->scheduleMethodForever(makeTimerMethod(&TextureCache::deliverAsyncResults), this, 0.0f,
                                       false);
    }
  }
  ++pendingCount;
  auto* request = new AsyncRequest();
  request->fullPath = full;
  request->callback = std::move(callback);
  request->callbackKey = callbackKey;
  // The format is fixed at request time, so a later change of the default does not affect loads
  // already queued.
  request->pixelFormat = Texture2D::defaultPixelFormat();
  pending.push_back(request);
  {
    std::lock_guard<std::mutex> lock(requestLock);
    requestQueue.push_back(request);
  }
  wakeUp.notify_one();
}

void TextureCache::forgetAsyncCallback(const std::string& callbackKey)
{
  for (AsyncRequest* request : pending)
  {
    // Several requests may share a key, so the scan does not stop at the first match. No lock is
    // needed, because the loader does not use the callback.
    if (request->callbackKey == callbackKey)
    {
      request->callback = nullptr;
    }
  }
}

void TextureCache::forgetAllAsyncCallbacks()
{
  for (AsyncRequest* request : pending)
  {
    request->callback = nullptr;
  }
}

void TextureCache::stopLoader()
{
  {
    // Setting the flag under the lock keeps it from falling between the loader's check and its
    // wait, where the wake-up would be lost.
    std::lock_guard<std::mutex> lock(requestLock);
    quit = true;
  }
  wakeUp.notify_one();
  if (loader.joinable())
  {
    loader.join();
  }
}

void TextureCache::runLoader()
{
  std::unique_lock<std::mutex> lock(requestLock);
  for (;;)
  {
    // Quitting is checked before the queue, so a stop waits for at most the image being decoded
    // and not for the whole backlog.
    if (quit)
    {
      return; // requests still queued wait for the next loader
    }
    if (!requestQueue.empty())
    {
      AsyncRequest* request = requestQueue.front();
      requestQueue.pop_front();
      // Decoding runs unlocked so that the main thread can keep queueing requests. During it the
      // request is in neither queue, but the pending list still has it.
      lock.unlock();
      request->loadSuccess = request->image.loadFromFileThreadSafe(request->fullPath);
      if (request->loadSuccess && request->image.readFileKind() == Image::Format::Etc &&
          !etcAlphaFileSuffix.empty() && fileExists(request->fullPath + etcAlphaFileSuffix))
      {
        request->alphaImage.loadFromFileThreadSafe(request->fullPath + etcAlphaFileSuffix);
      }
      {
        std::lock_guard<std::mutex> responses(responseLock);
        responseQueue.push_back(request);
      }
      lock.lock();
      continue;
    }
    // The wait releases the lock while asleep, and the loop rechecks both conditions after waking,
    // so a spurious wake-up does no harm.
    wakeUp.wait(lock);
  }
}

void TextureCache::deliverAsyncResults(float)
{
  std::unique_lock<std::mutex> lock(responseLock);
  while (!responseQueue.empty())
  {
    AsyncRequest* request = responseQueue.front();
    responseQueue.pop_front();
    // Requests finish in request order.
    pending.pop_front();
    // Released during the upload and the callback, so the loader can post more results meanwhile.
    lock.unlock();
    Texture2D* result = nullptr;
    // The file may have been cached since the request was made. Of two requests for one file, the
    // second gets the first one's texture and its decoded image is discarded.
    if (const auto found = textures.find(request->fullPath); found != textures.end())
    {
      result = found->second;
    }
    else if (request->loadSuccess)
    {
      auto* texture = new (std::nothrow) Texture2D();
      // A texture that could not be prepared is not cached or handed out: as with the synchronous
      // load, the caller gets null.
      if (texture != nullptr && texture->prepareFromImage(&request->image, request->pixelFormat))
      {
        applyNinePatchInsets(texture, &request->image, request->fullPath);
        textures[request->fullPath] = texture;
        // This extra reference is handed to the deferred release, so the texture outlives a
        // callback that drops it from the cache.
        texture->addReference();
        texture->deferRelease();
        if (request->alphaImage.readFileKind() == Image::Format::Etc)
        {
          attachAlphaCompanion(texture, &request->alphaImage, request->pixelFormat);
        }
        result = texture;
      }
      else if (texture != nullptr)
      {
        texture->dropReference();
      }
    }
    // The request is finished and the count lowered before the callback runs, so the callback may
    // start new loads or forget others without meeting this request again.
    Callback callback = std::move(request->callback);
    delete request;
    --pendingCount;
    if (callback)
    {
      callback(result);
    }
    lock.lock();
  }
  lock.unlock();
  // A callback may have queued another load, in which case the count is above zero and the timer
  // stays.
  if (pendingCount == 0)
  {
    if (Scheduler* scheduler = mainScheduler())
    {
      scheduler->cancelMethodTimer(makeTimerMethod(&TextureCache::deliverAsyncResults), this);
    }
  }
}

std::string TextureCache::describeCachedTextures() const
{
  std::string text;
  std::uint32_t totalBytes = 0;
  char line[4096];
  for (const auto& entry : textures)
  {
    const Texture2D* texture = entry.second;
    const std::uint32_t bits = static_cast<std::uint32_t>(texture->bitsPerPixel());
    // The estimate covers the base level: 256 x 128 at 16 bits is 65536 bytes, shown as 64 KB.
    // Mipmaps and alpha companions are not counted.
    const std::uint32_t bytes = static_cast<std::uint32_t>(texture->pixelWidth()) *
                                static_cast<std::uint32_t>(texture->pixelHeight()) * bits / 8;
    totalBytes += bytes;
    std::snprintf(line, sizeof line, "\"%s\" rc=%lu id=%p %lu x %lu @ %ld bpp => %lu KB\n",
                  entry.first.c_str(), static_cast<unsigned long>(texture->readReferenceCount()),
                  static_cast<const void*>(texture->gpuTexture()),
                  static_cast<unsigned long>(texture->pixelWidth()),
                  static_cast<unsigned long>(texture->pixelHeight()), static_cast<long>(bits),
                  static_cast<unsigned long>(bytes / 1024));
    text += line;
  }
  std::snprintf(line, sizeof line, "TextureCache dumpDebugInfo: %ld textures, for %lu KB (%.2f MB)\n",
                static_cast<long>(textures.size()), static_cast<unsigned long>(totalBytes / 1024),
                static_cast<double>(totalBytes) / 1048576.0);
  text += line;
  return text;
}

} // namespace engine
