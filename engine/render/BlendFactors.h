// The pair of blend factors a textured node draws with.
#pragma once

#include "engine/render/backend/Types.h"

namespace engine
{

struct BlendFactors
{
  backend::BlendFactor source = backend::BlendFactor::One;
  backend::BlendFactor destination = backend::BlendFactor::Zero;

  bool operator==(const BlendFactors&) const = default;
};

} // namespace engine
