#include "platform/foundation/PropertyList.h"

#include "tests/platform/foundation/TempFolder.h"

#include <gtest/gtest.h>

namespace platform::foundation
{
namespace
{

using testing::TempFolder;

// A document in exactly the form the writer produces, holding every kind of object.
const char* const canonicalDocument = R"(<?xml version="1.0" encoding="UTF-8"?>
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

PlistObject canonicalTree()
{
  std::map<std::string, PlistObject> frame;
  frame["offset"] = PlistObject::makeString("{1,2}");
  frame["rotated"] = PlistObject::makeBoolean(false);
  std::map<std::string, PlistObject> root;
  root["blob"] = PlistObject::makeData({0, 1, 2, 255});
  root["empty-array"] = PlistObject::makeArray();
  root["empty-dict"] = PlistObject::makeDictionary();
  root["flag"] = PlistObject::makeBoolean(true);
  root["frames"] = PlistObject::makeArray(
      {PlistObject::makeString("a.png"), PlistObject::makeDictionary(frame), PlistObject::makeInteger(-7)});
  root["name"] = PlistObject::makeString("Tom & Jerry <3>");
  root["ratio"] = PlistObject::makeReal(1.5);
  root["stamp"] = PlistObject::makeDate("2024-02-29T12:30:00Z");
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
  ASSERT_TRUE(PropertyList::writeToFile(*tree, folder.path("out.plist")));
  EXPECT_EQ(folder.readFile("out.plist"), canonicalDocument);
}

TEST(PropertyList, TextsSurviveARoundTrip)
{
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
  PlistObject tree = PlistObject::makeArray({PlistObject::makeReal(0.1f, true), PlistObject::makeReal(0.1),
                                             PlistObject::makeReal(1e300), PlistObject::makeReal(-2.0)});
  std::optional<std::string> text = PropertyList::serialize(tree);
  ASSERT_TRUE(text);
  EXPECT_NE(text->find("<real>0.1</real>\n\t<real>0.1</real>\n\t<real>1e+300</real>\n\t<real>-2</real>"),
            std::string::npos)
      << *text;
  std::optional<PlistObject> back = parse(*text);
  ASSERT_TRUE(back);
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
  const char* const cases[] = {
      "",
      "not xml at all",
      "<plist><dict><key>a</key></dict></plist>",
      "<plist><dict><string>a</string><string>b</string></dict></plist>",
      "<plist><dict><key>a</key><unknown/></dict></plist>",
      "<plist><integer>12x</integer></plist>",
      "<plist><integer></integer></plist>",
      "<plist><integer>-9223372036854775809</integer></plist>",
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
  EXPECT_FALSE(PropertyList::readFromData(nullptr, 0));
}

TEST(PropertyList, RefusesNestingBeyondItsDepthLimit)
{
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
  EXPECT_FALSE(PropertyList::readFromFile(folder.path()));
}

} // namespace
} // namespace platform::foundation
