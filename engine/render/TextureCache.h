// One texture per image file (keyed by its full path) or per chosen key, shared by everything that
// names it. Loads are synchronous, or asynchronous: one loader thread decodes images and the main
// thread makes the textures in its per-frame step and calls back in request order.
#pragma once

#include "engine/device/image/Image.h"
#include "engine/runtime/memory/Ref.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

namespace engine
{

class Texture2D;

// An image decoded as ETC may carry its alpha in a second file: its name followed by this suffix.
extern std::string etcAlphaFileSuffix;

class TextureCache : public Ref
{
public:
  using Callback = std::function<void(Texture2D*)>;

  // One asynchronous load, owned by the cache from its request to its delivery.
  struct AsyncRequest
  {
    std::string fullPath;
    Callback callback;
    std::string callbackKey;
    Image image;
    Image alphaImage;
    backend::PixelFormat pixelFormat = backend::PixelFormat::Auto;
    bool loadSuccess = false;
  };

  TextureCache() = default;
  // Stops the loader, withdraws the per-frame step and drops every texture and pending request;
  // no callback runs after this.
  ~TextureCache() override;

  virtual std::string describe() const;
  // The texture of the file (loaded once, kept by the cache), or null.
  Texture2D* textureForFile(const std::string& path);
  Texture2D* textureFromImage(Image* image, const std::string& key);
  Texture2D* findTexture(const std::string& key) const;
  std::string keyOfTexture(const Texture2D* texture) const;
  void dropTexture(Texture2D* texture);
  void dropTextureForKey(const std::string& key);
  // Drops every texture only the cache holds.
  void dropUnusedTextures();
  void dropAllTextures();

  // Calls back on the main thread with the texture (or null), at once when it is cached or the
  // file does not exist, else in a later frame.
  virtual void loadTextureAsync(const std::string& path, Callback callback);
  void loadTextureAsync(const std::string& path, Callback callback, const std::string& callbackKey);
  // The loads go on and their textures are cached; only the callbacks are forgotten.
  virtual void forgetAsyncCallback(const std::string& callbackKey);
  virtual void forgetAllAsyncCallbacks();
  void stopLoader();

  std::string describeCachedTextures() const;
  // The per-frame delivery of finished loads (main thread).
  void deliverAsyncResults(float dt);
  std::size_t readTextureCount() const { return textures.size(); }

private:
  void runLoader();
  static void applyNinePatchInsets(Texture2D* texture, Image* image, const std::string& path);
  void attachAlphaCompanion(Texture2D* texture, Image* alphaImage, backend::PixelFormat format);

  std::thread loader;
  std::deque<AsyncRequest*> pending;
  std::deque<AsyncRequest*> requestQueue;
  std::deque<AsyncRequest*> responseQueue;
  std::mutex requestLock;
  std::mutex responseLock;
  std::condition_variable wakeUp;
  bool quit = false;
  std::int32_t pendingCount = 0;
  std::unordered_map<std::string, Texture2D*> textures;
};

} // namespace engine
