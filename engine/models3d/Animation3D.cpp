/*
 * Turns the keyframes of a model file into sampled curves and shares the finished animations
 * through a process-wide cache. A request resolves the file name, looks the full path and id up in
 * the cache, and on a miss reads the keys with a Bundle3D loader, which is destroyed again once
 * the curves are built. Each key list is flattened into plain float arrays that a curve copies, so
 * nothing points back into the loaded data. The animation holds one counted reference on each
 * curve, and the cache holds one on each animation it entered. At play time a bone's curves are
 * looked up by name and evaluated at a key time.
 */
#include "engine/models3d/Animation3D.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/Rotation4F.h"
#include "engine/models3d/Bundle3D.h"

#include <cmath>
#include <cstring>
#include <new>

namespace engine
{

// Both arrays must hold at least the amounts copied here, since only the count is checked. The
// stored values are packed key after key, so key k starts at float k × N, the layout evaluate
// relies on.
template <int N>
AnimationCurve<N>* AnimationCurve<N>::make(const float* keytimes, const float* values, std::int32_t count)
{
  if (count < 1)
  {
    return nullptr;
  }
  auto* curve = new AnimationCurve<N>();
  curve->count = count;
  curve->keytimes = std::make_unique<float[]>(static_cast<std::size_t>(count));
  curve->values = std::make_unique<float[]>(static_cast<std::size_t>(count) * N);
  std::memcpy(curve->keytimes.get(), keytimes, sizeof(float) * static_cast<std::size_t>(count));
  std::memcpy(curve->values.get(), values, sizeof(float) * N * static_cast<std::size_t>(count));
  curve->deferRelease();
  return curve;
}

// Finds the interval around the time by binary search, then blends its two keys. With keys at 0,
// 0.5 and 1 and a time of 0.6, the first middle index is 1, its interval 0.5 to 1 holds the time,
// and h becomes 0.1 / 0.5 = 0.2.
template <int N> void AnimationCurve<N>::evaluate(float time, float* output, CurveEvaluation kind) const
{
  auto copyKey = [this, output](std::int32_t key)
  { std::memcpy(output, values.get() + static_cast<std::size_t>(key) * N, sizeof(float) * N); };
  // The single-key test keeps the search below from needing a second key. This exit and the next
  // leave it only times strictly between the first and the last key.
  if (count == 1 || time <= keytimes[0])
  {
    copyKey(0);
    return;
  }
  if (time >= keytimes[count - 1])
  {
    copyKey(count - 1);
    return;
  }
  std::int32_t low = 0;
  std::int32_t high = count - 1;
  std::int32_t found = -1;
  while (low <= high && low < count - 1)
  {
    const std::int32_t mid = (low + high) / 2;
    // The interval test reads key mid + 1, so mid must stay below the last index.
    if (mid >= count - 1)
    {
      break;
    }
    // Both ends count as inside. A time exactly on an inner key gives that key's value from either
    // neighbouring interval, as h is then 1 or 0.
    if (keytimes[mid] <= time && time <= keytimes[mid + 1])
    {
      found = mid;
      break;
    }
    if (keytimes[mid] > time)
    {
      high = mid - 1;
    }
    else
    {
      low = mid + 1;
    }
  }
  if (found < 0)
  {
    // Key times out of order: no interval holds the time, so the last key stands.
    copyKey(count - 1);
    return;
  }
  const float span = keytimes[found + 1] - keytimes[found];
  // Two keys at the same time leave no span to divide by; the earlier key stands.
  const float h = span > 0.0f ? (time - keytimes[found]) / span : 0.0f;
  const float* a = values.get() + static_cast<std::size_t>(found) * N;
  const float* b = a + N;
  switch (kind)
  {
  case CurveEvaluation::Linear:
    for (int c = 0; c < N; ++c)
    {
      output[c] = a[c] + h * (b[c] - a[c]);
    }
    break;
  case CurveEvaluation::Nearest:
    // At h = 0.5 exactly the earlier key is still taken; the later one needs more than half the
    // span.
    std::memcpy(output, std::fabs(h) > 0.5f ? b : a, sizeof(float) * N);
    break;
  case CurveEvaluation::Spherical:
    // Only four-float curves have a slerp. On a three-float curve this kind writes nothing and
    // output keeps what it held, so pass it for rotations only.
    if constexpr (N == 4)
    {
      Rotation4F result;
      Rotation4F::slerp(Rotation4F(a[0], a[1], a[2], a[3]), Rotation4F(b[0], b[1], b[2], b[3]), h, result);
      output[0] = result.x;
      output[1] = result.y;
      output[2] = result.z;
      output[3] = result.w;
    }
    break;
  }
}

// The header declares these two instantiations extern, so other sources link against the code
// generated here.
template class AnimationCurve<3>;
template class AnimationCurve<4>;

Animation3D::Animation3D() = default;

// BoneCurves keeps raw pointers, so destroying the map alone would not release the curves. This
// gives back the reference animationCurveOf took on each; a bone may lack some of the three.
Animation3D::~Animation3D()
{
  for (auto& [name, curves] : boneCurves)
  {
    for (Ref* curve : {static_cast<Ref*>(curves->translation), static_cast<Ref*>(curves->rotation),
                       static_cast<Ref*>(curves->scale)})
    {
      if (curve != nullptr)
      {
        curve->dropReference();
      }
    }
  }
}

std::unordered_map<std::string, Animation3D*>& Animation3D::sharedCache()
{
  // Never destroyed: cached animations live until the program ends.
  static auto* cache = []
  {
    auto* map = new std::unordered_map<std::string, Animation3D*>();
    map->max_load_factor(1.0f);
    return map;
  }();
  return *cache;
}

namespace
{

std::string animationFullPath(const std::string& fileName)
{
  FileUtils* files = FileUtils::shared();
  return files != nullptr ? files->resolveFullPath(fileName) : std::string();
}

} // namespace

// The cache key uses the resolved path, so two names that resolve to the same file share one
// animation.
Animation3D* Animation3D::make(const std::string& fileName, const std::string& animationId)
{
  const std::string fullPath = animationFullPath(fileName);
  if (fullPath.empty())
  {
    return nullptr;
  }
  auto& cache = sharedCache();
  auto cached = cache.find(fullPath + "#" + animationId);
  if (cached != cache.end() && cached->second != nullptr)
  {
    return cached->second;
  }
  auto* animation = new (std::nothrow) Animation3D();
  if (animation == nullptr)
  {
    return nullptr;
  }
  // A failed prepare returns before it touches the cache, so the creation reference is the only
  // one to give back.
  if (!animation->prepare(fileName, animationId))
  {
    animation->dropReference();
    return nullptr;
  }
  animation->deferRelease();
  return animation;
}

bool Animation3D::prepare(const std::string& fileName, const std::string& animationId)
{
  const std::string fullPath = animationFullPath(fileName);
  Bundle3D* loader = Bundle3D::make();
  if (fullPath.empty() || loader == nullptr)
  {
    // The loader may be null here; destroy then does nothing.
    Bundle3D::destroy(loader);
    return false;
  }
  AnimationSourceData data;
  if (!loader->openFile(fullPath) || !loader->readAnimation(animationId, data))
  {
    Bundle3D::destroy(loader);
    return false;
  }
  prepareFromData(data);
  auto& cache = sharedCache();
  // The cache takes its reference only when the entry is really inserted. If the key was already
  // present, this animation stays uncached and belongs to its caller alone.
  if (cache.emplace(fullPath + "#" + animationId, this).second)
  {
    addReference();
  }
  Bundle3D::destroy(loader);
  return true;
}

// The map owns each BoneCurves through a pointer, so references and pointers to it stay valid when
// later bones make the map rehash.
Animation3D::BoneCurves& Animation3D::curvesFor(const std::string& boneName)
{
  std::unique_ptr<BoneCurves>& slot = boneCurves[boneName];
  if (!slot)
  {
    slot = std::make_unique<BoneCurves>();
  }
  return *slot;
}

namespace
{

// Fill must append exactly N floats per key, because the curve copies count × N values: two
// rotation keys give 2 times and 8 values. The keys must not be empty, as make would then return
// null. The added reference keeps the curve beyond its deferred release.
template <int N, typename Key, typename Fill>
AnimationCurve<N>* animationCurveOf(const std::vector<Key>& keys, Fill fill)
{
  std::vector<float> times;
  std::vector<float> values;
  times.reserve(keys.size());
  values.reserve(keys.size() * N);
  for (const Key& key : keys)
  {
    times.push_back(key.keytime);
    fill(key, values);
  }
  AnimationCurve<N>* curve =
      AnimationCurve<N>::make(times.data(), values.data(), static_cast<std::int32_t>(keys.size()));
  curve->addReference();
  return curve;
}

void animationFillVector(const Vector3Key& key, std::vector<float>& values)
{
  values.insert(values.end(), {key.value.x, key.value.y, key.value.z});
}

// The order x, y, z, w is the one evaluate uses to rebuild the quaternion.
void animationFillRotation(const RotationKey& key, std::vector<float>& values)
{
  values.insert(values.end(), {key.value.x, key.value.y, key.value.z, key.value.w});
}

} // namespace

// Translation, rotation and scale arrive in separate maps and meet in one entry per bone. A bone
// listed without keys still gets an entry, so users must test each curve pointer for null.
// Preparing again replaces a curve after dropping the old one, while bones absent from the new
// data keep theirs.
void Animation3D::prepareFromData(const AnimationSourceData& data)
{
  duration = data.length;
  boneCurves.max_load_factor(1.0f);
  for (const auto& [bone, keys] : data.translationKeys)
  {
    BoneCurves& curves = curvesFor(bone);
    if (!keys.empty())
    {
      if (curves.translation != nullptr)
      {
        curves.translation->dropReference();
      }
      curves.translation = animationCurveOf<3>(keys, animationFillVector);
    }
  }
  for (const auto& [bone, keys] : data.rotationKeys)
  {
    BoneCurves& curves = curvesFor(bone);
    if (!keys.empty())
    {
      if (curves.rotation != nullptr)
      {
        curves.rotation->dropReference();
      }
      curves.rotation = animationCurveOf<4>(keys, animationFillRotation);
    }
  }
  for (const auto& [bone, keys] : data.scaleKeys)
  {
    BoneCurves& curves = curvesFor(bone);
    if (!keys.empty())
    {
      if (curves.scale != nullptr)
      {
        curves.scale->dropReference();
      }
      curves.scale = animationCurveOf<3>(keys, animationFillVector);
    }
  }
}

// The animation keeps ownership; the pointer is good only while the animation lives.
Animation3D::BoneCurves* Animation3D::readBoneCurves(const std::string& boneName) const
{
  auto found = boneCurves.find(boneName);
  return found == boneCurves.end() ? nullptr : found->second.get();
}

} // namespace engine
