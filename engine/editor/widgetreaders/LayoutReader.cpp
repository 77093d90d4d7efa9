#include "engine/editor/widgetreaders/LayoutReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/runtime/Director.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Layout.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/ScrollView.h"

#include <tinyxml2.h>

#include <cstring>
#include <string>
#include <utility>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry layoutReaderEntry("LayoutReader", &LayoutReader::instanceForFactory);

using engine::ui::Layout;

std::uint8_t layoutLowByte(std::int32_t value)
{
  return static_cast<std::uint8_t>(value & 0xFF);
}

CsbColor csdColourOf(const tinyxml2::XMLElement* element, CsbColor colour)
{
  if (const char* text = element->Attribute("R"))
    colour = CsbColor(255, layoutLowByte(csd::readInteger(text)), colour.g(), colour.b());
  if (const char* text = element->Attribute("G"))
    colour = CsbColor(255, colour.r(), layoutLowByte(csd::readInteger(text)), colour.b());
  if (const char* text = element->Attribute("B"))
    colour = CsbColor(255, colour.r(), colour.g(), layoutLowByte(csd::readInteger(text)));
  return colour;
}

engine::ByteRGB layoutRgbOf(const CsbColor* colour)
{
  return engine::ByteRGB(colour->r(), colour->g(), colour->b());
}

// The JSON forms' backdrop colours when the object names none: background, gradient start, end.
struct LayoutJsonColours
{
  engine::ByteRGB back;
  engine::ByteRGB start;
  engine::ByteRGB end;
};

LayoutJsonColours jsonColourDefaultsOf(const engine::ui::Widget* widget)
{
  // A page view is a list view, and a list view a scroll view: the most derived kind is tried first.
  if (dynamic_cast<const engine::ui::PageView*>(widget) != nullptr)
    return {{150, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  if (dynamic_cast<const engine::ui::ListView*>(widget) != nullptr)
    return {{150, 150, 255}, {255, 255, 255}, {150, 150, 255}};
  if (dynamic_cast<const engine::ui::ScrollView*>(widget) != nullptr)
    return {{255, 150, 100}, {255, 255, 255}, {255, 150, 100}};
  return {{150, 200, 255}, {255, 255, 255}, {150, 200, 255}};
}

engine::ByteRGB jsonColourOf(const rapidjson::Value& options, const char* red, const char* green,
                             const char* blue, const engine::ByteRGB& fallback)
{
  const JsonFieldReader* json = JsonFieldReader::singleton();
  return engine::ByteRGB(layoutLowByte(json->intField(options, red, fallback.r)),
                         layoutLowByte(json->intField(options, green, fallback.g)),
                         layoutLowByte(json->intField(options, blue, fallback.b)));
}

void useBackdropImageOfRecord(Layout* layout, const CsbResource* image)
{
  const std::string path = image->path()->str();
  if (path.empty())
    return;
  if (image->resource_type() == 0)
  {
    if (engine::FileUtils::shared()->isFileExist(path))
      layout->setBackdropImage(path, 0);
  }
  else if (image->resource_type() == 1)
  {
    // Sheets are loaded by the loader from the document's list; the reader only looks a frame up.
    if (engine::SpriteFrameCache::singleton()->lookupFrameNamed(path) != nullptr)
      layout->setBackdropImage(path, 1);
  }
}
} // namespace

flatbuffers::Offset<CsbLayoutOptions> makeCsbLayoutOptions(flatbuffers::FlatBufferBuilder& builder,
                                                           const LayoutRecordParts& parts)
{
  CsbLayoutOptionsBuilder record(builder);
  addLayoutRecordParts(record, parts);
  return record.Finish();
}

// ---- The source form ----

LayoutRecordParts LayoutReader::buildLayoutParts(const tinyxml2::XMLElement* element,
                                                 flatbuffers::FlatBufferBuilder* builder)
{
  LayoutRecordParts parts;
  parts.common = flatbuffers::Offset<CsbWidgetProperties>(
      WidgetReader::shared()->convertXmlToOptions(element, builder).o);

  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    const char* name = attribute->Name();
    const char* value = attribute->Value();
    if (std::strcmp(name, "ClipAble") == 0)
      parts.clipping = csd::readSwitch(value);
    else if (std::strcmp(name, "ComboBoxIndex") == 0)
      parts.fillKind = csd::readInteger(value);
    else if (std::strcmp(name, "BackColorAlpha") == 0)
      parts.fillOpacity = layoutLowByte(csd::readInteger(value));
    else if (std::strcmp(name, "Scale9Enable") == 0)
      parts.sliced = csd::readSwitch(value);
    else if (std::strcmp(name, "Scale9OriginX") == 0)
      parts.capInsets = CsbInsets(csd::readFloat(value), parts.capInsets.y(), parts.capInsets.width(),
                                  parts.capInsets.height());
    else if (std::strcmp(name, "Scale9OriginY") == 0)
      parts.capInsets = CsbInsets(parts.capInsets.x(), csd::readFloat(value), parts.capInsets.width(),
                                  parts.capInsets.height());
    else if (std::strcmp(name, "Scale9Width") == 0)
      parts.capInsets = CsbInsets(parts.capInsets.x(), parts.capInsets.y(), csd::readFloat(value),
                                  parts.capInsets.height());
    else if (std::strcmp(name, "Scale9Height") == 0)
      parts.capInsets =
          CsbInsets(parts.capInsets.x(), parts.capInsets.y(), parts.capInsets.width(), csd::readFloat(value));
  }

  std::string path;
  std::string plist;
  int kind = 0;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    const char* name = child->Name();
    if (std::strcmp(name, "Size") == 0)
    {
      // The base record reads the same element as the widget's size.
      if (parts.sliced)
        parts.sliceSize =
            CsbVec2(csd::readFloat(child->Attribute("X")), csd::readFloat(child->Attribute("Y")));
    }
    else if (std::strcmp(name, "SingleColor") == 0)
      parts.backColour = csdColourOf(child, parts.backColour);
    else if (std::strcmp(name, "FirstColor") == 0)
      parts.startColour = csdColourOf(child, parts.startColour);
    else if (std::strcmp(name, "EndColor") == 0)
      parts.endColour = csdColourOf(child, parts.endColour);
    else if (std::strcmp(name, "ColorVector") == 0)
    {
      float x = parts.gradientVector.x();
      float y = parts.gradientVector.y();
      if (const char* text = child->Attribute("ScaleX"))
        x = csd::readFloat(text);
      if (const char* text = child->Attribute("ScaleY"))
        y = csd::readFloat(text);
      parts.gradientVector = CsbVec2(x, y);
    }
    else if (std::strcmp(name, "FileData") == 0)
    {
      path = csd::attributeText(child, "Path");
      kind = resourceTypeFromWord(child->Attribute("Type"));
      plist = csd::attributeText(child, "Plist");
      if (kind == 1)
      {
        if (LayoutSourceConverter* converter = LayoutSourceConverter::singleton())
          converter->appendSpriteSheet(builder->CreateString(plist));
      }
    }
  }
  auto pathText = builder->CreateString(path);
  auto plistText = builder->CreateString(plist);
  parts.image = CreateCsbResource(*builder, pathText, plistText, kind);
  return parts;
}

flatbuffers::Offset<flatbuffers::Table>
LayoutReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  const LayoutRecordParts parts = buildLayoutParts(element, builder);
  return flatbuffers::Offset<flatbuffers::Table>(makeCsbLayoutOptions(*builder, parts).o);
}

// ---- The binary form ----

bool LayoutReader::verifyLayoutParts(const CsbLayoutOptions* options)
{
  return !options->background_scale9_enabled() ||
         (options->cap_insets() != nullptr && options->scale9_size() != nullptr);
}

bool LayoutReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  const auto* record = reinterpret_cast<const CsbLayoutOptions*>(options);
  return record != nullptr && record->Verify(verifier) && verifyLayoutParts(record);
}

void LayoutReader::applyBackdrop(Layout* layout, const CsbLayoutOptions* options)
{
  layout->enableClipping(options->clip_enabled());
  layout->setBackdropSliceEnabled(options->background_scale9_enabled());
  const engine::ByteRGB back = layoutRgbOf(options->bg_color());
  const engine::ByteRGB start = layoutRgbOf(options->bg_start_color());
  const engine::ByteRGB end = layoutRgbOf(options->bg_end_color());
  layout->setBackdropVector(engine::Vector2F(options->color_vector()->x(), options->color_vector()->y()));
  layout->setBackdropFillKind(static_cast<Layout::BackdropFillKind>(options->color_type()));
  layout->setBackdropGradient(start, end);
  layout->setBackdropColor(back);
  layout->setBackdropOpacity(options->bg_color_opacity());
  useBackdropImageOfRecord(layout, options->background_image());

  const CsbWidgetProperties* common = options->widget_properties();
  layout->assignColour(layoutRgbOf(common->color()));
  layout->assignOpacity(common->alpha());
}

void LayoutReader::applyCommonAndSize(Layout* layout, const CsbLayoutOptions* options)
{
  const CsbWidgetProperties* common = options->widget_properties();
  WidgetReader::shared()->applyOptions(layout, asTable(common));
  if (options->background_scale9_enabled())
  {
    const CsbInsets* insets = options->cap_insets();
    layout->setBackdropSliceInsets(
        engine::Box2F(insets->x(), insets->y(), insets->width(), insets->height()));
    layout->assignContentExtent(engine::Extent2F(options->scale9_size()->x(), options->scale9_size()->y()));
  }
  else if (!layout->isIgnoringContentSize())
  {
    layout->assignContentExtent(engine::Extent2F(common->size()->x(), common->size()->y()));
  }
}

void LayoutReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* table)
{
  auto* layout = dynamic_cast<Layout*>(node);
  const auto* options = reinterpret_cast<const CsbLayoutOptions*>(table);
  if (layout == nullptr || options == nullptr)
    return;
  applyBackdrop(layout, options);
  applyCommonAndSize(layout, options);
}

engine::ui::Widget* LayoutReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<Layout>(options);
}

// ---- The JSON forms ----

void LayoutReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& options)
{
  WidgetReader::applyJsonProperties(widget, options);
  auto* layout = dynamic_cast<Layout*>(widget);
  if (layout == nullptr)
  {
    applyJsonColourProperties(widget, options);
    return;
  }
  const JsonFieldReader* json = JsonFieldReader::singleton();

  if (json->boolField(options, "adaptScreen", false))
    layout->assignContentExtent(engine::Director::singleton()->readSceneExtent());
  else
    layout->assignContentExtent(engine::Extent2F(json->floatField(options, "width", 0.0f),
                                                 json->floatField(options, "height", 0.0f)));

  layout->enableClipping(json->boolField(options, "clipAble", false));
  const bool sliced = json->boolField(options, "backGroundScale9Enable", false);
  layout->setBackdropSliceEnabled(sliced);

  const LayoutJsonColours defaults = jsonColourDefaultsOf(widget);
  const engine::ByteRGB back = jsonColourOf(options, "bgColorR", "bgColorG", "bgColorB", defaults.back);
  const engine::ByteRGB start =
      jsonColourOf(options, "bgStartColorR", "bgStartColorG", "bgStartColorB", defaults.start);
  const engine::ByteRGB end =
      jsonColourOf(options, "bgEndColorR", "bgEndColorG", "bgEndColorB", defaults.end);

  layout->setBackdropVector(engine::Vector2F(json->floatField(options, "vectorX", 0.0f),
                                             json->floatField(options, "vectorY", -0.5f)));
  const int fillOpacity = json->intField(options, "bgColorOpacity", 100);
  layout->setBackdropFillKind(static_cast<Layout::BackdropFillKind>(json->intField(options, "colorType", 1)));
  layout->setBackdropGradient(start, end);
  layout->setBackdropColor(back);
  layout->setBackdropOpacity(layoutLowByte(fillOpacity));

  const ResourceImage image = jsonResourceImage(options, "backGroundImageData");
  layout->setBackdropImage(image.path, image.type);

  if (sliced)
  {
    layout->setBackdropSliceInsets(engine::Box2F(json->floatField(options, "capInsetsX", 0.0f),
                                                 json->floatField(options, "capInsetsY", 0.0f),
                                                 json->floatField(options, "capInsetsWidth", 1.0f),
                                                 json->floatField(options, "capInsetsHeight", 1.0f)));
  }
  if (json->hasField(options, "layoutType"))
    layout->chooseLayoutType(static_cast<Layout::LayoutType>(json->intField(options, "layoutType", 0)));

  // In the JSON forms the widget's own colour and opacity tint the backdrop image too.
  layout->setBackdropImageColor(jsonColourOf(options, "colorR", "colorG", "colorB", {255, 255, 255}));
  layout->setBackdropImageOpacity(layoutLowByte(json->intField(options, "opacity", 255)));

  applyJsonColourProperties(widget, options);
}

void LayoutReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                             const BinaryJsonNode* node)
{
  WidgetReader::applyBinaryJsonProperties(widget, document, node);
  auto* layout = dynamic_cast<Layout*>(widget);
  if (layout == nullptr || node == nullptr)
    return;

  beginBinaryJsonProperties(widget);
  std::uint8_t fillOpacity = layout->backdropOpacity();
  engine::ByteRGB back(0, 0, 0);
  engine::ByteRGB start(0, 0, 0);
  engine::ByteRGB end(0, 0, 0);
  engine::Vector2F vector(0.0f, 0.0f);
  engine::Box2F insets(0.0f, 0.0f, 0.0f, 0.0f);
  std::int32_t layoutKind = 0;
  // Each colour member's channel, by key.
  const std::pair<const char*, std::uint8_t*> channels[] = {
      {"bgColorR", &back.r},       {"bgColorG", &back.g},       {"bgColorB", &back.b},
      {"bgStartColorR", &start.r}, {"bgStartColorG", &start.g}, {"bgStartColorB", &start.b},
      {"bgEndColorR", &end.r},     {"bgEndColorG", &end.g},     {"bgEndColorB", &end.b}};
  const std::pair<const char*, float*> numbers[] = {{"vectorX", &vector.x},
                                                    {"vectorY", &vector.y},
                                                    {"capInsetsX", &insets.origin.x},
                                                    {"capInsetsY", &insets.origin.y},
                                                    {"capInsetsWidth", &insets.size.width},
                                                    {"capInsetsHeight", &insets.size.height}};

  readBinaryJsonMembers(widget, document, node,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          if (key == "adaptScreen")
                            fitToScreen = textToBool(value);
                          else if (key == "clipAble")
                            layout->enableClipping(textToBool(value));
                          else if (key == "backGroundScale9Enable")
                            layout->setBackdropSliceEnabled(textToBool(value));
                          else if (key == "colorType")
                            layout->setBackdropFillKind(
                                static_cast<Layout::BackdropFillKind>(textToInt(value)));
                          else if (key == "backGroundImageData")
                          {
                            if (member.childCount(document) == 0)
                              return true;
                            const ResourceImage image = binaryJsonResourceImage(document, member);
                            layout->setBackdropImage(image.path, image.type);
                          }
                          else if (key == "bgColorOpacity")
                            fillOpacity = layoutLowByte(textToInt(value));
                          else if (key == "layoutType")
                            layoutKind = textToInt(value);
                          else
                          {
                            for (const auto& [name, channel] : channels)
                              if (key == name)
                              {
                                *channel = layoutLowByte(textToInt(value));
                                return true;
                              }
                            for (const auto& [name, number] : numbers)
                              if (key == name)
                              {
                                *number = textToFloat(value);
                                return true;
                              }
                            return false;
                          }
                          return true;
                        });

  layout->setBackdropGradient(start, end);
  layout->setBackdropColor(back);
  layout->setBackdropVector(vector);
  layout->setBackdropOpacity(fillOpacity);
  layout->setBackdropImageColor(pendingColour);
  layout->setBackdropImageOpacity(pendingOpacity);
  if (layout->isBackdropSliceEnabled())
    layout->setBackdropSliceInsets(insets);
  layout->chooseLayoutType(static_cast<Layout::LayoutType>(layoutKind));
  endBinaryJsonProperties(widget);
}

} // namespace editor
