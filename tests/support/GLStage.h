// The stage of the drawing tests: the headless GL device on the software rasteriser, the director's
// renderer drawing into a picture of a given size (window pixels, y up), the test's release pool, and
// one captured frame of a node placed at an origin over a ground colour.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"

#include <cstdlib>
#include <optional>

namespace testsupport
{

class GLStage
{
protected:
  // The device and the renderer for a picture of the size, and the pool named for the test. The
  // caller checks for GL (TARVEL_REQUIRE_GL) first.
  void openStage(int width, int height, const char* poolName)
  {
    device.emplace(width, height);
    engine::Director::assignExitHook([](int) {});
    director = engine::Director::singleton();
    renderer = director->readRenderer();
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, width, height);
    engine::Matrix4F projection;
    engine::Matrix4F::buildOrthoProjection(0, width, 0, height, -1024, 1024, projection);
    director->replaceTopMatrix(engine::Director::Projection, projection);
    pool.emplace(poolName);
  }
  // Undoes openStage, once whatever drew on the stage is gone.
  void closeStage()
  {
    pool.reset();
    engine::SpriteFrameCache::discardSingleton();
    if (director != nullptr)
    {
      director->requestShutdown();
      director->runFrame();
    }
    engine::Director::assignExitHook([](int status) { std::exit(status); });
    device.reset();
  }
  // One frame of the node, placed at the origin (window pixels) over the ground colour, captured.
  Frame drawAt(engine::Node& node, float originX, float originY, const engine::Color4F& ground)
  {
    Frame frame;
    engine::CaptureScreenCallbackCommand capture;
    captureInto(capture, frame, 1000);
    node.assignPositionXY(originX, originY);
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, ground, 1.0f, 0, -10000);
    node.traverse(renderer, engine::Matrix4F(), engine::Node::kTransformChanged);
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    return frame;
  }

  std::optional<ScopedGLDevice> device;
  engine::Director* director = nullptr;
  engine::Renderer* renderer = nullptr;
  std::optional<engine::DeferredReleasePool> pool;
};

} // namespace testsupport
