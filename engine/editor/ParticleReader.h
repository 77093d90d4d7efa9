// The reader of 2D particle records in layout files: a quad particle system from a particle
// property list, with its blend function and the common node properties; a plain node carrying only
// the common properties when the file is missing.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

namespace editor
{

class ParticleReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static ParticleReader* singleton() { return madeOnce<ParticleReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~ParticleReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The blend function reaches quad particle systems only; the common properties reach any node.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  ParticleReader() = default;
  friend ParticleReader* madeOnce<ParticleReader>();
};

} // namespace editor
