// The reader of text labels: text, font, size, text area, alignment, outline, shadow, localisation
// and touch scaling, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

class TextReader : public WidgetReader
{
public:
  static TextReader* shared() { return madeOnDemand<TextReader>(); }
  static engine::Ref* instanceForFactory() { return shared(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a text label.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  TextReader() = default;
  friend TextReader* madeOnDemand<TextReader>();
};

} // namespace editor
