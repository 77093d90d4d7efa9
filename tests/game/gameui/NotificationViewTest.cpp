// The notification line: how long a message stays, how messages stack and wrap, what waits while the
// line has no text, and the two special messages.
#include "game/gameui/NotificationView.h"
#include "engine/widgets/Text.h"
#include "tests/support/GLStage.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

namespace gameuitest
{
namespace
{

class NotificationLine : public ::testing::Test, protected testsupport::GLStage
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    openStage(64, 64, "notification test");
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
  // 5 units per byte: "alpha" fits a width of 40, "alpha bravo" does not.
  engine::ui::Text* text = bound(40);
  view->addMessage("alpha bravo", 1.0f);
  ASSERT_EQ(view->lines().size(), 2u);
  EXPECT_EQ(text->currentText(), "alpha\nbravo\n");
  // A word wider than the text still gets a line of its own.
  view->addMessage("extraordinarily", 1.0f);
  EXPECT_EQ(view->lines().front().text, "extraordinarily");
  view->update(2.5f);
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
