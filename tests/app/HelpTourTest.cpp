// The player's help as the program shows it: the start menu's Help opens the manual, whose buttons lead
// to the how-to pages (whose Next greys on the last page) and the weapons chart; each closes back to the
// manual, and the manual back to the start menu. Reached by clicks alone, with nothing refused or warned
// about. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{

using namespace apptests;

// Layout points (x from the left, y from the bottom) of what the tour clicks.
constexpr LayoutPoint kStartHelp{662.0f, 560.0f};
constexpr LayoutPoint kManualHowTo{272.0f, 60.0f};
constexpr LayoutPoint kManualClose{512.0f, 60.0f};
constexpr LayoutPoint kManualChart{752.0f, 60.0f};
constexpr LayoutPoint kHowToNext{724.0f, 150.0f};
constexpr LayoutPoint kHowToClose{512.0f, 150.0f};
constexpr LayoutPoint kChartClose{512.0f, 60.0f};
// Points on the faces of those buttons, clear of their captions.
constexpr LayoutPoint kStartHelpFace{550.0f, 560.0f};
constexpr LayoutPoint kManualHowToFace{185.0f, 60.0f};
constexpr LayoutPoint kManualChartFace{665.0f, 60.0f};
constexpr LayoutPoint kHowToNextFace{660.0f, 150.0f};
constexpr LayoutPoint kChartCloseFace{425.0f, 60.0f};
// The how-to page's title, which turning the page changes.
constexpr LayoutPoint kHowToPageTopLeft{360.0f, 540.0f};
constexpr LayoutPoint kHowToPageBottomRight{664.0f, 420.0f};

using HelpTour = ProgramTest;

TEST_F(HelpTour, TheStartMenusHelpLeadsToTheManualTheHowToPagesAndTheWeaponsChartAndBack)
{
  const Placement at = Placement::inWindow(1024, 768);
  const auto tap = [&](LayoutPoint point, int frame) { return apptests::tap(at.point(point), frame); };
  const auto colour = [&](const Picture& taken, LayoutPoint point) { return at.colourAt(taken, point); };

  const std::vector<int> frames = {35, 55, 80, 88, 100, 125, 145};
  runTakingSnapshots("help-tour",
                     "--frames 170" + tap(kStartHelp, 20) + tap(kManualHowTo, 40) + tap(kHowToNext, 60) +
                         tap(kHowToNext, 66) + tap(kHowToClose, 90) + tap(kManualChart, 110) +
                         tap(kChartClose, 130) + tap(kManualClose, 150),
                     frames);
  ASSERT_EQ(status, 0) << log;
  ASSERT_EQ(shots.size(), frames.size());
  ASSERT_TRUE(read) << picture;

  // Help opens the manual, with its two buttons beside Close.
  const Picture& manual = shots[35];
  EXPECT_TRUE(isButtonBlue(colour(manual, kManualHowToFace)));
  EXPECT_TRUE(isButtonBlue(colour(manual, kManualChartFace)));
  EXPECT_FALSE(isButtonBlue(colour(manual, kHowToNextFace)));
  // How to play opens the pages above the manual, which the shade dims; Next turns to another page.
  EXPECT_TRUE(isButtonBlue(colour(shots[55], kHowToNextFace)));
  EXPECT_FALSE(isButtonBlue(colour(shots[55], kManualHowToFace)));
  EXPECT_GT(changedPixels(shots[55], shots[80], at.x(kHowToPageTopLeft.x), at.y(kHowToPageTopLeft.y),
                          at.x(kHowToPageBottomRight.x), at.y(kHowToPageBottomRight.y)),
            50);
  // Next again turns to the last page, where Next has no page to turn to and is greyed.
  EXPECT_TRUE(isButtonGrey(colour(shots[88], kHowToNextFace)));
  EXPECT_FALSE(isButtonBlue(colour(shots[88], kHowToNextFace)));
  // Its Close comes back to the manual as it was.
  EXPECT_EQ(changedPixels(manual, shots[100], 0, 0, manual.width, manual.height), 0);
  // The weapons chart has its own Close where the manual's is, and no how-to button.
  EXPECT_TRUE(isButtonBlue(colour(shots[125], kChartCloseFace)));
  EXPECT_FALSE(isButtonBlue(colour(shots[125], kManualHowToFace)));
  EXPECT_GT(changedPixels(manual, shots[125], 0, 0, manual.width, manual.height), 10000);
  // Closing the chart comes back to the manual, and closing the manual to the start menu.
  EXPECT_EQ(changedPixels(manual, shots[145], 0, 0, manual.width, manual.height), 0);
  EXPECT_TRUE(isButtonBlue(colour(shot, kStartHelpFace)));
  EXPECT_FALSE(isButtonBlue(colour(shot, kManualHowToFace)));

  for (const std::string& line : warningLines(log))
    ADD_FAILURE() << line;
}

} // namespace
