// The reader of scroll views in layout files: everything a panel has, plus the inner container's size,
// the scroll axes, bouncing and the scroll bars. The list view reader builds on it.
#pragma once

#include "engine/editor/widgetreaders/LayoutReader.h"

namespace engine::ui
{
class ScrollView;
}

namespace editor
{

struct ScrollViewRecordParts
{
  LayoutRecordParts layout;
  CsbVec2 innerSize{200.0f, 300.0f};
  std::int32_t axes = 0;
  bool bouncing = false;
  bool barsShown = true;
  bool barsAutoHide = true;
  float barsAutoHideTime = 0.2f;
};

flatbuffers::Offset<CsbScrollViewOptions> makeCsbScrollViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                                   const ScrollViewRecordParts& parts);

class ScrollViewReader : public LayoutReader
{
public:
  static ScrollViewReader* singleton() { return madeOnce<ScrollViewReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // The "InnerNodeSize" child of a scroll or list view element: 200 x 300 where it is absent.
  static CsbVec2 innerSizeOf(const tinyxml2::XMLElement* element);

protected:
  ScrollViewReader() = default;
  friend ScrollViewReader* madeOnce<ScrollViewReader>();
};

} // namespace editor
