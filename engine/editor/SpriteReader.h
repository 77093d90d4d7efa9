// The reader of sprite records in layout files: a sprite with the common node properties, the image
// of a file or of a sprite-sheet frame, its blend function, colour, opacity and flips.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

namespace editor
{

// One sprite option table; a null blend function leaves the slot out.
flatbuffers::Offset<CsbSpriteOptions>
makeCsbSpriteOptions(flatbuffers::FlatBufferBuilder& builder,
                     flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                     flatbuffers::Offset<CsbResource> image, const CsbBlendFunc* blend);

class SpriteReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static SpriteReader* singleton() { return madeOnce<SpriteReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~SpriteReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The node must be a sprite; any other node is left alone.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  SpriteReader() = default;
  friend SpriteReader* madeOnce<SpriteReader>();
};

} // namespace editor
