// The frame statistics overlay: the frame rate reported every 30 or 31 frames at 60 frames a
// second, the batch and vertex lines re-texted only when their counts change, the lines rebuilt
// with their current texts after a content-scale change, and the glyph texture made from the image
// the program holds; and, on the headless GL device, the three lines drawn in the lower left.
#include "engine/device/image/Image.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/StatisticsGlyphs.h"
#include "engine/text/LabelAtlas.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using engine::Director;

class DirectorStatistics : public testsupport::DirectorFixture
{
};

TEST_F(DirectorStatistics, TheFrameRateLineChangesEveryThirtyOrThirtyOneFrames)
{
  director->setDisplayStats(true);
  std::vector<int> changes;
  std::uint32_t revision = director->readStatisticsRevision(Director::FpsLine);
  for (int frame = 0; frame < 400; ++frame)
  {
    director->runFrameWithStep(1.0f / 60.0f);
    if (director->readStatisticsRevision(Director::FpsLine) != revision)
    {
      revision = director->readStatisticsRevision(Director::FpsLine);
      changes.push_back(frame);
    }
  }
  ASSERT_GE(changes.size(), 10u);
  // The first change comes with the glyphs; the reports follow once more than half a second passed.
  for (std::size_t i = 2; i < changes.size(); ++i)
  {
    const int gap = changes[i] - changes[i - 1];
    EXPECT_TRUE(gap == 30 || gap == 31) << "gap " << gap << " before change " << i;
  }
  // Settled: sixty frames a second at a sixtieth of a second each.
  EXPECT_EQ(director->readStatisticsText(Director::FpsLine), "60.0 / 0.017");
  EXPECT_NEAR(director->readSecondsPerFrame(), 1.0f / 60.0f, 1e-5f);

  // Off: no counting and no new texts.
  director->setDisplayStats(false);
  for (int frame = 0; frame < 40; ++frame)
    director->runFrameWithStep(1.0f / 60.0f);
  EXPECT_EQ(director->readStatisticsRevision(Director::FpsLine), revision);
}

TEST_F(DirectorStatistics, BatchAndVertexLinesChangeOnlyWithTheirCounts)
{
  director->setDisplayStats(true);
  engine::Renderer* renderer = director->readRenderer();
  ASSERT_NE(renderer, nullptr);
  struct Step
  {
    std::uint32_t batches, vertices;
    bool batchesRetexted, verticesRetexted;
    const char* batchesText;
    const char* verticesText;
  };
  // The first step's counts differ from whatever an earlier overlay showed.
  const Step steps[] = {
      {7, 300, true, true, "GL calls:     7", "GL verts:   300"},
      {7, 300, false, false, "GL calls:     7", "GL verts:   300"},
      {7, 1234567, false, true, "GL calls:     7", "GL verts:1234567"},
      {12, 1234567, true, false, "GL calls:    12", "GL verts:1234567"},
      {12, 1234567, false, false, "GL calls:    12", "GL verts:1234567"},
  };
  renderer->drawnBatches = 424242;
  renderer->drawnVertices = 424242;
  director->drawStatistics();
  for (const Step& step : steps)
  {
    const std::uint32_t batchesBefore = director->readStatisticsRevision(Director::BatchesLine);
    const std::uint32_t verticesBefore = director->readStatisticsRevision(Director::VerticesLine);
    renderer->drawnBatches = step.batches;
    renderer->drawnVertices = step.vertices;
    director->drawStatistics();
    EXPECT_EQ(director->readStatisticsRevision(Director::BatchesLine) != batchesBefore, step.batchesRetexted)
        << step.batches;
    EXPECT_EQ(director->readStatisticsRevision(Director::VerticesLine) != verticesBefore,
              step.verticesRetexted)
        << step.vertices;
    EXPECT_EQ(director->readStatisticsText(Director::BatchesLine), step.batchesText);
    EXPECT_EQ(director->readStatisticsText(Director::VerticesLine), step.verticesText);
  }
}

TEST_F(DirectorStatistics, AContentScaleChangeRebuildsTheLinesWithTheirCurrentTexts)
{
  attachView(480, 320);
  director->setDisplayStats(true);
  engine::Renderer* renderer = director->readRenderer();
  renderer->drawnBatches = 31;
  renderer->drawnVertices = 3131;
  director->drawStatistics();
  ASSERT_NE(director->readStatisticsGlyphs(), nullptr);
  const std::string batches = director->readStatisticsText(Director::BatchesLine);
  EXPECT_EQ(director->readStatisticsText(Director::FpsLine), "00.0");
  EXPECT_EQ(director->readStatisticsPosition(Director::BatchesLine).y,
            director->readVisibleOrigin().y + 22.0f);
  EXPECT_EQ(director->readStatisticsPosition(Director::VerticesLine).y,
            director->readVisibleOrigin().y + 44.0f);

  director->assignContentScale(3.0f);
  director->drawStatistics();
  EXPECT_EQ(director->readStatisticsText(Director::BatchesLine), batches);
  EXPECT_EQ(director->readStatisticsText(Director::VerticesLine), "GL verts:  3131");
  // int(22 / 3) points between the lines.
  EXPECT_EQ(director->readStatisticsPosition(Director::BatchesLine).y,
            director->readVisibleOrigin().y + 7.0f);
  EXPECT_EQ(director->readStatisticsPosition(Director::FpsLine).x, director->readVisibleOrigin().x);
  // The rebuilt labels show those texts at those places, one glyph texel a pixel.
  for (std::int32_t line : {Director::FpsLine, Director::BatchesLine, Director::VerticesLine})
  {
    SCOPED_TRACE(line);
    engine::LabelAtlas* label = director->readStatisticsLabel(line);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->readText(), director->readStatisticsText(line));
    EXPECT_EQ(label->readPosition().y, director->readStatisticsPosition(line).y);
    EXPECT_FLOAT_EQ(label->readScaleX(), 1.0f / 3.0f);
    EXPECT_EQ(label->readTextureAtlas()->atlasTexture(), director->readStatisticsGlyphs());
  }
}

TEST_F(DirectorStatistics, TheGlyphTextureIsMadeFromTheProgramsImage)
{
  const engine::backend::PixelFormat before = engine::Texture2D::defaultPixelFormat();
  director->setDisplayStats(true);
  director->runFrameWithStep(1.0f / 60.0f);
  engine::Texture2D* glyphs = director->readStatisticsGlyphs();
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(director->readTextureCache()->findTexture("/engine_fps_images"), glyphs);
  // Cells of 12 x 32 from '.' to 'z'; kept in the compact 16-bit format (RGBA4444, which the Metal
  // backend names ABGR4), and the default restored.
  EXPECT_EQ(glyphs->pixelWidth(), 12 * ('z' - '.' + 1));
  EXPECT_EQ(glyphs->pixelHeight(), 32);
  EXPECT_EQ(glyphs->readPixelFormat(), engine::backend::PixelFormat::ABGR4);
  EXPECT_EQ(engine::Texture2D::defaultPixelFormat(), before);
}

// The overlay drawn by the GL device on the software rasteriser: a window of 200 x 80 pixels whose
// projection maps window pixels (origin bottom left), the visible origin at (0, 0).
class DirectorStatisticsGL : public testsupport::DirectorFixture
{
protected:
  static constexpr int kWidth = 200;
  static constexpr int kHeight = 80;

  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    DirectorFixture::SetUp();
    gl = std::make_unique<testsupport::ScopedGLDevice>(kWidth, kHeight);
    renderer = director->readRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, kWidth, kHeight);
    engine::Matrix4F projection;
    engine::Matrix4F::buildOrthoProjection(0, kWidth, 0, kHeight, -1024, 1024, projection);
    director->replaceTopMatrix(Director::Projection, projection);
  }

  // One frame holding only the overlay's step, over black, with the given counts to show.
  testsupport::Frame drawOverlayFrame(std::uint32_t batches, std::uint32_t vertices)
  {
    testsupport::Frame frame;
    engine::CaptureScreenCallbackCommand capture;
    testsupport::captureInto(capture, frame, 1000);
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    renderer->drawnBatches = batches;
    renderer->drawnVertices = vertices;
    director->drawStatistics();
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    return frame;
  }

  std::unique_ptr<testsupport::ScopedGLDevice> gl;
  engine::Renderer* renderer = nullptr;
};

TEST_F(DirectorStatisticsGL, TheThreeLinesAreDrawnInTheLowerLeft)
{
  director->setDisplayStats(true);
  drawOverlayFrame(424242, 424242);
  const testsupport::Frame frame = drawOverlayFrame(7, 1234);
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);
  testsupport::writePicture("director_statistics_overlay", frame.pixels, frame.width, frame.height);
  ASSERT_EQ(director->readStatisticsText(Director::BatchesLine), "GL calls:     7");
  ASSERT_EQ(director->readStatisticsText(Director::VerticesLine), "GL verts:  1234");

  // Where the glyph image has ink, each line's text should light the window, and nowhere else:
  // line L's character i takes cell (text[i] - '.') at x = 12 i, y = 22 L (window pixels, y up).
  // The glyph cells hold their ink in rows 6 to 26 of 32, so the lines' ink does not overlap.
  engine::Image* glyphs = new engine::Image();
  ASSERT_TRUE(glyphs->loadFromMemory(engine::kStatisticsGlyphPng,
                                     static_cast<std::int64_t>(engine::kStatisticsGlyphPngLength)));
  const int glyphWidth = glyphs->readWidth();
  const unsigned char* texels = glyphs->readData();
  std::vector<bool> ink(std::size_t(kWidth) * kHeight, false);
  std::vector<int> inkPerLine(3, 0);
  for (std::int32_t line : {Director::FpsLine, Director::BatchesLine, Director::VerticesLine})
  {
    const std::string& text = director->readStatisticsText(line);
    const int bottom = 22 * line;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
      // The padding spaces lie before the first cell: they show nothing.
      const int cell = static_cast<unsigned char>(text[i]) - engine::kStatisticsFirstGlyph;
      if (cell < 0)
        continue;
      for (int row = 0; row < engine::kStatisticsGlyphHeight; ++row)
        for (int column = 0; column < engine::kStatisticsGlyphWidth; ++column)
        {
          const int u = cell * engine::kStatisticsGlyphWidth + column;
          if (texels[(std::size_t(row) * static_cast<std::size_t>(glyphWidth) + static_cast<std::size_t>(u)) *
                         4 +
                     3] < 128)
            continue;
          const int x = static_cast<int>(i) * engine::kStatisticsGlyphWidth + column;
          const int y = bottom + engine::kStatisticsGlyphHeight - 1 - row;
          if (x < kWidth && y < kHeight)
          {
            ink[std::size_t(y) * kWidth + static_cast<std::size_t>(x)] = true;
            ++inkPerLine[static_cast<std::size_t>(line)];
          }
        }
    }
  }
  glyphs->dropReference();
  for (int count : inkPerLine)
    EXPECT_GT(count, 100) << "every line has glyphs with ink";

  int litWhereInk = 0;
  int wrong = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x)
    {
      const unsigned char* pixel = frame.at(x, kHeight - 1 - y);
      const bool lit = pixel[0] > 127 && pixel[1] > 127 && pixel[2] > 127;
      const bool expected = ink[std::size_t(y) * kWidth + static_cast<std::size_t>(x)];
      if (lit && expected)
        ++litWhereInk;
      if (lit != expected && ++wrong <= 5)
        ADD_FAILURE() << "window pixel (" << x << ", " << y << ") is " << (lit ? "lit" : "dark");
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(litWhereInk, inkPerLine[0] + inkPerLine[1] + inkPerLine[2]);

  // Turned off, the overlay draws nothing.
  director->setDisplayStats(false);
  const testsupport::Frame off = drawOverlayFrame(7, 1234);
  ASSERT_EQ(off.width, kWidth);
  int litWhenOff = 0;
  for (std::size_t i = 0; i < off.pixels.size(); i += 4)
    litWhenOff += off.pixels[i] > 127 ? 1 : 0;
  EXPECT_EQ(litWhenOff, 0);
}

} // namespace
