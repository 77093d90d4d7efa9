// The About window as the program shows it: the start menu's About opens it, its words (read from the
// picture by a text recogniser) name the program with the version of its bundle, say what it is and
// name the libraries it uses with their licences, and its Close leads back to the start menu as it was.
// Needs a display (scripts/test.sh starts Xvfb when none is set) and the text recogniser.
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

// Layout points (x from the left, y from the bottom) of what the check clicks, and points on the faces
// of those buttons clear of their captions.
constexpr LayoutPoint kStartAbout{662.0f, 500.0f};
constexpr LayoutPoint kStartAboutFace{560.0f, 500.0f};
constexpr LayoutPoint kAboutClose{512.0f, 174.0f};
constexpr LayoutPoint kAboutCloseFace{430.0f, 174.0f};

// The version the bundle gives the program, as the program reads it from Info.plist.
std::string bundleVersion()
{
  const std::string plist = readText(std::string(TARVEL_BUNDLE_DIR) + "/Info.plist");
  static const std::regex version(R"(<key>CFBundleShortVersionString</key>\s*<string>([^<]+)</string>)");
  std::smatch match;
  return std::regex_search(plist, match, version) ? match[1].str() : std::string();
}

using AboutWindow = ProgramTest;

TEST_F(AboutWindow, TheStartMenusAboutShowsTheProgramsOwnTextAndClosesBackToTheStartMenu)
{
  if (!haveTextRecogniser())
    GTEST_SKIP() << "no text recogniser: install tesseract-ocr (scripts/setup-deps.sh) to read the window";
  const std::string version = bundleVersion();
  ASSERT_FALSE(version.empty()) << "the bundle's Info.plist gives no version";

  const Placement at = Placement::inWindow(1024, 768);
  const auto tap = [&](LayoutPoint point, int frame) { return apptests::tap(at.point(point), frame); };
  const auto colour = [&](const Picture& taken, LayoutPoint point) { return at.colourAt(taken, point); };

  const std::vector<int> frames = {15, 35};
  runTakingSnapshots("about-window", "--frames 60" + tap(kStartAbout, 20) + tap(kAboutClose, 40), frames);
  ASSERT_EQ(status, 0) << log;
  ASSERT_TRUE(read) << picture;
  const Picture& startMenu = shots[15];
  const Picture& about = shots[35];

  // The window over the start menu, its Close the only button lit.
  EXPECT_TRUE(isButtonBlue(colour(startMenu, kStartAboutFace)));
  EXPECT_TRUE(isButtonBlue(colour(about, kAboutCloseFace)));
  EXPECT_FALSE(isButtonBlue(colour(about, kStartAboutFace)));

  // What it says, as a player reads it.
  const std::string words = recognisedText(snapshotPath("about-window", 35));
  struct Said
  {
    std::string what;
    std::string words;
  };
  const Said said[] = {
      {"the program's name and version", "Tarvel " + version},
      {"what it is", "turn-based wargame on a map of hexagons"},
      {"a library it uses", "SDL 2"},
      {"that library's licence", "zlib licence"},
  };
  for (const Said& s : said)
    EXPECT_NE(words.find(s.words), std::string::npos) << s.what << ": \"" << s.words << "\" in\n" << words;
  // Who commands the other sides: what the new-game window offers, and no second player at the same screen.
  EXPECT_NE(words.find("the computer or a player online"), std::string::npos) << words;
  EXPECT_EQ(words.find("same screen"), std::string::npos) << words;

  // Close: the start menu again, as it was before About opened.
  EXPECT_TRUE(isButtonBlue(colour(shot, kStartAboutFace)));
  EXPECT_FALSE(isButtonBlue(colour(shot, kAboutCloseFace)));
  EXPECT_EQ(changedPixels(startMenu, shot), 0);

  for (const std::string& line : warningLines(log))
    ADD_FAILURE() << line;
}

} // namespace
