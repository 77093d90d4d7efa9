// The reader of image views: an image from a file or a sprite frame, optionally nine-slice with cap
// insets and a size of its own, on top of the common widget properties.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

namespace editor
{

// One image view table with the values in slot order; null structs leave their slot out.
flatbuffers::Offset<CsbImageViewOptions>
makeCsbImageViewOptions(flatbuffers::FlatBufferBuilder& builder,
                        flatbuffers::Offset<CsbWidgetProperties> widgetOptions,
                        flatbuffers::Offset<CsbResource> image, const CsbInsets* capInsets,
                        const CsbVec2* scale9Size, bool scale9Enabled);

class ImageViewReader : public WidgetReader
{
public:
  static ImageViewReader* singleton() { return madeOnDemand<ImageViewReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  // The widget must be an image view.
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  ImageViewReader() = default;
  friend ImageViewReader* madeOnDemand<ImageViewReader>();
};

} // namespace editor
