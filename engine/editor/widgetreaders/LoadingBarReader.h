// The reader of loading bars: the bar image, the fill direction and the fill percent (nine-slice only
// in the two JSON forms), on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

// One loading bar table with the values in slot order.
flatbuffers::Offset<CsbLoadingBarOptions> makeCsbLoadingBarOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
    flatbuffers::Offset<CsbResource> image, std::int32_t percent, std::int32_t direction);

class LoadingBarReader : public WidgetReader
{
public:
  static LoadingBarReader* singleton() { return madeOnDemand<LoadingBarReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a loading bar.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  LoadingBarReader() = default;
  friend LoadingBarReader* madeOnDemand<LoadingBarReader>();
};

} // namespace editor
