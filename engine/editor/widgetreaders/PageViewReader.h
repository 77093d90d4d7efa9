// The reader of page views in layout files: a page view is read exactly as a panel; its pages are the
// child panels that the loader appends, and its own settings keep the values it is made with.
#pragma once

#include "engine/editor/widgetreaders/LayoutReader.h"

namespace editor
{

flatbuffers::Offset<CsbPageViewOptions> makeCsbPageViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                               const LayoutRecordParts& parts);

class PageViewReader : public LayoutReader
{
public:
  static PageViewReader* singleton() { return madeOnce<PageViewReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  PageViewReader() = default;
  friend PageViewReader* madeOnce<PageViewReader>();
};

} // namespace editor
