/*
 * Turns a bitmap font file, text or binary, into character rectangles, kerning amounts and line
 * metrics, and caches the result by file name. On a cache miss, load runs parseFile, which looks
 * at the first bytes and picks the text or the binary parser. Both parsers fill the
 * configuration's fields as they go and return the character-id set. A null set means failure, and
 * load then gives up the half-filled object. The page check comes last in both, once the content
 * has been read.
 */
#include "engine/text/BMFontConfiguration.h"

#include "engine/foundation/DataRefusalLog.h"
#include "engine/foundation/FileUtils.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace engine
{

namespace
{

constexpr std::size_t fntLongestLine = 511;
constexpr std::size_t fntLongestSheetName = 254;

using ConfigurationCache = std::unordered_map<std::string, BMFontConfiguration*>;

// Made on first use, gone after a purge until the next load.
std::unique_ptr<ConfigurationCache>& configurationCache()
{
  static std::unique_ptr<ConfigurationCache> cache;
  return cache;
}

// Reads the number after `key`, searching from `from` (moved past the value). False when the key is
// missing, no number follows or the number lies outside [low, high].
bool fntReadInteger(const std::string& line, std::size_t& from, const char* key, long long low,
                    long long high, long long& out)
{
  // The key is matched as plain text from the given offset on, so passing one offset through
  // several calls requires the keys in that order. On failure neither the offset nor the output
  // changes.
  const std::size_t at = line.find(key, from);
  if (at == std::string::npos)
    return false;
  const char* start = line.c_str() + at + std::strlen(key);
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would make a
  // good number look out of range.
  errno = 0;
  const long long value = std::strtoll(start, &end, 10);
  if (end == start || errno == ERANGE || value < low || value > high)
    return false;
  out = value;
  from = static_cast<std::size_t>(end - line.c_str());
  return true;
}

// Works like fntReadInteger with a finiteness test for a range: strtof accepts "inf" and "nan" and
// turns 1e99 into infinity, and these are refused.
bool fntReadFloat(const std::string& line, std::size_t& from, const char* key, float& out)
{
  const std::size_t at = line.find(key, from);
  if (at == std::string::npos)
    return false;
  const char* start = line.c_str() + at + std::strlen(key);
  char* end = nullptr;
  const float value = std::strtof(start, &end);
  if (end == start || !std::isfinite(value))
    return false;
  out = value;
  from = static_cast<std::size_t>(end - line.c_str());
  return true;
}

// Lowest byte first, whatever the host's byte order: 10 01 00 00 (hex) gives 0x110, or 272. The
// caller checks that four bytes are there.
std::uint32_t fntRead32(const unsigned char* p)
{
  return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) |
         (std::uint32_t(p[3]) << 24);
}

// The result is unsigned and callers cast it for signed fields: FE FF (hex) reads as 65534 here
// and becomes -2 as an int16_t.
std::uint16_t fntRead16(const unsigned char* p)
{
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

BMFontConfiguration* BMFontConfiguration::load(const std::string& file)
{
  auto& cache = configurationCache();
  if (cache)
  {
    const auto found = cache->find(file);
    if (found != cache->end())
      return found->second;
  }
  auto* configuration = new BMFontConfiguration;
  configuration->characterSet = configuration->parseFile(file);
  if (!configuration->characterSet)
  {
    // Gives back the reference of creation. A failure is not cached, so the next load of that name
    // reads the file again.
    configuration->dropReference();
    return nullptr;
  }
  // The creation reference goes to the deferred release, and the one added below belongs to the
  // cache until purgeCache. A caller that keeps the configuration beyond that needs a reference of
  // its own.
  configuration->deferRelease();
  if (!cache)
    cache = std::make_unique<ConfigurationCache>();
  configuration->addReference();
  (*cache)[file] = configuration;
  return configuration;
}

// Drops the cache's reference to each configuration. One that is still referenced elsewhere lives
// on, but a later load of its name parses a new object.
void BMFontConfiguration::purgeCache()
{
  auto& cache = configurationCache();
  if (!cache)
    return;
  for (auto& [name, configuration] : *cache)
    configuration->dropReference();
  cache.reset();
}

std::unique_ptr<BMFontConfiguration::CharacterSet> BMFontConfiguration::parseFile(const std::string& file)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr)
    return nullptr;
  const std::string content = files->getStringFromFile(file);
  if (content.empty())
    return nullptr;
  if (content.size() >= 3 && content.compare(0, 3, "BMF") == 0)
    return parseBinary(reinterpret_cast<const unsigned char*>(content.data()), content.size(), file);
  if (content[0] == '\0')
    return nullptr;
  return parseText(content, file);
}

// Shared by both parsers. Sets sheetRefused together with its own log line, so that parseText does
// not report the same line again as malformed.
bool BMFontConfiguration::assignSheetName(const std::string& name, const std::string& file)
{
  if (name.empty() || name.size() > fntLongestSheetName)
  {
    engineutil::logDataRefusal("Bitmap font %s: the sheet file name is empty or longer than %zu characters",
                               file.c_str(), fntLongestSheetName);
    sheetRefused = true;
    return false;
  }
  // The sheet lies beside the font: a name that climbs out of that folder or names another place is
  // not a sheet of this font.
  if (name[0] == '/' || name[0] == '\\' || name.find('\0') != std::string::npos || name == ".." ||
      name.rfind("../", 0) == 0 || name.rfind("..\\", 0) == 0 || name.find("/../") != std::string::npos ||
      name.find("\\..\\") != std::string::npos || name.find("/..\\") != std::string::npos ||
      name.find("\\../") != std::string::npos ||
      (name.size() >= 3 &&
       (name.compare(name.size() - 3, 3, "/..") == 0 || name.compare(name.size() - 3, 3, "\\..") == 0)))
  {
    engineutil::logDataRefusal("Bitmap font %s: the sheet \"%s\" is not a file beside the font", file.c_str(),
                               name.c_str());
    sheetRefused = true;
    return false;
  }
  FileUtils* files = FileUtils::shared();
  atlasName = files != nullptr ? files->resolveRelativeTo(name, file) : name;
  return true;
}

void BMFontConfiguration::addCharacter(const BMFontCharacter& character, CharacterSet& set)
{
  // A repeated id replaces the earlier record, while the set holds it once. The map key is signed
  // and the set is not: id 4294967295 is stored under key -1.
  characters[static_cast<std::int32_t>(character.id)] = character;
  set.insert(character.id);
}

bool BMFontConfiguration::checkCharacterPages(const std::string& file) const
{
  // Has to wait for the end of the file, because a character may precede the declaration of its
  // page. One character on page 1 refuses a font that declares just page 0.
  for (std::int64_t page : characterPages)
    if (declaredPages.count(page) == 0)
    {
      engineutil::logDataRefusal(
          "Bitmap font %s: a character lies on page %lld, which the file does not declare", file.c_str(),
          static_cast<long long>(page));
      return false;
    }
  return true;
}

std::unique_ptr<BMFontConfiguration::CharacterSet> BMFontConfiguration::parseText(const std::string& content,
                                                                                  const std::string& file)
{
  auto set = std::make_unique<CharacterSet>();
  std::size_t start = 0;
  int lineNumber = 0;
  for (std::size_t end = content.find('\n'); end != std::string::npos; end = content.find('\n', start))
  {
    ++lineNumber;
    if (end - start > fntLongestLine)
    {
      engineutil::logDataRefusal("Bitmap font %s: line %d is longer than %zu bytes", file.c_str(), lineNumber,
                                 fntLongestLine);
      return nullptr;
    }
    const std::string line = content.substr(start, end - start);
    start = end + 1;
    if (!parseTextLine(line, file, *set))
    {
      if (sheetRefused)
        return nullptr;
      engineutil::logDataRefusal("Bitmap font %s: line %d is malformed", file.c_str(), lineNumber);
      return nullptr;
    }
  }
  if (!checkCharacterPages(file))
    return nullptr;
  return set;
}

bool BMFontConfiguration::parseTextLine(const std::string& line, const std::string& file, CharacterSet& set)
{
  // A NUL inside a line would end every search below early and hide the rest of the line.
  if (line.find('\0') != std::string::npos)
    return false;
  std::size_t at = 0;
  long long a = 0, b = 0, c = 0, d = 0;
  constexpr long long intMax = std::numeric_limits<int>::max();
  constexpr long long intMin = std::numeric_limits<int>::min();
  // Searching backwards from position 0 can match only there, which makes this and the tests below
  // prefix tests.
  if (line.rfind("info face", 0) == 0)
  {
    if (!fntReadInteger(line, at, "size=", intMin, intMax, a))
      return false;
    fontSize = static_cast<int>(a);
    at = 0;
    const std::size_t padding = line.find("padding=");
    if (padding == std::string::npos)
      return false;
    at = padding + 8;
    const char* text = line.c_str() + at;
    int top = 0, right = 0, bottom = 0, left = 0;
    // All four numbers must be present, and they go into locals first so that a short list leaves
    // the fields alone. "padding=1,2,3,4" means top 1, right 2, bottom 3, left 4.
    if (std::sscanf(text, "%d,%d,%d,%d", &top, &right, &bottom, &left) != 4)
      return false;
    paddingTop = top;
    paddingRight = right;
    paddingBottom = bottom;
    paddingLeft = left;
    return true;
  }
  if (line.rfind("common lineHeight", 0) == 0)
  {
    if (!fntReadInteger(line, at, "lineHeight=", 0, intMax, a))
      return false;
    commonHeight = static_cast<int>(a);
    return true;
  }
  if (line.rfind("page id", 0) == 0)
  {
    if (!fntReadInteger(line, at, "id=", 0, intMax, a))
      return false;
    const std::size_t key = line.find("file=\"", at);
    if (key == std::string::npos)
      return false;
    const std::size_t close = line.find('"', key + 6);
    if (close == std::string::npos)
      return false;
    declaredPages.insert(a);
    return assignSheetName(line.substr(key + 6, close - key - 6), file);
  }
  // The count line also begins with "char", so it has to be taken out before the test for a
  // character record.
  if (line.rfind("chars c", 0) == 0)
    return true;
  if (line.rfind("char", 0) == 0)
  {
    BMFontCharacter character;
    constexpr long long shortMin = std::numeric_limits<std::int16_t>::min();
    constexpr long long shortMax = std::numeric_limits<std::int16_t>::max();
    // One offset runs through all eight reads, so the fields must stand in this order; a missing
    // or misplaced one makes the line malformed.
    if (!fntReadInteger(line, at, "id=", 0, std::numeric_limits<std::uint32_t>::max(), a) ||
        !fntReadFloat(line, at, "x=", character.x) || !fntReadFloat(line, at, "y=", character.y) ||
        !fntReadFloat(line, at, "width=", character.width) ||
        !fntReadFloat(line, at, "height=", character.height) ||
        !fntReadInteger(line, at, "xoffset=", shortMin, shortMax, b) ||
        !fntReadInteger(line, at, "yoffset=", shortMin, shortMax, c) ||
        !fntReadInteger(line, at, "xadvance=", shortMin, shortMax, d))
      return false;
    character.id = static_cast<std::uint32_t>(a);
    character.xOffset = static_cast<std::int16_t>(b);
    character.yOffset = static_cast<std::int16_t>(c);
    character.xAdvance = static_cast<std::int16_t>(d);
    long long page = 0;
    // The page is optional: without it the character takes no part in the page check, but a page
    // that is present and unreadable refuses the line.
    if (line.find("page=", at) != std::string::npos)
    {
      if (!fntReadInteger(line, at, "page=", 0, intMax, page))
        return false;
      characterPages.insert(page);
    }
    addCharacter(character, set);
    return true;
  }
  if (line.rfind("kerning first", 0) == 0)
  {
    if (!fntReadInteger(line, at, "first=", 0, std::numeric_limits<std::uint32_t>::max(), a) ||
        !fntReadInteger(line, at, "second=", 0, std::numeric_limits<std::uint32_t>::max(), b) ||
        !fntReadInteger(line, at, "amount=", intMin, intMax, c))
      return false;
    // The first id fills the upper half of the key, so the pair (65, 86) becomes 65 x 2^32 + 86
    // and differs from (86, 65). A repeated pair overwrites the earlier amount.
    kerning[kerningKey(static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b))] = static_cast<int>(c);
    return true;
  }
  (void)file;
  // Blank lines and unknown tags are accepted and ignored.
  return true;
}

std::unique_ptr<BMFontConfiguration::CharacterSet>
BMFontConfiguration::parseBinary(const unsigned char* bytes, std::size_t length, const std::string& file)
{
  const auto refuse = [&file](const char* why, std::size_t offset)
  {
    engineutil::logDataRefusal("Bitmap font %s: %s (byte %zu)", file.c_str(), why, offset);
    return std::unique_ptr<CharacterSet>();
  };
  if (bytes == nullptr || length < 4)
    return refuse("the binary header is cut short", length);
  auto set = std::make_unique<CharacterSet>();
  // Blocks start after the three signature letters and one unexamined byte. Each has a type byte,
  // a four-byte size and its data: with 40 bytes of data, the first block's data begins at 9 and
  // the next block at 49.
  std::size_t position = 4;
  while (position < length)
  {
    if (length - position < 5)
      return refuse("a block header is cut short", position);
    const unsigned type = bytes[position];
    const std::size_t size = fntRead32(bytes + position + 1);
    position += 5;
    // The subtraction cannot wrap, because position is at most length here, whereas position +
    // size could where size_t is 32 bits wide.
    if (size > length - position)
      return refuse("a block runs past the end of the file", position);
    const unsigned char* data = bytes + position;
    switch (type)
    {
    case 1:
      // Eleven bytes, because the last one read is data[10].
      if (size < 11)
        return refuse("the info block is too short", position);
      fontSize = static_cast<std::int16_t>(fntRead16(data));
      paddingTop = data[7];
      paddingRight = data[8];
      paddingBottom = data[9];
      paddingLeft = data[10];
      break;
    case 2:
      if (size < 2)
        return refuse("the common block is too short", position);
      commonHeight = fntRead16(data);
      break;
    case 3:
    {
      std::size_t nameStart = 0;
      std::int64_t page = 0;
      bool first = true;
      // Names follow one another, each ended by a zero byte, and their order gives the page ids.
      // "a.png" and "b.png" take 12 bytes: the first ends at 5 and declares page 0, the second
      // ends at 11 and declares page 1. Just the first becomes the sheet.
      while (nameStart < size)
      {
        const void* nul = std::memchr(data + nameStart, 0, size - nameStart);
        if (nul == nullptr)
          return refuse("a page name is not terminated", position + nameStart);
        const std::size_t nameEnd = static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data);
        if (first &&
            !assignSheetName(
                std::string(reinterpret_cast<const char*>(data + nameStart), nameEnd - nameStart), file))
          return nullptr;
        first = false;
        declaredPages.insert(page++);
        nameStart = nameEnd + 1;
      }
      break;
    }
    case 4:
      // A remainder would mean a cut or misaligned record. 60 bytes hold three records, at 0, 20
      // and 40.
      if (size % 20 != 0)
        return refuse("the chars block is not a whole number of 20-byte records", position);
      for (std::size_t r = 0; r + 20 <= size; r += 20)
      {
        const unsigned char* record = data + r;
        BMFontCharacter character;
        character.id = fntRead32(record);
        character.x = fntRead16(record + 4);
        character.y = fntRead16(record + 6);
        character.width = fntRead16(record + 8);
        character.height = fntRead16(record + 10);
        character.xOffset = static_cast<std::int16_t>(fntRead16(record + 12));
        character.yOffset = static_cast<std::int16_t>(fntRead16(record + 14));
        character.xAdvance = static_cast<std::int16_t>(fntRead16(record + 16));
        // Unlike the text form, a binary record has no way to leave its page out, so its character
        // is checked in every case.
        characterPages.insert(record[18]);
        addCharacter(character, *set);
      }
      break;
    case 5:
      if (size % 10 != 0)
        return refuse("the kerning block is not a whole number of 10-byte records", position);
      for (std::size_t r = 0; r + 10 <= size; r += 10)
      {
        const unsigned char* record = data + r;
        kerning[kerningKey(fntRead32(record), fntRead32(record + 4))] =
            static_cast<std::int16_t>(fntRead16(record + 8));
      }
      break;
    default:
      break;
    }
    position += size;
  }
  if (!checkCharacterPages(file))
    return nullptr;
  return set;
}

} // namespace engine
