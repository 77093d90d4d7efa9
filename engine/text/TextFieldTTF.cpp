/*
 * Turns keyboard input into an edited string and shows it through the label. Typing and cursor
 * edits update characterCount and cursorPosition first and then pass the input through assignText,
 * which rebuilds the shown string with mask, cursor mark or placeholder. Positions count UTF-8
 * characters, not bytes. Claiming or releasing the text input sets attached and redraws the same
 * way, while stepFrame blinks the letter sprite of the cursor mark. The delegate, when present,
 * can veto attaching, detaching, inserting, deleting and drawing.
 */
#include "engine/text/TextFieldTTF.h"

#include "engine/device/GLView.h"
#include "engine/foundation/TextConv.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Sprite.h"

namespace engine
{

namespace
{

// Seconds, counted down by stepFrame; a cursor that has just moved therefore stays visible for a
// full second before it blinks.
constexpr float fieldCursorShowTime = 1.0f;

// UTF-8 characters are the bytes that do not continue a sequence.
std::uint64_t fieldCharacterCount(const std::string& text)
{
  std::uint64_t count = 0;
  for (const char byte : text)
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80)
      ++count;
  return count;
}

// The characters of the text, one string each: a sequence starts at every byte that does not
// continue one, so any bytes split without loss.
std::vector<std::string> fieldSplit(const std::string& text)
{
  std::vector<std::string> characters;
  for (const char byte : text)
  {
    // The empty check covers text that begins with a continuation byte, as back() needs an element
    // to append to.
    if (characters.empty() || (static_cast<unsigned char>(byte) & 0xC0) != 0x80)
      characters.emplace_back();
    characters.back().push_back(byte);
  }
  return characters;
}

std::string fieldJoin(const std::vector<std::string>& characters)
{
  std::string text;
  for (const std::string& character : characters)
    text += character;
  return text;
}

GLView* fieldView()
{
  Director* director = Director::readExisting();
  return director != nullptr ? director->readView() : nullptr;
}

} // namespace

TextFieldTTF::TextFieldTTF() : Label(TextHAlignment::Left, TextVAlignment::Top)
{
}

TextFieldTTF::~TextFieldTTF() = default;

// ---- Keyboard ----

bool TextFieldTTF::openKeyboard()
{
  // The keyboard is shown only after the claim succeeds; without a view the claim still stands and
  // true is returned.
  const bool claimed = claimTextInput();
  if (claimed)
    if (GLView* view = fieldView())
      view->assignKeyboardVisible(true);
  return claimed;
}

bool TextFieldTTF::closeKeyboard()
{
  const bool released = releaseTextInput();
  if (released)
    if (GLView* view = fieldView())
      view->assignKeyboardVisible(false);
  return released;
}

bool TextFieldTTF::canClaimTextInput()
{
  return delegate == nullptr || !delegate->vetoAttach(this);
}

bool TextFieldTTF::canReleaseTextInput()
{
  return delegate == nullptr || !delegate->vetoDetach(this);
}

void TextFieldTTF::didClaimTextInput()
{
  if (attached)
    return;
  // Set before assignText, since placeCursorMark adds the mark only to an attached field.
  attached = true;
  if (cursorEnabled)
  {
    cursorPosition = characterCount;
    cursorTime = fieldCursorShowTime;
  }
  assignText(inputText);
}

void TextFieldTTF::didReleaseTextInput()
{
  if (!attached)
    return;
  attached = false;
  // Redraws without the cursor mark, and brings back the placeholder when the input is empty.
  assignText(inputText);
}

// ---- Shown text ----

void TextFieldTTF::takeColour(const ByteRGBA& colour)
{
  if (fontKind == FontKind::BitmapFont)
    assignColour(ByteRGB(colour.r, colour.g, colour.b));
  else
    Label::assignTextColour(colour);
}

void TextFieldTTF::assignText(const std::string& text)
{
  // The copy: the argument may be the input text itself.
  const std::string value = text;
  std::string shown;
  std::uint64_t n = 0;
  if (!value.empty())
  {
    inputText = value;
    n = fieldCharacterCount(inputText);
    if (secureEntry)
    {
      shown.reserve(passwordMask.size() * n);
      for (std::uint64_t i = 0; i < n; ++i)
        shown += passwordMask;
    }
    else
    {
      shown = inputText;
    }
  }
  else
  {
    inputText.clear();
  }
  if (cursorEnabled)
  {
    // A changed count sends the cursor to the end, so edits that place the cursor themselves store
    // the new characterCount before calling. With a count of 3 and the cursor at 1, assigning
    // "hello" moves it to 5, while another three-character text leaves it at 1.
    if (n != characterCount)
      cursorPosition = n;
    // Drops the letter sprites of the old text, so that stepFrame asks for the cursor's sprite
    // afresh at its new index.
    Label::detachAllChildren(false);
  }
  // An attached field with a cursor shows just the mark while empty, not the placeholder.
  if (!inputText.empty() || (cursorEnabled && attached))
  {
    placeCursorMark(shown);
    takeColour(inputTextColour);
    Label::assignText(shown);
  }
  else
  {
    takeColour(placeholderColour);
    Label::assignText(placeholder);
  }
  // Stored last because the cursor test above compares against the previous count.
  characterCount = n;
}

void TextFieldTTF::placeCursorMark(std::string& shown) const
{
  if (!cursorEnabled || !attached)
    return;
  std::string mark;
  if (fontKind == FontKind::TrueType || fontKind == FontKind::BitmapFont)
    mark.push_back('\b');
  mark.push_back(cursorCharacter);
  if (shown.empty())
  {
    shown = mark;
    return;
  }
  std::vector<std::string> characters = fieldSplit(shown);
  // Capped so that the insert stays within the vector. With "abc" and the cursor at 1 the mark
  // goes between a and b.
  const std::size_t at = std::min<std::size_t>(cursorPosition, characters.size());
  characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(at), mark);
  shown = fieldJoin(characters);
}

// ---- Typing ----

void TextFieldTTF::appendText(const std::string& text)
{
  receiveText(text.data(), text.size());
}

void TextFieldTTF::receiveText(const char* bytes, std::size_t length)
{
  if (bytes == nullptr)
    return;
  std::string text(bytes, length);
  // Input is cut at the first newline: "ab\ncd" inserts ab, then acts on the newline and drops cd.
  const std::size_t newline = text.find('\n');
  const bool closes = newline != std::string::npos;
  if (closes)
    text.resize(newline);
  if (!text.empty())
  {
    if (delegate != nullptr && delegate->vetoInsert(this, text.c_str(), text.size()))
      return;
    const std::uint64_t k = fieldCharacterCount(text);
    // Counted before assignText so that it sees no change and leaves the cursor alone. In "abc"
    // with the cursor at 1, typing "xy" makes the count 5 and the cursor 3, giving "axybc".
    characterCount += k;
    if (cursorEnabled)
    {
      std::vector<std::string> characters = fieldSplit(inputText);
      const std::vector<std::string> added = fieldSplit(text);
      const std::size_t at = std::min<std::size_t>(cursorPosition, characters.size());
      characters.insert(characters.begin() + static_cast<std::ptrdiff_t>(at), added.begin(), added.end());
      if (characterCount >= cursorPosition + k)
      {
        cursorPosition += k;
        cursorTime = fieldCursorShowTime;
      }
      assignText(fieldJoin(characters));
    }
    else
    {
      assignText(inputText + text);
    }
  }
  if (!closes)
    return;
  if (delegate != nullptr)
  {
    if (!delegate->vetoInsert(this, "\n", 1))
      closeKeyboard();
  }
  else
  {
    closeKeyboard();
  }
}

void TextFieldTTF::receiveDeleteBackward()
{
  if (inputText.empty())
    return;
  // Finds the byte length of the last character: for the bytes 61 C3 A9 it steps over A9, stops at
  // C3 and leaves k at 2.
  std::size_t k = 1;
  while (k < inputText.size() && (static_cast<unsigned char>(inputText[inputText.size() - k]) & 0xC0) == 0x80)
    ++k;
  if (delegate != nullptr && delegate->vetoDeleteBackward(this, inputText.data() + inputText.size() - k, k))
    return;
  if (k == inputText.size())
  {
    inputText.clear();
    characterCount = 0;
    if (cursorEnabled)
    {
      cursorPosition = 0;
      cursorTime = fieldCursorShowTime;
    }
    assignText(std::string());
    return;
  }
  if (!cursorEnabled)
  {
    assignText(inputText.substr(0, inputText.size() - k));
    return;
  }
  if (cursorPosition == 0)
    return;
  if (characterCount + 1 >= cursorPosition)
  {
    cursorPosition -= 1;
    cursorTime = fieldCursorShowTime;
    std::vector<std::string> characters = fieldSplit(inputText);
    if (cursorPosition < characters.size())
      characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(cursorPosition));
    // Taken before assignText, which would otherwise see a different count and move the cursor to
    // the end.
    characterCount = characters.size();
    assignText(fieldJoin(characters));
  }
}

void TextFieldTTF::receiveControlKey(std::int32_t keyCode)
{
  if (!cursorEnabled)
    return;
  switch (keyCode)
  {
  case keyEscape:
    closeKeyboard();
    break;
  case keyHome:
  case keyHomeAlternate:
    cursorPosition = 0;
    cursorTime = fieldCursorShowTime;
    assignText(inputText);
    break;
  case keyDelete:
  case keyDeleteAlternate:
    if (cursorPosition < characterCount)
    {
      std::vector<std::string> characters = fieldSplit(inputText);
      if (cursorPosition < characters.size())
        characters.erase(characters.begin() + static_cast<std::ptrdiff_t>(cursorPosition));
      if (characterCount >= cursorPosition)
        cursorTime = fieldCursorShowTime;
      characterCount = characters.size();
      assignText(fieldJoin(characters));
    }
    break;
  case keyEnd:
    cursorPosition = characterCount;
    cursorTime = fieldCursorShowTime;
    assignText(inputText);
    break;
  case keyLeft:
    if (cursorPosition > 0 && characterCount + 1 >= cursorPosition)
    {
      cursorPosition -= 1;
      cursorTime = fieldCursorShowTime;
      assignText(inputText);
    }
    break;
  case keyRight:
    if (cursorPosition < characterCount)
    {
      cursorPosition += 1;
      cursorTime = fieldCursorShowTime;
      assignText(inputText);
    }
    break;
  default:
    break;
  }
}

// ---- Cursor ----

void TextFieldTTF::assignCursorEnabled(bool on)
{
  if (on == cursorEnabled)
    return;
  cursorEnabled = on;
  // System fonts give no letter sprites, so there is nothing for stepFrame to blink.
  const bool blinks = fontKind == FontKind::TrueType || fontKind == FontKind::BitmapFont;
  if (on)
  {
    cursorPosition = characterCount;
    if (blinks)
      startPerFrameUpdate();
  }
  else
  {
    cursorPosition = 0;
    if (blinks)
      stopPerFrameUpdate();
  }
}

void TextFieldTTF::stepFrame(float dt)
{
  if (!cursorEnabled || !attached)
    return;
  float t = cursorTime - dt;
  // Once below -0.5 the timer restarts at 0.5, which gives about half a second shown and half a
  // second hidden.
  if (t < -0.5f)
    t = 0.5f;
  cursorTime = t;
  // The mark is '\b' followed by the cursor character, so at cursor position 1 the '\b' is letter
  // 1 and the cursor itself letter 2.
  Sprite* cursor = letterAt(static_cast<int>(cursorPosition) + 1);
  if (cursor == nullptr)
    return;
  if (fontKind == FontKind::BitmapFont)
    cursor->assignColour(readColour());
  cursor->assignOpacity(t >= 0.0f ? 255 : 0);
  cursor->assignNeedsQuadRefresh(true);
}

// ---- Colours and options ----

void TextFieldTTF::assignTextColour(const ByteRGBA& colour)
{
  inputTextColour = colour;
  if (inputText.empty())
    return;
  takeColour(colour);
}

void TextFieldTTF::assignPlaceholderColourRGB(const ByteRGB& colour)
{
  assignPlaceholderColour(ByteRGBA(colour, 255));
}

void TextFieldTTF::assignPlaceholderColour(const ByteRGBA& colour)
{
  placeholderColour = colour;
  if (inputText.empty())
    takeColour(colour);
}

void TextFieldTTF::assignPlaceholder(const std::string& text)
{
  placeholder = text;
  // While attached, the new text is only stored; the assignText call on release shows it if the
  // input is still empty.
  if (inputText.empty() && !attached)
  {
    takeColour(placeholderColour);
    Label::assignText(placeholder);
  }
}

void TextFieldTTF::assignSecureEntry(bool on)
{
  if (on == secureEntry)
    return;
  secureEntry = on;
  assignText(inputText);
}

void TextFieldTTF::assignPasswordStyleText(const std::string& text)
{
  if (text.empty() || text == passwordMask)
    return;
  passwordMask = text;
  assignText(inputText);
}

// ---- Drawing ----

void TextFieldTTF::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  // A veto skips the label's traversal altogether.
  if (delegate != nullptr && delegate->vetoDraw(this, renderer, parentModelView, parentFlags))
    return;
  Label::traverse(renderer, parentModelView, parentFlags);
}

} // namespace engine
