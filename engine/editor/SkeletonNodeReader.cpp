/*
 * Turns skeleton records into nodes by passing a new skeleton to the inherited bone reader, which
 * applies the options to it, and registers this reader by name.
 */
#include "engine/editor/SkeletonNodeReader.h"

#include "engine/editor/SkeletonNode.h"
#include "engine/foundation/ObjectFactory.h"

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry skeletonNodeReaderEntry("SkeletonNodeReader",
                                                               &SkeletonNodeReader::instanceForFactory);
} // namespace

engine::Node* SkeletonNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  return applyToNewBone(timeline::SkeletonNode::make(), options);
}

} // namespace editor
