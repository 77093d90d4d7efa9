/*
 * Opens TrueType faces with FreeType and renders their glyphs as plain coverage, as coverage with
 * an outline, or as signed distance fields. One library and one table of font file bytes serve all
 * fonts, and both are counted or tracked so that fonts can outlive a library shutdown. A font goes
 * from make through prepareFace to makeFontAtlas; after that readGlyphBitmap yields a glyph's
 * pixels and metrics, and drawGlyphIntoPage copies them into an atlas page and frees them where
 * needed. Characters the face lacks are drawn from system fonts found through faceForCharacter.
 */
#include "engine/text/FontFreeType.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextConv.h"
#include "engine/runtime/memory/Data.h"
#include "engine/text/FontAtlas.h"
#include "platform/coretext/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace engine
{

namespace
{

// The bytes of one font file, shared by the fonts made under the same name. FreeType reads from
// this memory for as long as a face is open and makes no copy, so an entry may go only after its
// faces are closed.
struct SharedFontBytes
{
  Data bytes;
  int useCount = 0;
};

FT_Library freeTypeLibrary = nullptr;
bool libraryReady = false;
// Counts library shutdowns. A font made before a shutdown must not release its face into the library
// made after it, nor count itself out of font data shared by fonts made after it.
std::uint64_t libraryGeneration = 0;

// Every font alive, so that a library shutdown can take back what they hold of the library.
std::unordered_set<FontFreeType*>& livingFonts()
{
  static std::unordered_set<FontFreeType*> fonts;
  return fonts;
}

// The map moves no entries when it grows, so the bytes that open faces point into stay where they
// are.
std::unordered_map<std::string, SharedFontBytes>& sharedFontData()
{
  static std::unordered_map<std::string, SharedFontBytes> data;
  return data;
}

// Starts the library on first need, and again after a shutdown. A failure is not remembered, so a
// later call tries once more.
bool prepareLibrary()
{
  if (libraryReady)
    return true;
  if (FT_Init_FreeType(&freeTypeLibrary) != 0)
    return false;
  libraryReady = true;
  return true;
}

FT_Face faceOf(void* face)
{
  return static_cast<FT_Face>(face);
}

// --- Signed distance fields: the anti-aliased Euclidean distance transform with 8-neighbour sweeps.

constexpr double farDistance = 1000000.0;

// Computes, for partly covered pixels, the unit vector towards growing coverage. Fully empty and
// full pixels, and those on the image border that lack a complete 3x3 neighbourhood, are left
// untouched, so the caller must pass gx and gy filled with zeros.
void computeEdgeGradients(const std::vector<double>& image, int w, int h, std::vector<double>& gx,
                          std::vector<double>& gy)
{
  if (w < 3 || h < 3)
    return;
  constexpr double root2 = 1.4142136;
  for (int y = 1; y < h - 1; ++y)
    for (int x = 1; x < w - 1; ++x)
    {
      const int k = y * w + x;
      const double a = image[k];
      if (!(a > 0.0 && a < 1.0))
        continue;
      const double tl = image[k - w - 1], tm = image[k - w], tr = image[k - w + 1];
      const double ml = image[k - 1], mr = image[k + 1];
      const double bl = image[k + w - 1], bm = image[k + w], br = image[k + w + 1];
      double dx = (tr + root2 * mr + br) - (tl + root2 * ml + bl);
      double dy = (bl + root2 * bm + br) - (tl + root2 * tm + tr);
      const double length2 = dx * dx + dy * dy;
      if (length2 > 0.0)
      {
        const double length = std::sqrt(length2);
        dx /= length;
        dy /= length;
      }
      gx[k] = dx;
      gy[k] = dy;
    }
}

// Signed distance from a pixel's centre to the edge that crosses it, judged from its coverage a
// and the edge direction. It is positive while less than half of the pixel is covered. With a
// straight edge, coverage 0.25 gives 0.25 and coverage 0.75 gives -0.25.
double edgeOffset(double gx, double gy, double a)
{
  // With an upright, level or unknown direction the distance is linear in the coverage; this also
  // keeps a zero vector away from the division below.
  if (gx == 0.0 || gy == 0.0)
    return 0.5 - a;
  const double length = std::sqrt(gx * gx + gy * gy);
  gx = std::fabs(gx / length);
  gy = std::fabs(gy / length);
  const double p = std::max(gx, gy);
  const double q = std::min(gx, gy);
  // Below this coverage the edge cuts off only a corner triangle, and the distance follows a
  // square root. Between a1 and 1 - a1 it is linear, and above that the uncovered part is the
  // triangle. For a 45 degree edge a1 is 0.5, so the linear part vanishes; coverage 0.125 then
  // gives 0.707 - 0.354 = 0.354.
  const double a1 = 0.5 * q / p;
  if (a < a1)
    return 0.5 * (p + q) - std::sqrt(2.0 * p * q * a);
  if (a < 1.0 - a1)
    return (0.5 - a) * p;
  return -0.5 * (p + q) + std::sqrt(2.0 * p * q * (1.0 - a));
}

double antialiasedEdgeDistance(const std::vector<double>& image, const std::vector<double>& gx,
                               const std::vector<double>& gy, int edge, int x, int y)
{
  const double a = std::clamp(image[edge], 0.0, 1.0);
  if (a == 0.0)
    return farDistance;
  const double d = std::sqrt(double(x) * x + double(y) * y);
  // On the edge pixel itself the local gradient gives the direction; further away the direction to
  // the pixel stands in for it. Three pixels beside a full pixel the result is 3 + (0.5 - 1) =
  // 2.5, the distance to its border and not to its centre.
  const double f = d == 0.0 ? edgeOffset(gx[edge], gy[edge], a) : edgeOffset(x, y, a);
  return d + f;
}

// The working state of one transform. For each pixel, dx and dy hold the step from its nearest
// known edge pixel to the pixel itself, so a neighbour can take over that edge pixel by adding one
// more step.
struct DistanceSweep
{
  const std::vector<double>& image;
  const std::vector<double>& gx;
  const std::vector<double>& gy;
  int w;
  std::vector<std::int16_t>& dx;
  std::vector<std::int16_t>& dy;
  std::vector<double>& distance;
  bool changed = false;

  // Offers pixel i the edge pixel already known to its neighbour c; sx and sy are the step from c
  // to i.
  void tryNeighbour(int i, int c, int sx, int sy)
  {
    const int cx = dx[c];
    const int cy = dy[c];
    // Walks back from c to its edge pixel: in a 10 wide image, c = 23 with the step (2, 1) leads
    // to 23 - 2 - 10 = 11.
    const int edge = c - cx - cy * w;
    if (edge < 0 || edge >= static_cast<int>(image.size()))
      return;
    const int nx = cx + sx;
    const int ny = cy + sy;
    const double candidate = antialiasedEdgeDistance(image, gx, gy, edge, nx, ny);
    // Each accepted change must lower the distance by more than this margin. Without it, rounding
    // could keep the sweeps changing values and the outer loop might not end.
    if (candidate < distance[i] - 0.001)
    {
      distance[i] = candidate;
      dx[i] = static_cast<std::int16_t>(nx);
      dy[i] = static_cast<std::int16_t>(ny);
      changed = true;
    }
  }
};

void sweepDistanceTransform(const std::vector<double>& image, const std::vector<double>& gx,
                            const std::vector<double>& gy, int w, int h, std::vector<std::int16_t>& dx,
                            std::vector<std::int16_t>& dy, std::vector<double>& distance)
{
  // Empty pixels start far away, full ones at 0 and partly covered ones at their own edge offset.
  // A pixel that starts at 0 or below is never updated, since every sweep step skips it.
  for (int k = 0; k < w * h; ++k)
  {
    dx[k] = 0;
    dy[k] = 0;
    const double a = image[k];
    if (a <= 0.0)
      distance[k] = farDistance;
    else if (a >= 1.0)
      distance[k] = 0.0;
    else
      distance[k] = edgeOffset(gx[k], gy[k], a);
  }
  // The sweeps need a row above or below, so a single row keeps its starting values.
  if (h < 2)
    return;
  DistanceSweep sweep{image, gx, gy, w, dx, dy, distance};
  do
  {
    sweep.changed = false;
    // Downward pass: each row takes distances from the row above and from the left, then a second
    // scan brings in those from the right. The edge columns are handled apart because they lack a
    // neighbour on one side.
    for (int y = 1; y < h; ++y)
    {
      int i = y * w;
      if (distance[i] > 0.0)
      {
        sweep.tryNeighbour(i, i - w, 0, 1);
        if (w > 1)
          sweep.tryNeighbour(i, i - w + 1, -1, 1);
      }
      for (int x = 1; x < w - 1; ++x)
      {
        i = y * w + x;
        if (distance[i] <= 0.0)
          continue;
        sweep.tryNeighbour(i, i - 1, 1, 0);
        sweep.tryNeighbour(i, i - w - 1, 1, 1);
        sweep.tryNeighbour(i, i - w, 0, 1);
        sweep.tryNeighbour(i, i - w + 1, -1, 1);
      }
      if (w > 1)
      {
        i = y * w + w - 1;
        if (distance[i] > 0.0)
        {
          sweep.tryNeighbour(i, i - 1, 1, 0);
          sweep.tryNeighbour(i, i - w - 1, 1, 1);
          sweep.tryNeighbour(i, i - w, 0, 1);
        }
      }
      for (int x = w - 2; x >= 0; --x)
      {
        i = y * w + x;
        if (distance[i] > 0.0)
          sweep.tryNeighbour(i, i + 1, -1, 0);
      }
    }
    // Upward pass, the mirror image of the one above; it is also the only one that updates row 0.
    // Both passes repeat until neither changes a pixel.
    for (int y = h - 2; y >= 0; --y)
    {
      int i = y * w + w - 1;
      if (distance[i] > 0.0)
      {
        sweep.tryNeighbour(i, i + w, 0, -1);
        if (w > 1)
          sweep.tryNeighbour(i, i + w - 1, 1, -1);
      }
      for (int x = w - 2; x > 0; --x)
      {
        i = y * w + x;
        if (distance[i] <= 0.0)
          continue;
        sweep.tryNeighbour(i, i + 1, -1, 0);
        sweep.tryNeighbour(i, i + w + 1, -1, -1);
        sweep.tryNeighbour(i, i + w, 0, -1);
        sweep.tryNeighbour(i, i + w - 1, 1, -1);
      }
      if (w > 1)
      {
        i = y * w;
        if (distance[i] > 0.0)
        {
          sweep.tryNeighbour(i, i + 1, -1, 0);
          sweep.tryNeighbour(i, i + w + 1, -1, -1);
          sweep.tryNeighbour(i, i + w, 0, -1);
        }
      }
      for (int x = 1; x < w; ++x)
      {
        i = y * w + x;
        if (distance[i] > 0.0)
          sweep.tryNeighbour(i, i - 1, 1, 0);
      }
    }
  } while (sweep.changed);
}

} // namespace

// --- Construction and the face.

FontFreeType::FontFreeType(bool distanceField, int outline)
    // Distance fields of outlined glyphs would mix one-byte distances into two-byte outline pages: as
    // the registry does, an outline turns distance fields off.
    : distanceFieldEnabled(distanceField && outline <= 0), generation(libraryGeneration)
{
  // Registered before the early returns, so that a library shutdown reaches fonts without an
  // outline or stroker too.
  livingFonts().insert(this);
  if (outline <= 0)
    return;
  outlineSize = static_cast<float>(outline) * fontdetail::readContentScale();
  if (!prepareLibrary())
    return;
  FT_Stroker created = nullptr;
  if (FT_Stroker_New(freeTypeLibrary, &created) != 0)
    return;
  stroker = created;
  // FreeType takes the radius in 1/64 pixel: an outline of 2 at content scale 2 is 4 pixels, or
  // 256.
  strokerRadius = static_cast<std::int64_t>(outlineSize * 64.0f);
  FT_Stroker_Set(created, static_cast<FT_Fixed>(strokerRadius), FT_STROKER_LINECAP_ROUND,
                 FT_STROKER_LINEJOIN_ROUND, 0);
}

FontFreeType::~FontFreeType()
{
  livingFonts().erase(this);
  if (generation != libraryGeneration)
    return; // the library and the shared data this font used are gone already
  // The faces are closed before the use count is given back below, because they still read from
  // the shared bytes, which the last user removes.
  if (libraryReady)
  {
    if (stroker != nullptr)
      FT_Stroker_Done(static_cast<FT_Stroker>(stroker));
    if (face != nullptr)
      FT_Done_Face(faceOf(face));
  }
  releaseFallbackFaces(libraryReady);
  auto& shared = sharedFontData();
  const auto found = shared.find(fontName);
  if (found != shared.end() && --found->second.useCount <= 0)
    shared.erase(found);
}

FontFreeType* FontFreeType::make(const std::string& name, float fontSize, GlyphPreset preset,
                                 const char* customGlyphs, bool distanceFieldEnabled, int outline)
{
  auto* font = new (std::nothrow) FontFreeType(distanceFieldEnabled, outline);
  if (font == nullptr)
    return nullptr;
  font->glyphPreset = preset;
  if (preset == GlyphPreset::Custom && customGlyphs != nullptr)
    font->customGlyphs = customGlyphs;
  // An outline was asked for but no stroker could be made: the glyphs could not be drawn as asked.
  if ((outline > 0 && font->stroker == nullptr) || !font->prepareFace(name, fontSize))
  {
    // The destructor gives back whatever was taken so far, including the use count prepareFace
    // adds before any of its steps can fail.
    font->dropReference();
    return nullptr;
  }
  font->deferRelease();
  return font;
}

int FontFreeType::readSharedUseCount(const std::string& name)
{
  const auto found = sharedFontData().find(name);
  return found == sharedFontData().end() ? 0 : found->second.useCount;
}

void FontFreeType::shutdownLibrary()
{
  if (!libraryReady)
    return;
  // Living fonts lose their face (the library frees it) and their stroker: they render nothing from
  // now on instead of reaching into a released library.
  for (FontFreeType* font : livingFonts())
  {
    // Strokers are released one by one while the library still exists. Main and fallback faces are
    // only forgotten, since FT_Done_FreeType closes them itself.
    if (font->stroker != nullptr)
      FT_Stroker_Done(static_cast<FT_Stroker>(font->stroker));
    font->stroker = nullptr;
    font->face = nullptr;
    font->releaseFallbackFaces(false);
  }
  FT_Done_FreeType(freeTypeLibrary);
  freeTypeLibrary = nullptr;
  // Cleared only after the library has closed the faces that read from these bytes. The new
  // generation number then makes the destructors of older fonts return early.
  sharedFontData().clear();
  libraryReady = false;
  ++libraryGeneration;
}

bool FontFreeType::prepareFace(const std::string& name, float fontSize)
{
  // Set before anything can fail, because the destructor finds the use count to give back by this
  // name.
  fontName = name;
  auto& shared = sharedFontData();
  auto found = shared.find(name);
  if (found != shared.end())
    ++found->second.useCount;
  else
  {
    found = shared.emplace(name, SharedFontBytes{}).first;
    found->second.useCount = 1;
    FileUtils* files = FileUtils::shared();
    if (files != nullptr)
      found->second.bytes = files->getDataFromFile(name);
  }
  const Data& bytes = found->second.bytes;
  if (bytes.isEmpty() || !prepareLibrary())
    return false;

  FT_Face opened = nullptr;
  const FT_Error error = FT_New_Memory_Face(freeTypeLibrary, bytes.readBytes(),
                                            static_cast<FT_Long>(bytes.readLength()), 0, &opened);
  if (error != 0)
  {
    engineutil::logDataRefusal("TrueType font %s: not a font face FreeType can open (error %d)", name.c_str(),
                               static_cast<int>(error));
    return false;
  }
  // Fonts without a Unicode table, such as symbol fonts, fall back to the first character map with
  // a known encoding. Character codes then have to be in that encoding, which is why it is
  // recorded.
  if (FT_Select_Charmap(opened, FT_ENCODING_UNICODE) != 0)
  {
    FT_Encoding usable = FT_ENCODING_NONE;
    for (FT_Int i = 0; i < opened->num_charmaps; ++i)
      if (opened->charmaps[i]->encoding != FT_ENCODING_NONE)
      {
        usable = opened->charmaps[i]->encoding;
        break;
      }
    if (usable == FT_ENCODING_NONE || FT_Select_Charmap(opened, usable) != 0)
    {
      engineutil::logDataRefusal("TrueType font %s: no usable character map", name.c_str());
      FT_Done_Face(opened);
      return false;
    }
    encoding = static_cast<std::uint32_t>(usable);
  }
  // Sizes are in 1/64 point, and at 72 dpi one point is one pixel: 24 points at content scale 2
  // become 3072, a 48 pixel face.
  const auto size = static_cast<FT_F26Dot6>(fontSize * 64.0f * fontdetail::readContentScale());
  if (FT_Set_Char_Size(opened, size, size, 72, 72) != 0)
  {
    engineutil::logDataRefusal("TrueType font %s: the face cannot be set to %g points", name.c_str(),
                               static_cast<double>(fontSize));
    FT_Done_Face(opened);
    return false;
  }
  // Stored only after every step has worked; the failures above close the face themselves, so the
  // destructor never closes it twice.
  face = opened;
  charSize = size;
  // The descender is negative, so subtracting it adds the depth below the baseline: 2880 and -640
  // give 3520, or 55 pixels.
  lineHeight = static_cast<int>((opened->size->metrics.ascender - opened->size->metrics.descender) >> 6);
  return true;
}

// Picks the face that draws a character: the font's own where it has the glyph, otherwise a system
// font that covers it. Control codes and fonts with a non-Unicode encoding never leave their own
// face. When nothing covers the character the own face is returned, which then draws its
// missing-glyph shape.
void* FontFreeType::faceForCharacter(std::uint32_t code)
{
  if (face == nullptr || encoding != unicodeEncoding || code < 0x20 ||
      FT_Get_Char_Index(faceOf(face), code) != 0)
    return face;
  // A stored null means that the search already failed for this character, so the system is not
  // asked again.
  if (const auto known = fallbackFor.find(code); known != fallbackFor.end())
    return known->second != nullptr ? known->second : face;
  void* chosen = nullptr;
  std::string file;
  int index = 0;
  if (platform::coretext::Font::fileCoveringCharacter(static_cast<char32_t>(code), file, index))
  {
    const std::string key = file + "#" + std::to_string(index);
    const auto open = std::find_if(fallbackFaces.begin(), fallbackFaces.end(),
                                   [&](const auto& entry) { return entry.first == key; });
    if (open != fallbackFaces.end())
      chosen = open->second;
    else
    {
      FT_Face opened = nullptr;
      // Scalable faces get the font's own size; faces with only fixed bitmap sizes take their
      // first one. If a step after opening fails, the face is closed below.
      if (FT_New_Face(freeTypeLibrary, file.c_str(), index, &opened) == 0 &&
          FT_Select_Charmap(opened, FT_ENCODING_UNICODE) == 0 &&
          (FT_IS_SCALABLE(opened) ? FT_Set_Char_Size(opened, charSize, charSize, 72, 72) == 0
                                  : opened->num_fixed_sizes > 0 && FT_Select_Size(opened, 0) == 0))
        chosen = opened;
      else if (opened != nullptr)
        FT_Done_Face(opened);
      // A file that cannot serve is remembered too, so that it is not opened again for every letter.
      fallbackFaces.emplace_back(key, chosen);
    }
    // The face stays in the list for other characters; only this character is recorded as not
    // covered.
    if (chosen != nullptr && FT_Get_Char_Index(faceOf(chosen), code) == 0)
      chosen = nullptr;
  }
  fallbackFor.emplace(code, chosen);
  return chosen != nullptr ? chosen : face;
}

void FontFreeType::releaseFallbackFaces(bool libraryAlive)
{
  // After or during a library shutdown the faces belong to the library, so only the records are
  // cleared.
  if (libraryAlive)
    for (const auto& entry : fallbackFaces)
      if (entry.second != nullptr)
        FT_Done_Face(faceOf(entry.second));
  fallbackFaces.clear();
  fallbackFor.clear();
}

int FontFreeType::readAscender() const
{
  return face == nullptr ? 0 : static_cast<int>(faceOf(face)->size->metrics.ascender >> 6);
}

// --- The atlas and kerning.

FontAtlas* FontFreeType::makeFontAtlas()
{
  // A font keeps a single atlas: later calls return the same pointer and add no reference.
  if (atlas != nullptr)
    return atlas;
  atlas = new FontAtlas(*this);
  // Starts empty and is filled as labels ask for characters.
  if (glyphPreset == GlyphPreset::Dynamic)
    return atlas;
  std::string utf8;
  if (glyphPreset == GlyphPreset::Custom)
    utf8 = customGlyphs;
  else
  {
    // The printable ASCII characters, used by both remaining presets.
    for (int c = 0x20; c <= 0x7E; ++c)
      utf8.push_back(static_cast<char>(c));
    if (glyphPreset == GlyphPreset::ExtendedLatin)
      for (char32_t c = 0xA1; c <= 0xFE; ++c)
      {
        // These codes take two bytes in UTF-8: 0xE9 becomes 0xC3 0xA9.
        utf8.push_back(static_cast<char>(0xC0 | (c >> 6)));
        utf8.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
  }
  std::u32string characters;
  // Text that is not valid UTF-8 renders nothing in advance; the atlas is still returned.
  if (textconv::decodeUtf8ToCodepoints(utf8, characters))
    atlas->ensureLetterDefinitions(characters);
  return atlas;
}

std::unique_ptr<int[]> FontFreeType::readHorizontalKernings(const std::u32string& text,
                                                            int& letterCount) const
{
  // Here letterCount is left as the caller set it; from the next step on it is written, even when
  // the result is null.
  if (face == nullptr)
    return nullptr;
  letterCount = static_cast<int>(text.size());
  if (text.empty())
    return nullptr;
  std::unique_ptr<int[]> kernings(new (std::nothrow) int[text.size()]());
  if (!kernings)
    return nullptr;
  FT_Face opened = faceOf(face);
  if (!FT_HAS_KERNING(opened) || text.size() < 2)
    return kernings;
  // Glyph indices come from the font's own face only. A character drawn from a fallback face has
  // index 0 here, so pairs with it keep a kerning of 0.
  FT_UInt previous = FT_Get_Char_Index(opened, text[0]);
  for (std::size_t i = 1; i < text.size(); ++i)
  {
    const FT_UInt current = FT_Get_Char_Index(opened, text[i]);
    FT_Vector amount{0, 0};
    if (previous != 0 && current != 0 &&
        FT_Get_Kerning(opened, previous, current, FT_KERNING_DEFAULT, &amount) == 0)
      kernings[i] = static_cast<int>(amount.x >> 6);
    previous = current;
  }
  return kernings;
}

// --- Glyph images.

unsigned char* FontFreeType::readGlyphBitmap(std::uint32_t code, std::int64_t& width, std::int64_t& height,
                                             Box2F& box, int& advance)
{
  const auto fail = [&]() -> unsigned char*
  {
    box.size = Extent2F(0.0f, 0.0f);
    advance = 0;
    width = 0;
    height = 0;
    return nullptr;
  };
  // Distance fields are drawn at many sizes, so their outlines are loaded without fitting them to
  // this size's pixel grid.
  FT_Int32 flags = FT_LOAD_RENDER | FT_LOAD_NO_AUTOHINT;
  if (distanceFieldEnabled)
    flags |= FT_LOAD_NO_HINTING;
  void* drawing = faceForCharacter(code);
  if (drawing == nullptr || FT_Load_Char(faceOf(drawing), code, flags) != 0)
    return fail();
  const FT_GlyphSlot slot = faceOf(drawing)->glyph;
  box.origin.x = static_cast<float>(slot->metrics.horiBearingX >> 6);
  // FreeType measures the bearing upwards from the baseline, while the box grows downwards: a
  // glyph reaching 20 pixels up starts at -20.
  box.origin.y = static_cast<float>(-(slot->metrics.horiBearingY >> 6));
  box.size =
      Extent2F(static_cast<float>(slot->metrics.width >> 6), static_cast<float>(slot->metrics.height >> 6));
  advance = static_cast<int>(slot->metrics.horiAdvance >> 6);
  width = slot->bitmap.width;
  height = slot->bitmap.rows;
  unsigned char* glyphBytes = slot->bitmap.buffer;
  // A bitmap whose rows are not packed (pitch other than the width) is not what the page copy reads.
  if (glyphBytes != nullptr && slot->bitmap.pitch != static_cast<int>(slot->bitmap.width))
    return fail();
  // Without an outline the result is FreeType's own buffer: the caller must not free it, and the
  // next glyph loaded on that face overwrites it. A blank character such as a space also leaves
  // here, with its advance but no pixels.
  if (outlineSize <= 0.0f || width < 1 || height < 1 || glyphBytes == nullptr)
    return glyphBytes;

  const std::int64_t glyphWidth = width;
  const std::int64_t glyphRows = height;
  // Copied because readOutlineBitmap loads the same character again and thereby replaces the
  // slot's buffer.
  const std::vector<unsigned char> glyph(glyphBytes, glyphBytes + std::size_t(width) * std::size_t(height));
  std::int64_t outlineBox[4] = {0, 0, 0, 0};
  std::unique_ptr<unsigned char[]> outline(readOutlineBitmap(code, outlineBox));
  if (!outline)
    return fail();
  // Both rectangles are brought to whole pixels with y upwards, and the result covers their union.
  // A glyph over x 2 to 12 and y 0 to 20 with an outline over -1 to 15 and -3 to 23 gives 16x26
  // pixels, and the glyph lands at column 3, row 3.
  const std::int64_t gL = static_cast<std::int64_t>(box.origin.x);
  const std::int64_t gR = static_cast<std::int64_t>(box.origin.x + static_cast<float>(width));
  const std::int64_t gB = static_cast<std::int64_t>(-static_cast<float>(height) - box.origin.y);
  const std::int64_t gT = static_cast<std::int64_t>(-box.origin.y);
  const std::int64_t oL = outlineBox[0] >> 6, oB = outlineBox[1] >> 6;
  const std::int64_t oR = outlineBox[2] >> 6, oT = outlineBox[3] >> 6;
  const std::int64_t bL = std::min(oL, gL), bR = std::max(oR, gR);
  const std::int64_t bB = std::min(oB, gB), bT = std::max(oT, gT);
  const std::int64_t bw = bR - bL;
  const std::int64_t bh = bT - bB;
  box.origin.x = static_cast<float>(bL);
  // Adding the outline width moves the box down again: in the example above 3 - 23 = -20, the same
  // top as without an outline.
  box.origin.y = outlineSize - static_cast<float>(bT);
  box.size = Extent2F(static_cast<float>(bw), static_cast<float>(bh));
  width = bw;
  height = bh;
  if (bw < 1 || bh < 1 || bw > 4 * FontAtlas::pageSize || bh > 4 * FontAtlas::pageSize)
    return nullptr;
  // Two bytes per pixel, the outline's coverage first and the glyph's second, starting at zero.
  // The array belongs to the caller, and drawGlyphIntoPage deletes it.
  auto* blend = new (std::nothrow) unsigned char[std::size_t(bw * bh * 2)]();
  if (blend == nullptr)
    return nullptr;
  const std::int64_t outlineWidth = oR - oL;
  const std::int64_t outlineRows = oT - oB;
  const auto put = [&](std::int64_t x, std::int64_t y, int channel, unsigned char value)
  {
    if (x >= 0 && x < bw && y >= 0 && y < bh)
      blend[(y * bw + x) * 2 + channel] = value;
  };
  for (std::int64_t y = 0; y < outlineRows; ++y)
    for (std::int64_t x = 0; x < outlineWidth; ++x)
      put(oL - bL + x, bT - oT + y, 0, outline[std::size_t(y * outlineWidth + x)]);
  for (std::int64_t y = 0; y < glyphRows; ++y)
    for (std::int64_t x = 0; x < glyphWidth; ++x)
      put(gL - bL + x, bT - gT + y, 1, glyph[std::size_t(y * glyphWidth + x)]);
  return blend;
}

// Renders the glyph widened by the stroker, its inside filled, as packed one-byte coverage. The
// box receives its bounds in 1/64 pixel with y upwards. The caller owns the returned array.
unsigned char* FontFreeType::readOutlineBitmap(std::uint32_t code, std::int64_t box[4])
{
  if (face == nullptr || stroker == nullptr)
    return nullptr;
  FT_Face opened = faceOf(faceForCharacter(code));
  // Embedded bitmaps are refused because only a vector outline can be stroked.
  if (FT_Load_Char(opened, code, FT_LOAD_NO_BITMAP) != 0 || opened->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return nullptr;
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(opened->glyph, &glyph) != 0)
    return nullptr;
  // Keeps the outer border only and, on success, replaces the copied glyph with it. On failure the
  // copy is still there, so every exit from here on has to release it.
  if (FT_Glyph_StrokeBorder(&glyph, static_cast<FT_Stroker>(stroker), 0, 1) != 0 ||
      glyph->format != FT_GLYPH_FORMAT_OUTLINE)
  {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  FT_Outline* outline = &reinterpret_cast<FT_OutlineGlyph>(glyph)->outline;
  FT_BBox bounds;
  // The bounds are rounded out to whole pixels, so the shifts below lose nothing.
  FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_GRIDFIT, &bounds);
  const std::int64_t width = (bounds.xMax - bounds.xMin) >> 6;
  const std::int64_t rows = (bounds.yMax - bounds.yMin) >> 6;
  // The stroke of a sized glyph is never larger than a few pages; anything else is a broken face.
  if (width < 0 || rows < 0 || width > 4 * FontAtlas::pageSize || rows > 4 * FontAtlas::pageSize)
  {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  auto* bytes = new (std::nothrow) unsigned char[std::size_t(std::max<std::int64_t>(width * rows, 1))]();
  if (bytes == nullptr)
  {
    FT_Done_Glyph(glyph);
    return nullptr;
  }
  // Moves the shape's lower left corner to the bitmap's origin; the bounds written to the box
  // later are those from before the move.
  FT_Outline_Translate(outline, -bounds.xMin, -bounds.yMin);
  FT_Bitmap target{};
  target.rows = static_cast<unsigned>(rows);
  target.width = static_cast<unsigned>(width);
  // A positive pitch stores the top row first, the order in which readGlyphBitmap copies the rows.
  target.pitch = static_cast<int>(width);
  target.buffer = bytes;
  target.num_grays = 256;
  target.pixel_mode = FT_PIXEL_MODE_GRAY;
  FT_Raster_Params params{};
  params.target = &target;
  params.source = outline;
  params.flags = FT_RASTER_FLAG_AA;
  FT_Outline_Render(freeTypeLibrary, outline, &params);
  box[0] = bounds.xMin;
  box[1] = bounds.yMin;
  box[2] = bounds.xMax;
  box[3] = bounds.yMax;
  FT_Done_Glyph(glyph);
  return bytes;
}

void FontFreeType::drawGlyphIntoPage(unsigned char* page, std::size_t pageBytes, int x, int y,
                                     unsigned char* bitmap, std::int64_t width, std::int64_t height) const
{
  constexpr std::int64_t pageWidth = FontAtlas::pageSize;
  // Pages of outlined fonts hold two bytes per pixel, all others one, so the row count below
  // depends on it: 524288 bytes are 512 rows of 1024.
  const int bytesPerPixel = outlineSize > 0.0f ? 2 : 1;
  const std::int64_t pageRows = static_cast<std::int64_t>(pageBytes) / (pageWidth * bytesPerPixel);
  // Copies one source row into the page, clipped to the page's width and rows.
  const auto copyRow = [&](const unsigned char* source, std::int64_t rowWidth, std::int64_t pageRow)
  {
    if (pageRow < 0 || pageRow >= pageRows || x >= pageWidth)
      return;
    // Clips on both sides: a 10 pixel row at x = -3 skips 3 and copies 7, and at x = 508 it copies
    // 4.
    std::int64_t skip = x < 0 ? -x : 0;
    const std::int64_t count = std::min<std::int64_t>(rowWidth, pageWidth - x) - skip;
    if (count <= 0)
      return;
    std::memcpy(page + (pageRow * pageWidth + x + skip) * bytesPerPixel, source + skip * bytesPerPixel,
                std::size_t(count * bytesPerPixel));
  };
  // The map is larger than the glyph by the spread on each side and is drawn from (x, y), so the
  // place reserved on the page must include that margin. The bitmap itself is not freed, because a
  // distance field font has no outline and the pixels are FreeType's.
  if (distanceFieldEnabled)
  {
    unsigned char* map = makeDistanceMap(bitmap, width, height);
    if (map == nullptr)
      return;
    const std::int64_t mapWidth = width + 2 * distanceFieldSpread;
    for (std::int64_t r = 0; r < height + 2 * distanceFieldSpread; ++r)
      copyRow(map + r * mapWidth, mapWidth, y + r);
    std::free(map);
    return;
  }
  if (bitmap != nullptr)
    for (std::int64_t r = 0; r < height; ++r)
      copyRow(bitmap + r * width * bytesPerPixel, width, y + r);
  // Outlined pixels were allocated by readGlyphBitmap and end here; the caller must not use the
  // pointer again.
  if (bytesPerPixel == 2)
    delete[] bitmap;
}

// Turns coverage into one byte per pixel: the middle value at the edge, higher inside, lower
// outside. It runs the transform twice, on the image and on its inverse, and combines the two
// distances. A blank glyph gives null. The caller releases the result with free.
unsigned char* FontFreeType::makeDistanceMap(const unsigned char* coverage, std::int64_t width,
                                             std::int64_t height)
{
  // The size limit also keeps the pixel steps of the transform within 16 bits.
  if (coverage == nullptr || width < 0 || height < 0 || width > 4 * FontAtlas::pageSize ||
      height > 4 * FontAtlas::pageSize)
    return nullptr;
  const int w = static_cast<int>(width) + 2 * distanceFieldSpread;
  const int h = static_cast<int>(height) + 2 * distanceFieldSpread;
  const std::size_t n = std::size_t(w) * std::size_t(h);
  std::vector<double> image(n, 0.0), gx(n, 0.0), gy(n, 0.0), outside(n, 0.0), inside(n, 0.0);
  std::vector<std::int16_t> dx(n, 0), dy(n, 0);
  // The glyph is centred in an empty margin, which gives the distances outside it room to fall
  // off.
  for (std::int64_t j = 0; j < height; ++j)
    for (std::int64_t i = 0; i < width; ++i)
      image[std::size_t((distanceFieldSpread + j) * w + distanceFieldSpread + i)] =
          coverage[std::size_t(j * width + i)] / 255.0;

  computeEdgeGradients(image, w, h, gx, gy);
  sweepDistanceTransform(image, gx, gy, w, h, dx, dy, outside);
  // Pixels more than half covered have negative distances here; their depth is counted by the
  // inverse pass instead. Coverage 0.75 at a straight edge gives 0 outside and 0.25 inside.
  for (double& d : outside)
    d = std::max(d, 0.0);
  for (double& v : image)
    v = 1.0 - v;
  // Zeroed again because computeEdgeGradients writes only the partly covered pixels.
  std::fill(gx.begin(), gx.end(), 0.0);
  std::fill(gy.begin(), gy.end(), 0.0);
  computeEdgeGradients(image, w, h, gx, gy);
  sweepDistanceTransform(image, gx, gy, w, h, dx, dy, inside);
  for (double& d : inside)
    d = std::max(d, 0.0);

  auto* out = static_cast<unsigned char*>(std::malloc(n));
  if (out == nullptr)
    return nullptr;
  for (std::size_t k = 0; k < n; ++k)
  {
    const double value = distanceFieldMidValue - (outside[k] - inside[k]) * distanceFieldScale;
    // Distances too large for a byte are clamped to 0 or 255 instead of wrapping around.
    out[k] = static_cast<unsigned char>(std::clamp(value, 0.0, 255.0));
  }
  return out;
}

} // namespace engine
