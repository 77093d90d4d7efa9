// The single-line text input widget. It draws through an editable label that is its own delegate and
// turns keyboard attach, detach, insertions and deletions into flags; once a frame the widget turns
// those flags into events. It adds a maximum length in characters, a password mode, a font chosen by
// system name, TrueType file or bitmap-font file, a touch area that may differ from its size, and
// opens the keyboard when touched.
#pragma once

#include "engine/text/TextFieldTTF.h"
#include "engine/widgets/Widget.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine
{
class CallbackCommand;
class GroupCommand;
} // namespace engine

namespace engine::ui
{

class UIEngineTextField : public TextFieldTTF, public TextFieldDelegate
{
public:
  UIEngineTextField() = default;
  ~UIEngineTextField() override = default;

  static UIEngineTextField* make();

  virtual bool vetoAttach(TextFieldTTF* field) override;
  virtual bool vetoDetach(TextFieldTTF* field) override;
  virtual bool vetoInsert(TextFieldTTF* field, const char* text, std::size_t length) override;
  virtual bool vetoDeleteBackward(TextFieldTTF* field, const char* deleted, std::size_t length) override;
  void enterStage() override;
  void receiveText(const char* bytes, std::size_t length) override;

  void showPasswordText(const std::string& text);

  bool maxLengthEnabled = false;
  std::int32_t maxLength = 0;
  bool attachFlag = false;
  bool detachFlag = false;
  bool insertFlag = false;
  bool deleteFlag = false;
};

class TextField : public Widget
{
public:
  enum class EventType : std::int32_t
  {
    KeyboardOpened = 0,
    KeyboardClosed = 1,
    TextInserted = 2,
    TextDeleted = 3,
  };
  using FieldCallback = std::function<void(Ref*, EventType)>;

  TextField() = default;
  ~TextField() override;

  static TextField* make();
  static Ref* makeInstance() { return make(); }

  std::string describe() const override { return "TextField"; }
  bool prepare() override;
  void enterStage() override;
  void stepFrame(float dt) override;
  void prepareRenderers() override;
  bool containsScreenPoint(const Vector2F& point, const Camera* camera, Vector3F* hitPoint) const override;
  bool handleTouchBegan(Touch* touch, Event* event) override;
  Node* readRendererNode() override { return renderer; }
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void fitRenderers() override;
  void traverse(Renderer* drawer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  Widget* makeBlankCopy() override { return TextField::make(); }
  void copyKindProperties(Widget* model) override;

  virtual void leaveKeyboard();
  virtual Extent2F readAutoRenderSize();

  void replaceText(const std::string& text);
  const std::string& readText() const;
  void assignPlaceholder(const std::string& text);
  void assignFontName(const std::string& name);
  void assignFontSize(std::int32_t size);
  const std::string& fontName() const { return fontNameValue; }
  std::int32_t fontSize() const { return fontSizeValue; }
  std::int32_t fontKind() const { return fontKindValue; }
  void assignMaxLengthEnabled(bool on);
  void assignMaxLength(std::int32_t length);
  void assignPasswordEnabled(bool on);
  void assignPasswordStyleText(const char* text);
  void assignCursorEnabled(bool on);
  void openKeyboard();
  void assignTouchSize(const Extent2F& size) { touchSize = size; }
  const Extent2F& readTouchSize() const { return touchSize; }
  void assignTouchAreaEnabled(bool on) { touchAreaEnabled = on; }
  void assignEventCallback(const FieldCallback& callback) { fieldCallback = callback; }
  UIEngineTextField* readRenderer() const { return renderer; }
  // How far a one-line field's text is moved left to keep the caret in view.
  float readTextScroll() const { return textScroll; }

private:
  // Raises the event; false once a callback took the field away.
  bool raise(EventType type, const HandlerHold& hold);
  void refitFromRenderer();
  // A one-line field moves its text left as far as the caret needs, and no further.
  void scrollToCaret();
  // Draws the field with what it shows clipped to its own rectangle.
  void traverseClipped(Renderer* drawer, const Matrix4F& parentModelView, std::uint32_t parentFlags);

  UIEngineTextField* renderer = nullptr;
  Extent2F touchSize;
  bool touchAreaEnabled = false;
  FieldCallback fieldCallback;
  bool fitPending = true;
  std::string fontNameValue = "Thonburi";
  std::int32_t fontSizeValue = 10;
  std::int32_t fontKindValue = 0;
  bool oneLine = false;
  float textScroll = 0.0f;
  std::unique_ptr<GroupCommand> clipGroup;
  std::unique_ptr<CallbackCommand> clipBegin;
  std::unique_ptr<CallbackCommand> clipEnd;
  // The scissor state found when the clipped drawing starts, put back when it ends.
  bool savedScissorTest = false;
  std::array<float, 4> savedScissorRect{};
};

} // namespace engine::ui
