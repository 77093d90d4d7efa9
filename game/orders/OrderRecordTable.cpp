/*
 * Fills one FlatBuffers table: the constructor opens it, the add methods place values in their
 * slots and finish closes it. Strings have to be added before the constructor runs, because
 * FlatBuffers allows no other object to be built while a table is open.
 */
#include "game/orders/OrderRecordTable.h"

#include <flatbuffers/flatbuffers.h>

namespace orders
{

namespace
{
// The first four bytes of a vtable hold two sizes of two bytes each, and each field entry takes
// two more. Field 0 is therefore at 4 and field 3 at 4 + 2 * 3 = 10.
flatbuffers::voffset_t slot(int field)
{
  return static_cast<flatbuffers::voffset_t>(4 + 2 * field);
}
} // namespace

RecordTable::RecordTable(flatbuffers::FlatBufferBuilder& builder)
    : builder_(builder), start_(builder.StartTable())
{
}

void RecordTable::addUnsigned(int field, uint32_t value, uint32_t defaultValue)
{
  builder_.AddElement<uint32_t>(slot(field), value, defaultValue);
}

void RecordTable::addSigned(int field, int32_t value, int32_t defaultValue)
{
  builder_.AddElement<int32_t>(slot(field), value, defaultValue);
}

void RecordTable::addFloat(int field, float value)
{
  builder_.AddElement<float>(slot(field), value, 0.0f);
}

void RecordTable::addByte(int field, uint8_t value, uint8_t defaultValue)
{
  builder_.AddElement<uint8_t>(slot(field), value, defaultValue);
}

void RecordTable::addSignedByte(int field, int8_t value)
{
  builder_.AddElement<int8_t>(slot(field), value, 0);
}

void RecordTable::addOffset(int field, uint32_t offset)
{
  builder_.AddOffset(slot(field), flatbuffers::Offset<void>(offset));
}

uint32_t RecordTable::finish()
{
  return builder_.EndTable(start_);
}

uint32_t RecordTable::addString(flatbuffers::FlatBufferBuilder& builder, const std::string& text)
{
  return builder.CreateString(text).o;
}

} // namespace orders
