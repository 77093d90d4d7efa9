#pragma once
// Builds one body table of an order record: fields equal to their default are left out, as the
// record format expects, and each field goes to its slot (field n at vtable offset 4 + 2n).

#include <cstdint>
#include <string>

namespace flatbuffers
{
class FlatBufferBuilder;
}

namespace orders
{

class RecordTable
{
public:
  explicit RecordTable(flatbuffers::FlatBufferBuilder& builder);
  RecordTable(const RecordTable&) = delete;
  RecordTable& operator=(const RecordTable&) = delete;

  void addUnsigned(int field, uint32_t value, uint32_t defaultValue = 0);
  void addSigned(int field, int32_t value, int32_t defaultValue = 0);
  void addFloat(int field, float value);
  void addByte(int field, uint8_t value, uint8_t defaultValue);
  void addSignedByte(int field, int8_t value);
  void addOffset(int field, uint32_t offset);
  // Ends the table; its offset in the buffer being built.
  uint32_t finish();

  // Adds a string before the table is started; its offset.
  static uint32_t addString(flatbuffers::FlatBufferBuilder& builder, const std::string& text);

private:
  flatbuffers::FlatBufferBuilder& builder_;
  uint32_t start_;
};

} // namespace orders
