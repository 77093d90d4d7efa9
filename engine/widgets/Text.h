// Widgets that show text through one label: Text for system and TrueType fonts, TextAtlas for
// character-map images and TextBMFont for bitmap fonts. Each keeps the label's size and the widget's
// in step and scales the label to fill the widget when the widget does not take its size from the
// text.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/text/Label.h"
#include "engine/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace engine::ui
{

// A text widget whose label uses a system or TrueType font, chosen by whether the font name is an
// existing file. Setters change the label at once, while scaling waits for fitRenderers.
class Text : public Widget, public BlendProtocol
{
public:
  enum class FontKind : std::int32_t
  {
    System = 0,
    TrueType = 1,
  };

  Text() = default;
  ~Text() override;

  static Text* make();
  static Text* makeWithText(const std::string& text, const std::string& fontName, float fontSize);

  // Differs from the name "Text" under which the factory entry makes this type.
  std::string describe() const override { return "Label"; }
  // Null until prepareRenderers has made the label.
  Node* readRendererNode() override { return label; }
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void showNormalState() override;
  void showPressedState() override;
  // Left empty, so disabling the widget does not change the label's scale.
  void showDisabledState() override {}
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return Text::make(); }
  void copyKindProperties(Widget* model) override;

  // The size of the text without wrapping. It is not const because it changes the label's
  // dimensions while measuring.
  virtual Extent2F naturalTextSize();
  virtual Sprite* letterAt(int index);
  void assignBlend(const BlendFactors& factors) override;
  const BlendFactors& readBlend() const override;
  virtual bool prepareWithText(const std::string& text, const std::string& fontName, float fontSize);

  void useFont(const std::string& name);
  void changeFontSize(float size);
  void replaceText(const std::string& text);
  const std::string& currentText() const;
  float currentFontSize() const { return fontSize; }
  const std::string& currentFontName() const { return fontName; }
  FontKind fontKind() const { return kind; }
  void setWrapArea(const Extent2F& size);
  Extent2F wrapArea() const;
  void setHorizontalAlign(TextHAlignment value);
  void setVerticalAlign(TextVAlignment value);
  void setTextColour(const ByteRGBA& colour);
  void setTouchScaleChange(bool on) { touchScaleChange = on; }
  bool readTouchScaleChange() const { return touchScaleChange; }
  void applyShadow(const ByteRGBA& colour, const Extent2F& offset, int blurRadius);
  void applyOutline(const ByteRGBA& colour, int size);
  Label* readLabel() const { return label; }

private:
  // Passes the label's extent to the widget and marks the fit as pending. The label must not be
  // null.
  void adoptLabelSize();

  // While this is off, the pressed and normal states leave the label's scale alone.
  bool touchScaleChange = false;
  // The scales given by the last fit, to which the label returns after a press.
  float normalScaleX = 1.0f;
  float normalScaleY = 1.0f;
  std::string fontName = "Thonburi";
  // Kept beside the label because useFont needs it to fill in a TrueType configuration.
  float fontSize = 10.0f;
  // Added to both normal scales while pressed, so 1 becomes 1.5.
  float pressedScaleOffset = 0.5f;
  // Attached to the widget as a protected child; null before preparation or when it could not be
  // made.
  Label* label = nullptr;
  // Starts true so that the first fitRenderers call does its work.
  bool labelFitPending = true;
  FontKind kind = FontKind::System;
};

// Shows text from a character-map image. The whole setup arrives in one assignProperties call, and
// the fields below keep its arguments so that a copy can repeat it.
class TextAtlas : public Widget
{
public:
  TextAtlas() = default;
  ~TextAtlas() override;

  static TextAtlas* make();

  std::string describe() const override { return "TextAtlas"; }
  Node* readRendererNode() override { return label; }
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return TextAtlas::make(); }
  void copyKindProperties(Widget* model) override;

  void assignProperties(const std::string& text, const std::string& charMapFile, std::int32_t itemWidth,
                        std::int32_t itemHeight, const std::string& firstCharacter);
  Label* readLabel() const { return label; }

private:
  Label* label = nullptr;
  std::string text;
  std::string charMapFile;
  std::int32_t itemWidth = 0;
  std::int32_t itemHeight = 0;
  // Only the first byte is used, as the code at which the map starts; empty means code 0.
  std::string firstCharacter;
  bool labelFitPending = true;
};

// Shows text in a bitmap font. File and text are set separately, each one taking over the label's
// new size.
class TextBMFont : public Widget
{
public:
  TextBMFont() = default;
  ~TextBMFont() override;

  static TextBMFont* make();

  std::string describe() const override { return "TextBMFont"; }
  Node* readRendererNode() override { return label; }
  Extent2F readRendererSize() const override;
  void sizeChanged() override;
  void prepareRenderers() override;
  void fitRenderers() override;
  Widget* makeBlankCopy() override { return TextBMFont::make(); }
  void copyKindProperties(Widget* model) override;

  void useFntFile(const std::string& file);
  void replaceText(const std::string& value);
  const std::string& currentText() const { return text; }
  Label* readLabel() const { return label; }

private:
  Label* label = nullptr;
  std::string fntFile;
  // Updated only when the label accepts a different text, so it stays empty on a widget without a
  // label.
  std::string text;
  bool labelFitPending = true;
};

} // namespace engine::ui
