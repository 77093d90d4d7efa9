/*
 * Checks the XML form of property lists in both directions: text to tree, tree to text, and round
 * trips through memory and files. One document and one tree built by hand describe the same
 * content and serve as the reference for reading and writing. Two fixture files by another
 * implementation then test the same against foreign output. The refusal tests cover malformed
 * input on the reading side and unwritable trees on the writing side, where the file already on
 * disk must survive the failed write.
 */
#include "platform/foundation/PropertyList.h"

#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace platform::foundation
{
namespace
{

using testing::TempFolder;

// A document in exactly the form the writer produces, holding every kind of object.
const char* const canonicalDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>blob</key>
	<data>AAEC/w==</data>
	<key>empty-array</key>
	<array/>
	<key>empty-dict</key>
	<dict/>
	<key>flag</key>
	<true/>
	<key>frames</key>
	<array>
		<string>a.png</string>
		<dict>
			<key>offset</key>
			<string>{1,2}</string>
			<key>rotated</key>
			<false/>
		</dict>
		<integer>-7</integer>
	</array>
	<key>name</key>
	<string>Tom &amp; Jerry &lt;3&gt;</string>
	<key>ratio</key>
	<real>1.5</real>
	<key>stamp</key>
	<date>2024-02-29T12:30:00Z</date>
	<key>wide</key>
	<integer>4294967299</integer>
</dict>
</plist>
)";

// The same content as canonicalDocument, so the two must be changed together. The maps sort their
// keys, which is why the document lists its keys in that order.
PlistObject canonicalTree()
{
  std::map<std::string, PlistObject> frame;
  frame["offset"] = PlistObject::makeString("{1,2}");
  frame["rotated"] = PlistObject::makeBoolean(false);
  std::map<std::string, PlistObject> root;
  // These four bytes are AAEC/w== in base64; the value 255 brings in the slash, and the length
  // calls for padding.
  root["blob"] = PlistObject::makeData({0, 1, 2, 255});
  root["empty-array"] = PlistObject::makeArray();
  root["empty-dict"] = PlistObject::makeDictionary();
  root["flag"] = PlistObject::makeBoolean(true);
  root["frames"] = PlistObject::makeArray(
      {PlistObject::makeString("a.png"), PlistObject::makeDictionary(frame), PlistObject::makeInteger(-7)});
  root["name"] = PlistObject::makeString("Tom & Jerry <3>");
  root["ratio"] = PlistObject::makeReal(1.5);
  root["stamp"] = PlistObject::makeDate("2024-02-29T12:30:00Z");
  // This is 2^32 + 3, so a reader or writer limited to 32 bits would turn it into 3.
  root["wide"] = PlistObject::makeInteger(4294967299LL);
  return PlistObject::makeDictionary(root);
}

std::optional<PlistObject> parse(const std::string& text)
{
  return PropertyList::readFromData(text.data(), text.size());
}

TEST(PropertyList, ReadsEveryKindOfObject)
{
  std::optional<PlistObject> tree = parse(canonicalDocument);
  ASSERT_TRUE(tree);
  // Comparing whole trees covers the kinds and values at once. The accessors are then tried on a
  // few elements, so the test does not rest on the equality operator alone.
  EXPECT_EQ(*tree, canonicalTree());
  const auto& frames = tree->dictionaryValue().at("frames").arrayValue();
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0].stringValue(), "a.png");
  EXPECT_EQ(frames[2].integerValue(), -7);
}

TEST(PropertyList, WritesTheCanonicalFormByteForByte)
{
  std::optional<std::string> text = PropertyList::serialize(canonicalTree());
  ASSERT_TRUE(text);
  EXPECT_EQ(*text, canonicalDocument);
}

TEST(PropertyList, ReadThenWriteIsByteStable)
{
  TempFolder folder;
  folder.writeFile("in.plist", canonicalDocument);
  std::optional<PlistObject> tree = PropertyList::readFromFile(folder.path("in.plist"));
  ASSERT_TRUE(tree);
  // Unlike the tests on strings above, this goes through files both ways, so a newline conversion
  // or a lost last line would show up as well.
  ASSERT_TRUE(PropertyList::writeToFile(*tree, folder.path("out.plist")));
  EXPECT_EQ(folder.readFile("out.plist"), canonicalDocument);
}

TEST(PropertyList, TextsSurviveARoundTrip)
{
  // Each text has its own hazard: blanks alone are easily dropped as layout, a bare carriage
  // return is turned into a line feed by XML parsers, and "]]>" may not stand unescaped in
  // character data.
  const std::string texts[] = {"",
                               " ",
                               "  \t",
                               " leading and trailing ",
                               "line\nbreak",
                               "carriage\r\nreturn",
                               "a&b<c>d\"e'f",
                               "caf\xc3\xa9 \xe2\x82\xac",
                               "]]>"};
  for (const std::string& text : texts)
  {
    std::map<std::string, PlistObject> entries;
    // The text is tried as a key as well as a value. The suffix keeps the key from being empty
    // when the text is.
    entries[text + "key"] = PlistObject::makeString(text);
    PlistObject tree = PlistObject::makeDictionary(entries);
    std::optional<std::string> written = PropertyList::serialize(tree);
    ASSERT_TRUE(written) << text;
    std::optional<PlistObject> back = parse(*written);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(*back, tree) << "text: [" << text << "]";
  }
}

TEST(PropertyList, NumbersAreWrittenWithTheFewestDigitsThatReadBack)
{
  // Widened to double, 0.1f is about 0.100000001490116. It is still written as 0.1 here, because
  // the second argument asks for the fewest digits that identify the float.
  PlistObject tree = PlistObject::makeArray({PlistObject::makeReal(0.1f, true), PlistObject::makeReal(0.1),
                                             PlistObject::makeReal(1e300), PlistObject::makeReal(-2.0)});
  std::optional<std::string> text = PropertyList::serialize(tree);
  ASSERT_TRUE(text);
  // Whole numbers lose their fraction, and the line breaks and tabs in the pattern also pin the
  // order of the elements.
  EXPECT_NE(text->find("<real>0.1</real>\n\t<real>0.1</real>\n\t<real>1e+300</real>\n\t<real>-2</real>"),
            std::string::npos)
      << *text;
  std::optional<PlistObject> back = parse(*text);
  ASSERT_TRUE(back);
  // The element that began as a float comes back as the double nearest to 0.1, not as the widened
  // float.
  EXPECT_EQ(back->arrayValue()[0].realValue(), 0.1);
  EXPECT_EQ(back->arrayValue()[2].realValue(), 1e300);
}

TEST(PropertyList, AcceptsOtherLayoutsOfTheSameContent)
{
  struct Case
  {
    const char* text;
    PlistObject expected;
  };
  // Accepted variations are blanks around a number, hexadecimal, a plus sign, a missing plist
  // element, comments, CDATA and base64 broken over lines. In the last row the magnitude is 2^63,
  // which does not fit a signed integer before the sign is applied.
  const Case cases[] = {
      {"<plist><integer> 0x1F </integer></plist>", PlistObject::makeInteger(31)},
      {"<integer>+12</integer>", PlistObject::makeInteger(12)},
      {"<plist version=\"1.0\"><!-- note --><array><string>x</string><!-- c --></array></plist>",
       PlistObject::makeArray({PlistObject::makeString("x")})},
      {"<string><![CDATA[a<b]]></string>", PlistObject::makeString("a<b")},
      {"<data>\n  AAEC\n  /w==\n</data>", PlistObject::makeData({0, 1, 2, 255})},
      {"<real>3</real>", PlistObject::makeReal(3.0)},
      {"<integer>-9223372036854775808</integer>", PlistObject::makeInteger(INT64_MIN)},
  };
  for (const Case& c : cases)
  {
    std::optional<PlistObject> tree = parse(c.text);
    ASSERT_TRUE(tree) << c.text;
    EXPECT_EQ(*tree, c.expected) << c.text;
  }
}

TEST(PropertyList, RefusesMalformedDocuments)
{
  // The integer limits are tested just outside the range: one below the smallest signed value, a
  // negative number whose magnitude only fits unsigned, and 2^64, one above the largest unsigned
  // value. A single base64 character holds six bits, too few for a byte. Other rows break the
  // structure: a key without a value, a text where a key belongs, two roots, or none.
  const char* const cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><string>a</string><string>b</string></dict></plist>",
      "<plist><dict><key>a</key><unknown/></dict></plist>",
      "<plist><integer>12x</integer></plist>",
      "<plist><integer></integer></plist>",
      "<plist><integer>-9223372036854775809</integer></plist>",
      "<plist><integer>-18446744073709551615</integer></plist>",
      "<plist><integer>18446744073709551616</integer></plist>",
      "<plist><real>one</real></plist>",
      "<plist><data>AA!B</data></plist>",
      "<plist><data>A</data></plist>",
      "<plist><date>yesterday</date></plist>",
      "<plist><string>a<b/></string></plist>",
      "<plist><true>x<b/></true></plist>",
      "<plist><string>a</string><string>b</string></plist>",
      "<plist></plist>",
      "<plist><dict><key>a</key><string>unclosed</dict></plist>",
  };
  for (const char* text : cases)
  {
    EXPECT_FALSE(parse(text)) << text;
  }
  // No bytes at all must be refused without touching the null pointer.
  EXPECT_FALSE(PropertyList::readFromData(nullptr, 0));
}

TEST(PropertyList, RefusesNestingBeyondItsDepthLimit)
{
  // The 400 arrays are properly closed, so nothing but the depth gives a reason to refuse them.
  std::string deep;
  for (int i = 0; i < 400; ++i)
  {
    deep += "<array>";
  }
  for (int i = 0; i < 400; ++i)
  {
    deep += "</array>";
  }
  EXPECT_FALSE(parse(deep));
}

TEST(PropertyList, ATreeHoldingNullCannotBeWrittenAndLeavesTheFileAlone)
{
  TempFolder folder;
  folder.writeFile("keep.plist", "old");
  // The null comes after a good element, so the failure happens when part of the text already
  // exists. None of it may reach the file.
  PlistObject tree = PlistObject::makeArray({PlistObject::makeInteger(1), PlistObject::makeNull()});
  EXPECT_FALSE(PropertyList::serialize(tree));
  EXPECT_FALSE(PropertyList::writeToFile(tree, folder.path("keep.plist")));
  EXPECT_EQ(folder.readFile("keep.plist"), "old");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.plist"});
}

TEST(PropertyList, MissingFileReadsAsNothing)
{
  TempFolder folder;
  EXPECT_FALSE(PropertyList::readFromFile(folder.path("absent.plist")));
  // A folder exists and can even be opened for reading on Linux, but it has no contents to parse,
  // so it must read as nothing too.
  EXPECT_FALSE(PropertyList::readFromFile(folder.path()));
}

std::string fixture(const std::string& name)
{
  // Binary mode keeps the bytes as they are, which the comparison with written output depends on.
  // The folder comes from a macro that the build has to define.
  std::ifstream in(std::string(TARVEL_FIXTURES_DIR) + "/plist/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // A file that cannot be opened is reported here, but the function goes on and returns an empty
  // text. That is why its callers assert that the text is not empty.
  EXPECT_TRUE(in.good() || in.eof()) << name;
  return text.str();
}

// The tree of tests/fixtures/plist/foreign.plist, which another implementation of the format wrote
// (see generate.py beside it).
PlistObject foreignTree()
{
  // Sixty bytes make 80 base64 characters, long enough for a writer to break them over several
  // lines.
  std::vector<std::uint8_t> blob;
  for (std::uint8_t i = 0; i < 60; ++i)
  {
    blob.push_back(i);
  }
  std::map<std::string, PlistObject> nested;
  nested["list"] = PlistObject::makeArray({PlistObject::makeInteger(1), PlistObject::makeString("two"),
                                           PlistObject::makeBoolean(false), PlistObject::makeArray()});
  nested["empty"] = PlistObject::makeDictionary();
  std::map<std::string, PlistObject> root;
  // Texts made only of blanks look just like the layout between elements, yet they must be kept
  // exactly.
  root["blank-space"] = PlistObject::makeString(" ");
  root["blank-tab"] = PlistObject::makeString("\t");
  root["blank-newline"] = PlistObject::makeString("\n");
  root["blank-mixed"] = PlistObject::makeString(" \t \n ");
  root["empty"] = PlistObject::makeString("");
  root["padded"] = PlistObject::makeString("  text  ");
  root["escapes"] = PlistObject::makeString("Tom & Jerry <3>");
  root["unicode"] = PlistObject::makeString("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");
  // The largest unsigned value, and 2^63 below it, do not fit a signed integer, so they need the
  // unsigned maker. The two after them are the ends of the signed range.
  root["largest-unsigned"] = PlistObject::makeUnsignedInteger(18446744073709551615ULL);
  root["above-signed"] = PlistObject::makeUnsignedInteger(9223372036854775808ULL);
  root["largest-signed"] = PlistObject::makeInteger(INT64_MAX);
  root["smallest-signed"] = PlistObject::makeInteger(INT64_MIN);
  root["real"] = PlistObject::makeReal(-0.25);
  root["whole-real"] = PlistObject::makeReal(100.0);
  root["flag"] = PlistObject::makeBoolean(true);
  root["blob"] = PlistObject::makeData(blob);
  root["stamp"] = PlistObject::makeDate("2024-02-29T12:30:00Z");
  root["nested"] = PlistObject::makeDictionary(nested);
  // Keys need the same care with blanks as values do.
  root[" "] = PlistObject::makeString("a key of one blank");
  return PlistObject::makeDictionary(root);
}

TEST(PropertyList, ReadsWhatAnotherImplementationWrote)
{
  const std::string text = fixture("foreign.plist");
  ASSERT_FALSE(text.empty());
  std::optional<PlistObject> tree = parse(text);
  ASSERT_TRUE(tree);
  const PlistObject expected = foreignTree();
  // Entry by entry first, so that a failure names the entry.
  for (const auto& [key, value] : expected.dictionaryValue())
  {
    const auto found = tree->dictionaryValue().find(key);
    // Has to stop the test when the key is missing, since the next line reads through the
    // iterator.
    ASSERT_NE(found, tree->dictionaryValue().end()) << "[" << key << "]";
    EXPECT_EQ(found->second, value) << "[" << key << "] " << found->second.stringValue() << " "
                                    << found->second.integerValue();
  }
  // The loop visits the expected keys only; this comparison also catches entries that should not
  // be there.
  EXPECT_EQ(*tree, expected);
  EXPECT_EQ(tree->dictionaryValue().at("largest-unsigned").unsignedIntegerValue(), 18446744073709551615ULL);

  // Written by us and read again, the same tree comes back: blanks and large integers included.
  TempFolder folder;
  ASSERT_TRUE(PropertyList::writeToFile(*tree, folder.path("again.plist")));
  std::optional<PlistObject> again = PropertyList::readFromFile(folder.path("again.plist"));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, expected);
  // Looks at the text itself, since a writer that treated the value as signed would print -1.
  EXPECT_NE(folder.readFile("again.plist").find("<integer>18446744073709551615</integer>"),
            std::string::npos);
}

TEST(PropertyList, WritesTheBytesAnotherImplementationWrites)
{
  // Describes the same content as the fixture written.plist, so a change to one needs a change to
  // the other. The order of the assignments has no effect, because the maps sort the keys.
  std::map<std::string, PlistObject> nested;
  nested["list"] = PlistObject::makeArray({PlistObject::makeInteger(1), PlistObject::makeString("two")});
  nested["empty-list"] = PlistObject::makeArray();
  nested["empty-dict"] = PlistObject::makeDictionary();
  std::map<std::string, PlistObject> root;
  root["blank-free"] = PlistObject::makeString("text");
  root["empty"] = PlistObject::makeString("");
  root["escapes"] = PlistObject::makeString("a&b<c>d\"e'f");
  root["unicode"] = PlistObject::makeString("caf\xc3\xa9");
  root["largest-unsigned"] = PlistObject::makeUnsignedInteger(18446744073709551615ULL);
  root["negative"] = PlistObject::makeInteger(-7);
  root["reals"] = PlistObject::makeArray({PlistObject::makeReal(1.5), PlistObject::makeReal(-0.25),
                                          PlistObject::makeReal(1e300), PlistObject::makeReal(0.1)});
  root["flags"] = PlistObject::makeArray({PlistObject::makeBoolean(true), PlistObject::makeBoolean(false)});
  root["stamp"] = PlistObject::makeDate("2024-02-29T12:30:00Z");
  root["nested"] = PlistObject::makeDictionary(nested);
  const PlistObject tree = PlistObject::makeDictionary(root);

  // The comparison is by bytes, so indentation, escaping, number format and the final line break
  // all have to agree with the other writer.
  const std::string expected = fixture("written.plist");
  ASSERT_FALSE(expected.empty());
  TempFolder folder;
  ASSERT_TRUE(PropertyList::writeToFile(tree, folder.path("out.plist")));
  EXPECT_EQ(folder.readFile("out.plist"), expected);
}

// Such a text would make a file that no reader takes: the write fails and the old file stays.
TEST(PropertyList, TextsThatXmlCannotCarryAreRefused)
{
  // The first text gives its length, because a literal alone would end at the NUL. C0 AF is a
  // slash spelled in two bytes instead of one, ED A0 80 is U+D800, EF BF BE is U+FFFE, and F4 90
  // 80 80 is U+110000, one past the end of Unicode.
  const struct
  {
    const char* name;
    std::string text;
  } cases[] = {
      {"NUL", std::string("a\0b", 3)},
      {"start of heading", "\x01"},
      {"escape", "colour \x1b[0m"},
      {"unit separator", "\x1f"},
      {"lone continuation byte", "\x80"},
      {"truncated sequence", "caf\xc3"},
      {"overlong slash", "\xc0\xaf"},
      {"surrogate", "\xed\xa0\x80"},
      {"not a character", "\xef\xbf\xbe"},
      {"beyond the last code point", "\xf4\x90\x80\x80"},
      {"byte that never starts a sequence", "\xff"},
  };
  TempFolder folder;
  folder.writeFile("keep.plist", canonicalDocument);
  for (const auto& item : cases)
  {
    SCOPED_TRACE(item.name);
    // The text is tried as a value, a key and a date, since a check in only one of these places
    // would let the others through. The objects themselves can be made; the refusal comes when
    // they are written.
    const PlistObject asString = PlistObject::makeArray({PlistObject::makeString(item.text)});
    const PlistObject asKey = PlistObject::makeDictionary({{item.text, PlistObject::makeBoolean(true)}});
    const PlistObject asDate = PlistObject::makeDate(item.text);
    for (const PlistObject* tree : {&asString, &asKey, &asDate})
    {
      EXPECT_FALSE(PropertyList::serialize(*tree));
      EXPECT_FALSE(PropertyList::writeToFile(*tree, folder.path("keep.plist")));
    }
  }
  // After 33 failed writes the file still has its first contents, and no temporary file lies
  // beside it.
  EXPECT_EQ(folder.readFile("keep.plist"), canonicalDocument);
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.plist"});

  // Tab, line feed, carriage return and the rest of Unicode are fine.
  const PlistObject fine = PlistObject::makeString("\t\n\r \x7f \xef\xbf\xbd \xf4\x8f\xbf\xbf");
  // U+FFFD and U+10FFFF, the last two characters, are the direct neighbours of two refused values,
  // so the limits are tested from both sides. The carriage return survives only if it is written
  // as a character reference.
  std::optional<std::string> written = PropertyList::serialize(fine);
  ASSERT_TRUE(written);
  EXPECT_EQ(parse(*written), fine);
}

} // namespace
} // namespace platform::foundation
