// The interface of every node reader of layout files: build a node's option record from its source
// element, verify a record before anything reads it, apply a record to a node, make a node from it.
#pragma once

#include <flatbuffers/flatbuffers.h>

namespace tinyxml2
{
class XMLElement;
}

namespace engine
{
class Node;
}

namespace editor
{

class NodeReaderProtocol
{
public:
  virtual ~NodeReaderProtocol() = default;

  // The resource type a source element's type word names: "Normal" and "Default" a file of its own
  // (0), any other word a sprite-sheet frame (1).
  static int resourceTypeFromWord(const char* word);

  // Writes the option record of the node that the source element describes; returns its offset.
  virtual flatbuffers::Offset<flatbuffers::Table>
  buildCsbOptions(const tinyxml2::XMLElement* element, flatbuffers::FlatBufferBuilder* builder) = 0;
  virtual void applyCsbOptions(engine::Node* node, const flatbuffers::Table* options) = 0;
  // The node owed to the release pool, or null.
  virtual engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) = 0;
  // Whether the option record, read as this reader's table, lies wholly inside the verified buffer
  // and carries every field the apply operation reads unconditionally. Layout files come from mods,
  // so no record is read before it passes.
  virtual bool verifyCsbOptions(flatbuffers::Verifier& verifier, const flatbuffers::Table* options) const = 0;
};

} // namespace editor
