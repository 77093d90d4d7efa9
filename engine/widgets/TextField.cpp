/*
 * Connects an editable label to the widget tree and reports keyboard activity to callbacks. The
 * label is its own delegate: its veto methods record what happened as flags, and the widget's
 * stepFrame later clears them, refits where the text changed and raises the events. Text and font
 * changes go to the label and then through refitFromRenderer, which updates the size and marks the
 * layout stale until the next traversal settles it. A field too low for two lines is also scrolled
 * to its caret and drawn inside a scissor rectangle. The setters dereference the label, so prepare
 * must have succeeded first.
 */
#include "engine/widgets/TextField.h"

#include "engine/device/GLView.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/TrueTypeConfig.h"
#include "engine/widgets/WidgetUtils.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <new>

namespace engine::ui
{

namespace textfield_detail
{
// Constructed during static initialization, so the type name is tied to makeInstance before the
// program asks for a field by name.
const ObjectFactory::TypeEntry textFieldFactoryEntry("TextField", &TextField::makeInstance);

// Code points of well-formed UTF-8; continuation bytes are not counted.
std::int64_t characterCount(const std::string& text)
{
  std::int64_t count = 0;
  // The bytes are read as unsigned so that the mask test does not depend on the sign of char. The
  // two bytes C3 A9 form one character: C3 is counted, while A9 masked with C0 gives 80 and is
  // skipped.
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80)
      ++count;
  return count;
}
} // namespace textfield_detail

// ---- The editable renderer ----

UIEngineTextField* UIEngineTextField::make()
{
  auto* field = new (std::nothrow) UIEngineTextField();
  if (field == nullptr)
    return nullptr;
  // The caller gets no reference of its own to drop; prepareRenderers keeps the label by attaching
  // it as a protected child.
  field->deferRelease();
  return field;
}

void UIEngineTextField::enterStage()
{
  Node::enterStage();
  // Without this the veto methods below would not be called on this object and no flag would be
  // set.
  assignDelegate(this);
}

bool UIEngineTextField::vetoAttach(TextFieldTTF* field)
{
  (void)field;
  // Returning false lets the keyboard attach; the flag alone carries the news to stepFrame.
  attachFlag = true;
  return false;
}

bool UIEngineTextField::vetoDetach(TextFieldTTF* field)
{
  (void)field;
  detachFlag = true;
  return false;
}

bool UIEngineTextField::vetoDeleteBackward(TextFieldTTF* field, const char* deleted, std::size_t length)
{
  (void)field;
  (void)deleted;
  (void)length;
  deleteFlag = true;
  return false;
}

bool UIEngineTextField::vetoInsert(TextFieldTTF* field, const char* text, std::size_t length)
{
  (void)field;
  // A lone newline is let through without a flag or a limit check, so it raises no TextInserted
  // event.
  if (length == 1 && text != nullptr && text[0] == '\n')
    return false;
  insertFlag = true;
  // A negative limit is raised to zero before the conversion to unsigned, where -1 would otherwise
  // become a huge number and admit everything. With a limit of 10, the insertion is refused once
  // 10 characters are present.
  return maxLengthEnabled && readCharacterCount() >= static_cast<std::uint64_t>(std::max(maxLength, 0));
}

void UIEngineTextField::receiveText(const char* bytes, std::size_t length)
{
  if (bytes == nullptr)
    return;
  // Up to the first zero byte, but never past the length given: the bytes need not be terminated.
  std::string text(bytes, ::strnlen(bytes, length));
  if (text != "\n" && maxLengthEnabled)
  {
    // The limit counts characters while the incoming length counts bytes, so both texts are
    // measured by characterCount. A lone newline skips this block and is passed on even when the
    // field is full.
    const std::int64_t have = textfield_detail::characterCount(readText());
    if (have >= maxLength)
    {
      // The text stays as it is, but the mask is built again so that the label goes on showing the
      // password style.
      if (isSecureEntry())
        showPasswordText(readText());
      return;
    }
    // What fits is kept and the rest dropped: with a limit of 10, 8 characters present and 5
    // arriving, the first 2 are inserted. The earlier return guarantees that the difference is
    // positive here.
    if (have + textfield_detail::characterCount(text) > maxLength)
      text = WidgetUtils::utf8Substring(text, 0, static_cast<std::size_t>(maxLength - have));
  }
  TextFieldTTF::receiveText(text.data(), text.size());
}

// Displays one copy of the password style text per character of the given text, never showing the
// text itself. With the style "*", five characters and an enabled limit of 3, the label shows
// "***". An empty text gives an empty mask.
void UIEngineTextField::showPasswordText(const std::string& text)
{
  std::int64_t n = textfield_detail::characterCount(text);
  if (maxLengthEnabled)
    n = std::min<std::int64_t>(n, std::max(maxLength, 0));
  std::string shown;
  for (std::int64_t i = 0; i < n; ++i)
    shown += readPasswordStyleText();
  // The qualified call goes to the label's own operation rather than through virtual dispatch, so
  // the mask is handled as display text and not as typed input.
  Label::assignText(shown);
}

// ---- The widget ----

TextField::~TextField() = default;

TextField* TextField::make()
{
  return makePrepared<TextField>();
}

bool TextField::prepare()
{
  // Widget::prepare calls prepareRenderers through virtual dispatch, so the label exists by the
  // time it is tested here. A failed allocation makes the whole preparation fail.
  if (!Widget::prepare() || renderer == nullptr)
    return false;
  assignTouchEnabled(true);
  return true;
}

void TextField::prepareRenderers()
{
  renderer = UIEngineTextField::make();
  // A protected child is kept apart from the ordinary children, so cloneChildWidgets does not copy
  // the label as if it were content.
  if (renderer != nullptr)
    attachProtectedChildWithTag(renderer, -1, -1);
}

void TextField::enterStage()
{
  Widget::enterStage();
  // The per-frame update drives stepFrame, without which the flags would never become events.
  // Widget::leaveStage stops it again.
  startPerFrameUpdate();
}

Extent2F TextField::readRendererSize() const
{
  return renderer != nullptr ? renderer->readContentExtent() : Extent2F();
}

// Called after a change of text or font. The pending mark is set by hand because
// assignContentExtent returns early when the size is unchanged, and sizeChanged would then not set
// it. The size becomes the label's when content size is ignored, and otherwise stays the custom
// one.
void TextField::refitFromRenderer()
{
  fitPending = true;
  adoptRendererSize(renderer->readContentExtent());
}

// Offers the event to the typed callback first and then to the integer one. If the first takes the
// field away, the second is not called and the result tells stepFrame to stop.
bool TextField::raise(EventType type, const HandlerHold& hold)
{
  // Copies run: a callback may replace itself, which would free the one running.
  if (fieldCallback)
  {
    const FieldCallback callback = fieldCallback;
    callback(this, type);
    if (!hold.stillPlaced())
      return false;
  }
  if (eventCallback)
  {
    const EventCallback callback = eventCallback;
    callback(this, static_cast<std::int32_t>(type));
  }
  return hold.stillPlaced();
}

void TextField::stepFrame(float dt)
{
  (void)dt;
  if (renderer == nullptr)
    return;
  // A callback may take the field away and with it the renderer whose flags are read here: both live
  // to the end of the step, and a field taken away raises nothing more. Each flag is cleared before
  // its event, so that what a callback sets again is raised at the next frame.
  const HandlerHold hold(this);
  // Detach is handled before attach, so a field that closed and reopened its keyboard within one
  // frame reports KeyboardClosed and then KeyboardOpened, ending in the state it is really in.
  if (renderer->detachFlag)
  {
    renderer->detachFlag = false;
    if (!raise(EventType::KeyboardClosed, hold))
      return;
  }
  if (renderer->attachFlag)
  {
    renderer->attachFlag = false;
    if (!raise(EventType::KeyboardOpened, hold))
      return;
  }
  if (renderer->deleteFlag)
  {
    renderer->deleteFlag = false;
    // The size is brought up to date before the event, so a callback that reads it sees the field
    // as it is after the deletion.
    refitFromRenderer();
    if (!raise(EventType::TextDeleted, hold))
      return;
  }
  if (renderer->insertFlag)
  {
    renderer->insertFlag = false;
    refitFromRenderer();
    raise(EventType::TextInserted, hold);
  }
}

void TextField::replaceText(const std::string& value)
{
  // The copy is needed because callers such as assignMaxLength pass the label's own string, which
  // the steps below overwrite while the argument is still in use.
  std::string text = value;
  if (renderer->maxLengthEnabled && textfield_detail::characterCount(text) > renderer->maxLength)
    text = WidgetUtils::utf8Substring(text, 0, static_cast<std::size_t>(std::max(renderer->maxLength, 0)));
  if (renderer->isSecureEntry())
  {
    renderer->showPasswordText(text);
    // In password mode the stored text is emptied first and the new one then sent in as if typed.
    // Since receiveText adds to what is there, skipping the clearing would append the new text to
    // the old and count both against the limit.
    renderer->assignText("");
    renderer->receiveText(text.data(), text.size());
  }
  else
  {
    renderer->assignText(text);
  }
  refitFromRenderer();
}

const std::string& TextField::readText() const
{
  return renderer->readText();
}

void TextField::assignPlaceholder(const std::string& text)
{
  renderer->assignPlaceholder(text);
  refitFromRenderer();
}

// A name that exists as a file selects a file font, with the suffix ".fnt" in any letter case
// meaning a bitmap font and anything else TrueType; other names are taken as system fonts. The
// recorded kind (2, 1 or 0) decides which label operation assignFontSize uses later.
void TextField::assignFontName(const std::string& name)
{
  if (FileUtils::shared()->isFileExist(name))
  {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".fnt") == 0)
    {
      renderer->assignBitmapFont(name, 0.0f);
      fontKindValue = 2;
    }
    else
    {
      // The current configuration is read and only its path and size replaced, so the other
      // settings survive the change of font.
      TrueTypeConfig config = renderer->readTrueTypeConfig();
      config.fontFilePath = name;
      config.fontSize = static_cast<float>(fontSizeValue);
      renderer->assignTrueTypeConfig(config);
      fontKindValue = 1;
    }
  }
  else
  {
    renderer->assignSystemFontName(name);
    // Coming from a TrueType font, the label is told explicitly that its system font must be
    // rebuilt.
    if (fontKindValue == 1)
      renderer->markSystemFontDirty();
    fontKindValue = 0;
  }
  fontNameValue = name;
  refitFromRenderer();
}

void TextField::assignFontSize(std::int32_t size)
{
  if (fontKindValue == 2)
  {
    renderer->assignBitmapFontSize(static_cast<float>(size));
  }
  else if (fontKindValue == 1)
  {
    TrueTypeConfig config = renderer->readTrueTypeConfig();
    config.fontSize = static_cast<float>(size);
    renderer->assignTrueTypeConfig(config);
  }
  else
  {
    renderer->assignSystemFontSize(static_cast<float>(size));
  }
  fontSizeValue = size;
  refitFromRenderer();
}

void TextField::assignMaxLengthEnabled(bool on)
{
  // Only the switch changes here: text already longer than the limit is cut at the next
  // replaceText.
  renderer->maxLengthEnabled = on;
}

void TextField::assignMaxLength(std::int32_t length)
{
  renderer->maxLength = length;
  // Passing the present text through replaceText applies the new limit to it at once, provided the
  // limit is enabled.
  replaceText(renderer->readText());
}

void TextField::assignPasswordEnabled(bool on)
{
  renderer->assignSecureEntry(on);
}

void TextField::assignPasswordStyleText(const char* text)
{
  renderer->assignPasswordStyleText(text != nullptr ? text : "");
  // The mask on display was built from the previous style, so the text is set again to rebuild it.
  // A null style has become an empty one by then.
  replaceText(renderer->readText());
}

void TextField::assignCursorEnabled(bool on)
{
  renderer->assignCursorEnabled(on);
}

void TextField::openKeyboard()
{
  renderer->openKeyboard();
}

void TextField::leaveKeyboard()
{
  renderer->closeKeyboard();
}

bool TextField::containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const
{
  if (!touchAreaEnabled)
    return Widget::containsScreenPoint(point, camera, hitPoint);
  const Vector2F& a = readAnchor();
  // The offset lines up the anchor points of the touch area and the field. With anchor 0.5, a
  // field 100 wide and a touch width of 140, x is 0.5 * (100 - 140) = -20, so the area runs from
  // -20 to 120.
  const Box2F area(a.x * (contentExtent.width - touchSize.width),
                   a.y * (contentExtent.height - touchSize.height), touchSize.width, touchSize.height);
  return screenPointHitsBox(point, camera, readWorldToLocalMatrix(), area, nullptr);
}

bool TextField::handleTouchBegan(Touch* touch, Event* event)
{
  const HandlerHold hold(this);
  const bool taken = Widget::handleTouchBegan(touch, event);
  // When the base handler's callbacks took the field away, it has already ended the touch with
  // leaveTouchMidway, so nothing more is done here.
  if (!hold.stillPlaced())
    return taken;
  // The base handler sets this for a touch it accepts and clears it for the rest, so a touch
  // elsewhere closes the keyboard.
  if (hit)
  {
    if (acceptsFocus())
      takeFocus();
    // The focus callbacks may have taken the field away: no keyboard for it then.
    if (!hold.stillPlaced())
    {
      leaveTouchMidway(hold, touch);
      return taken;
    }
    renderer->openKeyboard();
  }
  else
  {
    leaveKeyboard();
  }
  return taken;
}

void TextField::sizeChanged()
{
  Widget::sizeChanged();
  fitPending = true;
}

// Applies a pending size to the label and decides between one line and wrapping. With font size
// 10, a height of 18 is below 20 and gives one line, while 20 allows wrapping. A field that takes
// its size from the label is not treated as one line.
void TextField::fitRenderers()
{
  if (!fitPending || renderer == nullptr)
    return;
  if (!ignoreContentSize)
  {
    renderer->applyDimensions(contentExtent.width, contentExtent.height);
    // A field too low for two lines keeps what is typed on one line, instead of wrapping it below
    // the field: the line moves left to keep the caret in view and is clipped at the field's edges.
    oneLine = contentExtent.height < 2.0f * static_cast<float>(fontSizeValue);
    renderer->assignWrapEnabled(!oneLine);
    renderer->assignFitMode(LabelFitMode::Unfitted);
  }
  else
  {
    oneLine = false;
  }
  renderer->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
  fitPending = false;
}

void TextField::scrollToCaret()
{
  // Letter positions and line widths are read below, so a stale layout has to be rebuilt first.
  if (renderer->isContentDirty() || renderer->isSystemFontDirty())
    renderer->refreshContent();
  const float view = contentExtent.width;
  float scroll = 0.0f;
  // Without the keyboard (no caret) the line shows its start.
  const std::u32string& letters = renderer->readUtf32Text();
  const std::size_t mark =
      renderer->isCursorEnabled() && renderer->isAttached() ? letters.find(U'\b') : std::u32string::npos;
  const std::vector<Label::LetterRecord>& records = renderer->readLetterRecords();
  if (mark != std::u32string::npos && mark + 1 < records.size())
  {
    float caretWidth = static_cast<float>(fontSizeValue) * 0.25f;
    LetterDefinition caret;
    if (renderer->readFontAtlas() != nullptr &&
        renderer->readFontAtlas()->readLetterDefinition(
            static_cast<char32_t>(renderer->readCursorCharacter()), caret))
      caretWidth = caret.width;
    // The caret overlaps the letter after it: the view starts no later than either, and at the
    // line's start when the caret stands there.
    float caretLeft = mark == 0 ? 0.0f : records[mark + 1].x;
    if (mark + 2 < records.size())
      caretLeft = std::min(caretLeft, records[mark + 2].x);
    const float caretRight = caretLeft + caretWidth;
    const std::vector<float>& lines = renderer->readLineWidths();
    const float end = std::max(lines.empty() ? 0.0f : lines.front(), caretRight);
    // The least move from the last one that shows the whole caret.
    scroll = textScroll;
    // With a view of 100 and no scroll, a caret from 118 to 120 moves the scroll to 20. A caret
    // going back to 50 leaves it at 20, and one at 15 brings it down to 15.
    if (caretRight - scroll > view)
      scroll = caretRight - view;
    if (caretLeft < scroll)
      scroll = caretLeft;
    // The clamp keeps the line from being moved past its end, as after a deletion; a line narrower
    // than the view gets scroll 0.
    scroll = std::clamp(scroll, 0.0f, std::max(0.0f, end - view));
  }
  textScroll = scroll;
  renderer->assignPosition(Vector2F(contentExtent.width * 0.5f - scroll, contentExtent.height * 0.5f));
}

void TextField::traverse(Renderer* drawer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
    return;
  noteDrawn();
  // Must come before the test of oneLine, which it decides. Widget::traverse repeats this call and
  // noteDrawn, without effect: the pending mark is already cleared, and the frame is already
  // recorded.
  fitRenderers();
  if (oneLine && renderer != nullptr)
  {
    scrollToCaret();
    if (drawer != nullptr && Director::singleton()->readView() != nullptr)
    {
      traverseClipped(drawer, parentModelView, parentFlags);
      return;
    }
  }
  Widget::traverse(drawer, parentModelView, parentFlags);
}

void TextField::traverseClipped(Renderer* drawer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  // The field's rectangle in the view's points; the scissor is set and put back at draw time, around
  // everything the field draws (its own queue, from its lowest order to its highest).
  float left = std::numeric_limits<float>::max();
  // The bounds start inverted so that the first corner replaces all four. Taking the minimum and
  // maximum over the four corners gives an upright rectangle that encloses the field even when it
  // is rotated.
  float bottom = left;
  float right = std::numeric_limits<float>::lowest();
  float top = right;
  for (const Vector2F& corner :
       {Vector2F(0.0f, 0.0f), Vector2F(contentExtent.width, 0.0f), Vector2F(0.0f, contentExtent.height),
        Vector2F(contentExtent.width, contentExtent.height)})
  {
    const Vector2F world = mapLocalToWorld(corner);
    left = std::min(left, world.x);
    right = std::max(right, world.x);
    bottom = std::min(bottom, world.y);
    top = std::max(top, world.y);
  }
  // The commands are members because the drawer is handed raw pointers and runs them later; local
  // objects would be gone by then.
  if (clipGroup == nullptr)
  {
    clipGroup = std::make_unique<GroupCommand>(*drawer);
    clipBegin = std::make_unique<CallbackCommand>();
    clipEnd = std::make_unique<CallbackCommand>();
  }
  clipGroup->resetWithOrder(globalDepth);
  drawer->submitCommand(clipGroup.get());
  drawer->enterQueue(clipGroup->readQueueId());
  // The lowest possible order puts the scissor setup ahead of the field's own commands in this
  // queue, just as the highest one puts the restoration behind them.
  clipBegin->prepare(std::numeric_limits<float>::lowest());
  // The rectangle is captured by value because the callable runs after this method has returned.
  clipBegin->callable = [this, drawer, left, bottom, right, top]
  {
    savedScissorTest = drawer->scissorTestEnabled();
    savedScissorRect = drawer->scissorRect();
    if (GLView* view = Director::singleton()->readView())
      view->assignScissorInPoints(left, bottom, right - left, top - bottom);
    drawer->enableScissorTest(true);
  };
  drawer->submitCommand(clipBegin.get());
  Widget::traverse(drawer, parentModelView, parentFlags);
  clipEnd->prepare(std::numeric_limits<float>::max());
  clipEnd->callable = [this, drawer]
  {
    drawer->assignScissorRect(savedScissorRect[0], savedScissorRect[1], savedScissorRect[2],
                              savedScissorRect[3]);
    drawer->enableScissorTest(savedScissorTest);
  };
  drawer->submitCommand(clipEnd.get());
  // Balances enterQueue, so that commands submitted by later nodes do not land in this field's
  // group.
  drawer->leaveQueue();
}

Extent2F TextField::readAutoRenderSize()
{
  if (ignoreContentSize)
    return renderer->readContentExtent();
  // Measures the label free of the field's dimensions, then gives them back, so the query leaves
  // the layout as it was.
  renderer->applyDimensions(0.0f, 0.0f);
  const Extent2F size = renderer->readContentExtent();
  renderer->applyDimensions(contentExtent.width, contentExtent.height);
  return size;
}

void TextField::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<TextField*>(model);
  if (other == nullptr || renderer == nullptr || other->renderer == nullptr)
    return;
  UIEngineTextField* source = other->renderer;
  replaceText(source->readText());
  renderer->assignPlaceholder(source->readPlaceholder());
  refitFromRenderer();
  // The size goes first because assignFontName builds a TrueType configuration from the recorded
  // font size.
  assignFontSize(other->fontSizeValue);
  assignFontName(other->fontNameValue);
  renderer->maxLengthEnabled = source->maxLengthEnabled;
  renderer->maxLength = source->maxLength;
  // The first replaceText ran under the old limit; this one applies the copied limit to the text.
  replaceText(renderer->readText());
  renderer->assignSecureEntry(source->isSecureEntry());
  assignPasswordStyleText(source->readPasswordStyleText().c_str());
  // Copied after the text changes, so that the flags end up as the source's, and events pending
  // there are raised by the copy too.
  renderer->attachFlag = source->attachFlag;
  renderer->detachFlag = source->detachFlag;
  renderer->insertFlag = source->insertFlag;
  renderer->deleteFlag = source->deleteFlag;
  fieldCallback = other->fieldCallback;
  eventCallback = other->eventCallback;
}

} // namespace engine::ui
