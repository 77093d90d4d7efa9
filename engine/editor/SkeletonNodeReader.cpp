#include "engine/editor/SkeletonNodeReader.h"

#include "engine/editor/SkeletonNode.h"
#include "engine/foundation/ObjectFactory.h"

#include <new>

namespace editor
{

namespace
{
const engine::ObjectFactory::TypeEntry skeletonNodeReaderEntry("SkeletonNodeReader",
                                                               &SkeletonNodeReader::instanceForFactory);
} // namespace

SkeletonNodeReader* SkeletonNodeReader::singleton()
{
  static SkeletonNodeReader* shared = new (std::nothrow) SkeletonNodeReader();
  return shared;
}

engine::Ref* SkeletonNodeReader::instanceForFactory()
{
  return singleton();
}

engine::Node* SkeletonNodeReader::createNodeWithFlatBuffers(const flatbuffers::Table* options)
{
  return applyToNewBone(timeline::SkeletonNode::make(), options);
}

} // namespace editor
