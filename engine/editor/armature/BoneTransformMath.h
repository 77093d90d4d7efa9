// The arithmetic of bone pose records: record to matrix and back, component sums and differences,
// and a pose made relative to its parent's.
#pragma once

#include "engine/foundation/Matrix4F.h"

namespace editor
{

class BaseData;

namespace BoneTransformMath
{

// From this data version on, key frames are offsets from the bone's rest pose.
constexpr float kRestPoseVersion = 0.3f;

// Skews equal and opposite are a pure rotation and take the rotation-only form.
void recordToMatrix(const BaseData& record, engine::Matrix4F& out);
// Position, skews and scales; depth, turns and colour stay as they are.
void matrixToRecord(const engine::Matrix4F& matrix, BaseData& out);
// Position, skews and scales only.
void addRecord(BaseData& target, const BaseData& source);
void subtractRecord(BaseData& target, const BaseData& source);
// The node's pose expressed in its parent's space.
void relativeToParent(BaseData& node, const BaseData& parent);

} // namespace BoneTransformMath
} // namespace editor
