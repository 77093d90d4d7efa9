// The reader of single-line text fields: placeholder, text, font, touch area, length limit, password
// masking and localisation, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

class TextFieldReader : public WidgetReader
{
public:
  static TextFieldReader* shared() { return madeOnDemand<TextFieldReader>(); }
  static engine::Ref* instanceForFactory() { return shared(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a text field.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  TextFieldReader() = default;
  friend TextFieldReader* madeOnDemand<TextFieldReader>();
};

} // namespace editor
