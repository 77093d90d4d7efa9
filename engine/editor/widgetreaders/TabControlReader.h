// The readers of tab controls in layout files. The tab control reader handles the control's own
// settings and makes its tabs; each tab's header and its container's node tree live inside the
// control's record, so neither stands in the document's node tree. The tab header reader builds and
// applies one header's record; the tab item reader only builds the record of one tab from the source.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace editor
{
flatbuffers::Offset<CsbTabControlOptions> makeCsbTabControlOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    std::int32_t headerPlace, std::int32_t headerWidth, std::int32_t headerHeight, float selectedZoom,
    std::int32_t selectedIndex, bool ignoreHeaderTextureSize,
    flatbuffers::Offset<flatbuffers::Vector<flatbuffers::Offset<CsbTabItemOptions>>> tabItems);

flatbuffers::Offset<CsbTabHeaderOptions> makeCsbTabHeaderOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbWidgetProperties> common,
    flatbuffers::Offset<CsbResource> font, std::int32_t fontSize,
    flatbuffers::Offset<flatbuffers::String> title, const CsbColor& titleColour,
    flatbuffers::Offset<CsbResource> normalBack, flatbuffers::Offset<CsbResource> pressedBack,
    flatbuffers::Offset<CsbResource> disabledBack, flatbuffers::Offset<CsbResource> normalCross,
    flatbuffers::Offset<CsbResource> disabledCross);
} // namespace editor

class TabHeaderReader : public engine::Ref, public editor::NodeReaderProtocol
{
public:
  static TabHeaderReader* singleton() { return editor::madeOnce<TabHeaderReader>(); }
  // "Normal" and "Default" name a file (0); every other word, the empty one too, a sprite frame (1).
  static int resourceTypeFromWord(const char* word);

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
  TabHeaderReader() = default;
  friend TabHeaderReader* editor::madeOnce<TabHeaderReader>();
};

class TabItemReader : public engine::Ref, public editor::NodeReaderProtocol
{
public:
  static TabItemReader* singleton() { return editor::madeOnce<TabItemReader>(); }

  // A tab is not a node of its own: these build, apply and make nothing.
  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // The record of one tab: its header, and its container as a whole panel whose children are the
  // tab's content.
  flatbuffers::Offset<editor::CsbTabItemOptions> buildTabItemOptions(const tinyxml2::XMLElement* element,
                                                                     flatbuffers::FlatBufferBuilder* builder);

private:
  TabItemReader() = default;
  friend TabItemReader* editor::madeOnce<TabItemReader>();
};

class TabControlReader : public engine::Ref, public editor::NodeReaderProtocol
{
public:
  static TabControlReader* singleton() { return editor::madeOnce<TabControlReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The control's settings and its tabs; the common properties are the make step's.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // Also verifies each tab's container tree, record by record, as the loader does the file's own.
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

private:
  TabControlReader() = default;
  friend TabControlReader* editor::madeOnce<TabControlReader>();
};
