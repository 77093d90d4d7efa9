/*
 * Opens a binary JSON document and answers questions about its nodes by position.
 * BinaryJsonDocument::prepare checks the header, then copies or inflates the payload into a buffer
 * the document owns; the table offsets taken from the header are kept beside it. Nodes are 16-byte
 * records read in place, and they hold only indices and offsets, so each lookup goes back to the
 * document for range checks and texts. Node pointers and payload texts therefore last only until
 * releasePayload or clear, and must be used with the document they came from.
 */
#include "engine/editor/BinaryJson.h"

#include "engine/runtime/PrintLog.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace editor
{

namespace
{
// Assembling the word byte by byte works at any address and on hosts of either byte order.
std::uint32_t littleWord(const std::uint8_t* at)
{
  return static_cast<std::uint32_t>(at[0]) | (static_cast<std::uint32_t>(at[1]) << 8) |
         (static_cast<std::uint32_t>(at[2]) << 16) | (static_cast<std::uint32_t>(at[3]) << 24);
}

// Deflate cannot shrink data by more than about a thousand to one.
constexpr std::uint64_t maxInflationRatio = 1032;

// For the two boolean codes the text decides, not the code: "0" is false and any other text is
// true. Other codes pass through unchanged.
int typeFromValueText(int code, const char* text)
{
  if (code == binaryJsonFalse || code == binaryJsonTrue)
  {
    return std::strcmp(text, "0") == 0 ? binaryJsonFalse : binaryJsonTrue;
  }
  return code;
}
} // namespace

std::uint32_t BinaryJsonNode::word(std::size_t at) const
{
  return littleWord(raw + at);
}

// The two bytes form a signed number, so 0xFF 0xFF reads as -1. Negative indices are meaningful:
// together with attributeIndex, the sign tells the kinds of node apart.
std::int16_t BinaryJsonNode::objectIndex() const
{
  return static_cast<std::int16_t>(raw[0] | (raw[1] << 8));
}

std::int16_t BinaryJsonNode::attributeIndex() const
{
  return static_cast<std::int16_t>(raw[2] | (raw[3] << 8));
}

int BinaryJsonNode::childCount(const BinaryJsonDocument& document) const
{
  // The count goes through childNodes, so a caller that loops up to it never walks over children
  // whose range was refused.
  return childNodes(document) != nullptr ? raw[4] : 0;
}

const BinaryJsonNode* BinaryJsonNode::childNodes(const BinaryJsonDocument& document) const
{
  // A negative attribute index marks an array or object; other nodes use the last word for
  // something else, as keyText shows, so it must not be taken for a child offset.
  const bool container = attributeIndex() < 0;
  if (!container || raw[4] == 0)
  {
    return nullptr;
  }
  // Children lie after their parent, so no walk down the tree can come back to a node it has seen.
  const std::uint32_t first = word(12);
  // Both offsets count from the start of the node table. A node at offset 32 may have children
  // from 48 onwards, while 32 or 16 is refused.
  if (first <= document.nodeOffsetOf(this))
  {
    return nullptr;
  }
  return document.nodesAt(first, raw[4]);
}

const char* BinaryJsonNode::valueText(const BinaryJsonDocument& document) const
{
  const char* text = document.stringAt(word(8));
  // The type test keeps a null value or a key that merely reads "null" from being erased. The
  // literal "" that stringAt returns for a bad offset never matches, so the subtraction below
  // works only on pointers into the payload.
  if (std::strcmp(text, "null") == 0 && valueType(document) == binaryJsonString)
  {
    // The payload is ours: the text is emptied in place and reads as "" from now on.
    std::uint8_t* payload = document.mutablePayload();
    const auto at = static_cast<std::size_t>(reinterpret_cast<const std::uint8_t*>(text) - payload);
    payload[at] = 0;
  }
  return text;
}

const char* BinaryJsonNode::keyText(const BinaryJsonDocument& document) const
{
  const int object = objectIndex();
  const int attribute = attributeIndex();
  // An attribute of an object takes its key from the class's attribute list, so the node itself
  // does not store it.
  if (object >= 0 && attribute >= 0)
  {
    std::uint8_t letter = 0;
    std::uint32_t key = 0;
    return document.attributeEntry(object, attribute, &letter, &key) ? document.stringAt(key) : "";
  }
  // A value without an object class carries its own key offset in the last word, where a container
  // has its child offset.
  if (object < 0 && attribute >= 0)
  {
    return document.stringAt(word(12));
  }
  // For containers the text slot holds the key. An object whose text is empty falls back to the
  // name of its class.
  const char* value = document.stringAt(word(8));
  if (object >= 0 && value[0] == '\0')
  {
    std::uint32_t name = 0;
    std::uint32_t attributes = 0;
    return document.objectEntry(object, &name, &attributes) ? document.stringAt(name) : "";
  }
  return value;
}

int BinaryJsonNode::valueType(const BinaryJsonDocument& document) const
{
  const int object = objectIndex();
  const int attribute = attributeIndex();
  // Containers are told apart by the object index alone: negative means array, otherwise object.
  if (attribute < 0)
  {
    return object < 0 ? binaryJsonArray : binaryJsonObject;
  }
  int code = 0;
  if (object < 0)
  {
    code = raw[4];
  }
  else
  {
    std::uint8_t letter = 0;
    std::uint32_t key = 0;
    if (!document.attributeEntry(object, attribute, &letter, &key))
    {
      return binaryJsonNull;
    }
    // Type letters count up from 'N', so 'N' gives 0 (null) and 'S' gives 5 (string), matching the
    // BinaryJsonType codes.
    code = static_cast<int>(letter) - 'N';
  }
  return typeFromValueText(code, document.stringAt(word(8)));
}

bool BinaryJsonDocument::prepare(const std::uint8_t* bytes, std::size_t length)
{
  // Preparing twice keeps the first payload even when other bytes are passed; clear or
  // releasePayload must come first to load another document.
  if (payload)
  {
    return true;
  }
  if (bytes == nullptr || length < headerLength)
  {
    engine::printLog("BinaryJsonDocument: %zu bytes are shorter than the header; refused", length);
    return false;
  }
  const std::uint32_t expected = littleWord(bytes + 64);
  const std::uint32_t stored = littleWord(bytes + 68);
  const std::uint32_t attributes = littleWord(bytes + 76);
  const std::uint32_t nodes = littleWord(bytes + 80);
  const std::uint32_t strings = littleWord(bytes + 84);
  const std::uint64_t available = length - headerLength;
  // A stored length of 0 means the payload is uncompressed and must fit in the bytes after the
  // header. Otherwise the compressed bytes must fit there and the claimed size must be reachable:
  // 100 stored bytes can claim at most 103200. The product is 64-bit, so it cannot wrap.
  const bool sizesFit =
      stored == 0 ? expected <= available : stored <= available && expected <= stored * maxInflationRatio;
  if (!sizesFit || expected > maxPayloadLength)
  {
    engine::printLog("BinaryJsonDocument: the header claims %u payload bytes (%u stored) of %llu; refused",
                     expected, stored, static_cast<unsigned long long>(available));
    return false;
  }
  // The node table needs room for at least one 16-byte record, which is what lets root return its
  // start without a further check. The sum is widened so that an offset near the 32-bit limit
  // cannot wrap past the test.
  if (attributes > expected || strings > expected || static_cast<std::uint64_t>(nodes) + 16 > expected)
  {
    engine::printLog("BinaryJsonDocument: a table offset lies outside the %u payload bytes; refused",
                     expected);
    return false;
  }
  // One byte more than the payload, always 0, so that every string ends inside the buffer.
  std::unique_ptr<std::uint8_t[]> buffer(new (std::nothrow) std::uint8_t[expected + 1u]);
  if (!buffer)
  {
    engine::printLog("BinaryJsonDocument: no memory for %u payload bytes", expected);
    return false;
  }
  buffer[expected] = 0;
  if (stored == 0)
  {
    std::memcpy(buffer.get(), bytes + headerLength, expected);
  }
  else
  {
    uLongf produced = expected;
    const int result = uncompress(buffer.get(), &produced, bytes + headerLength, stored);
    // Inflating without an error is not enough: a shorter result would leave the end of the buffer
    // unset.
    if (result != Z_OK || produced != expected)
    {
      engine::printLog("BinaryJsonDocument: the compressed payload does not inflate to %u bytes; refused",
                       expected);
      return false;
    }
  }
  // Members change only from here on, so a refused document stays unprepared and can be tried
  // again with other bytes.
  header = bytes;
  payload = std::move(buffer);
  payloadLength = expected;
  attributeTableOffset = attributes;
  nodeTableOffset = nodes;
  stringTableOffset = strings;
  objectTable = payload.get();
  nodeTable = payload.get() + nodes;
  return true;
}

// Forgetting the payload without freeing it would lose it: clearing frees it too.
void BinaryJsonDocument::clear()
{
  releasePayload();
  header = nullptr;
}

void BinaryJsonDocument::releasePayload()
{
  payload.reset();
  // The table pointers lead into the freed buffer, so they are cleared with it; root then returns
  // null again.
  nodeTable = nullptr;
  objectTable = nullptr;
  payloadLength = 0;
}

const BinaryJsonNode* BinaryJsonDocument::root() const
{
  return nodeTable != nullptr ? reinterpret_cast<const BinaryJsonNode*>(nodeTable) : nullptr;
}

// This read is unchecked. Callers must first make sure through holds that four bytes exist at the
// position.
std::uint32_t BinaryJsonDocument::readWordAt(std::uint64_t at) const
{
  return littleWord(payload.get() + at);
}

const char* BinaryJsonDocument::stringAt(std::uint32_t offset) const
{
  // Both offsets come from the document, so the sum is made in 64 bits; in 32 bits it could wrap
  // to a small position that passes the test. Only the start is tested, because the extra zero
  // byte ends even the last string.
  const std::uint64_t at = static_cast<std::uint64_t>(stringTableOffset) + offset;
  if (!payload || at >= payloadLength)
  {
    return "";
  }
  return reinterpret_cast<const char*>(payload.get() + at);
}

const BinaryJsonNode* BinaryJsonDocument::nodesAt(std::uint32_t offset, int count) const
{
  const std::uint64_t at = static_cast<std::uint64_t>(nodeTableOffset) + offset;
  // The whole run must end within the payload. With 200 payload bytes, a table at 40 and an offset
  // of 96, four records end exactly at 200 and pass, while five would end at 216 and give null.
  if (!payload || count <= 0 || !holds(at, static_cast<std::uint64_t>(count) * 16))
  {
    return nullptr;
  }
  return reinterpret_cast<const BinaryJsonNode*>(payload.get() + at);
}

std::uint32_t BinaryJsonDocument::nodeOffsetOf(const BinaryJsonNode* node) const
{
  return static_cast<std::uint32_t>(reinterpret_cast<const std::uint8_t*>(node) - nodeTable);
}

bool BinaryJsonDocument::objectEntry(int objectIndex, std::uint32_t* nameOffset,
                                     std::uint32_t* attributeListOffset) const
{
  // Object entries are 12 bytes each from the start of the payload. A negative index is refused by
  // the test below before the position is used.
  const std::uint64_t at = static_cast<std::uint64_t>(objectIndex) * 12;
  if (!payload || objectIndex < 0 || !holds(at, 12))
  {
    return false;
  }
  *nameOffset = readWordAt(at + 4);
  *attributeListOffset = readWordAt(at + 8);
  return true;
}

bool BinaryJsonDocument::attributeEntry(int objectIndex, int attributeIndex, std::uint8_t* typeLetter,
                                        std::uint32_t* keyOffset) const
{
  std::uint32_t name = 0;
  std::uint32_t list = 0;
  // The class entry is looked up first because its attribute list offset is the base for the
  // 8-byte entries. A failure here also covers a missing payload, which the read below depends on.
  if (attributeIndex < 0 || !objectEntry(objectIndex, &name, &list))
  {
    return false;
  }
  const std::uint64_t at = static_cast<std::uint64_t>(attributeTableOffset) + list +
                           static_cast<std::uint64_t>(attributeIndex) * 8;
  if (!holds(at, 8))
  {
    return false;
  }
  *typeLetter = payload[at];
  *keyOffset = readWordAt(at + 4);
  return true;
}

} // namespace editor
