// The reader of push buttons: three state images, optionally nine-slice with cap insets and a size of
// their own, a caption with text, colour, font, outline and shadow (the text possibly a localisation
// key), and the display state, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

// One button table with the values in slot order; null structs leave their slot out.
flatbuffers::Offset<CsbButtonOptions> makeCsbButtonOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
    flatbuffers::Offset<CsbResource> normalData, flatbuffers::Offset<CsbResource> pressedData,
    flatbuffers::Offset<CsbResource> disabledData, flatbuffers::Offset<CsbResource> fontResource,
    flatbuffers::Offset<flatbuffers::String> text, flatbuffers::Offset<flatbuffers::String> fontName,
    std::int32_t fontSize, const CsbColor* textColour, const CsbInsets* capInsets, const CsbVec2* scale9Size,
    bool scale9Enabled, bool displayState, bool outlineEnabled, const CsbColor* outlineColour,
    std::int32_t outlineSize, bool shadowEnabled, const CsbColor* shadowColour, float shadowOffsetX,
    float shadowOffsetY, std::int32_t shadowBlurRadius, bool isLocalized);

class ButtonReader : public WidgetReader
{
public:
  static ButtonReader* singleton() { return madeOnDemand<ButtonReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a button.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  ButtonReader() = default;
  friend ButtonReader* madeOnDemand<ButtonReader>();
};

} // namespace editor
