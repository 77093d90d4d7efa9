/*
 * Packs page view elements into a table type of their own that holds just the panel's fields, and
 * applies such tables through LayoutReader. convertXmlToOptions gathers the parts and
 * makeCsbPageViewOptions writes them. The JSON methods are not overridden, so page views use the
 * inherited ones.
 */
#include "engine/editor/widgetreaders/PageViewReader.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/widgets/PageView.h"

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry pageViewReaderEntry("PageViewReader",
                                                           &PageViewReader::instanceForFactory);
} // namespace

flatbuffers::Offset<CsbPageViewOptions> makeCsbPageViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                               const LayoutRecordParts& parts)
{
  CsbPageViewOptionsBuilder record(builder);
  addLayoutRecordParts(record, parts);
  return record.Finish();
}

flatbuffers::Offset<flatbuffers::Table>
PageViewReader::convertXmlToOptions(const tinyxml2::XMLElement* element,
                                    flatbuffers::FlatBufferBuilder* builder)
{
  // Builds the nested tables and strings first, as none can be started once the record builder is
  // open.
  const LayoutRecordParts parts = buildLayoutParts(element, builder);
  return flatbuffers::Offset<flatbuffers::Table>(makeCsbPageViewOptions(*builder, parts).o);
}

bool PageViewReader::verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const
{
  const auto* record = reinterpret_cast<const CsbPageViewOptions*>(options);
  // Both views of the table must pass, since applyOptions hands this record to code that reads it
  // as a panel's.
  return record != nullptr && record->Verify(verifier) &&
         verifyLayoutParts(reinterpret_cast<const CsbLayoutOptions*>(options));
}

// The page view record has the panel's slots: the panel's steps read it unchanged.
void PageViewReader::applyOptions(engine::ui::Widget* node, const flatbuffers::Table* options)
{
  LayoutReader::applyOptions(node, options);
}

engine::ui::Widget* PageViewReader::makeWidgetFromOptions(const flatbuffers::Table* options)
{
  return makeWidgetApplying<engine::ui::PageView>(options);
}

} // namespace editor
