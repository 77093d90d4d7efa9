// The Director's frame statistics overlay: the frame rate reported about twice a second, and the
// draw batches and vertices of the scene re-texted only when they change, drawn as three
// character-map labels in the lower left corner of the visible area.
#include "engine/device/image/Image.h"
#include "engine/foundation/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/StatisticsGlyphs.h"
#include "engine/text/LabelAtlas.h"

#include <cstdio>
#include <new>

namespace engine
{

namespace directorstatistics
{

// What the batch and vertex lines show now, and the previous smoothed frame time: one for the
// program, not per Director.
std::uint32_t shownBatches = 0;
std::uint32_t shownVertices = 0;
float smoothedFrameTime = 0.0f;

const char* const kGlyphTextureKey = "/engine_fps_images";

// Guards the public readers, which take a plain integer: a line outside 0 to 2 gives an empty
// text, 0, null or (0, 0) instead of indexing past the arrays.
bool isLine(std::int32_t line)
{
  return line >= Director::FpsLine && line <= Director::VerticesLine;
}

} // namespace directorstatistics

const std::string& Director::readStatisticsText(std::int32_t line) const
{
  // Static because the function returns a reference, which has to outlive the call.
  static const std::string none;
  return directorstatistics::isLine(line) ? statisticsTexts[static_cast<std::size_t>(line)] : none;
}

std::uint32_t Director::readStatisticsRevision(std::int32_t line) const
{
  return directorstatistics::isLine(line) ? statisticsRevisions[static_cast<std::size_t>(line)] : 0;
}

LabelAtlas* Director::readStatisticsLabel(std::int32_t line) const
{
  return directorstatistics::isLine(line) ? statisticsLabels[static_cast<std::size_t>(line)] : nullptr;
}

Vector2F Director::readStatisticsPosition(std::int32_t line) const
{
  return directorstatistics::isLine(line) ? statisticsPositions[static_cast<std::size_t>(line)] : Vector2F();
}

// Does not check the line, so callers pass only the enum's values. The text is kept even while no
// label exists, and the revision rises on each call, even for an equal text.
void Director::assignStatisticsText(std::int32_t line, const std::string& text)
{
  const auto index = static_cast<std::size_t>(line);
  statisticsTexts[index] = text;
  ++statisticsRevisions[index];
  if (LabelAtlas* label = statisticsLabels[index])
    label->assignText(text);
}

// Gives back the references taken in makeStatisticsLabels. Nulling the pointers makes a second
// call harmless and lets drawStatistics see that there is nothing to draw.
void Director::dropStatisticsLabels()
{
  for (LabelAtlas*& label : statisticsLabels)
  {
    if (label != nullptr)
      label->dropReference();
    label = nullptr;
  }
  if (statisticsGlyphs != nullptr)
  {
    statisticsGlyphs->dropReference();
    statisticsGlyphs = nullptr;
  }
}

void Director::makeStatisticsLabels()
{
  std::array<std::string, 3> texts = {"00.0", "000", "00000"};
  // Either pointer being set means a rebuild: the current texts replace the placeholders above,
  // and the old labels and cached texture go first.
  if (statisticsGlyphs != nullptr || statisticsLabels[FpsLine] != nullptr)
  {
    texts = statisticsTexts;
    dropStatisticsLabels();
    if (textureCache != nullptr)
      textureCache->dropTextureForKey(directorstatistics::kGlyphTextureKey);
    if (FileUtils* files = FileUtils::shared())
      files->clearPathCaches();
  }
  // The default pixel format is shared by all textures, so it is changed only for the glyphs, and
  // each way out below puts the remembered one back.
  const backend::PixelFormat remembered = Texture2D::defaultPixelFormat();
  Texture2D::chooseDefaultPixelFormat(backend::PixelFormat::RGBA4444);
  Image* image = new (std::nothrow) Image();
  const bool decoded =
      image != nullptr &&
      image->loadFromMemory(kStatisticsGlyphPng, static_cast<std::int64_t>(kStatisticsGlyphPngLength));
  if (!decoded)
  {
    if (image != nullptr)
      image->dropReference();
    Texture2D::chooseDefaultPixelFormat(remembered);
    printLog("Director: the statistics glyph image does not decode; the overlay stays empty");
    return;
  }
  Texture2D* texture = textureCache != nullptr
                           ? textureCache->textureFromImage(image, directorstatistics::kGlyphTextureKey)
                           : nullptr;
  image->dropReference();
  if (texture == nullptr)
  {
    Texture2D::chooseDefaultPixelFormat(remembered);
    return;
  }
  // The overlay's own reference, separate from the cache's entry; dropStatisticsLabels releases
  // it.
  texture->addReference();
  statisticsGlyphs = texture;
  bool made = true;
  for (std::size_t line = FpsLine; line <= VerticesLine; ++line)
  {
    LabelAtlas* label = LabelAtlas::make();
    made = label != nullptr;
    if (!made)
      break;
    // Referenced and stored before it is prepared, so that a failure part way through leaves it
    // where dropStatisticsLabels finds it.
    label->addReference();
    statisticsLabels[line] = label;
    // The glyph cells are pixels whatever the screen density; the scale brings them back to one
    // texel a pixel.
    label->assignIgnoresContentScale(true);
    made = label->prepareWithText(texts[line], texture, kStatisticsGlyphWidth, kStatisticsGlyphHeight,
                                  kStatisticsFirstGlyph);
    if (!made)
      break;
    label->assignScale(1.0f / contentScale);
  }
  Texture2D::chooseDefaultPixelFormat(remembered);
  if (!made)
  {
    printLog("Director: the statistics labels cannot be made; the overlay stays empty");
    dropStatisticsLabels();
    return;
  }
  // Runs only once all three labels are prepared. On a rebuild this raises the revisions although
  // the texts are unchanged.
  for (std::int32_t line = FpsLine; line <= VerticesLine; ++line)
    assignStatisticsText(line, texts[static_cast<std::size_t>(line)]);
  const Vector2F origin = readVisibleOrigin();
  // The cast cuts the line spacing to whole units: 22 at scale 1, 11 at scale 2, 7 at scale 3
  // (from 7.33). The frame rate sits lowest, the vertices highest.
  const float spacing = static_cast<float>(static_cast<int>(22.0f / contentScale));
  statisticsPositions[VerticesLine] = Vector2F(origin.x, origin.y + 2 * spacing);
  statisticsPositions[BatchesLine] = Vector2F(origin.x, origin.y + spacing);
  statisticsPositions[FpsLine] = origin;
  for (std::size_t line = FpsLine; line <= VerticesLine; ++line)
    statisticsLabels[line]->assignPosition(statisticsPositions[line]);
}

void Director::drawStatistics()
{
  if (statsLabelsStale)
  {
    makeStatisticsLabels();
    // Cleared even when making the labels failed, so a failure is not repeated every frame.
    statsLabelsStale = false;
  }
  // Counted before the early return, so frames passed while the overlay is hidden enter the first
  // rate shown afterwards.
  ++framesSinceReport;
  accumulatedTime += deltaTime;
  if (!displayStats || statisticsLabels[FpsLine] == nullptr)
    return;
  char text[64];
  // At 0.04 s a frame, the 13th frame brings the sum to 0.52 and reports 13 / 0.52 = 25.0. The
  // test also keeps the divisor above zero.
  if (accumulatedTime > 0.5f)
  {
    std::snprintf(text, sizeof text, "%.1f / %.3f", static_cast<double>(framesSinceReport) / accumulatedTime,
                  static_cast<double>(secondsPerFrame));
    assignStatisticsText(FpsLine, text);
    accumulatedTime = 0.0f;
    framesSinceReport = 0;
  }
  // Read before the labels are traversed below; without a renderer both counts are 0.
  const std::uint32_t batches = renderer != nullptr ? renderer->drawnBatches : 0;
  const std::uint32_t vertices = renderer != nullptr ? renderer->drawnVertices : 0;
  if (batches != directorstatistics::shownBatches)
  {
    std::snprintf(text, sizeof text, "GL calls:%6lu", static_cast<unsigned long>(batches));
    assignStatisticsText(BatchesLine, text);
    directorstatistics::shownBatches = batches;
  }
  if (vertices != directorstatistics::shownVertices)
  {
    std::snprintf(text, sizeof text, "GL verts:%6lu", static_cast<unsigned long>(vertices));
    assignStatisticsText(VerticesLine, text);
    directorstatistics::shownVertices = vertices;
  }
  if (renderer == nullptr)
    return;
  // With an identity parent transform, the labels' assigned positions apply as they are.
  const Matrix4F identity;
  for (const std::int32_t line : {VerticesLine, BatchesLine, FpsLine})
    statisticsLabels[static_cast<std::size_t>(line)]->traverse(renderer, identity, 0);
}

// A running average weighing the new frame at a tenth. It starts from 0, not from the member's
// initial 1, so steady frames of 0.02 s give 0.002, then 0.0038, and climb towards 0.02.
void Director::averageSecondsPerFrame()
{
  secondsPerFrame = deltaTime * 0.1f + directorstatistics::smoothedFrameTime * 0.9f;
  directorstatistics::smoothedFrameTime = secondsPerFrame;
}

} // namespace engine
