// The About window's hidden information view: shown after the player reverses the direction of the
// wheel or a pinch often enough, never for movements one way only; a drag on it leaves the window
// open, a tap closes it and, when it was the last window, brings the start menu back.
#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Text.h"
#include "game/core/LogHistory.h"
#include "game/wincontrollers/AboutController.h"
#include "tests/game/wincontrollers/GameWindowsRig.h"

#include <gtest/gtest.h>

namespace
{

class AboutWindowTest : public wincontrollerstest::GameWindowsRig
{
protected:
  wincontrollers::AboutController* about()
  {
    return dynamic_cast<wincontrollers::AboutController*>(windows->findController("about"));
  }
  void touch(float x, float y, platform::uikit::TouchPhase phase)
  {
    // A press comes after the screen has shown what it presses.
    if (phase == platform::uikit::TouchPhase::Began)
    {
      frame();
      frame();
    }
    platform::uikit::pushScriptedTouch({1, x, kHeight - y, phase});
    frame();
  }
  const engine::Vector2F middle{512.0f, 384.0f};
};

TEST_F(AboutWindowTest, ReversalsOfTheWheelOrAPinchShowTheInformationViewAtTheUnlockCount)
{
  core::LogHistory::createShared("about-test.log").addText("A kept line of the run log.");
  newBattle();
  open("about");
  ASSERT_NE(about(), nullptr);
  // One way only, and pinches of scale exactly 1, never count.
  for (int i = 0; i < 20; ++i)
  {
    windows->handleScroll(middle, engine::Vector2F(0, 30));
    windows->handlePinch(middle, 1.0f);
  }
  EXPECT_EQ(about()->informationView(), nullptr);
  // Alternating, in any mix of wheel and pinch: the last upward scroll set the direction, so each
  // movement from here is a reversal, and the one that brings them to the unlock count shows the view.
  for (int i = 0; i < wincontrollers::AboutController::kUnlockCount; ++i)
  {
    ASSERT_EQ(about()->informationView(), nullptr) << i;
    if (i % 2 == 0)
    {
      windows->handleScroll(middle, engine::Vector2F(0, -30));
    }
    else
    {
      windows->handlePinch(middle, 1.2f);
    }
  }
  frame();
  ASSERT_NE(about()->informationView(), nullptr);
  engine::ui::ScrollView* view = about()->informationView();
  EXPECT_TRUE(view->readVisibility());
  // It shows the kept lines, newest at the bottom, over the hidden content of the window.
  ASSERT_EQ(view->contentArea()->readChildren().size(), 1u);
  auto* text = dynamic_cast<engine::ui::Text*>(view->contentArea()->readChildren()[0]);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->currentText().find("A kept line of the run log."), std::string::npos)
      << text->currentText();
  EXPECT_FALSE(control("about", "windowTitle")->readVisibility());
  picture("about-information");
}

TEST_F(AboutWindowTest, ADragOnTheInformationViewKeepsTheWindowATapClosesItAndOpensTheStartMenu)
{
  newBattle();
  open("about");
  ASSERT_NE(about(), nullptr);
  for (int i = 0; about()->informationView() == nullptr && i < 20; ++i)
  {
    windows->handleScroll(middle, engine::Vector2F(0, i % 2 == 0 ? 30.0f : -30.0f));
  }
  ASSERT_NE(about()->informationView(), nullptr);
  frame();
  engine::ui::ScrollView* view = about()->informationView();
  const engine::Vector2F inside = view->mapLocalToWorld(engine::Vector2F(200, 150));
  touch(inside.x, inside.y, platform::uikit::TouchPhase::Began);
  touch(inside.x, inside.y + 40, platform::uikit::TouchPhase::Moved);
  touch(inside.x, inside.y + 40, platform::uikit::TouchPhase::Ended);
  frame();
  frame();
  EXPECT_TRUE(windows->isWindowOpen("about"));
  touch(inside.x, inside.y, platform::uikit::TouchPhase::Began);
  touch(inside.x, inside.y, platform::uikit::TouchPhase::Ended);
  for (int i = 0; i < 3; ++i)
  {
    timer->tickFrame();
    frame();
  }
  EXPECT_FALSE(windows->isWindowOpen("about"));
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

} // namespace
