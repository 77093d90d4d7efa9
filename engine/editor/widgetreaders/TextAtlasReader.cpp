/*
 * Fills character-map text widgets from plain JSON, binary JSON or a flatbuffer table, and turns
 * an XML element into such a table. convertXmlToOptions writes the record that applyOptions later
 * copies onto a widget, while the two JSON paths set the widget directly. Each of the three hands
 * text, image path, cell size and first character to the atlas in a single assignProperties call,
 * made only for a map of resource type 0. Shared properties such as colours go through
 * WidgetReader and its helpers.
 */
#include "engine/editor/widgetreaders/TextAtlasReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/widgetreaders/ReaderNumbers.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/Text.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>

namespace editor
{

namespace
{
// Built during static initialisation: the constructor receives the name and the function that
// hands out the shared reader, and nothing else here refers to the entry.
const engine::ObjectFactory::TypeEntry textAtlasReaderEntry("TextAtlasReader",
                                                            &TextAtlasReader::instanceForFactory);

using engine::ui::TextAtlas;

// Cell size for the two JSON paths when the layout gives none; the XML path starts from 0 by 0
// instead.
constexpr std::int32_t jsonItemWidth = 24;
constexpr std::int32_t jsonItemHeight = 32;
} // namespace

flatbuffers::Offset<CsbTextAtlasOptions> makeCsbTextAtlasOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    flatbuffers::Offset<CsbResource> charMap, flatbuffers::Offset<flatbuffers::String> text,
    flatbuffers::Offset<flatbuffers::String> startCharacter, std::int32_t itemWidth, std::int32_t itemHeight)
{
  // The strings and nested tables come in as finished offsets because a flatbuffer table cannot be
  // open while another object is being built.
  CsbTextAtlasOptionsBuilder record(builder);
  record.add_item_height(itemHeight);
  record.add_item_width(itemWidth);
  record.add_start_char_map(startCharacter);
  record.add_string_value(text);
  record.add_char_map_file_data(charMap);
  record.add_widget_properties(common);
  return record.Finish();
}

flatbuffers::Offset<flatbuffers::Table>
TextAtlasReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                     flatbuffers::FlatBufferBuilder* builder)
{
  // The common reader returns an untyped table offset; wrapping its raw number again gives the
  // typed offset the record needs, without copying data.
  const auto common = flatbuffers::Offset<CsbWidgetProperties>(
      WidgetReader::shared()->convertXmlToOptions(element, builder).o);

  // The digits stay only when the element has no LabelText; an empty LabelText replaces them with
  // an empty text.
  std::string text = "0123456789";
  std::string startCharacter;
  std::int32_t itemWidth = 0;
  std::int32_t itemHeight = 0;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* name = attribute->Name();
    if (std::strcmp(name, "LabelText") == 0)
      text = attribute->Value();
    else if (std::strcmp(name, "CharWidth") == 0)
      itemWidth = csd::readInteger(attribute->Value());
    else if (std::strcmp(name, "CharHeight") == 0)
      itemHeight = csd::readInteger(attribute->Value());
    else if (std::strcmp(name, "StartChar") == 0)
      startCharacter = attribute->Value();
  }

  std::string path;
  std::string plist;
  // Values merge across repeated elements: Path a.png with Plist p.plist, followed by an element
  // with just Path b.png, gives b.png and p.plist.
  for (const tinyxml2::XMLElement* child = element->FirstChildElement("LabelAtlasFileImage_CNB");
       child != nullptr; child = child->NextSiblingElement("LabelAtlasFileImage_CNB"))
  {
    // Each element overwrites only what it carries; its type word is not used: the map is a file.
    if (const char* value = child->Attribute("Path"))
      path = value;
    if (const char* value = child->Attribute("Plist"))
      plist = value;
  }

  // Both strings are finished before the resource builder opens its table, since flatbuffers
  // cannot nest them. The resource type is not added, so it reads back as the schema's default.
  auto pathText = builder->CreateString(path);
  auto plistText = builder->CreateString(plist);
  CsbResourceBuilder resource(*builder);
  resource.add_plist_file(plistText);
  resource.add_path(pathText);
  auto charMap = resource.Finish();
  auto startText = builder->CreateString(startCharacter);
  auto textValue = builder->CreateString(text);
  auto table =
      makeCsbTextAtlasOptions(*builder, common, charMap, textValue, startText, itemWidth, itemHeight);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

// The type checked here must stay the one applyOptions casts to, because that cast does no
// checking of its own.
bool TextAtlasReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<CsbTextAtlasOptions>(verifier, options);
}

// Expects a table that carries the character map with its path, the text and the first character,
// as convertXmlToOptions writes them. A null table or a widget of another type changes nothing,
// common properties included.
void TextAtlasReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* table)
{
  auto* atlas = dynamic_cast<TextAtlas*>(node);
  const auto* options = reinterpret_cast<const CsbTextAtlasOptions*>(table);
  if (atlas == nullptr || options == nullptr)
    return;
  const CsbResource* charMap = options->char_map_file_data();
  const std::string path = charMap->path()->str();
  // When the image file is missing the whole call is skipped, so text and cell size stay as they
  // were too; the common properties below are still applied.
  if (charMap->resource_type() == 0 && engine::FileUtils::shared()->isFileExist(path))
  {
    atlas->assignProperties(options->string_value()->str(), path, options->item_width(),
                            options->item_height(), options->start_char_map()->str());
  }
  WidgetReader::shared()->applyOptions(atlas, asTable(options->widget_properties()));
  // The widget's size follows the characters, whatever size the common properties gave.
  atlas->assignIgnoreContentSize(true);
}

engine::ui::Widget* TextAtlasReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<TextAtlas>(options);
}

// Common and colour properties go to the widget whatever its type; just the character-map step
// needs a TextAtlas.
void TextAtlasReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& options)
{
  WidgetReader::applyJsonProperties(widget, options);
  auto* atlas = dynamic_cast<TextAtlas*>(widget);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const rapidjson::Value& charMap = json->memberValue(options, "charMapFileData");
  // An object without a character map or its path names no image: the atlas keeps its characters.
  if (atlas != nullptr && json->hasField(charMap, "path") && json->intField(charMap, "resourceType", 0) == 0)
  {
    // Each missing value falls back on its own: with itemWidth 16 and no itemHeight the cells are
    // 16 by 32.
    const std::string path = resolveJsonResourcePath(charMap, "path", 0);
    atlas->assignProperties(json->textField(options, "stringValue", "12345678"), path,
                            json->intField(options, "itemWidth", jsonItemWidth),
                            json->intField(options, "itemHeight", jsonItemHeight),
                            json->textField(options, "startCharMap", ""));
  }
  applyJsonColourProperties(widget, options);
}

// Members arrive one by one in the document's order, but the atlas takes its values together, so
// they are gathered in locals and handed over after the loop.
void TextAtlasReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                const BinaryJsonDocument& document,
                                                const BinaryJsonNode* node)
{
  auto* atlas = dynamic_cast<TextAtlas*>(widget);
  if (atlas == nullptr || node == nullptr)
  {
    // With no atlas or no node the common reader does the whole job, so the begin and end calls
    // below are not made here.
    WidgetReader::applyBinaryJsonProperties(widget, document, node);
    return;
  }
  beginBinaryJsonProperties(widget);
  std::string text;
  std::string path;
  std::string startCharacter;
  float itemWidth = static_cast<float>(jsonItemWidth);
  float itemHeight = static_cast<float>(jsonItemHeight);
  bool fileMap = false;
  // The callback answers true for a key it has taken and false for one that is not its own.
  readBinaryJsonMembers(widget, document, node,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          if (key == "stringValue")
                            text = value;
                          else if (key == "charMapFileData")
                          {
                            const int kind = binaryJsonResourceType(document, &member);
                            path = resolveBinaryJsonResourcePath(document, &member, kind);
                            // A map without members does not count as a file, nor does one of
                            // another kind; either way the atlas keeps its characters.
                            fileMap = member.childCount(document) > 0 && kind == 0;
                          }
                          else if (key == "itemWidth")
                            itemWidth = textToFloat(value);
                          else if (key == "itemHeight")
                            itemHeight = textToFloat(value);
                          else if (key == "startCharMap")
                            startCharacter = value;
                          else
                            return false;
                          return true;
                        });
  // Without a stringValue member the text is empty here, where the plain JSON path passes a
  // default string.
  if (fileMap)
    atlas->assignProperties(text, path, truncatedToInt32(itemWidth), truncatedToInt32(itemHeight),
                            startCharacter);
  endBinaryJsonProperties(widget);
}

} // namespace editor
