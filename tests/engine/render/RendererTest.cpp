// The renderer asserted on what it asks the recording device to do: queue order, batching, staging
// buffers, groups, clears, depth-stencil states, refusals and the visibility test.
#include "engine/render/RenderView.h"
#include "tests/engine/render/RenderTestKit.h"

#include "tests/support/CapturedStdout.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace engine;
using rendertest::RendererKit;
namespace be = engine::backend;

using testsupport::capturedLog;

// Callback commands that append their label when they run.
struct Recorder
{
  // The renderer is given pointers to these commands, so each lives on the heap, where its address
  // stays the same while the vector grows. The recorder has to outlive the draw that runs them.
  std::vector<std::unique_ptr<CallbackCommand>> commands;
  std::vector<std::string> ran;

  CallbackCommand& make(const std::string& label, float order)
  {
    commands.push_back(std::make_unique<CallbackCommand>());
    CallbackCommand& command = *commands.back();
    command.prepare(order);
    // The label is copied into the callable, but the recorder is reached through its address, so a
    // Recorder must not be copied or moved once it has made a command.
    command.callable = [this, label] { ran.push_back(label); };
    return command;
  }
};

// Negative orders run first, then zero, then positive ones. Equal orders keep the sequence of
// submission, as with 0a before 0b, 3 before 3b, and -5 before -5b, although other commands were
// submitted between them.
TEST(RendererQueues, GlobalOrderSortsBelowAndAboveZeroAndKeepsSubmissionOrderOtherwise)
{
  RendererKit kit;
  Recorder recorder;
  for (const auto& [label, order] : std::vector<std::pair<std::string, float>>{
           {"-5", -5}, {"0a", 0}, {"3", 3}, {"-1", -1}, {"0b", 0}, {"3b", 3}, {"-5b", -5}})
    kit.renderer.submitCommand(&recorder.make(label, order));
  kit.renderer.drawQueuedCommands();
  EXPECT_EQ(recorder.ran, (std::vector<std::string>{"-5", "-5b", "-1", "0a", "0b", "3", "3b"}));
  // The queues are empty afterwards.
  recorder.ran.clear();
  // Drawing empties the queues, so a command has to be submitted again for each frame in which it
  // should run.
  kit.renderer.drawQueuedCommands();
  EXPECT_TRUE(recorder.ran.empty());
}

TEST(RendererQueues, ThreeDPartsSortByDepthAndRunWithDepthAndCullingThenRestore)
{
  RendererKit kit;
  // These settings are the opposite of what the 3D draws use, so both the change during the draws
  // and the return afterwards can be seen.
  kit.renderer.enableDepthTest(false);
  kit.renderer.enableDepthWrite(false);
  kit.renderer.cullMode = be::FaceCulling::Front;
  std::vector<std::unique_ptr<MeshCommand>> meshes;
  const auto mesh = [&](float depth, bool transparent) -> MeshCommand&
  {
    meshes.push_back(std::make_unique<MeshCommand>());
    MeshCommand& command = *meshes.back();
    command.transparent = transparent;
    // The depth is written directly instead of being computed by prepare, so no visiting view is
    // needed.
    command.depth = depth;
    command.drawKind = CustomCommand::DrawKind::Array;
    // Room for 16 vertices covers the largest count used below, which is 9. A draw that ran past
    // its vertex buffer would be refused and go missing from the list.
    command.allocateVertexStorage(sizeof(ColourTexVertex), 16, be::BufferUpdate::Static);
    command.vertexDrawCount = static_cast<std::uint64_t>(depth); // identifies the draw
    command.pipelineSetup.programState = kit.spriteState;
    return command;
  };
  kit.renderer.submitCommand(&mesh(2, true));
  kit.renderer.submitCommand(&mesh(9, true));
  kit.renderer.submitCommand(&mesh(7, false));
  kit.renderer.submitCommand(&mesh(5, true));
  kit.renderer.submitCommand(&mesh(3, false));
  kit.renderer.drawQueuedCommands();

  const auto& draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 5u);
  std::vector<std::uint64_t> order;
  for (const auto& draw : draws)
    order.push_back(draw.count);
  // The opaque meshes 7 and 3 come first, then the transparent ones from far to near: 9, 5, 2.
  // Blending needs this order, because a transparent surface mixes with what is already drawn
  // behind it.
  EXPECT_EQ(order, (std::vector<std::uint64_t>{7, 3, 9, 5, 2}));
  for (std::size_t i = 0; i < draws.size(); ++i)
  {
    EXPECT_EQ(draws[i].cullMode, be::FaceCulling::Back) << i;
    ASSERT_NE(draws[i].depthStencil, nullptr) << i;
    EXPECT_TRUE(draws[i].depthStencil->readSetup().depthTest) << i;
    // Draws 0 and 1 are the opaque ones. Transparent draws are still tested against depth but do
    // not write it, so they cannot hide one another.
    EXPECT_EQ(draws[i].depthStencil->readSetup().depthWrite, i < 2) << "opaque parts write depth";
  }
  EXPECT_FALSE(kit.renderer.depthTestEnabled());
  EXPECT_FALSE(kit.renderer.depthWriteEnabled());
  EXPECT_EQ(kit.renderer.cullMode, be::FaceCulling::Front);
}

TEST(RendererBatching, SpritesOfOneMaterialMergeAndCustomCommandsSplitThem)
{
  RendererKit kit;
  kit.renderer.submitCommand(&kit.sprite(0));
  kit.renderer.submitCommand(&kit.sprite(1));
  kit.renderer.drawQueuedCommands();
  ASSERT_EQ(kit.device.log().draws.size(), 1u);
  // Two quads of 6 indices each become one draw of 12. The vertex statistic counts these 12 drawn
  // indices, not the 8 corners that were stored.
  EXPECT_EQ(kit.device.log().draws[0].count, 12u);
  EXPECT_EQ(kit.renderer.drawnBatches, 1u);
  EXPECT_EQ(kit.renderer.drawnVertices, 12u);

  kit.device.log().clear();
  CustomCommand custom;
  custom.drawKind = CustomCommand::DrawKind::Array;
  // Allocating for 3 elements also sets the draw count to 3, which is the count expected of the
  // middle draw.
  custom.allocateVertexStorage(sizeof(ColourTexVertex), 3, be::BufferUpdate::Static);
  custom.pipelineSetup.programState = kit.spriteState;
  kit.renderer.submitCommand(&kit.sprite(2));
  kit.renderer.submitCommand(&custom);
  // This sprite has the same material as the one before the custom command, but merging them would
  // draw it too early. The custom command therefore forces the pending sprites out first.
  kit.renderer.submitCommand(&kit.sprite(3));
  kit.renderer.drawQueuedCommands();
  const auto& draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_TRUE(draws[0].indexed);
  EXPECT_FALSE(draws[1].indexed);
  EXPECT_EQ(draws[1].count, 3u);
  EXPECT_TRUE(draws[2].indexed);
  // The second flush continues in the same staging pair after the first one's range.
  EXPECT_EQ(draws[0].start, 24u);
  // Starts are byte offsets into the index buffer. The first flush wrote 12 indices of 2 bytes, so
  // the next sprite starts at 24, and its 6 indices move the one after it to 36. The custom
  // command draws from its own buffer and takes no staging space.
  EXPECT_EQ(draws[2].start, 36u);
}

TEST(RendererBatching, SkipBatchingDrawsAloneAndTheNextCommandStartsANewBatch)
{
  RendererKit kit;
  QuadCommand& a = kit.sprite(0);
  QuadCommand& alone = kit.sprite(1);
  // The flag is set after the command was prepared, and its material id stays equal to its
  // neighbours', so only the flag can split the batch.
  alone.skipBatching = true;
  QuadCommand& b = kit.sprite(2);
  QuadCommand& c = kit.sprite(3);
  ASSERT_EQ(a.materialId, b.materialId);
  for (QuadCommand* command : {&a, &alone, &b, &c})
    kit.renderer.submitCommand(command);
  kit.renderer.drawQueuedCommands();
  const auto& draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 3u);
  EXPECT_EQ(draws[0].count, 6u);
  EXPECT_EQ(draws[1].count, 6u);
  // The sprites b and c merge with each other but not with a, because the lone command between
  // them closed the earlier batch. Every quad takes 6 × 2 = 12 index bytes, hence the starts at 12
  // and 24, and all three draws share one staging buffer.
  EXPECT_EQ(draws[2].count, 12u);
  EXPECT_EQ(draws[1].start, 12u);
  EXPECT_EQ(draws[2].start, 24u);
}

// One draw cannot carry two model matrices, so each command's vertices are transformed as they are
// copied to the staging buffer. The two quads start out in the same place and are told apart by
// their red values, 10 and 20.
TEST(RendererBatching, MergedCommandsAreEachTransformedByTheirOwnMatrix)
{
  RendererKit kit;
  ColourTexQuad quads[2] = {rendertest::quadAt(0, 0, 10), rendertest::quadAt(0, 0, 20)};
  QuadCommand first;
  QuadCommand second;
  first.pipelineSetup.programState = kit.spriteState;
  second.pipelineSetup.programState = kit.spriteState;
  Matrix4F moveRight;
  Matrix4F::buildTranslation(100, 0, 0, moveRight);
  Matrix4F scaleUp;
  Matrix4F::buildScale(2, 3, 1, scaleUp);
  first.prepareQuads(0, kit.texture, {}, &quads[0], 1, moveRight, 0);
  second.prepareQuads(0, kit.texture, {}, &quads[1], 1, scaleUp, 0);
  kit.renderer.submitCommand(&first);
  kit.renderer.submitCommand(&second);
  kit.renderer.drawQueuedCommands();
  ASSERT_EQ(kit.device.log().draws.size(), 1u);

  auto* vertexBuffer = static_cast<testsupport::RecordingBuffer*>(kit.device.log().draws[0].vertexBuffer);
  auto* indexBuffer = static_cast<testsupport::RecordingBuffer*>(kit.device.log().draws[0].indexBuffer);
  ColourTexVertex uploaded[8];
  std::memcpy(uploaded, vertexBuffer->bytes.data(), sizeof uploaded);
  // Top-right corner (1, 1) of each quad.
  EXPECT_EQ(uploaded[2].x, 101.0f);
  // The first quad's corner moves from (1, 1) to (101, 1), and the second one's is scaled to (2,
  // 3). Colour and texture coordinates pass through unchanged.
  EXPECT_EQ(uploaded[2].y, 1.0f);
  EXPECT_EQ(uploaded[2].r, 10);
  EXPECT_EQ(uploaded[6].x, 2.0f);
  EXPECT_EQ(uploaded[6].y, 3.0f);
  EXPECT_EQ(uploaded[6].r, 20);
  EXPECT_EQ(uploaded[6].u, 1.0f);
  // Both commands bring indices that start at 0. The second set is shifted by the 4 vertices
  // already stored, so 0, 1, 2 becomes 4, 5, 6; without the shift it would draw the first quad
  // twice.
  std::uint16_t indices[12];
  std::memcpy(indices, indexBuffer->bytes.data(), sizeof indices);
  EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 12),
            (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
}

TEST(RendererStaging, AFrameBeyondOnePairTakesASecondAndTheNextFrameRestartsAtTheFirst)
{
  RendererKit kit;
  // Two commands of 35000 vertices make 70000, more than the 65536 one pair can hold, while their
  // 60000 indices would still fit. The vertex count alone forces the second pair.
  std::vector<ColourTexVertex> vertices(35000);
  std::vector<std::uint16_t> indices(30000, 0);
  TrianglesCommand big[2];
  for (TrianglesCommand& command : big)
  {
    command.pipelineSetup.programState = kit.spriteState;
    command.prepare(0, kit.texture, {}, {vertices.data(), indices.data(), 35000, 30000}, Matrix4F(), 0);
  }
  const auto frame = [&]
  {
    kit.renderer.openFrame();
    kit.renderer.submitCommand(&big[0]);
    kit.renderer.submitCommand(&big[1]);
    kit.renderer.drawQueuedCommands();
    kit.renderer.closeFrame();
  };
  frame();
  EXPECT_EQ(kit.renderer.readStagingPairCount(), 2u);
  // The draws are copied because the log is cleared and filled again by the second frame.
  auto draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_NE(draws[0].vertexBuffer, draws[1].vertexBuffer);
  EXPECT_EQ(draws[1].start, 0u) << "the second pair starts empty";
  // The first pair's buffer is remembered so that the second frame can be shown to start with it
  // again.
  be::Buffer* firstPair = draws[0].vertexBuffer;

  kit.device.log().clear();
  frame();
  EXPECT_EQ(kit.renderer.readStagingPairCount(), 2u) << "no third pair";
  draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].vertexBuffer, firstPair);
  // Pairs are kept from frame to frame, so a second frame of the same size makes no new buffers.
  EXPECT_EQ(kit.device.log().count("makeBuffer"), 0u);
}

TEST(RendererStaging, ACommandOfExactlyOnePairFitsAndALargerOneIsRefusedWithALogLine)
{
  RendererKit kit;
  std::vector<ColourTexVertex> vertices(Renderer::stagingVertexCapacity + 1);
  // Index counts are cut to whole triangles, so the smallest count above the limit is a full
  // triangle more: 98304 + 3 = 98307. One or two extra indices would be cut away again.
  std::vector<std::uint16_t> indices(Renderer::stagingIndexCapacity + 3, 0);
  TrianglesCommand exact;
  exact.pipelineSetup.programState = kit.spriteState;
  // The vertex count is exactly the limit of 65536, and 96000 indices stay below theirs, so the
  // command must fit in the one existing pair.
  exact.prepare(0, kit.texture, {}, {vertices.data(), indices.data(), Renderer::stagingVertexCapacity, 96000},
                Matrix4F(), 0);
  kit.renderer.submitCommand(&exact);
  kit.renderer.drawQueuedCommands();
  ASSERT_EQ(kit.device.log().draws.size(), 1u);
  EXPECT_EQ(kit.renderer.readStagingPairCount(), 1u);
  // Closing the frame matters because the command above has filled the pair's vertices.
  kit.renderer.closeFrame();

  kit.device.log().clear();
  TrianglesCommand tooManyVertices;
  tooManyVertices.pipelineSetup.programState = kit.spriteState;
  tooManyVertices.prepare(0, kit.texture, {},
                          {vertices.data(), indices.data(), Renderer::stagingVertexCapacity + 1, 3},
                          Matrix4F(), 0);
  // Each refused command breaks one limit only: the first has 65537 vertices but 3 indices, and
  // this one has 3 vertices but 98307 indices. Both checks are needed.
  TrianglesCommand tooManyIndices;
  tooManyIndices.pipelineSetup.programState = kit.spriteState;
  tooManyIndices.prepare(0, kit.texture, {},
                         {vertices.data(), indices.data(), 3, Renderer::stagingIndexCapacity + 3}, Matrix4F(),
                         0);
  QuadCommand& small = kit.sprite(0);
  const std::string log = capturedLog(
      [&]
      {
        kit.renderer.submitCommand(&tooManyVertices);
        kit.renderer.submitCommand(&tooManyIndices);
        // A refused command must not hold up the ones behind it, so the small sprite is still
        // expected as a draw of 6 indices.
        kit.renderer.submitCommand(&small);
        kit.renderer.drawQueuedCommands();
      });
  EXPECT_NE(log.find("refused a triangles command of 65537 vertices"), std::string::npos) << log;
  EXPECT_NE(log.find("and 98307 indices"), std::string::npos) << log;
  ASSERT_EQ(kit.device.log().draws.size(), 1u);
  EXPECT_EQ(kit.device.log().draws[0].count, 6u);
  for (const auto& call : kit.device.log().named("replaceRange"))
    EXPECT_LE(call.numbers[0] + call.numbers[1], 65536 * 24);
}

TEST(RendererStaging, WithoutAStagingPairTrianglesAreDroppedWithALogLine)
{
  // The kit is not used here, because its constructor prepares the renderer at once, and the
  // buffer failure has to be set up before that.
  testsupport::ScopedRecordingDevice device;
  device->failBuffersFrom = 1; // the pair's index buffer cannot be made
  Renderer renderer;
  renderer.prepareDevice();
  // A pair with only one of its two buffers is not kept, so the count stays at 0.
  EXPECT_EQ(renderer.readStagingPairCount(), 0u);
  be::ProgramState* state = rendertest::makeState(be::ProgramType::PositionTextureColour);
  ColourTexQuad quad = rendertest::quadAt(0, 0);
  QuadCommand command;
  command.pipelineSetup.programState = state;
  command.prepareQuads(0, nullptr, {}, &quad, 1, Matrix4F(), 0);
  renderer.submitCommand(&command);
  // The sprite is valid in itself, but it has nowhere to be copied to. It is dropped with a log
  // line instead of being drawn from a buffer that does not exist.
  const std::string log = capturedLog([&] { renderer.drawQueuedCommands(); });
  EXPECT_NE(log.find("no staging buffers"), std::string::npos) << log;
  EXPECT_TRUE(device.log().draws.empty());
  state->dropReference();
}

TEST(RendererGroups, AGroupDrawsItsQueueInPlaceWithDepthAndCullingOffThenRestores)
{
  RendererKit kit;
  // All three settings differ from what a group uses inside, so the test can see both the change
  // and the return to the former values.
  kit.renderer.enableDepthTest(true);
  kit.renderer.enableDepthWrite(true);
  kit.renderer.cullMode = be::FaceCulling::Back;
  Recorder recorder;
  GroupCommand group(kit.renderer);
  group.resetWithOrder(0);
  bool depthTestInside = true;
  bool depthWriteInside = true;
  be::FaceCulling cullInside = be::FaceCulling::Back;
  CallbackCommand& inside = recorder.make("inside", 0);
  // This replaces the recorder's callable, so it has to append the label itself. It reads the
  // renderer's state while the group is being drawn, which could not be observed from outside.
  inside.callable = [&]
  {
    recorder.ran.push_back("inside");
    depthTestInside = kit.renderer.depthTestEnabled();
    depthWriteInside = kit.renderer.depthWriteEnabled();
    cullInside = kit.renderer.cullMode;
  };
  kit.renderer.submitCommand(&recorder.make("before", 0));
  kit.renderer.submitCommand(&group);
  // Submitting the group marks its place in the current queue. Commands submitted between
  // enterQueue and leaveQueue go to the group's own queue and run when that place is reached, so
  // "inside" lands between "before" and "after".
  kit.renderer.enterQueue(group.readQueueId());
  kit.renderer.submitCommand(&inside);
  kit.renderer.submitCommand(&kit.sprite(0));
  kit.renderer.leaveQueue();
  kit.renderer.submitCommand(&recorder.make("after", 0));
  kit.renderer.drawQueuedCommands();

  EXPECT_EQ(recorder.ran, (std::vector<std::string>{"before", "inside", "after"}));
  EXPECT_FALSE(depthTestInside);
  EXPECT_FALSE(depthWriteInside);
  EXPECT_EQ(cullInside, be::FaceCulling::None);
  ASSERT_EQ(kit.device.log().draws.size(), 1u);
  EXPECT_EQ(kit.device.log().draws[0].cullMode, be::FaceCulling::None);
  // With the depth test and depth writing off, the draw needs no depth-stencil state, so it has
  // none.
  EXPECT_EQ(kit.device.log().draws[0].depthStencil, nullptr);
  EXPECT_TRUE(kit.renderer.depthTestEnabled());
  EXPECT_TRUE(kit.renderer.depthWriteEnabled());
  EXPECT_EQ(kit.renderer.cullMode, be::FaceCulling::Back);
}

TEST(RendererClear, TheDepthFlagAloneClearsDepthAndLoadsColour)
{
  RendererKit kit;
  Recorder recorder;
  kit.renderer.submitCommand(&recorder.make("first", -100));
  // A clear is queued like any other command and sorted by its order. At -10000 it runs before the
  // command at -100, although it was submitted later.
  kit.renderer.clear(ClearFlag::Depth, Color4F(1, 0, 0, 1), 0.25f, 3, -10000);
  kit.renderer.drawQueuedCommands();
  // This refers to the command buffer's own list, so it shows the second clear's pass too, once
  // the first one has been removed below.
  const auto& passes = kit.device->lastCommandBuffer()->passes;
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_TRUE(passes[0].clearsDepth);
  EXPECT_EQ(passes[0].clearDepth, 0.25f);
  EXPECT_TRUE(passes[0].depthTestEnabled);
  // Colour and stencil were given values in the call, but without their flags they are ignored,
  // and the colour target keeps its contents.
  EXPECT_FALSE(passes[0].clearsColour);
  EXPECT_FALSE(passes[0].clearsStencil);
  EXPECT_TRUE(passes[0].colourTargetWanted);
  // The callback draws nothing on the device, so the clear's pass is the only thing logged.
  EXPECT_EQ(kit.device.log().names(), (std::vector<std::string>{"openRenderPass", "closeRenderPass"}));
  EXPECT_EQ(recorder.ran, std::vector<std::string>{"first"}) << "the clear ran first, then the -100 command";

  kit.device->lastCommandBuffer()->passes.clear();
  kit.renderer.clear(ClearFlag::All, Color4F(0.5f, 0.25f, 0, 1), 1, 7, -10000);
  kit.renderer.drawQueuedCommands();
  ASSERT_EQ(passes.size(), 1u);
  EXPECT_TRUE(passes[0].clearsColour && passes[0].clearsDepth && passes[0].clearsStencil);
  EXPECT_EQ(passes[0].clearColour[1], 0.25f);
  EXPECT_EQ(passes[0].clearStencil, 7.0f);
  // The renderer also remembers the colour of a clear that includes colour, and it can be read
  // back later.
  EXPECT_EQ(kit.renderer.readClearColour().r, 0.5f);
}

TEST(RendererDepthStencil, StatesAreMadeOncePerDistinctSetupAndOnlyWhenATestIsOn)
{
  RendererKit kit;
  kit.renderer.submitCommand(&kit.sprite(0));
  kit.renderer.drawQueuedCommands();
  // With no depth or stencil test on, a draw carries no depth-stencil state and none is made.
  EXPECT_EQ(kit.device.log().draws[0].depthStencil, nullptr);
  EXPECT_EQ(kit.device.log().count("makeDepthStencilState"), 0u);

  kit.renderer.enableStencilTest(true);
  kit.renderer.chooseStencilComparison(be::CompareRule::Equal, 1, 0xFF);
  for (int frame = 0; frame < 2; ++frame)
  {
    kit.renderer.submitCommand(&kit.sprite(0));
    kit.renderer.drawQueuedCommands();
  }
  // The setup is the same in both rounds, so the state made for the first is found again for the
  // second.
  EXPECT_EQ(kit.device.log().count("makeDepthStencilState"), 1u);
  // A different write mask makes a different setup, so a second state is made and the first is
  // kept beside it. Going back to an earlier setup could then reuse it.
  kit.renderer.assignStencilWriteMask(0x0F);
  kit.renderer.submitCommand(&kit.sprite(0));
  kit.renderer.drawQueuedCommands();
  EXPECT_EQ(kit.device.log().count("makeDepthStencilState"), 2u);
  EXPECT_EQ(kit.renderer.readDepthStencilStateCount(), 2u);
  const auto& last = kit.device.log().draws.back();
  ASSERT_NE(last.depthStencil, nullptr);
  // The comparison and the mask are each set with one call, and the front and back faces are read
  // here to see them arrive.
  EXPECT_EQ(last.depthStencil->readSetup().frontFace.writeMask, 0x0Fu);
  EXPECT_EQ(last.depthStencil->readSetup().backFace.compare, be::CompareRule::Equal);
  // The reference value travels with the draw rather than being read from the state's setup.
  EXPECT_EQ(last.stencilReference, 1u);
  EXPECT_TRUE(last.pass.stencilTestEnabled);
}

TEST(RendererCustomDraws, AnArrayDrawBeyondItsVertexBufferIsRefusedWithALogLine)
{
  struct Case
  {
    const char* name;
    std::uint64_t stride;      // of the program's vertex layout; 0 leaves it to the attributes
    std::uint64_t bufferBytes; // 0: no vertex buffer
    std::uint64_t start;
    std::uint64_t count;
    const char* refusal; // null when the draw goes ahead
  };
  // A 96-byte buffer holds 96 / 24 = 4 vertices, so start plus count may reach 4 at most: 2 + 2
  // passes and 1 + 4 does not. With the highest 64-bit start, adding 1 wraps round to 0, so a
  // plain sum would look as if it fitted, yet the draw must be refused.
  const Case cases[] = {
      {"the whole buffer", 24, 96, 0, 4, nullptr},
      {"the last vertices", 24, 96, 2, 2, nullptr},
      {"one vertex too many", 24, 96, 0, 5,
       "refused a draw of 5 vertices from vertex 0 beyond its vertex buffer of 96 bytes"},
      {"a start that runs past", 24, 96, 1, 4, "refused a draw of 4 vertices from vertex 1"},
      {"a start near the top of the range", 24, 96, ~std::uint64_t(0), 1, "refused a draw of 1 vertices"},
      {"no buffer", 24, 0, 0, 3,
       "refused a draw of 3 vertices from vertex 0 beyond its vertex buffer of 0 bytes"},
      {"nothing to draw needs no buffer", 24, 0, 0, 0, nullptr},
      // Without a stride a vertex reaches to the end of its farthest attribute (a Float3 at 12: 24 bytes).
      {"stride from the attributes", 0, 96, 0, 4, nullptr},
      {"stride from the attributes, too many", 0, 96, 0, 5, "refused a draw of 5 vertices"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    RendererKit kit;
    be::ProgramState* state = rendertest::makeState(be::ProgramType::Custom);
    // A stride of 0 makes the renderer work it out from the attributes: the Float3 starts at byte
    // 12 and takes 12 bytes, so a vertex ends at 24. The last two cases therefore have the same
    // limit of 4 vertices.
    state->readVertexLayout()->setStrideBytes(c.stride);
    state->readVertexLayout()->defineAttribute("a_position", 0, be::VertexFormat::Float2, 0, false);
    state->readVertexLayout()->defineAttribute("a_normal", 1, be::VertexFormat::Float3, 12, false);
    CustomCommand command;
    command.drawKind = CustomCommand::DrawKind::Array;
    command.pipelineSetup.programState = state;
    // An element size of 1 makes the capacity equal to the byte size wanted. Allocation also sets
    // the draw count, so the case's own start and count are written after it.
    if (c.bufferBytes > 0)
      command.allocateVertexStorage(1, c.bufferBytes, be::BufferUpdate::Static);
    command.vertexDrawStart = c.start;
    command.vertexDrawCount = c.count;
    bool before = false;
    command.beforeCallable = [&] { before = true; };
    const std::string log = capturedLog(
        [&]
        {
          kit.renderer.submitCommand(&command);
          kit.renderer.drawQueuedCommands();
        });
    const auto& draws = kit.device.log().draws;
    if (c.refusal == nullptr)
    {
      // A draw of 0 vertices that goes ahead is still passed to the device, so that case also
      // expects one draw.
      ASSERT_EQ(draws.size(), 1u);
      EXPECT_FALSE(draws[0].indexed);
      EXPECT_EQ(draws[0].start, c.start);
      EXPECT_EQ(draws[0].count, c.count);
      EXPECT_EQ(log.find("refused"), std::string::npos) << log;
    }
    else
    {
      EXPECT_TRUE(draws.empty());
      // The check comes before the callables run, so a caller may rely on beforeCallable being
      // followed by a draw.
      EXPECT_FALSE(before) << "a refused draw runs none of its callables";
      EXPECT_NE(log.find(std::string("Renderer: ") + c.refusal), std::string::npos) << log;
    }
    state->dropReference();
  }
}

TEST(RendererCustomDraws, AnIndexedDrawBeyondItsIndexBufferIsRefusedWithALogLine)
{
  RendererKit kit;
  CustomCommand command;
  command.pipelineSetup.programState = kit.spriteState;
  command.allocateIndexStorage(be::IndexWidth::U16, 6, be::BufferUpdate::Static);
  command.indexDrawCount = 6;
  // Six U16 indices fill the 12-byte buffer. Starting at byte 2 the draw would end at 2 + 12 = 14,
  // so it is refused, while the same count from byte 0 fits exactly.
  command.indexDrawOffset = 2;
  CustomCommand noBuffer;
  noBuffer.indexDrawCount = 3;
  const std::string log = capturedLog(
      [&]
      {
        kit.renderer.submitCommand(&command);
        kit.renderer.submitCommand(&noBuffer);
        kit.renderer.drawQueuedCommands();
      });
  EXPECT_NE(log.find("refused an indexed draw of 6 indices at byte 2"), std::string::npos) << log;
  EXPECT_NE(log.find("refused an indexed draw of 3 indices"), std::string::npos) << log;
  EXPECT_TRUE(kit.device.log().draws.empty());

  command.indexDrawOffset = 0;
  int before = 0;
  int after = 0;
  command.beforeCallable = [&] { ++before; };
  // Adding the value of before gives 1 only if the before callable has already run. In the
  // opposite order the sum would stay 0.
  command.afterCallable = [&] { after += before; };
  // The refusal left the command usable: with its offset corrected, the same object is submitted
  // again and drawn.
  kit.renderer.submitCommand(&command);
  kit.renderer.drawQueuedCommands();
  ASSERT_EQ(kit.device.log().draws.size(), 1u);
  EXPECT_EQ(kit.device.log().draws[0].indexBuffer, command.readIndexBuffer());
  EXPECT_EQ(after, 1);
}

TEST(RendererCommands, CaptureHandsTheCallableToTheCommandBufferAfterFlushing)
{
  RendererKit kit;
  CaptureScreenCallbackCommand capture;
  int width = 0;
  capture.callable = [&width](const unsigned char*, std::int32_t w, std::int32_t) { width = w; };
  kit.renderer.submitCommand(&kit.sprite(0));
  // The sprite may still be waiting in a batch when the capture is reached. It has to be drawn
  // first, or it would be absent from the captured frame.
  kit.renderer.submitCommand(&capture);
  kit.renderer.drawQueuedCommands();
  const auto names = kit.device.log().names();
  const auto draw = std::find(names.begin(), names.end(), "drawIndexed");
  const auto readBack = std::find(names.begin(), names.end(), "readBackFrame");
  // This must hold before the two positions are compared. A missing draw is caught as well, since
  // its position would be the end of the list and not before the read-back.
  ASSERT_NE(readBack, names.end());
  EXPECT_LT(draw, readBack);
  // The command buffer has only stored the callable, so the test calls it by hand. The null pixels
  // do no harm, as this callable reads just the width.
  kit.device->lastCommandBuffer()->readBacks.at(0)(nullptr, 320, 200);
  EXPECT_EQ(width, 320);
}

TEST(RendererQueues, AnUnbalancedLeaveKeepsTheMainQueue)
{
  RendererKit kit;
  Recorder recorder;
  // Nothing was entered, so there is nothing to leave. The call is logged and ignored, and later
  // commands still go to the main queue and are drawn.
  const std::string log = capturedLog([&] { kit.renderer.leaveQueue(); });
  EXPECT_NE(log.find("leaveQueue without"), std::string::npos);
  kit.renderer.submitCommand(&recorder.make("still drawn", 0));
  kit.renderer.drawQueuedCommands();
  EXPECT_EQ(recorder.ran, std::vector<std::string>{"still drawn"});
}

TEST(RendererVisibility, ContentNearTheVisibleAreaCountsAsOnScreen)
{
  // The renderer is used without a prepared device, as the test needs only the matrices and the
  // visiting view.
  Renderer renderer;
  RenderView view;
  view.sceneExtent = Extent2F(100, 100);
  view.visibleExtent = Extent2F(100, 100);
  Matrix4F::buildOrthoProjection(0, 100, 0, 100, -1, 1, view.viewProjection);
  Matrix4F at;
  Matrix4F::buildTranslation(40, 40, 0, at);
  EXPECT_TRUE(renderer.isOnScreen(at, Extent2F(10, 10))) << "no camera visits: never culled";
  RenderView::assignVisiting(&view);
  EXPECT_TRUE(renderer.isOnScreen(at, Extent2F(10, 10)));
  // The area grows by 2.5 × the half extent (5) on each side: a centre at 110 is within 112.5,
  // one at 115 is not.
  Matrix4F::buildTranslation(105, 40, 0, at);
  EXPECT_TRUE(renderer.isOnScreen(at, Extent2F(10, 10)));
  Matrix4F::buildTranslation(110, 40, 0, at);
  EXPECT_FALSE(renderer.isOnScreen(at, Extent2F(10, 10)));
  // The same margin holds below the area: the centre lies at y = -40 + 5 = -35, well under -12.5.
  Matrix4F::buildTranslation(40, -40, 0, at);
  EXPECT_FALSE(renderer.isOnScreen(at, Extent2F(10, 10)));
  // The view is a local, so the shared visiting pointer is cleared before it goes away.
  RenderView::assignVisiting(nullptr);
}

} // namespace
