// Render commands: material ids, the shared quad index list, group queue ids, custom command
// storage and the 3D depth taken from the visiting camera's view.
#include "engine/render/RenderView.h"
#include "tests/engine/render/RenderTestKit.h"

#include "tests/support/CapturedStdout.h"
#include "tests/support/DrawnTriangles.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;
using rendertest::RendererKit;
namespace be = engine::backend;

using testsupport::capturedLog;

// An index count that is no multiple of 3 is rounded down, since a leftover index makes no
// triangle: 7 indices give two triangles and one spare, so the command keeps 6.
TEST(TrianglesCommand, IndexCountIsCutToWholeTriangles)
{
  RendererKit kit;
  ColourTexVertex vertices[4];
  const std::uint16_t indices[7] = {0, 1, 2, 3, 2, 1, 0};
  TrianglesCommand command;
  command.pipelineSetup.programState = kit.spriteState;
  command.prepare(0, kit.texture, {}, {vertices, indices, 4, 7}, Matrix4F(), 0);
  EXPECT_EQ(command.triangles.indexCount, 6u);
}

// Commands merge into one draw by material id, so the id has to differ as soon as the texture, the
// program or a blend factor does, and has to be equal when all of them match. Each command below
// differs from a in one of these only.
TEST(TrianglesCommand, MaterialIdFollowsTextureProgramAndBlendFactors)
{
  RendererKit kit;
  const BlendFactors premultiplied{be::BlendFactor::One, be::BlendFactor::OneMinusSourceAlpha};
  const BlendFactors additive{be::BlendFactor::One, be::BlendFactor::One};
  QuadCommand& a = kit.sprite(0, 0, kit.texture, premultiplied);
  QuadCommand& b = kit.sprite(1, 0, kit.texture, premultiplied);
  QuadCommand& otherDestination = kit.sprite(2, 0, kit.texture, additive);
  QuadCommand& otherTexture = kit.sprite(3, 0, kit.otherTexture, premultiplied);
  EXPECT_EQ(a.materialId, b.materialId);
  EXPECT_NE(a.materialId, otherDestination.materialId);
  EXPECT_NE(a.materialId, otherTexture.materialId);
  EXPECT_TRUE(a.pipelineSetup.blend.blendingOn);
  EXPECT_EQ(a.pipelineSetup.blend.sourceAlpha, be::BlendFactor::One);
  EXPECT_EQ(a.pipelineSetup.blend.destinationColour, be::BlendFactor::OneMinusSourceAlpha);

  be::ProgramState* grey = rendertest::makeState(be::ProgramType::GrayScale);
  QuadCommand otherProgram;
  otherProgram.pipelineSetup.programState = grey;
  // This reuses the first sprite's quad, texture and blend factors, which leaves the program as
  // the only possible cause of a different id.
  otherProgram.prepareQuads(0, kit.texture, premultiplied, kit.quads.front().get(), 1, Matrix4F(), 0);
  EXPECT_NE(a.materialId, otherProgram.materialId);
  // makeState leaves one reference with its caller, and it is given back here.
  grey->dropReference();
}

TEST(TrianglesCommand, ACustomProgramIsNeverMergedAndStaysUnmerged)
{
  RendererKit kit;
  be::ProgramState* custom = rendertest::makeState(be::ProgramType::Custom);
  ColourTexQuad quad = rendertest::quadAt(0, 0);
  QuadCommand command;
  command.pipelineSetup.programState = custom;
  command.prepareQuads(0, kit.texture, {}, &quad, 1, Matrix4F(), 0);
  // The program type alone set the flag, as nothing in the test touched it. The renderer draws
  // such a command by itself, whatever its neighbours' materials are.
  EXPECT_TRUE(command.skipBatching);
  // Switching to a built-in program later does not clear the flag.
  command.pipelineSetup.programState = kit.spriteState;
  command.prepareQuads(0, kit.texture, {}, &quad, 1, Matrix4F(), 0);
  EXPECT_TRUE(command.skipBatching);
  custom->dropReference();
}

TEST(QuadCommand, SharedIndexListGrowsByAQuarterAndHoldsTheQuadPattern)
{
  // Earlier tests in this process may have made the list: this one watches it grow from nothing.
  QuadCommand::startSharedIndicesAfresh();
  // A capacity of -1 marks a list that does not exist yet. If this failed, the sizes expected
  // below would depend on which tests ran before.
  ASSERT_EQ(QuadCommand::readSharedIndexCapacity(), -1);
  RendererKit kit;
  // The quads keep their default contents, because only the counts and the index list are looked
  // at here.
  std::vector<ColourTexQuad> quads(3000);
  QuadCommand first;
  first.pipelineSetup.programState = kit.spriteState;
  first.prepareQuads(0, kit.texture, {}, quads.data(), 10, Matrix4F(), 0);
  // Ten quads need only 60 indices, yet the list starts at 2560, so small commands can share it
  // without making it grow each time.
  EXPECT_EQ(QuadCommand::readSharedIndexCapacity(), 2560);
  const std::uint16_t* indices = QuadCommand::readSharedIndices();
  EXPECT_EQ(std::vector<std::uint16_t>(indices, indices + 12),
            (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
  // 426 whole quads are filled: the last one starts at 6 × 425.
  EXPECT_EQ(indices[6 * 425 + 3], 4 * 425 + 3);

  QuadCommand second;
  second.pipelineSetup.programState = kit.spriteState;
  second.prepareQuads(0, kit.texture, {}, quads.data(), 3000, Matrix4F(), 0);
  // 3000 quads need 6 × 3000 = 18000 indices, more than 2560, so the list is replaced by one a
  // quarter larger than the need: 18000 + 4500 = 22500. The command still draws just its own
  // 18000.
  EXPECT_EQ(QuadCommand::readSharedIndexCapacity(), 22500);
  EXPECT_EQ(second.readIndexCapacity(), 22500);
  EXPECT_EQ(second.triangles.indexCount, 18000u);
  // The first command still reads its (now replaced) list, kept alive by the second.
  EXPECT_EQ(first.triangles.indices[5], 1);
}

// A quad list longer than one run of the shared index list is drawn run by run, across staging
// pairs, with every quad in its place; only counts whose sizes overflow are refused.
TEST(QuadCommand, AListLongerThanTheIndexListIsDrawnWholeRunByRun)
{
  RendererKit kit;
  // The three counts sit on the limit, one quad over it, and five quads into a third run, so both
  // the exact fit and the passage from one run to the next are covered.
  const std::uint32_t counts[] = {QuadCommand::maxQuads, QuadCommand::maxQuads + 1,
                                  2 * QuadCommand::maxQuads + 5};
  for (const std::uint32_t count : counts)
  {
    SCOPED_TRACE(count);
    std::vector<ColourTexQuad> quads;
    // The x position gives each quad's place in the list, and the red value repeats every 251
    // quads, which keeps it within a byte.
    for (std::uint32_t i = 0; i < count; ++i)
      quads.push_back(rendertest::quadAt(static_cast<float>(i), 0, static_cast<std::uint8_t>(i % 251)));
    QuadCommand command;
    command.pipelineSetup.programState = kit.spriteState;
    command.prepareQuads(0, kit.texture, {}, quads.data(), count, Matrix4F(), 0);
    // The counts cover the whole list although the shared indices stop at 65536 or fewer, so for a
    // long list indexCount may be larger than the index array behind the command.
    EXPECT_EQ(command.triangles.vertexCount, 4 * count);
    EXPECT_EQ(command.triangles.indexCount, 6 * count);
    EXPECT_LE(QuadCommand::readSharedIndexCapacity(), 65536);

    // The device log gathers calls until it is cleared. Dropping what came before leaves only this
    // count's draws for readDrawnTriangles to rebuild.
    kit.device.log().clear();
    kit.renderer.openFrame();
    kit.renderer.submitCommand(&command);
    kit.renderer.drawQueuedCommands();
    kit.renderer.closeFrame();
    const testsupport::DrawnTriangles drawn = testsupport::readDrawnTriangles(kit.device.log());
    EXPECT_EQ(drawn.unreadable, 0);
    ASSERT_EQ(drawn.vertices.size(), 6u * count);
    // Each quad: (top-left, bottom-left, top-right) and (bottom-right, top-right, bottom-left).
    const float corners[6][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {1, 1}, {0, 0}};
    // Wrong vertices are counted and checked once, so a broken run reports one number instead of a
    // failure line for each vertex.
    std::uint32_t misplaced = 0;
    for (std::uint32_t i = 0; i < count; ++i)
      for (int k = 0; k < 6; ++k)
      {
        const ColourTexVertex& vertex = drawn.vertices[6 * i + static_cast<std::uint32_t>(k)];
        if (vertex.x != static_cast<float>(i) + corners[k][0] || vertex.y != corners[k][1] ||
            vertex.r != i % 251)
          ++misplaced;
      }
    EXPECT_EQ(misplaced, 0u);
  }

  // Counts whose vertex and index counts would overflow are refused before any quad is read.
  ColourTexQuad one = rendertest::quadAt(0, 0);
  QuadCommand command;
  command.pipelineSetup.programState = kit.spriteState;
  // The limit comes from the index count in 32 bits: 6 × 715827882 = 4294967292 still fits, while
  // 6 × 715827883 = 4294967298 passes 4294967295. The command is left with zero counts, so it
  // would draw nothing if submitted.
  const std::string log = capturedLog(
      [&]
      { command.prepareQuads(0, kit.texture, {}, &one, QuadCommand::maxCommandQuads + 1, Matrix4F(), 0); });
  EXPECT_NE(log.find("refused 715827883 quads"), std::string::npos) << log;
  EXPECT_EQ(command.triangles.indexCount, 0u);
  EXPECT_EQ(command.triangles.vertexCount, 0u);
}

// A queue id belongs to its group from construction to destruction. Afterwards it goes to the next
// group made, so ids do not climb while groups come and go.
TEST(GroupCommand, QueueIdsAreDistinctWhileHeldAndReusedLastInFirstOut)
{
  RendererKit kit;
  GroupCommand first(kit.renderer);
  auto second = std::make_unique<GroupCommand>(kit.renderer);
  EXPECT_NE(first.readQueueId(), second->readQueueId());
  EXPECT_NE(first.readQueueId(), 0);
  const std::int32_t secondId = second->readQueueId();
  // Destroying the group releases its id, which third then picks up.
  second.reset();
  GroupCommand third(kit.renderer);
  EXPECT_EQ(third.readQueueId(), secondId);
  // Resetting a group for another frame changes its order but not its id, so commands can still be
  // sent to the same queue.
  third.resetWithOrder(4.0f);
  EXPECT_EQ(third.readQueueId(), secondId);
  EXPECT_EQ(third.globalOrder, 4.0f);
}

TEST(CustomCommand, StorageIsSizedByElementSizeTimesCapacity)
{
  RendererKit kit;
  CustomCommand command;
  // 24 bytes × 100 elements give 2400 bytes, and 60 U32 indices of 4 bytes give 240. Allocation
  // also sets the draw counts to the full capacity, so a caller who wants to draw less must set
  // them afterwards.
  command.allocateVertexStorage(24, 100, be::BufferUpdate::Static);
  command.allocateIndexStorage(be::IndexWidth::U32, 60, be::BufferUpdate::Dynamic);
  ASSERT_NE(command.readVertexBuffer(), nullptr);
  ASSERT_NE(command.readIndexBuffer(), nullptr);
  EXPECT_EQ(command.readVertexBuffer()->readByteSize(), 2400u);
  EXPECT_EQ(command.vertexDrawCount, 100u);
  EXPECT_EQ(command.readIndexBuffer()->readByteSize(), 240u);
  EXPECT_EQ(command.indexSize, 4u);
  EXPECT_EQ(command.indexDrawCount, 60u);
  EXPECT_EQ(command.readIndexBuffer()->readRole(), be::BufferRole::Index);
}

TEST(CustomCommand, UploadsBeyondTheBufferAreRefusedWithALogLine)
{
  RendererKit kit;
  CustomCommand command;
  // The buffer holds 4 × 4 = 16 bytes. Writing 20 bytes is too much, and so is writing 8 bytes at
  // offset 12, which would end at 20. Writing 4 bytes at offset 12 ends exactly at 16 and is
  // accepted further down.
  command.allocateVertexStorage(4, 4, be::BufferUpdate::Static);
  const unsigned char bytes[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  const std::string log = capturedLog(
      [&]
      {
        command.uploadVertices(bytes, 20);
        command.uploadVertexRange(bytes, 12, 8);
        command.uploadIndices(bytes, 2); // no index buffer at all
      });
  // A refused upload must not reach the buffer even in part, so the device sees no write at all.
  EXPECT_EQ(kit.device.log().count("replaceRange"), 0u);
  EXPECT_NE(log.find("refused to write 20 vertex bytes"), std::string::npos) << log;
  EXPECT_NE(log.find("refused to write 2 index bytes"), std::string::npos) << log;
  command.uploadVertexRange(bytes, 12, 4);
  auto* buffer = static_cast<testsupport::RecordingBuffer*>(command.readVertexBuffer());
  EXPECT_EQ(buffer->bytes[12], 1);
  EXPECT_EQ(buffer->outOfRangeWrites, 0);
}

TEST(CustomCommand, ACopyHoldsTheBuffersAndKeepsTheCallablesButNotThePlainOne)
{
  RendererKit kit;
  auto original = std::make_unique<CustomCommand>();
  original->allocateVertexStorage(24, 4, be::BufferUpdate::Static);
  original->callable = [] {};
  int before = 0;
  original->beforeCallable = [&before] { ++before; };
  be::Buffer* buffer = original->readVertexBuffer();
  CustomCommand copy(*original);
  // Both commands share one buffer, each with its own reference. Destroying the original therefore
  // brings the count to 1 and leaves the copy's buffer alive.
  EXPECT_EQ(buffer->readReferenceCount(), 2u);
  original.reset();
  EXPECT_EQ(copy.readVertexBuffer(), buffer);
  EXPECT_EQ(buffer->readReferenceCount(), 1u);
  // The copy's plain callable is empty, and calling an empty std::function throws, so a copied
  // command needs a new one first. The before callable is carried over and still counts into the
  // same variable.
  EXPECT_FALSE(copy.callable);
  copy.beforeCallable();
  EXPECT_EQ(before, 1);
}

TEST(RenderCommand, TheThreeDFlagTakesTheDepthFromTheVisitingView)
{
  RenderView view;
  Matrix4F::buildTranslation(0, 0, -100, view.viewMatrix); // eye at z = 100
  Matrix4F modelView;
  Matrix4F::buildTranslation(0, 0, 40, modelView);
  CallbackCommand command;
  // The call names the base class to reach the prepare that takes a matrix and flags, rather than
  // the callback command's own.
  command.RenderCommand::prepare(1.0f, modelView, RenderCommand::renderAs3DFlag);
  EXPECT_TRUE(command.is3D);
  EXPECT_EQ(command.depth, 0.0f) << "no camera visits: depth unchanged";
  RenderView::assignVisiting(&view);
  command.RenderCommand::prepare(1.0f, modelView, RenderCommand::renderAs3DFlag);
  // The depth is the distance in front of the eye: the view moves z by -100 and the model by 40,
  // which gives -60, and the sign is turned to make 60.
  EXPECT_FLOAT_EQ(command.depth, 60.0f);
  // Without the flag the depth goes back to 0, so a command prepared again for 2D keeps nothing
  // from its 3D use.
  command.RenderCommand::prepare(2.0f, modelView, 0);
  EXPECT_FALSE(command.is3D);
  EXPECT_EQ(command.depth, 0.0f);
  EXPECT_EQ(command.globalOrder, 2.0f);

  MeshCommand mesh;
  // A mesh command is 3D from construction, so its prepare takes no flag and still computes the
  // depth.
  EXPECT_TRUE(mesh.is3D);
  mesh.prepare(0.0f, modelView);
  EXPECT_FLOAT_EQ(mesh.depth, 60.0f);
  EXPECT_EQ(mesh.modelView.m[14], 40.0f);
  // The visiting view is shared state that points at a local here. It must be taken back before
  // the test ends, or later tests would read a view that no longer exists.
  RenderView::assignVisiting(nullptr);
}

} // namespace
