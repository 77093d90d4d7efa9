// The two-way mapping between GL blend-factor numbers, as editor and particle files write them,
// and the graphics backend's blend factors.
#pragma once

#include "engine/render/backend/Types.h"

namespace engine::engineutil
{

// Unknown numbers give One.
backend::BlendFactor glBlendFactorToBackend(int glFactor);
// Not the inverse for constant alpha: ConstantAlpha and OneMinusConstantAlpha give GL one (1), as
// does a value outside the enumeration.
int backendBlendFactorToGL(backend::BlendFactor factor);

} // namespace engine::engineutil
