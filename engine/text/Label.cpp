/*
 * Holds a label's font, text and layout state and turns it into letters drawn from a font atlas or
 * into one sprite of system-rendered text. Most setters only store a value and set contentDirty or
 * systemFontDirty; refreshContent does the work later, for instance when readContentExtent finds
 * either flag set, and a non-null fontAtlas selects the letter path. The atlas-based font set-ups
 * all end in assignFontAtlas, which takes one reference on the atlas that handAtlasBack later
 * gives up. When a TrueType atlas is purged, the label parks it in purgedAtlas, loads its font
 * again on the reset event and only then lets the old atlas go.
 */
#include "engine/text/Label.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/TextConv.h"
#include "engine/render/Texture2D.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Event.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/text/Font.h"
#include "engine/text/FontAtlas.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/FontFNT.h"
#include "engine/text/LabelLetter.h"
#include "engine/text/LabelText.h"

#include <cmath>
#include <new>

namespace engine
{

namespace
{

// Bitmap font sizes closer to zero than this count as zero, which prepareBitmapFont takes as a
// request for the font's own size.
constexpr float labelSizeEpsilon = 1.1920929e-7f;
constexpr std::int32_t underlineDepth = 100000;

// Hands the creator's reference to deferred release, so a caller who wants to keep the label must
// add a reference. Null passes through, which lets the factories feed it a failed nothrow new
// directly.
Label* labelAdopt(Label* label)
{
  if (label != nullptr)
    label->deferRelease();
  return label;
}

} // namespace

// ---- Page-command records ----

Label::PageCommands::PageCommands()
{
  for (CustomCommand* command : {&textCommand, &outlineCommand, &shadowCommand})
  {
    command->drawKind = CustomCommand::DrawKind::Element;
    command->primitive = backend::PrimitiveKind::Triangle;
  }
}

// The copied commands point at the same program states as the originals, so each state gains a
// reference here. The destructor drops one per command, and without this step a copy's end would
// release a state the original still uses.
Label::PageCommands::PageCommands(const PageCommands& other)
    : textCommand(other.textCommand), outlineCommand(other.outlineCommand), shadowCommand(other.shadowCommand)
{
  for (CustomCommand* command : {&textCommand, &outlineCommand, &shadowCommand})
    if (command->pipelineSetup.programState != nullptr)
      command->pipelineSetup.programState->addReference();
}

Label::PageCommands::~PageCommands()
{
  for (CustomCommand* command : {&textCommand, &shadowCommand, &outlineCommand})
  {
    if (command->pipelineSetup.programState != nullptr)
      command->pipelineSetup.programState->dropReference();
    // The command members are destroyed only after this body, so they are not left with a pointer
    // whose reference has been given up.
    command->pipelineSetup.programState = nullptr;
  }
}

// ---- Construction ----

Label::Label(TextHAlignment horizontal, TextVAlignment vertical)
{
  letters.max_load_factor(1.0f);
  assignAnchor(Vector2F(0.5f, 0.5f));
  clearToDefaults();
  // The alignments are stored after clearToDefaults because that call resets them to Left and Top.
  horizontalAlignment = horizontal;
  verticalAlignment = vertical;
  bindAtlasListeners();
}

// Both callbacks capture the bare this pointer, so the destructor has to remove the listeners
// before the label's memory goes. Without a dispatcher the label simply gets no atlas events.
void Label::bindAtlasListeners()
{
  if (eventDispatcher == nullptr)
    return;
  purgeListener = EventListenerCustom::make(FontAtlas::purgeEventName,
                                            [this](EventCustom* event) { handleAtlasPurge(event); });
  eventDispatcher->addListenerWithPriority(purgeListener, 1);
  resetListener = EventListenerCustom::make(FontAtlas::resetEventName,
                                            [this](EventCustom* event) { handleAtlasReset(event); });
  eventDispatcher->addListenerWithPriority(resetListener, 2);
}

Label::~Label()
{
  if (fontAtlas != nullptr)
  {
    // The order matters: letters holds plain pointers to sprites that may go with the children,
    // and dropPageBatches writes to each sprite still in the map. The map is therefore emptied,
    // and reusedLetter cleared, before the batches are dropped.
    Node::detachAllChildren(true);
    letters.clear();
    if (reusedLetter != nullptr)
      reusedLetter->dropReference();
    reusedLetter = nullptr;
    dropPageBatches();
    handAtlasBack();
  }
  // Still set when the label dies between the purge and the reset event. The reference parked by
  // handleAtlasPurge is then handed back here, directly if the registry no longer knows the atlas.
  if (purgedAtlas != nullptr)
  {
    if (!FontAtlasRegistry::releaseAtlas(purgedAtlas))
      purgedAtlas->dropReference();
    purgedAtlas = nullptr;
  }
  pageCommands.clear();
  if (eventDispatcher != nullptr)
  {
    if (purgeListener != nullptr)
      eventDispatcher->dropListener(purgeListener);
    if (resetListener != nullptr)
      eventDispatcher->dropListener(resetListener);
  }
  dropTextSprites();
  if (reusedLetter != nullptr)
    reusedLetter->dropReference();
  reusedLetter = nullptr;
  letters.clear();
  horizontalKernings.reset();
}

Label* Label::makeEmpty()
{
  return labelAdopt(new (std::nothrow) Label(TextHAlignment::Left, TextVAlignment::Top));
}

Label* Label::makeWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                 const Extent2F& dimensionsValue, TextHAlignment horizontal,
                                 TextVAlignment vertical)
{
  auto* label = new (std::nothrow) Label(horizontal, vertical);
  if (label == nullptr)
    return nullptr;
  // Helvetica at size 12 equals the defaults, so for those values neither font setter marks
  // anything; non-empty text or non-zero dimensions then set contentDirty instead.
  label->assignSystemFontName(fontName);
  label->assignSystemFontSize(fontSize);
  label->applyDimensions(dimensionsValue.width, dimensionsValue.height);
  label->assignText(text);
  return labelAdopt(label);
}

Label* Label::makeWithFontFile(const std::string& text, const std::string& fontFile, float fontSize,
                               const Extent2F& dimensionsValue, TextHAlignment horizontal,
                               TextVAlignment vertical)
{
  auto* label = new (std::nothrow) Label(horizontal, vertical);
  if (label == nullptr)
    return nullptr;
  if (!label->setUpWithFontFile(text, fontFile, fontSize, dimensionsValue))
  {
    // The label has not been given to deferred release yet, so the creator's reference is dropped
    // at once.
    label->dropReference();
    return nullptr;
  }
  return labelAdopt(label);
}

bool Label::setUpWithFontFile(const std::string& text, const std::string& fontFile, float fontSize,
                              const Extent2F& dimensionsValue)
{
  FileUtils* files = FileUtils::shared();
  if (files == nullptr || !files->isFileExist(fontFile))
    return false;
  TrueTypeConfig config;
  config.fontFilePath = fontFile;
  config.fontSize = fontSize;
  if (assignTrueTypeConfig(config))
  {
    applyDimensions(dimensionsValue.width, dimensionsValue.height);
    assignText(text);
  }
  return true;
}

// ---- Reset ----

void Label::dropTextSprites()
{
  if (textSprite != nullptr)
    textSprite->dropReference();
  textSprite = nullptr;
  if (shadowSprite != nullptr)
    shadowSprite->dropReference();
  shadowSprite = nullptr;
}

// Drops the label's references on the page batches and detaches the letters from them. Every
// sprite in letters must still be alive, so a caller that has just detached the children empties
// the map first.
void Label::dropPageBatches()
{
  for (SpriteBatchNode* batch : pageBatches)
    if (batch != nullptr)
      batch->dropReference();
  pageBatches.clear();
  // The reused letter and the letter sprites may still point at atlases that have just gone.
  if (reusedLetter != nullptr)
    reusedLetter->assignBatchNode(nullptr);
  for (auto& [index, sprite] : letters)
    static_cast<LabelLetter*>(sprite)->assignAtlasPlace(nullptr, -1);
}

void Label::handAtlasBack()
{
  if (fontAtlas == nullptr)
    return;
  // An atlas the registry no longer knows (it was purged) still carries the label's own reference.
  if (!FontAtlasRegistry::releaseAtlas(fontAtlas))
    fontAtlas->dropReference();
  fontAtlas = nullptr;
}

// Returns the label to an empty system-font state. It is also where a font set-up ends when it
// gets no atlas, so text, dimensions and effects are lost then and have to be assigned again. It
// leaves purgedAtlas alone; the reset event or the destructor deals with that reference.
void Label::clearToDefaults()
{
  dropTextSprites();
  Node::detachAllChildren(true);
  underlineNode = nullptr; // it was a child and has gone with them
  if (reusedLetter != nullptr)
    reusedLetter->dropReference();
  reusedLetter = nullptr;
  letters.clear();
  dropPageBatches();
  pageCommands.clear();
  letterRecords.clear();
  handAtlasBack();

  // The fields are written directly rather than through their setters, which would mark the
  // content dirty or start font work on a half-reset label.
  fontKind = FontKind::SystemFont;
  currentEffect = TextEffect::Plain;
  contentDirty = false;
  lineCount = 0;
  letterCount = 0;
  utf32Text.clear();
  utf8Text.clear();
  trueTypeConfig = TrueTypeConfig();
  outlineSize = 0.0f;
  bitmapFontPath.clear();
  bitmapFontKey.clear();
  bitmapFontRect = Box2F();
  bitmapFontRotated = false;
  systemFontDirty = false;
  systemFontName = "Helvetica";
  systemFontSize = 12.0f;
  horizontalKernings.reset();
  kerningCount = 0;
  additionalKerning = 0.0f;
  lineHeight = 0.0f;
  lineSpacing = 0.0f;
  lineBreakWithoutSpaces = false;
  maxLineWidth = 0.0f;
  dimensions = Extent2F();
  labelWidth = 0.0f;
  labelHeight = 0.0f;
  horizontalAlignment = TextHAlignment::Left;
  verticalAlignment = TextVAlignment::Top;
  effectColour = Color4F(0.0f, 0.0f, 0.0f, 1.0f);
  textColour = ByteRGBA(255, 255, 255, 255);
  textColourF = Color4F(1.0f, 1.0f, 1.0f, 1.0f);
  assignColour(ByteRGB(255, 255, 255));
  shadowBlurRadius = 0.0f;
  distanceFieldInUse = false;
  a8ProgramInUse = false;
  shadowDirty = false;
  shadowEnabled = false;
  blendAssigned = false;
  blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  insideBounds = true;
  opacityTintsColourFlag = false;
  wrapEnabled = true;
  bitmapFontSize = -1.0f;
  bitmapFontScale = 1.0f;
  fitMode = FitMode::Unfitted;
  requestedFontSize = 0.0f;
  boldOn = false;
  strikethroughOn = false;
  // Undoes the slant that prepareTrueType gives italic fonts.
  assignRotationSkewX(0.0f);
}

// ---- Font set-up ----

bool Label::assignTrueTypeConfig(const TrueTypeConfig& config)
{
  // Only this outer call records the size as the requested one. Code that calls prepareTrueType
  // directly can use another size without losing the value that reapplyFontSize goes back to.
  requestedFontSize = config.fontSize;
  return prepareTrueType(config);
}

// One node serves both underline and strikethrough, and a second call keeps the existing one. The
// width given here is provisional, since refreshContent sets it from the line height and draws the
// lines; hence the dirty mark.
void Label::makeUnderlineNode()
{
  if (underlineNode != nullptr)
    return;
  underlineNode = DrawNode::make(2.0f);
  if (underlineNode == nullptr)
    return;
  attachChildAtDepth(underlineNode, underlineDepth);
  contentDirty = true;
}

bool Label::prepareTrueType(const TrueTypeConfig& config)
{
  // The registry may hand out the very atlas the label holds; copy before anything changes.
  const TrueTypeConfig wanted = config;
  FontAtlas* atlas = FontAtlasRegistry::atlasForTrueType(wanted);
  if (atlas == nullptr)
  {
    clearToDefaults();
    return false;
  }
  // Set before assignFontAtlas, which for other kinds resets the effect and refreshes the program
  // itself. For TrueType that waits until the configuration is stored and the effect chosen below.
  fontKind = FontKind::TrueType;
  assignFontAtlas(atlas, wanted.distanceFieldEnabled, true);
  trueTypeConfig = wanted;
  // Outline and distance field exclude each other and the outline wins: with outlineSize 2 and
  // distanceFieldEnabled true, the stored configuration and both program flags end up false and
  // the effect is Outline.
  if (trueTypeConfig.outlineSize >= 1)
  {
    trueTypeConfig.distanceFieldEnabled = false;
    distanceFieldInUse = false;
    a8ProgramInUse = false;
    currentEffect = TextEffect::Outline;
  }
  else
  {
    currentEffect = TextEffect::Plain;
  }
  refreshProgram();
  if (trueTypeConfig.italics)
    assignRotationSkewX(12.0f);
  // Bold is imitated by an unblurred white shadow 0.9 to the right and one extra unit of kerning.
  // This method runs again on size changes and atlas resets, and boldOn keeps the kerning from
  // growing by 1 each time.
  if (trueTypeConfig.bold && !boldOn)
  {
    applyShadow(ByteRGBA(255, 255, 255, 255), Extent2F(0.9f, 0.0f), 0);
    if (fontKind != FontKind::SystemFont)
    {
      additionalKerning += 1.0f;
      contentDirty = true;
    }
    boldOn = true;
  }
  if (trueTypeConfig.underline && underlineNode == nullptr)
    makeUnderlineNode();
  if (trueTypeConfig.strikethrough && !strikethroughOn)
  {
    makeUnderlineNode();
    strikethroughOn = true;
  }
  return true;
}

// Makes the atlas the label's current one and stores how it is to be drawn. Passing the atlas
// already held adds no reference and keeps batches, commands and line height, but the two flags
// are still updated.
void Label::assignFontAtlas(FontAtlas* atlas, bool distanceField, bool a8Program)
{
  // A new atlas cancels a pending switch to a system font; otherwise the next refreshContent would
  // hand this atlas straight back.
  if (atlas != nullptr)
    systemFontDirty = false;
  if (atlas != fontAtlas)
  {
    if (atlas != nullptr)
      atlas->addReference();
    if (fontAtlas != nullptr)
    {
      // Batches and commands built for the old atlas go before its reference does, so that nothing
      // of the label still points into it.
      dropPageBatches();
      pageCommands.clear();
      handAtlasBack();
    }
    fontAtlas = atlas;
    if (reusedLetter == nullptr)
    {
      reusedLetter = Sprite::make();
      if (reusedLetter != nullptr)
      {
        reusedLetter->assignOpacityTintsColour(opacityTintsColourFlag);
        // Sprite::make returns a sprite due for deferred release; this reference keeps it for the
        // label's later use.
        reusedLetter->addReference();
        reusedLetter->assignAnchor(Vector2F(0.0f, 1.0f));
      }
    }
    if (fontAtlas != nullptr)
    {
      // A change of atlas overwrites any line height assigned earlier, which is why
      // handleAtlasReset saves and restores it.
      lineHeight = fontAtlas->readLineHeight();
      contentDirty = true;
      systemFontDirty = false;
    }
  }
  distanceFieldInUse = distanceField;
  a8ProgramInUse = a8Program;
  if (fontKind != FontKind::TrueType)
  {
    currentEffect = TextEffect::Plain;
    refreshProgram();
  }
}

bool Label::prepareBitmapFont(const std::string& file, const Box2F& imageRect, bool rotated,
                              const std::string& key, float fontSize)
{
  // The arguments may be the label's own stored path and key, which clearToDefaults empties.
  const std::string path = file;
  const std::string frameKey = key;
  FontAtlas* atlas = frameKey.empty() ? FontAtlasRegistry::atlasForBitmapFontAt(path, imageRect, rotated)
                                      : FontAtlasRegistry::atlasForBitmapFontFrame(path, frameKey);
  if (atlas == nullptr)
  {
    clearToDefaults();
    return false;
  }
  // A size of about zero means the font's own size converted to content units: an original size of
  // 32 at content scale 2 gives 16. A negative size leaves bitmapFontSize as it was.
  if (std::fabs(fontSize) < labelSizeEpsilon)
  {
    if (auto* font = dynamic_cast<FontFNT*>(atlas->readFont()))
      bitmapFontSize = static_cast<float>(font->readOriginalFontSize()) / fontdetail::readContentScale();
  }
  else if (fontSize > 0.0f)
  {
    bitmapFontSize = fontSize;
  }
  bitmapFontPath = path;
  bitmapFontKey = frameKey;
  // Key and rectangle are alternatives. With a key, the rectangle and rotation are stored empty,
  // so that a later call with the stored values picks the same source again.
  bitmapFontRect = frameKey.empty() ? imageRect : Box2F();
  bitmapFontRotated = frameKey.empty() ? rotated : false;
  // Set before assignFontAtlas, which reads it to decide whether to put the effect back to Plain
  // and refresh the program.
  fontKind = FontKind::BitmapFont;
  assignFontAtlas(atlas, false, false);
  return true;
}

bool Label::assignBitmapFont(const std::string& file, float fontSize)
{
  return prepareBitmapFont(file, Box2F(), false, std::string(), fontSize);
}

bool Label::assignBitmapFontRegion(const std::string& file, const Box2F& imageRect, bool rotated,
                                   float fontSize)
{
  return prepareBitmapFont(file, imageRect, rotated, std::string(), fontSize);
}

bool Label::assignBitmapFontSubTexture(const std::string& file, const std::string& subTextureKey,
                                       float fontSize)
{
  if (subTextureKey.empty())
    return prepareBitmapFont(file, Box2F(), false, std::string(), fontSize);
  return prepareBitmapFont(file, Box2F(), false, subTextureKey, fontSize);
}

bool Label::assignBitmapFontOffset(const std::string& file, const Vector2F& imageOffset, float fontSize)
{
  // The offset travels as the origin of a rectangle with zero width and height.
  return prepareBitmapFont(file, Box2F(imageOffset.x, imageOffset.y, 0.0f, 0.0f), false, std::string(),
                           fontSize);
}

// Common end of the three character-map sources. A null atlas clears the label and reports
// failure.
bool Label::prepareCharMap(FontAtlas* atlas)
{
  if (atlas == nullptr)
  {
    clearToDefaults();
    return false;
  }
  fontKind = FontKind::CharMap;
  assignFontAtlas(atlas, false, false);
  return true;
}

bool Label::assignCharMapImage(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar)
{
  return prepareCharMap(FontAtlasRegistry::atlasForCharMapFile(imageFile, itemWidth, itemHeight, firstChar));
}

bool Label::assignCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar)
{
  return prepareCharMap(FontAtlasRegistry::atlasForCharMapTexture(texture, itemWidth, itemHeight, firstChar));
}

bool Label::assignCharMapPlist(const std::string& plistFile)
{
  return prepareCharMap(FontAtlasRegistry::atlasForCharMapPlist(plistFile));
}

void Label::assignSystemFontName(const std::string& fontName)
{
  if (fontName == systemFontName)
    return;
  systemFontName = fontName;
  fontKind = FontKind::SystemFont;
  // An atlas from an earlier font kind stays in place for now; refreshContent sees this flag,
  // hands the atlas back and then renders with the system font.
  systemFontDirty = true;
}

void Label::assignSystemFontSize(float size)
{
  if (size == systemFontSize)
    return;
  systemFontSize = size;
  requestedFontSize = size;
  fontKind = FontKind::SystemFont;
  systemFontDirty = true;
}

void Label::assignBitmapFontSize(float size)
{
  if (fontKind == FontKind::BitmapFont)
  {
    prepareBitmapFont(bitmapFontPath, bitmapFontRect, bitmapFontRotated, bitmapFontKey, size);
    // The same atlas may come back for the new size, and assignFontAtlas marks nothing in that
    // case, so the layout has to be requested here.
    contentDirty = true;
  }
  requestedFontSize = size;
}

// ---- Text and layout properties ----

void Label::assignText(const std::string& text)
{
  // Assigning the current text again costs nothing: no decoding and no new layout.
  if (text == utf8Text)
    return;
  utf8Text = text;
  contentDirty = true;
  utf32Text = labeltext::decodeUtf8Replacing(utf8Text);
}

// With GrowHeight the height is forced to 0 before the comparison, so a 200 by 0 label given 200
// by 50 sees no change and returns early.
void Label::applyDimensions(float width, float height)
{
  if (fitMode == FitMode::GrowHeight)
    height = 0.0f;
  if (height == labelHeight && width == labelWidth)
    return;
  labelWidth = width;
  labelHeight = height;
  dimensions = Extent2F(width, height);
  maxLineWidth = width;
  contentDirty = true;
  // The font may have been shrunk to fit the old box. Going back to the requested size lets
  // fitting start afresh, so the text can grow again in a larger box.
  if (fitMode == FitMode::ShrinkFont && requestedFontSize > 0.0f)
    reapplyFontSize();
}

void Label::reapplyFontSize()
{
  switch (fontKind)
  {
  case FontKind::SystemFont:
    assignSystemFontSize(requestedFontSize);
    break;
  case FontKind::BitmapFont:
    prepareBitmapFont(bitmapFontPath, bitmapFontRect, bitmapFontRotated, bitmapFontKey, requestedFontSize);
    contentDirty = true;
    break;
  case FontKind::TrueType:
  {
    // Works on a copy so that only the size differs; effects and style flags carry over, and
    // trueTypeConfig is replaced by prepareTrueType once an atlas has been found.
    TrueTypeConfig copy = trueTypeConfig;
    copy.fontSize = requestedFontSize;
    prepareTrueType(copy);
    break;
  }
  case FontKind::CharMap:
    break;
  }
}

void Label::applyAlignments(TextHAlignment horizontal, TextVAlignment vertical)
{
  if (horizontal == horizontalAlignment && vertical == verticalAlignment)
    return;
  horizontalAlignment = horizontal;
  verticalAlignment = vertical;
  contentDirty = true;
}

void Label::assignLineBreakWithoutSpaces(bool on)
{
  if (on == lineBreakWithoutSpaces)
    return;
  lineBreakWithoutSpaces = on;
  contentDirty = true;
}

void Label::assignLineHeight(float height)
{
  if (height == lineHeight)
    return;
  lineHeight = height;
  contentDirty = true;
}

void Label::assignFitMode(FitMode mode)
{
  if (mode == fitMode)
    return;
  fitMode = mode;
  contentDirty = true;
  // Drops a height assigned under the previous mode at once instead of at the next
  // applyDimensions.
  if (fitMode == FitMode::GrowHeight)
    applyDimensions(labelWidth, 0.0f);
}

void Label::assignLineSpacing(float spacing)
{
  if (spacing == lineSpacing)
    return;
  lineSpacing = spacing;
  contentDirty = true;
}

void Label::assignWrapEnabled(bool on)
{
  if (on == wrapEnabled)
    return;
  wrapEnabled = on;
  contentDirty = true;
}

void Label::assignTextColour(const ByteRGBA& colour)
{
  // The colour is part of the rendered system-font image, so a change needs a new rendering. For
  // atlas fonts no new layout is asked for.
  if (fontKind == FontKind::SystemFont && !(colour == textColour))
    contentDirty = true;
  textColour = colour;
  textColourF = Color4F(colour);
}

// ---- Content refresh ----

void Label::refreshContent()
{
  // The label was switched to a system font while it held an atlas. Giving the atlas up here makes
  // the test below take the system-font path; assignFontAtlas makes a new reusedLetter if an atlas
  // returns.
  if (systemFontDirty)
  {
    if (fontAtlas != nullptr)
    {
      dropPageBatches();
      pageCommands.clear();
      if (reusedLetter != nullptr)
        reusedLetter->dropReference();
      reusedLetter = nullptr;
      handAtlasBack();
    }
    systemFontDirty = false;
  }
  dropTextSprites();
  bool result = true;
  if (fontAtlas != nullptr)
  {
    utf32Text = labeltext::decodeUtf8Replacing(utf8Text);
    // Kerning values belong to one text and font, so they are read again before each layout. An
    // atlas without a font leaves them null with a count of 0.
    horizontalKernings.reset();
    kerningCount = 0;
    if (Font* font = fontAtlas->readFont())
      horizontalKernings = font->readHorizontalKernings(utf32Text, kerningCount);
    result = layOutText();
  }
  else
  {
    const SystemFontStyle style = buildSystemFontStyle();
    makeSystemFontSprite(style);
    if (shadowEnabled)
      makeSystemFontShadow(style);
  }

  if (underlineNode != nullptr)
  {
    underlineNode->eraseAll();
    const Color4F lineColour(readShownColour(), 1.0f);
    if (lineCount != 0)
    {
      // Lines are placed from the bottom up. With textHeight 60 and three lines, perLine is 20 and
      // the stroke 3.33 thick; the first line is drawn at y 40 and the last at 0, or at 50 and 10
      // with strikethrough. The loop also stops at the shorter of the width and offset lists.
      const float perLine = textHeight / static_cast<float>(lineCount);
      underlineNode->assignLineWidth(perLine / 6.0f);
      for (int i = 0; i < lineCount && i < static_cast<int>(lineWidths.size()) &&
                      i < static_cast<int>(lineOffsets.size());
           ++i)
      {
        float y = perLine * static_cast<float>(lineCount - 1 - i);
        if (strikethroughOn)
          y += perLine * 0.5f;
        underlineNode->addLine(Vector2F(lineOffsets[i], y), Vector2F(lineWidths[i] + lineOffsets[i], y),
                               lineColour);
      }
    }
    else if (textSprite != nullptr)
    {
      const Extent2F size = textSprite->readContentExtent();
      underlineNode->assignLineWidth(size.height / 6.0f);
      const float y = strikethroughOn ? size.height * 0.5f : 0.0f;
      underlineNode->addLine(Vector2F(0.0f, y), Vector2F(size.width, y),
                             Color4F(textSprite->readShownColour(), 1.0f));
    }
  }
  // After a failed layout the flag stays set, so the next query for the extent tries again.
  if (result)
    contentDirty = false;
}

// Logically const: pending changes are worked in first, so asking for the size can lay out or
// render the text and replace the sprites.
const Extent2F& Label::readContentExtent() const
{
  if (systemFontDirty || contentDirty)
    const_cast<Label*>(this)->refreshContent();
  return contentExtent;
}

Box2F Label::readBoundingBox() const
{
  // Called for its refresh alone, so that the node's box is computed from an up-to-date extent.
  readContentExtent();
  return Node::readBoundingBox();
}

// ---- System font ----

SystemFontStyle Label::buildSystemFontStyle() const
{
  SystemFontStyle style;
  style.fontName = systemFontName;
  if (fontAtlas != nullptr)
  {
    const std::string atlasFont = fontAtlas->readFontName();
    if (!atlasFont.empty())
      style.fontName = atlasFont;
  }
  // The fraction is cut off, so 12.7 is rendered at 12.
  style.fontSize = static_cast<std::int32_t>(systemFontSize);
  style.horizontalAlignment = horizontalAlignment;
  style.verticalAlignment = verticalAlignment;
  style.dimensions = Extent2F(labelWidth, labelHeight);
  style.fillColour = ByteRGB(textColour.r, textColour.g, textColour.b);
  style.fillAlpha = textColour.a;
  // The shadow is a sprite of its own, made by makeSystemFontShadow, so the renderer is told to
  // draw none.
  style.shadowEnabled = false;
  style.wrapEnabled = wrapEnabled;
  style.fitMode = static_cast<std::int32_t>(fitMode);
  if (currentEffect == TextEffect::Outline && outlineSize > 0.0f)
  {
    style.strokeEnabled = true;
    style.strokeSize = outlineSize;
    // Effect colours are kept as 0 to 1 floats; the conversion truncates, so 0.5 becomes 127 and
    // 1.0 becomes 255.
    style.strokeColour = ByteRGB(static_cast<std::uint8_t>(effectColour.r * 255.0f),
                                 static_cast<std::uint8_t>(effectColour.g * 255.0f),
                                 static_cast<std::uint8_t>(effectColour.b * 255.0f));
    style.strokeAlpha = static_cast<std::uint8_t>(effectColour.a * 255.0f);
  }
  else
  {
    style.strokeEnabled = false;
  }
  return style;
}

namespace
{

// A sprite of the text rendered with the style; null when the device renders nothing (an empty text).
Sprite* labelRenderText(const std::string& text, const SystemFontStyle& style)
{
  auto* texture = new (std::nothrow) Texture2D();
  if (texture == nullptr)
    return nullptr;
  Sprite* sprite = nullptr;
  if (texture->prepareFromText(text.c_str(), style))
    sprite = Sprite::makeFromTexture(texture);
  // Gives up the creator's reference whether or not a sprite was made, so a failed rendering does
  // not leak the texture.
  texture->dropReference();
  return sprite;
}

} // namespace

void Label::makeSystemFontSprite(const SystemFontStyle& style)
{
  fontKind = FontKind::SystemFont;
  Sprite* sprite = labelRenderText(utf8Text, style);
  if (sprite == nullptr)
  {
    // Nothing to show (an empty text, or the device drew nothing): the label takes no room.
    assignContentExtent(Extent2F());
    return;
  }
  sprite->assignCameraMask(readCameraMask(), true);
  sprite->assignGlobalDepth(readGlobalDepth());
  sprite->assignAnchor(Vector2F(0.0f, 0.0f));
  assignContentExtent(sprite->readContentExtent());
  if (blendAssigned)
    sprite->assignBlend(blend);
  // Keeps the sprite beyond its deferred release until dropTextSprites. refreshContent calls that
  // before coming here, so no earlier sprite is overwritten.
  sprite->addReference();
  textSprite = sprite;
  textSprite->assignColour(readShownColour());
  textSprite->assignOpacity(readShownOpacity());
}

// Must run after makeSystemFontSprite, whose texture it may share. Leaves shadowSprite null when
// nothing could be rendered.
void Label::makeSystemFontShadow(const SystemFontStyle& style)
{
  Sprite* sprite = nullptr;
  // Without a stroke and with the same fill colour and alpha, the shadow would be the same image
  // as the text, so the texture is used twice instead of being rendered again.
  if (!style.strokeEnabled && style.fillColour == shadowColourBytes && style.fillAlpha == shadowOpacity &&
      textSprite != nullptr)
  {
    sprite = Sprite::makeFromTexture(textSprite->readTexture());
  }
  else
  {
    SystemFontStyle shadowStyle = style;
    shadowStyle.fillColour = shadowColourBytes;
    // Fill and stroke both take the shadow colour and opacity, so an outlined text casts a shadow
    // of a single colour.
    shadowStyle.strokeColour = shadowColourBytes;
    shadowStyle.fillAlpha = shadowOpacity;
    shadowStyle.strokeAlpha = shadowOpacity;
    sprite = labelRenderText(utf8Text, shadowStyle);
  }
  if (sprite == nullptr)
    return;
  if (blendAssigned)
    sprite->assignBlend(blend);
  sprite->assignCameraMask(readCameraMask(), true);
  sprite->assignGlobalDepth(readGlobalDepth());
  sprite->assignAnchor(Vector2F(0.0f, 0.0f));
  sprite->assignPosition(Vector2F(shadowOffset.width, shadowOffset.height));
  sprite->addReference();
  shadowSprite = sprite;
  shadowSprite->assignColour(readShownColour());
  shadowSprite->assignOpacity(readShownOpacity());
}

// ---- Pass-through overrides ----

std::string Label::describe() const
{
  return "<Label | Tag = " + std::to_string(readTag()) + ", Label = >" + utf8Text;
}

void Label::propagateParentColour(const ByteRGB& parentColour)
{
  Node::propagateParentColour(parentColour);
  // The text and shadow sprites are not attached as children when they are made, so the label
  // passes its colour on to them itself.
  if (textSprite != nullptr)
    textSprite->assignColour(readShownColour());
  if (shadowSprite != nullptr)
    shadowSprite->assignColour(readShownColour());
  // The line colour is fixed when the lines are drawn, so they have to be redrawn by a content
  // refresh.
  if (underlineNode != nullptr)
    contentDirty = true;
  for (auto& [index, sprite] : letters)
    sprite->assignColour(readShownColour());
}

void Label::propagateParentOpacity(std::uint8_t parentOpacity)
{
  Node::propagateParentOpacity(parentOpacity);
  if (textSprite != nullptr)
  {
    textSprite->assignOpacity(readShownOpacity());
    if (shadowSprite != nullptr)
      shadowSprite->assignOpacity(readShownOpacity());
  }
  for (auto& [index, sprite] : letters)
    sprite->assignOpacity(readShownOpacity());
}

void Label::assignOpacityTintsColour(bool on)
{
  if (on == opacityTintsColourFlag)
    return;
  opacityTintsColourFlag = on;
  refreshColourState();
}

void Label::assignGlobalDepth(float depth)
{
  Node::assignGlobalDepth(depth);
  if (textSprite != nullptr)
  {
    textSprite->assignGlobalDepth(depth);
    if (shadowSprite != nullptr)
      shadowSprite->assignGlobalDepth(depth);
  }
}

void Label::assignCameraMask(std::uint16_t mask, bool applyToChildren)
{
  Node::assignCameraMask(mask, applyToChildren);
  if (textSprite != nullptr)
    textSprite->assignCameraMask(mask, applyToChildren);
  if (shadowSprite != nullptr)
    shadowSprite->assignCameraMask(mask, applyToChildren);
}

// ---- Font-atlas events ----

void Label::handleAtlasPurge(EventCustom* event)
{
  // The event reaches the label whichever atlas raised it; comparing with userData limits the
  // reaction to the atlas this label holds.
  if (event == nullptr || fontKind != FontKind::TrueType || fontAtlas == nullptr ||
      fontAtlas != event->userData)
    return;
  for (auto& [index, sprite] : letters)
    sprite->assignTexture(nullptr);
  dropPageBatches();
  pageCommands.clear();
  // The label keeps its reference until the reset event: the atlas raising these events must
  // outlive them, and the reset is matched against it.
  purgedAtlas = fontAtlas;
  // The reference moves to purgedAtlas and is not released, so handAtlasBack must not be used
  // here.
  fontAtlas = nullptr;
}

void Label::handleAtlasReset(EventCustom* event)
{
  if (event == nullptr || fontKind != FontKind::TrueType || purgedAtlas == nullptr ||
      purgedAtlas != event->userData)
    return;
  FontAtlas* old = purgedAtlas;
  // Cleared before the font is loaded again, so that the member no longer claims the reference
  // this method gives up below through old.
  purgedAtlas = nullptr;
  const float keptLineHeight = lineHeight;
  const TrueTypeConfig config = trueTypeConfig;
  assignTrueTypeConfig(config);
  // Handed back only now that a fresh atlas is held, so that the registry does not drop the
  // font between the two.
  if (!FontAtlasRegistry::releaseAtlas(old))
    old->dropReference();
  // If loading failed, clearToDefaults has made this a system-font label, and the old line height
  // no longer applies.
  if (fontKind != FontKind::SystemFont && lineHeight != keptLineHeight)
  {
    lineHeight = keptLineHeight;
    contentDirty = true;
  }
  // The indices are copied first so that the loop does not depend on the map staying unchanged
  // while letterAt runs. After a failed load the map is empty and nothing is rebuilt.
  std::vector<int> indices;
  indices.reserve(letters.size());
  for (const auto& [index, sprite] : letters)
    indices.push_back(index);
  for (int index : indices)
    letterAt(index);
}

} // namespace engine
