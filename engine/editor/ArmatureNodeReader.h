// The reader of armature records in layout files: an armature built from an armature data file,
// named after the file, playing its current movement (or paused on its first frame), with the common
// node properties.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <string>

namespace editor
{

// Slot 4 always; slots 0 and 1 when their offsets are not 0; the switches only when false.
flatbuffers::Offset<CsbArmatureNodeOptions>
makeCsbArmatureNodeOptions(flatbuffers::FlatBufferBuilder& builder,
                           flatbuffers::Offset<CsbWidgetProperties> nodeOptions,
                           flatbuffers::Offset<CsbResourceItem> file, bool loop, bool autoPlay,
                           flatbuffers::Offset<flatbuffers::String> currentAnimationName);

class ArmatureNodeReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static ArmatureNodeReader* singleton() { return madeOnce<ArmatureNodeReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~ArmatureNodeReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // Loads the file and starts the movement; the node must be an armature, any other is left alone.
  // The common properties are not applied here.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  ArmatureNodeReader() = default;
  friend ArmatureNodeReader* madeOnce<ArmatureNodeReader>();
};

} // namespace editor
