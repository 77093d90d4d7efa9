// Writes small binary JSON documents for the tests: classes with typed attribute lists, node records
// and strings, laid out as object table, attribute table, node table and string table behind the
// 88-byte header, stored plainly or zlib-compressed.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace binaryjsontest
{

class DocumentWriter
{
public:
  struct Node
  {
    std::int16_t objectIndex;
    std::int16_t attributeIndex;
    std::uint8_t count; // children, or an array element's type code
    std::uint32_t value;
    std::uint32_t children; // node-table offset, or an array element's key string
  };

  std::uint32_t text(const std::string& value)
  {
    const auto at = static_cast<std::uint32_t>(strings.size());
    strings.insert(strings.end(), value.begin(), value.end());
    strings.push_back(0);
    return at;
  }

  // A class and its attributes (type letter and key each); returns its index.
  int objectClass(const std::string& name, const std::vector<std::pair<char, std::string>>& attributes)
  {
    const auto list = static_cast<std::uint32_t>(attributeTable.size());
    for (const auto& [letter, key] : attributes)
    {
      attributeTable.push_back(static_cast<std::uint8_t>(letter));
      attributeTable.insert(attributeTable.end(), 3, 0);
      word(attributeTable, text(key));
    }
    objects.insert(objects.end(), 4, 0);
    word(objects, text(name));
    word(objects, list);
    return static_cast<int>(objects.size() / 12 - 1);
  }

  // Appends consecutive records; returns the node-table offset of the first.
  std::uint32_t nodes(const std::vector<Node>& records)
  {
    const auto at = static_cast<std::uint32_t>(nodeTable.size());
    for (const Node& n : records)
    {
      half(nodeTable, static_cast<std::uint16_t>(n.objectIndex));
      half(nodeTable, static_cast<std::uint16_t>(n.attributeIndex));
      nodeTable.push_back(n.count);
      nodeTable.insert(nodeTable.end(), 3, 0);
      word(nodeTable, n.value);
      word(nodeTable, n.children);
    }
    return at;
  }
  // Rewrites a record written before (to point a parent at children written after it).
  void patchChildren(std::uint32_t nodeOffset, std::uint32_t children)
  {
    for (int i = 0; i < 4; ++i)
      nodeTable[nodeOffset + 12 + i] = static_cast<std::uint8_t>(children >> (8 * i));
  }

  std::vector<std::uint8_t> bytes(bool compressed) const
  {
    std::vector<std::uint8_t> payload = objects;
    const auto attributes = static_cast<std::uint32_t>(payload.size());
    payload.insert(payload.end(), attributeTable.begin(), attributeTable.end());
    const auto nodesAt = static_cast<std::uint32_t>(payload.size());
    payload.insert(payload.end(), nodeTable.begin(), nodeTable.end());
    const auto stringsAt = static_cast<std::uint32_t>(payload.size());
    payload.insert(payload.end(), strings.begin(), strings.end());

    std::vector<std::uint8_t> stored = payload;
    if (compressed)
    {
      uLongf length = compressBound(static_cast<uLong>(payload.size()));
      stored.resize(length);
      compress(stored.data(), &length, payload.data(), static_cast<uLong>(payload.size()));
      stored.resize(length);
    }
    std::vector<std::uint8_t> out(64, 0x5A);
    word(out, static_cast<std::uint32_t>(payload.size()));
    word(out, compressed ? static_cast<std::uint32_t>(stored.size()) : 0u);
    word(out, 0);
    word(out, attributes);
    word(out, nodesAt);
    word(out, stringsAt);
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
  }

private:
  static void word(std::vector<std::uint8_t>& to, std::uint32_t value)
  {
    for (int i = 0; i < 4; ++i)
      to.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  }
  static void half(std::vector<std::uint8_t>& to, std::uint16_t value)
  {
    to.push_back(static_cast<std::uint8_t>(value));
    to.push_back(static_cast<std::uint8_t>(value >> 8));
  }

  std::vector<std::uint8_t> objects;
  std::vector<std::uint8_t> attributeTable;
  std::vector<std::uint8_t> nodeTable;
  std::vector<std::uint8_t> strings;
};

// A widget object with a name, two switches, a "null" string, a number and an array of two numbers.
inline std::vector<std::uint8_t> sampleDocument(bool compressed)
{
  DocumentWriter w;
  const int widget = w.objectClass(
      "Widget",
      {{'S', "name"}, {'O', "visible"}, {'P', "touch"}, {'S', "text"}, {'T', "width"}, {'R', "list"}});
  const std::uint32_t rootAt = w.nodes({{static_cast<std::int16_t>(widget), -1, 6, w.text(""), 0}});
  const std::uint32_t membersAt = w.nodes({{0, 0, 0, w.text("button"), 0},
                                           {0, 1, 0, w.text("0"), 0},
                                           {0, 2, 0, w.text("1"), 0},
                                           {0, 3, 0, w.text("null"), 0},
                                           {0, 4, 0, w.text("12.5"), 0},
                                           {-1, -1, 2, w.text("list"), 0}});
  const std::uint32_t itemsAt =
      w.nodes({{-1, 0, 6, w.text("3"), w.text("first")}, {-1, 1, 1, w.text("0"), w.text("second")}});
  w.patchChildren(rootAt, membersAt);
  w.patchChildren(membersAt + 5 * 16, itemsAt);
  return w.bytes(compressed);
}

} // namespace binaryjsontest
