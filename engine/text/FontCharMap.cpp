/*
 * Cuts an image into equal cells and gives each cell one character code, counting up from the
 * first character. The three factories lead into one another, from property list to image file to
 * texture, so the checks in makeFromTexture hold for every font made here. makeFontAtlas then
 * computes all cells at once from the texture's pixel size.
 */
#include "engine/text/FontCharMap.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/Value.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/text/FontAtlas.h"

#include <new>

namespace engine
{

namespace
{

Texture2D* charMapTexture(const std::string& file)
{
  Director* director = Director::readExisting();
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  return cache != nullptr ? cache->textureForFile(file) : nullptr;
}

int charMapInteger(const ValueStringMap& map, const char* key)
{
  // A missing key counts as 0. For the cell sizes makeFromTexture then refuses the font; for the
  // first character it means that the cells start at code 0.
  const auto found = map.find(key);
  return found == map.end() ? 0 : found->second.intValue();
}

} // namespace

FontCharMap::FontCharMap(Texture2D* textureValue, int itemWidthValue, int itemHeightValue, int firstCharValue)
    : texture(textureValue), firstChar(firstCharValue), itemWidth(itemWidthValue), itemHeight(itemHeightValue)
{
}

FontCharMap* FontCharMap::makeFromPlist(const std::string& plistFile)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
    return nullptr;
  const std::string fullPath = files->resolveFullPath(plistFile);
  if (fullPath.empty())
    return nullptr;
  // The image name is relative to the property list, so "/fonts/digits.plist" gives "/fonts/".
  // Without a slash, rfind returns npos, adding 1 wraps to 0 and the folder is empty.
  const std::string folder = fullPath.substr(0, fullPath.rfind('/') + 1);
  const ValueStringMap map = files->readValueMapFromFile(fullPath);
  const auto name = map.find("textureFilename");
  if (name == map.end())
    return nullptr;
  return makeFromFile(folder + name->second.stringValue(), charMapInteger(map, "itemWidth"),
                      charMapInteger(map, "itemHeight"), charMapInteger(map, "firstChar"));
}

FontCharMap* FontCharMap::makeFromFile(const std::string& imageFile, int itemWidth, int itemHeight,
                                       int firstChar)
{
  return makeFromTexture(charMapTexture(imageFile), itemWidth, itemHeight, firstChar);
}

FontCharMap* FontCharMap::makeFromTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
{
  if (texture == nullptr)
    return nullptr;
  // Cells of no size would divide by zero when the atlas counts rows and columns.
  if (itemWidth <= 0 || itemHeight <= 0)
  {
    engineutil::logDataRefusal("Character map: the cell size %dx%d is not positive", itemWidth, itemHeight);
    return nullptr;
  }
  auto* font = new (std::nothrow) FontCharMap(texture, itemWidth, itemHeight, firstChar);
  if (font != nullptr)
    font->deferRelease();
  return font;
}

FontAtlas* FontCharMap::makeFontAtlas()
{
  auto* atlas = new FontAtlas(*this);
  // Whole cells only: a remainder at the right or bottom edge is ignored. A 160x32 image with
  // 16x32 cells has 10 columns and 1 row, so first character 48 yields the digits 0 to 9. An image
  // smaller than one cell yields an atlas without characters.
  const int columns = texture->pixelWidth() / itemWidth;
  const int rows = texture->pixelHeight() / itemHeight;
  atlas->assignLineHeight(static_cast<float>(itemHeight));
  const float s = fontdetail::readContentScale();
  LetterDefinition definition;
  definition.width = static_cast<float>(itemWidth) / s;
  definition.height = static_cast<float>(itemHeight) / s;
  definition.textureSlot = 0;
  definition.valid = true;
  // The advance stays in pixels while the rectangle is in points: at content scale 2 a 16 pixel
  // cell is 8 points wide and advances by 16.
  definition.xAdvance = itemWidth;
  definition.rotated = false;
  if (rows > 0 && columns > 0)
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c)
      {
        // Codes past the last code point (a first character near the top of the range) have no cell.
        const std::int64_t code = std::int64_t(firstChar) + std::int64_t(r) * columns + c;
        if (code < 0 || code > 0x10FFFF)
          continue;
        definition.u = static_cast<float>(itemWidth * c) / s;
        definition.v = static_cast<float>(itemHeight * r) / s;
        atlas->assignLetterDefinition(static_cast<char32_t>(code), definition);
      }
  atlas->assignPageTexture(texture, 0);
  return atlas;
}

} // namespace engine
