// Draw state on the GL device, verified by the pixels of a 64x64 frame: blending, depth, stencil,
// scissor, viewport, and how render passes are kept or reopened.
#include "engine/render/backend/CommandBufferMTL.h"
#include "tests/engine/render/backend/GLDrawKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

using gltest::DrawKit;
using gltest::DrawState;
using gltest::Rect;
namespace be = engine::backend;

// Corners in clip space in the order left, bottom, right, top; with this one a quad fills the
// viewport.
const Rect whole = {-1, -1, 1, 1};
// On the 64-pixel frame this spans pixels 16 to 47 both ways, since (-0.5 + 1) / 2 * 64 = 16. A
// sample at (32, 32) is inside it, while (2, 2) and (3, 60) are outside and show what the draw
// left alone.
const Rect centre = {-0.5f, -0.5f, 0.5f, 0.5f};

// Googletest builds a new fixture for every test, so no draw state passes from one test to the
// next. The cases inside one test do share the kit, and they keep apart by opening and closing a
// frame of their own, which clears the target again.
class GLDrawState : public ::testing::Test
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    kit = std::make_unique<DrawKit>();
    // A fatal failure in SetUp keeps the test body from running, so the bodies use the kit without
    // checking it.
    ASSERT_TRUE(kit->ready());
  }
  std::unique_ptr<DrawKit> kit;
};

// One operation serves both colour and alpha, while the factors are given apart. The write mask
// keeps its default, so mask and blend equation are tested separately.
be::BlendSetup blendOf(be::BlendFactor source, be::BlendFactor destination, be::BlendOperation operation,
                       be::BlendFactor sourceAlpha, be::BlendFactor destinationAlpha)
{
  be::BlendSetup blend;
  blend.blendingOn = true;
  blend.sourceColour = source;
  blend.destinationColour = destination;
  blend.colourOperation = operation;
  blend.alphaOperation = operation;
  blend.sourceAlpha = sourceAlpha;
  blend.destinationAlpha = destinationAlpha;
  return blend;
}

TEST_F(GLDrawState, BlendFactorsEquationsAndWriteMasks)
{
  using F = be::BlendFactor;
  using O = be::BlendOperation;
  be::BlendSetup off;
  be::BlendSetup redOnly;
  redOnly.writeMask = be::ColourWriteMask::Red;
  be::BlendSetup alphaOnly;
  alphaOnly.writeMask = be::ColourWriteMask::Alpha;
  be::BlendSetup redAndAlpha;
  redAndAlpha.writeMask = be::ColourWriteMask::Red | be::ColourWriteMask::Alpha;
  // The source is (1, 0, 0, 0.5) and the destination is the clear colour (0, 0, 1, 1). Source
  // alpha over gives 0.5 red + 0.5 blue, about {128, 0, 128}, and its alpha factors One and Zero
  // keep 0.5. Additive alpha is 1.5 and clamps to 255. Subtract gives 0.5 - 1 for alpha, which
  // clamps to 0; the reverse gives 1 - 0.5, so 128. Multiply has no channel where both colours are
  // non-zero, so it ends black.
  const struct
  {
    const char* name;
    be::BlendSetup blend;
    // Red, green, blue and alpha as bytes. A channel that the write mask shuts out keeps the clear
    // colour's value, as blue 255 does under the red mask.
    std::vector<int> expected;
  } cases[] = {
      {"blending off", off, {255, 0, 0, 128}},
      {"source alpha over",
       blendOf(F::SourceAlpha, F::OneMinusSourceAlpha, O::Add, F::One, F::Zero),
       {128, 0, 128, 128}},
      {"additive", blendOf(F::One, F::One, O::Add, F::One, F::One), {255, 0, 255, 255}},
      {"subtract", blendOf(F::One, F::One, O::Subtract, F::One, F::One), {255, 0, 0, 0}},
      {"reverse subtract", blendOf(F::One, F::One, O::ReverseSubtract, F::One, F::One), {0, 0, 255, 128}},
      {"multiply",
       blendOf(F::DestinationColour, F::Zero, O::Add, F::DestinationAlpha, F::Zero),
       {0, 0, 0, 128}},
      {"red channel only", redOnly, {255, 0, 255, 255}},
      {"alpha channel only", alphaOnly, {0, 0, 255, 128}},
      {"red and alpha", redAndAlpha, {255, 0, 255, 128}},
  };
  for (const auto& c : cases)
  {
    kit->openFrame();
    DrawState state;
    state.blend = c.blend;
    kit->draw(kit->pass(false, false, {0, 0, 1, 1}), state, whole, 0.5f, {1, 0, 0, 0.5f});
    const testsupport::Frame frame = kit->closeFrame();
    EXPECT_TRUE(frame.pixelIs(32, 32, c.expected)) << c.name;
  }
}

TEST_F(GLDrawState, DepthCompareAndWrite)
{
  using R = be::CompareRule;
  // The first draw is green at depth 0.5 over the whole frame, the second red over the centre at
  // secondDepth. A rule compares the new depth with the stored one: 0.3 < 0.5 passes Less and 0.7
  // does not. When the first draw writes no depth, 0.7 meets the cleared depth instead and passes.
  const struct
  {
    const char* name;
    bool firstWrites;
    bool secondTests;
    R rule;
    float secondDepth;
    bool secondVisible;
  } cases[] = {
      {"nearer passes less", true, true, R::Less, 0.3f, true},
      {"farther fails less", true, true, R::Less, 0.7f, false},
      {"farther passes greater", true, true, R::Greater, 0.7f, true},
      {"equal passes less-equal", true, true, R::LessEqual, 0.5f, true},
      {"never draws", true, true, R::Never, 0.1f, false},
      {"always draws", true, true, R::Always, 0.9f, true},
      {"no depth written, far draw passes", false, true, R::Less, 0.7f, true},
      // A draw without depth test after one with it must not inherit the earlier test.
      {"test off after test on", true, false, R::Less, 0.9f, true},
  };
  for (const auto& c : cases)
  {
    kit->openFrame();
    // The two flags ask for depth and stencil in that order. Both draws use this one setup, so the
    // second meets the depth the first left behind.
    const be::PassSetup pass = kit->pass(true, false);
    DrawState first;
    first.depthStencil.depthTest = true;
    first.depthStencil.depthWrite = c.firstWrites;
    first.depthStencil.depthCompare = R::Less;
    kit->draw(pass, first, whole, 0.5f, {0, 1, 0, 1});
    DrawState second;
    second.depthStencil.depthTest = c.secondTests;
    // The rule is set even where the test is off. In that case 0.9 would fail Less against the
    // stored 0.5, so a red centre proves that the test really is off.
    second.depthStencil.depthCompare = c.rule;
    kit->draw(pass, second, centre, c.secondDepth, {1, 0, 0, 1});
    const testsupport::Frame frame = kit->closeFrame();
    EXPECT_TRUE(frame.pixelIs(
        32, 32, c.secondVisible ? std::vector<int>{255, 0, 0, 255} : std::vector<int>{0, 255, 0, 255}))
        << c.name;
    // The second draw never reaches this corner, so green here shows that the first draw passed
    // against the cleared depth, whatever became of the centre.
    EXPECT_TRUE(frame.pixelIs(2, 2, {0, 255, 0, 255})) << c.name;
  }
}

TEST_F(GLDrawState, StencilActionsAndComparisons)
{
  using A = be::StencilAction;
  using R = be::CompareRule;
  // Stencil values start at 0 and the marking draws touch the centre alone. Replace stores 1
  // there, so Equal 1 passes in the centre and NotEqual 1 on the border. Two increments give 2, a
  // decrement from 0 wraps to 255, and inverting 0 sets all eight bits, 255. Zero leaves both
  // areas at 0, so both turn red. Keep ignores reference 7, and Greater then compares 0 with 0 and
  // fails everywhere.
  const struct
  {
    const char* name;
    A pass;
    int marks; // how often the centre is marked
    std::uint32_t markReference;
    R test;
    std::uint32_t testReference;
    bool centreRed;
    bool borderRed;
  } cases[] = {
      {"replace then equal", A::Replace, 1, 1, R::Equal, 1, true, false},
      {"replace then not equal", A::Replace, 1, 1, R::NotEqual, 1, false, true},
      {"increment twice then equal 2", A::IncrementWrap, 2, 0, R::Equal, 2, true, false},
      {"decrement wraps to 255", A::DecrementWrap, 1, 0, R::Equal, 255, true, false},
      {"invert gives 255", A::Invert, 1, 0, R::Equal, 255, true, false},
      {"zero keeps 0 everywhere", A::Zero, 1, 0, R::Equal, 0, true, true},
      {"keep leaves 0, greater fails", A::Keep, 1, 7, R::Greater, 0, false, false},
  };
  for (const auto& c : cases)
  {
    kit->openFrame();
    const be::PassSetup pass = kit->pass(false, true);
    DrawState mark;
    // Marking must leave the colours alone, or its green would show where the later test fails and
    // black is expected.
    mark.blend.writeMask = be::ColourWriteMask::None;
    mark.depthStencil.stencilTest = true;
    // Always lets each marking fragment through, so c.pass is the action that runs. The 0xFF masks
    // keep all eight bits in play, which the cases that expect 255 need.
    mark.depthStencil.frontFace = {A::Keep, A::Keep, c.pass, R::Always, 0xFF, 0xFF};
    // Both faces get the same settings, so the result does not depend on the winding of the kit's
    // quad.
    mark.depthStencil.backFace = mark.depthStencil.frontFace;
    mark.stencilReference = c.markReference;
    // The repeats use one pass setup and so stay in one pass. Were the pass reopened between them,
    // the stencil would be cleared and the second increment would give 1 instead of 2.
    for (int i = 0; i < c.marks; ++i)
      kit->draw(pass, mark, centre, 0.5f, {0, 1, 0, 1});
    DrawState test;
    test.depthStencil.stencilTest = true;
    // This draw reads the stencil and leaves it unchanged: its actions are Keep and its last mask
    // is 0.
    test.depthStencil.frontFace = {A::Keep, A::Keep, A::Keep, c.test, 0xFF, 0};
    test.depthStencil.backFace = test.depthStencil.frontFace;
    test.stencilReference = c.testReference;
    kit->draw(pass, test, whole, 0.5f, {1, 0, 0, 1});
    const testsupport::Frame frame = kit->closeFrame();
    const std::vector<int> red = {255, 0, 0, 255};
    const std::vector<int> black = {0, 0, 0, 255};
    EXPECT_TRUE(frame.pixelIs(32, 32, c.centreRed ? red : black)) << c.name;
    EXPECT_TRUE(frame.pixelIs(3, 60, c.borderRed ? red : black)) << c.name;
  }
}

TEST_F(GLDrawState, ScissorRectanglesCountFromTheBottomLeftAndClampToTheTarget)
{
  // Scissor y counts up from the bottom and frame rows count down from the top, so row r of the
  // frame is scissor row 63 - r. The lower-left quarter covers frame rows 32 to 63, which puts
  // (31, 32) in its corner. The upper band starts at 48 and its height of 100 is cut to 16, giving
  // frame rows 0 to 15 and columns 8 to 23. The last rectangle ends at x = -30, so clamping leaves
  // it empty, and an empty rectangle must draw nothing rather than everything.
  const struct
  {
    const char* name;
    bool enabled;
    std::array<float, 4> rect; // x, y, width, height from the bottom left
    std::vector<std::pair<int, int>> red;
    std::vector<std::pair<int, int>> clear; // top-row-first pixel coordinates
  } cases[] = {
      {"disabled covers the target", false, {0, 0, 0, 0}, {{0, 0}, {63, 63}}, {}},
      {"lower-left quarter", true, {0, 0, 32, 32}, {{5, 40}, {31, 32}}, {{5, 20}, {40, 40}}},
      {"upper band", true, {8, 48, 16, 100}, {{10, 2}, {23, 15}}, {{10, 20}, {30, 5}}},
      {"entirely left of the target", true, {-50, 0, 20, 64}, {}, {{0, 0}, {32, 32}}},
  };
  for (const auto& c : cases)
  {
    kit->openFrame();
    DrawState state;
    // The disabled case carries a rectangle of zero size, so a frame that is red from corner to
    // corner proves the rectangle is ignored.
    state.scissor = c.enabled;
    state.scissorRect = c.rect;
    kit->draw(kit->pass(), state, whole, 0.5f, {1, 0, 0, 1});
    const testsupport::Frame frame = kit->closeFrame();
    for (const auto& p : c.red)
      EXPECT_TRUE(frame.pixelIs(p.first, p.second, {255, 0, 0, 255})) << c.name;
    for (const auto& p : c.clear)
      EXPECT_TRUE(frame.pixelIs(p.first, p.second, {0, 0, 0, 255})) << c.name;
  }
}

TEST_F(GLDrawState, ViewportsCountFromTheBottomLeft)
{
  // The same flip of rows applies here. The offset band takes rows 10 to 29 from the bottom, which
  // are frame rows 34 to 53: row 40 is inside, and row 60 lies below it.
  const struct
  {
    const char* name;
    std::array<std::int32_t, 4> viewport;
    std::pair<int, int> inside;
    std::pair<int, int> outside;
  } cases[] = {
      {"lower left", {0, 0, 32, 32}, {10, 50}, {10, 10}},
      {"upper right", {32, 32, 32, 32}, {50, 10}, {50, 50}},
      {"offset band", {0, 10, 64, 20}, {30, 40}, {30, 60}},
  };
  for (const auto& c : cases)
  {
    kit->openFrame();
    DrawState state;
    state.viewport = c.viewport;
    // The quad fills clip space, so the area it paints is exactly the viewport.
    kit->draw(kit->pass(), state, whole, 0.5f, {0, 0, 1, 1});
    const testsupport::Frame frame = kit->closeFrame();
    EXPECT_TRUE(frame.pixelIs(c.inside.first, c.inside.second, {0, 0, 255, 255})) << c.name;
    EXPECT_TRUE(frame.pixelIs(c.outside.first, c.outside.second, {0, 0, 0, 255})) << c.name;
  }
}

TEST_F(GLDrawState, EqualPassSetupsShareOnePassAndAChangedClearOpensAnother)
{
  // The count of opened passes is read through the concrete class, hence the cast.
  auto& commandBuffer = static_cast<be::CommandBufferMTL&>(*kit->commandBuffer);
  kit->openFrame();
  // Later counts are compared with this one, so the test does not depend on passes opened earlier.
  const std::uint64_t before = commandBuffer.readOpenedPassCount();
  DrawState state;
  // The two calls build separate setups with equal contents, so sharing a pass has to rest on
  // comparing values. Each draw fills one half of the frame.
  kit->draw(kit->pass(false, false, {0, 0, 0, 1}), state, {-1, -1, 0, 1}, 0.5f, {1, 0, 0, 1});
  kit->draw(kit->pass(false, false, {0, 0, 0, 1}), state, {0, -1, 1, 1}, 0.5f, {0, 1, 0, 1});
  EXPECT_EQ(commandBuffer.readOpenedPassCount(), before + 1);
  kit->draw(kit->pass(false, false, {0, 0, 1, 1}), state, {-1, -1, 0, 1}, 0.5f, {1, 1, 1, 1});
  EXPECT_EQ(commandBuffer.readOpenedPassCount(), before + 2);
  const testsupport::Frame frame = kit->closeFrame();
  // The reopened pass cleared to blue and drew white on the left: the green right half is gone.
  EXPECT_TRUE(frame.pixelIs(10, 32, {255, 255, 255, 255}));
  // Blue rather than green on the right proves that the new clear was carried out and not just
  // counted.
  EXPECT_TRUE(frame.pixelIs(50, 32, {0, 0, 255, 255}));
}

// Draws from the kit's vertex buffer (384 vertices of 12 bytes), its first six vertices a red quad
// over the frame, with the draw call the test gives; returns the frame.
testsupport::Frame drawRedWith(DrawKit& kit, const std::function<void(be::CommandBuffer&)>& drawCall)
{
  // Two triangles at depth 0.5, three floats to a vertex: 18 floats are 72 bytes, or six vertices
  // of 12 bytes.
  const float quad[18] = {-1, -1, 0.5f, 1, -1, 0.5f, 1, 1, 0.5f, -1, -1, 0.5f, 1, 1, 0.5f, -1, 1, 0.5f};
  kit.vertices->replaceRange(quad, 0, sizeof quad);
  const float red[4] = {1, 0, 0, 1};
  kit.state->storeUniformValue(kit.state->locateUniform("u_color"), red, sizeof red);
  kit.openFrame();
  const be::PassSetup pass = kit.pass();
  kit.commandBuffer->openRenderPass(pass);
  kit.commandBuffer->assignViewport(0, 0, 64, 64);
  kit.commandBuffer->assignScissorRect(false, 0, 0, 0, 0);
  be::PipelineSetup pipelineSetup;
  pipelineSetup.programState = kit.state;
  // The pipeline is prepared for the same pass setup that was opened above, so the two must be
  // changed together.
  kit.pipeline->prepareFor(pipelineSetup, pass);
  kit.commandBuffer->assignDepthStencilState(nullptr);
  kit.commandBuffer->assignRenderPipeline(kit.pipeline);
  kit.commandBuffer->assignVertexBuffer(kit.vertices);
  kit.commandBuffer->assignProgramState(kit.state);
  // Everything but an index buffer is bound by now, so an indexed draw has to assign its own
  // inside the callback.
  drawCall(*kit.commandBuffer);
  kit.commandBuffer->closeRenderPass();
  return kit.closeFrame();
}

TEST_F(GLDrawState, DrawsReadingPastTheirBuffersAreRefusedWithALine)
{
  // Room for exactly six indices in both buffers: 6 * 2 = 12 bytes and 6 * 4 = 24 bytes.
  be::Buffer* indices16 = kit->scoped->makeBuffer(12, be::BufferRole::Index, be::BufferUpdate::Static);
  be::Buffer* indices32 = kit->scoped->makeBuffer(24, be::BufferRole::Index, be::BufferUpdate::Static);
  // The buffer holds vertices 0 to 383. A draw from 378 ends at 384 and fits; from 379 it ends at
  // 385. The far first vertex needs 64-bit arithmetic: cut to 32 bits it is 0xFFFFFFFF, and adding
  // 6 wraps to 5, which would look valid. Byte offset 4 plus six 16-bit indices ends at 16, past
  // the 12 bytes there are. Index 0xFFFFFFFF wraps to 0 if one is added in 32 bits.
  const struct
  {
    const char* name;
    std::vector<std::uint16_t> shortIndices; // empty: a vertex draw, or 32-bit indices
    std::vector<std::uint32_t> longIndices;
    std::uint64_t first, count; // vertices, or indices and their byte offset
    bool drawn;
  } cases[] = {
      {"six vertices", {}, {}, 0, 6, true},
      {"the last six vertices", {}, {}, 378, 6, true},
      {"one vertex past the end", {}, {}, 379, 6, false},
      {"a count past the end", {}, {}, 0, 385, false},
      {"a first vertex far past the end", {}, {}, 0xFFFFFFFFFFull, 6, false},
      {"16-bit indices within", {0, 1, 2, 3, 4, 5}, {}, 0, 6, true},
      {"a 16-bit index of a vertex past the end", {0, 1, 2, 3, 4, 384}, {}, 0, 6, false},
      {"indices past the index buffer", {0, 1, 2, 3, 4, 5}, {}, 4, 6, false},
      {"32-bit indices within", {}, {0, 1, 2, 3, 4, 383}, 0, 6, true},
      {"a 32-bit index far past the end", {}, {0, 1, 2, 3, 4, 0xFFFFFFFFu}, 0, 6, false},
  };
  for (const auto& c : cases)
  {
    const bool indexed = !c.shortIndices.empty() || !c.longIndices.empty();
    if (!c.shortIndices.empty())
      indices16->replaceData(c.shortIndices.data(), c.shortIndices.size() * 2);
    if (!c.longIndices.empty())
      indices32->replaceData(c.longIndices.data(), c.longIndices.size() * 4);
    // Capture starts after the index buffers are filled, so the text searched below comes from the
    // draw and its frame.
    testing::internal::CaptureStdout();
    const testsupport::Frame frame = drawRedWith(
        *kit,
        [&](be::CommandBuffer& commands)
        {
          if (!indexed)
          {
            commands.drawVertices(be::PrimitiveKind::Triangle, c.first, c.count);
            return;
          }
          const bool wide = !c.longIndices.empty();
          commands.assignIndexBuffer(wide ? indices32 : indices16);
          // The count comes before the byte offset here, while drawVertices takes the first vertex
          // before the count.
          commands.drawIndexed(be::PrimitiveKind::Triangle, wide ? be::IndexWidth::U32 : be::IndexWidth::U16,
                               c.count, c.first);
        });
    const std::string output = testing::internal::GetCapturedStdout();
    // Checks both directions: a refused draw must log the word, and a valid draw must not.
    EXPECT_EQ(output.find("refused") != std::string::npos, !c.drawn) << c.name << ": " << output;
    // Draws from vertex 378 are left out because the red quad fills the first six vertices alone.
    // With index 383 the pixel is still red, as (32, 32) lies in the lower-right triangle made by
    // vertices 0, 1 and 2.
    if (c.drawn && c.first == 0)
    {
      EXPECT_TRUE(frame.pixelIs(32, 32, {255, 0, 0, 255})) << c.name;
    }
    if (!c.drawn)
    {
      EXPECT_TRUE(frame.pixelIs(32, 32, {0, 0, 0, 255})) << c.name << ": nothing is drawn";
    }
  }
  indices16->dropReference();
  indices32->dropReference();
}

TEST_F(GLDrawState, OpeningAFrameThatIsOpenKeepsItAndNeverWaits)
{
  // Three frames may be in flight; opening the open frame again must not count as another.
  testing::internal::CaptureStdout();
  // The first call opens the frame and the other three repeat it. If repeats counted, the fourth
  // would go over the limit of three and wait, so the test would hang rather than fail.
  for (int i = 0; i < 4; ++i)
    kit->openFrame();
  const std::string output = testing::internal::GetCapturedStdout();
  EXPECT_NE(output.find("a frame is opened while one is open"), std::string::npos);
  kit->draw(kit->pass(), DrawState{}, whole, 0.5f, {0, 1, 0, 1});
  testsupport::Frame frame = kit->closeFrame();
  EXPECT_TRUE(frame.pixelIs(32, 32, {0, 255, 0, 255}));
  // And the frames after it open and close as ever.
  for (int i = 0; i < 5; ++i)
  {
    // Five rounds are more than the three frames that may be in flight, so a place not given back
    // by the repeated opening would stall the loop.
    kit->openFrame();
    kit->draw(kit->pass(), DrawState{}, whole, 0.5f, {0, 0, 1, 1});
    frame = kit->closeFrame();
  }
  EXPECT_TRUE(frame.pixelIs(32, 32, {0, 0, 255, 255}));
}

} // namespace
