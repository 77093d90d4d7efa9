// The reader of skeleton records in layout files: the bone record, made into a skeleton.
#pragma once

#include "engine/editor/BoneNodeReader.h"
#include "engine/editor/ReaderInstance.h"

namespace editor
{

class SkeletonNodeReader : public BoneNodeReader
{
public:
  // The shared reader, made on first use; null when allocation fails.
  static SkeletonNodeReader* singleton() { return madeOnce<SkeletonNodeReader>(); }
  static engine::Ref* instanceForFactory() { return singleton(); }

  ~SkeletonNodeReader() override = default;

  engine::Node* createNodeWithFlatBuffers(const flatbuffers::Table* options) override;

protected:
  SkeletonNodeReader() = default;
  friend SkeletonNodeReader* madeOnce<SkeletonNodeReader>();
};

} // namespace editor
