// The glyph pages of one font and where each character lies on them. Bitmap fonts and character maps
// fill an atlas once from a ready-made texture; a TrueType atlas grows as labels ask for characters,
// packing new glyphs row by row into 512 x 512 pages.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class Font;
class FontFreeType;
class Texture2D;

struct LetterDefinition
{
  float u = 0.0f; // top-left corner on the page, points
  float v = 0.0f;
  float width = 0.0f; // points
  float height = 0.0f;
  float offsetX = 0.0f; // from the pen and the line top (pixels for TrueType glyphs)
  float offsetY = 0.0f;
  int textureSlot = 0;
  bool valid = false;
  int xAdvance = 0; // pixels
  bool rotated = false;
};

class FontAtlas : public Ref
{
public:
  static constexpr int pageSize = 512;
  static constexpr const char* purgeEventName = "__engine_PURGE_FONTATLAS";
  static constexpr const char* resetEventName = "__engine_RESET_FONTATLAS";

  // Holds one reference to the font for the atlas's lifetime.
  explicit FontAtlas(Font& font);
  ~FontAtlas() override;

  // Renders the characters of the text that have no definition yet (TrueType fonts only). False
  // when the font is not a TrueType font or there was nothing to render.
  bool ensureLetterDefinitions(const std::u32string& text);
  // False (output untouched) without a definition; otherwise copies it and returns its valid flag.
  bool readLetterDefinition(char32_t character, LetterDefinition& out) const;
  void assignLetterDefinition(char32_t character, const LetterDefinition& definition);
  // Scales sizes, offsets and advances (truncated); the page positions stay.
  void scaleLetterDefinitions(float factor);
  std::size_t readLetterCount() const { return letterDefinitions.size(); }
  // The whole table, for a caller that tries sizes on the shared atlas and puts the table back.
  const std::unordered_map<char32_t, LetterDefinition>& readLetterDefinitions() const { return letterDefinitions; }
  void assignLetterDefinitions(const std::unordered_map<char32_t, LetterDefinition>& table)
  {
    letterDefinitions = table;
  }

  Texture2D* readPageTexture(std::int64_t page) const;
  const std::unordered_map<std::int64_t, Texture2D*>& readPageTextures() const { return pageTextures; }
  // Adds a reference to the texture and drops the one of an earlier texture under the same number.
  void assignPageTexture(Texture2D* texture, std::int64_t page);

  float readLineHeight() const { return lineHeight; }
  void assignLineHeight(float value) { lineHeight = value; }
  Font* readFont() const { return font; }
  // For TrueType fonts the font file's name without its folders; empty for other kinds.
  std::string readFontName() const;

  // TrueType atlases only: back to one empty page and no definitions, then the purge and reset events.
  void purgePageTextures();

private:
  void resetPages();
  void prepareFirstPage();
  Texture2D* makePageTexture() const;
  // Character to the code the face knows it by, for the characters not defined yet, in text order.
  std::vector<std::pair<char32_t, std::uint32_t>> collectNewCharacters(const std::u32string& text);
  void mapToGB2312Codes(const std::u32string& characters,
                        std::vector<std::pair<char32_t, std::uint32_t>>& out);
  void uploadPageRows(int startRow);
  void raiseEvent(const char* name);

  std::unordered_map<std::int64_t, Texture2D*> pageTextures;
  std::unordered_map<char32_t, LetterDefinition> letterDefinitions;
  float lineHeight = 0.0f;
  Font* font = nullptr;
  FontFreeType* trueTypeFont = nullptr;
  void* converter = nullptr; // iconv handle, opened on first need
  bool converterTried = false;
  int currentPage = 0;
  std::vector<unsigned char> pageBuffer;
  std::vector<unsigned char> stagingBuffer;
  float penX = 0.0f;
  float penY = 0.0f;
  int letterEdgeExtension = 0;
  int glyphSpacing = 2;
  int fontAscender = 0;
  int currentRowHeight = 0;
};

} // namespace engine
