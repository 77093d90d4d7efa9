// The reader of plain nodes in layout files, and the keeper of the properties every node shares:
// it writes them from a node's source element, verifies and applies them to any node.
#pragma once

#include "engine/editor/LayoutComponentSetters.h"
#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace editor
{

// The horizontal and vertical dock numbers of the layout component's edge words.
int horizontalDockOfWord(const char* word);
int verticalDockOfWord(const char* word);

// One table with the values in slot order; strings and the nested table as offsets written before
// (0 leaves the slot out), structs absent when null.
flatbuffers::Offset<CsbWidgetProperties> makeCsbWidgetProperties(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<flatbuffers::String> name,
    std::int32_t actionTag, const CsbVec2* rotationSkew, std::int32_t zOrder, bool visible,
    std::uint8_t alpha, std::int32_t tag, const CsbVec2* position, const CsbVec2* scale,
    const CsbVec2* anchorPoint, const CsbColor* color, const CsbVec2* size, bool flipX, bool flipY,
    bool ignoreSize, bool touchEnabled, flatbuffers::Offset<flatbuffers::String> frameEvent,
    flatbuffers::Offset<flatbuffers::String> customProperty,
    flatbuffers::Offset<flatbuffers::String> callBackType,
    flatbuffers::Offset<flatbuffers::String> callBackName,
    flatbuffers::Offset<CsbLayoutComponent> layoutComponent);

flatbuffers::Offset<CsbLayoutComponent>
makeCsbLayoutComponent(flatbuffers::FlatBufferBuilder& builder, bool positionXPercentEnabled,
                       bool positionYPercentEnabled, float positionXPercent, float positionYPercent,
                       bool sizeXPercentEnabled, bool sizeYPercentEnabled, float sizeXPercent,
                       float sizeYPercent, bool stretchHorizontalEnabled, bool stretchVerticalEnabled,
                       flatbuffers::Offset<flatbuffers::String> horizontalEdge,
                       flatbuffers::Offset<flatbuffers::String> verticalEdge, float leftMargin,
                       float rightMargin, float topMargin, float bottomMargin);

// The common table of a node's source element; with callbacks (widgets), the "CallBackType" and
// "CallBackName" texts too.
flatbuffers::Offset<CsbWidgetProperties> buildCommonProperties(const tinyxml2::XMLElement* element,
                                                               flatbuffers::FlatBufferBuilder* builder,
                                                               bool withCallbacks);

class NodeReader : public engine::Ref, public NodeReaderProtocol
{
public:
  // The shared reader, made on first use; null when allocation fails.
  static NodeReader* singleton() { return madeOnce<NodeReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  // Until the widget library installs its binder, a record's layout component is not applied.
  static void assignLayoutComponentBinder(LayoutComponentBinder binder);

  ~NodeReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // The layout step of the apply operation.
  void applyCsbLayoutComponent(engine::Node* node, const CsbWidgetProperties* options);

protected:
  NodeReader() = default;
  friend NodeReader* madeOnce<NodeReader>();
};

} // namespace editor
