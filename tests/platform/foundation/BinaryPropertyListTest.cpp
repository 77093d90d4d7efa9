/*
 * Builds binary property lists byte by byte and checks that they are read into the right object
 * tree or refused. The builder gathers encoded objects and hands back their indices, which
 * containers then take as references, so children are normally added before their parents; a cycle
 * needs a slot reserved first and filled later. Finishing lays the objects out behind the header
 * and adds the offset table and trailer. One well-formed sample serves both as the reading test
 * and as the raw material that the later tests damage. Some tests enter through the general
 * PropertyList reader, which must recognise the format first, and others call the binary reader
 * directly.
 */
#include "platform/foundation/BinaryPropertyList.h"
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace platform::foundation
{
namespace
{

using Bytes = std::vector<unsigned char>;

// Assembles a binary property list object by object: one-byte references, two-byte offsets.
class Builder
{
public:
  // Each returns the object's index.
  std::size_t integer(std::uint64_t value, int sizeLog2)
  {
    // The low four bits hold the base-2 logarithm of the byte count: integer(3, 0) gives 10 03,
    // and a sizeLog2 of 3 gives 13 and eight bytes. It must stay within 0 to 3, since appendBig
    // cannot shift a 64-bit value any further.
    Bytes o = {static_cast<unsigned char>(0x10 | sizeLog2)};
    appendBig(o, value, std::size_t{1} << sizeLog2);
    return add(o);
  }
  std::size_t real(double value)
  {
    // Marker 0x23 stands for a real of 2^3 = 8 bytes. The bits of the double are stored high byte
    // first, so 1.5 becomes 3F F8 and six zero bytes.
    Bytes o = {0x23};
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    appendBig(o, bits, 8);
    return add(o);
  }
  // A boolean is its marker alone, with no bytes after it.
  std::size_t boolean(bool value) { return add({static_cast<unsigned char>(value ? 0x09 : 0x08)}); }
  std::size_t ascii(const std::string& text)
  {
    Bytes o = countMarker(0x50, text.size());
    o.insert(o.end(), text.begin(), text.end());
    return add(o);
  }
  std::size_t utf16(const std::vector<std::uint16_t>& units)
  {
    // The count is in 16-bit units and not in bytes: three units give the marker 0x63 followed by
    // six bytes.
    Bytes o = countMarker(0x60, units.size());
    for (std::uint16_t u : units)
      appendBig(o, u, 2);
    return add(o);
  }
  std::size_t data(const Bytes& bytes)
  {
    Bytes o = countMarker(0x40, bytes.size());
    o.insert(o.end(), bytes.begin(), bytes.end());
    return add(o);
  }
  std::size_t date(double seconds)
  {
    // A date is stored like a real, under its own marker, and counts seconds from the start of
    // 2001 in UTC.
    Bytes o = {0x33};
    std::uint64_t bits;
    std::memcpy(&bits, &seconds, 8);
    appendBig(o, bits, 8);
    return add(o);
  }
  std::size_t array(const std::vector<std::size_t>& elements)
  {
    Bytes o = countMarker(0xA0, elements.size());
    // A reference takes one byte, so an index above 255 would be cut short. A list made here can
    // use at most 256 objects, however many references point to them.
    for (std::size_t e : elements)
      o.push_back(static_cast<unsigned char>(e));
    return add(o);
  }
  std::size_t dictionary(const std::vector<std::pair<std::size_t, std::size_t>>& entries)
  {
    Bytes o = countMarker(0xD0, entries.size());
    // All keys come before all values: the entries {k1, v1} and {k2, v2} are stored as k1 k2 v1
    // v2.
    for (const auto& e : entries)
      o.push_back(static_cast<unsigned char>(e.first));
    for (const auto& e : entries)
      o.push_back(static_cast<unsigned char>(e.second));
    return add(o);
  }
  // A placeholder to fill in later (for cycles).
  std::size_t reserve() { return add({}); }
  // The new object must be complete, marker included. Call this before finish(), which works out
  // the offsets from the final sizes.
  void replace(std::size_t index, const Bytes& object) { objects[index] = object; }
  Bytes lastObject() const { return objects.back(); }

  // The argument is the index of the root object, not its position in the file.
  Bytes finish(std::size_t top) const
  {
    Bytes out = {'b', 'p', 'l', 'i', 's', 't', '0', '0'};
    std::vector<std::size_t> offsets;
    for (const Bytes& o : objects)
    {
      // Taken before the bytes are appended, so it is the object's start counted from the start of
      // the file; the first object is at 8, right after the header.
      offsets.push_back(out.size());
      out.insert(out.end(), o.begin(), o.end());
    }
    const std::size_t table = out.size();
    // Two-byte offsets require every object to start below 65,536.
    for (std::size_t offset : offsets)
      appendBig(out, offset, 2);
    // The trailer is 32 bytes long: six zero bytes, the two sizes, then three eight-byte numbers.
    // The offset size therefore sits 26 bytes from the end of the file, and the last byte is the
    // low byte of the table's position.
    Bytes trailer(6, 0);
    trailer.push_back(2); // offset size
    trailer.push_back(1); // reference size
    appendBig(trailer, objects.size(), 8);
    appendBig(trailer, top, 8);
    appendBig(trailer, table, 8);
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }

  static Bytes countMarker(unsigned char kind, std::size_t count)
  {
    // Counts up to 14 fit into the marker. The value 15 says that an integer object with the real
    // count follows, here always one of two bytes: an array of 200 starts with AF 11 00 C8. The
    // count must therefore not exceed 65,535.
    if (count < 15)
      return {static_cast<unsigned char>(kind | count)};
    Bytes o = {static_cast<unsigned char>(kind | 0x0F), 0x11};
    appendBig(o, count, 2);
    return o;
  }
  static void appendBig(Bytes& out, std::uint64_t value, std::size_t size)
  {
    // Testing before decrementing lets the unsigned index stop at zero without wrapping. A size of
    // 2 shifts by 8, then by 0.
    for (std::size_t i = size; i-- > 0;)
      out.push_back(static_cast<unsigned char>(value >> (8 * i)));
  }

private:
  std::size_t add(const Bytes& object)
  {
    objects.push_back(object);
    // The index is also the object's slot in the offset table, since finish() writes the offsets
    // in the same order.
    return objects.size() - 1;
  }
  std::vector<Bytes> objects;
};

// Holds every kind of object that the builder can make. The 3 and the "x" are each used twice,
// under a key of their own and again in the list, so shared objects are covered too.
Bytes sampleList()
{
  Builder b;
  const std::size_t kInt = b.ascii("int");
  const std::size_t kReal = b.ascii("real");
  const std::size_t kBool = b.ascii("bool");
  const std::size_t kText = b.ascii("text");
  const std::size_t kList = b.ascii("list");
  const std::size_t kWide = b.ascii("wide");
  const std::size_t kBlob = b.ascii("blob");
  const std::size_t kWhen = b.ascii("when");
  const std::size_t three = b.integer(3, 0);
  const std::size_t half = b.real(1.5);
  const std::size_t yes = b.boolean(true);
  const std::size_t x = b.ascii("x");
  // Needs more than 32 bits; a reader that dropped the high half would return 5.
  const std::size_t big = b.integer(0x100000005ull, 3);
  const std::size_t list = b.array({three, x, big});
  const std::size_t wide = b.utf16({0x00E9, 0xD83D, 0xDE00}); // e acute, then a surrogate pair
  const std::size_t blob = b.data({1, 2, 3});
  const std::size_t when = b.date(0.0);
  const std::size_t root = b.dictionary({{kInt, three},
                                         {kReal, half},
                                         {kBool, yes},
                                         {kText, x},
                                         {kList, list},
                                         {kWide, wide},
                                         {kBlob, blob},
                                         {kWhen, when}});
  return b.finish(root);
}

TEST(BinaryPropertyList, ReadsEveryKindOfObject)
{
  const Bytes bytes = sampleList();
  const std::optional<PlistObject> root = PropertyList::readFromData(bytes.data(), bytes.size());
  ASSERT_TRUE(root.has_value());
  ASSERT_EQ(root->kind(), PlistObject::Kind::Dictionary);
  const auto& d = root->dictionaryValue();
  EXPECT_EQ(d.at("int").integerValue(), 3);
  EXPECT_EQ(d.at("real").realValue(), 1.5);
  EXPECT_TRUE(d.at("bool").booleanValue());
  EXPECT_EQ(d.at("text").stringValue(), "x");
  ASSERT_EQ(d.at("list").arrayValue().size(), 3u);
  EXPECT_EQ(d.at("list").arrayValue()[2].integerValue(), 0x100000005ll);
  // UTF-16 arrives as UTF-8: U+00E9 becomes C3 A9, and the pair D83D DE00 is joined to U+1F600,
  // which becomes F0 9F 98 80.
  EXPECT_EQ(d.at("wide").stringValue(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(d.at("blob").dataValue(), (std::vector<std::uint8_t>{1, 2, 3}));
  EXPECT_EQ(d.at("when").stringValue(), "2001-01-01T00:00:00Z");
}

// Common writers store each distinct value once and refer to it from every place it occurs, so a
// list may hold far more values than objects.
TEST(BinaryPropertyList, ValuesSharedByManyReferencesAreRead)
{
  {
    Builder b;
    const std::size_t zero = b.integer(0, 0);
    // The list has just two objects but 5,000 references, so a reader that capped the values by
    // the number of objects would refuse it.
    const std::size_t top = b.array(std::vector<std::size_t>(5000, zero));
    const Bytes bytes = b.finish(top);
    const std::optional<PlistObject> root = readBinaryPropertyList(bytes.data(), bytes.size());
    ASSERT_TRUE(root.has_value()) << "an array of 5,000 zeros";
    ASSERT_EQ(root->arrayValue().size(), 5000u);
    EXPECT_EQ(root->arrayValue()[4999].integerValue(), 0);
  }
  {
    Builder b;
    std::vector<std::size_t> digits;
    for (int i = 0; i < 10; ++i)
      digits.push_back(b.integer(static_cast<std::uint64_t>(i), 0));
    std::vector<std::size_t> rows;
    for (int r = 0; r < 100; ++r)
    {
      std::vector<std::size_t> row;
      // Cell (r, c) refers to the digit (r + c) % 10. The 10,000 cells need only 10 digits, 100
      // rows and the outer array, 111 objects in all, which one-byte references can still address.
      for (int c = 0; c < 100; ++c)
        row.push_back(digits[static_cast<std::size_t>((r + c) % 10)]);
      rows.push_back(b.array(row));
    }
    const Bytes bytes = b.finish(b.array(rows));
    const std::optional<PlistObject> root = readBinaryPropertyList(bytes.data(), bytes.size());
    ASSERT_TRUE(root.has_value()) << "a 100x100 grid of small integers";
    ASSERT_EQ(root->arrayValue().size(), 100u);
    EXPECT_EQ(root->arrayValue()[99].arrayValue()[98].integerValue(), (99 + 98) % 10);
  }
}

// A text shared by every reference is copied once per reference: a small file must not grow into
// gigabytes of copies.
TEST(BinaryPropertyList, ATextCopiedFarBeyondTheFileIsRefused)
{
  Builder b;
  const std::size_t text = b.ascii(std::string(60000, 'x'));
  const std::size_t inner = b.array(std::vector<std::size_t>(200, text));
  // 200 x 200 references to 60,000 characters would come to 2.4 billion bytes of text from a file
  // of about 60,000.
  const Bytes bytes = b.finish(b.array(std::vector<std::size_t>(200, inner)));
  EXPECT_FALSE(readBinaryPropertyList(bytes.data(), bytes.size()).has_value());
}

// Dates keep four year digits, so that the text form reads back here and in other readers.
TEST(BinaryPropertyList, DatesKeepFourYearDigits)
{
  struct Case
  {
    double seconds;
    const char* text;
  };
  // The first value is 730,485 days before 2001, exactly the start of year 1. The second is one
  // second before the year 1000 and shows that the year is padded with a zero.
  const Case cases[] = {{-63113904000.0, "0001-01-01T00:00:00Z"},
                        {-31588531201.0, "0999-12-31T23:59:59Z"},
                        {0.0, "2001-01-01T00:00:00Z"}};
  for (const Case& c : cases)
  {
    Builder b;
    const Bytes bytes = b.finish(b.array({b.date(c.seconds)}));
    const std::optional<PlistObject> root = readBinaryPropertyList(bytes.data(), bytes.size());
    ASSERT_TRUE(root.has_value()) << c.text;
    EXPECT_EQ(root->arrayValue()[0].stringValue(), c.text);
    // The date also goes out as XML and comes back, because a text that our own date parser
    // refuses would make the written file unreadable.
    const std::optional<std::string> xml = PropertyList::serialize(*root);
    ASSERT_TRUE(xml.has_value());
    const std::optional<PlistObject> again = PropertyList::readFromData(xml->data(), xml->size());
    ASSERT_TRUE(again.has_value()) << *xml;
    EXPECT_EQ(again->arrayValue()[0].stringValue(), c.text);
  }
  Builder b;
  // One second earlier than the first case falls outside the years that four digits can express
  // here.
  const Bytes bytes = b.finish(b.array({b.date(-63113904001.0)}));
  EXPECT_FALSE(readBinaryPropertyList(bytes.data(), bytes.size()).has_value()) << "a date before the year 1";
}

TEST(BinaryPropertyList, MalformedListsAreRefused)
{
  struct Case
  {
    const char* name;
    Bytes bytes;
  };
  std::vector<Case> cases;
  {
    Builder b;
    const std::size_t self = b.reserve();
    b.replace(self, {0xA1, static_cast<unsigned char>(self)}); // an array holding itself
    cases.push_back({"reference cycle", b.finish(self)});
  }
  {
    Builder b;
    const std::size_t a = b.array({5}); // refers past the object table
    cases.push_back({"reference past the table", b.finish(a)});
  }
  {
    Builder b;
    const std::size_t text = b.ascii("abc");
    // The marker 0x13 announces an eight-byte count, but only five bytes are given, so the count
    // runs on into the offset table and trailer. It comes to 0x7FFFFFFF61000800, large enough that
    // adding it to a position could overflow.
    b.replace(text, {0x5F, 0x13, 0x7F, 0xFF, 0xFF, 0xFF, 'a'}); // a count far past the end
    cases.push_back({"count past the end", b.finish(text)});
  }
  {
    Builder b;
    const std::size_t key = b.integer(1, 0);
    const std::size_t d = b.dictionary({{key, key}});
    cases.push_back({"key that is not a text", b.finish(d)});
  }
  {
    Bytes bytes = sampleList();
    // Offset size 9 is wider than a 64-bit number can hold.
    bytes[bytes.size() - 26] = 9; // offset size 9
    cases.push_back({"offset size", bytes});
  }
  {
    Bytes bytes = sampleList();
    // The sample has 179 bytes and its table starts at 111. Changing the low byte of that position
    // to 0xF0 moves the table to 240.
    bytes[bytes.size() - 1] = 0xF0; // the offset table past the end
    cases.push_back({"offset table", bytes});
  }
  {
    // A chain of arrays each holding the next twice: 2^40 references to read.
    Builder b;
    std::size_t next = b.boolean(true);
    for (int i = 0; i < 40; ++i)
      next = b.array({next, next});
    cases.push_back({"exponential sharing", b.finish(next)});
  }
  // Eight bytes are enough to be recognised as this format but leave no room for a trailer.
  cases.push_back({"magic only", Bytes{'b', 'p', 'l', 'i', 's', 't', '0', '0'}});
  for (const Case& c : cases)
    EXPECT_FALSE(PropertyList::readFromData(c.bytes.data(), c.bytes.size()).has_value()) << c.name;
}

TEST(BinaryPropertyList, CorruptedListsAreRefusedOrReadWithinBounds)
{
  const Bytes sample = sampleList();
  // A fixed seed gives the same sequence on every run, so a failing round can be repeated.
  std::mt19937 random(77);
  // The trailer is found from the end, so each shortened copy offers other bytes as its trailer.
  // None of them may pass for a list, not even the empty one.
  for (std::size_t cut = 0; cut < sample.size(); ++cut)
    EXPECT_FALSE(readBinaryPropertyList(sample.data(), cut).has_value()) << cut;
  for (int round = 0; round < 3000; ++round)
  {
    Bytes mutated = sample;
    const std::size_t at = random() % mutated.size();
    // Each kind of damage gets 750 rounds: one flipped bit, then a byte set to 0, 0xFF or 0x7F.
    // Some rounds change nothing or only a value, so neither reading nor refusing is an error by
    // itself.
    switch (round % 4)
    {
    case 0:
      mutated[at] ^= static_cast<unsigned char>(1u << (random() % 8));
      break;
    case 1:
      mutated[at] = 0;
      break;
    case 2:
      mutated[at] = 0xFF;
      break;
    default:
      mutated[at] = 0x7F;
    }
    const std::optional<PlistObject> root = readBinaryPropertyList(mutated.data(), mutated.size());
    if (root && root->kind() == PlistObject::Kind::Dictionary)
    {
      // Whatever was read writes back and reads again the same, where the XML form can carry it.
      const std::optional<std::string> xml = PropertyList::serialize(*root);
      // A tree that was read need not be writable: a text byte set to 0 is read, for example, but
      // XML has no way to carry it.
      if (xml)
      {
        const std::optional<PlistObject> again = PropertyList::readFromData(xml->data(), xml->size());
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(PropertyList::serialize(*again), xml);
      }
    }
  }
}

} // namespace
} // namespace platform::foundation
