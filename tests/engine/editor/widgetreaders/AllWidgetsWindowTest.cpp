// A window written in the editor's source form with every widget kind, converted by the build's
// converter tool and loaded: each node is of its kind, a tap through the view presses the button and
// the text field holds its text.
#include "engine/editor/LayoutLoader.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/ImageView.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/LoadingBar.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/TabControl.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextField.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// Puts the built all-widgets window into a running scene, checks each named node by its dynamic
// type, reads back some stored values and then taps the button. SetUp attaches the view before the
// scene and writes the pictures before the test body loads the window. Touches go through touchAt,
// which turns a scene point into a view point and runs a frame, so a click count may be read right
// after it returns.
constexpr float allWidgetsViewWidth = 960.0f;
constexpr float allWidgetsViewHeight = 640.0f;

class AllWidgetsWindowTest : public editortest::EditorFixture
{
protected:
  void SetUp() override
  {
    EditorFixture::SetUp();
    // The same 640 height is used by touchAt to turn y over, so the view and that sum must change
    // together.
    attachView(allWidgetsViewWidth, allWidgetsViewHeight);
    scene = engine::Scene::make();
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    director->applyProjection(engine::Director::Flat2D);
    // The names and sizes match the solid pictures that the drawing test writes for the same
    // window.
    writePage("ui/button.png", spritesheettest::Page(120, 40));
    writePage("ui/box.png", spritesheettest::Page(24, 24));
    writePage("ui/tick.png", spritesheettest::Page(24, 24));
    writePage("ui/bar.png", spritesheettest::Page(200, 14));
    writePage("ui/digits.png", spritesheettest::Page(160, 24));
  }

  // One touch phase at a scene point, delivered through the view at the next frame; a press comes
  // after the window has been on screen, as a player's does.
  void touchAt(float x, float y, platform::uikit::TouchPhase phase)
  {
    // Only a press waits two extra frames. A whole tap therefore runs four frames: three for Began
    // and one for Ended.
    if (phase == platform::uikit::TouchPhase::Began)
    {
      director->runFrameWithStep(0.0f);
      director->runFrameWithStep(0.0f);
    }
    // Scene y grows upwards and view y downwards: the button's scene y of 560 becomes 640 - 560 =
    // 80 in the view.
    platform::uikit::pushScriptedTouch({1, x, allWidgetsViewHeight - y, phase});
    director->runFrameWithStep(0.0f);
  }

  engine::Scene* scene = nullptr;
};

TEST_F(AllWidgetsWindowTest, TheConvertedWindowLoadsEveryWidgetKindAndAnswersATap)
{
  engine::Node* window =
      engine::LayoutLoader::makeNodeFromFile(std::string(TARVEL_FIXTURE_WINDOWS_DIR) + "/allwidgets.csb");
  ASSERT_NE(window, nullptr);
  scene->attachChild(window);

  struct Kind
  {
    const char* name;
    std::function<bool(engine::Node*)> is;
  };
  // The argument is a null pointer that only carries the widget type. It is never dereferenced,
  // and the returned check keeps nothing but that type.
  const auto of = [](auto* sample) -> std::function<bool(engine::Node*)>
  {
    using Type = std::remove_pointer_t<decltype(sample)>;
    // A derived class passes as well, so the "Marker" row, which asks for a plain Node, shows only
    // that a node of that name exists.
    return [](engine::Node* node) { return dynamic_cast<Type*>(node) != nullptr; };
  };
  const Kind kinds[] = {
      {"Title", of(static_cast<engine::ui::Text*>(nullptr))},
      {"OkButton", of(static_cast<engine::ui::Button*>(nullptr))},
      {"NameField", of(static_cast<engine::ui::TextField*>(nullptr))},
      {"Fog", of(static_cast<engine::ui::CheckBox*>(nullptr))},
      {"Flag", of(static_cast<engine::ui::ImageView*>(nullptr))},
      {"Loading", of(static_cast<engine::ui::LoadingBar*>(nullptr))},
      {"Volume", of(static_cast<engine::ui::Slider*>(nullptr))},
      {"Score", of(static_cast<engine::ui::TextAtlas*>(nullptr))},
      {"Caption", of(static_cast<engine::ui::TextBMFont*>(nullptr))},
      {"Units", of(static_cast<engine::ui::ScrollView*>(nullptr))},
      {"Orders", of(static_cast<engine::ui::ListView*>(nullptr))},
      {"Pages", of(static_cast<engine::ui::PageView*>(nullptr))},
      {"Tabs", of(static_cast<engine::ui::TabControl*>(nullptr))},
      {"Marker", of(static_cast<engine::Node*>(nullptr))},
  };
  EXPECT_NE(dynamic_cast<engine::ui::Layout*>(window), nullptr);
  for (const Kind& kind : kinds)
  {
    SCOPED_TRACE(kind.name);
    engine::Node* node = window->findChildByName(kind.name);
    // A missing name ends the test here. The lookups after the loop use names from this table, so
    // they find a node.
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(kind.is(node));
  }
  EXPECT_EQ(static_cast<engine::ui::ListView*>(window->findChildByName("Orders"))->allItems().size(), 2u);
  EXPECT_EQ(static_cast<engine::ui::PageView*>(window->findChildByName("Pages"))->allItems().size(), 2u);
  auto* tabs = static_cast<engine::ui::TabControl*>(window->findChildByName("Tabs"));
  EXPECT_EQ(tabs->tabCount(), 2);
  // Tabs count from 0, so 1 is the second of the two.
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(static_cast<engine::ui::Slider*>(window->findChildByName("Volume"))->currentPercent(), 70);
  EXPECT_TRUE(static_cast<engine::ui::CheckBox*>(window->findChildByName("Fog"))->isTicked());
  EXPECT_EQ(static_cast<engine::ui::LoadingBar*>(window->findChildByName("Loading"))->percent(), 40.0f);

  auto* field = static_cast<engine::ui::TextField*>(window->findChildByName("NameField"));
  EXPECT_EQ(field->readText(), "Wellington");

  auto* button = static_cast<engine::ui::Button*>(window->findChildByName("OkButton"));
  int clicks = 0;
  // The callback holds a reference to the local counter, so it may only fire while this test body
  // runs.
  button->setClickCallback([&](engine::Ref*) { ++clicks; });
  director->runFrameWithStep(0.0f);
  touchAt(100.0f, 560.0f, platform::uikit::TouchPhase::Began);
  touchAt(100.0f, 560.0f, platform::uikit::TouchPhase::Ended);
  // Press and release together make one click, not one each.
  EXPECT_EQ(clicks, 1);
  // A tap beside the button presses nothing.
  touchAt(300.0f, 400.0f, platform::uikit::TouchPhase::Began);
  touchAt(300.0f, 400.0f, platform::uikit::TouchPhase::Ended);
  // The counter is not reset between the taps, so a total still at 1 means that the second tap
  // added nothing.
  EXPECT_EQ(clicks, 1);
}

} // namespace
