/*
 * Creates the concrete backend objects behind the Device interface and keeps the drawable of the
 * current frame. The factories use non-throwing new, so callers must be ready for null.
 * makeProgram takes both stages from ShaderCache, which calls makeShaderModule on the installed
 * device for a text it does not hold yet, and then links their functions. The drawable is static
 * state shared by the process and stays held until forgetCurrentDrawable.
 */
#include "engine/render/backend/DeviceMTL.h"

#include "engine/render/backend/BufferMTL.h"
#include "engine/render/backend/CommandBufferMTL.h"
#include "engine/render/backend/DepthStencilStateMTL.h"
#include "engine/render/backend/DeviceInfoGL.h"
#include "engine/render/backend/LogLine.h"
#include "engine/render/backend/ProgramCache.h"
#include "engine/render/backend/ProgramMTL.h"
#include "engine/render/backend/RenderPipelineMTL.h"
#include "engine/render/backend/ShaderModuleMTL.h"
#include "engine/render/backend/TextureMTL.h"
#include "platform/metal/GLContext.h"
#include "platform/metal/MetalDevice.h"

#include <new>

namespace engine::backend
{
namespace
{

std::shared_ptr<platform::metal::Texture>& drawableSlot()
{
  static std::shared_ptr<platform::metal::Texture> drawable;
  return drawable;
}

} // namespace

DeviceMTL::DeviceMTL()
{
  adoptDeviceInfo(std::make_unique<DeviceInfoGL>());
}

DeviceMTL* DeviceMTL::make()
{
  if (!platform::metal::hasContext())
    return nullptr;
  return new (std::nothrow) DeviceMTL;
}

CommandBuffer* DeviceMTL::makeCommandBuffer()
{
  return new (std::nothrow) CommandBufferMTL;
}

Buffer* DeviceMTL::makeBuffer(std::size_t byteSize, BufferRole role, BufferUpdate update)
{
  return new (std::nothrow) BufferMTL(byteSize, role, update);
}

TextureBackend* DeviceMTL::makeTexture(const TextureSetup& setup)
{
  if (setup.type == TextureType::TwoD)
    return new (std::nothrow) TextureMTL(setup);
  if (setup.type == TextureType::Cube)
    return new (std::nothrow) TextureCubeMTL(setup);
  return nullptr;
}

DepthStencilState* DeviceMTL::makeDepthStencilState(const DepthStencilSetup& setup)
{
  auto* state = new (std::nothrow) DepthStencilStateMTL(setup);
  // Unlike the other factories, this one returns an object whose release is already deferred, so a
  // caller that keeps the state needs a reference of its own.
  if (state)
    state->deferRelease();
  return state;
}

RenderPipeline* DeviceMTL::makeRenderPipeline()
{
  return new (std::nothrow) RenderPipelineMTL;
}

Program* DeviceMTL::makeProgram(const std::string& vertexSource, const std::string& fragmentSource)
{
  // Both modules belong to the table of ShaderCache, so the refusals below have nothing to
  // release.
  auto* vertex = dynamic_cast<ShaderModuleMTL*>(ShaderCache::makeVertexModule(vertexSource));
  // The added define becomes part of the cached module's text, but ProgramMTL below receives the
  // fragment source without it.
  auto* fragment =
      dynamic_cast<ShaderModuleMTL*>(ShaderCache::makeFragmentModule("#define METAL\n" + fragmentSource));
  // The cast turns a null module into null, and a module can exist without a function, so both are
  // tested before linking.
  if (!vertex || !fragment || !vertex->readFunction() || !fragment->readFunction())
  {
    logLine("Program: refused, a stage did not compile (see the log above)");
    return nullptr;
  }
  std::string error;
  auto linked = platform::metal::linkProgram(vertex->readFunction(), fragment->readFunction(), error);
  if (!linked)
  {
    logLine("Program: refused, the stages do not link: %s", error.c_str());
    return nullptr;
  }
  return new (std::nothrow) ProgramMTL(vertexSource, fragmentSource, vertex, fragment, std::move(linked));
}

ShaderModule* DeviceMTL::makeShaderModule(ShaderStage stage, const std::string& source)
{
  return new (std::nothrow) ShaderModuleMTL(stage, source);
}

std::shared_ptr<platform::metal::Texture> DeviceMTL::currentDrawable()
{
  auto& drawable = drawableSlot();
  // A null drawable is not remembered: the next call asks the layer again.
  if (!drawable)
    drawable = platform::metal::Layer::shared().nextDrawable();
  return drawable;
}

void DeviceMTL::forgetCurrentDrawable()
{
  drawableSlot().reset();
}

} // namespace engine::backend
