// Sprites made from images embedded in the program as base64 text (the scroll bar's images).
#pragma once

#include <string>

namespace engine
{
class Sprite;
}

namespace engine::engineutil
{

// A sprite showing the decoded image with nearest filtering; null when the text does not decode
// to an image.
Sprite* makeSpriteFromBase64(const std::string& base64);

// As above, but the texture is kept in the Director's texture cache under the key and reused.
Sprite* makeSpriteFromBase64Cached(const std::string& base64, const std::string& key);

} // namespace engine::engineutil
