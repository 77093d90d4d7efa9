// Letters of a label taken out as sprites, and keeping them in step with the layout.
#include "engine/text/Label.h"

#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/LabelLetter.h"

#include <vector>

namespace engine
{

namespace
{

// The record's x is the letter's left edge and its y the top, so half the scaled size leads to the
// centre. With x 10, width 8, b 2 and line offset 5 the centre is at 10 + 8 + 5 = 23. A line
// without an entry in lineOffsets gets no shift.
Vector2F lettersCentreOf(const Label::LetterRecord& record, const LetterDefinition& d, float b,
                         const std::vector<float>& lineOffsets, float letterYOffset)
{
  const std::size_t line = static_cast<std::size_t>(record.lineIndex);
  const float lineOffset = line < lineOffsets.size() ? lineOffsets[line] : 0.0f;
  return Vector2F(record.x + b * d.width * 0.5f + lineOffset, letterYOffset + record.y - b * d.height * 0.5f);
}

} // namespace

// Creates the sprite on the first request and returns the same one afterwards, until it is
// detached. A null result covers system fonts, an index outside the layout and letters that are
// not drawn.
Sprite* Label::letterAt(int index)
{
  if (systemFontDirty || fontKind == FontKind::SystemFont)
    return nullptr;
  // Must come before the checks below, which read the letter count and records that a pending
  // change would leave stale.
  if (contentDirty)
    refreshContent();
  if (textSprite != nullptr || index < 0 || index >= letterCount ||
      static_cast<std::size_t>(index) >= letterRecords.size() || fontAtlas == nullptr)
    return nullptr;
  const LetterRecord& record = letterRecords[static_cast<std::size_t>(index)];
  if (!record.drawn || record.atlasIndex < 0)
    return nullptr;
  const auto found = letters.find(index);
  if (found != letters.end())
    return found->second;

  LetterDefinition d;
  fontAtlas->readLetterDefinition(record.codePoint, d);
  const Box2F rect(d.u, d.v, d.width, d.height);
  LabelLetter* letter = nullptr;
  // A letter without area still gets a sprite, but no atlas place, so it writes no quad.
  if (d.height <= 0.0f || d.width <= 0.0f)
  {
    letter = LabelLetter::makeEmpty();
  }
  else
  {
    refreshBitmapFontScale();
    const std::size_t slot = static_cast<std::size_t>(d.textureSlot);
    if (d.textureSlot < 0 || slot >= pageBatches.size())
      return nullptr;
    letter = LabelLetter::makeFromPage(fontAtlas->readPageTexture(d.textureSlot), rect, d.rotated);
    if (letter != nullptr)
    {
      letter->assignAtlasPlace(pageBatches[slot]->readTextureAtlas(), record.atlasIndex);
      letter->assignPosition(lettersCentreOf(record, d, bitmapFontScale, lineOffsets, letterYOffset));
      letter->assignOpacity(readOpacity());
      letter->assignScale(letterScale());
    }
  }
  if (letter == nullptr)
    return nullptr;
  attachChildAtDepth(letter, letter->readLocalDepth());
  letters[index] = letter;
  return letter;
}

void Label::refreshLetterSprites()
{
  if (letters.empty())
    return;
  // Indices are collected first because erasing from the map inside the loop would invalidate the
  // entry being visited.
  std::vector<int> gone;
  for (auto& [index, sprite] : letters)
  {
    auto* letter = static_cast<LabelLetter*>(sprite);
    if (index >= letterCount || static_cast<std::size_t>(index) >= letterRecords.size())
    {
      gone.push_back(index);
      continue;
    }
    const LetterRecord& record = letterRecords[static_cast<std::size_t>(index)];
    LetterDefinition d;
    const bool known = fontAtlas != nullptr && fontAtlas->readLetterDefinition(record.codePoint, d);
    const std::size_t slot = static_cast<std::size_t>(d.textureSlot);
    if (record.drawn && known && d.textureSlot >= 0 && slot < pageBatches.size())
    {
      TextureAtlas* atlas = pageBatches[slot]->readTextureAtlas();
      letter->assignTexture(fontAtlas->readPageTexture(d.textureSlot));
      if (d.width <= 0.0f || d.height <= 0.0f)
      {
        letter->assignAtlasPlace(nullptr, record.atlasIndex);
      }
      else
      {
        letter->assignTextureRectFull(Box2F(d.u, d.v, d.width, d.height), d.rotated,
                                      Extent2F(d.width, d.height));
        letter->assignAtlasPlace(atlas, record.atlasIndex);
      }
      letter->assignPosition(lettersCentreOf(record, d, bitmapFontScale, lineOffsets, letterYOffset));
    }
    else
    {
      // The letter stays a child and stays in the map, so it gets a place again if a later layout
      // draws it; until then it must not write over another letter's quad.
      letter->assignAtlasPlace(nullptr, -1);
    }
    letter->assignScale(letterScale());
  }
  for (int index : gone)
  {
    // The pointer is read before the erase, and Node's own detach is enough because the map entry
    // is already gone.
    Node* sprite = letters[index];
    letters.erase(index);
    Node::detachChild(sprite, true);
  }
}

void Label::detachChild(Node* child, bool cleanup)
{
  Node::detachChild(child, cleanup);
  // The map holds plain pointers, so a detached letter has to leave it or letterAt would hand it
  // out again.
  for (auto entry = letters.begin(); entry != letters.end(); ++entry)
  {
    if (entry->second == child)
    {
      letters.erase(entry);
      break;
    }
  }
  if (child == underlineNode)
    underlineNode = nullptr;
}

void Label::detachAllChildren(bool cleanup)
{
  Node::detachAllChildren(cleanup);
  letters.clear();
  underlineNode = nullptr;
}

} // namespace engine
