// TrueType and OpenType fonts through FreeType: sizes the face for the content scale, renders single
// glyphs for the atlas (with an outline band or as signed distance fields when asked) and answers
// kerning queries. A font file is read once and shared by every font of the same name.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/text/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

enum class GlyphPreset : std::int32_t
{
  Dynamic = 0,        // nothing rendered in advance
  PrintableAscii = 1, // U+0020 to U+007E
  ExtendedLatin = 2,  // U+0020 to U+007E and U+00A1 to U+00FE
  Custom = 3,         // the custom glyphs text
};

class FontFreeType : public Font
{
public:
  static constexpr int distanceFieldSpread = 3;
  static constexpr int distanceFieldScale = 16;
  static constexpr int distanceFieldMidValue = 128;
  // FreeType's encoding tags (four characters packed big-endian).
  static constexpr std::uint32_t unicodeEncoding = 0x756E6963; // 'unic'
  static constexpr std::uint32_t gb2312Encoding = 0x67622020;  // 'gb  '

  // Deferred-released on success; null when the file cannot be read, FreeType refuses it, no usable
  // character map exists or the size cannot be set. A positive outline turns distance fields off.
  static FontFreeType* make(const std::string& name, float fontSize, GlyphPreset preset,
                            const char* customGlyphs, bool distanceFieldEnabled, int outline);
  // Releases the library and forgets the shared font data.
  static void shutdownLibrary();

  ~FontFreeType() override;

  FontAtlas* makeFontAtlas() override;
  std::unique_ptr<int[]> readHorizontalKernings(const std::u32string& text, int& letterCount) const override;
  int readMaxHeight() const override { return lineHeight; }
  // Called by the atlas as it goes, so that the next makeFontAtlas makes a new one.
  void forgetAtlas(const FontAtlas* gone)
  {
    if (atlas == gone)
      atlas = nullptr;
  }

  bool prepareFace(const std::string& name, float fontSize);

  // Coverage bytes of the glyph, or null (size and advance 0). Without outline the bytes are
  // FreeType's and stay valid until the next glyph loads; with outline they are two-channel pixels
  // (outline, glyph) the caller owns and hands to drawGlyphIntoPage.
  unsigned char* readGlyphBitmap(std::uint32_t code, std::int64_t& width, std::int64_t& height, Box2F& box,
                                 int& advance);
  // The stroked outline's coverage (caller frees with delete[]) and its box in 1/64 pixels: min x,
  // min y, max x, max y.
  unsigned char* readOutlineBitmap(std::uint32_t code, std::int64_t box[4]);
  // Writes the glyph into a page buffer of pageBytes bytes with its top-left pixel at (x, y);
  // whatever falls outside the page is clipped. Takes ownership of an outlined bitmap.
  void drawGlyphIntoPage(unsigned char* page, std::size_t pageBytes, int x, int y, unsigned char* bitmap,
                         std::int64_t width, std::int64_t height) const;
  // (width + 6) x (height + 6) distance values, above 128 inside the glyph; freed with free().
  static unsigned char* makeDistanceMap(const unsigned char* coverage, std::int64_t width,
                                        std::int64_t height);

  int readAscender() const;
  std::uint32_t readEncoding() const { return encoding; }
  bool isDistanceFieldEnabled() const { return distanceFieldEnabled; }
  float readOutlineSize() const { return outlineSize; }
  const std::string& readFontName() const { return fontName; }
  // The stroker's radius in 1/64 pixels; 0 without outline.
  std::int64_t readStrokerRadius() const { return strokerRadius; }
  GlyphPreset readGlyphPreset() const { return glyphPreset; }

  // How many fonts share the bytes of a font file (0 when none are loaded).
  static int readSharedUseCount(const std::string& name);

private:
  FontFreeType(bool distanceField, int outline);

  // The face that draws the character: the font's own when it has it, else a face of the machine's
  // that has it (opened once per file and kept with the font), else the font's own (its missing-glyph
  // box).
  void* faceForCharacter(std::uint32_t code);
  void releaseFallbackFaces(bool libraryAlive);

  void* face = nullptr;    // FT_Face
  void* stroker = nullptr; // FT_Stroker
  std::int64_t charSize = 0; // the faces' size in 1/64 points
  // Faces of other fonts for characters the own face lacks, by file and face index; and per character,
  // which of them draws it (null: the own face).
  std::vector<std::pair<std::string, void*>> fallbackFaces;
  std::unordered_map<std::uint32_t, void*> fallbackFor;
  std::uint32_t encoding = unicodeEncoding;
  std::string fontName;
  bool distanceFieldEnabled = false;
  float outlineSize = 0.0f;
  int lineHeight = 0;
  FontAtlas* atlas = nullptr;
  GlyphPreset glyphPreset = GlyphPreset::ExtendedLatin;
  std::string customGlyphs;
  std::int64_t strokerRadius = 0;
  std::uint64_t generation; // of the library the face and stroker belong to
};

} // namespace engine
