// The readers of bone and skeleton records in layout files: the rack length and blend function of
// the bone, then the common node properties. Both write and read the same record; they differ only
// in the node they make.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

namespace editor
{

// One bone record; the rack length is left out when 0, the common table when its offset is 0.
flatbuffers::Offset<CsbBoneOptions> makeCsbBoneOptions(flatbuffers::FlatBufferBuilder& builder,
                                                       flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                                                       float length, const CsbBlendFunc& blend);

class BoneNodeReader : public engine::Ref, public NodeReaderProtocol
{
public:
  // The shared reader, made on first use; null when allocation fails.
  static BoneNodeReader* singleton() { return madeOnce<BoneNodeReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~BoneNodeReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The rack length and blend of a bone; any other node is left alone. The common properties are
  // applied by the make operation.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  BoneNodeReader() = default;
  friend BoneNodeReader* madeOnce<BoneNodeReader>();
  // The reader's own options, then the common ones; null when no node was made.
  engine::Node* applyToNewBone(engine::Node* bone, const flatbuffers::Table* options);
};

} // namespace editor
