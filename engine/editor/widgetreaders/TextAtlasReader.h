// The reader of character-map texts in layout files: the text, the character-map image, the cell size
// and the first character of the map.
#pragma once

#include "engine/editor/widgetreaders/WidgetReader.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace editor
{

// Item width and height are left out when 0; the four offsets are always written.
flatbuffers::Offset<CsbTextAtlasOptions> makeCsbTextAtlasOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    flatbuffers::Offset<CsbResource> charMap, flatbuffers::Offset<flatbuffers::String> text,
    flatbuffers::Offset<flatbuffers::String> startCharacter, std::int32_t itemWidth, std::int32_t itemHeight);

class TextAtlasReader : public WidgetReader
{
public:
  static TextAtlasReader* singleton() { return madeOnce<TextAtlasReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  void applyJsonProperties(engine::ui::Widget* widget, const rapidjson::Value& object) override;
  void applyBinaryJsonProperties(engine::ui::Widget* widget, const BinaryJsonDocument& document,
                                 const BinaryJsonNode* object) override;
  flatbuffers::Offset<flatbuffers::Table>
  convertXmlToOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) override;
  void applyOptions(engine::ui::Widget* widget, const flatbuffers::Table* options) override;
  engine::ui::Widget* makeWidgetFromOptions(const flatbuffers::Table* options) override;
  bool verifyOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  TextAtlasReader() = default;
  friend TextAtlasReader* madeOnce<TextAtlasReader>();
};

} // namespace editor
