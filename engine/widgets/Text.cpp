/*
 * Drives one label per widget for three kinds of text widget. A change to the font or text goes to
 * the label first; the widget then takes over the label's new size and marks the fit as pending.
 * The scaling and centring happen later, in fitRenderers, so several changes in a row cost one
 * fit. The label is made in prepareRenderers, and many methods do nothing when it is null. Copying
 * replays the model's settings through the same setters where they exist.
 */
#include "engine/widgets/Text.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/TrueTypeConfig.h"

#include <new>

namespace engine::ui
{

namespace text_detail
{
// These entries are built during static initialisation and pair a type name with a maker; the
// lambdas run only when the maker is called.
const ObjectFactory::TypeEntry textFactoryEntry("Text", []() -> Ref* { return Text::make(); });
const ObjectFactory::TypeEntry textAtlasFactoryEntry("TextAtlas", []() -> Ref* { return TextAtlas::make(); });
const ObjectFactory::TypeEntry textBMFontFactoryEntry("TextBMFont",
                                                      []() -> Ref* { return TextBMFont::make(); });
// Readers get this by reference when there is no label, so it must outlive the call.
const BlendFactors noBlend{};

// The widget is given the label as a protected child at depth -1. Null comes back when no label
// could be made, which is why callers test their pointer.
Label* makeLabel(ProtectedNode* owner)
{
  Label* label = Label::makeEmpty();
  if (label != nullptr)
    owner->attachProtectedChildWithTag(label, -1, -1);
  return label;
}

// Scales the label to fill the widget unless the widget takes its size from the text, then centres
// it. Returns the scales given when the label was stretched.
void fitLabel(Label* label, bool ignoring, const Extent2F& size, float* scaleX, float* scaleY)
{
  if (!ignoring)
  {
    const Extent2F natural = label->readContentExtent();
    // Empty text has no extent to divide by. The label gets scale 1, and its position and the
    // caller's stored scales stay as they were.
    if (natural.width <= 0.0f || natural.height <= 0.0f)
    {
      label->assignScale(1.0f);
      return;
    }
    // Each axis is scaled by itself, so the text may be stretched: a 100 by 20 label in a 200 by
    // 30 widget gets 2 and 1.5.
    const float sx = size.width / natural.width;
    const float sy = size.height / natural.height;
    label->assignScaleX(sx);
    label->assignScaleY(sy);
    // The two output pointers are passed together or not at all; only the first is tested.
    if (scaleX != nullptr)
    {
      *scaleX = sx;
      *scaleY = sy;
    }
  }
  else
  {
    label->assignScale(1.0f);
    if (scaleX != nullptr)
    {
      *scaleX = 1.0f;
      *scaleY = 1.0f;
    }
  }
  label->assignPosition(Vector2F(size.width * 0.5f, size.height * 0.5f));
}

ByteRGBA bytesOf(const Color4F& colour)
{
  // The fraction is cut off, so 0.5 gives 127 and 1.0 gives 255. Channels must lie in 0 to 1,
  // because converting a float that does not fit the byte is undefined.
  return ByteRGBA(static_cast<std::uint8_t>(colour.r * 255.0f), static_cast<std::uint8_t>(colour.g * 255.0f),
                  static_cast<std::uint8_t>(colour.b * 255.0f), static_cast<std::uint8_t>(colour.a * 255.0f));
}
} // namespace text_detail

// ---- Text ----

Text::~Text() = default;

Text* Text::make()
{
  return makePrepared<Text>();
}

Text* Text::makeWithText(const std::string& text, const std::string& name, float size)
{
  auto* widget = new (std::nothrow) Text();
  if (widget == nullptr)
    return nullptr;
  if (!widget->prepareWithText(text, name, size))
  {
    widget->dropReference();
    return nullptr;
  }
  widget->deferRelease();
  return widget;
}

bool Text::prepareWithText(const std::string& text, const std::string& name, float size)
{
  // The label is checked after prepare, since the setters below would quietly do nothing without
  // one.
  if (!Widget::prepare() || label == nullptr)
    return false;
  // The font comes first because it decides kind, which changeFontSize uses to choose how the size
  // is set. The text goes last, with the font settled.
  useFont(name);
  changeFontSize(size);
  replaceText(text);
  return true;
}

void Text::prepareRenderers()
{
  label = text_detail::makeLabel(this);
}

Extent2F Text::readRendererSize() const
{
  return label != nullptr ? label->readContentExtent() : Extent2F();
}

// Callers must have checked the label. The fit is marked pending even if the size did not change,
// because the label's own contents may have.
void Text::adoptLabelSize()
{
  adoptRendererSize(label->readContentExtent());
  labelFitPending = true;
}

void Text::useFont(const std::string& name)
{
  if (label == nullptr)
    return;
  // An existing file is loaded as TrueType whatever its extension; any other name is taken as a
  // system font.
  if (FileUtils::shared()->isFileExist(name))
  {
    TrueTypeConfig config = label->readTrueTypeConfig();
    config.fontFilePath = name;
    config.fontSize = fontSize;
    label->assignTrueTypeConfig(config);
    kind = FontKind::TrueType;
  }
  else
  {
    label->assignSystemFontName(name);
    // Looks at the kind of the previous font, so it must come before the assignment below.
    if (kind == FontKind::TrueType)
      label->markSystemFontDirty();
    kind = FontKind::System;
  }
  fontName = name;
  adoptLabelSize();
}

void Text::changeFontSize(float size)
{
  if (label == nullptr)
    return;
  if (kind == FontKind::TrueType)
  {
    TrueTypeConfig config = label->readTrueTypeConfig();
    config.fontSize = size;
    label->assignTrueTypeConfig(config);
  }
  else
  {
    label->assignSystemFontSize(size);
  }
  fontSize = size;
  adoptLabelSize();
}

void Text::replaceText(const std::string& text)
{
  // Setting the same text again costs no new layout and no refit.
  if (label == nullptr || label->readText() == text)
    return;
  label->assignText(text);
  adoptLabelSize();
}

const std::string& Text::currentText() const
{
  static const std::string empty;
  return label != nullptr ? label->readText() : empty;
}

void Text::setWrapArea(const Extent2F& size)
{
  label->applyDimensions(size.width, size.height);
  // When the widget does not follow the text's size, the wrap area also becomes its own custom
  // size.
  if (!ignoreContentSize)
    customSize = size;
  adoptLabelSize();
}

Extent2F Text::wrapArea() const
{
  return label->readDimensions();
}

void Text::setHorizontalAlign(TextHAlignment value)
{
  // The label takes both alignments at once, so the other one is read back and passed unchanged.
  label->applyAlignments(value, label->readVerticalAlignment());
}

void Text::setVerticalAlign(TextVAlignment value)
{
  label->applyAlignments(label->readHorizontalAlignment(), value);
}

void Text::setTextColour(const ByteRGBA& colour)
{
  label->assignTextColour(colour);
}

void Text::applyShadow(const ByteRGBA& colour, const Extent2F& offset, int blurRadius)
{
  label->applyShadow(colour, offset, blurRadius);
}

void Text::applyOutline(const ByteRGBA& colour, int size)
{
  label->applyOutline(colour, size);
  // An outline can change the label's extent, so the size is taken over again; the shadow and
  // colour setters do not do this.
  adoptLabelSize();
}

Sprite* Text::letterAt(int index)
{
  return label->letterAt(index);
}

void Text::assignBlend(const BlendFactors& factors)
{
  if (label != nullptr)
    label->assignBlend(factors);
}

const BlendFactors& Text::readBlend() const
{
  return label != nullptr ? label->readBlend() : text_detail::noBlend;
}

Extent2F Text::naturalTextSize()
{
  if (label == nullptr)
    return Extent2F();
  if (ignoreContentSize)
    return label->readContentExtent();
  // Lifts the bounds for a moment to measure the text unwrapped, then sets them to the widget's
  // extent, the same values fitRenderers applies.
  label->applyDimensions(0.0f, 0.0f);
  const Extent2F natural = label->readContentExtent();
  label->applyDimensions(contentExtent.width, contentExtent.height);
  return natural;
}

void Text::showNormalState()
{
  if (!touchScaleChange || label == nullptr)
    return;
  label->assignScaleX(normalScaleX);
  label->assignScaleY(normalScaleY);
}

void Text::showPressedState()
{
  if (!touchScaleChange || label == nullptr)
    return;
  // The offset is added to each axis, not multiplied: scales of 2 and 1.5 become 2.5 and 2.
  // showNormalState goes back to the scales stored by the last fit.
  label->assignScaleX(normalScaleX + pressedScaleOffset);
  label->assignScaleY(normalScaleY + pressedScaleOffset);
}

void Text::sizeChanged()
{
  Widget::sizeChanged();
  labelFitPending = true;
}

void Text::fitRenderers()
{
  if (!labelFitPending || label == nullptr)
    return;
  labelFitPending = false;
  // Must come before fitLabel, which divides by the extent the label has once these dimensions are
  // applied.
  if (!ignoreContentSize)
    label->applyDimensions(contentExtent.width, contentExtent.height);
  text_detail::fitLabel(label, ignoreContentSize, contentExtent, &normalScaleX, &normalScaleY);
}

void Text::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<Text*>(model);
  if (other == nullptr || label == nullptr || other->label == nullptr)
    return;
  Label* source = other->label;
  // Font, then size, then text, in the same order as prepareWithText and for the same reason.
  useFont(other->fontName);
  changeFontSize(other->fontSize);
  label->assignTextColour(source->readTextColour());
  replaceText(source->readText());
  touchScaleChange = other->touchScaleChange;
  setHorizontalAlign(source->readHorizontalAlignment());
  setVerticalAlign(source->readVerticalAlignment());
  const Extent2F dimensions = source->readDimensions();
  label->applyDimensions(dimensions.width, dimensions.height);
  if (!ignoreContentSize)
    customSize = dimensions;
  adoptLabelSize();
  // Follows adoptLabelSize so that the model's extent replaces the one taken from the label.
  assignContentExtent(other->readContentExtent());
  // The label reports one current effect, so outline and glow exclude each other here. Glow is
  // carried over only for TrueType fonts. The shadow is checked apart from both.
  if (source->readCurrentEffect() == TextEffect::Outline)
  {
    label->applyOutline(text_detail::bytesOf(source->readEffectColour()),
                        static_cast<int>(source->readOutlineSize()));
    adoptLabelSize();
  }
  else if (source->readCurrentEffect() == TextEffect::Glow && kind == FontKind::TrueType)
  {
    label->applyGlow(text_detail::bytesOf(source->readEffectColour()));
  }
  if (source->isShadowEnabled())
    label->applyShadow(text_detail::bytesOf(source->readShadowColour()), source->readShadowOffset(), 0);
}

// ---- TextAtlas ----

TextAtlas::~TextAtlas() = default;

TextAtlas* TextAtlas::make()
{
  return makePrepared<TextAtlas>();
}

void TextAtlas::prepareRenderers()
{
  label = text_detail::makeLabel(this);
  // fitLabel puts the label at the widget's centre, so the label needs its anchor in its own
  // middle.
  if (label != nullptr)
    label->assignAnchor(Vector2F(0.5f, 0.5f));
}

Extent2F TextAtlas::readRendererSize() const
{
  return label != nullptr ? label->readContentExtent() : Extent2F();
}

void TextAtlas::assignProperties(const std::string& textValue, const std::string& file, std::int32_t width,
                                 std::int32_t height, const std::string& first)
{
  // The values are kept even without a label, because copyKindProperties reads them from the
  // model.
  text = textValue;
  charMapFile = file;
  itemWidth = width;
  itemHeight = height;
  firstCharacter = first;
  if (label == nullptr)
    return;
  // An empty first-character string starts the map at code 0 rather than reading past the text.
  const int firstCode = first.empty() ? 0 : static_cast<int>(static_cast<std::int8_t>(first[0]));
  // The first character's code starts the map, so "0" gives 48. The map is set before the text,
  // and the size is read after both.
  label->assignCharMapImage(file, width, height, firstCode);
  label->assignText(textValue);
  adoptRendererSize(label->readContentExtent());
  labelFitPending = true;
}

void TextAtlas::sizeChanged()
{
  Widget::sizeChanged();
  labelFitPending = true;
}

void TextAtlas::fitRenderers()
{
  if (!labelFitPending || label == nullptr)
    return;
  labelFitPending = false;
  // No scales are asked for, since this class has no pressed state that would need to restore
  // them.
  text_detail::fitLabel(label, ignoreContentSize, contentExtent, nullptr, nullptr);
}

void TextAtlas::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<TextAtlas*>(model);
  if (other == nullptr)
    return;
  assignProperties(other->text, other->charMapFile, other->itemWidth, other->itemHeight,
                   other->firstCharacter);
}

// ---- TextBMFont ----

TextBMFont::~TextBMFont() = default;

TextBMFont* TextBMFont::make()
{
  return makePrepared<TextBMFont>();
}

void TextBMFont::prepareRenderers()
{
  label = text_detail::makeLabel(this);
}

Extent2F TextBMFont::readRendererSize() const
{
  return label != nullptr ? label->readContentExtent() : Extent2F();
}

void TextBMFont::useFntFile(const std::string& file)
{
  // An empty name is ignored and leaves the current font in place.
  if (file.empty() || label == nullptr)
    return;
  fntFile = file;
  label->assignBitmapFont(file, 0.0f);
  adoptRendererSize(label->readContentExtent());
  labelFitPending = true;
}

void TextBMFont::replaceText(const std::string& value)
{
  if (label == nullptr || label->readText() == value)
    return;
  text = value;
  label->assignText(value);
  adoptRendererSize(label->readContentExtent());
  labelFitPending = true;
}

void TextBMFont::sizeChanged()
{
  Widget::sizeChanged();
  labelFitPending = true;
}

void TextBMFont::fitRenderers()
{
  if (!labelFitPending || label == nullptr)
    return;
  labelFitPending = false;
  text_detail::fitLabel(label, ignoreContentSize, contentExtent, nullptr, nullptr);
}

void TextBMFont::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<TextBMFont*>(model);
  if (other == nullptr)
    return;
  // The font goes first so that the text is measured with it. A model that never had a font file
  // leaves this widget's font alone.
  if (!other->fntFile.empty())
    useFntFile(other->fntFile);
  replaceText(other->text);
}

} // namespace engine::ui
