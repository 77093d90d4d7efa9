// The change-log window: the bundle's entries laid out as version titles and bulleted lines in its
// scroll view, scrolled by the wheel within its ends, and a broken file left as the window has it.
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "game/core/ChangeLog.h"
#include "game/wincontrollers/ChangeLogController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{

struct Placed
{
  std::string text;
  float x;
  float y;
  float height;
};

class ChangeLogWindowTest : public wincontrollerstest::GameWindowsRig
{
protected:
  // Every text of the scroll view's content, from the top down (then left to right).
  std::vector<Placed> texts()
  {
    auto* view = dynamic_cast<engine::ui::ScrollView*>(control("changelog", "mainScrollView"));
    EXPECT_NE(view, nullptr);
    std::vector<Placed> placed;
    if (view == nullptr)
    {
      return placed;
    }
    for (engine::Node* child : view->contentArea()->readChildren())
    {
      if (auto* text = dynamic_cast<engine::ui::Text*>(child))
      {
        placed.push_back({text->currentText(), text->readPositionX(), text->readPositionY(),
                          text->readContentExtent().height});
      }
    }
    std::sort(placed.begin(), placed.end(),
              [](const Placed& a, const Placed& b) { return a.y != b.y ? a.y > b.y : a.x < b.x; });
    return placed;
  }
  engine::ui::ScrollView* view()
  {
    return dynamic_cast<engine::ui::ScrollView*>(control("changelog", "mainScrollView"));
  }
  // Puts a change log of the test's own in front of the bundle's.
  void useChangeLog(const std::string& text)
  {
    own.writeFile("data/changelog.json", text);
    std::vector<std::string> folders = searchFolders();
    folders.insert(folders.begin(), own.path(""));
    engine::FileUtils::shared()->assignSearchDirectories(folders);
  }
  testsupport::TempFolder own{"changelog"};
};

TEST_F(ChangeLogWindowTest, TheWindowListsTheBundlesEntriesNewestFirstWithABulletPerLine)
{
  testsupport::LogLines log;
  open("changelog");
  ASSERT_NE(dynamic_cast<wincontrollers::ChangeLogController*>(windows->findController("changelog")),
            nullptr);
  const core::ChangeLog bundled = core::readChangeLog();
  ASSERT_GE(bundled.size(), 2u);
  std::vector<std::string> expected;
  for (const core::ChangeLogEntry& entry : bundled)
  {
    expected.push_back("v" + entry.version.toString());
    for (const std::string& line : entry.lines)
    {
      // A line's bullet stands on its line, left of the text.
      expected.push_back("\u2022");
      expected.push_back(line);
    }
  }
  std::vector<std::string> shown;
  for (const Placed& placed : texts())
  {
    shown.push_back(placed.text);
  }
  EXPECT_EQ(shown, expected);
  // The log is taller than the view: the content grew, and its first title is at its top.
  engine::ui::ScrollView* scroll = view();
  ASSERT_NE(scroll, nullptr);
  EXPECT_GT(scroll->contentAreaSize().height, scroll->readContentExtent().height);
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture("changelog");

  // The wheel scrolls within the ends: far down stops at the last line, far up at the first.
  const float d = scroll->contentAreaSize().height - scroll->readContentExtent().height;
  const engine::Vector2F middle = scroll->mapLocalToWorld(engine::Vector2F(100, 100));
  EXPECT_TRUE(windows->handleScroll(middle, engine::Vector2F(0, 100000)));
  EXPECT_EQ(scroll->contentAreaPosition().y, 0.0f);
  EXPECT_TRUE(windows->handleScroll(middle, engine::Vector2F(0, -100000)));
  EXPECT_EQ(scroll->contentAreaPosition().y, -d);
  frame();
  picture("changelog-scrolled");
}

TEST_F(ChangeLogWindowTest, TwoVersionsAreLaidOutByTheTitleHeightAndItsGap)
{
  useChangeLog(R"({"versions":[{"title":"v2.1.0","lines":["First line.","Second line."]},)"
               R"({"title":"v2.0.0","lines":[]}]})");
  open("changelog");
  const std::vector<Placed> placed = texts();
  ASSERT_EQ(placed.size(), 6u);
  // Title 1, bullet and line 1, bullet and line 2, title 2.
  EXPECT_EQ(placed[0].text, "v2.1.0");
  EXPECT_EQ(placed[2].text, "First line.");
  EXPECT_EQ(placed[4].text, "Second line.");
  EXPECT_EQ(placed[5].text, "v2.0.0");
  const int h = static_cast<int>(placed[0].height);
  const int gap = static_cast<int>(std::nearbyint(h * 0.2f));
  const int y0 = static_cast<int>(placed[0].y);
  EXPECT_EQ(static_cast<int>(placed[2].y), y0 - h - gap);
  EXPECT_EQ(placed[1].y, placed[2].y);
  const int line1Bottom = static_cast<int>(placed[2].y - placed[2].height);
  EXPECT_EQ(static_cast<int>(placed[4].y), line1Bottom - gap);
  const int line2Bottom = static_cast<int>(placed[4].y - placed[4].height);
  EXPECT_EQ(static_cast<int>(placed[5].y), line2Bottom - 2 * gap);
  // It fits in the view: the content area keeps its size and the template title its place.
  engine::ui::ScrollView* scroll = view();
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->contentAreaSize().height, scroll->readContentExtent().height);
  EXPECT_FALSE(
      windows->handleScroll(scroll->mapLocalToWorld(engine::Vector2F(100, 100)), engine::Vector2F(0, 50)));
  picture("changelog-two-versions");
}

TEST_F(ChangeLogWindowTest, AChangeLogThatIsNotValidLeavesTheWindowAsItsFileHasIt)
{
  useChangeLog(R"({"versions":[{"title":"v2.1.0","lines":["First line."])");
  testsupport::LogLines log;
  open("changelog");
  EXPECT_TRUE(log.warned("ChangeLog: Error parsing 'data/changelog.json'"));
  std::vector<std::string> shown;
  for (const Placed& placed : texts())
  {
    shown.push_back(placed.text);
  }
  EXPECT_EQ(shown, (std::vector<std::string>{"v1.0.0", "\u2022", "A change."}));
  picture("changelog-broken");
}

} // namespace
