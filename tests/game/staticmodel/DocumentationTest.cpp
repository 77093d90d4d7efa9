// The manual's reader: the tree it builds from the file, the elements it skips, the files it refuses
// whole, and damaged copies of a good file.
#include "game/staticmodel/Documentation.h"

#include "tests/game/staticmodel/ListsTestSupport.h"
#include "tests/support/SeededDamage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace staticmodel
{
namespace
{

using testing::LogCapture;
using testing::TempBundle;

// The path is relative to the bundle folder. TempBundle makes one temporary folder both the bundle
// and the search directory, so a text written under this name is what the Documentation
// constructor reads. The refusal warnings quote the same path.
const char* const file = "data/documentation/documentation.json";

// The tree as text, one entry a line, so a whole manual compares at once.
std::vector<std::string> flat(const Documentation& documentation)
{
  // The title entry is written even when the title is empty, so a manual that took nothing from
  // its file flattens to exactly one entry, "title:".
  std::vector<std::string> out{"title:" + documentation.title()};
  for (std::size_t s = 0; s < documentation.sectionCount(); ++s)
  {
    const DocumentationSection* section = documentation.section(s);
    out.push_back("section:" + section->title);
    for (const DocumentationLine& line : section->lines)
    {
      // The bar keeps the two texts apart, so a line with an empty header still shows as
      // "line:|Then a hex." and cannot pass for one without a paragraph.
      out.push_back("line:" + line.header + "|" + line.paragraph);
    }
  }
  return out;
}

// In a raw string the \n stays a backslash and a letter, so the JSON parser is what turns it into
// the line break the first test expects. The section with an empty list of lines is there because
// it must be kept, not dropped.
const char* const goodManual = R"({"documentation": {"title": "Manual", "sections": [
  {"title": "Moving", "lines": [{"header": "Orders", "paragraph": "Tap a unit."},
                                {"header": "", "paragraph": "Then a hex.\nDone."}]},
  {"title": "Empty", "lines": []}]}})";

TEST(DocumentationTest, ReadsTitleSectionsAndLinesInFileOrder)
{
  TempBundle bundle;
  bundle.write(file, goodManual);
  const Documentation documentation;
  EXPECT_EQ(flat(documentation),
            (std::vector<std::string>{"title:Manual", "section:Moving", "line:Orders|Tap a unit.",
                                      "line:|Then a hex.\nDone.", "section:Empty"}));
  // The index one past the last section gives null, so a caller can probe an index without
  // checking the count first.
  EXPECT_EQ(documentation.section(documentation.sectionCount()), nullptr);
}

TEST(DocumentationTest, SkipsIncompleteElementsAndKeepsTheOrderOfTheRest)
{
  struct Case
  {
    const char* text;
    std::vector<std::string> expected;
  };
  // The first two cases lose only the title: an absent "documentation" object and a title that is
  // a number both leave it empty. Unknown keys such as "extra" do not cost a line its place.
  const Case cases[] = {
      {R"({"other": 1})", {"title:"}},
      {R"({"documentation": {"title": 7, "sections": []}})", {"title:"}},
      // A section without a title or with lines that are not a list is dropped.
      {R"({"documentation": {"sections": [{"lines": []}, {"title": "A", "lines": {}}, {"title": "B", "lines": []}]}})",
       {"title:", "section:B"}},
      // A line without a paragraph is dropped; the lines after it keep their order.
      {R"({"documentation": {"sections": [{"title": "S", "lines": [{"header": "1", "paragraph": "a"},
          {"header": "2"}, {"header": "3", "paragraph": "c", "extra": true}]}]}})",
       {"title:", "section:S", "line:1|a", "line:3|c"}},
  };
  for (const Case& c : cases)
  {
    TempBundle bundle;
    bundle.write(file, c.text);
    LogCapture log;
    EXPECT_EQ(flat(Documentation()), c.expected) << c.text;
    // Leaving out an incomplete element is silent. Only the faults in the next test are worth a
    // warning.
    EXPECT_TRUE(log.warnings().empty()) << c.text;
  }
}

TEST(DocumentationTest, AFileOfTheWrongShapeIsRefusedWholeWithAWarning)
{
  struct Case
  {
    const char* text;
    const char* warning;
  };
  // Here a container or an element has the wrong JSON type, which condemns the whole file, while a
  // missing key only drops its element. Positions in the messages count from zero: the 3 that
  // follows section "A" is "section 1".
  const Case cases[] = {
      {R"({"documentation": []})", "\"documentation\" is not an object"},
      {R"({"documentation": {"title": "T", "sections": {}}})", "\"sections\" is not an array"},
      {R"({"documentation": {"title": "T", "sections": [{"title": "A", "lines": []}, 3]}})",
       "section 1 is not an object"},
      {R"({"documentation": {"title": "T", "sections": [{"title": "A", "lines": [[]]}]}})",
       "line 0 of section 0 is not an object"},
      {R"({"documentation": {"title": "T", "sections": [{"title": "A", "lines": [{"header": 1, "paragraph": "p"}]}]}})",
       "line 0 of section 0 has a header or paragraph that is not a string"},
  };
  for (const Case& c : cases)
  {
    TempBundle bundle;
    bundle.write(file, c.text);
    LogCapture log;
    const Documentation documentation;
    // Four of the five files hold the good title "T", and one a good section before the bad one,
    // yet nothing of them may remain.
    EXPECT_EQ(flat(documentation), std::vector<std::string>{"title:"}) << c.text;
    EXPECT_EQ(log.warnings(), std::vector<std::string>{std::string("Documentation: '") + file +
                                                       "' is not valid documentation: " + c.warning});
  }
  // Both objects are left open, so this text already fails in the JSON parser, before its shape is
  // looked at, and the warning has another beginning.
  TempBundle bundle;
  bundle.write(file, R"({"documentation": {"title": "T")");
  LogCapture log;
  EXPECT_EQ(Documentation().sectionCount(), 0u);
  ASSERT_EQ(log.warnings().size(), 1u);
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. The
  // parser's own wording after the prefix is left free.
  EXPECT_EQ(log.warnings()[0].rfind("Documentation: Error parsing", 0), 0u) << log.warnings()[0];
}

TEST(DocumentationTest, CutAndDamagedFilesGiveAUsableManual)
{
  const std::string good = goodManual;
  TempBundle bundle;
  testsupport::SeededDamage damage(77);
  std::vector<std::string> inputs;
  // The cuts run from the empty file to the text without its last character. The whole text is not
  // among them.
  for (std::size_t length = 0; length < good.size(); ++length)
  {
    inputs.push_back(good.substr(0, length));
  }
  for (int i = 0; i < 1500; ++i)
  {
    inputs.push_back(damage.mutate(good));
  }
  for (const std::string& input : inputs)
  {
    // Each round overwrites the same file, so the manual has to be constructed after this write to
    // see the new input.
    bundle.write(file, input);
    LogCapture log;
    const Documentation documentation;
    // Whatever was taken is whole: every section reachable, every line with both texts.
    for (std::size_t s = 0; s < documentation.sectionCount(); ++s)
    {
      ASSERT_NE(documentation.section(s), nullptr);
    }
    // The good manual has two sections, and damage to it must not make the reader report more.
    EXPECT_LE(documentation.sectionCount(), 2u);
  }
}

} // namespace
} // namespace staticmodel
