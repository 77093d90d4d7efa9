/*
 * Turns the bytes of a binary property list into a PlistObject tree. A Reader checks the 32-byte
 * trailer and the offset table near the end of the data, then starts at the top object and
 * recurses through containers by object index. Objects are decoded from the area before the offset
 * table, and lengths are compared with that area's end before the bytes are read. The recursion
 * shares marks for the containers being read and two shrinking budgets, so cycles and excessive
 * sharing end in refusal. A failure at any depth gives no tree at all.
 */
#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/NestingLimit.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

namespace platform::foundation
{

namespace
{

constexpr std::size_t kTrailerSize = 32;
constexpr int kMaxDepth = static_cast<int>(MAX_NESTING_DEPTH);
// Writers share equal objects (keys, small numbers) between any number of references, so a list
// may rightly yield far more values than it has objects; but each value read needs a reference
// of at least one byte in the file, unless containers are shared, which can make the tree grow
// exponentially with the file. The tree read is bounded by the file's size: values (and bytes of
// texts and data) per byte of the object area.
constexpr std::uint64_t kValuesPerByte = 8;
constexpr std::uint64_t kValuesAllowance = 4096;
constexpr std::uint64_t kPayloadPerByte = 64;
constexpr std::uint64_t kPayloadAllowance = std::uint64_t{1} << 20;

// Holds the state of one parse. read() must run first, because it fills the offsets, the end of
// the object area and the budgets that readObject() relies on. The input bytes are borrowed and
// must outlive the Reader.
class Reader
{
public:
  Reader(const unsigned char* bytesValue, std::size_t lengthValue) : bytes(bytesValue), length(lengthValue) {}

  std::optional<PlistObject> read()
  {
    if (length < 8 + kTrailerSize)
      return std::nullopt;
    const unsigned char* trailer = bytes + length - kTrailerSize;
    offsetSize = trailer[6];
    referenceSize = trailer[7];
    const std::uint64_t objectCount = readBig(trailer + 8, 8);
    const std::uint64_t top = readBig(trailer + 16, 8);
    const std::uint64_t tableOffset = readBig(trailer + 24, 8);
    // Widths of at most 8 bytes fit the 64-bit result of readBig(), and refusing a zero width also
    // keeps the division in the next check valid.
    if (offsetSize < 1 || offsetSize > 8 || referenceSize < 1 || referenceSize > 8 || objectCount == 0 ||
        top >= objectCount)
      return std::nullopt;
    const std::uint64_t tableEnd = length - kTrailerSize;
    // Dividing the room instead of multiplying the count avoids overflow: with 10 bytes of table
    // room and 2-byte offsets, at most 5 objects pass. This also bounds the resize below by the
    // file's size.
    if (tableOffset < 8 || tableOffset > tableEnd || objectCount > (tableEnd - tableOffset) / offsetSize)
      return std::nullopt;
    offsets.resize(static_cast<std::size_t>(objectCount));
    for (std::size_t i = 0; i < offsets.size(); ++i)
    {
      offsets[i] = readBig(bytes + tableOffset + i * offsetSize, offsetSize);
      // An offset must lie after the 8-byte magic and before the table, so readObject() can fetch
      // a marker byte without a further check.
      if (offsets[i] < 8 || offsets[i] >= tableOffset)
        return std::nullopt;
    }
    objectsEnd = tableOffset;
    // The budgets grow with the table's position: a table at byte 1000 allows 1000 * 8 + 4096 =
    // 12096 values and 1000 * 64 + 1048576 = 1112576 payload bytes.
    valuesLeft = objectsEnd * kValuesPerByte + kValuesAllowance;
    payloadLeft = objectsEnd * kPayloadPerByte + kPayloadAllowance;
    visiting.assign(offsets.size(), false);
    return readObject(top, 0);
  }

private:
  // Reads a big-endian number whatever the host's byte order: the bytes 01 2C give 1 * 256 + 44 =
  // 300. A size above 8 would shift the leading bytes out.
  static std::uint64_t readBig(const unsigned char* p, std::size_t size)
  {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
      value = (value << 8) | p[i];
    return value;
  }

  // True when count bytes from at lie inside the object area. The subtraction follows the check of
  // at, so it cannot wrap, whereas at + count could.
  bool has(std::uint64_t at, std::uint64_t count) const
  {
    return at <= objectsEnd && count <= objectsEnd - at;
  }

  // The count in the marker's low nibble, or the integer object that follows when it is 0xF.
  bool readCount(std::uint64_t& at, unsigned char marker, std::uint64_t& count) const
  {
    count = marker & 0x0F;
    if (count != 0x0F)
      return true;
    if (!has(at, 1) || (bytes[at] & 0xF0) != 0x10)
      return false;
    // The low nibble is a power of two: after marker 0x5F, the bytes 10 14 mean a one-byte
    // integer, so the count is 20 and at moves on by 2 to the first character.
    const std::uint64_t size = std::uint64_t{1} << (bytes[at] & 0x0F);
    if (size > 8 || !has(at + 1, size))
      return false;
    count = readBig(bytes + at + 1, static_cast<std::size_t>(size));
    at += 1 + size;
    return true;
  }

  static std::string dateText(double seconds)
  {
    // Seconds from 2001-01-01T00:00:00Z.
    const double unixSeconds = seconds + 978307200.0;
    // This runs before the cast, since converting a NaN or an out-of-range double to an integer is
    // undefined. The upper bound is the last second of the year 9999, which keeps the year at four
    // digits.
    if (!std::isfinite(unixSeconds) || std::fabs(unixSeconds) > 253402300799.0)
      return std::string();
    // Rounding down keeps fractions before 1970 in the right second: -0.5 becomes -1, where a
    // plain cast would give 0.
    const std::time_t time = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm parts{};
    if (gmtime_r(&time, &parts) == nullptr)
      return std::string();
    // The text form has four year digits: years before 1000 keep their zeros, and years before 1
    // have no such form.
    const long year = static_cast<long>(parts.tm_year) + 1900;
    if (year < 1)
      return std::string();
    char text[40];
    std::snprintf(text, sizeof text, "%04ld-%02d-%02dT%02d:%02d:%02dZ", year, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
  }

  // Appends one code point in one to four bytes; 0xE9, for instance, becomes C3 A9. Surrogates are
  // not filtered here, so the UTF-16 branch of readObject() refuses them before calling.
  static void appendUtf8(std::string& out, std::uint32_t code)
  {
    if (code < 0x80)
      out += static_cast<char>(code);
    else if (code < 0x800)
    {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else if (code < 0x10000)
    {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
    else
    {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  // Decodes the object at a table index and, for containers, calls itself with depth + 1. Indexes
  // come straight from the file, so the range check must precede the lookups in visiting and
  // offsets.
  std::optional<PlistObject> readObject(std::uint64_t index, int depth)
  {
    // Shared objects are read once per reference; a file that shares them into a tree far larger
    // than itself is refused.
    if (index >= offsets.size() || depth > kMaxDepth || visiting[static_cast<std::size_t>(index)] ||
        valuesLeft == 0)
      return std::nullopt;
    // Keys, scalars and containers alike use up one value per reference, so an array with three
    // references to one string costs four.
    --valuesLeft;
    std::uint64_t at = offsets[static_cast<std::size_t>(index)];
    const unsigned char marker = bytes[at++];
    switch (marker >> 4)
    {
    case 0x0:
      if (marker == 0x08 || marker == 0x09)
        return PlistObject::makeBoolean(marker == 0x09);
      if (marker == 0x00)
        return PlistObject::makeNull();
      return std::nullopt;
    case 0x1:
    {
      // The size is two to the power of the low nibble: marker 0x11 announces 2 bytes and 0x13
      // announces 8.
      const std::uint64_t size = std::uint64_t{1} << (marker & 0x0F);
      if (size > 16 || !has(at, size))
        return std::nullopt;
      if (size == 16) // a 128-bit integer: its low 64 bits
        return PlistObject::makeUnsignedInteger(readBig(bytes + at + 8, 8));
      // Integers of 8 bytes are signed; shorter ones are unsigned and fit either way.
      return PlistObject::makeInteger(
          static_cast<std::int64_t>(readBig(bytes + at, static_cast<std::size_t>(size))));
    }
    case 0x2:
    {
      const std::uint64_t size = std::uint64_t{1} << (marker & 0x0F);
      if ((size != 4 && size != 8) || !has(at, size))
        return std::nullopt;
      // readBig() has already put the bits in host order, so copying them into a float or double
      // of the same size gives the number without breaking aliasing rules.
      const std::uint64_t raw = readBig(bytes + at, static_cast<std::size_t>(size));
      if (size == 4)
      {
        const std::uint32_t bits = static_cast<std::uint32_t>(raw);
        float value;
        std::memcpy(&value, &bits, 4);
        return PlistObject::makeReal(value, true);
      }
      double value;
      std::memcpy(&value, &raw, 8);
      return PlistObject::makeReal(value);
    }
    case 0x3:
    {
      if (marker != 0x33 || !has(at, 8))
        return std::nullopt;
      const std::uint64_t raw = readBig(bytes + at, 8);
      double seconds;
      std::memcpy(&seconds, &raw, 8);
      const std::string text = dateText(seconds);
      if (text.empty())
        return std::nullopt;
      return PlistObject::makeDate(text);
    }
    case 0x4:
    case 0x5:
    case 0x6:
    {
      std::uint64_t count = 0;
      if (!readCount(at, marker, count))
        return std::nullopt;
      const std::uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
      // The first test keeps count * unit from overflowing in the two that follow. The budget is
      // charged in file bytes per reference, so a shared 1000-byte text read ten times costs
      // 10000.
      if (count > objectsEnd / unit || !has(at, count * unit) || count * unit > payloadLeft)
        return std::nullopt;
      payloadLeft -= count * unit;
      const unsigned char* start = bytes + at;
      if ((marker >> 4) == 0x4)
        return PlistObject::makeData(std::vector<std::uint8_t>(start, start + count));
      if ((marker >> 4) == 0x5)
      {
        std::string text;
        for (std::uint64_t i = 0; i < count; ++i)
          appendUtf8(text, start[i]); // bytes above 0x7F are Latin-1 in this form
        return PlistObject::makeString(std::move(text));
      }
      std::string text;
      for (std::uint64_t i = 0; i < count; ++i)
      {
        std::uint32_t unit16 = static_cast<std::uint32_t>(readBig(start + 2 * i, 2));
        // A high surrogate joins the low one after it: D83D DE00 gives 0x10000 + (0x3D << 10) +
        // 0x200 = 0x1F600. The extra ++i skips the consumed half, and the result lies above the
        // range refused below.
        if (unit16 >= 0xD800 && unit16 < 0xDC00 && i + 1 < count)
        {
          const std::uint32_t low = static_cast<std::uint32_t>(readBig(start + 2 * (i + 1), 2));
          if (low >= 0xDC00 && low < 0xE000)
          {
            unit16 = 0x10000 + ((unit16 - 0xD800) << 10) + (low - 0xDC00);
            ++i;
          }
        }
        if (unit16 >= 0xD800 && unit16 < 0xE000)
          return std::nullopt; // a lone surrogate has no UTF-8 form
        appendUtf8(text, unit16);
      }
      return PlistObject::makeString(std::move(text));
    }
    case 0xA:
    case 0xD:
    {
      std::uint64_t count = 0;
      if (!readCount(at, marker, count))
        return std::nullopt;
      const bool dictionary = (marker >> 4) == 0xD;
      const std::uint64_t references = dictionary ? 2 : 1;
      // A dictionary entry takes two references, a key and a value. As with texts, the division
      // comes first so that the product passed to has() cannot overflow.
      if (count > objectsEnd / (references * referenceSize) || !has(at, count * references * referenceSize))
        return std::nullopt;
      // Marks this container as open while its children are read; a reference back to it from any
      // depth below is then refused as a cycle.
      visiting[static_cast<std::size_t>(index)] = true;
      std::optional<PlistObject> result;
      if (dictionary)
      {
        std::map<std::string, PlistObject> entries;
        bool ok = true;
        for (std::uint64_t i = 0; ok && i < count; ++i)
        {
          const std::uint64_t keyIndex = readBig(bytes + at + i * referenceSize, referenceSize);
          // The key references come first as one block, followed by the values: with count 2 and
          // one-byte references, the keys are at bytes 0 and 1 and their values at 2 and 3.
          const std::uint64_t valueIndex = readBig(bytes + at + (count + i) * referenceSize, referenceSize);
          std::optional<PlistObject> key = readObject(keyIndex, depth + 1);
          std::optional<PlistObject> value = key ? readObject(valueIndex, depth + 1) : std::nullopt;
          ok = key && value && key->kind() == PlistObject::Kind::String;
          // When a key occurs twice, the later value replaces the earlier one.
          if (ok)
            entries[key->stringValue()] = std::move(*value);
        }
        if (ok)
          result = PlistObject::makeDictionary(std::move(entries));
      }
      else
      {
        std::vector<PlistObject> elements;
        bool ok = true;
        for (std::uint64_t i = 0; ok && i < count; ++i)
        {
          std::optional<PlistObject> element =
              readObject(readBig(bytes + at + i * referenceSize, referenceSize), depth + 1);
          ok = element.has_value();
          if (ok)
            elements.push_back(std::move(*element));
        }
        if (ok)
          result = PlistObject::makeArray(std::move(elements));
      }
      // Cleared on success and failure alike, because a container may rightly be referenced again
      // by a sibling; only references from inside itself are cycles.
      visiting[static_cast<std::size_t>(index)] = false;
      return result;
    }
    default:
      return std::nullopt; // identifiers and sets have no place in the trees the engine reads
    }
  }

  const unsigned char* bytes;
  std::size_t length;
  std::size_t offsetSize = 0;
  std::size_t referenceSize = 0;
  std::uint64_t objectsEnd = 0;
  std::vector<std::uint64_t> offsets;
  // Parallel to offsets: true while that object's children are being read.
  std::vector<bool> visiting;
  // Both budgets run across the whole tree and are not given back when a container ends.
  std::uint64_t valuesLeft = 0;
  std::uint64_t payloadLeft = 0;
};

} // namespace

bool isBinaryPropertyList(const void* bytes, std::size_t length)
{
  return bytes != nullptr && length >= 8 && std::memcmp(bytes, "bplist00", 8) == 0;
}

// The magic is tested here because Reader::read() does not look at it.
std::optional<PlistObject> readBinaryPropertyList(const void* bytes, std::size_t length)
{
  if (!isBinaryPropertyList(bytes, length))
    return std::nullopt;
  return Reader(static_cast<const unsigned char*>(bytes), length).read();
}

} // namespace platform::foundation
