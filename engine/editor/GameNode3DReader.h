// The reader of 3D scene roots in layout files: a plain node with the scene's name and custom
// property text, and the scene's sky box of six images, kept for the user cameras of the same load.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <array>

namespace engine
{
class CameraBackgroundSkyBoxBrush;
}

namespace editor
{

// The images in the order left, right, up, down, forward, back.
flatbuffers::Offset<CsbGameNode3DOptions>
makeCsbGameNode3DOptions(flatbuffers::FlatBufferBuilder& builder,
                         flatbuffers::Offset<flatbuffers::String> name, std::int32_t skyBoxMask,
                         bool skyBoxEnabled, const std::array<flatbuffers::Offset<CsbResource>, 6>& images,
                         flatbuffers::Offset<flatbuffers::String> frameEvent,
                         flatbuffers::Offset<flatbuffers::String> customProperty, bool useDefaultLight);

class GameNode3DReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static GameNode3DReader* singleton() { return madeOnce<GameNode3DReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  // The sky box of the last scene record applied, null when it had none. The reader holds it until
  // the next scene record or the end of the load, so a brush nobody else holds is never handed out
  // after its load.
  static engine::CameraBackgroundSkyBoxBrush* sceneSkyBox();
  static void clearSceneSkyBox();

  ~GameNode3DReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // Besides the table itself, a record with its sky box on must carry all six images.
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  GameNode3DReader() = default;
  friend GameNode3DReader* madeOnce<GameNode3DReader>();
};

} // namespace editor
