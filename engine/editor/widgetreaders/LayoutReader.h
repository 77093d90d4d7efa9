// The reader of panels in layout files: a layout's backdrop (none, a solid colour or a gradient, with
// its opacity), an optional backdrop image that may be nine-sliced, clipping and, in the JSON forms,
// the arrangement of its children. The scroll, list and page view readers reuse its steps.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace engine::ui
{
class Layout;
class Widget;
} // namespace engine::ui

namespace editor
{

// What a panel's source element gives, for every record that begins with the panel's twelve slots.
struct LayoutRecordParts
{
  flatbuffers::Offset<CsbWidgetProperties> common;
  flatbuffers::Offset<CsbResource> image;
  bool clipping = false;
  CsbColor backColour{255, 0, 0, 0};
  CsbColor startColour{255, 0, 0, 0};
  CsbColor endColour{255, 0, 0, 0};
  std::int32_t fillKind = 0;
  std::uint8_t fillOpacity = 255;
  CsbVec2 gradientVector{0.0f, -0.5f};
  CsbInsets capInsets{0.0f, 0.0f, 0.0f, 0.0f};
  CsbVec2 sliceSize{0.0f, 0.0f};
  bool sliced = false;
};

// The panel's slots of a record builder; every container record shares their numbers and types.
template <typename Builder> void addLayoutRecordParts(Builder& record, const LayoutRecordParts& parts)
{
  record.add_widget_properties(parts.common);
  record.add_background_image(parts.image);
  record.add_clip_enabled(parts.clipping);
  record.add_bg_color(&parts.backColour);
  record.add_bg_start_color(&parts.startColour);
  record.add_bg_end_color(&parts.endColour);
  record.add_color_type(parts.fillKind);
  record.add_bg_color_opacity(parts.fillOpacity);
  record.add_color_vector(&parts.gradientVector);
  record.add_cap_insets(&parts.capInsets);
  record.add_scale9_size(&parts.sliceSize);
  record.add_background_scale9_enabled(parts.sliced);
}

flatbuffers::Offset<CsbLayoutOptions> makeCsbLayoutOptions(flatbuffers::FlatBufferBuilder& builder,
                                                           const LayoutRecordParts& parts);

class LayoutReader : public WidgetReader
{
public:
  static LayoutReader* singleton() { return madeOnce<LayoutReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // The panel's part of a source element: the common record, the attributes and children of a panel,
  // the backdrop image's sprite sheet reported to the converter.
  static LayoutRecordParts buildLayoutParts(const tinyxml2::XMLElement* element,
                                            flatbuffers::FlatBufferBuilder* builder);
  // A nine-sliced record without its insets and slice size would be applied from nothing.
  static bool verifyLayoutParts(const CsbLayoutOptions* options);
  // Clipping, slicing, backdrop fill and image, then the layout's own colour and opacity.
  static void applyBackdrop(engine::ui::Layout* layout, const CsbLayoutOptions* options);
  // The common properties, then the final content size.
  static void applyCommonAndSize(engine::ui::Layout* layout, const CsbLayoutOptions* options);

protected:
  LayoutReader() = default;
  friend LayoutReader* madeOnce<LayoutReader>();
};

} // namespace editor
