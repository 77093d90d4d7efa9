/*
 * Decodes base64 text into an Image, makes a texture from it and returns a sprite showing that
 * texture. One path builds a texture of its own with nearest filtering. The other looks in the
 * Director's texture cache first and decodes only when the key is not found. Both get the image
 * from one helper and must drop it once the texture step is over.
 */
#include "engine/scene/SpriteFromBase64.h"

#include "engine/device/image/Image.h"
#include "engine/foundation/Base64Utils.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

#include <cstdlib>
#include <limits>
#include <new>

namespace engine::engineutil
{

namespace
{

// The decoded image, or null; the caller drops its reference.
Image* decodeBase64Image(const std::string& base64)
{
  // The decoder takes its length as an unsigned int, so longer text is refused here instead of
  // being cut short by the cast.
  if (base64.empty() || base64.size() > std::numeric_limits<unsigned int>::max())
    return nullptr;
  unsigned char* bytes = nullptr;
  const int length = Base64Utils::decodeToNewBuffer(reinterpret_cast<const unsigned char*>(base64.data()),
                                                    static_cast<unsigned int>(base64.size()), &bytes);
  if (length <= 0 || bytes == nullptr)
  {
    // Freeing null does nothing, so one branch serves both a failed decode and an empty result.
    std::free(bytes);
    return nullptr;
  }
  auto* image = new (std::nothrow) Image();
  const bool decoded = image != nullptr && image->loadFromMemory(bytes, length);
  std::free(bytes);
  if (!decoded)
  {
    if (image != nullptr)
      image->dropReference();
    return nullptr;
  }
  return image;
}

} // namespace

Sprite* makeSpriteFromBase64(const std::string& base64)
{
  Image* image = decodeBase64Image(base64);
  if (image == nullptr)
    return nullptr;
  auto* texture = new (std::nothrow) Texture2D();
  if (texture == nullptr || !texture->prepareFromImage(image))
  {
    if (texture != nullptr)
      texture->dropReference();
    image->dropReference();
    return nullptr;
  }
  texture->useNearestFiltering();
  image->dropReference();
  Sprite* sprite = Sprite::makeFromTexture(texture);
  // The reference from new is dropped only now, because until the sprite exists it is what keeps
  // the texture alive.
  texture->dropReference();
  return sprite;
}

Sprite* makeSpriteFromBase64Cached(const std::string& base64, const std::string& key)
{
  TextureCache* cache = Director::singleton()->readTextureCache();
  if (cache == nullptr)
    return nullptr;
  // A known key returns before the text is looked at, so the same key with different text still
  // shows the earlier image.
  if (Texture2D* known = cache->findTexture(key))
    return Sprite::makeFromTexture(known);
  Image* image = decodeBase64Image(base64);
  if (image == nullptr)
    return nullptr;
  Texture2D* texture = cache->textureFromImage(image, key);
  image->dropReference();
  return texture != nullptr ? Sprite::makeFromTexture(texture) : nullptr;
}

} // namespace engine::engineutil
