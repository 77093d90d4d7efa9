/*
 * Checks a headless GL view: the geometry that a design size and policy produce, the input events
 * that leave it, and two conversion tables. In the touch fixture, input enters through the deliver
 * calls or through queues that pollInput() drains; the view turns pixels into design points, and
 * the director's dispatcher passes the events to listeners that record them. Tests that push SDL
 * events start and stop the SDL events subsystem themselves. The points expected there rest on one
 * geometry: a 2048x1536 frame, a 1024x640 design under Contain, so a scale of 2 and bars of 128
 * pixels above and below.
 */
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/TextInputDispatcher.h"
#include "engine/runtime/Touch.h"
#include "platform/uikit/KeyInput.h"
#include "platform/uikit/TouchInput.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine
{
namespace
{

// The frame is 2048/1024 = 2 times the design in width and 1536/640 = 2.4 times in height; the
// policies differ in which ratio they use and what they do with the remainder.
TEST(GLViewPolicies, FrameAgainstDesignUnderEachPolicy)
{
  struct Case
  {
    const char* name;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Box2F viewport;
    Extent2F design;
    Extent2F visibleSize;
    Vector2F visibleOrigin;
  };
  // Contain takes the smaller ratio: 640 x 2 = 1280 pixels, leaving (1536 - 1280) / 2 = 128 on
  // each side. Cover takes the larger: 1024 x 2.4 = 2457.6 pixels, so the viewport starts at (2048
  // - 2457.6) / 2 = -204.8, and only 2048 / 2.4 = 853.333 design units are visible, starting at
  // (1024 - 853.333) / 2 = 85.333.
  const Case cases[] = {
      {"Contain", ResolutionPolicy::Contain, 2.0f, 2.0f, Box2F(0, 128, 2048, 1280), Extent2F(1024, 640),
       Extent2F(1024, 640), Vector2F(0, 0)},
      {"Cover", ResolutionPolicy::Cover, 2.4f, 2.4f, Box2F(-204.8f, 0, 2457.6f, 1536), Extent2F(1024, 640),
       Extent2F(853.333f, 640), Vector2F(85.333f, 0)},
      {"MatchHeight", ResolutionPolicy::MatchHeight, 2.4f, 2.4f, Box2F(-0.8f, 0, 2049.6f, 1536),
       Extent2F(854, 640), Extent2F(854, 640), Vector2F(0, 0)},
      {"MatchWidth", ResolutionPolicy::MatchWidth, 2.0f, 2.0f, Box2F(0, 0, 2048, 1536), Extent2F(1024, 768),
       Extent2F(1024, 768), Vector2F(0, 0)},
      {"Stretch", ResolutionPolicy::Stretch, 2.0f, 2.4f, Box2F(0, 0, 2048, 1536), Extent2F(1024, 640),
       Extent2F(1024, 640), Vector2F(0, 0)},
      {"Unset counts as Stretch", ResolutionPolicy::Unset, 2.0f, 2.4f, Box2F(0, 0, 2048, 1536),
       Extent2F(1024, 640), Extent2F(1024, 640), Vector2F(0, 0)},
  };
  for (const Case& c : cases)
  {
    GLViewImpl* view = GLViewImpl::makeHeadless(Extent2F(2048, 1536));
    view->assignDesignResolution(1024, 640, c.policy);
    EXPECT_NEAR(view->readScaleX(), c.scaleX, 1e-4f) << c.name;
    EXPECT_NEAR(view->readScaleY(), c.scaleY, 1e-4f) << c.name;
    EXPECT_NEAR(view->viewportArea().origin.x, c.viewport.origin.x, 1e-3f) << c.name;
    EXPECT_NEAR(view->viewportArea().origin.y, c.viewport.origin.y, 1e-3f) << c.name;
    EXPECT_NEAR(view->viewportArea().size.width, c.viewport.size.width, 1e-3f) << c.name;
    EXPECT_NEAR(view->viewportArea().size.height, c.viewport.size.height, 1e-3f) << c.name;
    // Two policies replace one side of the requested design. MatchHeight widens or narrows it to
    // 2048 / 2.4 = 853.33, rounded up to 854, which is why its viewport is 854 x 2.4 = 2049.6
    // wide; MatchWidth makes the height 1536 / 2 = 768. The results are whole numbers, so they
    // compare exactly.
    EXPECT_EQ(view->readDesignResolution().width, c.design.width) << c.name;
    EXPECT_EQ(view->readDesignResolution().height, c.design.height) << c.name;
    EXPECT_NEAR(view->readVisibleSize().width, c.visibleSize.width, 1e-3f) << c.name;
    EXPECT_NEAR(view->readVisibleSize().height, c.visibleSize.height, 1e-3f) << c.name;
    EXPECT_NEAR(view->readVisibleOrigin().x, c.visibleOrigin.x, 1e-3f) << c.name;
    EXPECT_NEAR(view->readVisibleOrigin().y, c.visibleOrigin.y, 1e-3f) << c.name;
  }
}

TEST(GLViewPolicies, ZeroSidesAndUnsizedFramesChangeNothing)
{
  GLViewImpl* view = GLViewImpl::makeHeadless(Extent2F(2048, 1536));
  EXPECT_EQ(view->readDesignResolution().width, 2048.0f) << "the design size follows the frame until set";
  view->assignDesignResolution(1024, 640, ResolutionPolicy::Contain);
  // One zero side rejects the whole call, the policy included.
  view->assignDesignResolution(0, 100, ResolutionPolicy::Cover);
  EXPECT_EQ(view->readResolutionPolicy(), ResolutionPolicy::Contain);
  // With the frame's size gone the next design call changes nothing either. On the old frame
  // 800x600 under Cover would have given a scale of 2.56, so the 2 below can only be the earlier
  // result.
  view->assignFrameSize(0, 0);
  view->assignDesignResolution(800, 600, ResolutionPolicy::Cover);
  EXPECT_EQ(view->readScaleX(), 2.0f) << "a frame without size keeps the scale";
  EXPECT_EQ(view->viewportArea().origin.y, 128.0f);
}

// Attaches a view to the director and records the touches its listener hears, in order of
// delivery.
class GLViewTouchTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    view = GLViewImpl::makeHeadless(Extent2F(2048, 1536));
    view->assignDesignResolution(1024, 640, ResolutionPolicy::Contain);
    director->assignView(view);
    listener = EventListenerTouchAllAtOnce::make();
    // Makes one callback per phase, all of them writing to the same list. The phase is kept as a
    // bare pointer, which holds because string literals are passed.
    auto record = [this](const char* phase)
    {
      return [this, phase](const std::vector<Touch*>& touches, Event*)
      {
        // The listener gets a batch of touches in one call; the record flattens it to one entry
        // per touch.
        for (Touch* touch : touches)
          seen.push_back({phase, touch->readId(), touch->readPoint()});
      };
    };
    listener->onBegan = record("began");
    listener->onMoved = record("moved");
    listener->onEnded = record("ended");
    listener->onCancelled = record("cancelled");
    director->readEventDispatcher()->addListenerWithPriority(listener, 1);
  }

  // These three send a batch of one, with the addresses of the parameters standing in for the
  // arrays.
  void began(std::intptr_t id, float x = 0, float y = 0) { view->deliverTouchesBegan(1, &id, &x, &y); }
  void moved(std::intptr_t id, float x = 0, float y = 0) { view->deliverTouchesMoved(1, &id, &x, &y); }
  void ended(std::intptr_t id, float x = 0, float y = 0) { view->deliverTouchesEnded(1, &id, &x, &y); }

  struct Seen
  {
    std::string phase;
    // The small slot number that the view assigns, not the host's id given to the deliver calls.
    std::int32_t id;
    Vector2F point;
  };
  GLViewImpl* view = nullptr;
  EventListenerTouchAllAtOnce* listener = nullptr;
  std::vector<Seen> seen;
};

TEST_F(GLViewTouchTest, PixelsBecomeDesignPointsThroughTheViewport)
{
  began(5, 1024, 768);
  ASSERT_EQ(seen.size(), 1u);
  // 1024 / 2 = 512 across and (768 - 128) / 2 = 320 down: the bar is taken off before the scale is
  // applied.
  EXPECT_EQ(seen[0].point.x, 512.0f);
  EXPECT_EQ(seen[0].point.y, 320.0f);
}

TEST_F(GLViewTouchTest, SlotsAreReusedLowestFirstAndTheSixteenthTouchIsIgnored)
{
  const std::intptr_t ids[] = {100, 101};
  const float xs[] = {0, 0};
  // Only the ids matter here, so one array of zeros serves for both coordinates.
  view->deliverTouchesBegan(2, ids, xs, xs);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].id, 0);
  EXPECT_EQ(seen[1].id, 1);
  // Slot 0 becomes free while 101 still holds slot 1, so the next touch shows whether the lowest
  // free slot is taken or simply the next number.
  ended(100);
  began(102);
  EXPECT_EQ(seen.back().phase, "began");
  EXPECT_EQ(seen.back().id, 0) << "the freed slot is taken again";

  // Slots 0 and 1 are held by 102 and 101, so these thirteen ids bring the view to its limit of
  // fifteen.
  for (std::intptr_t id = 200; id < 213; ++id)
    began(id); // fills slots 2..14
  seen.clear();
  began(999); // the sixteenth
  moved(999);
  ended(999);
  EXPECT_TRUE(seen.empty()) << "no slot, no events for its whole life";
  // A second start of a tracked id, and a move or an end of an id never seen, must pass without an
  // event.
  began(101); // already tracked
  moved(12345);
  ended(54321);
  EXPECT_TRUE(seen.empty());
  // Id 212 came last and holds slot 14. Ending it lets 999, refused before, start as a new touch,
  // so the list holds one end and one start.
  ended(213 - 1);
  began(999);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].id, 14);
}

TEST_F(GLViewTouchTest, HostEventsBecomeTouchesTextAndKeys)
{
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  // Logs text, deletions and keyboard notices in one list, so the comparison below checks their
  // order as well as their content.
  struct Receiver : IMEDelegate
  {
    bool canClaimTextInput() override { return true; }
    bool canReleaseTextInput() override { return true; }
    void receiveText(const char* text, std::size_t length) override { typed.emplace_back(text, length); }
    void receiveDeleteBackward() override { typed.emplace_back("<delete>"); }
    void noteKeyboardShown(const KeyboardNotice&) override { typed.emplace_back("<shown>"); }
    void noteKeyboardHidden(const KeyboardNotice&) override { typed.emplace_back("<hidden>"); }
    std::vector<std::string> typed;
  } receiver;
  ASSERT_TRUE(receiver.claimTextInput());

  // The assertion returns from the lambda alone: a failed push is reported, but the test goes on.
  auto push = [](SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); };
  auto text = [&](Uint32 type, const char* value)
  {
    SDL_Event event{};
    event.type = type;
    // The event is a union, so the value goes into the member that belongs to its type.
    if (type == SDL_TEXTINPUT)
      SDL_strlcpy(event.text.text, value, sizeof event.text.text);
    else
      SDL_strlcpy(event.edit.text, value, sizeof event.edit.text);
    push(event);
  };
  auto key = [&](SDL_Keycode code)
  {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = code;
    push(event);
  };
  // Typing before the keyboard is up reaches no one.
  text(SDL_TEXTINPUT, "early");
  // Empties the queue while the keyboard is still down, so the early text is used up here and
  // cannot arrive after it is shown.
  view->pollInput();
  EXPECT_TRUE(receiver.typed.empty());

  view->assignKeyboardVisible(true);
  text(SDL_TEXTEDITING, "ka"); // composing: held back
  text(SDL_TEXTEDITING, "kan");
  text(SDL_TEXTINPUT, "\xe6\xbc\xa2"); // committed
  key(SDLK_BACKSPACE);
  key(SDLK_RETURN);
  key(SDLK_a); // a plain key types through text input, not as a key
  view->pollInput();
  view->assignKeyboardVisible(false);
  // Neither the two composing events nor the plain key leaves an entry. Backspace arrives as a
  // deletion and Return as the text of a newline.
  EXPECT_EQ(receiver.typed,
            (std::vector<std::string>{"<shown>", "\xe6\xbc\xa2", "<delete>", "\n", "<hidden>"}));

  // The mouse is one touch; a finger is another, with an id of its own.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = 1024;
  down.button.y = 768;
  push(down);
  SDL_Event finger{};
  finger.type = SDL_FINGERDOWN;
  finger.tfinger.touchId = 7;
  finger.tfinger.fingerId = 3;
  // Finger positions are fractions of the view: 0.25 x 2048 = 512 pixels, design x 256, and 0.5 x
  // 1536 = 768 pixels, design y 320.
  finger.tfinger.x = 0.25f;
  finger.tfinger.y = 0.5f;
  push(finger);
  // The event's button state stays zero, so the move has to follow from the earlier press. 1030 /
  // 2 gives the 515 expected below.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = 1030;
  motion.motion.y = 768;
  push(motion);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  push(up);
  finger.type = SDL_FINGERUP;
  push(finger);
  view->pollInput();
  // Two starts, one move and two ends, in the order they were pushed.
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].phase, "began");
  EXPECT_EQ(seen[0].id, 0);
  EXPECT_EQ(seen[0].point.x, 512.0f);
  EXPECT_EQ(seen[1].phase, "began");
  EXPECT_EQ(seen[1].id, 1) << "the finger is a second touch";
  EXPECT_EQ(seen[1].point.x, 256.0f);
  EXPECT_EQ(seen[1].point.y, (768.0f - 128.0f) / 2.0f);
  EXPECT_EQ(seen[2].phase, "moved");
  EXPECT_EQ(seen[2].id, 0);
  EXPECT_EQ(seen[2].point.x, 515.0f);
  EXPECT_EQ(seen[3].phase, "ended");
  EXPECT_EQ(seen[4].phase, "ended");
  EXPECT_EQ(seen[4].id, 1);
  // The receiver is a local object and gives up its claim while it still exists.
  receiver.releaseTextInput();
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(GLViewTouchTest, HostKeysBecomeKeyboardEventsAndTypedCharactersNamedEvents)
{
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  std::vector<std::string> heard;
  EventListenerKeyboard* keys = EventListenerKeyboard::make();
  keys->onPress = [&](EventKeyboard::KeyCode code, Event*)
  { heard.push_back("down " + std::to_string(code)); };
  keys->onRelease = [&](EventKeyboard::KeyCode code, Event*)
  { heard.push_back("up " + std::to_string(code)); };
  director->readEventDispatcher()->addListenerWithPriority(keys, 1);
  // The user data points to one 16-bit character, which is turned into text during the callback.
  director->readEventDispatcher()->addCustomListener(
      "iOSKeyboard", [&](EventCustom* event)
      { heard.push_back("typed " + std::to_string(*static_cast<const std::uint16_t*>(event->userData))); });

  auto key = [](Uint32 type, SDL_Keycode code, Uint8 repeat = 0)
  {
    SDL_Event event{};
    event.type = type;
    event.key.keysym.sym = code;
    event.key.repeat = repeat;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  key(SDL_KEYDOWN, SDLK_LCTRL);
  key(SDL_KEYDOWN, SDLK_c);
  // Adds nothing to the list: a single "down 126" is expected for both presses.
  key(SDL_KEYDOWN, SDLK_c, 1); // a held key's repeat
  key(SDL_KEYUP, SDLK_c);
  key(SDL_KEYUP, SDLK_LCTRL);
  key(SDL_KEYDOWN, SDLK_RETURN);
  key(SDL_KEYDOWN, SDLK_F12);
  key(SDL_KEYDOWN, SDLK_CARET);
  key(SDL_KEYDOWN, SDLK_LGUI);
  key(SDL_KEYDOWN, SDLK_VOLUMEUP); // no engine key
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  // Three characters of one, two and four bytes. The middle one decodes to 2 x 64 + 39 = 167; the
  // last does not fit the 16-bit value that the event carries.
  SDL_strlcpy(text.text.text, "a\xc2\xa7\xf0\x9f\x98\x80", sizeof text.text.text);
  ASSERT_EQ(SDL_PushEvent(&text), 1);
  // Tests queue keys as the host would deliver them.
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Press, 300, 0});
  // A press uses the second field and a character the third. Both are passed on as given, and they
  // come after the SDL events although one poll handles both.
  platform::uikit::pushScriptedKey({platform::uikit::KeyReport::Kind::Character, 0, 10});
  view->pollInput();
  EXPECT_EQ(heard,
            (std::vector<std::string>{"down 14", "down 126", "up 126", "up 14", "down 164", "down 58",
                                      "down 65", "down 19", "typed 97", "typed 167", "down 300", "typed 10"}))
      << "a four-byte character is passed over";
  director->readEventDispatcher()->dropListener(keys);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST_F(GLViewTouchTest, HostWheelTurnsBecomeMouseScrollEventsAtTheDesignPoint)
{
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
  struct Scroll
  {
    float x, y, scrollX, scrollY;
  };
  std::vector<Scroll> heard;
  EventListenerMouse* mouse = EventListenerMouse::make();
  mouse->onScroll = [&](EventMouse* event)
  {
    EXPECT_EQ(event->action, EventMouse::Scroll);
    heard.push_back({event->cursor.x, event->cursor.y, event->scrollX, event->scrollY});
  };
  director->readEventDispatcher()->addListenerWithPriority(mouse, 1);

  auto wheel = [](float y, Uint32 direction, Uint32 which = 0)
  {
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.which = which;
    // The precise and the whole-number amounts are both filled, with equal values, as the turns
    // used here are whole.
    event.wheel.preciseY = y;
    event.wheel.y = static_cast<Sint32>(y);
    event.wheel.direction = direction;
    event.wheel.mouseX = 1024;
    event.wheel.mouseY = 768;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
  };
  wheel(1.0f, SDL_MOUSEWHEEL_NORMAL);                    // away from the user: the content goes back up
  wheel(-2.0f, SDL_MOUSEWHEEL_NORMAL);                   // toward the user
  wheel(1.0f, SDL_MOUSEWHEEL_FLIPPED);                   // a flipped wheel's "away" is a turn toward the user
  wheel(1.0f, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID); // a touch screen's emulated wheel
  // Tests queue wheel turns as the host reports them, in pixels of the view.
  platform::uikit::pushScriptedWheel({0.0f, 128.0f, 0.5f, -3.0f});
  platform::uikit::pushScriptedWheel({0.0f, 128.0f, 0.0f, 0.0f}); // no movement at all
  view->pollInput();
  // Pixels become design points (the 2x scale and the 128-pixel bar of the Contain policy), from the
  // top left.
  ASSERT_EQ(heard.size(), 4u);
  // The sign is the reverse of SDL's: 1 becomes -1 and -2 becomes 2, while a flipped 1 stays 1.
  // The scripted turn at pixel (0, 128) lies at the top left of the viewport, so at (0, 0); its x
  // amount is kept and -3 becomes 3. Of six turns queued, the touch screen's and the empty one are
  // not heard.
  const std::vector<std::vector<float>> expected = {
      {512, 320, 0, -1}, {512, 320, 0, 2}, {512, 320, 0, 1}, {0, 0, 0.5f, 3}};
  for (std::size_t i = 0; i < heard.size(); ++i)
  {
    EXPECT_EQ((std::vector<float>{heard[i].x, heard[i].y, heard[i].scrollX, heard[i].scrollY}), expected[i])
        << i;
  }
  // The callback refers to locals of this test, so it is taken off before they go.
  director->readEventDispatcher()->dropListener(mouse);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

TEST(HostKeyCodes, PrintableKeysFollowTheEnginesKeyOrder)
{
  struct Case
  {
    SDL_Keycode host;
    // Zero means that the engine has no code for the host's key.
    std::int32_t engine;
  };
  // Digits and letters run on without gaps: 76 + 9 = 85 for SDLK_9 and 124 + 25 = 149 for SDLK_z.
  // The order is not ASCII's, since the caret stands between percent and ampersand, so one fixed
  // offset from SDL's code would not do.
  const Case cases[] = {
      {SDLK_SPACE, 59},       {SDLK_EXCLAIM, 60},    {SDLK_HASH, 62},         {SDLK_PERCENT, 64},
      {SDLK_CARET, 65},       {SDLK_AMPERSAND, 66},  {SDLK_SLASH, 75},        {SDLK_0, 76},
      {SDLK_9, 85},           {SDLK_AT, 92},         {SDLK_LEFTBRACKET, 119}, {SDLK_BACKSLASH, 120},
      {SDLK_UNDERSCORE, 122}, {SDLK_BACKQUOTE, 123}, {SDLK_a, 124},           {SDLK_z, 149},
      {SDLK_ESCAPE, 6},       {SDLK_BACKSPACE, 7},   {SDLK_TAB, 8},           {SDLK_LSHIFT, 12},
      {SDLK_RCTRL, 15},       {SDLK_UP, 28},         {SDLK_KP_PLUS, 31},      {SDLK_KP_ENTER, 35},
      {SDLK_F1, 47},          {SDLK_AC_SEARCH, 158}, {SDLK_AUDIOPLAY, 165},   {SDLK_VOLUMEUP, 0}};
  for (const Case& c : cases)
  {
    EXPECT_EQ(platform::uikit::engineKeyCode(c.host), c.engine) << SDL_GetKeyName(c.host);
  }
}

TEST(GLViewImplAttributes, ContextAttributesConvertToFormatNames)
{
  // The attributes are static and the names are produced only by the conversion, so each case
  // needs both calls before it reads. Depth 24 with stencil 8 gives 35056, OpenGL's
  // GL_DEPTH24_STENCIL8.
  GLView::assignContextAttributes({8, 8, 8, 8, 24, 8, 0});
  GLViewImpl::convertContextAttributes();
  EXPECT_EQ(GLViewImpl::readPixelFormatName(), "EAGLColorFormat8888");
  EXPECT_EQ(GLViewImpl::readDepthFormatCode(), 35056);
  GLView::assignContextAttributes({5, 6, 5, 0, 0, 0, 4});
  GLViewImpl::convertContextAttributes();
  EXPECT_EQ(GLViewImpl::readPixelFormatName(), "EAGLColorFormat565");
  EXPECT_EQ(GLViewImpl::readDepthFormatCode(), 0);
  EXPECT_EQ(GLViewImpl::readMultisamplingCount(), 4);
  // Depends on the block before it: 4444 sets no name, so the 565 from there remains. A 16-bit
  // depth without stencil gives the same 0 as no depth.
  GLView::assignContextAttributes({4, 4, 4, 4, 16, 0, 0});
  GLViewImpl::convertContextAttributes();
  EXPECT_EQ(GLViewImpl::readPixelFormatName(), "EAGLColorFormat565") << "other depths keep the previous name";
  EXPECT_EQ(GLViewImpl::readDepthFormatCode(), 0);
  // Static state would carry over into later tests, so it goes back to the defaults.
  GLView::assignContextAttributes({});
}

} // namespace
} // namespace engine
