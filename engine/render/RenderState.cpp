/*
 * Each override call stores a value and raises its bit in overrideBits; the bits, not the values,
 * decide what reaches the pipeline. apply lets resetUnset write the defaults of settings whose bit
 * is clear, then applySet writes the set ones: blend settings into the pipeline setup, depth, cull
 * and winding settings into the renderer. The renderer keeps its settings after the call, so
 * without the reset one user's settings would carry over into the next user's draws.
 */
#include "engine/render/RenderState.h"

#include "engine/render/Renderer.h"

namespace engine
{

using Overrides = RenderState::PipelineOverrides;

void Overrides::overrideBlending(bool on)
{
  blending = on;
  overrideBits |= blendingBit;
}

void Overrides::overrideBlendFactors(backend::BlendFactor source, backend::BlendFactor destination)
{
  sourceFactor = source;
  destinationFactor = destination;
  overrideBits |= blendFactorsBit;
}

void Overrides::overrideCulling(bool enabled)
{
  cullingEnabled = enabled;
  overrideBits |= cullingBit;
}

void Overrides::overrideDepthTest(bool on)
{
  depthTest = on;
  overrideBits |= depthTestBit;
}

void Overrides::overrideDepthWrite(bool on)
{
  depthWrite = on;
  overrideBits |= depthWriteBit;
}

void Overrides::overrideCullSide(backend::FaceCulling side)
{
  cullSide = side;
  overrideBits |= cullSideBit;
}

void Overrides::resetUnset(std::uint64_t bits, backend::PipelineSetup& setup, Renderer& renderer)
{
  if (!(bits & blendingBit))
    setup.blend.blendingOn = true;
  if (!(bits & blendFactorsBit))
  {
    // These factors keep the source whole and drop the destination, so drawing with the defaults
    // overwrites what is there although blending is on.
    setup.blend.sourceColour = backend::BlendFactor::One;
    setup.blend.destinationColour = backend::BlendFactor::Zero;
    setup.blend.sourceAlpha = backend::BlendFactor::One;
    setup.blend.destinationAlpha = backend::BlendFactor::Zero;
  }
  if (!(bits & cullingBit))
    renderer.cullMode = backend::FaceCulling::None;
  if (!(bits & cullSideBit))
    renderer.cullMode = backend::FaceCulling::Back;
  if (!(bits & frontFaceBit))
    renderer.winding = backend::FrontFaceWinding::CounterClockwise;
  if (!(bits & depthTestBit))
    renderer.enableDepthTest(true);
  if (!(bits & depthWriteBit))
    renderer.enableDepthWrite(false);
  if (!(bits & depthCompareBit))
    renderer.chooseDepthComparison(backend::CompareRule::Less);
}

void Overrides::applySet(backend::PipelineSetup& setup, Renderer& renderer) const
{
  if (overrideBits & blendingBit)
    setup.blend.blendingOn = blending;
  if (overrideBits & blendFactorsBit)
  {
    setup.blend.sourceColour = sourceFactor;
    setup.blend.sourceAlpha = sourceFactor;
    setup.blend.destinationColour = destinationFactor;
    setup.blend.destinationAlpha = destinationFactor;
  }
  // Only switching culling off writes here. With overrideCulling(false) alone, resetUnset has just
  // chosen Back because the side bit is clear, and this line turns that into None; it therefore
  // has to run after the reset.
  if ((overrideBits & cullingBit) && !cullingEnabled)
    renderer.cullMode = backend::FaceCulling::None;
  if (overrideBits & cullSideBit)
    renderer.cullMode = cullSide;
  if (overrideBits & frontFaceBit)
    renderer.winding = frontFace;
  if (overrideBits & depthTestBit)
    renderer.enableDepthTest(depthTest);
  if (overrideBits & depthWriteBit)
    renderer.enableDepthWrite(depthWrite);
  if (overrideBits & depthCompareBit)
    renderer.chooseDepthComparison(depthCompare);
}

void Overrides::apply(backend::PipelineSetup& setup, Renderer& renderer) const
{
  resetUnset(overrideBits, setup, renderer);
  applySet(setup, renderer);
}

} // namespace engine
