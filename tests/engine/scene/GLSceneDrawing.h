// Draws a node tree through the Director's renderer on the headless GL device and reads the frame
// back: the Director's projection maps window pixels (origin bottom left) for the test's lifetime.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace scenetest
{

class GLSceneDrawing : public ::testing::Test
{
protected:
  static constexpr int kSide = 64;

  // A square frame of kSide pixels unless a test asks for another size.
  explicit GLSceneDrawing(int width = kSide, int height = kSide)
      : frameWidth(width), frameHeight(height),
        device(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height))
  {
  }

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    director = engine::Director::singleton();
    renderer = director->readRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, frameWidth, frameHeight);
    savedProjection = director->readTopMatrix(engine::Director::Projection);
    engine::Matrix4F projection;
    engine::Matrix4F::buildOrthoProjection(0, static_cast<float>(frameWidth), 0,
                                           static_cast<float>(frameHeight), -1024, 1024, projection);
    director->replaceTopMatrix(engine::Director::Projection, projection);
  }
  void TearDown() override
  {
    if (director != nullptr)
      director->replaceTopMatrix(engine::Director::Projection, savedProjection);
  }

  // One frame of the tree over a black background.
  testsupport::Frame drawFrame(engine::Node* root)
  {
    testsupport::Frame frame;
    engine::CaptureScreenCallbackCommand capture;
    testsupport::captureInto(capture, frame, 1000);
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    root->traverse(renderer, engine::Matrix4F(), engine::Node::kTransformChanged);
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    return frame;
  }

  int frameWidth;
  int frameHeight;
  testsupport::ScopedGLDevice device;
  engine::Director* director = nullptr;
  engine::Renderer* renderer = nullptr;
  engine::Matrix4F savedProjection;
};

} // namespace scenetest
