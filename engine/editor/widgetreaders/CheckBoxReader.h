// The reader of check boxes: the box, its pressed and disabled forms, the tick and its disabled form,
// the selected state and the display state, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

// One check box table with the values in slot order.
flatbuffers::Offset<CsbCheckBoxOptions>
makeCsbCheckBoxOptions(flatbuffers::FlatBufferBuilder& builder,
                       flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
                       flatbuffers::Offset<CsbResource> box, flatbuffers::Offset<CsbResource> boxPressed,
                       flatbuffers::Offset<CsbResource> tick, flatbuffers::Offset<CsbResource> boxDisabled,
                       flatbuffers::Offset<CsbResource> tickDisabled, bool selectedState, bool displayState);

class CheckBoxReader : public WidgetReader
{
public:
  static CheckBoxReader* singleton() { return madeOnDemand<CheckBoxReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be a check box.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;
  // "Normal" and "Default" name a file (0); any other word a sprite-sheet frame (1).
  virtual int resourceTypeFromWord(const char* word);

protected:
  CheckBoxReader() = default;
  friend CheckBoxReader* madeOnDemand<CheckBoxReader>();
};

} // namespace editor
