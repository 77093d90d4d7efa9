// The reader of bitmap-font text: the .fnt font file and the text, which may be a localisation
// key, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

class TextBMFontReader : public WidgetReader
{
public:
  static TextBMFontReader* shared() { return madeOnDemand<TextBMFontReader>(); }
  static engine::Ref* instanceForFactory() { return shared(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a bitmap-font text.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  TextBMFontReader() = default;
  friend TextBMFontReader* madeOnDemand<TextBMFontReader>();
};

} // namespace editor
