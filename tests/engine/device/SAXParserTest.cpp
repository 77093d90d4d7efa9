/*
 * Feeds documents to the SAX parser and compares the events its delegator receives, whether the
 * parse succeeded, and the scanner's error text. The helper parse() runs a document twice, through
 * SAXParser for the events and result and then through the scanner directly, whose exception holds
 * the message. Events sent before an error remain sent, so a failed parse can still leave a
 * record. The later tests cover files, shortened lengths and random damage.
 */
#include "engine/device/SAXParser.h"
#include "engine/device/FileUtilsApple.h"
#include "engine/device/XmlSaxScanner.h"

#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

#include <random>
#include <string>
#include <vector>

namespace engine
{
namespace
{

// Every event as one line: "start name a=1 b=2", "end name", "text [..]".
struct Recorder : SAXDelegator
{
  void onStartElement(void*, const char* name, const char** attributes) override
  {
    std::string line = std::string("start ") + name;
    // Names and values alternate and a null pointer ends the list, hence the step of two.
    for (const char** a = attributes; *a != nullptr; a += 2)
      line += std::string(" ") + a[0] + "=" + a[1];
    events.push_back(line);
  }
  void onEndElement(void*, const char* name) override { events.push_back(std::string("end ") + name); }
  void onText(void*, const char* text, std::size_t length) override
  {
    // The text is taken by its length, without relying on a NUL after it.
    events.push_back("text [" + std::string(text, length) + "]");
  }
  std::vector<std::string> events;
};

struct Outcome
{
  bool parsed;
  std::vector<std::string> events;
  // Stays empty when the second scan meets no error.
  std::string error;
};

Outcome parse(const std::string& document)
{
  Outcome outcome;
  Recorder recorder;
  SAXParser parser;
  EXPECT_TRUE(parser.prepare("UTF-8"));
  parser.assignDelegator(&recorder);
  outcome.parsed = parser.parseText(document.data(), document.size());
  outcome.events = recorder.events;
  // The scanner itself gives the error's text.
  std::vector<char> buffer(document.begin(), document.end());
  // The scan gets a writable copy of its own. The NUL lies beyond the length passed on, which
  // remains the document's.
  buffer.push_back('\0');
  XmlSaxHandler handler(&parser);
  xmlsax::xml_sax3_parser scanner(&handler);
  // The second scan reports through the same parser; without a delegator its events are not
  // recorded a second time.
  parser.assignDelegator(nullptr);
  try
  {
    scanner.parse(buffer.data(), document.size());
  }
  catch (const xmlsax::parse_error& error)
  {
    outcome.error = error.what();
  }
  return outcome;
}

using Events = std::vector<std::string>;

TEST(SAXParser, EventSequences)
{
  struct Case
  {
    const char* name;
    std::string document;
    Events events;
  };
  // In the references row &#x41; is 65, an A, and &#66; a B, while an unknown name stays as
  // written. In the decimal row 1 x 10 + 10 = 20, which is \x14. The code point 1F600 becomes four
  // bytes of UTF-8.
  const Case cases[] = {
      {"prolog, comment and doctype deliver nothing",
       "\xEF\xBB\xBF<?XML version=\"1.0\"?>\n<!-- note -->\n<!DOCTYPE map [ <!ELEMENT map (x)> ]>\n<map/>",
       {"start map", "end map"}},
      {"empty tag", "<a x='1' y=\"two\"/>", {"start a x=1 y=two", "end a"}},
      {"references", "<t>&lt;&#x41;&#66;&amp;&unknown;</t>", {"start t", "text [<AB&&unknown;]", "end t"}},
      {"indentation is no text; blanks inside text stay",
       "<a>\n  <b> x y </b>\n  <c/>\n</a>",
       {"start a", "start b", "text [ x y ]", "end b", "start c", "end c", "end a"}},
      {"a closing tag of another name closes the open element", "<a></b>", {"start a", "end a"}},
      {"CDATA is dropped", "<a><![CDATA[<not markup>]]></a>", {"start a", "end a"}},
      {"several top-level elements", "<a/><b/>", {"start a", "end a", "start b", "end b"}},
      {"processing instruction", "<a><?pi stuff?>t</a>", {"start a", "text [t]", "end a"}},
      {"attribute references", "<a v='&quot;&#x1F600;'/>", {"start a v=\"\xF0\x9F\x98\x80", "end a"}},
      {"decimal form reads a-f as digits: 1 x 10 + 10", "<a>&#1a;</a>", {"start a", "text [\x14]", "end a"}},
  };
  for (const Case& c : cases)
  {
    const Outcome outcome = parse(c.document);
    EXPECT_TRUE(outcome.parsed) << c.name << ": " << outcome.error;
    EXPECT_EQ(outcome.events, c.events) << c.name;
  }
}

TEST(SAXParser, ErrorsStopTheParseAfterTheEventsBeforeThem)
{
  struct Case
  {
    std::string document;
    const char* error;
    Events events;
  };
  // A start is sent only after the element's attributes have been read: a bad value in the first
  // tag leaves no event, but in "<a x='1' / >" the attributes are complete and the error comes
  // after the start. 0x110000 is one past the last Unicode code point.
  const Case cases[] = {
      {"<a x=1/>", "expected ' or \"", {}},
      {"<a><b x='1' y=2/></a>", "expected ' or \"", {"start a"}},
      {"<a>&#x110000;</a>", "invalid numeric character entity", {"start a"}},
      {"text", "expected <", {}},
      {"<a>text", "unexpected end of data", {"start a", "text [text]"}},
      {"<>", "expected element name", {}},
      {"<a x/>", "expected =", {}},
      {"<a x='1' / >", "expected >", {"start a x=1"}},
      {"<a></a x>", "expected >", {"start a"}},
      {"<a>&#65</a>", "expected ;", {"start a"}},
      {"<!-- open", "unexpected end of data", {}},
      {"<a v='open", "expected ' or \"", {}},
  };
  for (const Case& c : cases)
  {
    const Outcome outcome = parse(c.document);
    EXPECT_FALSE(outcome.parsed) << c.document;
    EXPECT_EQ(outcome.error, c.error) << c.document;
    EXPECT_EQ(outcome.events, c.events) << c.document;
  }
}

TEST(SAXParser, NoTextAndMissingFilesGiveFalse)
{
  SAXParser parser;
  // Either fault alone is enough: a null pointer with a length, or a valid pointer with a length
  // of zero.
  EXPECT_FALSE(parser.parseText(nullptr, 3));
  EXPECT_FALSE(parser.parseText("<a/>", 0));
  EXPECT_FALSE(parser.parseFile("/nonexistent/folder/map.tmx"));
}

TEST(SAXParser, FilesParseWithoutAnyNulOfTheirOwn)
{
  testsupport::TempFolder folder;
  testsupport::ScopedEnv bundle("BUNDLE_DIR", folder.path(""));
  // Any shared instance from before goes first, and the new one is installed with the bundle
  // folder already set.
  FileUtils::destroyShared();
  FileUtilsApple::installShared();
  auto write = [&](const char* name, const std::string& text)
  {
    // The stream is a temporary, so the file is flushed and closed before its path is returned to
    // the parser.
    std::ofstream(folder.path(name), std::ios::binary) << text;
    return folder.path(name);
  };
  Recorder recorder;
  SAXParser parser;
  parser.assignDelegator(&recorder);
  EXPECT_TRUE(parser.parseFile(write("whole.tmx", "<map w='2'><row>1,2</row></map>")));
  EXPECT_EQ(recorder.events, (Events{"start map w=2", "start row", "text [1,2]", "end row", "end map"}));
  // Cut inside a text, a value and a comment: each scan meets the end of the bytes.
  for (const char* cut : {"<map>1,2", "<map w='2", "<!-- a"})
    EXPECT_FALSE(parser.parseFile(write("cut.tmx", cut))) << cut;
  // The temporary folder ends with this test, so the shared instance set up for it is removed and
  // the maker cleared.
  FileUtils::destroyShared();
  FileUtils::assignSharedMaker(nullptr);
}

// A file's bytes have no NUL after them; the scan must stop at the end all the same.
TEST(SAXParser, ScansStopAtTheEndOfTheGivenLength)
{
  std::string document = "<a v='1'>text</a>";
  // Each proper prefix of the 17 characters is incomplete, so cuts 1 to 16 must all fail.
  for (std::size_t cut = 1; cut < document.size(); ++cut)
  {
    std::vector<char> buffer(document.begin(), document.begin() + static_cast<std::ptrdiff_t>(cut));
    // Placed at index cut, just outside the length given to the parser.
    buffer.push_back('\0');
    Recorder recorder;
    SAXParser parser;
    parser.assignDelegator(&recorder);
    EXPECT_FALSE(parser.parseInPlace(buffer.data(), cut)) << cut;
  }
}

TEST(SAXParser, CorruptedDocumentsNeverCrash)
{
  // The second and third samples are built from a count, which also keeps the NULs that a literal
  // would end at.
  const std::vector<std::string> samples = {
      "<?xml version='1.0'?><!DOCTYPE m [<!ENTITY x 'y'>]><map w='10' h=\"4\"><layer name='a&amp;b'>"
      "<data>1,2,&#x33;</data></layer><!-- c --><obj/></map>",
      std::string(3000, '<') + "a>",
      std::string(2000, '\0'),
  };
  std::string deep;
  for (int i = 0; i < 20000; ++i)
    deep += "<n>";
  Recorder recorder;
  SAXParser parser;
  parser.assignDelegator(&recorder);
  EXPECT_FALSE(parser.parseText(deep.data(), deep.size())) << "deep nesting ends in an error, not a crash";
  // The fixed seed gives the same mutations on each run, so a failure can be repeated.
  std::mt19937 random(5);
  for (const std::string& sample : samples)
  {
    // Short samples are cut at every length and long ones at every 37th: 82 parses for the 3002
    // characters of the second.
    for (std::size_t cut = 1; cut <= sample.size(); cut += sample.size() > 500 ? 37 : 1)
      parser.parseText(sample.data(), cut);
    // The result is not checked, because a changed byte may leave a document that still parses;
    // the test is that each call returns.
    for (int round = 0; round < 500; ++round)
    {
      std::string mutated = sample;
      const std::size_t at = random() % mutated.size();
      static const char pieces[] = {'<', '>',  '/', '&', '#', ';', '\'', '"',
                                    '=', '\0', '[', ']', '!', '?', 'x'};
      // The array holds single characters, so its size in bytes is the number of choices, the NUL
      // among them.
      mutated[at] = pieces[random() % sizeof pieces];
      recorder.events.clear();
      parser.parseText(mutated.data(), mutated.size());
    }
  }
}

} // namespace
} // namespace engine
