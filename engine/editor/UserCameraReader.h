// The reader of user cameras in layout files: a perspective camera with its camera flag, clip planes
// and 3D node properties, whose background is its own sky box or, failing that, the scene's.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/foundation/Vector2F.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <array>

namespace editor
{

// The images in the order left, right, up, down, forward, back.
flatbuffers::Offset<CsbUserCameraOptions>
makeCsbUserCameraOptions(flatbuffers::FlatBufferBuilder& builder,
                         flatbuffers::Offset<CsbNode3DOptions> nodeOptions, float fieldOfView,
                         float nearPlane, float farPlane, std::int32_t cameraFlag, bool skyBoxEnabled,
                         const std::array<flatbuffers::Offset<CsbResource>, 6>& images);

class UserCameraReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static UserCameraReader* singleton() { return madeOnce<UserCameraReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }
  // The element's "X" and "Y" as the near and far planes, each 0 when absent.
  static engine::Vector2F readClipPlane(const tinyxml2::XMLElement* element);

  ~UserCameraReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The node must be a camera; any other node is left alone.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  // Besides the table itself, a record with its sky box on must carry all six images.
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  UserCameraReader() = default;
  friend UserCameraReader* madeOnce<UserCameraReader>();
};

} // namespace editor
