/*
 * Handles plain-node records by delegation: each record wraps a common property table that
 * NodeReader builds and applies. Creation makes a bare node and then runs the same apply step that
 * serves existing nodes.
 */
#include "engine/editor/SingleNodeReader.h"

#include "engine/editor/LayoutSourceConverter.h"
#include "engine/editor/NodeReader.h"
#include "engine/foundation/ObjectFactory.h"
#include "engine/scene/Node.h"

#include "engine/editor/LayoutFile_generated.h"

namespace editor
{

namespace
{
// Static initialisation enters the type name with its maker, so the factory can find this reader
// by string.
const engine::ObjectFactory::TypeEntry singleNodeReaderEntry("SingleNodeReader",
                                                             &SingleNodeReader::instanceForFactory);
} // namespace

flatbuffers::Offset<flatbuffers::Table>
SingleNodeReader::buildCsbOptions(const tinyxml2::XMLElement* element,
                                  flatbuffers::FlatBufferBuilder* builder)
{
  // The record is laid out as the node option wrapper: the common table in slot 0.
  const auto common = NodeReader::singleton()->buildCsbOptions(element, builder);
  // Offsets are plain numbers, so rewrapping the typed one as a generic table changes nothing in
  // the buffer.
  return flatbuffers::Offset<flatbuffers::Table>(makeCsbNodeOptions(*builder, common).o);
}

// The null test comes first because Verify is a member call on the record itself.
bool SingleNodeReader::verifyCsbOptions(flatbuffers::Verifier& verifier,
                                        const flatbuffers::Table* options) const
{
  return options != nullptr && reinterpret_cast<const CsbSingleNodeOptions*>(options)->Verify(verifier);
}

void SingleNodeReader::applyCsbOptions(engine::Node* node, const flatbuffers::Table* options)
{
  const auto* record = reinterpret_cast<const CsbSingleNodeOptions*>(options);
  if (node == nullptr || record == nullptr)
  {
    return;
  }
  NodeReader::singleton()->applyCsbOptions(
      node, reinterpret_cast<const flatbuffers::Table*>(record->node_options()));
}

// A null record still yields a node, left with its defaults; null is returned when the node cannot
// be made.
engine::Node* SingleNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  engine::Node* node = engine::Node::make();
  if (node != nullptr)
  {
    applyCsbOptions(node, options);
  }
  return node;
}

} // namespace editor
