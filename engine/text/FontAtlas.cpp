/*
 * Packs rendered letters into square page textures and records where each character lies and how
 * far it advances. For TrueType fonts ensureLetterDefinitions drives this: it picks the characters
 * without a definition, maps them to font codes, draws their glyphs row by row into one page-sized
 * buffer and uploads the changed rows. The pen, the row height, the current page and that buffer
 * describe one packing position and are reset together. For other font kinds nothing is rendered
 * here; their definitions and textures come in through the assign methods.
 */
#include "engine/text/FontAtlas.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/Extent2F.h"
#include "engine/render/Texture2D.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/text/FontFreeType.h"

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <unordered_set>

namespace engine
{

namespace
{
constexpr std::size_t atlasPagePixels = std::size_t(FontAtlas::pageSize) * FontAtlas::pageSize;
const iconv_t closedConverter = reinterpret_cast<iconv_t>(-1);
} // namespace

FontAtlas::FontAtlas(Font& fontValue) : font(&fontValue)
{
  pageTextures.max_load_factor(1.0f);
  letterDefinitions.max_load_factor(1.0f);
  font->addReference();
  lineHeight = static_cast<float>(font->readMaxHeight());
  trueTypeFont = dynamic_cast<FontFreeType*>(font);
  if (trueTypeFont != nullptr)
  {
    fontAscender = trueTypeFont->readAscender();
    if (trueTypeFont->isDistanceFieldEnabled())
      letterEdgeExtension += 2 * FontFreeType::distanceFieldSpread;
    // The outline adds to the line above and below: a height of 40 with an outline of 2 gives 44.
    if (trueTypeFont->readOutlineSize() > 0.0f)
      lineHeight += 2.0f * trueTypeFont->readOutlineSize();
  }
}

FontAtlas::~FontAtlas()
{
  // Someone else may still hold the font and ask it for its atlas again.
  if (trueTypeFont != nullptr)
    trueTypeFont->forgetAtlas(this);
  // Comes after forgetAtlas because this may be the font's last reference.
  font->dropReference();
  for (auto& [page, texture] : pageTextures)
    texture->dropReference();
  if (converter != nullptr)
    iconv_close(static_cast<iconv_t>(converter));
}

bool FontAtlas::readLetterDefinition(char32_t character, LetterDefinition& out) const
{
  const auto found = letterDefinitions.find(character);
  if (found == letterDefinitions.end())
    return false;
  // An invalid entry is copied out too, although the result is then false; for an unknown
  // character the output stays untouched.
  out = found->second;
  return out.valid;
}

void FontAtlas::assignLetterDefinition(char32_t character, const LetterDefinition& definition)
{
  letterDefinitions[character] = definition;
}

void FontAtlas::scaleLetterDefinitions(float factor)
{
  for (auto& [character, definition] : letterDefinitions)
  {
    definition.width *= factor;
    definition.height *= factor;
    definition.offsetX *= factor;
    definition.offsetY *= factor;
    // The cast cuts toward zero, so an advance of 7 scaled by 0.5 becomes 3.
    definition.xAdvance = static_cast<int>(static_cast<float>(definition.xAdvance) * factor);
  }
}

Texture2D* FontAtlas::readPageTexture(std::int64_t page) const
{
  const auto found = pageTextures.find(page);
  return found == pageTextures.end() ? nullptr : found->second;
}

void FontAtlas::assignPageTexture(Texture2D* texture, std::int64_t page)
{
  if (texture == nullptr)
    return;
  // Taken before the old texture is dropped, so assigning the texture a page already has cannot
  // destroy it.
  texture->addReference();
  // The atlas holds one reference per page: a texture it replaces is given back, not lost.
  Texture2D*& slot = pageTextures[page];
  if (slot != nullptr)
    slot->dropReference();
  slot = texture;
}

std::string FontAtlas::readFontName() const
{
  if (trueTypeFont == nullptr)
    return {};
  const std::string& path = trueTypeFont->readFontName();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    slash = path.rfind('\\');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void FontAtlas::purgePageTextures()
{
  if (trueTypeFont == nullptr)
    return;
  resetPages();
  // By now the atlas is empty again, with a blank first page, so listeners can ask for their
  // letters anew.
  raiseEvent(purgeEventName);
  raiseEvent(resetEventName);
}

void FontAtlas::raiseEvent(const char* name)
{
  Director* director = Director::readExisting();
  EventDispatcher* dispatcher = director != nullptr ? director->readEventDispatcher() : nullptr;
  if (dispatcher != nullptr)
    dispatcher->dispatchNamedEvent(name, this);
}

void FontAtlas::resetPages()
{
  for (auto& [page, texture] : pageTextures)
    texture->dropReference();
  pageTextures.clear();
  currentRowHeight = 0;
  currentPage = 0;
  penX = 0.0f;
  penY = 0.0f;
  // Old definitions would point at pages that are gone, and collectNewCharacters would skip their
  // letters.
  letterDefinitions.clear();
  prepareFirstPage();
}

Texture2D* FontAtlas::makePageTexture() const
{
  // A filled staging buffer is the sign of an outlined font, so prepareFirstPage has to set it up
  // before it makes a page.
  const bool outlined = !stagingBuffer.empty();
  const std::size_t length = outlined ? atlasPagePixels * 4 : atlasPagePixels;
  const backend::PixelFormat format = outlined ? backend::PixelFormat::RGBA8888 : backend::PixelFormat::A8;
  const std::vector<unsigned char> zeros(length, 0);
  auto* texture = new Texture2D;
  // A page whose upload failed (no device) still keeps its place, so page numbers stay consistent.
  texture->prepareFromData(zeros.data(), static_cast<std::int32_t>(length), format, format, pageSize,
                           pageSize, Extent2F(pageSize, pageSize), false);
  return texture;
}

void FontAtlas::prepareFirstPage()
{
  const bool outlined = trueTypeFont != nullptr && trueTypeFont->readOutlineSize() > 0.0f;
  // One byte per pixel, or two with an outline, which uploadPageRows spreads over four. Page 0
  // must hold no texture at this point, since its slot is overwritten without a release.
  pageBuffer.assign(outlined ? atlasPagePixels * 2 : atlasPagePixels, 0);
  stagingBuffer.clear();
  if (outlined)
    stagingBuffer.assign(atlasPagePixels * 4, 0);
  pageTextures[0] = makePageTexture();
}

std::vector<std::pair<char32_t, std::uint32_t>> FontAtlas::collectNewCharacters(const std::u32string& text)
{
  std::u32string fresh;
  if (letterDefinitions.empty())
    fresh = text;
  else
    for (char32_t c : text)
      if (letterDefinitions.find(c) == letterDefinitions.end())
        fresh.push_back(c);

  std::vector<std::pair<char32_t, std::uint32_t>> codes;
  if (fresh.empty())
    return codes;
  const std::uint32_t encoding = trueTypeFont->readEncoding();
  if (encoding == FontFreeType::unicodeEncoding)
    for (char32_t c : fresh)
      codes.emplace_back(c, static_cast<std::uint32_t>(c));
  else if (encoding == FontFreeType::gb2312Encoding)
    mapToGB2312Codes(fresh, codes);

  // A character the text repeats is rendered once, at its first place.
  std::unordered_set<char32_t> seen;
  std::erase_if(codes, [&seen](const auto& entry) { return !seen.insert(entry.first).second; });
  return codes;
}

void FontAtlas::mapToGB2312Codes(const std::u32string& characters,
                                 std::vector<std::pair<char32_t, std::uint32_t>>& out)
{
  std::vector<unsigned char> converted(characters.size() * 2, 0);
  if (!converterTried)
  {
    // One attempt per atlas: if the converter cannot be opened, it stays null and characters above
    // 255 get code 0.
    converterTried = true;
    iconv_t handle = iconv_open("GBK//TRANSLIT", "UTF-32LE");
    converter = handle == closedConverter ? nullptr : handle;
  }
  if (converter != nullptr)
  {
    std::vector<char> input;
    input.reserve(characters.size() * 4);
    for (char32_t c : characters)
      for (int shift = 0; shift < 32; shift += 8)
        input.push_back(static_cast<char>((static_cast<std::uint32_t>(c) >> shift) & 0xFF));
    char* in = input.data();
    std::size_t inLeft = input.size();
    char* outCursor = reinterpret_cast<char*>(converted.data());
    std::size_t outLeft = converted.size();
    // A character GBK cannot hold stops the conversion; what was written stays and the rest reads 0.
    iconv(static_cast<iconv_t>(converter), &in, &inLeft, &outCursor, &outLeft);
    // Puts the converter back in its initial state for the next text.
    iconv(static_cast<iconv_t>(converter), nullptr, nullptr, nullptr, nullptr);
  }
  // Walks the characters and the converted bytes side by side. For "A" and U+4E2D the bytes are 41
  // D6 D0 (hex): "A" keeps 0x41, and U+4E2D takes the two bytes from position 1 and gets code
  // 0xD6D0.
  std::size_t position = 0;
  for (char32_t c : characters)
  {
    if (c > 255)
    {
      std::uint32_t code = 0;
      if (position + 1 < converted.size())
        code = (std::uint32_t(converted[position]) << 8) | converted[position + 1];
      out.emplace_back(c, code);
      position += 2;
    }
    else
    {
      out.emplace_back(c, static_cast<std::uint32_t>(c));
      position += 1;
    }
  }
}

bool FontAtlas::ensureLetterDefinitions(const std::u32string& text)
{
  if (trueTypeFont == nullptr)
    return false;
  if (pageBuffer.empty())
    prepareFirstPage();
  const auto newCharacters = collectNewCharacters(text);
  if (newCharacters.empty())
    return false;

  // Uploading starts at the row the pen stands in, because new glyphs may join the letters already
  // there.
  int startRow = static_cast<int>(penY);
  const int e = letterEdgeExtension;
  const int p = glyphSpacing;
  const float s = fontdetail::readContentScale();
  const bool outlined = !stagingBuffer.empty();
  for (const auto& [character, code] : newCharacters)
  {
    std::int64_t w = 0;
    std::int64_t h = 0;
    Box2F box;
    int advance = 0;
    unsigned char* bitmap = trueTypeFont->readGlyphBitmap(code, w, h, box, advance);
    LetterDefinition definition;
    // The cell adds room for the edge extension and the spacing to the glyph's box: a width of 20
    // with e = 6 and p = 2 takes 28 pixels, and the pen then moves 29.
    const float cellWidth = box.size.width + static_cast<float>(e + p);
    const float cellHeight = box.size.height + static_cast<float>(e + p);
    const bool hasImage = bitmap != nullptr && w >= 1 && h >= 1;
    // A glyph (or what its metrics claim) larger than a page cannot be placed anywhere.
    const bool fits = w + e + p <= pageSize && h + e + p <= pageSize && cellWidth <= pageSize &&
                      cellHeight <= pageSize && box.size.width >= 0.0f && box.size.height >= 0.0f;
    if (hasImage && !fits)
    {
      engineutil::logDataRefusal("Font atlas: the glyph of U+%04X in %s is larger than a %d-pixel page",
                                 static_cast<unsigned>(character), trueTypeFont->readFontName().c_str(),
                                 pageSize);
      if (outlined)
        delete[] bitmap;
    }
    // Characters without a placeable image, such as a space, are recorded as well, so they are not
    // tried again. They count as valid if they have an advance.
    if (!hasImage || !fits)
    {
      definition.valid = advance != 0;
      definition.xAdvance = advance;
      penX += 1.0f;
      letterDefinitions[character] = definition;
      continue;
    }

    definition.offsetX = box.origin.x - static_cast<float>(e / 2) - static_cast<float>(p / 2);
    definition.offsetY = box.origin.y + static_cast<float>(fontAscender) - static_cast<float>(e / 2) -
                         static_cast<float>(p / 2);
    if (penX + cellWidth > pageSize)
    {
      penY += static_cast<float>(currentRowHeight);
      currentRowHeight = 0;
      penX = 0.0f;
      if (penY + lineHeight + static_cast<float>(e + p) >= pageSize)
      {
        // Must run before the buffer is cleared and the page number goes up, as it uploads from
        // that buffer to the current page. The pen is already below the last row and the row
        // height is 0, so the upload stops at the end of that row.
        uploadPageRows(startRow);
        penY = 0.0f;
        std::fill(pageBuffer.begin(), pageBuffer.end(), 0);
        ++currentPage;
        pageTextures[currentPage] = makePageTexture();
        startRow = 0;
      }
    }
    currentRowHeight = std::max(currentRowHeight, static_cast<int>(h) + e + p);
    trueTypeFont->drawGlyphIntoPage(pageBuffer.data(), pageBuffer.size(), static_cast<int>(penX) + p / 2,
                                    static_cast<int>(penY) + p / 2, bitmap, w, h);
    // Pixels become points: with a content scale of 2, a pen at 100 gives u = 50.
    definition.u = penX / s;
    definition.v = penY / s;
    definition.textureSlot = currentPage;
    definition.valid = true;
    definition.rotated = false;
    definition.xAdvance = advance;
    penX += cellWidth + 1.0f;
    definition.width = cellWidth / s;
    definition.height = cellHeight / s;
    letterDefinitions[character] = definition;
  }
  uploadPageRows(startRow);
  return true;
}

void FontAtlas::uploadPageRows(int startRow)
{
  // With a start row of 40, the pen at 100 and a row height of 30, this gives 90 rows, 40 to 129.
  int rows = static_cast<int>(penY) - startRow + currentRowHeight;
  // A glyph taller than the room left in the page was clipped when drawn; its rows end at the page.
  rows = std::min(rows, pageSize - startRow);
  if (rows <= 0 || startRow < 0)
    return;
  Texture2D* texture = readPageTexture(currentPage);
  if (texture == nullptr)
    return;
  const std::size_t first = std::size_t(startRow) * pageSize;
  if (stagingBuffer.empty())
  {
    texture->replaceRegion(pageBuffer.data() + first, 0, startRow, pageSize, rows);
    return;
  }
  const std::size_t pixels = std::size_t(rows) * pageSize;
  std::fill_n(stagingBuffer.begin(), pixels * 4, 0);
  for (std::size_t i = 0; i < pixels; ++i)
  {
    // The two bytes of a pixel go to the first and fourth of its four; the others stay 0. The
    // staging buffer is filled from its beginning, while the page buffer is read from the start
    // row on.
    stagingBuffer[i * 4] = pageBuffer[(first + i) * 2];
    stagingBuffer[i * 4 + 3] = pageBuffer[(first + i) * 2 + 1];
  }
  texture->replaceRegion(stagingBuffer.data(), 0, startRow, pageSize, rows);
}

} // namespace engine
