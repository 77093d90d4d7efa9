// The readers of 3D content in layout files. The 3D node reader adds a 3D position, rotation, scale
// and camera mask to the common node properties; the 3D sprite, 3D particle and light readers build
// and apply their node part through it and add their own fields.
#pragma once

#include "engine/editor/NodeReaderProtocol.h"
#include "engine/editor/ReaderInstance.h"
#include "engine/foundation/Vector3F.h"
#include "engine/runtime/memory/Ref.h"

#include "engine/editor/LayoutFile_generated.h"

#include <cstdint>

namespace editor
{

// Absent vectors (null) leave their slots out; the camera mask is written when not 0.
flatbuffers::Offset<CsbNode3DOptions>
makeCsbNode3DOptions(flatbuffers::FlatBufferBuilder& builder,
                     flatbuffers::Offset<CsbWidgetProperties> nodeOptions, const CsbVec3* position,
                     const CsbVec3* rotation, const CsbVec3* scale, std::int32_t cameraMask);
flatbuffers::Offset<CsbSprite3DOptions> makeCsbSprite3DOptions(
    flatbuffers::FlatBufferBuilder& builder, flatbuffers::Offset<CsbNode3DOptions> nodeOptions,
    flatbuffers::Offset<CsbResource> file, bool runAction, bool flipped, std::int32_t lightFlag);
flatbuffers::Offset<CsbLight3DOptions>
makeCsbLight3DOptions(flatbuffers::FlatBufferBuilder& builder,
                      flatbuffers::Offset<CsbNode3DOptions> nodeOptions, bool enabled, std::int32_t kind,
                      std::int32_t flag, float intensity, float range, float outerAngle);

// "LIGHT0" to "LIGHT12" give 1 shifted left by the number; any other word leaves the value.
std::int32_t lightFlagOfWord(const char* word, std::int32_t value);

class Node3DReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static Node3DReader* singleton() { return madeOnce<Node3DReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }
  // The element's "X", "Y" and "Z" as floats, each 0 when absent.
  static engine::Vector3F readVector3(const tinyxml2::XMLElement* element);

  ~Node3DReader() override = default;

  // The common properties of a 3D node: name, action tag, visibility, opacity, tag, texts, the x and y
  // of "Position3D" and "Scale3D" and the colour; everything else at its default.
  flatbuffers::Offset<CsbWidgetProperties> buildCommonOptions(const tinyxml2::XMLElement* element,
                                                              flatbuffers::FlatBufferBuilder* builder);

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  Node3DReader() = default;
  friend Node3DReader* madeOnce<Node3DReader>();
};

class Sprite3DReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static Sprite3DReader* singleton() { return madeOnce<Sprite3DReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~Sprite3DReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  // The node must be a 3D sprite; any other node is left alone.
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  Sprite3DReader() = default;
  friend Sprite3DReader* madeOnce<Sprite3DReader>();
};

class Particle3DReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static Particle3DReader* singleton() { return madeOnce<Particle3DReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~Particle3DReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  // An empty system when the script is missing; started either way.
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  Particle3DReader() = default;
  friend Particle3DReader* madeOnce<Particle3DReader>();
};

class Light3DReader : public engine::Ref, public NodeReaderProtocol
{
public:
  static Light3DReader* singleton() { return madeOnce<Light3DReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~Light3DReader() override = default;

  flatbuffers::Offset<flatbuffers::Table> buildCsbOptions(const tinyxml2::XMLElement* element,
                                                          flatbuffers::FlatBufferBuilder* builder) override;
  void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) override;
  // A plain node holding one white light of the recorded kind (none for an unknown kind).
  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;
  bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const override;

protected:
  Light3DReader() = default;
  friend Light3DReader* madeOnce<Light3DReader>();
};

} // namespace editor
