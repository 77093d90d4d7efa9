// One bitmap font description (.fnt, text or binary form): its characters, kerning pairs, line
// height, padding and sheet image, read once per file name and cached until the Director resets.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace engine
{

struct BMFontCharacter
{
  std::uint32_t id = 0;
  float x = 0.0f; // rectangle on the sheet, pixels
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  std::int16_t xOffset = 0;
  std::int16_t yOffset = 0;
  std::int16_t xAdvance = 0;
};

class BMFontConfiguration : public Ref
{
public:
  using CharacterSet = std::set<std::uint32_t>;

  // The cached configuration of the file, or a new one parsed from it (deferred-released and
  // cached); null when the file is missing, empty or refused.
  static BMFontConfiguration* load(const std::string& file);
  static void purgeCache();

  // The character-id set of the file, or null when it is missing, empty or malformed (malformed
  // files are refused with a log line).
  virtual std::unique_ptr<CharacterSet> parseFile(const std::string& file);
  virtual std::unique_ptr<CharacterSet> parseBinary(const unsigned char* bytes, std::size_t length,
                                                    const std::string& file);

  static std::uint64_t kerningKey(std::uint32_t first, std::uint32_t second)
  {
    return (std::uint64_t(first) << 32) | second;
  }

  const std::unordered_map<std::int32_t, BMFontCharacter>& readCharacters() const { return characters; }
  const std::unordered_map<std::uint64_t, int>& readKerning() const { return kerning; }
  const CharacterSet* readCharacterSet() const { return characterSet.get(); }
  int readCommonHeight() const { return commonHeight; }
  int readPaddingLeft() const { return paddingLeft; }
  int readPaddingTop() const { return paddingTop; }
  int readPaddingRight() const { return paddingRight; }
  int readPaddingBottom() const { return paddingBottom; }
  const std::string& readAtlasName() const { return atlasName; }
  int readFontSize() const { return fontSize; }

private:
  std::unique_ptr<CharacterSet> parseText(const std::string& content, const std::string& file);
  bool parseTextLine(const std::string& line, const std::string& file, CharacterSet& set);
  bool checkCharacterPages(const std::string& file) const;
  bool assignSheetName(const std::string& name, const std::string& file);
  void addCharacter(const BMFontCharacter& character, CharacterSet& set);

  std::unordered_map<std::int32_t, BMFontCharacter> characters;
  int commonHeight = 0;
  int paddingLeft = 0;
  int paddingTop = 0;
  int paddingRight = 0;
  int paddingBottom = 0;
  std::string atlasName;
  std::unordered_map<std::uint64_t, int> kerning;
  std::unique_ptr<CharacterSet> characterSet;
  int fontSize = 0;
  // Page ids the file declares and those its characters name: a character on a page the file never
  // declares is refused.
  std::set<std::int64_t> declaredPages;
  std::set<std::int64_t> characterPages;
  bool sheetRefused = false; // the sheet name was refused with a line of its own
};

} // namespace engine
