// The label's line layout: tokens (words or single letters) placed line by line, alignment offsets,
// the fit modes and the quads written into the page atlases.
#include "engine/text/Label.h"

#include "engine/foundation/TextConv.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/Font.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontFNT.h"

#include <algorithm>
#include <cmath>

namespace engine
{

namespace
{

constexpr float layoutSizeEpsilon = 1.1920929e-7f;
constexpr char32_t layoutNewline = 10;
constexpr char32_t layoutBackspace = 8;
constexpr char32_t layoutReturn = 13;
constexpr char32_t layoutNoBreakSpace = 0xA0;

} // namespace

bool Label::lookUpDefinition(char32_t codePoint, LetterDefinition& out) const
{
  if (fontAtlas == nullptr)
    return false;
  // The no-break space takes the room of a space.
  return fontAtlas->readLetterDefinition(codePoint == layoutNoBreakSpace ? U' ' : codePoint, out);
}

float Label::letterScale() const
{
  if (fontKind == FontKind::BitmapFont && bitmapFontSize > 0.0f)
    return bitmapFontScale;
  return std::fabs(bitmapFontSize) < layoutSizeEpsilon ? 0.0f : 1.0f;
}

int Label::countLetters()
{
  letterCount = static_cast<int>(utf32Text.size());
  return letterCount;
}

// A font made at 32 and shown at 16 with content scale 2 gets 16 * 2 / 32 = 1. The scale stays 1
// for other kinds and when the original size is unknown or zero, which also avoids dividing by
// zero. The stored result is what measuring and quad placement use later.
float Label::refreshBitmapFontScale()
{
  float scale = 1.0f;
  if (fontKind == FontKind::BitmapFont && fontAtlas != nullptr)
  {
    auto* font = dynamic_cast<FontFNT*>(fontAtlas->readFont());
    const int original = font != nullptr ? font->readOriginalFontSize() : 0;
    if (original != 0)
      scale = bitmapFontSize * fontdetail::readContentScale() / static_cast<float>(original);
  }
  bitmapFontScale = scale;
  return scale;
}

// ---- Layout ----

bool Label::layOutText()
{
  if (fontAtlas == nullptr || utf32Text.empty())
  {
    // Nothing is shown: no letters are left over from an earlier text either.
    letterCount = 0;
    lineCount = 0;
    lineWidths.clear();
    for (SpriteBatchNode* batch : pageBatches)
      batch->readTextureAtlas()->dropAllQuads();
    refreshLetterSprites();
    assignContentExtent(Extent2F());
    return true;
  }
  // Comes before the page count is read, so that the loop below covers the pages the atlas has
  // once this text's letters are defined.
  fontAtlas->ensureLetterDefinitions(utf32Text);

  const std::int64_t pageCount = static_cast<std::int64_t>(fontAtlas->readPageTextures().size());
  // A batch's position in pageBatches is its page number, which placeQuads relies on when it looks
  // up textureSlot. Batches are therefore only appended, and the loop stops at the first page that
  // cannot be made, leaving no gap.
  for (std::int64_t page = static_cast<std::int64_t>(pageBatches.size()); page < pageCount; ++page)
  {
    Texture2D* texture = fontAtlas->readPageTexture(page);
    if (texture == nullptr)
      break;
    SpriteBatchNode* batch = SpriteBatchNode::makeWithTexture(texture, SpriteBatchNode::defaultCapacity);
    if (batch == nullptr)
      break;
    opacityTintsColourFlag = texture->alphaIsPremultiplied();
    blend = batch->readBlend();
    batch->assignAnchor(Vector2F(0.0f, 1.0f));
    batch->assignPosition(Vector2F(0.0f, 0.0f));
    batch->addReference();
    pageBatches.push_back(batch);
  }
  if (pageBatches.empty() || reusedLetter == nullptr)
    return true;
  if (pageBatches.size() == 1)
    pageBatches[0]->reserveQuads(static_cast<std::int64_t>(utf32Text.size()));
  reusedLetter->assignBatchNode(pageBatches[0]);

  wrapLines();

  // A character map has no smaller sizes: shrinking it would try the same size without end.
  const bool shrinks = fitMode == FitMode::ShrinkFont && fontKind != FontKind::CharMap;
  if (shrinks && shrinkStartSize() > 0.0f && exceedsHeight())
    shrinkToFit(&Label::exceedsHeight);
  // False means a letter overflows the width in ShrinkFont mode. The shrinking then applies a
  // smaller size and refreshes the content itself, so this pass ends without touching the letter
  // sprites.
  if (!placeQuads())
  {
    if (shrinks)
      shrinkToFit(&Label::exceedsWidth);
    return false;
  }
  refreshLetterSprites();
  // The quads have just been written anew, so the label's colour is applied after them.
  refreshColourState();
  return true;
}

bool Label::wrapLinesByWord()
{
  return wrapLines(&Label::measureFirstWord);
}

bool Label::wrapLinesByCharacter()
{
  return wrapLines(&Label::measureFirstCharacter);
}

// Letters are recorded as they are measured. When one crosses the width limit, the line is closed
// and the whole token is placed again on the next line, overwriting its records by index. The pen
// moves in pixels; stored positions and widths are divided by the content scale.
bool Label::wrapLines(TokenMeasurer measurer)
{
  const int n = countLetters();
  const float s = fontdetail::readContentScale();
  const float b = refreshBitmapFontScale();
  const std::u32string& text = utf32Text;
  lineWidths.clear();

  float penX = 0.0f;
  float penY = 0.0f;
  int lineIndex = 0;
  float lineRight = 0.0f;
  float trailingSpace = 0.0f;
  float highestY = 0.0f;
  float lowestY = 0.0f;
  float tokenStartX = 0.0f;
  bool advances = true;
  // With line height 40, scale 1, spacing 3 and content scale 2, each line goes down 46 pixels.
  const float lineStep = lineHeight * b + s * lineSpacing;

  int i = 0;
  while (i < n)
  {
    if (text[static_cast<std::size_t>(i)] == layoutNewline)
    {
      lineWidths.push_back(lineRight);
      ++lineIndex;
      storeSkippedLetter(i, layoutNewline);
      ++i;
      penY -= lineStep;
      lineRight = 0.0f;
      penX = 0.0f;
      tokenStartX = 0.0f;
      continue;
    }
    // At least one letter is taken so that the loop moves on, and no more than the text still
    // holds.
    const int k = std::max(1, std::min((this->*measurer)(text, i, n), n - i));
    // Kept so that an abandoned token leaves no trace in the line's width or lowest point. The
    // highest point is held in tokenTop and accepted only once the token stays.
    const float lineRightBefore = lineRight;
    const float trailingBefore = trailingSpace;
    const float lowestBefore = lowestY;
    float tokenTop = highestY;
    bool abandoned = false;
    for (int j = i; j < i + k; ++j)
    {
      const char32_t c = text[static_cast<std::size_t>(j)];
      if (c == layoutBackspace)
      {
        storeSkippedLetter(j, layoutBackspace);
        // The next letter is placed at the pen without moving it, so the one after that is drawn
        // over it.
        advances = false;
        continue;
      }
      if (c == layoutReturn)
      {
        storeSkippedLetter(j, layoutReturn);
        continue;
      }
      LetterDefinition d;
      if (!lookUpDefinition(c, d))
      {
        storeSkippedLetter(j, c);
        continue;
      }
      const float letterX = (penX + d.offsetX * b) / s;
      // A token that starts the line is not moved down, since it would fail again on each new line
      // without end. Spaces may run past the limit without causing a break.
      if (wrapEnabled && tokenStartX > 0.0f && maxLineWidth > 0.0f && letterX + b * d.width > maxLineWidth &&
          !textconv::isUnicodeSpace(c) && advances)
      {
        lineWidths.push_back(lineRightBefore - trailingBefore);
        ++lineIndex;
        trailingSpace = 0.0f;
        penY -= lineStep;
        lineRight = 0.0f;
        penX = 0.0f;
        lowestY = lowestBefore;
        // The index is not moved on, so the same token is measured and placed again with the pen
        // at zero.
        abandoned = true;
        break;
      }
      const float letterY = (penY - d.offsetY * b) / s;
      storeDrawnLetter(Vector2F(letterX, letterY), c, j, lineIndex);
      if (advances)
      {
        float advance = b * static_cast<float>(d.xAdvance) + additionalKerning;
        // The entry of the following letter is added to this letter's advance, so the last letter
        // gets none.
        if (j + 1 < n && horizontalKernings && j + 1 < kerningCount)
          advance += static_cast<float>(horizontalKernings[static_cast<std::size_t>(j + 1)]);
        penX += advance;
        lineRight = penX / s;
        // Adds up a run of spaces and falls back to zero at the first other letter.
        trailingSpace = textconv::isUnicodeSpace(c) ? trailingSpace + advance / s : 0.0f;
      }
      advances = true;
      lowestY = std::min(lowestY, letterY - d.height * b);
      tokenTop = std::max(tokenTop, letterY);
    }
    if (!abandoned)
    {
      i += k;
      highestY = tokenTop;
    }
    tokenStartX = penX;
  }

  float longestLine = 0.0f;
  if (lineWidths.empty())
  {
    lineWidths.push_back(lineRight);
    longestLine = lineRight;
  }
  else
  {
    lineWidths.push_back(lineRight - trailingSpace);
    for (float width : lineWidths)
      longestLine = std::max(longestLine, width);
  }
  lineCount = lineIndex + 1;
  // Three lines of height 40 at scale 1 and content scale 2 make 60; spacing of 3 between them
  // adds 6.
  textHeight = lineHeight * static_cast<float>(lineCount) * b / s;
  if (lineIndex > 0)
    textHeight += lineSpacing * static_cast<float>(lineIndex);
  // A fixed width or height wins over the measured one.
  const Extent2F size(labelWidth > 0.0f ? labelWidth : longestLine,
                      labelHeight > 0.0f ? labelHeight : textHeight);
  assignContentExtent(size);
  // The clip limits leave room for glyphs that rise above the first line or hang below the last. A
  // lowest point of -70 with a text height of 66 gives a bottom limit of -4.
  clipTop = size.height + (highestY > 0.0f ? highestY : 0.0f);
  clipBottom = lowestY < -textHeight ? lowestY + textHeight : 0.0f;
  return true;
}

// Counts the letters up to the next break. For "ab cd" it gives 2 at the start and 1 at the space,
// which forms its own token, as does a CJK letter. It uses the bitmapFontScale that wrapLines has
// just refreshed.
int Label::measureFirstWord(const std::u32string& text, int first, int count)
{
  const float s = fontdetail::readContentScale();
  const float b = bitmapFontScale;
  int width = 0;
  int letters = 0;
  for (int index = first; index < count; ++index)
  {
    const char32_t c = text[static_cast<std::size_t>(index)];
    if (c == layoutNewline)
      break;
    if ((textconv::isUnicodeSpace(c) || textconv::isCJKUnicode(c)) && !textconv::isUnicodeNonBreaking(c))
      break;
    LetterDefinition d;
    if (!lookUpDefinition(c, d))
      break;
    // A word wider than a whole line is cut here, and the rest becomes the next token.
    if (maxLineWidth > 0.0f && b * d.width + (d.offsetX * b + static_cast<float>(width)) / s > maxLineWidth)
      break;
    ++letters;
    width =
        static_cast<int>(static_cast<float>(width) + b * static_cast<float>(d.xAdvance) + additionalKerning);
  }
  if (letters == 0 && count != 0)
    letters = 1;
  return letters;
}

int Label::measureFirstCharacter(const std::u32string&, int, int)
{
  return 1;
}

void Label::storeSkippedLetter(int index, char32_t codePoint)
{
  if (index < 0)
    return;
  if (static_cast<std::size_t>(index) >= letterRecords.size())
    letterRecords.resize(static_cast<std::size_t>(index) + 1);
  // Position and line may still be those of an earlier text, so readers must check drawn first.
  LetterRecord& record = letterRecords[static_cast<std::size_t>(index)];
  record.codePoint = codePoint;
  record.drawn = false;
}

void Label::storeDrawnLetter(const Vector2F& position, char32_t codePoint, int index, int lineIndex)
{
  if (index < 0)
    return;
  if (static_cast<std::size_t>(index) >= letterRecords.size())
    letterRecords.resize(static_cast<std::size_t>(index) + 1);
  LetterRecord& record = letterRecords[static_cast<std::size_t>(index)];
  record.lineIndex = lineIndex;
  record.codePoint = codePoint;
  // Only a glyph of the letter's own is drawn: a no-break space takes a space's room but no image.
  LetterDefinition own;
  record.drawn = fontAtlas != nullptr && fontAtlas->readLetterDefinition(codePoint, own);
  record.x = position.x;
  record.y = position.y;
  // Stays -1 until placeQuads writes a quad for the letter.
  record.atlasIndex = -1;
}

void Label::wrapLines()
{
  letterCount = 0;
  textHeight = 0.0f;
  lineWidths.clear();
  if (maxLineWidth > 0.0f && !lineBreakWithoutSpaces)
    wrapLinesByWord();
  else
    wrapLinesByCharacter();
  // Needs the line widths and content size that the wrapping has just stored.
  computeLineOffsets();
}

void Label::computeLineOffsets()
{
  lineOffsets.clear();
  const Extent2F& size = contentExtent;
  for (float width : lineWidths)
  {
    switch (horizontalAlignment)
    {
    case TextHAlignment::Centre:
      lineOffsets.push_back((size.width - width) * 0.5f);
      break;
    case TextHAlignment::Right:
      lineOffsets.push_back(size.width - width);
      break;
    default:
      lineOffsets.push_back(0.0f);
      break;
    }
  }
  // This offset is added to letter positions that run downwards from zero. With a height of 100
  // and text of 40 it is 100 for the top, 70 for the centre and 40 for the bottom.
  switch (verticalAlignment)
  {
  case TextVAlignment::Centre:
    letterYOffset = (size.height + textHeight) * 0.5f;
    break;
  case TextVAlignment::Bottom:
    letterYOffset = textHeight;
    break;
  default:
    letterYOffset = size.height;
    break;
  }
}

// ---- Fitting ----

bool Label::exceedsHeight()
{
  // Without a fixed height the content is as high as the text, so this is false.
  return textHeight > contentExtent.height;
}

bool Label::exceedsWidth()
{
  if (letterCount == 0 || labelWidth <= 0.0f)
    return false;
  const float b = bitmapFontScale;
  const float contentWidth = contentExtent.width;
  for (int i = 0; i < letterCount && i < static_cast<int>(letterRecords.size()); ++i)
  {
    const LetterRecord& record = letterRecords[static_cast<std::size_t>(i)];
    if (!record.drawn)
      continue;
    LetterDefinition d;
    if (fontAtlas == nullptr || !fontAtlas->readLetterDefinition(record.codePoint, d))
      continue;
    // A letter counts as outside once its middle passes the edge, so up to half of it may stick
    // out.
    const float centre = record.x + d.width * 0.5f * b;
    const std::size_t line = static_cast<std::size_t>(record.lineIndex);
    const bool lineTooWide = line < lineWidths.size() && lineWidths[line] > contentWidth;
    if (centre > contentWidth && (!wrapEnabled || lineTooWide))
      return true;
  }
  return false;
}

float Label::shrinkStartSize() const
{
  switch (fontKind)
  {
  case FontKind::TrueType:
    return trueTypeConfig.fontSize;
  case FontKind::SystemFont:
    return systemFontSize;
  case FontKind::BitmapFont:
    return bitmapFontSize;
  case FontKind::CharMap:
    return textSprite != nullptr ? 0.0f : lineHeight * bitmapFontScale;
  }
  return 0.0f;
}

// Tries sizes one unit smaller at a time by scaling the letter definitions, without loading a font
// for each try. If a start size of 24 first fits at 21, the definitions were scaled by 0.875. The
// real font is changed once, at the end.
void Label::shrinkToFit(bool (Label::*predicate)())
{
  if (fontAtlas == nullptr)
    return;
  const float size0 = shrinkStartSize();
  const auto kept = fontAtlas->readLetterDefinitions();
  const float startLineHeight = lineHeight;
  int step = 0;
  for (;;)
  {
    if (!(this->*predicate)())
      break;
    ++step;
    const float size = size0 - static_cast<float>(step);
    if (size <= 0.0f)
      break;
    // Each try starts from the unscaled definitions, otherwise the factors would multiply up.
    fontAtlas->assignLetterDefinitions(kept);
    fontAtlas->scaleLetterDefinitions(size / size0);
    assignLineHeight(startLineHeight * size / size0);
    wrapLines();
  }
  // The trial values are taken back before the final size is applied, because that size brings its
  // own.
  assignLineHeight(startLineHeight);
  fontAtlas->assignLetterDefinitions(kept);
  if (step > 0 && size0 - static_cast<float>(step) >= 0.0f)
    applyShrunkFontSize(size0 - static_cast<float>(step));
}

void Label::applyShrunkFontSize(float size)
{
  switch (fontKind)
  {
  case FontKind::SystemFont:
    assignSystemFontSize(size);
    break;
  case FontKind::BitmapFont:
  {
    const bool tiny = std::fabs(size) < layoutSizeEpsilon;
    // A size of practically zero is replaced by 0.1. The method then returns with the content
    // marked dirty, which leaves the layout to the next traversal.
    prepareBitmapFont(bitmapFontPath, bitmapFontRect, bitmapFontRotated, bitmapFontKey, tiny ? 0.1f : size);
    contentDirty = true;
    if (tiny)
      return;
    break;
  }
  case FontKind::TrueType:
  {
    TrueTypeConfig copy = trueTypeConfig;
    copy.fontSize = size;
    prepareTrueType(copy);
    break;
  }
  case FontKind::CharMap:
    // No smaller size exists; laying out again would find the same overflow.
    return;
  }
  refreshContent();
}

// ---- Quads ----

bool Label::placeQuads()
{
  // The quads are appended from index zero below, so those of the last layout must go first.
  for (SpriteBatchNode* batch : pageBatches)
    batch->readTextureAtlas()->dropAllQuads();
  if (fontAtlas == nullptr || reusedLetter == nullptr)
    return true;
  const float b = bitmapFontScale;
  const float scale = letterScale();
  const Extent2F& size = contentExtent;
  for (int i = 0; i < letterCount && i < static_cast<int>(letterRecords.size()); ++i)
  {
    LetterRecord& record = letterRecords[static_cast<std::size_t>(i)];
    if (!record.drawn)
      continue;
    LetterDefinition d;
    if (!fontAtlas->readLetterDefinition(record.codePoint, d))
      continue;
    reusedRect = Box2F(d.u, d.v, d.width, d.height);
    float w = reusedRect.size.width;
    float h = reusedRect.size.height;
    float py = record.y + letterYOffset;
    if (labelHeight > 0.0f)
    {
      if (py > clipTop)
      {
        // The part above the limit is cut from the texture rectangle as well, so the glyph is
        // cropped and not squeezed. With the letter's top at 104 and a limit of 100, 4 come off.
        const float cut = py - clipTop;
        reusedRect.origin.y += cut;
        h -= cut;
        py = clipTop;
      }
      if (py - b * d.height < clipBottom)
        h = py < clipBottom ? 0.0f : py - clipBottom;
    }
    const std::size_t line = static_cast<std::size_t>(record.lineIndex);
    const float lineOffset = line < lineOffsets.size() ? lineOffsets[line] : 0.0f;
    if (labelWidth > 0.0f)
    {
      const float centre = record.x + w * 0.5f * b + lineOffset;
      const bool lineTooWide = line < lineWidths.size() && lineWidths[line] > size.width;
      if ((centre > size.width || centre < 0.0f) && (!wrapEnabled || lineTooWide))
      {
        if (fitMode == FitMode::ShrinkFont && fontKind != FontKind::CharMap)
        {
          // Reports the overflow so that layOutText can shrink the font. If the label is no wider
          // than the letter itself, the letter is hidden instead.
          if (size.width > w)
            return false;
          w = 0.0f;
        }
        else if (fitMode == FitMode::Trim || fitMode == FitMode::ShrinkFont)
        {
          w = 0.0f;
        }
      }
    }
    // A letter hidden or clipped to nothing gets no quad and keeps its atlasIndex of -1.
    if (h <= 0.0f || w <= 0.0f)
      continue;
    if (d.textureSlot < 0 || static_cast<std::size_t>(d.textureSlot) >= pageBatches.size())
      continue;
    SpriteBatchNode* batch = pageBatches[static_cast<std::size_t>(d.textureSlot)];
    reusedLetter->assignBatchNode(batch);
    // One sprite serves as the pattern for every quad, so its batch, rectangle, position and scale
    // are all set before the quad is inserted.
    reusedLetter->assignTextureRectFull(Box2F(reusedRect.origin.x, reusedRect.origin.y, w, h), d.rotated,
                                        Extent2F(w, h));
    reusedLetter->assignPosition(Vector2F(record.x + lineOffset, py));
    // The current count is the next free index on that page, so quads stay packed and the record
    // can find its own.
    record.atlasIndex = static_cast<std::int32_t>(batch->readTextureAtlas()->quadCount());
    reusedLetter->assignScale(scale);
    batch->insertSpriteQuad(reusedLetter, record.atlasIndex);
  }
  return true;
}

} // namespace engine
