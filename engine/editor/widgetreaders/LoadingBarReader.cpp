/*
 * Fills LoadingBar widgets from an XML element, by way of a FlatBuffers table, or straight from
 * one of two JSON forms. convertXmlToOptions builds the table and applyOptions reads it back; the
 * JSON methods skip the table and write to the bar themselves. The routes that write to a bar
 * share fillSideOf for the direction, but they differ in their defaults and in when the common
 * widget properties are applied: before the bar's own in the JSON forms, after them for a table.
 */
#include "engine/editor/widgetreaders/LoadingBarReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/LoadingBar.h"

#include <tinyxml2.h>

#include <cmath>

namespace editor
{

namespace
{
// Takes the address of instanceForFactory without calling it, so this line does not create the
// reader itself.
const engine::ObjectFactory::TypeEntry loadingBarReaderEntry("LoadingBarReader",
                                                             &LoadingBarReader::instanceForFactory);

// A direction from outside: 1 fills from the right; any other number from the left.
engine::ui::LoadingBar::FillSide fillSideOf(int direction)
{
  return direction == 1 ? engine::ui::LoadingBar::FillSide::Right : engine::ui::LoadingBar::FillSide::Left;
}
} // namespace

// The percent comes before the direction. Both are 32-bit integers, so the compiler accepts them
// swapped without complaint.
flatbuffers::Offset<CsbLoadingBarOptions>
makeCsbLoadingBarOptions(flatbuffers::FlatBufferBuilder& builder,
                         flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
                         flatbuffers::Offset<CsbResource> image, std::int32_t percent, std::int32_t direction)
{
  return CreateCsbLoadingBarOptions(builder, widgetOptions, image, percent, direction);
}

// Absent members are written as defaults rather than skipped: without "percent" the bar goes to
// 100, and without "width" and "height" its content extent becomes 0 x 0.
void LoadingBarReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  // The type is tested before the common properties are applied, so a widget of another kind is
  // left entirely unchanged.
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget);
  if (bar == nullptr)
  {
    return;
  }
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const ResourceImage image = jsonResourceImage(object, "textureData");
  // A missing or empty path changes nothing, also under a layout folder.
  if (image.named)
  {
    bar->useTexture(image.path, image.type);
  }
  const bool nineSlice = json->boolField(object, "scale9Enable", false);
  bar->setNineSliceEnabled(nineSlice);
  const engine::Box2F insets(
      json->floatField(object, "capInsetsX", 0.0f), json->floatField(object, "capInsetsY", 0.0f),
      json->floatField(object, "capInsetsWidth", 1.0f), json->floatField(object, "capInsetsHeight", 1.0f));
  // The insets matter only in nine-slice mode. With "scale9Enable" absent or false, the values
  // read above are dropped and the bar keeps its own.
  if (nineSlice)
  {
    bar->setSliceInsets(insets);
  }
  bar->assignContentExtent(
      engine::Extent2F(json->floatField(object, "width", 0.0f), json->floatField(object, "height", 0.0f)));
  bar->assignFillDirection(fillSideOf(json->intField(object, "direction", 0)));
  bar->assignFillPercent(static_cast<float>(json->intField(object, "percent", 100)));
  applyJsonColourProperties(widget, object);
}

void LoadingBarReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                 const BinaryJsonDocument& document,
                                                 const BinaryJsonNode* object)
{
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget);
  if (bar == nullptr || object == nullptr)
  {
    return;
  }
  WidgetReader::applyBinaryJsonProperties(widget, document, object);
  // Paired with endBinaryJsonProperties at the end of the method; an early return added between
  // the two would leave the pair open.
  beginBinaryJsonProperties(widget);
  // Without a "percent" member the bar keeps its percent, cut to a whole number.
  std::int32_t percent = static_cast<std::int32_t>(std::trunc(bar->percent()));
  // Collected while reading and applied afterwards, since members may come in any order: a
  // "capInsetsX" of 5 still counts when "scale9Enable" follows it.
  engine::Box2F insets;
  // The callback returns true for a key it has used up and false for one that is not the bar's
  // own.
  readBinaryJsonMembers(widget, document, object,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          if (key == "scale9Enable")
                            bar->setNineSliceEnabled(textToBool(value));
                          else if (key == "textureData")
                          {
                            const ResourceImage image = binaryJsonResourceImage(document, member);
                            bar->useTexture(image.path, image.type);
                          }
                          else if (key == "capInsetsX")
                            insets.origin.x = textToFloat(value);
                          else if (key == "capInsetsY")
                            insets.origin.y = textToFloat(value);
                          else if (key == "capInsetsWidth")
                            insets.size.width = textToFloat(value);
                          else if (key == "capInsetsHeight")
                            insets.size.height = textToFloat(value);
                          else if (key == "direction")
                            bar->assignFillDirection(fillSideOf(textToInt(value)));
                          else if (key == "percent")
                            percent = textToInt(value);
                          else
                            return false;
                          return true;
                        });
  // Asks the bar rather than remembering the key, so a bar that was in nine-slice mode beforehand
  // also receives the collected insets when "scale9Enable" is absent.
  if (bar->isNineSliceEnabled())
  {
    bar->setSliceInsets(insets);
  }
  bar->assignFillPercent(static_cast<float>(percent));
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
LoadingBarReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                      flatbuffers::FlatBufferBuilder* builder)
{
  // The common properties and the image reference further down are tables of their own, so both
  // must be finished before the bar's table is started.
  const auto common = buildCommonProperties(element, builder, true);
  // Without "ProgressType" the direction is 0, from the left. Once the attribute is present, any
  // word but "Left_To_Right" gives 1, from the right.
  std::int32_t direction = 0;
  // The default here is 80, not the 100 of the JSON form; "ProgressInfo" replaces it.
  std::int32_t percent = 80;
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    const std::string key = a->Name();
    if (key == "ProgressType")
      direction = std::string(a->Value()) == "Left_To_Right" ? 0 : 1;
    else if (key == "ProgressInfo")
      percent = csd::readInteger(a->Value());
  }
  SourceResource image;
  // The loop does not stop at a match, so the last "ImageFileData" child wins. With no such child,
  // a default-constructed resource is still written as the image reference.
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    if (std::string(child->Name()) == "ImageFileData")
    {
      image = readSourceResource(child, true);
    }
  }
  noteSpriteSheetOf(image, *builder);
  const auto imageTable = makeResourceReference(*builder, image.path, image.plistFile, image.type);
  const auto table = makeCsbLoadingBarOptions(*builder, common, imageTable, percent, direction);
  // Only the offset's static type changes; the position in the buffer stays the same.
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

void LoadingBarReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* bar = dynamic_cast<engine::ui::LoadingBar*>(widget);
  const auto* options = optionsAs<CsbLoadingBarOptions>(table);
  if (bar == nullptr || options == nullptr)
  {
    return;
  }
  std::string path;
  int type = 0;
  // The path and type are used only when an image was found; otherwise the bar keeps its texture.
  if (findTableImage(options->texture_data(), true, &path, &type))
  {
    bar->useTexture(path, type);
  }
  bar->assignFillDirection(fillSideOf(options->direction()));
  bar->assignFillPercent(static_cast<float>(options->percent()));
  // The shared widget reader is given the nested widget_options table, not the bar's own, whose
  // slots hold different fields.
  WidgetReader::shared()->applyOptions(widget, asTable(options->widget_options()));
}

engine::ui::Widget* LoadingBarReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::LoadingBar>(options);
}

bool LoadingBarReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<CsbLoadingBarOptions>(verifier, options);
}

} // namespace editor
