// The stencil steps of one clipping layout, run at render time: clear the layout's bit with a
// full-screen quad, set it inside the layout's shape, draw the children where every enclosing
// level's bit is set, then restore the renderer's stencil state as found.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"

#include <cstdint>

namespace engine
{

namespace backend
{
class ProgramState;
}

class Renderer;

class StencilStateManager
{
public:
  StencilStateManager();
  ~StencilStateManager();
  StencilStateManager(const StencilStateManager&) = delete;
  StencilStateManager& operator=(const StencilStateManager&) = delete;

  // Submits the clear quad at the given order.
  void beginVisit(float globalOrder);
  void afterStencilDrawn();
  void endVisit();
  void beforeClearQuad();
  void afterClearQuad();

  // The nesting level of clipping at render time; -1 outside any.
  static std::int32_t readLevel() { return level; }
  std::uint32_t readLevelMask() const { return levelMask; }
  std::uint32_t readLevelAndBelowMask() const { return levelAndBelowMask; }

private:
  static Renderer* renderer();

  static std::int32_t level;

  bool savedStencilTest = false;
  std::uint32_t savedWriteMask = 0xFFFFFFFFu;
  backend::CompareRule savedCompare = backend::CompareRule::Always;
  std::uint32_t savedReference = 0;
  std::uint32_t savedReadMask = 0xFFFFFFFFu;
  backend::StencilAction savedStencilFail = backend::StencilAction::Keep;
  backend::StencilAction savedDepthFail = backend::StencilAction::Keep;
  backend::StencilAction savedPass = backend::StencilAction::Keep;
  bool savedDepthWrite = true;
  std::uint32_t levelAndBelowMask = 0;
  std::uint32_t levelMask = 0;
  CustomCommand clearQuad;
  backend::UniformPlace matrixPlace;
  backend::UniformPlace colourPlace;
  backend::ProgramState* programState = nullptr;
};

} // namespace engine
