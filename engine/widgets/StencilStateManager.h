// The stencil steps of one clipping layout, run at render time: set the layout's bit inside its shape,
// draw the children where every enclosing level's bit is set, then clear the bit again over the
// shape's screen rectangle and restore the renderer's stencil state as found. The frame starts with a
// cleared stencil and every layout leaves its bit clear where it set it, so no layout needs a clear of
// the whole target: a full-screen stencil pass per clipping layout cost as much as a layer of the
// picture on a software rasteriser.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"

#include <array>
#include <cstdint>

namespace engine
{

namespace backend
{
class ProgramState;
}

class Matrix4F;
class Renderer;

class StencilStateManager
{
public:
  StencilStateManager();
  ~StencilStateManager();
  StencilStateManager(const StencilStateManager&) = delete;
  StencilStateManager& operator=(const StencilStateManager&) = delete;

  // Submits, at the given order, the step that prepares the stencil for the shape. The shape is the
  // rectangle (0, 0) to the extent under the model-view and projection: its screen rectangle is what
  // the closing step clears.
  void beginVisit(float globalOrder, const Matrix4F& modelView, const Extent2F& extent);
  void afterStencilDrawn();
  // Submits the closing step: the clear of the shape's screen rectangle, then the restore.
  void finishVisit(float globalOrder);

  // The nesting level of clipping at render time; -1 outside any.
  static std::int32_t readLevel() { return level; }
  std::uint32_t readLevelMask() const { return levelMask; }
  std::uint32_t readLevelAndBelowMask() const { return levelAndBelowMask; }

  // The normalised device rectangle (left, bottom, right, top) that holds the rectangle (0, 0) to the
  // extent under the matrix, widened by a margin and cut to the target; the whole target when a corner
  // lies behind the eye. Left above right when nothing of it is on the target.
  static std::array<float, 4> clearRegion(const Matrix4F& modelViewProjection, const Extent2F& extent);

private:
  static Renderer* renderer();
  void beforeShape();
  void beforeClearQuad();
  void endVisit();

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
  CallbackCommand beginCommand;
  CustomCommand clearQuad;
  bool clearShown = false;
  backend::UniformPlace matrixPlace;
  backend::UniformPlace colourPlace;
  backend::ProgramState* programState = nullptr;
};

} // namespace engine
