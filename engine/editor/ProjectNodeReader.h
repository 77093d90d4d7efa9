// The option table of records that stand for another layout file: built from the source form, and
// the common node properties applied. Loading the nested file is the loader's work.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

namespace editor
{

class ProjectNodeReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static ProjectNodeReader* singleton() { return madeOnce<ProjectNodeReader>(); }
  ~ProjectNodeReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  // Always null: the loader makes these nodes itself.
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  ProjectNodeReader() = default;
  friend ProjectNodeReader* madeOnce<ProjectNodeReader>();
};

} // namespace editor
