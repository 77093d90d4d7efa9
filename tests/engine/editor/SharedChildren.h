// Makes hostile binary JSON documents out of plain ones: every array of one key is pointed at the
// children of the first such array that has any, so that nodes share one block of children (each use
// reads the whole block again, and a block that holds its own array nests itself).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace sharedchildren
{

inline std::uint32_t readWord(const std::string& bytes, std::size_t at)
{
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i)
  {
    value |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
  }
  return value;
}

inline void writeWord(std::string& bytes, std::size_t at, std::uint32_t value)
{
  for (int i = 0; i < 4; ++i)
  {
    bytes[at + i] = static_cast<char>(value >> (8 * i));
  }
}

// For an uncompressed document: the payload follows the 64-byte tag and six header words; node
// records are 16 bytes (class, attribute, count, value, children) and an array's value is its key.
// Children must lie after their parent, so each empty array of the key takes the block of the next
// non-empty one after it: write the element that holds the children last in its list. Returns how
// many arrays were pointed at another's block.
inline int shareArrays(std::string& bytes, const std::string& key)
{
  constexpr std::size_t payload = 88;
  const std::size_t nodesAt = payload + readWord(bytes, 64 + 16);
  const std::size_t stringsAt = payload + readWord(bytes, 64 + 20);
  std::uint8_t count = 0;
  std::uint32_t children = 0;
  int shared = 0;
  // Backwards, so that the block of the next non-empty array is known at each empty one.
  for (std::size_t record = stringsAt - 16; record >= nodesAt && record + 16 <= stringsAt; record -= 16)
  {
    const bool array = static_cast<std::uint8_t>(bytes[record]) == 0xFF &&
                       static_cast<std::uint8_t>(bytes[record + 1]) == 0xFF &&
                       static_cast<std::uint8_t>(bytes[record + 2]) == 0xFF &&
                       static_cast<std::uint8_t>(bytes[record + 3]) == 0xFF;
    const std::size_t text = stringsAt + readWord(bytes, record + 8);
    if (array && text < bytes.size() && std::strcmp(bytes.c_str() + text, key.c_str()) == 0)
    {
      if (bytes[record + 4] != 0)
      {
        count = static_cast<std::uint8_t>(bytes[record + 4]);
        children = readWord(bytes, record + 12);
      }
      else if (count != 0)
      {
        bytes[record + 4] = static_cast<char>(count);
        writeWord(bytes, record + 12, children);
        ++shared;
      }
    }
    if (record == nodesAt)
    {
      break;
    }
  }
  return shared;
}

} // namespace sharedchildren
