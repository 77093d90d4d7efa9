// Letters the bundled font lacks, as the program shows them: a Korean name typed into the log-in window's
// name field is drawn as its letters, from a face of the machine that has them, and not as the boxes a
// character no face has is drawn as. Needs a display (scripts/test.sh starts Xvfb when none is set).
#include "tests/app/ProgramRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using namespace apptests;

// Layout points (x from the left, y from the bottom): the start menu's Online play, the log-in window's
// name field, and the part of the field where the first letters of a name stand.
constexpr float kLettersOnlineX = 662.0f;
constexpr float kLettersOnlineY = 260.0f;
constexpr float kLettersFieldX = 580.0f;
constexpr float kLettersFieldY = 440.0f;
constexpr float kLettersLeft = 426.0f;
constexpr float kLettersRight = 530.0f;
constexpr float kLettersTop = 460.0f;
constexpr float kLettersBottom = 420.0f;
// Right of where a three-letter Korean name and the caret end.
constexpr float kLettersNameEnd = 505.0f;

class TypedLetters : public ProgramTest
{
protected:
  // The pixels of the name field's first letters once the text is typed into it, from the start menu.
  std::vector<std::array<int, 4>> typedName(const std::string& label, const std::string& text)
  {
    run("typed-letters-" + label, "--frames 70" + tap(at.point(kLettersOnlineX, kLettersOnlineY), 20) +
                                      tap(at.point(kLettersFieldX, kLettersFieldY), 40) + type(text, 45));
    EXPECT_EQ(status, 0) << log;
    EXPECT_TRUE(read) << picture;
    std::vector<std::array<int, 4>> crop;
    if (!read)
      return crop;
    for (int y = at.y(kLettersTop); y < at.y(kLettersBottom); ++y)
      for (int x = at.x(kLettersLeft); x < at.x(kLettersRight); ++x)
        crop.push_back(shot.at(x, y));
    return crop;
  }

  const Placement at = Placement::inWindow(1024, 768);
};

TEST_F(TypedLetters, AKoreanNameTypedIntoTheLogInFieldIsDrawnAsItsLettersNotAsBoxes)
{
  const std::vector<std::array<int, 4>> korean = typedName("korean", "\uAE40\uCCA0\uC218");
  const std::vector<std::array<int, 4>> boxes = typedName("boxes", "\uE000\uE000\uE000");
  ASSERT_FALSE(korean.empty());
  ASSERT_EQ(korean.size(), boxes.size());
  // The name is drawn in the field's light ink, and not as the boxes.
  const auto inked = [](const std::vector<std::array<int, 4>>& pixels)
  {
    int count = 0;
    for (const auto& c : pixels)
      count += c[0] > 150 && c[1] > 150 && c[2] > 140 ? 1 : 0;
    return count;
  };
  EXPECT_GT(inked(korean), 80);
  EXPECT_GT(inked(boxes), 20);
  EXPECT_NE(korean, boxes);
  // Three letters, each a character typed: the name ends well before the crop's right part, where the
  // name's bytes taken one by one as letters would still be drawn.
  const int width = at.x(kLettersRight) - at.x(kLettersLeft);
  std::vector<std::array<int, 4>> rightPart;
  for (std::size_t i = 0; i < korean.size(); ++i)
    if (static_cast<int>(i % static_cast<std::size_t>(width)) >= at.x(kLettersNameEnd) - at.x(kLettersLeft))
      rightPart.push_back(korean[i]);
  EXPECT_EQ(inked(rightPart), 0);
}

} // namespace
