// Shared helpers of the bone and skeleton tests: a Director on the recording device with a release pool,
// a skin that notes when it draws, and readers of the rack vertices a recorded draw uploaded.
#pragma once

#include "engine/editor/BoneNode.h"
#include "engine/editor/SkeletonNode.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/Node.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace bonetest
{

// A plain node of a given size that notes its name in a shared log whenever it draws.
class NotingSkin : public engine::Node
{
public:
  static NotingSkin* make(const std::string& skinName, std::vector<std::string>* log)
  {
    auto* skin = new NotingSkin();
    skin->assignName(skinName);
    skin->drawLog = log;
    skin->deferRelease();
    return skin;
  }
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F&, std::uint32_t) override
  {
    if (drawLog != nullptr)
    {
      drawLog->push_back(readName());
    }
  }

private:
  std::vector<std::string>* drawLog = nullptr;
};

struct Point
{
  float x;
  float y;
};

class BoneFixture : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    pool.emplace("bone test");
  }
  void TearDown() override
  {
    pool.reset();
    DirectorFixture::TearDown();
  }

  // One frame of the tree through a renderer of its own; the recorded draws of that frame.
  std::vector<testsupport::RecordedDraw> drawTree(engine::Node* root,
                                                  const engine::Matrix4F& parent = engine::Matrix4F())
  {
    device->log().clear();
    engine::Renderer renderer;
    renderer.prepareDevice();
    root->traverse(&renderer, parent, engine::Node::kTransformChanged);
    renderer.drawQueuedCommands();
    return device->log().draws;
  }

  // The x, y of each 28-byte vertex the draw's vertex buffer holds.
  static std::vector<Point> positionsOf(const testsupport::RecordedDraw& draw)
  {
    std::vector<Point> points;
    const auto* buffer = dynamic_cast<const testsupport::RecordingBuffer*>(draw.vertexBuffer);
    if (buffer == nullptr)
    {
      ADD_FAILURE() << "the draw has no recorded vertex buffer";
      return points;
    }
    for (std::size_t at = 0; at + 28 <= buffer->bytes.size(); at += 28)
    {
      editor::timeline::RackVertex vertex;
      std::memcpy(&vertex, buffer->bytes.data() + at, sizeof vertex);
      points.push_back({vertex.position.x, vertex.position.y});
    }
    return points;
  }

  static void expectPoints(const std::vector<Point>& actual, const std::vector<Point>& expected)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
      EXPECT_NEAR(actual[i].x, expected[i].x, 1e-4f) << "corner " << i;
      EXPECT_NEAR(actual[i].y, expected[i].y, 1e-4f) << "corner " << i;
    }
  }

  static engine::Node* sizedNode(const std::string& nodeName, float x, float y, float width, float height)
  {
    engine::Node* node = engine::Node::make();
    node->assignName(nodeName);
    node->assignPosition(engine::Vector2F(x, y));
    node->assignContentExtent(engine::Extent2F(width, height));
    return node;
  }

  static editor::timeline::BoneNode* namedBone(const std::string& boneName)
  {
    editor::timeline::BoneNode* bone = editor::timeline::BoneNode::make();
    bone->assignName(boneName);
    return bone;
  }

  std::optional<engine::DeferredReleasePool> pool;
};

} // namespace bonetest
