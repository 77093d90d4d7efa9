/*
 * Translates a depth-stencil setup once, at construction, into the graphics-layer state that
 * CommandBufferMTL sends before each draw.
 */
#include "engine/render/backend/DepthStencilStateMTL.h"

#include "engine/render/backend/MetalUtils.h"
#include "platform/metal/MetalDevice.h"

namespace engine::backend
{
namespace
{

platform::metal::StencilDescriptor stencilOf(const StencilFaceSetup& face)
{
  platform::metal::StencilDescriptor stencil;
  stencil.stencilFailureOperation = metalutil::toMetalStencilOperation(face.stencilFailAction);
  stencil.depthFailureOperation = metalutil::toMetalStencilOperation(face.depthFailAction);
  stencil.depthStencilPassOperation = metalutil::toMetalStencilOperation(face.passAction);
  stencil.stencilCompareFunction = metalutil::toMetalCompareFunction(face.compare);
  stencil.readMask = face.readMask;
  stencil.writeMask = face.writeMask;
  return stencil;
}

} // namespace

DepthStencilStateMTL::DepthStencilStateMTL(const DepthStencilSetup& setupValue)
    : DepthStencilState(setupValue)
{
  // The state stays null here, and prepareDraw passes that null on. depthWrite is checked too,
  // because writing without testing still needs a state object.
  if (!setup.depthTest && !setup.stencilTest && !setup.depthWrite)
    return;
  platform::metal::DepthStencilDescriptor descriptor;
  // With the test off but writes on, Always lets every fragment pass the depth comparison, so its
  // depth can still be stored.
  descriptor.depthCompareFunction = setup.depthTest ? metalutil::toMetalCompareFunction(setup.depthCompare)
                                                    : platform::metal::CompareFunction::Always;
  descriptor.depthWriteEnabled = setup.depthWrite;
  if (setup.stencilTest)
  {
    descriptor.stencilEnabled = true;
    descriptor.frontFaceStencil = stencilOf(setup.frontFace);
    descriptor.backFaceStencil = stencilOf(setup.backFace);
  }
  state = std::make_unique<platform::metal::DepthStencilState>(descriptor);
}

// Defined here because unique_ptr needs the complete type to delete it, and the header only
// forward-declares it.
DepthStencilStateMTL::~DepthStencilStateMTL() = default;

} // namespace engine::backend
