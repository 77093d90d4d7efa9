/*
 * Sets up text input fields from plain JSON, binary JSON or a flatbuffer table, and builds that
 * table from an XML element. The XML path gathers attributes and the font child in
 * FieldSourceValues, then writes them out together for applyOptions to read later. In the plain
 * JSON and table paths the length limit and the password character reach the field only when their
 * switches are on, while binary JSON applies each key as it comes. Shared properties go through
 * WidgetReader and its helpers.
 */
#include "engine/editor/widgetreaders/TextFieldReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/Label.h"
#include "engine/widgets/TextField.h"

#include <tinyxml2.h>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry textFieldReaderEntry("TextFieldReader",
                                                            &TextFieldReader::instanceForFactory);

// The values of a text field's source element, at the defaults it starts from.
struct FieldSourceValues
{
  // An absent attribute leaves its member at the value given here, so a bare element yields this
  // placeholder, font size 20 and a limit of 10 that is switched off.
  std::string placeHolder = "Text Field";
  std::string text;
  std::string fontName;
  SourceResource font;
  std::int32_t fontSize = 20;
  std::int32_t maxLength = 10;
  std::string passwordStyleText = "*";
  bool isLocalized = false;
  bool maxLengthEnabled = false;
  bool passwordEnabled = false;
  bool isCustomSize = false;
};

// A key that matches nothing is ignored, so the caller can pass in all attributes of the element,
// including those that belong to the common properties.
void readFieldAttribute(FieldSourceValues& v, const std::string& key, const char* value)
{
  if (key == "PlaceHolderText")
    v.placeHolder = value;
  else if (key == "LabelText")
    v.text = value;
  else if (key == "IsLocalized")
    v.isLocalized = csd::readSwitch(value);
  else if (key == "FontSize")
    v.fontSize = csd::readInteger(value);
  else if (key == "FontName")
    v.fontName = value;
  else if (key == "MaxLengthEnable")
    v.maxLengthEnabled = csd::readSwitch(value);
  else if (key == "MaxLengthText")
    v.maxLength = csd::readInteger(value);
  else if (key == "PasswordEnable")
    v.passwordEnabled = csd::readSwitch(value);
  else if (key == "PasswordStyleText")
    v.passwordStyleText = value;
  else if (key == "IsCustomSize")
    v.isCustomSize = csd::readSwitch(value);
}

// A field shows one line: a translation is cut before its first line feed.
std::string firstLineOf(const std::string& text)
{
  // Without a line feed, find returns npos and substr keeps the whole text. A text of "ab", line
  // feed, "cd" gives "ab", and one that begins with a line feed gives an empty string.
  return text.substr(0, text.find('\n'));
}
} // namespace

// A widget that is not a text field is left untouched, since the cast is tested before the common
// properties are applied.
void TextFieldReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* field = dynamic_cast<engine::ui::TextField*>(widget);
  if (field == nullptr)
  {
    return;
  }
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  // An object without a placeholder leaves the field's own in place, whereas the text, font size
  // and font name below are set in any case.
  if (hasJsonValue(object, "placeHolder"))
  {
    field->assignPlaceholder(json->textField(object, "placeHolder", "input words here"));
  }
  field->replaceText(json->textField(object, "text", "Text Tield"));
  field->assignFontSize(json->intField(object, "fontSize", 20));
  field->assignFontName(fileUnderLayoutFolderOr(json->textField(object, "fontName", "")));
  // Both sides are needed: one alone is ignored here, though the binary path accepts it.
  if (hasJsonValue(object, "touchSizeWidth") && hasJsonValue(object, "touchSizeHeight"))
  {
    field->assignTouchSize(engine::Extent2F(json->floatField(object, "touchSizeWidth", 0.0f),
                                            json->floatField(object, "touchSizeHeight", 0.0f)));
  }
  // The switch is passed on even when off, which clears an earlier limit setting; a maxLength
  // stored beside a false switch is not read.
  const bool limited = json->boolField(object, "maxLengthEnable", false);
  field->assignMaxLengthEnabled(limited);
  if (limited)
  {
    field->assignMaxLength(json->intField(object, "maxLength", 10));
  }
  // Works like the length limit: the mask character is read only when masking is on.
  const bool masked = json->boolField(object, "passwordEnable", false);
  field->assignPasswordEnabled(masked);
  if (masked)
  {
    field->assignPasswordStyleText(json->textField(object, "passwordStyleText", "*"));
  }
  applyJsonColourProperties(widget, object);
}

void TextFieldReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                const BinaryJsonDocument& document,
                                                const BinaryJsonNode* object)
{
  auto* field = dynamic_cast<engine::ui::TextField*>(widget);
  if (field == nullptr || object == nullptr)
  {
    return;
  }
  beginBinaryJsonProperties(widget);
  // Unlike JSON, every key acts on its own, and the font name takes no folder.
  readBinaryJsonMembers(
      widget, document, object,
      [&](const std::string& key, const BinaryJsonNode&, const char* value)
      {
        // Touch width and height come as separate keys, so each keeps the other side as it stands.
        // From 0 by 0, a width of 120 gives 120 by 0 and a height of 40 then gives 120 by 40; the
        // reverse order ends the same.
        if (key == "placeHolder")
          field->assignPlaceholder(value);
        else if (key == "text")
          field->replaceText(value);
        else if (key == "fontSize")
          field->assignFontSize(textToInt(value));
        else if (key == "fontName")
          field->assignFontName(value);
        else if (key == "touchSizeWidth")
          field->assignTouchSize(engine::Extent2F(textToFloat(value), field->readTouchSize().height));
        else if (key == "touchSizeHeight")
          field->assignTouchSize(engine::Extent2F(field->readTouchSize().width, textToFloat(value)));
        else if (key == "maxLengthEnable")
          field->assignMaxLengthEnabled(textToBool(value));
        else if (key == "maxLength")
          field->assignMaxLength(textToInt(value));
        else if (key == "passwordEnable")
          field->assignPasswordEnabled(textToBool(value));
        else if (key == "passwordStyleText")
          field->assignPasswordStyleText(value);
        else
          return false;
        // Tells the member loop that the key was handled here; the false above is for keys this
        // reader does not know.
        return true;
      });
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
TextFieldReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                     flatbuffers::FlatBufferBuilder* builder)
{
  // Reads the same element as the loop below, but for the shared properties, and must be complete
  // before the field's own table is opened.
  const auto common = buildCommonProperties(element, builder, true);
  FieldSourceValues v;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    readFieldAttribute(v, a->Name(), a->Value());
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    // If several FontResource children exist, the last one wins as a whole.
    if (std::string(child->Name()) == "FontResource")
    {
      v.font = readSourceResource(child, false);
    }
  }

  // The resource and the four strings are finished here, since none of them can be created once
  // the options table is open.
  const auto font = makeResourceReference(*builder, v.font.path, v.font.plistFile, 0);
  const auto fontName = builder->CreateString(v.fontName);
  const auto text = builder->CreateString(v.text);
  const auto placeHolder = builder->CreateString(v.placeHolder);
  const auto mask = builder->CreateString(v.passwordStyleText);
  TextFieldOptionsBuilder table(*builder);
  // The source values hold no text area, so both sides are written as 0; applyOptions does not
  // read them.
  table.add_area_height(0);
  table.add_area_width(0);
  // Stored even when the limit is off; the switch written further down decides whether
  // applyOptions uses it.
  table.add_max_length(v.maxLength);
  table.add_password_style_text(mask);
  table.add_place_holder(placeHolder);
  table.add_text(text);
  table.add_font_size(v.fontSize);
  table.add_font_name(fontName);
  table.add_font_resource(font);
  table.add_widget_options(common);
  table.add_is_localized(v.isLocalized);
  table.add_is_custom_size(v.isCustomSize);
  table.add_max_length_enabled(v.maxLengthEnabled);
  table.add_password_enabled(v.passwordEnabled);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void TextFieldReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* field = dynamic_cast<engine::ui::TextField*>(widget);
  const auto* options = optionsAs<TextFieldOptions>(table);
  if (field == nullptr || options == nullptr)
  {
    return;
  }
  field->assignPlaceholder(optionText(options->place_holder()));
  const std::string text = optionText(options->text());
  // Only a translation is cut to its first line; text that is not localised goes to the field
  // unchanged.
  field->replaceText(options->is_localized() ? firstLineOf(localisedText(text)) : text);
  field->assignFontSize(options->font_size());
  field->assignFontName(optionText(options->font_name()));
  field->assignMaxLengthEnabled(options->max_length_enabled());
  // The table holds a length whether or not it applies, so the switch is asked before the value is
  // passed on. The password character below is handled the same way.
  if (options->max_length_enabled())
  {
    field->assignMaxLength(options->max_length());
  }
  field->assignPasswordEnabled(options->password_enabled());
  if (options->password_enabled())
  {
    field->assignPasswordStyleText(optionText(options->password_style_text()));
  }
  // A font file that exists wins over the font name.
  const CsbResource* font = options->font_resource();
  const std::string fontPath = font != nullptr ? optionText(font->path()) : "";
  engine::FileUtils* files = engine::FileUtils::shared();
  // The name set earlier stays when the path is empty or the file is missing, so the field has a
  // fallback font.
  if (!fontPath.empty() && files != nullptr && files->isFileExist(fontPath))
  {
    field->assignFontName(fontPath);
  }

  const CsbWidgetProperties* common = options->widget_options();
  // Applied before the sizing calls below, so that those have the last word over anything the
  // common properties set.
  WidgetReader::shared()->applyOptions(widget, asTable(common));
  // A field made from a layout file always keeps the editor's size; its wrapped lines may then break
  // between any characters.
  field->setUniformSizing(false);
  // The widget must stop ignoring its content size before the stored size is assigned at the end,
  // or that size would not be the one that counts.
  field->assignIgnoreContentSize(false);
  // A renderer node that is not a Label just skips this step.
  if (auto* label = dynamic_cast<engine::Label*>(field->readRendererNode()))
  {
    label->assignLineBreakWithoutSpaces(true);
  }
  // The common table and its size are both optional; without them the field keeps the size it has
  // by now.
  if (common != nullptr && common->size() != nullptr)
  {
    field->assignContentExtent(engine::Extent2F(common->size()->x(), common->size()->y()));
  }
}

engine::ui::Widget* TextFieldReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::TextField>(options);
}

// The type given here and the one used in applyOptions have to change together.
bool TextFieldReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<TextFieldOptions>(verifier, options);
}

} // namespace editor
