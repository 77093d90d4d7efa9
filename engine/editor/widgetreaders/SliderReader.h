// The reader of sliders in layout files: the bar, the ball in its three looks and the progress bar,
// the percent, and the display state that leaves the slider enabled and bright or neither.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace editor
{

flatbuffers::Offset<CsbSliderOptions>
makeCsbSliderOptions(flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
                     flatbuffers::Offset<CsbResource> bar, flatbuffers::Offset<CsbResource> ballNormal,
                     flatbuffers::Offset<CsbResource> ballPressed,
                     flatbuffers::Offset<CsbResource> ballDisabled,
                     flatbuffers::Offset<CsbResource> progressBar, std::int32_t percent, bool displayState);

class SliderReader : public WidgetReader
{
public:
  static SliderReader* singleton() { return madeOnce<SliderReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  SliderReader() = default;
  friend SliderReader* madeOnce<SliderReader>();
};

} // namespace editor
