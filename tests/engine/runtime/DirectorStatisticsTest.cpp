// The frame statistics overlay: the frame rate reported every 30 or 31 frames at 60 frames a
// second, the batch and vertex lines re-texted only when their counts change, the lines rebuilt
// with their current texts after a content-scale change, and the glyph texture made from the image
// the program holds.
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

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

} // namespace
