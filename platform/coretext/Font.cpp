/*
 * Finds font files through Fontconfig and opens them with FreeType at a given size. A request by
 * name, or for the system font, resolves to a FontFace under the registry's lock, with the file's
 * bytes cached; make then opens a separate FreeType face over those bytes for each Font. The
 * helpers that take the registry expect its lock to be held, whereas make and the destructor take
 * it themselves and must be called without it. Looking up a file by character stands apart, with a
 * lock and a cache of its own.
 */
#include "platform/coretext/Font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <strings.h>
#include <vector>

namespace platform::coretext
{

// One font file held in memory (FreeType reads faces from it for every size) with its family name.
class FontFace
{
public:
  // FreeType reads from this memory without copying it, so it must neither move nor be freed while
  // a face is open over it; each Font holds a shared reference for that reason.
  std::vector<unsigned char> bytes;
  // Selects the face within a file that holds several, such as a collection.
  int index = 0;
  std::string family;
};

namespace
{

struct FontRegistry
{
  // Guards the other members, and the creation and closing of faces in the FreeType library.
  std::mutex mutex;
  FT_Library library = nullptr;
  bool fontconfigReady = false;
  // Resolved names (empty for the sans face) and the faces read from each file.
  std::map<std::string, std::shared_ptr<FontFace>> byName;
  // Keyed by path and index, because one file can supply several faces.
  std::map<std::pair<std::string, int>, std::shared_ptr<FontFace>> byFile;
  // Names already reported, so a missing font is logged once and not at each request.
  std::set<std::string> substitutionsLogged;
  std::function<void(const std::string&)> sink;

  // Fontconfig's configuration goes with the process (otherwise its loader's buffers count as
  // leaks); FreeType stays, as faces may still be closed by later static destructors.
  ~FontRegistry()
  {
    if (fontconfigReady)
      FcFini();
  }
};

FontRegistry& registry()
{
  static FontRegistry instance;
  return instance;
}

// Runs with the registry locked, so a sink must not request or release a font: it would wait for
// the lock its own thread holds.
void fontLog(FontRegistry& fonts, const std::string& line)
{
  if (fonts.sink)
    fonts.sink(line);
  else
    std::fprintf(stderr, "%s\n", line.c_str());
}

bool sizeInRange(float size)
{
  return std::isfinite(size) && size > 0.0f && size <= Font::kMaxPointSize;
}

// Font files larger than this are not read: no real face comes near it.
constexpr std::uintmax_t kMaxFontFileBytes = 64u * 1024u * 1024u;

// Failures are not cached, so a file that could not be read is tried again at the next request.
std::shared_ptr<FontFace> faceFromFile(FontRegistry& fonts, const std::string& path, int index,
                                       const std::string& family)
{
  const auto key = std::make_pair(path, index);
  if (auto found = fonts.byFile.find(key); found != fonts.byFile.end())
    return found->second;
  // Opened at its end, so the first position read is the file's length.
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in)
    return nullptr;
  const std::streamoff length = in.tellg();
  if (length <= 0 || static_cast<std::uintmax_t>(length) > kMaxFontFileBytes)
    return nullptr;
  auto face = std::make_shared<FontFace>();
  face->bytes.resize(static_cast<std::size_t>(length));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(face->bytes.data()), length))
    return nullptr;
  face->index = index;
  face->family = family;
  fonts.byFile.emplace(key, face);
  return face;
}

std::shared_ptr<FontFace> faceOfPattern(FontRegistry& fonts, FcPattern* font)
{
  // Both strings belong to the pattern; they are copied into std::string on the way to
  // faceFromFile, before matchPattern destroys it.
  FcChar8* file = nullptr;
  int index = 0;
  FcChar8* family = nullptr;
  if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch)
    return nullptr;
  // The index stays 0 when the pattern has none, which selects the file's first face.
  FcPatternGetInteger(font, FC_INDEX, 0, &index);
  FcPatternGetString(font, FC_FAMILY, 0, &family);
  return faceFromFile(fonts, reinterpret_cast<const char*>(file), index,
                      family ? reinterpret_cast<const char*>(family) : "");
}

bool sameName(const FcChar8* a, const std::string& b)
{
  return a && strcasecmp(reinterpret_cast<const char*>(a), b.c_str()) == 0;
}

// The best match for the pattern, kept only when the accept test passes.
template <typename Accept>
std::shared_ptr<FontFace> matchPattern(FontRegistry& fonts, FcPattern* pattern, Accept accept)
{
  // Fontconfig needs both substitutions before a match: first the configuration's rules, then
  // defaults for whatever is still unset.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(nullptr, pattern, &result);
  std::shared_ptr<FontFace> face;
  // The accept test and the reading of the face both need the pattern alive, so it is destroyed
  // after them.
  if (font && accept(font))
    face = faceOfPattern(fonts, font);
  if (font)
    FcPatternDestroy(font);
  return face;
}

std::shared_ptr<FontFace> sansFace(FontRegistry& fonts)
{
  // The empty name is the cache key of the sans face, which is also what a request with an empty
  // name means.
  if (auto found = fonts.byName.find(std::string()); found != fonts.byName.end())
    return found->second;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  if (!pattern)
    return nullptr;
  auto face = matchPattern(fonts, pattern, [](FcPattern*) { return true; });
  FcPatternDestroy(pattern);
  if (face)
    fonts.byName.emplace(std::string(), face);
  return face;
}

// A face that carries the name as a family, full or PostScript name; null when the machine has none.
std::shared_ptr<FontFace> namedFace(FontRegistry& fonts, const std::string& name)
{
  const FcChar8* value = reinterpret_cast<const FcChar8*>(name.c_str());
  // Tries the family first, then the full name, then the PostScript name, each with a fresh
  // pattern, as matching adds to the one it is given.
  for (const char* property : {FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME})
  {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
      return nullptr;
    FcPatternAddString(pattern, property, value);
    auto face =
        matchPattern(fonts, pattern,
                     [&](FcPattern* font)
                     {
                       // Fontconfig returns the nearest font even when none has the name, so the
                       // result must prove itself. A font can list several values for a property,
                       // for instance a family name in several languages, and one equal value is
                       // enough.
                       FcChar8* found = nullptr;
                       for (int i = 0; FcPatternGetString(font, property, i, &found) == FcResultMatch; ++i)
                         if (sameName(found, name))
                           return true;
                       return false;
                     });
    FcPatternDestroy(pattern);
    if (face)
      return face;
  }
  return nullptr;
}

// Sets up both libraries on first use. What succeeded is kept and what failed is tried again at
// the next call, so one failure does not rule out fonts for good.
bool prepare(FontRegistry& fonts)
{
  if (!fonts.fontconfigReady)
    fonts.fontconfigReady = FcInit() == FcTrue;
  if (!fonts.library && FT_Init_FreeType(&fonts.library) != 0)
    fonts.library = nullptr;
  return fonts.fontconfigReady && fonts.library;
}

} // namespace

void Font::assignLogSink(std::function<void(const std::string&)> sink)
{
  FontRegistry& fonts = registry();
  std::lock_guard<std::mutex> lock(fonts.mutex);
  fonts.sink = std::move(sink);
}

std::shared_ptr<Font> Font::fontWithName(const std::string& name, float size)
{
  if (!sizeInRange(size))
    return nullptr;
  FontRegistry& fonts = registry();
  std::shared_ptr<FontFace> face;
  {
    std::lock_guard<std::mutex> lock(fonts.mutex);
    if (!prepare(fonts))
      return nullptr;
    if (name.empty())
      face = sansFace(fonts);
    else if (auto found = fonts.byName.find(name); found != fonts.byName.end())
      face = found->second;
    else
    {
      face = namedFace(fonts, name);
      if (!face)
      {
        face = sansFace(fonts);
        // The insertion succeeds just the first time a name is seen, which limits the message to
        // one per name.
        if (face && fonts.substitutionsLogged.insert(name).second)
          fontLog(fonts, "coretext: no font named '" + name + "' on this machine; using '" + face->family +
                             "' instead");
      }
      // A substitute is stored under the requested name as well, so the three searches are not
      // repeated for a font the machine lacks.
      if (face)
        fonts.byName.emplace(name, face);
    }
  }
  // Called after the lock is released, because make takes the same non-recursive mutex.
  return face ? make(face, size) : nullptr;
}

bool Font::fileCoveringCharacter(char32_t character, std::string& file, int& faceIndex)
{
  static std::mutex lock;
  static std::map<char32_t, std::pair<std::string, int>> known;
  std::lock_guard<std::mutex> guard(lock);
  auto found = known.find(character);
  if (found == known.end())
  {
    // An empty path means that no font has the character. It is cached like a real answer, so the
    // search is not repeated for that character.
    std::pair<std::string, int> answer{std::string(), 0};
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcCharSet* wanted = FcCharSetCreate();
    // The pattern keeps its own reference to the character set, so wanted is still released
    // separately below.
    if (pattern && wanted && FcCharSetAddChar(wanted, static_cast<FcChar32>(character)) &&
        FcPatternAddCharSet(pattern, FC_CHARSET, wanted))
    {
      FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
      FcDefaultSubstitute(pattern);
      FcResult result = FcResultNoMatch;
      FcPattern* font = FcFontMatch(nullptr, pattern, &result);
      // The best match is only the nearest face: it is taken when it really has the character.
      FcCharSet* has = nullptr;
      FcChar8* path = nullptr;
      if (font && FcPatternGetCharSet(font, FC_CHARSET, 0, &has) == FcResultMatch &&
          FcCharSetHasChar(has, static_cast<FcChar32>(character)) &&
          FcPatternGetString(font, FC_FILE, 0, &path) == FcResultMatch && path)
      {
        answer.first = reinterpret_cast<const char*>(path);
        FcPatternGetInteger(font, FC_INDEX, 0, &answer.second);
      }
      if (font)
        FcPatternDestroy(font);
    }
    if (wanted)
      FcCharSetDestroy(wanted);
    if (pattern)
      FcPatternDestroy(pattern);
    found = known.emplace(character, std::move(answer)).first;
  }
  // For a character without a font, file is emptied and faceIndex set to 0, so the caller's old
  // values do not survive.
  file = found->second.first;
  faceIndex = found->second.second;
  return !file.empty();
}

std::shared_ptr<Font> Font::systemFontOfSize(float size)
{
  if (!sizeInRange(size))
    return nullptr;
  FontRegistry& fonts = registry();
  std::shared_ptr<FontFace> face;
  {
    std::lock_guard<std::mutex> lock(fonts.mutex);
    if (!prepare(fonts))
      return nullptr;
    face = sansFace(fonts);
  }
  return face ? make(face, size) : nullptr;
}

std::shared_ptr<Font> Font::fontWithSize(float newSize) const
{
  // The new font shares the bytes already in memory but gets its own FreeType face, since a size
  // is set on the face.
  return sizeInRange(newSize) ? make(face, newSize) : nullptr;
}

std::shared_ptr<Font> Font::make(std::shared_ptr<FontFace> face, float size)
{
  FontRegistry& fonts = registry();
  FT_Face ft = nullptr;
  {
    // FreeType's library object must not open or close faces from two threads at once; setting the
    // size below touches the new face alone and needs no lock.
    std::lock_guard<std::mutex> lock(fonts.mutex);
    if (FT_New_Memory_Face(fonts.library, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()),
                           face->index, &ft) != 0)
      return nullptr;
  }
  // Sizes are in 64ths of a point: 12.5 becomes 800. At 72 dots per inch a point is one pixel, and
  // a width of 0 means the same as the height.
  if (FT_Set_Char_Size(ft, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0f)), 72, 72) != 0)
  {
    std::lock_guard<std::mutex> lock(fonts.mutex);
    FT_Done_Face(ft);
    return nullptr;
  }
  // From here the Font owns the FreeType face and closes it in its destructor.
  return std::shared_ptr<Font>(new Font(std::move(face), size, ft));
}

Font::Font(std::shared_ptr<FontFace> faceValue, float sizeValue, void* ftFaceValue)
    : face(std::move(faceValue)), size(sizeValue), ftFace(ftFaceValue)
{
}

Font::~Font()
{
  FontRegistry& fonts = registry();
  // The face is closed in the body, while the bytes it reads from are still held: members are
  // released after it.
  std::lock_guard<std::mutex> lock(fonts.mutex);
  FT_Done_Face(static_cast<FT_Face>(ftFace));
}

const std::string& Font::familyName() const
{
  return face->family;
}

void* Font::readFace() const
{
  return ftFace;
}

float Font::ascender() const
{
  const FT_Face ft = static_cast<FT_Face>(ftFace);
  // Metrics are in 64ths of a pixel; 970 is about 15.16 and gives 15. Whole values keep baselines
  // on pixel rows.
  return std::round(static_cast<float>(ft->size->metrics.ascender) / 64.0f);
}

float Font::lineHeight() const
{
  const FT_Face ft = static_cast<FT_Face>(ftFace);
  return std::round(static_cast<float>(ft->size->metrics.height) / 64.0f);
}

std::uint32_t Font::glyphIndex(char32_t character) const
{
  // Returns 0 when the face lacks the character, which loads the face's missing-glyph shape.
  return FT_Get_Char_Index(static_cast<FT_Face>(ftFace), static_cast<FT_ULong>(character));
}

float Font::advance(char32_t character) const
{
  // Filling the cache and the face's glyph slot changes the font even in a const method, and
  // without a lock, so one Font must not be measured or drawn with on two threads at once.
  if (auto found = advances.find(character); found != advances.end())
    return found->second;
  const FT_Face ft = static_cast<FT_Face>(ftFace);
  float value = 0.0f;
  // A glyph that fails to load keeps a width of 0, which is cached too.
  if (FT_Load_Glyph(ft, glyphIndex(character), FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) == 0)
    value = std::round(static_cast<float>(ft->glyph->advance.x) / 64.0f);
  advances.emplace(character, value);
  return value;
}

float Font::kerning(char32_t left, char32_t right) const
{
  const FT_Face ft = static_cast<FT_Face>(ftFace);
  if (!FT_HAS_KERNING(ft))
    return 0.0f;
  FT_Vector delta{0, 0};
  if (FT_Get_Kerning(ft, glyphIndex(left), glyphIndex(right), FT_KERNING_DEFAULT, &delta) != 0)
    return 0.0f;
  // Rounded to whole pixels like the advances, so the pen stays on whole pixels as it moves along
  // a line.
  return std::round(static_cast<float>(delta.x) / 64.0f);
}

} // namespace platform::coretext
