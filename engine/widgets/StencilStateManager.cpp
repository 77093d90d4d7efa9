#include "engine/widgets/StencilStateManager.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/VertexLayout.h"
#include "engine/runtime/Director.h"

#include <new>

namespace engine
{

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
    layout->setStrideBytes(8);
    matrixPlace = programState->locateUniform("u_MVPMatrix");
    colourPlace = programState->locateUniform("u_color");
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    programState->storeUniformValue(colourPlace, white, sizeof white);
  }
  const float corners[8] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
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

void StencilStateManager::beginVisit(float globalOrder)
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  clearQuad.beforeCallable = [this] { beforeClearQuad(); };
  clearQuad.afterCallable = [this] { afterClearQuad(); };
  clearQuad.assignGlobalOrder(globalOrder);
  target->submitCommand(&clearQuad);
  if (programState != nullptr)
  {
    const Matrix4F identity;
    programState->storeUniformValue(matrixPlace, identity.m, sizeof identity.m);
  }
}

void StencilStateManager::beforeClearQuad()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  ++level;
  levelMask = 1u << static_cast<std::uint32_t>(level & 31);
  levelAndBelowMask = levelMask | (levelMask - 1u);
  savedStencilTest = target->stencilTestEnabled();
  savedWriteMask = target->stencilWriteMask();
  savedCompare = target->stencilComparison();
  savedReference = target->stencilReference();
  savedReadMask = target->stencilReadMask();
  savedStencilFail = target->stencilFailAction();
  savedDepthFail = target->stencilDepthFailAction();
  savedPass = target->stencilPassAction();

  target->enableStencilTest(true);
  target->assignStencilWriteMask(levelMask);
  savedDepthWrite = target->depthWriteEnabled();
  target->enableDepthWrite(false);
  target->chooseStencilComparison(backend::CompareRule::Never, levelMask, levelMask);
  target->chooseStencilActions(backend::StencilAction::Zero, backend::StencilAction::Keep,
                               backend::StencilAction::Keep);
}

void StencilStateManager::afterClearQuad()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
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
  target->chooseStencilComparison(backend::CompareRule::Equal, levelAndBelowMask, levelAndBelowMask);
  target->chooseStencilActions(backend::StencilAction::Keep, backend::StencilAction::Keep,
                               backend::StencilAction::Keep);
}

void StencilStateManager::endVisit()
{
  Renderer* target = renderer();
  if (target == nullptr)
    return;
  target->chooseStencilComparison(savedCompare, savedReference, savedReadMask);
  target->chooseStencilActions(savedStencilFail, savedDepthFail, savedPass);
  target->assignStencilWriteMask(savedWriteMask);
  if (!savedStencilTest)
    target->enableStencilTest(false);
  --level;
}

} // namespace engine
