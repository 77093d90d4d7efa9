// The notification line: how long a message stays, how messages stack and wrap, what waits while the
// line has no text, and the two special messages.
#include "game/gameui/NotificationView.h"
#include "engine/text/Label.h"
#include "engine/widgets/Text.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"
#include "tests/support/ScopedFileService.h"

#include <gtest/gtest.h>

#include <cmath>

namespace gameuitest
{
namespace
{

class NotificationLine : public ::testing::Test, protected testsupport::GLStage
{
protected:
  // The bundled font is found through the platform's file service.
  testsupport::ScopedFileService files;
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(kStageWidth, kStageHeight, "notification test");
  }
  void TearDown() override
  {
    view.reset();
    if (director != nullptr)
    {
      closeStage();
    }
  }
  // A text of the given width, bound to a new view.
  engine::ui::Text* bound(float width)
  {
    engine::ui::Text* text = engine::ui::Text::make();
    text->assignIgnoreContentSize(false);
    text->assignContentExtent(engine::Extent2F(width, 40));
    view.emplace();
    view->setLabel(text);
    return text;
  }
  // A text as the battle overlay makes its notification line: the bundled font at 18, a wrap area of
  // 520 by 64 (three lines), bound to a new view.
  engine::ui::Text* overlayLine(float width = kOverlayWidth, float height = kOverlayHeight)
  {
    engine::ui::Text* text = engine::ui::Text::make();
    text->useFont(std::string(TARVEL_BUNDLE_DIR) + "/fonts/DejaVuSans.ttf");
    text->changeFontSize(18);
    text->assignIgnoreContentSize(false);
    view.emplace();
    text->setWrapArea(engine::Extent2F(width, height));
    view->setLabel(text);
    return text;
  }
  static constexpr int kStageWidth = 560;
  static constexpr int kStageHeight = 160;
  static constexpr float kOverlayWidth = 520;
  static constexpr float kOverlayHeight = 64;
  std::optional<gameui::NotificationView> view;
};

TEST_F(NotificationLine, AMessageStaysForItsWordsThenGoes)
{
  engine::ui::Text* text = bound(600);
  view->notify("Combat Analysis is now on.");
  ASSERT_EQ(view->lines().size(), 1u);
  EXPECT_FLOAT_EQ(view->lines()[0].lifetime, 3.2f);
  EXPECT_EQ(text->currentText(), "Combat Analysis is now on.\n");
  view->update(3.1f);
  EXPECT_EQ(view->lines().size(), 1u);
  view->update(0.2f);
  EXPECT_TRUE(view->lines().empty());
  EXPECT_EQ(text->currentText(), "");
}

TEST_F(NotificationLine, ANewMessageStandsOnTopAndWaitsForTheOlderOnes)
{
  engine::ui::Text* text = bound(600);
  view->addMessage("first", 2.0f);
  view->update(1.0f);
  view->addMessage("second", 1.5f);
  ASSERT_EQ(view->lines().size(), 2u);
  EXPECT_EQ(view->lines()[0].message, "second");
  EXPECT_FLOAT_EQ(view->lines()[0].lifetime, 2.5f);
  EXPECT_EQ(text->currentText(), "second\nfirst\n");
  // A repeat within a few frames is dropped.
  view->update(0.05f);
  view->addMessage("second", 1.5f);
  EXPECT_EQ(view->lines().size(), 2u);
}

TEST_F(NotificationLine, WordsThatDoNotFitTogetherTakeLinesThatGoTogether)
{
  // In the overlay's font, "alpha" fits a width of 60 and "alpha bravo" does not.
  engine::ui::Text* text = overlayLine(60, 40);
  view->addMessage("alpha bravo", 1.0f);
  ASSERT_EQ(view->lines().size(), 2u);
  EXPECT_EQ(text->currentText(), "alpha\nbravo\n");
  // A word wider than the text still gets a line of its own.
  view->addMessage("extraordinarily", 1.0f);
  EXPECT_EQ(view->lines().front().text, "extraordinarily");
  view->update(2.5f);
  EXPECT_TRUE(view->lines().empty());
}

// A line over the map is laid out whole, however long: its words are wrapped as the overlay's font lays
// them out at the overlay's width, the text grows downwards as tall as its lines (its top stays where the
// window put it), and goes back to its size once the line has gone. The refusal of a game with a long
// name runs to four lines where the window made room for three: its last word is drawn.
TEST_F(NotificationLine, ALineOfAnyLengthIsLaidOutWholeInTheOverlaysFont)
{
  struct Case
  {
    const char* what;
    std::string message;
    const char* lastWord;
    // Whether every word fits the line: a longer one is broken by the label itself.
    bool wordsFit;
  };
  const Case cases[] = {
      {"short", "Combat Analysis is now on.", "on.", true},
      {"a refusal of a game with a long name",
       "The server refused the orders of your game \"Skirmish on the Ridge\" against annabelle-of-the-north, "
       "turn 1, as Britain (HTTP 403): they are kept, and sent again only after you log in again.",
       "again.", true},
      {"a word wider than the line",
       "Unreachable: " + std::string(80, 'x') + " and so on to the very end of it", "it", false},
  };
  for (const Case& test : cases)
  {
    SCOPED_TRACE(test.what);
    engine::ui::Text* text = overlayLine();
    text->assignPosition(engine::Vector2F(300, 400));
    const float top = text->topEdge();
    view->addMessage(test.message, 5.0f);
    engine::Label* label = text->readLabel();
    ASSERT_NE(label, nullptr);
    label->readContentExtent();
    // The label lays the text out in the lines the view made (the line break after the last one starts
    // an empty line), none of them wider than the text.
    ASSERT_FALSE(view->lines().empty());
    const int laidOut = label->readLineCount() - 1;
    if (test.wordsFit)
    {
      EXPECT_EQ(laidOut, static_cast<int>(view->lines().size())) << text->currentText();
    }
    for (const float width : label->readLineWidths())
    {
      EXPECT_LE(width, kOverlayWidth);
    }
    const std::string& lastLine = view->lines().back().text;
    EXPECT_EQ(lastLine.substr(lastLine.size() - std::string(test.lastWord).size()), test.lastWord);
    // Every line stands inside the text: as tall as its lines, never shorter than the window made it.
    const float linesHeight = label->readLineHeight() * static_cast<float>(laidOut);
    EXPECT_GE(text->readContentExtent().height + 0.5f, linesHeight);
    EXPECT_GE(text->readContentExtent().height, kOverlayHeight);
    EXPECT_FLOAT_EQ(text->readContentExtent().width, kOverlayWidth);
    EXPECT_NEAR(text->topEdge(), top, 0.01f) << "it grows downwards";
    // Every letter of the last word is drawn (none cut off below the text).
    const std::vector<engine::Label::LetterRecord>& letters = label->readLetterRecords();
    const std::size_t lastLetter = text->currentText().size() - 2;
    ASSERT_LT(lastLetter, letters.size());
    EXPECT_TRUE(letters[lastLetter].drawn);
    EXPECT_GE(letters[lastLetter].y + label->readLetterYOffset(), label->readClipBottom());
    EXPECT_LE(letters[lastLetter].y + label->readLetterYOffset(), label->readClipTop() + 0.01f);

    view->update(6.0f);
    EXPECT_TRUE(view->lines().empty());
    EXPECT_FLOAT_EQ(text->readContentExtent().height, kOverlayHeight);
    EXPECT_NEAR(text->topEdge(), top, 0.01f);
  }
}

// The refusal drawn as the overlay draws it: ink reaches the fourth line, below the 64 pixels the window
// made room for, and the picture shows its last word.
TEST_F(NotificationLine, ALongRefusalIsDrawnToItsLastWord)
{
  engine::ui::Text* text = overlayLine();
  text->setTextColour(engine::ByteRGBA(255, 255, 255, 255));
  text->assignAnchor(engine::Vector2F(0, 0));
  view->addMessage(
      "The server refused the orders of your game \"Skirmish on the Ridge\" against "
      "annabelle-of-the-north, turn 1, as Britain (HTTP 403): they are kept, and sent again only "
      "after you log in again.",
      30.0f);
  ASSERT_EQ(view->lines().size(), 4u) << text->currentText();
  const float height = text->readContentExtent().height;
  ASSERT_GT(height, kOverlayHeight);
  const testsupport::Frame frame = drawAt(*text, 0.0f, 0.0f, engine::Color4F(0.2f, 0.3f, 0.2f, 1));
  testsupport::writePicture("notification-long-refusal", frame.pixels, frame.width, frame.height);
  // The lowest row with ink (light pixels), counted from the text's top (frame rows run from the top;
  // the text stands on the frame's bottom edge).
  const int32_t textTop = frame.height - static_cast<int32_t>(std::lround(height));
  int32_t lowest = -1;
  for (int32_t y = 0; y < frame.height; ++y)
  {
    for (int32_t x = 0; x < frame.width; ++x)
    {
      if (frame.at(x, y)[0] > 160)
      {
        lowest = std::max(lowest, y - textTop);
      }
    }
  }
  EXPECT_GT(lowest, static_cast<int32_t>(kOverlayHeight)) << "ink ends " << lowest << " px below the top";
  EXPECT_LT(lowest, static_cast<int32_t>(std::lround(height)));
}

// A notice that holds while something lasts (an outage) stays, however long it lasts, until it is
// withdrawn: it is shown once however often it is held, a clearing of the line leaves it, and it does not
// keep the messages that come after it waiting.
TEST_F(NotificationLine, AStandingNoticeStaysUntilWithdrawn)
{
  engine::ui::Text* text = overlayLine();
  const std::string outage = "The server cannot be reached.";
  view->addMessage(outage, gameui::NotificationView::kUntilWithdrawn);
  for (int second = 0; second < 75; ++second)
  {
    view->update(1.0f);
  }
  EXPECT_EQ(text->currentText(), outage + "\n");
  view->addMessage(outage, gameui::NotificationView::kUntilWithdrawn);
  EXPECT_EQ(text->currentText(), outage + "\n");
  view->addMessage("Reinforcements are near", 5.0f);
  EXPECT_FLOAT_EQ(view->lines().front().lifetime, 5.0f) << "it waits for no standing notice";
  view->addMessage("clearLog", 1.0f);
  EXPECT_EQ(text->currentText(), outage + "\n");
  view->addMessage("Reinforcements are near", 5.0f);
  view->update(6.0f);
  EXPECT_EQ(text->currentText(), outage + "\n");
  view->withdraw(outage);
  EXPECT_EQ(text->currentText(), "");
  EXPECT_TRUE(view->lines().empty());
}

// A notice that no longer holds (the server that could not be reached can be again) is taken off the
// line, waiting or shown, and the other lines stay as they were.
TEST_F(NotificationLine, AWithdrawnMessageLeavesTheLineAndTheOthersStay)
{
  engine::ui::Text* text = bound(600);
  view->addMessage("The server cannot be reached.", 30.0f);
  view->addMessage("Reinforcements are near", 5.0f);
  view->update(0.5f);
  view->addMessage("The server can be reached again.", 8.0f);
  EXPECT_EQ(text->currentText(),
            "The server can be reached again.\nReinforcements are near\nThe server cannot be reached.\n");
  view->withdraw("The server cannot be reached.");
  EXPECT_EQ(text->currentText(), "The server can be reached again.\nReinforcements are near\n");
  ASSERT_EQ(view->lines().size(), 2u);
  // A message not on the line changes nothing.
  view->withdraw("never shown");
  EXPECT_EQ(view->lines().size(), 2u);

  gameui::NotificationView waiting;
  waiting.addMessage("The server cannot be reached.", 30.0f);
  waiting.addMessage("kept", 1.0f);
  waiting.withdraw("The server cannot be reached.");
  EXPECT_EQ(waiting.pendingCount(), 1u);
}

TEST_F(NotificationLine, MessagesWaitWhileUnboundAndKeepTheirOrder)
{
  view.emplace();
  view->addMessage("lost", 1.0f);
  view->addMessage("clearLog", 1.0f);
  view->addMessage(".", 1.0f);
  view->addMessage("kept", 1.0f);
  EXPECT_EQ(view->pendingCount(), 4u);
  engine::ui::Text* text = engine::ui::Text::make();
  text->assignIgnoreContentSize(false);
  text->assignContentExtent(engine::Extent2F(600, 40));
  view->setLabel(text);
  EXPECT_EQ(view->pendingCount(), 0u);
  ASSERT_EQ(view->lines().size(), 1u);
  EXPECT_EQ(text->currentText(), "kept\n");
}

} // namespace
} // namespace gameuitest
