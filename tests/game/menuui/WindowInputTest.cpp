// Keys and the wheel reaching windows as a player gives them: scripted key presses and wheel turns go
// through the platform layer's view into the engine's events, and from there through the key handler
// and the window manager to the top window.
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/Text.h"
#include "game/menuui/KeyMap.h"
#include "game/menuui/TextListSelection.h"
#include "platform/uikit/KeyInput.h"
#include "tests/game/menuui/WindowRig.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

constexpr std::int32_t kEscape = 6;
constexpr std::int32_t kSpace = 59;

// A window's controller with key bindings of its own over the controller the factory would make.
class KeyedController : public wincontrollers::WindowController
{
public:
  KeyedController(std::unique_ptr<wincontrollers::WindowController> inner,
                  const scripting::QueryManager& queries, scripting::CommandManager& commands,
                  const core::Config& config, const z2d::utils::KeyDescriptions& keyNames)
      : inner(std::move(inner)), keys(queries, commands, "", "", config, nullptr, keyNames)
  {
    continueAction = this->inner->continueAction;
    cancelAction = this->inner->cancelAction;
    tooltips = std::move(this->inner->tooltips);
    keys.setShortcut(kEscape, "keyedEscape();");
  }
  engine::Node* rootNode() override { return inner->rootNode(); }
  menuui::KeyMap* keyMap() override { return &keys; }

private:
  std::unique_ptr<wincontrollers::WindowController> inner;
  menuui::KeyMap keys;
};

// The controller of a window with a list of 200 rows copied from its template row; a touch on a row
// selects it and the wheel scrolls the list.
class RowListController : public wincontrollers::WindowController
{
public:
  static constexpr int kRows = 200;

  explicit RowListController(engine::Node* root)
      : root(root), selection(root, "listRows", "panelRow", "selectedBackgroundRow")
  {
    selection.clear();
    for (int i = 0; i < kRows; ++i)
    {
      engine::ui::Widget* row = selection.rowAt(i);
      if (row == nullptr)
      {
        return;
      }
      menuui::findNamedText(row, "rowText")->replaceText("Row " + std::to_string(i));
      row->setTouchCallback(
          [this, i](engine::Ref*, engine::ui::Widget::TouchEventType kind)
          {
            if (kind == engine::ui::Widget::TouchEventType::Ended)
              selection.select(i);
          });
    }
  }
  engine::Node* rootNode() override { return root; }
  bool onScroll(const engine::Vector2F& location, const engine::Vector2F& delta) override
  {
    return selection.handleScroll(location, delta);
  }

  engine::Node* root;
  menuui::TextListSelection selection;
};

// The factory's controllers, some of them replaced by the test's.
class TestFactory : public menuuitest::LayoutOnlyFactory
{
public:
  using Replace = std::function<std::unique_ptr<wincontrollers::WindowController>(
      const std::string& name, engine::Node* root, std::unique_ptr<wincontrollers::WindowController> made)>;

  TestFactory(scripting::CommandManager& commands, menuui::WindowManager& windows,
              const staticmodel::Mod& mod, Replace replace)
      : menuuitest::LayoutOnlyFactory(commands, windows, mod), replace(std::move(replace))
  {
  }
  std::unique_ptr<wincontrollers::WindowController>
  makeController(const std::string& name, engine::Node* root, bool variantLoaded, bool isTablet) override
  {
    return replace(name, root, WindowControllerFactory::makeController(name, root, variantLoaded, isTablet));
  }

private:
  Replace replace;
};

class WindowInputTest : public menuuitest::WindowRig
{
protected:
  static constexpr float kListX = 300.0f;
  static constexpr float kListY = 200.0f;
  static constexpr float kListWidth = 400.0f;
  static constexpr float kListHeight = 300.0f;
  static constexpr float kRowHeight = 40.0f;
  // The battle screen's wheel sensitivity ("scroll-sensitivity-y" by default).
  static constexpr float kSensitivity = 4.0f;

  std::unique_ptr<wincontrollers::WindowControllerFactory> makeFactory() override
  {
    return std::make_unique<TestFactory>(*commands, *windows, *mod,
                                         [this](const std::string& name, engine::Node* root,
                                                std::unique_ptr<wincontrollers::WindowController> made)
                                             -> std::unique_ptr<wincontrollers::WindowController>
                                         {
                                           if (name == "confirm-end-turn")
                                             return std::make_unique<KeyedController>(
                                                 std::move(made), *queries, *commands, *config, keyNames);
                                           if (name == "row-list")
                                             return std::make_unique<RowListController>(root);
                                           return made;
                                         });
  }
  std::vector<std::string> searchFolders() const override
  {
    return {folder.path(), TARVEL_WINDOWS_DIR, TARVEL_BUNDLE_DIR, std::string(TARVEL_BUNDLE_DIR) + "/art/sd"};
  }
  void SetUp() override
  {
    WindowRig::SetUp();
    if (IsSkipped() || HasFatalFailure())
      return;
    commands->registerCommand(
        "keyedEscape", [this] { ran.push_back("keyedEscape"); }, "", this);
    // Until the battle screen's input layer stands, the test hands the wheel to the windows as it
    // will: the engine's scroll amounts times the sensitivity, the cursor turned to y up.
    wheel = engine::EventListenerMouse::make();
    wheel->onScroll = [this](engine::EventMouse* event)
    {
      const engine::Vector2F delta(event->scrollX * kSensitivity, event->scrollY * kSensitivity);
      consumed.push_back(
          windows->handleScroll(engine::Vector2F(event->cursor.x, kHeight - event->cursor.y), delta));
    };
    director->readEventDispatcher()->addListenerWithPriority(wheel, 1);
  }
  void TearDown() override
  {
    if (wheel != nullptr)
      director->readEventDispatcher()->dropListener(wheel);
    WindowRig::TearDown();
  }

  void press(std::int32_t code)
  {
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, code, 0});
    platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Release, code, 0});
    frame();
  }
  // Wheel notches as the host counts them (positive: away from the user) at a scene point.
  void turnWheel(float x, float y, float notches)
  {
    platform::uikit::pushScriptedWheel({x, kHeight - y, 0.0f, notches});
    frame();
  }

  void writeRowListWindow()
  {
    editor::LayoutSourceConverter::registerReaders();
    const auto at = [](float x, float y)
    { return "<Position X=\"" + std::to_string(x) + "\" Y=\"" + std::to_string(y) + "\" />"; };
    const auto size = [](float w, float h)
    { return "<Size X=\"" + std::to_string(w) + "\" Y=\"" + std::to_string(h) + "\" />"; };
    const std::string source =
        "<GameFile><Content ctype=\"GameProjectContent\"><Content><ObjectData Name=\"row-list\" "
        "ctype=\"NodeObjectData\">" +
        size(kWidth, kHeight) +
        "<Children><AbstractNodeData Name=\"listRows\" ctype=\"ListViewObjectData\" "
        "ScrollDirectionType=\"Vertical\" DirectionType=\"Vertical\" ClipAble=\"True\">" +
        size(kListWidth, kListHeight) + at(kListX, kListY) +
        "<Children>"
        "<AbstractNodeData Name=\"panelRow\" ctype=\"PanelObjectData\" TouchEnable=\"True\">" +
        size(kListWidth, kRowHeight) +
        "<Children><AbstractNodeData Name=\"rowText\" ctype=\"TextObjectData\" LabelText=\"template\" "
        "ZOrder=\"10\" "
        "FontSize=\"18\">" +
        at(80, 20) +
        "</AbstractNodeData></Children></AbstractNodeData></Children></AbstractNodeData>"
        "<AbstractNodeData Name=\"selectedBackgroundRow\" ctype=\"ImageViewObjectData\" "
        "Scale9Enable=\"True\">" +
        size(kListWidth, kRowHeight - 10) +
        "<FileData Type=\"MarkedSubImage\" Path=\"windows/inset.png\" Plist=\"art/sd/windows/windows.plist\" "
        "/>"
        "</AbstractNodeData></Children></ObjectData></Content></Content></GameFile>";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(editor::LayoutSourceConverter::singleton()->convertDocument(source, "row-list", &bytes));
    folder.writeFile("row-list.csb", std::string(bytes.begin(), bytes.end()));
  }

  testsupport::TempFolder folder{"window-input"};
  engine::EventListenerMouse* wheel = nullptr;
  std::vector<std::string> ran;
  std::vector<bool> consumed;
};

TEST_F(WindowInputTest, EscapeAndSpaceRunTheTopWindowsActionsAndItsOwnKeysComeFirst)
{
  windows->showWindow("start-menu");
  windows->showWindow("message");
  press(kEscape);
  EXPECT_FALSE(windows->isWindowOpen("message")) << "escape cancels the message";
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));

  // The confirmation binds escape itself: its binding runs and the manager's cancel does not.
  windows->showWindow("confirm-end-turn");
  press(kEscape);
  EXPECT_EQ(ran, std::vector<std::string>{"keyedEscape"});
  EXPECT_TRUE(windows->isWindowOpen("confirm-end-turn"));
  // Space is not bound by the window: the manager's continue closes it.
  press(kSpace);
  EXPECT_FALSE(windows->isWindowOpen("confirm-end-turn"));

  // Once it is closed its keys go with it: escape cancels the next window again.
  windows->showWindow("message");
  press(kEscape);
  EXPECT_FALSE(windows->isWindowOpen("message"));
  EXPECT_EQ(ran, std::vector<std::string>{"keyedEscape"});
  // The start menu has no actions: escape and space leave it open.
  press(kEscape);
  press(kSpace);
  EXPECT_TRUE(windows->isWindowOpen("start-menu"));
}

TEST_F(WindowInputTest, TheManagersKeysStopWithTheManager)
{
  windows->showWindow("message");
  dropGame();
  // A press after the manager is gone reaches no map of it (under the sanitizers, no freed map).
  press(kEscape);
  press(kSpace);
  SUCCEED();
}

TEST_F(WindowInputTest, TwoHundredRowsScrolledByTheWheelAndChosenByTouchInAWindow)
{
  writeRowListWindow();
  if (HasFatalFailure())
    return;
  testsupport::LogLines log;
  windows->showWindow("row-list");
  frame();
  auto* controller = dynamic_cast<RowListController*>(windows->findController("row-list"));
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->selection.isValid());
  auto* list = menuui::findNamedListView(controller->root, "listRows");
  ASSERT_EQ(list->allItems().size(), 200u);
  EXPECT_EQ(list->contentAreaSize().height, 200 * kRowHeight);
  const float lowest = kListHeight - 200 * kRowHeight;
  EXPECT_EQ(list->contentAreaPosition().y, lowest) << "the first row shows first";

  // Five notches toward the player move the rows up by five steps of the sensitivity; two back
  // bring them down again.
  const float insideX = kListX + 20.0f;
  const float insideY = kListY + 20.0f;
  turnWheel(insideX, insideY, -5.0f);
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 5 * kSensitivity, 0.01f);
  turnWheel(insideX, insideY, 2.0f);
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 3 * kSensitivity, 0.01f);
  // Outside the list the wheel leaves it alone; with one window open the map may take the turn.
  turnWheel(kListX - 10.0f, insideY, -5.0f);
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 3 * kSensitivity, 0.01f);
  EXPECT_EQ(consumed, (std::vector<bool>{true, true, false}));
  // Scroll on to show rows lower down, then pick one by touch.
  turnWheel(insideX, insideY, -25.0f); // 28 steps of 4: 112, nearly three rows
  EXPECT_NEAR(list->contentAreaPosition().y, lowest + 28 * kSensitivity, 0.01f);
  const engine::Vector2F row5 =
      list->itemAt(5)->mapLocalToWorld(engine::Vector2F(kListWidth / 2, kRowHeight / 2));
  ASSERT_GT(row5.y, kListY);
  ASSERT_LT(row5.y, kListY + kListHeight);
  tapAt(row5.x, row5.y);
  EXPECT_EQ(controller->selection.selectedIndex(), 5);
  auto* highlight = static_cast<engine::Node*>(list->itemAt(5)->findChildByName("selectedBackgroundRow"));
  ASSERT_NE(highlight, nullptr) << "the highlight follows the selection into the row";
  EXPECT_TRUE(highlight->readVisibility());
  picture("window_row_list");

  // Far past the end the list stops at its last row, and back at its first.
  turnWheel(insideX, insideY, -100000.0f);
  EXPECT_NEAR(list->contentAreaPosition().y, 0.0f, 0.01f);
  turnWheel(insideX, insideY, 100000.0f);
  EXPECT_NEAR(list->contentAreaPosition().y, lowest, 0.01f);
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
