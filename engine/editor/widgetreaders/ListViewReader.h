// The reader of list views in layout files: a scroll view whose items line up along its direction,
// aligned across it by a gravity and separated by a margin. The binary form stores the direction and
// the alignment as the source's words.
#pragma once

#include "engine/editor/widgetreaders/ScrollViewReader.h"

#include <string>

namespace engine::ui
{
class ListView;
}

namespace editor
{

struct ListViewRecordParts
{
  LayoutRecordParts layout;
  CsbVec2 innerSize{200.0f, 300.0f};
  bool bouncing = false;
  std::int32_t itemMargin = 0;
  flatbuffers::Offset<flatbuffers::String> directionWord;
  flatbuffers::Offset<flatbuffers::String> horizontalWord;
  flatbuffers::Offset<flatbuffers::String> verticalWord;
};

flatbuffers::Offset<CsbListViewOptions> makeCsbListViewOptions(flatbuffers::FlatBufferBuilder& builder,
                                                               const ListViewRecordParts& parts);

class ListViewReader : public ScrollViewReader
{
public:
  static ListViewReader* singleton() { return madeOnce<ListViewReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // The direction and gravity of the words: "" is horizontal with a vertical alignment word,
  // "Vertical" vertical with a horizontal one; any other direction word changes nothing.
  static void applyDirectionWords(engine::ui::ListView* list, const std::string& direction,
                                  const std::string& horizontal, const std::string& vertical);

protected:
  ListViewReader() = default;
  friend ListViewReader* madeOnce<ListViewReader>();
};

} // namespace editor
