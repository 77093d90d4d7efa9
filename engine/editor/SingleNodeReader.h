// The reader of plain-node records in layout files: a node with the common node properties only.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

namespace editor
{

class SingleNodeReader : public engine::Ref, public NodeReaderProtocol
{
public:
  // The shared reader, made on first use; null when allocation fails.
  static SingleNodeReader* singleton() { return madeOnce<SingleNodeReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~SingleNodeReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  SingleNodeReader() = default;
  friend SingleNodeReader* madeOnce<SingleNodeReader>();
};

} // namespace editor
