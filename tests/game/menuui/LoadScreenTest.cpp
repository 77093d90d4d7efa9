// The loading screen on a running Director: sheets loaded over frames within each frame's 100 ms,
// the progress bar's measures and share, the bar shown only for loads longer than a second, and
// the completion run once. Time is the test's clock, in which each sheet takes a set time to load.
#include "game/menuui/LoadScreen.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/SpriteFrameCache.h"
#include "game/core/ResourceManager.h"
#include "game/scripting/CommandManager.h"
#include "tests/game/art/EffectArtRig.h"
#include "tests/game/menuui/WindowStage.h"
#include "tests/game/staticmodel/WorldTestSupport.h"
#include "tests/support/LogLines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace
{

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

class LoadScreenTest : public art::testing::EffectArtRig
{
protected:
  void SetUp() override
  {
    EffectArtRig::SetUp();
    attachView(1024.0f, 640.0f);
    director->runFrameWithStep(0.0f);
    for (int k = 0; k < kSheets; ++k)
    {
      writeSheet("sheet" + std::to_string(k) + ".plist", {"frame" + std::to_string(k) + ".png"});
      sheets.push_back("sheet" + std::to_string(k) + ".plist");
    }
    makeScreen();
  }
  // A new screen over a new resource manager, which pins each sheet only once in its life.
  void makeScreen()
  {
    screen.reset();
    resources.reset();
    for (const std::string& sheet : sheets)
      frameCache().unloadSheet(sheet);
    resources.emplace(commands, [](bool) {});
    screen.emplace(*layer, *mod, *resources);
    // Time passes only while sheets load.
    screen->assignClock([this] { return perSheet * loadedSheets(); });
  }
  void TearDown() override
  {
    screen.reset();
    resources.reset();
    EffectArtRig::TearDown();
  }

  int loadedSheets()
  {
    int loaded = 0;
    for (int k = 0; k < kSheets; ++k)
      loaded += frameCache().lookupFrameNamed("frame" + std::to_string(k) + ".png") != nullptr ? 1 : 0;
    return loaded;
  }
  void frame() { director->runFrameWithStep(1.0f / 60.0f); }
  // The bar's two nodes: the outline, then the filled part (the newest pair when screens were
  // remade).
  std::vector<engine::DrawNode*> barNodes() const
  {
    std::vector<engine::DrawNode*> nodes;
    for (engine::Node* child : layer->readChildren())
      if (auto* node = dynamic_cast<engine::DrawNode*>(child))
        nodes.push_back(node);
    if (nodes.size() > 2)
      nodes.erase(nodes.begin(), nodes.end() - 2);
    return nodes;
  }
  bool barShown() const
  {
    const auto nodes = barNodes();
    return nodes.size() == 2 && nodes[0]->readVisibility() && nodes[1]->readVisibility();
  }
  // The horizontal and vertical extent of what a bar node holds.
  static std::array<float, 4> extent(const engine::DrawNode& node)
  {
    std::array<float, 4> box{1e9f, -1e9f, 1e9f, -1e9f};
    for (std::int32_t i = 0; i < node.readTriangleCount(); ++i)
    {
      const engine::Vector2F& p = node.readTriangleVertices()[i].position;
      box = {std::min(box[0], p.x), std::max(box[1], p.x), std::min(box[2], p.y), std::max(box[3], p.y)};
    }
    return box;
  }

  static constexpr int kSheets = 10;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  std::optional<core::ResourceManager> resources;
  std::optional<menuui::LoadScreen> screen;
  std::vector<std::string> sheets;
  nanoseconds perSheet{milliseconds(30)};
  int completions = 0;
};

TEST_F(LoadScreenTest, SheetsLoadWithinEachFramesBudgetAndTheCompletionRunsOnce)
{
  screen->startLoading(sheets, [this] { ++completions; });
  const auto nodes = barNodes();
  ASSERT_EQ(nodes.size(), 2u);
  EXPECT_FALSE(nodes[0]->readVisibility());
  EXPECT_FALSE(nodes[1]->readVisibility());

  frame();
  EXPECT_EQ(loadedSheets(), 0) << "the first frame only draws";
  frame();
  EXPECT_EQ(loadedSheets(), 4) << "the fourth sheet ends past 100 ms";
  // A visible width of 1024: the bar fills 108 to 916 across and 11 to 14 up; 40 % is done.
  const auto filled = extent(*nodes[1]);
  EXPECT_EQ(filled[0], 108.0f);
  EXPECT_EQ(filled[1], 108.0f + 323.0f);
  EXPECT_EQ(filled[2], 11.0f);
  EXPECT_EQ(filled[3], 14.0f);
  frame();
  EXPECT_EQ(loadedSheets(), 8);
  frame();
  EXPECT_EQ(loadedSheets(), 10);
  EXPECT_EQ(extent(*nodes[1])[1], 916.0f) << "the last loading frame draws the full bar";
  EXPECT_EQ(completions, 0);
  frame();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(nodes[1]->readTriangleCount(), 0) << "the bar is cleared";
  frame();
  frame();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(barShown()) << "300 ms of loading never show the bar";
}

TEST_F(LoadScreenTest, OnlyALoadOfMoreThanASecondShowsTheBar)
{
  struct Case
  {
    int perSheetMs;
    int shownFromLoadingFrame; // 0: never
  };
  // 90 ms a sheet: two a frame, 900 ms in all. 150 ms a sheet: one a frame; 1050 ms after the
  // seventh.
  for (const Case& c : {Case{90, 0}, Case{150, 7}})
  {
    SCOPED_TRACE(c.perSheetMs);
    makeScreen();
    perSheet = milliseconds(c.perSheetMs);
    screen->startLoading(sheets, [this] { ++completions; });
    frame();
    int loadingFrame = 0;
    int shownFrom = 0;
    while (loadedSheets() < kSheets && loadingFrame < 20)
    {
      frame();
      ++loadingFrame;
      if (barShown() && shownFrom == 0)
        shownFrom = loadingFrame;
    }
    EXPECT_EQ(shownFrom, c.shownFromLoadingFrame);
  }
}

TEST_F(LoadScreenTest, AnEmptyListCompletesInTheFirstFrameAndACompletionMayStartTheNextLoad)
{
  screen->startLoading({},
                       [this]
                       {
                         ++completions;
                         screen->startLoading({sheets[0]}, [this] { completions += 10; });
                       });
  frame();
  EXPECT_EQ(completions, 1);
  frame();
  frame();
  EXPECT_EQ(loadedSheets(), 1);
  frame();
  EXPECT_EQ(completions, 11) << "the completion the first one stored runs too";
}

// The bar as the player sees it, on the GL device at a width of 1024: its outline, and the share of
// three sheets done after two loading frames of 600 ms each.
class LoadScreenPictureTest : public menuuitest::WindowStage
{
protected:
  LoadScreenPictureTest()
  {
    stageWidth = 1024;
    stageHeight = 64;
  }
};

TEST_F(LoadScreenPictureTest, TheBarShowsItsOutlineAndTheShareDone)
{
  staticmodel::testing::MapMod map;
  scripting::QueryManager queries;
  scripting::CommandManager commands{queries};
  core::ResourceManager resources(commands, [](bool) {});
  engine::Node* parent = engine::Node::make();
  scene->attachChild(parent);
  menuui::LoadScreen screen(*parent, map.mod(), resources);
  // Every look at the clock finds 600 ms more gone: each frame loads one sheet, and the bar shows
  // from the first loading frame.
  int reads = 0;
  screen.assignClock([&reads] { return nanoseconds(milliseconds(600) * reads++); });
  // Sheets that cannot be loaded are the resource manager's to report; the screen goes on.
  testsupport::LogLines log;
  screen.startLoading({"missing-a.plist", "missing-b.plist", "missing-c.plist"}, [] {});
  for (int i = 0; i < 3; ++i)
    frame();
  const testsupport::Frame picture = drawAt(*parent, 0.0f, 0.0f, engine::Color4F(0, 0, 0, 1));
  testsupport::writePicture("load_screen_bar", picture.pixels, picture.width, picture.height);
  const auto brightness = [&picture](int x, int y)
  {
    const unsigned char* p = picture.at(x, picture.height - 1 - y);
    return std::max({int(p[0]), int(p[1]), int(p[2])});
  };
  EXPECT_GT(brightness(300, 12), 100) << "two thirds are filled: 108 to 647";
  EXPECT_GT(brightness(640, 12), 100);
  EXPECT_LT(brightness(660, 12), 10) << "the rest of the bar is empty";
  EXPECT_LT(brightness(60, 12), 10) << "left of the outline";
  int outline = 0;
  for (int x = 100; x <= 104; ++x)
    outline = std::max(outline, brightness(x, 12));
  EXPECT_GT(outline, 60) << "the outline's left edge";
  screen.update(0.0f);
  screen.update(0.0f);
  parent->detachFromParent();
}

TEST(LoadScreenWithoutAScene, CompletesAtOnce)
{
  menuui::LoadScreen headless;
  int completions = 0;
  headless.startLoading({"a.plist"}, [&completions] { ++completions; });
  EXPECT_EQ(completions, 1);
}

} // namespace
