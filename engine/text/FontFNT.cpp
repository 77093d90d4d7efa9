/*
 * Builds atlases from a parsed .fnt configuration and the sheet texture it names. The factories
 * load the configuration and convert the image rectangle to points; makeFontAtlas fetches the
 * texture, checks the sheet and every glyph against it, and only then fills an atlas. Kerning is
 * answered straight from the configuration, without the atlas.
 */
#include "engine/text/FontFNT.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlas.h"

#include <cmath>
#include <new>

namespace engine
{

FontFNT::FontFNT(BMFontConfiguration* configurationValue, const Box2F& imageRectInPoints, bool rotatedValue)
    : configuration(configurationValue), imageRect(imageRectInPoints), rotated(rotatedValue)
{
  // The font holds its own reference, given back in the destructor, so the configuration lives at
  // least as long as the font.
  configuration->addReference();
}

FontFNT::~FontFNT()
{
  configuration->dropReference();
}

FontFNT* FontFNT::make(const std::string& file, const Box2F& imageRectInPixels, bool rotated)
{
  BMFontConfiguration* configuration = BMFontConfiguration::load(file);
  if (configuration == nullptr)
    return nullptr;
  const float s = fontdetail::readContentScale();
  const Box2F inPoints(imageRectInPixels.origin.x / s, imageRectInPixels.origin.y / s,
                       imageRectInPixels.size.width / s, imageRectInPixels.size.height / s);
  auto* font = new (std::nothrow) FontFNT(configuration, inPoints, rotated);
  if (font != nullptr)
    font->deferRelease();
  return font;
}

FontFNT* FontFNT::makeFromFrame(const std::string& file, const std::string& frameName)
{
  // Loaded before the frame is looked up, so that an unreadable configuration is not reported as a
  // missing frame.
  if (BMFontConfiguration::load(file) == nullptr)
    return nullptr;
  SpriteFrameCache* frames = SpriteFrameCache::singleton();
  const SpriteFrame* frame = frames != nullptr ? frames->lookupFrameNamed(frameName) : nullptr;
  if (frame == nullptr)
  {
    engineutil::logDataRefusal("Bitmap font %s: no sprite frame named \"%s\" holds its sheet", file.c_str(),
                               frameName.c_str());
    return nullptr;
  }
  return make(file, frame->rectInPixels, frame->rotated);
}

int FontFNT::readOriginalFontSize() const
{
  return configuration->readFontSize();
}

FontAtlas* FontFNT::makeFontAtlas()
{
  const BMFontConfiguration::CharacterSet* set = configuration->readCharacterSet();
  if (configuration->readCharacters().empty() || set == nullptr || set->empty() ||
      configuration->readCommonHeight() == 0)
    return nullptr;

  Director* director = Director::readExisting();
  TextureCache* cache = director != nullptr ? director->readTextureCache() : nullptr;
  Texture2D* texture = cache != nullptr ? cache->textureForFile(configuration->readAtlasName()) : nullptr;
  if (texture == nullptr)
    return nullptr;

  // Every glyph rectangle must lie inside the sheet, and the sheet inside the texture: the label
  // would otherwise sample whatever else the texture holds.
  const float s = fontdetail::readContentScale();
  const float textureWidth = static_cast<float>(texture->pixelWidth());
  const float textureHeight = static_cast<float>(texture->pixelHeight());
  // A rectangle without size stands for the whole texture; its sheet size is then the texture's
  // own.
  const bool wholeTexture = imageRect.size.width == 0.0f && imageRect.size.height == 0.0f;
  const float sheetWidth = wholeTexture ? textureWidth : imageRect.size.width * s;
  const float sheetHeight = wholeTexture ? textureHeight : imageRect.size.height * s;
  // A turned sheet takes up its height across the texture and its width down it: a 200x100 sheet
  // covers 100x200 texture pixels.
  const float spanX = rotated ? sheetHeight : sheetWidth;
  const float spanY = rotated ? sheetWidth : sheetHeight;
  // Absorbs the rounding of dividing by the content scale in make and multiplying by it here, so a
  // sheet that ends exactly at the texture's edge is not refused.
  constexpr float slack = 0.01f;
  if (!wholeTexture && (imageRect.origin.x < 0.0f || imageRect.origin.y < 0.0f ||
                        imageRect.origin.x * s + spanX > textureWidth + slack ||
                        imageRect.origin.y * s + spanY > textureHeight + slack))
  {
    engineutil::logDataRefusal("Bitmap font %s: the image rectangle lies outside its %gx%g texture",
                               configuration->readAtlasName().c_str(), static_cast<double>(textureWidth),
                               static_cast<double>(textureHeight));
    return nullptr;
  }
  // Glyphs are tested in the unturned sheet's own coordinates, whatever the rotation. One bad
  // glyph refuses the whole font, and since the atlas is not allocated yet there is nothing to
  // release.
  for (const auto& [id, record] : configuration->readCharacters())
  {
    if (record.x < 0.0f || record.y < 0.0f || record.width < 0.0f || record.height < 0.0f ||
        record.x + record.width > sheetWidth + slack || record.y + record.height > sheetHeight + slack)
    {
      engineutil::logDataRefusal("Bitmap font %s: the glyph of character %u lies outside its %gx%g sheet",
                                 configuration->readAtlasName().c_str(), record.id,
                                 static_cast<double>(sheetWidth), static_cast<double>(sheetHeight));
      return nullptr;
    }
  }

  auto* atlas = new FontAtlas(*this);
  atlas->assignLineHeight(static_cast<float>(configuration->readCommonHeight()));
  for (const auto& [id, record] : configuration->readCharacters())
  {
    // Characters beyond the 16-bit range get no definition, though their rectangles were checked
    // above.
    if (record.id >= 0x10000)
      continue;
    const float x = record.x / s;
    const float y = record.y / s;
    const float width = record.width / s;
    const float height = record.height / s;
    LetterDefinition definition;
    if (rotated)
    {
      // Sheet rows run from right to left across the texture, and sheet columns run down it. With
      // the origin at (10, 20), a 200x100 sheet and a 12x16 glyph at (30, 5), u is 10 + 100 - 5 -
      // 16 = 89 and v is 20 + 30 = 50. The definition keeps the glyph's unturned width and height.
      definition.u = imageRect.origin.x + imageRect.size.height - y - height;
      definition.v = imageRect.origin.y + x;
    }
    else
    {
      definition.u = imageRect.origin.x + x;
      definition.v = imageRect.origin.y + y;
    }
    definition.width = width;
    definition.height = height;
    // Offsets and advance are passed on as the configuration gives them; only the rectangle is
    // divided by the content scale.
    definition.offsetX = record.xOffset;
    definition.offsetY = record.yOffset;
    definition.textureSlot = 0;
    definition.valid = true;
    definition.xAdvance = record.xAdvance;
    definition.rotated = rotated;
    atlas->assignLetterDefinition(static_cast<char32_t>(record.id), definition);
  }
  atlas->assignPageTexture(texture, 0);
  return atlas;
}

std::unique_ptr<int[]> FontFNT::readHorizontalKernings(const std::u32string& text, int& letterCount) const
{
  letterCount = static_cast<int>(text.size());
  if (text.empty())
    return nullptr;
  // Entry i is the adjustment between letters i - 1 and i, so entry 0 stays zero, as do pairs the
  // font does not list. If only the pair "AV" has kerning, of -2, "AVA" gives 0, -2, 0.
  std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]());
  if (!kernings)
    return nullptr;
  const auto& pairs = configuration->readKerning();
  for (std::size_t i = 1; i < text.size(); ++i)
  {
    const auto found = pairs.find(BMFontConfiguration::kerningKey(text[i - 1], text[i]));
    if (found != pairs.end())
      kernings[i] = found->second;
  }
  return kernings;
}

} // namespace engine
