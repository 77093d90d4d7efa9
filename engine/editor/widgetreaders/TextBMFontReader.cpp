/*
 * Sets up bitmap-font labels from plain JSON, binary JSON or a flatbuffer table, and builds that
 * table from an XML element. Each of the three takes a font file only when its resource type is 0.
 * The table path also requires that the file exists and gives a font atlas, and it alone can pass
 * the text through localisedText. Shared properties are left to WidgetReader and its helpers.
 */
#include "engine/editor/widgetreaders/TextBMFontReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/widgets/Text.h"

#include <tinyxml2.h>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry textBMFontReaderEntry("TextBMFontReader",
                                                             &TextBMFontReader::instanceForFactory);
}

// The cast is tested before anything is set, so a widget of another type does not even get the
// common properties.
void TextBMFontReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* label = dynamic_cast<engine::ui::TextBMFont*>(widget);
  if (label == nullptr)
  {
    return;
  }
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const rapidjson::Value& font = json->memberValue(object, "fileNameData");
  // Only a file is a bitmap font; a sprite-sheet frame is not.
  if (json->intField(font, "resourceType", 0) == 0 && hasJsonValue(font, "path"))
  {
    label->useFntFile(resolveJsonResourcePath(font, "path", 0));
  }
  // Called whether or not the object has a text, so what the label showed before does not survive.
  label->replaceText(json->textField(object, "text", "Text Label"));
  applyJsonColourProperties(widget, object);
}

// Members act on the label as they are met and there are no defaults: without a text member the
// label keeps its present text, unlike in the JSON path.
void TextBMFontReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                 const BinaryJsonDocument& document,
                                                 const BinaryJsonNode* object)
{
  auto* label = dynamic_cast<engine::ui::TextBMFont*>(widget);
  if (label == nullptr || object == nullptr)
  {
    return;
  }
  // The early return stands above this call, so a begin is always followed by its end.
  beginBinaryJsonProperties(widget);
  readBinaryJsonMembers(widget, document, object,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          if (key == "fileNameData")
                          {
                            // A resource of another type leaves the font alone, yet the key still
                            // counts as taken and the callback returns true.
                            const int type = binaryJsonResourceType(document, &member);
                            if (type == 0)
                            {
                              label->useFntFile(resolveBinaryJsonResourcePath(document, &member, type));
                            }
                          }
                          else if (key == "text")
                            label->replaceText(value);
                          else
                            return false;
                          return true;
                        });
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
TextBMFontReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                      flatbuffers::FlatBufferBuilder* builder)
{
  // Built before the font reference, the string and the table, because flatbuffer objects cannot
  // be nested while being written.
  const auto common = buildCommonProperties(element, builder, true);
  std::string text = "Fnt Text Label";
  bool localised = false;
  SourceResource font;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    const std::string key = a->Name();
    if (key == "LabelText")
      text = a->Value();
    else if (key == "IsLocalized")
      localised = csd::readSwitch(a->Value());
  }
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    // A repeated child replaces the earlier one whole, path and plist together; other children are
    // passed over here.
    if (std::string(child->Name()) == "LabelBMFontFile_CNB")
    {
      font = readSourceResource(child, false);
    }
  }
  const auto fontTable = makeResourceReference(*builder, font.path, font.plistFile, 0);
  const auto textString = builder->CreateString(text);
  // From here to Finish the table is open, so no string may be created in between; the font
  // reference and the text are therefore ready above.
  TextBMFontOptionsBuilder table(*builder);
  table.add_text(textString);
  table.add_file_name_data(fontTable);
  table.add_widget_options(common);
  table.add_is_localized(localised);
  return flatbuffers::Offset<flatbuffers::Table>(table.Finish().o);
}

void TextBMFontReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* label = dynamic_cast<engine::ui::TextBMFont*>(widget);
  const auto* options = optionsAs<TextBMFontOptions>(table);
  if (label == nullptr || options == nullptr)
  {
    return;
  }
  // The font is set only when the file builds a bitmap font; the atlas stays registered.
  if (const CsbResource* font = options->file_name_data(); font != nullptr && font->resource_type() == 0)
  {
    const std::string path = optionText(font->path());
    engine::FileUtils* files = engine::FileUtils::shared();
    // The tests run from left to right, so the registry is asked for an atlas only once the path
    // is known to name an existing file. If one fails, the label keeps its font and still receives
    // text and common properties.
    if (!path.empty() && files != nullptr && files->isFileExist(path) &&
        engine::FontAtlasRegistry::atlasForBitmapFont(path) != nullptr)
    {
      label->useFntFile(path);
    }
  }
  const std::string key = optionText(options->text());
  // With the localised flag set the stored text is a lookup key; otherwise it is shown as it
  // stands.
  label->replaceText(options->is_localized() ? localisedText(key) : key);
  WidgetReader::shared()->applyOptions(widget, asTable(options->widget_options()));
  // The widget's size follows its label, whatever size the editor stored.
  label->assignIgnoreContentSize(true);
}

engine::ui::Widget* TextBMFontReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::TextBMFont>(options);
}

// Must name the same table type that applyOptions reads.
bool TextBMFontReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<TextBMFontOptions>(verifier, options);
}

} // namespace editor
