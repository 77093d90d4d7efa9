#include "engine/editor/widgetreaders/ImageViewReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/ImageView.h"

#include <tinyxml2.h>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry imageViewReaderEntry("ImageViewReader",
                                                            &ImageViewReader::instanceForFactory);
}

flatbuffers::Offset<CsbImageViewOptions>
makeCsbImageViewOptions(flatbuffers::FlatBufferBuilder& builder,
                        flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
                        flatbuffers::Offset<CsbResource> image, const CsbInsets* capInsets,
                        const CsbVec2* scale9Size, bool scale9Enabled)
{
  return CreateCsbImageViewOptions(builder, widgetOptions, image, capInsets, scale9Size, scale9Enabled);
}

void ImageViewReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object)
{
  auto* view = dynamic_cast<engine::ui::ImageView*>(widget);
  if (view == nullptr)
  {
    return;
  }
  WidgetReader::applyJsonProperties(widget, object);
  const JsonFieldReader* json = JsonFieldReader::singleton();
  const ResourceImage image = jsonResourceImage(object, "fileNameData");
  if (image.named)
  {
    view->useImage(image.path, image.type);
  }
  const bool nineSlice =
      hasJsonValue(object, "scale9Enable") && json->boolField(object, "scale9Enable", false);
  view->setNineSliceEnabled(nineSlice);
  if (nineSlice)
  {
    view->assignContentExtent(engine::Extent2F(json->floatField(object, "scale9Width", 80.0f),
                                               json->floatField(object, "scale9Height", 80.0f)));
    view->setSliceInsets(engine::Box2F(
        json->floatField(object, "capInsetsX", 0.0f), json->floatField(object, "capInsetsY", 0.0f),
        json->floatField(object, "capInsetsWidth", 1.0f), json->floatField(object, "capInsetsHeight", 1.0f)));
  }
  applyJsonColourProperties(widget, object);
}

void ImageViewReader::applyBinaryJsonProperties(engine::ui::Widget* widget,
                                                const BinaryJsonDocument& document,
                                                const BinaryJsonNode* object)
{
  auto* view = dynamic_cast<engine::ui::ImageView*>(widget);
  if (view == nullptr || object == nullptr)
  {
    return;
  }
  WidgetReader::applyBinaryJsonProperties(widget, document, object);
  beginBinaryJsonProperties(widget);
  engine::Box2F insets;
  readBinaryJsonMembers(
      widget, document, object,
      [&](const std::string& key, const BinaryJsonNode& member, const char* value)
      {
        if (key == "scale9Enable")
          view->setNineSliceEnabled(textToBool(value));
        else if (key == "fileNameData")
        {
          const ResourceImage image = binaryJsonResourceImage(document, member);
          view->useImage(image.path, image.type);
        }
        else if (key == "scale9Width")
          view->assignContentExtent(engine::Extent2F(textToFloat(value), view->readContentExtent().height));
        else if (key == "scale9Height")
          view->assignContentExtent(engine::Extent2F(view->readContentExtent().width, textToFloat(value)));
        else if (key == "capInsetsX")
          insets.origin.x = textToFloat(value);
        else if (key == "capInsetsY")
          insets.origin.y = textToFloat(value);
        else if (key == "capInsetsWidth")
          insets.size.width = textToFloat(value);
        else if (key == "capInsetsHeight")
          insets.size.height = textToFloat(value);
        else
          return false;
        return true;
      });
  if (view->isNineSliceEnabled())
  {
    view->setSliceInsets(insets);
  }
  // The stashed size lands last: a nine-slice view ends with "width" and "height", not the
  // nine-slice size keys.
  endBinaryJsonProperties(widget);
}

flatbuffers::Offset<flatbuffers::Table>
ImageViewReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                     flatbuffers::FlatBufferBuilder* builder)
{
  const auto common = buildCommonProperties(element, builder, true);
  bool nineSlice = false;
  CsbInsets insets(0, 0, 0, 0);
  CsbVec2 sliceSize(0, 0);
  for (const tinyxml2::XMLAttribute* a = element->FirstAttribute(); a != nullptr; a = a->Next())
  {
    const std::string key = a->Name();
    const char* value = a->Value();
    if (key == "Scale9Enable")
      nineSlice = nineSlice || csd::readSwitch(value); // a later "True" only sets it
    else if (key == "Scale9OriginX")
      insets = CsbInsets(csd::readFloat(value), insets.y(), insets.width(), insets.height());
    else if (key == "Scale9OriginY")
      insets = CsbInsets(insets.x(), csd::readFloat(value), insets.width(), insets.height());
    else if (key == "Scale9Width")
      insets = CsbInsets(insets.x(), insets.y(), csd::readFloat(value), insets.height());
    else if (key == "Scale9Height")
      insets = CsbInsets(insets.x(), insets.y(), insets.width(), csd::readFloat(value));
  }
  SourceResource image;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    const std::string name = child->Name();
    if (name == "Size" && nineSlice)
      sliceSize = CsbVec2(csd::readFloat(child->Attribute("X")), csd::readFloat(child->Attribute("Y")));
    else if (name == "FileData")
      image = readSourceResource(child, true);
  }
  noteSpriteSheetOf(image, *builder);
  const auto imageTable = makeResourceReference(*builder, image.path, image.plistFile, image.type);
  const auto table = makeCsbImageViewOptions(*builder, common, imageTable, &insets, &sliceSize, nineSlice);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

void ImageViewReader::applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* table)
{
  auto* view = dynamic_cast<engine::ui::ImageView*>(widget);
  const auto* options = optionsAs<CsbImageViewOptions>(table);
  if (view == nullptr || options == nullptr)
  {
    return;
  }
  std::string path;
  int type = 0;
  if (findTableImage(options->file_name_data(), true, &path, &type))
  {
    view->useImage(path, type);
  }
  const bool nineSlice = options->scale9_enabled();
  view->setNineSliceEnabled(nineSlice);
  const CsbWidgetProperties* common = options->widget_options();
  WidgetReader::shared()->applyOptions(widget, asTable(common));
  // Sizes always after the image.
  if (nineSlice)
  {
    view->setUniformSizing(false);
    view->assignIgnoreContentSize(false);
    if (const CsbVec2* size = options->scale9_size())
    {
      view->assignContentExtent(engine::Extent2F(size->x(), size->y()));
    }
    if (const CsbInsets* insets = options->cap_insets())
    {
      view->setSliceInsets(engine::Box2F(insets->x(), insets->y(), insets->width(), insets->height()));
    }
  }
  else if (common != nullptr && common->size() != nullptr)
  {
    view->assignContentExtent(engine::Extent2F(common->size()->x(), common->size()->y()));
  }
}

engine::ui::Widget* ImageViewReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::ImageView>(options);
}

bool ImageViewReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<CsbImageViewOptions>(verifier, options);
}

} // namespace editor
