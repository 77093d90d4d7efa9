// The reference windows as a player meets them: the manual, whose links scroll its content to their
// section; the how-to pages, turned by their buttons; and the weapons chart, which lists every ranged
// weapon of the bundled mod with its effect at each range. Clicks, wheel turns and touches arrive
// through the platform layer's scripted input.
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/text/Label.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/ScrollViewBar.h"
#include "engine/widgets/Text.h"
#include "game/core/LogHistory.h"
#include "game/wincontrollers/AboutController.h"
#include "game/wincontrollers/DocumentationController.h"
#include "game/wincontrollers/HowToController.h"
#include "game/wincontrollers/ScenarioBriefingController.h"
#include "game/wincontrollers/WeaponsChartController.h"
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"
#include "tests/support/LogLines.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace
{

class ReferenceWindowsTest : public wincontrollerstest::GameWindowsRig
{
protected:
  void SetUp() override
  {
    GameWindowsRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
    {
      return;
    }
    // The wheel reaches the windows as the battle screen's input layer hands it on: the cursor
    // turned to y up, the host's notches, and those times a sensitivity for what scrolls by distance.
    wheel = engine::EventListenerMouse::make();
    wheel->onScroll = [this](engine::EventMouse* event)
    {
      const engine::Vector2F delta(event->scrollX * kSensitivity, event->scrollY * kSensitivity);
      consumed.push_back(windows->handleWheel(engine::Vector2F(event->cursor.x, kHeight - event->cursor.y),
                                              event->scrollY, delta));
    };
    director->readEventDispatcher()->addListenerWithPriority(wheel, 1);
  }
  void TearDown() override
  {
    if (wheel != nullptr)
    {
      director->readEventDispatcher()->dropListener(wheel);
    }
    GameWindowsRig::TearDown();
  }

  void turnWheel(float x, float y, float notches)
  {
    platform::uikit::pushScriptedWheel({x, kHeight - y, 0.0f, notches});
    frame();
  }
  void frames(int count)
  {
    for (int i = 0; i < count; ++i)
    {
      frame();
    }
  }
  // Puts a bundle file of the test's own in front of the bundle's.
  void useFile(const std::string& name, const std::string& text)
  {
    own.writeFile(name, text);
    std::vector<std::string> folders = searchFolders();
    folders.insert(folders.begin(), own.path(""));
    engine::FileUtils::shared()->assignSearchDirectories(folders);
  }
  template <typename T> T* find(const std::string& window, const std::string& name)
  {
    return dynamic_cast<T*>(control(window, name));
  }
  // World y of the top edge of a node.
  static float topOf(engine::Node* node)
  {
    return node->mapLocalToWorld(engine::Vector2F(0, node->readContentExtent().height)).y;
  }

  static constexpr float kSensitivity = 4.0f;
  // The chart lists the weapon files of the bundle folder.
  z2d::utils::testing::ScopedEnv bundleVariable{"BUNDLE_DIR", std::string(TARVEL_BUNDLE_DIR) + "/"};
  engine::EventListenerMouse* wheel = nullptr;
  std::vector<bool> consumed;
  testsupport::TempFolder own{"reference-windows"};
};

TEST_F(ReferenceWindowsTest, TheManualHasAPanelPerLineAndALinkPerSectionAndALinkClickScrollsToItsSection)
{
  testsupport::LogLines log;
  open("documentation");
  ASSERT_NE(dynamic_cast<wincontrollers::DocumentationController*>(windows->findController("documentation")),
            nullptr);
  EXPECT_EQ(textOf("documentation", "titleLabel"), "Manual");
  auto* content = find<engine::ui::ListView>("documentation", "listContent");
  auto* links = find<engine::ui::ListView>("documentation", "listLinks");
  ASSERT_NE(content, nullptr);
  ASSERT_NE(links, nullptr);

  // The bundled manual: sections of 3, 3, 2 and 1 lines.
  const std::vector<std::string> sections{"Playing a turn", "Combat", "Winning", "Armies"};
  const std::vector<int> firstLines{0, 3, 6, 8};
  ASSERT_EQ(content->allItems().size(), 9u);
  ASSERT_EQ(links->allItems().size(), sections.size());
  for (std::size_t k = 0; k < sections.size(); ++k)
  {
    engine::ui::Widget* link = links->itemAt(static_cast<std::int64_t>(k));
    EXPECT_EQ(link->readName(), "panelLink" + std::to_string(k));
    auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(link, "txt"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->currentText(), sections[k]);
    engine::ui::Widget* panel = content->itemAt(firstLines[k]);
    EXPECT_EQ(panel->readTag(), 7000 + static_cast<int>(k));
    auto* title = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(panel, "txtSectionTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->currentText(), sections[k]);
    EXPECT_TRUE(title->readVisibility());
  }
  // A later line of a section hides its section title and shows its own header and paragraph.
  engine::ui::Widget* second = content->itemAt(1);
  EXPECT_EQ(second->readName(), "panelSection1");
  EXPECT_FALSE(menuui::findTextByName(second, "txtSectionTitle")->readVisibility());
  auto* header = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(second, "txtTitle"));
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->currentText(), "Moving");
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture("documentation");

  // A touch that begins on the third link and is cancelled does not scroll.
  const engine::Vector2F before = content->contentAreaPosition();
  engine::ui::Widget* third = links->itemAt(2);
  const engine::Vector2F middle = third->mapLocalToWorld(
      engine::Vector2F(third->readContentExtent().width / 2, third->readContentExtent().height / 2));
  frame();
  frame();
  platform::uikit::pushScriptedTouch({1, middle.x, kHeight - middle.y, platform::uikit::TouchPhase::Began});
  frame();
  platform::uikit::pushScriptedTouch(
      {1, middle.x, kHeight - middle.y, platform::uikit::TouchPhase::Cancelled});
  frames(90);
  EXPECT_EQ(content->contentAreaPosition().y, before.y);

  // A click on the second link brings its section's first panel to the top of the content list.
  tapControl("documentation", "panelLink1");
  frames(90);
  EXPECT_NEAR(topOf(content->itemAt(3)), topOf(content), 1.0f);
  picture("documentation-combat");

  // The last section cannot come to the top: the list stops at its end, with its panel in view.
  tapControl("documentation", "panelLink3");
  frames(90);
  engine::ui::Widget* last = content->itemAt(8);
  EXPECT_NEAR(last->mapLocalToWorld(engine::Vector2F(0, 0)).y,
              content->mapLocalToWorld(engine::Vector2F(0, 0)).y, 1.0f);
  picture("documentation-armies");

  // The wheel scrolls the content back to its top and stops there.
  const engine::Vector2F over = content->mapLocalToWorld(engine::Vector2F(100, 100));
  for (int i = 0; i < 40; ++i)
  {
    turnWheel(over.x, over.y, 20.0f);
  }
  ASSERT_FALSE(consumed.empty());
  EXPECT_TRUE(consumed.back());
  EXPECT_NEAR(topOf(content->itemAt(0)), topOf(content), 1.0f);
}

// The manual as a reader meets it: a wheel notch moves its text three lines (not a few points), its
// bar shows where the view stands, and the topic clicked last is the one marked in the list.
TEST_F(ReferenceWindowsTest, AWheelNotchMovesTheManualSomeLinesAndTheClickedTopicIsTheMarkedOne)
{
  open("documentation");
  auto* content = find<engine::ui::ListView>("documentation", "listContent");
  auto* links = find<engine::ui::ListView>("documentation", "listLinks");
  auto* paragraph = find<engine::ui::Text>("documentation", "txtContent");
  ASSERT_NE(content, nullptr);
  ASSERT_NE(links, nullptr);
  ASSERT_NE(paragraph, nullptr);
  ASSERT_NE(paragraph->readLabel(), nullptr);
  const float line = paragraph->readLabel()->readLineHeight();
  ASSERT_GT(line, 10.0f);
  ASSERT_NE(content->verticalBar(), nullptr);
  EXPECT_TRUE(content->verticalBar()->readVisibility()) << "the manual is longer than its view";
  const float barAtTop = content->verticalBar()->readPositionY();

  // Toward the reader, over the content: three lines a notch, the bar going down with the view.
  const engine::Vector2F over = content->mapLocalToWorld(engine::Vector2F(100, 100));
  const float top = content->contentAreaPosition().y;
  turnWheel(over.x, over.y, -1.0f);
  ASSERT_FALSE(consumed.empty());
  EXPECT_TRUE(consumed.back());
  EXPECT_NEAR(content->contentAreaPosition().y - top, 3.0f * line, 0.5f);
  EXPECT_LT(content->verticalBar()->readPositionY(), barAtTop);
  turnWheel(over.x, over.y, -2.0f);
  EXPECT_NEAR(content->contentAreaPosition().y - top, 9.0f * line, 0.5f);
  picture("documentation-wheel");
  // Back away from the reader to the top, and no farther.
  turnWheel(over.x, over.y, 5.0f);
  EXPECT_FLOAT_EQ(content->contentAreaPosition().y, top);

  // The first topic is marked as the manual opens; a click marks the one clicked, and only it.
  const auto marked = [&]
  {
    std::vector<std::size_t> found;
    for (std::size_t k = 0; k < links->allItems().size(); ++k)
    {
      auto* link = dynamic_cast<engine::ui::Layout*>(links->allItems()[k]);
      if (link != nullptr && link->backdropOpacity() > 200)
      {
        found.push_back(k);
      }
    }
    return found;
  };
  EXPECT_EQ(marked(), std::vector<std::size_t>{0});
  // Every topic's name in the one colour: none stands out but the marked one.
  for (engine::ui::Widget* link : links->allItems())
  {
    auto* name = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(link, "txt"));
    ASSERT_NE(name, nullptr);
    ASSERT_NE(name->readLabel(), nullptr);
    const engine::ByteRGBA colour = name->readLabel()->readTextColour();
    const engine::ByteRGBA first =
        dynamic_cast<engine::ui::Text*>(menuui::findTextByName(links->itemAt(0), "txt"))
            ->readLabel()
            ->readTextColour();
    EXPECT_TRUE(colour.r == first.r && colour.g == first.g && colour.b == first.b) << link->readName();
  }
  for (const std::size_t k : {std::size_t{1}, std::size_t{3}, std::size_t{0}})
  {
    tapControl("documentation", "panelLink" + std::to_string(k));
    frames(10);
    EXPECT_EQ(marked(), std::vector<std::size_t>{k}) << "after a click on topic " << k;
  }
  tapControl("documentation", "panelLink2");
  frames(90);
  EXPECT_EQ(marked(), std::vector<std::size_t>{2});
  picture("documentation-third-topic-marked");
}

// A text or list window longer than its view, as the player scrolls it: the view that scrolls and the
// height of its line (a list's row).
struct Scrolled
{
  engine::ui::ScrollView* view = nullptr;
  float line = 0.0f;
};

float lineOf(engine::ui::Text* text)
{
  return text != nullptr && text->readLabel() != nullptr ? text->readLabel()->readLineHeight() : 0.0f;
}

// Every window whose text or list scrolls moves it some three lines (rows) a wheel notch, as the manual
// does, and not the few points a scroll by distance gives: from the top, a notch away from the reader
// and one back.
TEST_F(ReferenceWindowsTest, AWheelNotchMovesEveryScrollingWindowSomeThreeLines)
{
  core::LogHistory& history = core::LogHistory::createShared("reference-windows.log");
  for (int line = 1; line <= 80; ++line)
  {
    history.addText("A line of the run log, number " + std::to_string(line) + ".");
  }
  const std::vector<std::pair<std::string, std::function<Scrolled()>>> windowsThatScroll{
      {"changelog",
       [&]
       {
         std::string lines;
         for (int line = 1; line <= 30; ++line)
         {
           lines += std::string(line > 1 ? "," : "") + "\"Change number " + std::to_string(line) + ".\"";
         }
         useFile("data/changelog.json", R"({"versions":[{"title":"v2.1.0","lines":[)" + lines + "]}]}");
         open("changelog");
         return Scrolled{find<engine::ui::ScrollView>("changelog", "mainScrollView"),
                         lineOf(find<engine::ui::Text>("changelog", "txtListItem"))};
       }},
      {"chart-ranged-weapons",
       [&]
       {
         // More rifles than the chart shows at once.
         std::ifstream rifle(std::string(TARVEL_BUNDLE_DIR) + "/data/weapons/rifle.json");
         const std::string spec((std::istreambuf_iterator<char>(rifle)), std::istreambuf_iterator<char>());
         for (int copy = 1; copy <= 16; ++copy)
         {
           useFile("data/weapons/rifle-" + std::to_string(copy) + ".json", spec);
         }
         z2d::utils::testing::ScopedEnv weaponsFolder{"BUNDLE_DIR", own.path("") + "/"};
         open("chart-ranged-weapons");
         return Scrolled{find<engine::ui::ScrollView>("chart-ranged-weapons", "mainScrollView"),
                         lineOf(find<engine::ui::Text>("chart-ranged-weapons", "weaponNameText0"))};
       }},
      {"scenario-briefing",
       [&]
       {
         std::string brief;
         for (int line = 1; line <= 40; ++line)
         {
           brief += "Order number " + std::to_string(line) + " of the brief.\\n";
         }
         useFile("data/scenarios/long-brief/state.json",
                 R"({"title": "The Long Brief", "desc": ")" + brief + R"("})");
         open("scenario-briefing");
         wincontrollers::ScenarioBriefingController* briefing =
             windows->findScenarioBriefingController("scenario-briefing");
         if (briefing == nullptr)
         {
           return Scrolled{};
         }
         briefing->setScenario("scenarios/long-brief/state.json", nullptr, 1, false);
         frame();
         auto* view = find<engine::ui::ScrollView>("scenario-briefing", "scroll");
         auto* text = find<engine::ui::Text>("scenario-briefing", "descriptionLabel");
         if (view != nullptr && text != nullptr)
         {
           EXPECT_NEAR(topOf(text), topOf(view), 1.0f) << "the brief opens at its first line";
         }
         return Scrolled{view, lineOf(text)};
       }},
      {"about's own text",
       [&]
       {
         open("about");
         auto* view = find<engine::ui::ScrollView>("about", "mainScrollView");
         auto* text = find<engine::ui::Text>("about", "mainText");
         if (view == nullptr || text == nullptr || text->readLabel() == nullptr)
         {
           return Scrolled{};
         }
         // Its last line is within reach: at the view's end it is drawn above the view's bottom edge.
         view->snapToBottom();
         frame();
         const float drawnBottom = topOf(text) - text->readLabel()->readTextHeight();
         EXPECT_GE(drawnBottom + 0.5f, view->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y)
             << "the window's last line lies below the end of its view";
         view->snapToTop();
         frame();
         EXPECT_NEAR(topOf(text) + 0.5f, topOf(view), 17.0f) << "it opens at its first line";
         return Scrolled{view, lineOf(text)};
       }},
      {"about",
       [&]
       {
         windows->closeAllWindows();
         frame();
         open("about");
         auto* about = dynamic_cast<wincontrollers::AboutController*>(windows->findController("about"));
         if (about == nullptr)
         {
           return Scrolled{};
         }
         about->showSystemInfo();
         engine::ui::ScrollView* view = about->informationView();
         engine::ui::Text* text = nullptr;
         if (view != nullptr && !view->contentArea()->readChildren().empty())
         {
           text = dynamic_cast<engine::ui::Text*>(view->contentArea()->readChildren().front());
         }
         return Scrolled{view, lineOf(text)};
       }},
  };
  for (const auto& [name, openWindow] : windowsThatScroll)
  {
    SCOPED_TRACE(name);
    const Scrolled scrolled = openWindow();
    engine::ui::ScrollView* view = scrolled.view;
    ASSERT_NE(view, nullptr);
    ASSERT_GT(scrolled.line, 8.0f) << "a line some points tall";
    frame();
    ASSERT_GT(view->contentAreaSize().height, view->readContentExtent().height + 3.0f * scrolled.line)
        << "more than a notch below the view";
    view->snapToTop();
    frame();
    const float top = view->contentAreaPosition().y;
    const engine::Vector2F over = view->mapLocalToWorld(
        engine::Vector2F(view->readContentExtent().width / 2.0f, view->readContentExtent().height / 2.0f));
    consumed.clear();
    turnWheel(over.x, over.y, -1.0f);
    ASSERT_EQ(consumed, std::vector<bool>{true});
    EXPECT_NEAR(view->contentAreaPosition().y - top, 3.0f * scrolled.line, 1.0f)
        << "view " << view->readContentExtent().height << " of " << view->contentAreaSize().height;
    ASSERT_NE(view->verticalBar(), nullptr);
    EXPECT_TRUE(view->verticalBar()->readVisibility()) << "the bar shows there is more";
    picture("wheel-notch-" + name);
    turnWheel(over.x, over.y, 1.0f);
    EXPECT_NEAR(view->contentAreaPosition().y, top, 0.5f) << "a notch back is where it began";
    windows->closeAllWindows();
    frame();
  }
}

// The drawn lines of a text, bottom and top in window coordinates: a text of its own size spans its
// box; a wrapped paragraph its lines from the top of its area down.
std::pair<float, float> drawnSpan(engine::ui::Text* text)
{
  const float top = text->mapLocalToWorld(engine::Vector2F(0.0f, text->readContentExtent().height)).y;
  const float lines = text->readLabel() != nullptr ? text->readLabel()->readTextHeight() : 0.0f;
  const float bottom =
      text->wrapArea().height > 0.0f ? top - lines : text->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y;
  return {bottom, top};
}

// In every panel of the manual the section's title, the line's header and its paragraph are drawn one
// under the other, none over another, and all within the panel.
TEST_F(ReferenceWindowsTest, EachPanelsTitleHeaderAndParagraphAreDrawnOneUnderTheOther)
{
  open("documentation");
  auto* content = find<engine::ui::ListView>("documentation", "listContent");
  ASSERT_NE(content, nullptr);
  ASSERT_EQ(content->allItems().size(), 9u);
  for (std::int64_t i = 0; i < 9; ++i)
  {
    engine::ui::Widget* panel = content->itemAt(i);
    SCOPED_TRACE(panel->readName());
    std::vector<std::pair<float, float>> spans; // top to bottom
    for (const char* name : {"txtSectionTitle", "txtTitle", "txtContent"})
    {
      auto* text = dynamic_cast<engine::ui::Text*>(menuui::findTextByName(panel, name));
      ASSERT_NE(text, nullptr) << name;
      if (text->readVisibility())
        spans.push_back(drawnSpan(text));
    }
    ASSERT_GE(spans.size(), 2u);
    const float panelBottom = panel->mapLocalToWorld(engine::Vector2F(0.0f, 0.0f)).y;
    const float panelTop =
        panel->mapLocalToWorld(engine::Vector2F(0.0f, panel->readContentExtent().height)).y;
    EXPECT_LE(spans.front().second, panelTop + 0.5f);
    EXPECT_GE(spans.back().first, panelBottom - 0.5f);
    for (std::size_t k = 1; k < spans.size(); ++k)
      EXPECT_LE(spans[k].second, spans[k - 1].first + 0.5f)
          << "text " << k << " reaches into the one above it";
  }
  picture("documentation-panels");
}

TEST_F(ReferenceWindowsTest, ParagraphHeightsAreEstimatedFromTheirBytesAndLineBreaks)
{
  struct Case
  {
    std::string paragraph;
    float fontSize;
    int height;
  };
  const Case cases[] = {
      {std::string(176, 'a'), 20.0f, 48},
      {std::string(88, 'a') + "\n" + std::string(87, 'a'), 20.0f, 72},
      {"a", 20.0f, 24},
      {"", 20.0f, 0},
      {std::string(177, 'a'), 20.0f, 72},
      {std::string(3, '\n'), 16.0f, 77},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(wincontrollers::DocumentationController::paragraphHeight(c.paragraph, c.fontSize), c.height)
        << c.paragraph.size();
  }
}

TEST_F(ReferenceWindowsTest, AnInvalidManualIsRefusedWithAWarningAndTheWindowKeepsItsDesign)
{
  useFile("data/documentation/documentation.json",
          R"({"documentation": {"title": "Broken", "sections": [{"title": "A", "lines": [7]}]}})");
  testsupport::LogLines log;
  open("documentation");
  EXPECT_EQ(log.warnings(),
            std::vector<std::string>{"Documentation: 'data/documentation/documentation.json' is not valid "
                                     "documentation: line 0 of section 0 is not an object"});
  EXPECT_FALSE(isShown("documentation", "titleLabel"));
  auto* content = find<engine::ui::ListView>("documentation", "listContent");
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->allItems().size(), 1u);
  EXPECT_EQ(textOf("documentation", "txtContent"), "Paragraph");
  picture("documentation-invalid");
}

TEST_F(ReferenceWindowsTest, TheHowToButtonsTurnThePagesWithoutWrappingAround)
{
  open("how-to-overlay");
  ASSERT_NE(dynamic_cast<wincontrollers::HowToController*>(windows->findController("how-to-overlay")),
            nullptr);
  auto* pages = find<engine::ui::PageView>("how-to-overlay", "Portal");
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->allItems().size(), 3u);
  // Before any turn the page view has no current page: "previous" does nothing, "next" turns to page 1.
  EXPECT_EQ(pages->currentPageIndex(), -1);
  // A button with no page to turn to is greyed: Previous on the first page, Next on the last.
  auto* previous = find<engine::ui::Button>("how-to-overlay", "previousButton");
  auto* next = find<engine::ui::Button>("how-to-overlay", "nextButton");
  ASSERT_NE(previous, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(previous->readEnabled());
  EXPECT_TRUE(next->readEnabled());
  picture("how-to-page-1");
  tapControl("how-to-overlay", "previousButton");
  frames(90);
  EXPECT_EQ(pages->currentPageIndex(), -1);

  // Turned by the buttons: no wrap-around at either end.
  const std::vector<std::pair<const char*, std::int64_t>> turns{{"nextButton", 1},     {"nextButton", 2},
                                                                {"nextButton", 2},     {"previousButton", 1},
                                                                {"previousButton", 0}, {"previousButton", 0}};
  for (std::size_t i = 0; i < turns.size(); ++i)
  {
    tapControl("how-to-overlay", turns[i].first);
    frames(90);
    ASSERT_EQ(pages->currentPageIndex(), turns[i].second) << i;
    EXPECT_EQ(previous->readEnabled(), turns[i].second > 0) << i;
    EXPECT_EQ(next->readEnabled(), turns[i].second < 2) << i;
    // The page shown is in the view: its left edge at the view's.
    engine::ui::Widget* page = pages->itemAt(turns[i].second);
    EXPECT_NEAR(page->mapLocalToWorld(engine::Vector2F(0, 0)).x,
                pages->mapLocalToWorld(engine::Vector2F(0, 0)).x, 1.0f);
    if (i < 2)
    {
      picture("how-to-page-" + std::to_string(turns[i].second + 1));
    }
  }
}

TEST_F(ReferenceWindowsTest, TheWeaponsChartListsEveryRangedWeaponWithItsEffectAtEachRange)
{
  testsupport::LogLines log;
  open("chart-ranged-weapons");
  ASSERT_NE(
      dynamic_cast<wincontrollers::WeaponsChartController*>(windows->findController("chart-ranged-weapons")),
      nullptr);
  auto* view = find<engine::ui::ScrollView>("chart-ranged-weapons", "mainScrollView");
  ASSERT_NE(view, nullptr);

  // The bundled mod's ranged weapons, by name, in the Napoleonic era: the first column is the effect
  // against a charge, the others the effect at ranges 2 and on, as percentages of the weapon files.
  const std::vector<std::pair<std::string, std::vector<std::string>>> expected{
      {"5.5-inch Howitzer", {"0%", "30%", "35%", "35%", "30%", "25%", "20%"}},
      {"6-pounder Foot Gun", {"70%", "50%", "40%", "30%", "25%", "20%", "15%", "10%"}},
      {"Baker Rifle", {"30%", "18%", "10%"}},
      {"Smoothbore Musket", {"45%", "20%", "8%"}},
  };
  // The rows top down: the weapon's name and its visible value cells left to right.
  const float nameX = find<engine::ui::Text>("chart-ranged-weapons", "weaponNameText0")->readPositionX();
  std::vector<std::pair<float, std::string>> names;
  std::map<int, std::vector<std::pair<float, std::string>>> cellsByY;
  int labelsShown = 0;
  for (engine::Node* child : view->contentArea()->readChildren())
  {
    auto* text = dynamic_cast<engine::ui::Text*>(child);
    if (text == nullptr)
    {
      continue;
    }
    if (text->readName() == "vsSoftText0" || text->readName() == "vsArmouredText0")
    {
      labelsShown += text->readVisibility() ? 1 : 0;
    }
    else if (text->readPositionX() == nameX)
    {
      names.emplace_back(text->readPositionY(), text->currentText());
    }
    else if (text->readName() == "cell1")
    {
      cellsByY[static_cast<int>(std::lround(text->readPositionY()))].emplace_back(text->readPositionX(),
                                                                                  text->currentText());
    }
  }
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<std::pair<std::string, std::vector<std::string>>> shown;
  auto rows = cellsByY.rbegin();
  for (const auto& name : names)
  {
    std::vector<std::string> cells;
    if (rows != cellsByY.rend())
    {
      std::sort(rows->second.begin(), rows->second.end());
      for (const auto& cell : rows->second)
      {
        cells.push_back(cell.second);
      }
      ++rows;
    }
    shown.emplace_back(name.second, cells);
  }
  EXPECT_EQ(shown, expected);
  // No armour in this era: the row labels are hidden.
  EXPECT_EQ(labelsShown, 0);
  // The longest range is 8: headings 3 to 8 were added beside the designed 1 and 2, spaced as they are.
  std::vector<std::pair<float, std::string>> headings;
  wincontrollers::WindowController* chart = windows->findController("chart-ranged-weapons");
  auto* heading1 = find<engine::ui::Text>("chart-ranged-weapons", "heading1");
  auto* heading2 = find<engine::ui::Text>("chart-ranged-weapons", "heading2");
  for (engine::Node* child : chart->rootNode()->readChildren())
  {
    if (auto* text = dynamic_cast<engine::ui::Text*>(child);
        text != nullptr && text->readName() == "heading1")
    {
      headings.emplace_back(text->readPositionX(), text->currentText());
    }
  }
  std::sort(headings.begin(), headings.end());
  ASSERT_EQ(headings.size(), 7u);
  const float spacing = heading2->readPositionX() - heading1->readPositionX();
  for (int n = 3; n <= 8; ++n)
  {
    EXPECT_EQ(headings[n - 2].second, std::to_string(n));
    EXPECT_FLOAT_EQ(headings[n - 2].first, heading2->readPositionX() + (n - 2) * spacing);
  }
  EXPECT_EQ(log.warnings(), std::vector<std::string>{});
  picture("chart-ranged-weapons");

  // Four rows fit in the view: the content is the view's height and the wheel is not taken.
  EXPECT_EQ(view->contentAreaSize().height, view->readContentExtent().height);
  const engine::Vector2F over = view->mapLocalToWorld(engine::Vector2F(100, 100));
  turnWheel(over.x, over.y, -3.0f);
  ASSERT_FALSE(consumed.empty());
  EXPECT_FALSE(consumed.back());
}

} // namespace
