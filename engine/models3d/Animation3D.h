// Skeletal animations of model files: keyframe curves per bone (translation, rotation, scale) and a
// process-wide cache of animations keyed by the model's full path and the animation id.
#pragma once

#include "engine/models3d/ModelData.h"
#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

namespace engine
{

enum class CurveEvaluation : std::uint32_t
{
  Linear = 0,
  Nearest = 1,
  // Meant for four-component (quaternion) curves.
  Spherical = 2,
};

// Keyframes of N floats each; sampling expects ascending key times.
template <int N> class AnimationCurve : public Ref
{
public:
  static_assert(N == 3 || N == 4);

  // Copies count key times and count × N values; handed to the deferred-release pool. Null for a
  // count below 1.
  static AnimationCurve* make(const float* keytimes, const float* values, std::int32_t count);

  // Writes N floats. Times before the first key give the first value, times at or past the last key
  // the last value.
  void evaluate(float time, float* output, CurveEvaluation kind) const;

  std::int32_t readCount() const { return count; }
  std::int32_t readValueSize() const { return static_cast<std::int32_t>(N * sizeof(float)); }
  float readKeyTime(std::int32_t index) const { return keytimes[static_cast<std::size_t>(index)]; }

private:
  AnimationCurve() = default;

  std::unique_ptr<float[]> values;
  std::unique_ptr<float[]> keytimes;
  std::int32_t count = 0;
};

extern template class AnimationCurve<3>;
extern template class AnimationCurve<4>;

class Animation3D : public Ref
{
public:
  struct BoneCurves
  {
    AnimationCurve<3>* translation = nullptr;
    AnimationCurve<4>* rotation = nullptr;
    AnimationCurve<3>* scale = nullptr;
  };

  // The animation of that file and id (an empty id: the file's first); null when the file or the id
  // cannot be read. A cached animation comes back without a new reference: keepers take their own.
  static Animation3D* make(const std::string& fileName, const std::string& animationId);
  ~Animation3D() override;

  // Loads the animation, builds its curves and enters it in the cache (an existing entry stays).
  bool prepare(const std::string& fileName, const std::string& animationId);
  void prepareFromData(const AnimationSourceData& data);

  // Null when the animation has no curves for that bone.
  BoneCurves* readBoneCurves(const std::string& boneName) const;
  float readDuration() const { return duration; }
  const std::unordered_map<std::string, std::unique_ptr<BoneCurves>>& readAllBoneCurves() const
  {
    return boneCurves;
  }

private:
  Animation3D();

  static std::unordered_map<std::string, Animation3D*>& sharedCache();
  BoneCurves& curvesFor(const std::string& boneName);

  std::unordered_map<std::string, std::unique_ptr<BoneCurves>> boneCurves;
  float duration = 0.0f;
};

} // namespace engine
