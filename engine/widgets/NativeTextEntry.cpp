#include "engine/widgets/NativeTextEntry.h"

#include "engine/widgets/WidgetUtils.h"

#include <new>

namespace engine::ui
{

namespace textentry_detail
{
std::size_t characters(const std::string& text)
{
  std::size_t count = 0;
  for (unsigned char byte : text)
    if ((byte & 0xC0) != 0x80)
      ++count;
  return count;
}
} // namespace textentry_detail

// ---- Views ----

void EngineUISingleLineTextField::receiveText(const char* text, std::size_t length)
{
  if (text == nullptr)
    return;
  // The text before a newline is reported as changed before the newline ends the editing.
  const std::string incoming(text, length);
  const std::size_t newline = incoming.find('\n');
  const std::string before = readText();
  TextFieldTTF::receiveText(incoming.data(), newline == std::string::npos ? incoming.size() : newline);
  if (entry != nullptr && readText() != before)
    entry->textChanged();
  if (newline != std::string::npos)
    TextFieldTTF::receiveText("\n", 1);
}

void EngineUISingleLineTextField::receiveDeleteBackward()
{
  const std::string before = readText();
  TextFieldTTF::receiveDeleteBackward();
  if (entry != nullptr && readText() != before)
    entry->textChanged();
}

// ---- Entry ----

UIEditBoxImplIOS_objc::UIEditBoxImplIOS_objc(const Box2F& frame, EditBoxBridge* box)
    : editBox(box), frameRect(frame)
{
  createMultiLineTextField();
}

UIEditBoxImplIOS_objc::~UIEditBoxImplIOS_objc()
{
  if (input != nullptr)
  {
    input->assignDelegate(nullptr);
    if (input->isAttached())
      input->closeKeyboard();
    input->dropReference();
  }
}

void UIEditBoxImplIOS_objc::createSingleLineTextField()
{
  auto* view = new (std::nothrow) EngineUISingleLineTextField(this);
  if (view != nullptr)
    setTextInput(view);
}

void UIEditBoxImplIOS_objc::createMultiLineTextField()
{
  auto* view = new (std::nothrow) EngineUIMultilineTextField(this);
  if (view != nullptr)
    setTextInput(view);
}

void UIEditBoxImplIOS_objc::setTextInput(EngineUISingleLineTextField* view)
{
  if (view == input)
    return;
  view->assignVisibility(false);
  view->assignDelegate(this);
  returnKeyValue = ReturnKey::Default;
  if (input != nullptr)
  {
    view->assignTextColour(input->readInputTextColour());
    view->assignPlaceholder(input->readPlaceholder());
    view->assignSystemFontName(input->readSystemFontName());
    view->assignSystemFontSize(input->readSystemFontSize());
    view->assignPlaceholderFont(input->readPlaceholderFont());
    view->assignPlaceholderColour(input->readPlaceholderColour());
    view->assignSecureEntry(input->isSecureEntry());
    view->assignText(input->readText());
    input->assignDelegate(nullptr);
    if (input->isAttached())
      input->closeKeyboard();
    input->dropReference();
  }
  else
  {
    view->assignTextColour(ByteRGBA(255, 255, 255, 255));
    view->assignSystemFontSize(frameRect.size.height * 2.0f / 3.0f);
    view->assignPlaceholderColour(ByteRGBA(170, 170, 170, 255));
  }
  input = view;
  setInputFlag(inputFlag);
  setReturnType(returnType);
}

void UIEditBoxImplIOS_objc::setInputMode(std::int32_t mode)
{
  if (mode == 0 && !input->isMultiline())
    createMultiLineTextField();
  else if (mode != 0 && input->isMultiline())
    createSingleLineTextField();
  switch (mode)
  {
  case 1:
    keyboard = KeyboardType::Email;
    break;
  case 2:
  case 5:
    keyboard = KeyboardType::DecimalPad;
    break;
  case 3:
    keyboard = KeyboardType::Phone;
    break;
  case 4:
    keyboard = KeyboardType::Url;
    break;
  default:
    keyboard = KeyboardType::Default;
    break;
  }
}

void UIEditBoxImplIOS_objc::setInputFlag(std::int32_t flag)
{
  inputFlag = flag;
  switch (flag)
  {
  case 0:
    input->assignSecureEntry(true);
    break;
  case 1:
    noAutocorrection = true;
    break;
  case 2:
    capitals = Capitalisation::Words;
    break;
  case 3:
    capitals = Capitalisation::Sentences;
    break;
  case 4:
    capitals = Capitalisation::All;
    break;
  case 5:
    capitals = Capitalisation::None;
    break;
  default:
    break;
  }
}

void UIEditBoxImplIOS_objc::setReturnType(std::int32_t type)
{
  returnType = type;
  switch (type)
  {
  case 1:
    returnKeyValue = ReturnKey::Done;
    break;
  case 2:
    returnKeyValue = ReturnKey::Send;
    break;
  case 3:
    returnKeyValue = ReturnKey::Search;
    break;
  case 4:
    returnKeyValue = ReturnKey::Go;
    break;
  case 5:
    returnKeyValue = ReturnKey::Next;
    break;
  default:
    returnKeyValue = ReturnKey::Default;
    break;
  }
}

void UIEditBoxImplIOS_objc::setText(const std::string& value)
{
  input->assignText(value);
}

std::string UIEditBoxImplIOS_objc::text() const
{
  return input != nullptr ? input->readText() : std::string();
}

void UIEditBoxImplIOS_objc::setTextColor(const ByteRGBA& colour)
{
  input->assignTextColour(colour);
}

void UIEditBoxImplIOS_objc::setPlaceHolder(const std::string& value)
{
  input->assignPlaceholder(value);
}

void UIEditBoxImplIOS_objc::setFont(const std::string& name, float size)
{
  input->assignSystemFontName(name);
  input->assignSystemFontSize(size);
}

void UIEditBoxImplIOS_objc::setVisible(bool on)
{
  input->assignVisibility(on);
}

void UIEditBoxImplIOS_objc::openKeyboard()
{
  input->assignVisibility(true);
  input->openKeyboard();
}

void UIEditBoxImplIOS_objc::closeKeyboard()
{
  input->closeKeyboard();
  input->assignVisibility(false);
}

EditEndAction UIEditBoxImplIOS_objc::getEndAction() const
{
  if (!returnPressedValue)
    return EditEndAction::None;
  if (returnType == 5)
    return EditEndAction::NextField;
  if (returnType == 2 || returnType == 3 || returnType == 4)
    return EditEndAction::Return;
  return EditEndAction::None;
}

// ---- Editing ----

bool UIEditBoxImplIOS_objc::shouldBeginEditing()
{
  editState = true;
  returnPressedValue = false;
  if (editBox != nullptr)
    if (EditBoxListener* listener = editBox->readListener())
      listener->editingBegan(editBox);
  return true;
}

bool UIEditBoxImplIOS_objc::shouldChangeCharacters(std::size_t rangeStart, std::size_t rangeLength,
                                                   const std::string& replacement)
{
  const std::int32_t limit = editBox != nullptr ? editBox->maximumLength() : -1;
  if (limit < 0)
    return true;
  const std::size_t current = textentry_detail::characters(text());
  if (rangeStart > current || rangeLength > current - rangeStart)
    return false;
  return current + textentry_detail::characters(replacement) - rangeLength <= static_cast<std::size_t>(limit);
}

void UIEditBoxImplIOS_objc::textChanged()
{
  std::string value = text();
  const std::int32_t limit = editBox != nullptr ? editBox->maximumLength() : -1;
  if (limit >= 0 && textentry_detail::characters(value) > static_cast<std::size_t>(limit))
  {
    value = WidgetUtils::utf8Substring(value, 0, static_cast<std::size_t>(limit));
    input->assignText(value);
  }
  if (editBox == nullptr)
    return;
  editBox->storeText(value);
  if (EditBoxListener* listener = editBox->readListener())
    listener->textChanged(editBox, value);
}

bool UIEditBoxImplIOS_objc::shouldReturn()
{
  returnPressedValue = true;
  closeKeyboard();
  return false;
}

bool UIEditBoxImplIOS_objc::shouldEndEditing()
{
  editState = false;
  if (editBox == nullptr)
    return true;
  if (input->isMultiline())
    editBox->viewEditingEnded();
  const std::string value = text();
  editBox->storeText(value);
  if (EditBoxListener* listener = editBox->readListener())
  {
    listener->editingEndedWithAction(editBox, getEndAction());
    listener->editingFinished(editBox);
  }
  editBox->showText(value);
  return true;
}

bool UIEditBoxImplIOS_objc::vetoAttach(TextFieldTTF* field)
{
  (void)field;
  return !shouldBeginEditing();
}

bool UIEditBoxImplIOS_objc::vetoDetach(TextFieldTTF* field)
{
  (void)field;
  return !shouldEndEditing();
}

bool UIEditBoxImplIOS_objc::vetoInsert(TextFieldTTF* field, const char* text, std::size_t length)
{
  (void)field;
  if (length == 1 && text[0] == '\n')
  {
    // A single-line field ends editing at the return key; it inserts no return of its own.
    if (!input->isMultiline())
    {
      returnPressedValue = true;
      return false;
    }
    return !shouldChangeCharacters(textentry_detail::characters(this->text()), 0, "\n");
  }
  return !shouldChangeCharacters(textentry_detail::characters(this->text()), 0, std::string(text, length));
}

bool UIEditBoxImplIOS_objc::vetoDeleteBackward(TextFieldTTF* field, const char* deleted, std::size_t length)
{
  (void)field;
  (void)deleted;
  (void)length;
  return false;
}

} // namespace engine::ui
