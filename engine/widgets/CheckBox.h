// Two-state widgets: a box with an optional tick over it, with separate images for the pressed box
// and the disabled box and tick. The check box toggles when a touch ends on it and reports the change.
#pragma once

#include "engine/widgets/Widget.h"

#include <array>
#include <cstdint>
#include <string>

namespace engine
{
class Sprite;
}

namespace engine::ui
{

// Holds the drawing and the state of the toggle; reporting a change is left to the derived class
// through raiseTickChanged.
class AbstractCheckButton : public Widget
{
public:
  ~AbstractCheckButton() override = default;

  bool prepare() override;
  Node* readRendererNode() override;
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  void showDisabledState() override;
  void fitRenderers() override;
  void copyKindProperties(Widget* model) override;

  // Prepares the widget and then hands the names to useImages; when preparation fails it returns
  // false and loads nothing.
  virtual bool prepareWithImages(const std::string& box, const std::string& boxPressed,
                                 const std::string& tick, const std::string& boxDisabled,
                                 const std::string& tickDisabled, std::int32_t kind);
  virtual void raiseTickChanged(bool ticked) = 0;

  // Changes the flag and the tick sprite together without raising an event, so code can set the
  // state silently. Repeating the current state does nothing.
  void setTicked(bool on);
  bool isTicked() const { return ticked; }
  // An empty name for the pressed image means there is none, and the pressed state is then shown
  // by zooming the box and the tick.
  void useImages(const std::string& box, const std::string& boxPressed, const std::string& tick,
                 const std::string& boxDisabled, const std::string& tickDisabled, std::int32_t kind);
  void useBoxImage(const std::string& name, std::int32_t kind);
  void useBoxPressedImage(const std::string& name, std::int32_t kind);
  void useTickImage(const std::string& name, std::int32_t kind);
  void useBoxDisabledImage(const std::string& name, std::int32_t kind);
  void useTickDisabledImage(const std::string& name, std::int32_t kind);

  Sprite* boxRenderer() const { return renderers[box]; }
  Sprite* boxPressedRenderer() const { return renderers[boxPressed]; }
  Sprite* tickRenderer() const { return renderers[tick]; }
  Sprite* boxDisabledRenderer() const { return renderers[boxDisabled]; }
  Sprite* tickDisabledRenderer() const { return renderers[tickDisabled]; }
  float readBoxScaleX() const { return boxScaleX; }
  float readBoxScaleY() const { return boxScaleY; }

  // These are indices into the parallel arrays below, whose length of 5 must grow with them.
  static constexpr std::size_t box = 0;
  static constexpr std::size_t boxPressed = 1;
  static constexpr std::size_t tick = 2;
  static constexpr std::size_t boxDisabled = 3;
  static constexpr std::size_t tickDisabled = 4;

protected:
  AbstractCheckButton() = default;

private:
  // Loads the image into a renderer by kind; the caller decides when.
  void loadInto(std::size_t which, const std::string& name, std::int32_t kind);
  void applyShaders(bool grey);

  // A slot is null if its sprite could not be made; the pointers are raw and this class does not
  // release them.
  std::array<Sprite*, 5> renderers{};
  bool ticked = true;
  bool boxPressedLoaded = false;
  bool boxDisabledLoaded = false;
  bool tickDisabledLoaded = false;
  std::array<std::int32_t, 5> kinds{};
  // Added to the box scale while pressed, when no pressed image is loaded.
  float zoom = 0.1f;
  float boxScaleX = 1.0f;
  float boxScaleY = 1.0f;
  // One mark per slot, set when an image or the size changes and used up by fitRenderers.
  std::array<bool, 5> fitPending{true, true, true, true, true};
  std::array<std::string, 5> names;
};

class CheckBox : public AbstractCheckButton
{
public:
  // The values run opposite to the flag read as a number: ticking the box sends 0 to the callback,
  // unticking sends 1.
  enum class CheckEventKind : std::int32_t
  {
    Ticked = 0,
    Unticked = 1,
  };

  CheckBox();
  ~CheckBox() override = default;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static CheckBox* make();

  std::string describe() const override { return "CheckBox"; }
  void handleTouchEnded(Touch* touch, Event* event) override;
  Widget* makeBlankCopy() override { return CheckBox::make(); }
  void copyKindProperties(Widget* model) override;
  void raiseTickChanged(bool nowTicked) override;
};

} // namespace engine::ui
