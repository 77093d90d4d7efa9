// The reader of audio node records: their option table from the source form, and the audio component
// made from a binary table. The loader makes the node itself.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

namespace editor
{

class ComAudio;
struct CsbComAudioOptions;

class ComAudioReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static ComAudioReader* singleton() { return madeOnce<ComAudioReader>(); }
  ~ComAudioReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  // Always null: the loader makes these nodes itself.
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

  // A new component owed to the release pool, or null.
  ComAudio* makeComponentFromCsb(const CsbComAudioOptions* options);

protected:
  ComAudioReader() = default;
  friend ComAudioReader* madeOnce<ComAudioReader>();
};

} // namespace editor
