/*
 * Clips drawing to nested shapes by giving each nesting level one stencil bit. The calls form a
 * fixed sequence: beginVisit queues beforeShape, the shape is drawn, afterStencilDrawn switches to
 * testing for the content, and finishVisit queues a quad that erases the bit and restores the
 * saved state. The static level is counted while commands execute, not while they are queued, so
 * begin and end must stay paired in drawing order.
 */
#include "engine/widgets/StencilStateManager.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/VertexLayout.h"
#include "engine/runtime/Director.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace engine
{

// Nesting depth of the shape being drawn; -1 means none, so the outermost shape gets level 0 and
// bit 1.
std::int32_t StencilStateManager::level = -1;

StencilStateManager::StencilStateManager()
{
  backend::Program* program = backend::Program::standardProgram(backend::ProgramType::PositionUniformColour);
  if (program != nullptr)
    programState = new (std::nothrow) backend::ProgramState(program);
  clearQuad.pipelineSetup.programState = programState;
  if (programState != nullptr)
  {
    const std::shared_ptr<backend::VertexLayout>& layout = programState->readVertexLayout();
    const std::int32_t position = program->locateAttribute("a_position");
    if (position >= 0)
      layout->defineAttribute("a_position", static_cast<std::uint64_t>(position),
                              backend::VertexFormat::Float2, 0, false);
    // Each vertex is two floats, 8 bytes, matching the corner array below.
    layout->setStrideBytes(8);
    matrixPlace = programState->locateUniform("u_MVPMatrix");
    colourPlace = programState->locateUniform("u_color");
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    programState->storeUniformValue(colourPlace, white, sizeof white);
  }
  const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
  // Two triangles share corners 0 and 2 and together cover the square from -1 to 1.
  const std::uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  clearQuad.allocateVertexStorage(8, 4, backend::BufferUpdate::Static);
  clearQuad.uploadVertices(corners, sizeof corners);
  clearQuad.allocateIndexStorage(backend::IndexWidth::U16, 6, backend::BufferUpdate::Static);
  clearQuad.uploadIndices(indices, sizeof indices);
  clearQuad.indexDrawCount = 6;
}

StencilStateManager::~StencilStateManager()
{
  if (programState != nullptr)
    programState->dropReference();
}

Renderer* StencilStateManager::renderer()
{
  Director* director = Director::singleton();
  return director != nullptr ? director->readRenderer() : nullptr;
}

// Projects the four corners of the shape's rectangle and returns their bounds as left, bottom,
// right, top in clip space, where the screen runs from -1 to 1.
std::array<float, 4> StencilStateManager::clearRegion(const Matrix4F& modelViewProjection,
                                                      const Extent2F& extent)
{
  // Wider than any rounding between this and the rasteriser's transform of the shape: clearing the
  // level's bit outside the shape is harmless, as no other layout of the level holds it there.
  constexpr float kMargin = 0.004f;
  const float* m = modelViewProjection.m;
  const float xs[2] = {0.0f, extent.width};
  const float ys[2] = {0.0f, extent.height};
  constexpr float kFar = std::numeric_limits<float>::max();
  std::array<float, 4> region = {kFar, kFar, -kFar, -kFar};
  for (float x : xs)
    for (float y : ys)
    {
      const float w = m[3] * x + m[7] * y + m[15];
      // A corner at or behind the eye has no usable projection, so the whole screen is cleared
      // instead. Writing the test as a negation also catches NaN.
      if (!(w > 1e-6f))
        return {-1.0f, -1.0f, 1.0f, 1.0f};
      const float nx = (m[0] * x + m[4] * y + m[12]) / w;
      const float ny = (m[1] * x + m[5] * y + m[13]) / w;
      if (!std::isfinite(nx) || !std::isfinite(ny))
        return {-1.0f, -1.0f, 1.0f, 1.0f};
      region[0] = std::min(region[0], nx);
      region[1] = std::min(region[1], ny);
      region[2] = std::max(region[2], nx);
      region[3] = std::max(region[3], ny);
    }
  // Bounds of -0.5 to 0.25 widen to -0.504 to 0.254. For a shape wholly right of the screen, from
  // 1.5 to 2, left becomes 1.496 and right 1, an inverted range that beginVisit treats as empty.
  region[0] = std::max(region[0] - kMargin, -1.0f);
  region[1] = std::max(region[1] - kMargin, -1.0f);
  region[2] = std::min(region[2] + kMargin, 1.0f);
  region[3] = std::min(region[3] + kMargin, 1.0f);
  return region;
}

void StencilStateManager::beginVisit(float globalOrder, const Matrix4F& modelView, const Extent2F& extent)
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  beginCommand.prepare(globalOrder);
  // The callback holds this object's address, so the manager has to outlive the drawing of the
  // queued commands.
  beginCommand.callable = [this] { beforeShape(); };
  target->submitCommand(&beginCommand);
  if (programState == nullptr)
    return;
  Director* director = Director::singleton();
  Matrix4F projection;
  if (director != nullptr)
    projection = director->readTopMatrix(Director::Projection);
  const std::array<float, 4> region = clearRegion(Matrix4F::concatenate(projection, modelView), extent);
  // The clear quad's corners are the unit square's; the matrix stretches it over the region, or
  // flattens it to nothing when the region is empty.
  Matrix4F stretch;
  if (region[0] < region[2] && region[1] < region[3])
  {
    // For a region from -0.5 to 0.25 the scale is 0.375 and the offset -0.125, which takes corner
    // -1 to -0.5 and corner 1 to 0.25.
    stretch.m[0] = (region[2] - region[0]) * 0.5f;
    stretch.m[5] = (region[3] - region[1]) * 0.5f;
    stretch.m[12] = (region[2] + region[0]) * 0.5f;
    stretch.m[13] = (region[3] + region[1]) * 0.5f;
  }
  else
  {
    stretch.m[0] = 0.0f;
    stretch.m[5] = 0.0f;
  }
  programState->storeUniformValue(matrixPlace, stretch.m, sizeof stretch.m);
}

void StencilStateManager::beforeShape()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  ++level;
  // Masking with 31 keeps the shift below the 32 bits of the operand, where a larger shift would
  // be undefined.
  levelMask = 1u << static_cast<std::uint32_t>(level & 31);
  // Level 2 gives mask 4 and a combined mask of 4 | 3 = 7, the bits of levels 0 to 2.
  levelAndBelowMask = levelMask | (levelMask - 1u);
  // For a nested shape these are the enclosing shape's test settings; endVisit puts them back so
  // that the rest of the outer content is still clipped.
  savedStencilTest = target->stencilTestEnabled();
  savedWriteMask = target->stencilWriteMask();
  savedCompare = target->stencilComparison();
  savedReference = target->stencilReference();
  savedReadMask = target->stencilReadMask();
  savedStencilFail = target->stencilFailAction();
  savedDepthFail = target->stencilDepthFailAction();
  savedPass = target->stencilPassAction();
  savedDepthWrite = target->depthWriteEnabled();

  // The shape sets the level's bit wherever it covers, and draws no colour.
  target->enableStencilTest(true);
  target->assignStencilWriteMask(levelMask);
  target->enableDepthWrite(false);
  // Never makes each fragment fail the test, so the stencil-fail action runs and no colour is
  // written. Replace stores the reference, and the write mask limits it to this level's bit.
  target->chooseStencilComparison(backend::CompareRule::Never, levelMask, levelMask);
  target->chooseStencilActions(backend::StencilAction::Replace, backend::StencilAction::Keep,
                               backend::StencilAction::Keep);
}

void StencilStateManager::afterStencilDrawn()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  target->enableDepthWrite(savedDepthWrite);
  // Content passes only where the bits of this level and of those below are all set, so nested
  // shapes clip to their intersection.
  target->chooseStencilComparison(backend::CompareRule::Equal, levelAndBelowMask, levelAndBelowMask);
  target->chooseStencilActions(backend::StencilAction::Keep, backend::StencilAction::Keep,
                               backend::StencilAction::Keep);
}

void StencilStateManager::finishVisit(float globalOrder)
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  // The callbacks run around the quad's own draw: the first sets the erasing state, the second
  // restores what beforeShape saved.
  clearQuad.beforeCallable = [this] { beforeClearQuad(); };
  clearQuad.afterCallable = [this] { endVisit(); };
  clearQuad.assignGlobalOrder(globalOrder);
  target->submitCommand(&clearQuad);
}

void StencilStateManager::beforeClearQuad()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  // The level's bit goes back to clear over the shape's rectangle, so that the next layout of the
  // same level finds it clear everywhere.
  target->assignStencilWriteMask(levelMask);
  target->enableDepthWrite(false);
  target->chooseStencilComparison(backend::CompareRule::Never, levelMask, levelMask);
  // With Never the fail action again does the work. Zero passes through the write mask, so the
  // bits of the enclosing levels survive.
  target->chooseStencilActions(backend::StencilAction::Zero, backend::StencilAction::Keep,
                               backend::StencilAction::Keep);
}

void StencilStateManager::endVisit()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  target->enableDepthWrite(savedDepthWrite);
  target->chooseStencilComparison(savedCompare, savedReference, savedReadMask);
  target->chooseStencilActions(savedStencilFail, savedDepthFail, savedPass);
  target->assignStencilWriteMask(savedWriteMask);
  // The test is switched off only if it was off before the shape; an enclosing shape still needs
  // it on.
  if (!savedStencilTest)
    target->enableStencilTest(false);
  --level;
}

} // namespace engine
