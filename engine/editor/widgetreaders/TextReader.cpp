/*
 * Sets up text labels from plain JSON, binary JSON or a flatbuffer table, and builds that table
 * from an XML element. The XML path collects attributes, font and text effects in TextSourceValues
 * before writing the record that applyOptions reads back. Alignment numbers in the three widget
 * paths pass through the same two range checks. Outline, shadow, translation and custom size are
 * handled here only in the table path, and shared properties go through WidgetReader and its
 * helpers.
 */
#include "engine/editor/widgetreaders/TextReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Text.h"

#include <tinyxml2.h>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry textReaderEntry("TextReader", &TextReader::instanceForFactory);

// Alignment numbers from outside: one the enumeration lacks reads as the first.
engine::TextHAlignment horizontalAlignmentOf(int value)
{
  // The range is tested before the cast, so no value outside the enumeration is made: 2 is cast,
  // while 3 and -1 both give Left.
  return value >= 0 && value <= 2 ? static_cast<engine::TextHAlignment>(value) : engine::TextHAlignment::Left;
}

engine::TextVAlignment verticalAlignmentOf(int value)
{
  // The same rule for the vertical direction: 1 is cast, 7 gives Top.
  return value >= 0 && value <= 2 ? static_cast<engine::TextVAlignment>(value) : engine::TextVAlignment::Top;
}

// The values of a text label's source element, at the defaults it starts from.
struct TextSourceValues
{
  std::string text = "Text Label";
  std::string fontName;
  SourceResource font;
  std::int32_t fontSize = 20;
  // An area left at 0 by 0 means no wrap area, because applyOptions then makes no setWrapArea
  // call.
  std::int32_t areaWidth = 0;
  std::int32_t areaHeight = 0;
  std::int32_t hAlignment = 0;
  std::int32_t vAlignment = 0;
  bool touchScaleEnable = false;
  bool isCustomSize = false;
  SourceTextEffects effects;
  bool isLocalized = false;
};

// Keys not matched here go on to the text-effect reader, which fills the outline and shadow values
// held in effects.
void readTextAttribute(TextSourceValues& v, const std::string& key, const char* value)
{
  if (key == "LabelText")
    v.text = value;
  else if (key == "FontName")
    v.fontName = value;
  else if (key == "FontSize")
    v.fontSize = csd::readInteger(value);
  else if (key == "AreaWidth")
    v.areaWidth = csd::readInteger(value);
  else if (key == "AreaHeight")
    v.areaHeight = csd::readInteger(value);
  else if (key == "HorizontalAlignmentType")
  {
    const std::string word(value);
    // The words map to the numbers that horizontalAlignmentOf accepts, so HT_Center is stored as
    // 1. An unknown word keeps the value already there, which is 0 at the start.
    v.hAlignment = word == "HT_Left" ? 0 : word == "HT_Center" ? 1 : word == "HT_Right" ? 2 : v.hAlignment;
  }
  else if (key == "VerticalAlignmentType")
  {
    const std::string word(value);
    // Here VT_Bottom becomes 2, and an unknown word again changes nothing.
    v.vAlignment = word == "VT_Top" ? 0 : word == "VT_Center" ? 1 : word == "VT_Bottom" ? 2 : v.vAlignment;
  }
  else if (key == "TouchScaleChangeAble")
    v.touchScaleEnable = csd::readSwitch(value);
  else if (key == "IsCustomSize")
    v.isCustomSize = csd::readSwitch(value);
  else if (key == "IsLocalized")
    v.isLocalized = csd::readSwitch(value);
  else
    readSourceTextEffectAttribute(&v.effects, key, value);
}
} // namespace

// A widget that is not a Text is left alone entirely; the common properties come after the cast
// test.
void TextReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* text = dynamic_cast<engine::ui::Text*>(widget);
  if (text == nullptr)
  {
    return;
  }
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  text->setTouchScaleChange(json->boolField(object, "touchScaleEnable", false));
  text->replaceText(json->textField(object, "text", "Text Label"));
  text->changeFontSize(static_cast<float>(json->intField(object, "fontSize", 20)));
  text->useFont(fileUnderLayoutFolderOr(json->textField(object, "fontName", "")));
  // The area is set only when both sides are given; with one alone the widget keeps its present
  // area. The binary path can change one side by itself.
  if (hasJsonValue(object, "areaWidth") && hasJsonValue(object, "areaHeight"))
  {
    text->setWrapArea(engine::Extent2F(static_cast<float>(json->intField(object, "areaWidth", 0)),
                                       static_cast<float>(json->intField(object, "areaHeight", 0))));
  }
  // An alignment missing from the object leaves the widget's own in force, instead of resetting it
  // to the first value.
  if (hasJsonValue(object, "hAlignment"))
  {
    text->setHorizontalAlign(horizontalAlignmentOf(json->intField(object, "hAlignment", 0)));
  }
  if (hasJsonValue(object, "vAlignment"))
  {
    text->setVerticalAlign(verticalAlignmentOf(json->intField(object, "vAlignment", 0)));
  }
  applyJsonColourProperties(widget, object);
}

void TextReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                           const BinaryJsonNode* object)
{
  auto* text = dynamic_cast<engine::ui::Text*>(widget);
  if (text == nullptr || object == nullptr)
  {
    return;
  }
  // Both null tests come before this call, so the matching end call is reached whenever begin has
  // run.
  beginBinaryJsonProperties(widget);
  readBinaryJsonMembers(widget, document, object,
                        [&](const std::string& key, const BinaryJsonNode&, const char* value)
                        {
                          // Each area key changes one side and reads the other back from the
                          // widget: from 0 by 0, areaWidth 200 gives 200 by 0, then areaHeight 50
                          // gives 200 by 50. A key that is absent leaves its property as it was.
                          if (key == "touchScaleEnable")
                            text->setTouchScaleChange(textToBool(value));
                          else if (key == "text")
                            text->replaceText(value);
                          else if (key == "fontSize")
                            text->changeFontSize(static_cast<float>(textToInt(value)));
                          else if (key == "fontName")
                            text->useFont(fileUnderLayoutFolderOr(value));
                          else if (key == "areaWidth")
                            text->setWrapArea(engine::Extent2F(textToFloat(value), text->wrapArea().height));
                          else if (key == "areaHeight")
                            text->setWrapArea(engine::Extent2F(text->wrapArea().width, textToFloat(value)));
                          else if (key == "hAlignment")
                            text->setHorizontalAlign(horizontalAlignmentOf(textToInt(value)));
                          else if (key == "vAlignment")
                            text->setVerticalAlign(verticalAlignmentOf(textToInt(value)));
                          else
                            return false;
                          return true;
                        });
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
TextReader::convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder)
{
  // The shared part of the element becomes a finished table first, because it cannot be built
  // inside the open text table.
  const auto common = buildCommonProperties(element, builder, true);
  TextSourceValues v;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    readTextAttribute(v, a->Name(), a->Value());
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    // Children other than the font are offered to the effect reader, so outline and shadow can
    // come from child elements as well as from attributes.
    if (std::string(child->Name()) == "FontResource")
      v.font = readSourceResource(child, false);
    else
      readSourceTextEffectChild(&v.effects, child);
  }

  const auto font = makeResourceReference(*builder, v.font.path, v.font.plistFile, 0);
  const auto fontName = builder->CreateString(v.fontName);
  const auto text = builder->CreateString(v.text);
  // Colours are flatbuffer structs, stored inline in the table instead of through an offset. The
  // add calls take their addresses, so they live in locals that last until the copy is made.
  const CsbColor outline = v.effects.outlineColour.toTable();
  const CsbColor shadow = v.effects.shadowColour.toTable();
  TextOptionsBuilder table(*builder);
  // Fields may be added in any order without changing what is read back; putting the one-byte
  // switches last keeps alignment padding low.
  table.add_shadow_blur_radius(v.effects.shadowBlurRadius);
  table.add_shadow_offset_y(v.effects.shadowOffsetY);
  table.add_shadow_offset_x(v.effects.shadowOffsetX);
  table.add_shadow_colour(&shadow);
  table.add_outline_size(v.effects.outlineSize);
  table.add_outline_colour(&outline);
  table.add_v_alignment(v.vAlignment);
  table.add_h_alignment(v.hAlignment);
  table.add_area_height(v.areaHeight);
  table.add_area_width(v.areaWidth);
  table.add_text(text);
  table.add_font_size(v.fontSize);
  table.add_font_name(fontName);
  table.add_font_resource(font);
  table.add_widget_options(common);
  table.add_is_localized(v.isLocalized);
  table.add_shadow_enabled(v.effects.shadowEnabled);
  table.add_outline_enabled(v.effects.outlineEnabled);
  table.add_is_custom_size(v.isCustomSize);
  table.add_touch_scale_enable(v.touchScaleEnable);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

// Nothing is changed for a null table or a widget that is not a Text.
void TextReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* text = dynamic_cast<engine::ui::Text*>(widget);
  const auto* options = optionsAs<TextOptions>(table);
  if (text == nullptr || options == nullptr)
  {
    return;
  }
  text->setTouchScaleChange(options->touch_scale_enable());
  text->changeFontSize(static_cast<float>(options->font_size()));
  const engine::Extent2F area(static_cast<float>(options->area_width()),
                              static_cast<float>(options->area_height()));
  // A stored area of 0 by 0 is skipped and the widget keeps the one it has; 200 by 0 differs from
  // it and is set.
  if (!area.nearlyEqual(engine::Extent2F()))
  {
    text->setWrapArea(area);
  }
  const CsbResource* font = options->font_resource();
  const std::string fontPath = font != nullptr ? optionText(font->path()) : "";
  engine::FileUtils* files = engine::FileUtils::shared();
  // A font file that exists is preferred. An empty path, a missing file or absent file services
  // lead to the stored font name instead.
  if (!fontPath.empty() && files != nullptr && files->isFileExist(fontPath))
  {
    text->useFont(fontPath);
  }
  else
  {
    text->useFont(optionText(options->font_name()));
  }
  text->setHorizontalAlign(horizontalAlignmentOf(options->h_alignment()));
  text->setVerticalAlign(verticalAlignmentOf(options->v_alignment()));
  // The switch alone is not enough: the colour struct may be absent from the table, and it is
  // dereferenced below.
  if (options->outline_enabled() && options->outline_colour() != nullptr)
  {
    text->applyOutline(rgbaOf(*options->outline_colour()), options->outline_size());
  }
  // Follows the outline's rule, with offset and blur radius taken from the same table.
  if (options->shadow_enabled() && options->shadow_colour() != nullptr)
  {
    text->applyShadow(rgbaOf(*options->shadow_colour()),
                      engine::Extent2F(options->shadow_offset_x(), options->shadow_offset_y()),
                      options->shadow_blur_radius());
  }
  const std::string key = optionText(options->text());
  // The stored text serves as a lookup key when the localised flag is set, and is shown literally
  // otherwise.
  text->replaceText(options->is_localized() ? localisedText(key) : key);

  // The editor's colour goes to the glyphs, not to the node.
  const engine::ByteRGB nodeColour = text->readColour();
  const CsbWidgetProperties* common = options->widget_options();
  // May change the node's colour, which is why that colour was saved just before.
  WidgetReader::shared()->applyOptions(widget, asTable(common));
  // Restores the saved node colour. Without this the editor's colour could act twice, once on the
  // node and once on the glyphs.
  text->assignColour(nodeColour);
  if (common != nullptr && common->color() != nullptr)
  {
    text->setTextColour(rgbaOf(*common->color()));
  }

  text->setUniformSizing(false);
  // The sense is inverted: a label without a custom size ignores the stored one and follows its
  // text.
  text->assignIgnoreContentSize(!options->is_custom_size());
  // Asks the widget for its state after the call above, so the stored size is used only if the
  // widget really accepts a fixed size.
  if (!text->isIgnoringContentSize() && common != nullptr && common->size() != nullptr)
  {
    text->assignContentExtent(engine::Extent2F(common->size()->x(), common->size()->y()));
  }
}

engine::ui::Widget* TextReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::Text>(options);
}

// Checks for the same TextOptions type that applyOptions reads, so the two must be kept in step.
bool TextReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<TextOptions>(verifier, options);
}

} // namespace editor
