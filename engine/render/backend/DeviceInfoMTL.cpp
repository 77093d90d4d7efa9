/*
 * Turns one number, the feature set given to the constructor, into limits, a version name and
 * yes/no feature answers. prepare writes the limits into fields inherited from DeviceInfo, while
 * readVersion and supportsFeature work from the object's own members and do not need prepare
 * first. Values outside 0 to 15 count as no feature set.
 */
#include "engine/render/backend/DeviceInfoMTL.h"

namespace engine::backend
{

bool DeviceInfoMTL::prepare()
{
  if (featureSet < 0 || featureSet > 15)
  {
    // Having no feature set is not a failure: the limits become zero and prepare still succeeds.
    maxVertexAttributes = maxTextureUnits = maxSamplesAllowed = maxTextureSize = 0;
    return true;
  }
  maxVertexAttributes = 31;
  maxTextureUnits = 31;
  maxSamplesAllowed = 16;
  // The size follows the family in the names of readVersion, with less for v1 of families 1 and 2:
  // set 1 gives 4096, set 3 gives 8192, set 4 gives 16384.
  switch (featureSet)
  {
  case 0:
  case 1:
    maxTextureSize = 4096;
    break;
  case 4:
  case 7:
  case 10:
  case 11:
  case 14:
  case 15:
    maxTextureSize = 16384;
    break;
  default:
    maxTextureSize = 8192;
    break;
  }
  return true;
}

const char* DeviceInfoMTL::readVersion() const
{
  static const char* const names[16] = {
      "iOS_GPUFamily1_v1", "iOS_GPUFamily2_v1", "iOS_GPUFamily1_v2", "iOS_GPUFamily2_v2",
      "iOS_GPUFamily3_v1", "iOS_GPUFamily1_v3", "iOS_GPUFamily2_v3", "iOS_GPUFamily3_v2",
      "iOS_GPUFamily1_v4", "iOS_GPUFamily2_v4", "iOS_GPUFamily3_v3", "iOS_GPUFamily4_v1",
      "iOS_GPUFamily1_v5", "iOS_GPUFamily2_v5", "iOS_GPUFamily3_v4", "iOS_GPUFamily4_v2"};
  return featureSet >= 0 && featureSet < 16 ? names[featureSet] : "";
}

bool DeviceInfoMTL::supportsFeature(DeviceFeature feature) const
{
  const bool hasFeatureSet = featureSet >= 0 && featureSet <= 15;
  switch (feature)
  {
  case DeviceFeature::Etc1:
  case DeviceFeature::Pvrtc:
    return hasFeatureSet;
  case DeviceFeature::Bgra8888:
    return true;
  case DeviceFeature::PackedDepthStencil:
    return packedDepthStencil;
  case DeviceFeature::Astc:
    // Every GPU family but the first.
    switch (featureSet)
    {
    case 1:
    case 3:
    case 4:
    case 6:
    case 7:
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 15:
      return true;
    default:
      return false;
    }
  default:
    return false;
  }
}

} // namespace engine::backend
