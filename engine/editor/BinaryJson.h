// The editor's binary JSON documents: an 88-byte header, then a payload (stored or zlib-compressed)
// of object classes, attribute lists, 16-byte node records and strings. Readers walk the nodes by
// position and key. Documents come from mods: every offset is checked against the payload, so a
// damaged document reads as empty texts and childless nodes, never outside its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace editor
{

class BinaryJsonDocument;

// Type codes, in the order of the JSON parser's value kinds.
enum BinaryJsonType : int
{
  binaryJsonNull = 0,
  binaryJsonFalse = 1,
  binaryJsonTrue = 2,
  binaryJsonObject = 3,
  binaryJsonArray = 4,
  binaryJsonString = 5,
  binaryJsonNumber = 6,
};

// One node record, read in place (no alignment is assumed).
struct BinaryJsonNode
{
  unsigned char raw[16];

  std::int16_t objectIndex() const;
  std::int16_t attributeIndex() const;
  // The number of children; 0 when they would lie outside the node table.
  int childCount(const BinaryJsonDocument& document) const;
  // The first of the consecutive children; null when there are none.
  const BinaryJsonNode* childNodes(const BinaryJsonDocument& document) const;
  // A string node holding "null" reads as the empty text, from then on.
  const char* valueText(const BinaryJsonDocument& document) const;
  const char* keyText(const BinaryJsonDocument& document) const;
  int valueType(const BinaryJsonDocument& document) const;

private:
  std::uint32_t word(std::size_t at) const;
};

class BinaryJsonDocument
{
public:
  static constexpr std::size_t headerLength = 88;
  // No document of the editor comes near this; it bounds what a damaged header can make us allocate.
  static constexpr std::uint32_t maxPayloadLength = 64u << 20;

  // Reads the header and fills the payload; false, with a log line, when the bytes are not a whole
  // document. A document that already has a payload is left as it is (true). The bytes must outlive
  // the document.
  bool prepare(const std::uint8_t* bytes, std::size_t length);
  void clear();
  void releasePayload();

  // The first node record; null before a successful prepare.
  const BinaryJsonNode* root() const;

  // Checked access to the tables, for the node records.
  const char* stringAt(std::uint32_t offset) const;
  const BinaryJsonNode* nodesAt(std::uint32_t offset, int count) const;
  std::uint32_t nodeOffsetOf(const BinaryJsonNode* node) const;
  bool objectEntry(int objectIndex, std::uint32_t* nameOffset, std::uint32_t* attributeListOffset) const;
  bool attributeEntry(int objectIndex, int attributeIndex, std::uint8_t* typeLetter,
                      std::uint32_t* keyOffset) const;
  std::uint8_t* mutablePayload() const { return payload.get(); }

private:
  std::uint32_t readWordAt(std::uint64_t at) const;
  bool holds(std::uint64_t at, std::uint64_t count) const { return at + count <= payloadLength; }

  const std::uint8_t* header = nullptr;
  const std::uint8_t* nodeTable = nullptr;
  const std::uint8_t* objectTable = nullptr;
  std::unique_ptr<std::uint8_t[]> payload;
  std::uint32_t payloadLength = 0;
  std::uint32_t attributeTableOffset = 0;
  std::uint32_t nodeTableOffset = 0;
  std::uint32_t stringTableOffset = 0;
};

} // namespace editor
