/*
 * Turns a slider's XML element into a binary layout record, and sets up a slider widget from such
 * a record, from JSON or from binary JSON. The XML passes through convertXmlToOptions into a
 * FlatBuffers table that applyOptions reads back; the two JSON forms skip the record and go
 * straight to the widget. These routes share one table of five images, whose order ties together
 * source names, record fields and setters. Properties common to widgets are left to WidgetReader.
 */
#include "engine/editor/widgetreaders/SliderReader.h"

#include "engine/editor/BinaryJson.h"
#include "engine/editor/CsdValues.h"
#include "engine/editor/JsonFieldReader.h"
#include "engine/editor/LayoutSourceConverter.h"
#include "engine/foundation/FileUtils.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/widgets/Slider.h"

#include <tinyxml2.h>

#include <array>
#include <cstring>
#include <string>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry sliderReaderEntry("SliderReader", &SliderReader::instanceForFactory);

using engine::ui::Slider;
using SliderImageSetter = void (Slider::*)(const std::string&, std::int32_t);

// The five images in the order the JSON and apply steps take them.
struct SliderImageKeys
{
  const char* jsonKey;
  const char* csdElement;
  SliderImageSetter setter;
};
// The index into this table also picks the slot in convertXmlToOptions and applyOptions, where the
// five images are listed by hand. Reordering one list without the others would put an image on the
// wrong part of the slider.
constexpr std::array<SliderImageKeys, 5> sliderImages = {{
    {"barFileNameData", "BackGroundData", &Slider::useBarImage},
    {"ballNormalData", "BallNormalData", &Slider::useBallNormalImage},
    {"ballPressedData", "BallPressedData", &Slider::useBallPressedImage},
    {"ballDisabledData", "BallDisabledData", &Slider::useBallDisabledImage},
    {"progressBarData", "ProgressBarData", &Slider::useProgressBarImage},
}};
// Position of the progress bar in sliderImages; it has to move with that entry, as
// applySliderRecordImage singles it out by index.
constexpr std::size_t sliderProgressImage = 4;

// A file first, else a frame of that name, for type 0; a cached frame for type 1 (the progress bar
// also wants its sheet named); anything else leaves the image as it was.
void applySliderRecordImage(Slider* slider, std::size_t which, const CsbResource* image)
{
  // The record and its path are read without a null test, so both have to be present.
  // convertXmlToOptions writes them even for an image the source leaves out.
  const std::string path = image->path()->str();
  const bool frameCached = engine::SpriteFrameCache::singleton()->lookupFrameNamed(path) != nullptr;
  const SliderImageSetter setter = sliderImages[which].setter;
  if (image->resource_type() == 0)
  {
    // With type 0 and "ball.png", a file of that name gives setter(path, 0); no file but a cached
    // frame gives setter(path, 1); with neither, no setter runs.
    if (engine::FileUtils::shared()->isFileExist(path))
      (slider->*setter)(path, 0);
    else if (frameCached)
      (slider->*setter)(path, 1);
  }
  else if (image->resource_type() == 1 && frameCached)
  {
    // A sheet name can be present yet empty, hence the size test. With type 1, a cached frame and
    // an empty sheet name, images 0 to 3 are set and image 4 is not.
    const bool sheetNamed = image->plist_file() != nullptr && image->plist_file()->size() > 0;
    if (which != sliderProgressImage || sheetNamed)
      (slider->*setter)(path, 1);
  }
}
} // namespace

flatbuffers::Offset<CsbSliderOptions>
makeCsbSliderOptions(flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
                     flatbuffers::Offset<CsbResource> bar, flatbuffers::Offset<CsbResource> ballNormal,
                     flatbuffers::Offset<CsbResource> ballPressed,
                     flatbuffers::Offset<CsbResource> ballDisabled,
                     flatbuffers::Offset<CsbResource> progressBar, std::int32_t percent, bool displayState)
{
  return CreateCsbSliderOptions(builder, common, bar, ballNormal, ballPressed, ballDisabled, progressBar,
                                percent, displayState);
}

flatbuffers::Offset<flatbuffers::Table>
SliderReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  // Written first, because FlatBuffers cannot create one table while another is being built. The
  // returned offset is only rewrapped with its record type; its value stays the same.
  const auto common = flatbuffers::Offset<CsbWidgetProperties>(
      WidgetReader::shared()->convertXmlToOptions(element, builder).o);

  std::int32_t percent = 0;
  bool displayState = true;
  for (const tinyxml2::XMLAttribute* attribute = element->FirstAttribute(); attribute != nullptr;
       attribute = attribute->Next())
  {
    if (std::strcmp(attribute->Name(), "PercentInfo") == 0)
      percent = csd::readInteger(attribute->Value());
    else if (std::strcmp(attribute->Name(), "DisplayState") == 0)
      displayState = csd::readSwitch(attribute->Value());
  }

  struct ImageSource
  {
    std::string path;
    std::string plist;
    int kind = 0;
  };
  std::array<ImageSource, 5> sources;
  for (const tinyxml2::XMLElement* child = element->FirstChildElement(); child != nullptr;
       child = child->NextSiblingElement())
  {
    for (std::size_t i = 0; i < sliderImages.size(); ++i)
    {
      if (std::strcmp(child->Name(), sliderImages[i].csdElement) != 0)
        continue;
      // Path, sheet and kind are all replaced, so the last of two elements with the same name
      // decides the record.
      ImageSource& source = sources[i];
      source.path = csd::attributeText(child, "Path");
      source.plist = csd::attributeText(child, "Plist");
      source.kind = resourceTypeFromWord(child->Attribute("Type"));
      // The sheet list follows the document order of the image elements.
      if (source.kind == 1)
      {
        if (LayoutSourceConverter* converter = LayoutSourceConverter::singleton())
          converter->appendSpriteSheet(builder->CreateString(source.plist));
      }
    }
  }

  std::array<flatbuffers::Offset<CsbResource>, 5> images;
  // Each slot gets a record, filled or not, so that applyOptions finds five images. The strings
  // have to be finished before the record that refers to them is begun.
  for (std::size_t i = 0; i < sources.size(); ++i)
  {
    auto path = builder->CreateString(sources[i].path);
    auto plist = builder->CreateString(sources[i].plist);
    images[i] = CreateCsbResource(*builder, path, plist, sources[i].kind);
  }
  auto table = makeCsbSliderOptions(*builder, common, images[0], images[1], images[2], images[3], images[4],
                                    percent, displayState);
  return flatbuffers::Offset<flatbuffers::Table>(table.o);
}

bool SliderReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  return verifyOptionsAs<CsbSliderOptions>(verifier, options);
}

void SliderReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* table)
{
  auto* slider = dynamic_cast<Slider*>(node);
  // The cast checks nothing, so the table has to be a slider's record; only a null table or a
  // widget that is no slider is caught below.
  const auto* options = reinterpret_cast<const CsbSliderOptions*>(table);
  if (slider == nullptr || options == nullptr)
    return;
  const std::int32_t percent = options->percent();
  const std::array<const CsbResource*, 5> images = {
      options->bar_file_name_data(), options->ball_normal_data(), options->ball_pressed_data(),
      options->ball_disabled_data(), options->progress_bar_data()};
  for (std::size_t i = 0; i < images.size(); ++i)
    applySliderRecordImage(slider, i, images[i]);
  slider->assignBright(options->display_state());
  slider->assignEnabled(options->display_state());
  WidgetReader::shared()->applyOptions(slider, asTable(options->widget_properties()));
  // Last, so that listeners attached by now hear of it and the common size does not move the ball.
  slider->moveToPercent(percent);
}

engine::ui::Widget* SliderReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<Slider>(options);
}

// The base properties go on first, then the slider's own, then the colours. A widget that is no
// slider still gets the base properties and the colours.
void SliderReader::applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& options)
{
  WidgetReader::applyJsonProperties(widget, options);
  auto* slider = dynamic_cast<Slider*>(widget);
  if (slider == nullptr)
  {
    applyJsonColourProperties(widget, options);
    return;
  }
  const JsonFieldReader* json = JsonFieldReader::singleton();
  // Set ahead of the images, because the bar's step in the loop asks whether nine-slice is on.
  slider->assignNineSliceEnabled(json->boolField(options, "scale9Enable", false));
  slider->moveToPercent(json->intField(options, "percent", 0));
  const float length = json->floatField(options, "length", 290.0f);
  for (std::size_t i = 0; i < sliderImages.size(); ++i)
  {
    const ResourceImage image = jsonResourceImage(options, sliderImages[i].jsonKey);
    (slider->*sliderImages[i].setter)(image.path, image.type);
    // The length replaces only the width, once the bar image is in: with nine-slice on, a length
    // of 290 and a current height of 14, the extent becomes 290 by 14.
    if (i == 0 && slider->isNineSliceEnabled())
      slider->assignContentExtent(engine::Extent2F(length, slider->readContentExtent().height));
  }
  applyJsonColourProperties(widget, options);
}

void SliderReader::applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                             const BinaryJsonNode* node)
{
  auto* slider = dynamic_cast<Slider*>(widget);
  if (slider == nullptr || node == nullptr)
  {
    WidgetReader::applyBinaryJsonProperties(widget, document, node);
    return;
  }
  beginBinaryJsonProperties(widget);
  // Starts from the current value, so that a document without "percent" keeps it.
  std::int32_t percent = slider->currentPercent();
  float length = 0.0f;
  // Percent and length are only noted during the walk and used after it. The callback returns true
  // for a key it has handled and false for any other.
  readBinaryJsonMembers(widget, document, node,
                        [&](const std::string& key, const BinaryJsonNode& member, const char* value)
                        {
                          if (key == "scale9Enable")
                            slider->assignNineSliceEnabled(textToBool(value));
                          else if (key == "percent")
                            percent = textToInt(value);
                          else if (key == "length")
                            length = textToFloat(value);
                          else
                          {
                            for (const SliderImageKeys& image : sliderImages)
                            {
                              if (key != image.jsonKey)
                                continue;
                              const ResourceImage resource = binaryJsonResourceImage(document, member);
                              (slider->*image.setter)(resource.path, resource.type);
                              return true;
                            }
                            return false;
                          }
                          return true;
                        });
  // Waits until the members are read, so that "length" and "scale9Enable" may come in either
  // order.
  if (slider->isNineSliceEnabled())
    slider->assignContentExtent(engine::Extent2F(length, slider->readContentExtent().height));
  slider->moveToPercent(percent);
  endBinaryJsonProperties(widget);
}

} // namespace editor
