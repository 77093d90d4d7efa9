// The engine's text node. It draws its text in one of four font kinds: glyphs of a TrueType atlas, of
// a bitmap font or of a character map, which it lays out itself into one quad per letter and page,
// or the platform's system font, rendered as a whole into one texture shown by a sprite. Setters
// only mark the content dirty; the layout runs at the next traversal or query.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/text/LabelProtocol.h"
#include "engine/text/SystemFontStyle.h"
#include "engine/text/TextAlignment.h"
#include "engine/text/TrueTypeConfig.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class DrawNode;
class EventCustom;
class EventListenerCustom;
class FontAtlas;
struct LetterDefinition;
class Sprite;
class SpriteBatchNode;
class Texture2D;
class TextureAtlas;

enum class TextEffect : std::int32_t
{
  Plain = 0,
  Outline = 1,
  Shadow = 2,
  Glow = 3,
  Italics = 4,
  Bold = 5,
  Underline = 6,
  Strikethrough = 7,
  Every = 8,
};

class Label : public Node, public LabelProtocol, public BlendProtocol
{
public:
  enum class FontKind : std::int32_t
  {
    TrueType = 0,
    BitmapFont = 1,
    CharMap = 2,
    SystemFont = 3,
  };
  using FitMode = LabelFitMode;

  // One letter of the last layout, by letter index.
  struct LetterRecord
  {
    char32_t codePoint = 0;
    bool drawn = false;
    // Top-left corner of the quad relative to the text's top-left corner, points, y up.
    float x = 0.0f;
    float y = 0.0f;
    std::int32_t atlasIndex = -1;
    std::int32_t lineIndex = 0;
  };

  // The shadow, outline and text passes of one atlas page; each command holds its own program state.
  struct PageCommands
  {
    PageCommands();
    PageCommands(const PageCommands& other);
    PageCommands& operator=(const PageCommands&) = delete;
    ~PageCommands();

    CustomCommand textCommand;
    CustomCommand outlineCommand;
    CustomCommand shadowCommand;
  };

  // Measures the token that starts at the index: (text, first letter, letter count) -> letters.
  using TokenMeasurer = int (Label::*)(const std::u32string&, int, int);

  explicit Label(TextHAlignment horizontal = TextHAlignment::Left,
                 TextVAlignment vertical = TextVAlignment::Top);
  ~Label() override;
  Label(const Label&) = delete;
  Label& operator=(const Label&) = delete;

  // Each is deferred-released; null when allocation fails.
  static Label* makeEmpty();
  static Label* makeWithSystemFont(const std::string& text, const std::string& fontName, float fontSize,
                                   const Extent2F& dimensions = Extent2F(),
                                   TextHAlignment horizontal = TextHAlignment::Left,
                                   TextVAlignment vertical = TextVAlignment::Top);
  // Null only when the font file does not exist.
  static Label* makeWithFontFile(const std::string& text, const std::string& fontFile, float fontSize,
                                 const Extent2F& dimensions = Extent2F(),
                                 TextHAlignment horizontal = TextHAlignment::Left,
                                 TextVAlignment vertical = TextVAlignment::Top);
  bool setUpWithFontFile(const std::string& text, const std::string& fontFile, float fontSize,
                         const Extent2F& dimensions);

  // Font set-up. A failed set-up resets the whole label (an empty system-font label) and gives false.
  virtual bool assignTrueTypeConfig(const TrueTypeConfig& config);
  virtual const TrueTypeConfig& readTrueTypeConfig() const { return trueTypeConfig; }
  virtual bool assignBitmapFont(const std::string& file, float fontSize = 0.0f);
  // The image rectangle is in pixels.
  virtual bool assignBitmapFontRegion(const std::string& file, const Box2F& imageRect, bool rotated,
                                      float fontSize = 0.0f);
  virtual bool assignBitmapFontSubTexture(const std::string& file, const std::string& subTextureKey,
                                          float fontSize = 0.0f);
  virtual bool assignBitmapFontOffset(const std::string& file, const Vector2F& imageOffset,
                                      float fontSize = 0.0f);
  virtual bool assignCharMapImage(const std::string& imageFile, int itemWidth, int itemHeight, int firstChar);
  virtual bool assignCharMapTexture(Texture2D* texture, int itemWidth, int itemHeight, int firstChar);
  virtual bool assignCharMapPlist(const std::string& plistFile);
  virtual void assignSystemFontName(const std::string& fontName);
  virtual const std::string& readSystemFontName() const { return systemFontName; }
  virtual void assignSystemFontSize(float size);
  virtual float readSystemFontSize() const { return systemFontSize; }
  virtual void markSystemFontDirty() { systemFontDirty = true; }

  void assignText(const std::string& text) override;
  const std::string& readText() const override { return utf8Text; }
  virtual void assignTextColour(const ByteRGBA& colour);

  // Effects.
  virtual void applyShadow(const ByteRGBA& colour = ByteRGBA(0, 0, 0, 255),
                           const Extent2F& offset = Extent2F(2, -2), int blurRadius = 0);
  virtual void applyOutline(const ByteRGBA& colour, int size = -1);
  virtual void applyGlow(const ByteRGBA& colour);
  virtual void clearAllEffects();
  virtual void clearEffect(TextEffect effect);

  virtual void refreshContent();
  // The sprite of one drawn letter, made on first request; null for the system font, a letter
  // without quad, or an index past the letters.
  virtual Sprite* letterAt(int index);

  const BlendFactors& readBlend() const override { return blend; }
  void assignBlend(const BlendFactors& factors) override;

  virtual void assignFontAtlas(FontAtlas* atlas, bool distanceField = false, bool a8Program = false);
  virtual bool layOutText();
  virtual void refreshProgram();

  // Node operations.
  std::string describe() const override;
  void assignGlobalDepth(float depth) override;
  const Extent2F& readContentExtent() const override;
  Box2F readBoundingBox() const override;
  void propagateParentOpacity(std::uint8_t parentOpacity) override;
  void propagateParentColour(const ByteRGB& parentColour) override;
  void assignOpacityTintsColour(bool on) override;
  bool isOpacityTintingColour() const override { return opacityTintsColourFlag; }
  void assignCameraMask(std::uint16_t mask, bool applyToChildren) override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  void assignProgramState(backend::ProgramState* state) override;
  void refreshColourState() override;

  // Layout properties; each marks the content dirty only when the value changes.
  void applyDimensions(float width, float height);
  void applyAlignments(TextHAlignment horizontal, TextVAlignment vertical);
  void assignLineBreakWithoutSpaces(bool on);
  // Pixels.
  void assignLineHeight(float height);
  void assignBitmapFontSize(float size);
  // Nothing in the engine changes these from their defaults; they stay for callers that need them.
  void assignFitMode(FitMode mode);
  void assignLineSpacing(float spacing);
  void assignWrapEnabled(bool on);

  // Readers.
  FontKind readFontKind() const { return fontKind; }
  FontAtlas* readFontAtlas() const { return fontAtlas; }
  TextHAlignment readHorizontalAlignment() const { return horizontalAlignment; }
  TextVAlignment readVerticalAlignment() const { return verticalAlignment; }
  FitMode readFitMode() const { return fitMode; }
  float readLineHeight() const { return lineHeight; }
  float readLineSpacing() const { return lineSpacing; }
  float readAdditionalKerning() const { return additionalKerning; }
  bool isLineBreakWithoutSpaces() const { return lineBreakWithoutSpaces; }
  float readMaxLineWidth() const { return maxLineWidth; }
  const Extent2F& readDimensions() const { return dimensions; }
  float readLabelWidth() const { return labelWidth; }
  float readLabelHeight() const { return labelHeight; }
  bool isWrapEnabled() const { return wrapEnabled; }
  bool isContentDirty() const { return contentDirty; }
  bool isSystemFontDirty() const { return systemFontDirty; }
  const std::u32string& readUtf32Text() const { return utf32Text; }
  int readLineCount() const { return lineCount; }
  int readLetterCount() const { return letterCount; }
  float readTextHeight() const { return textHeight; }
  const std::vector<float>& readLineWidths() const { return lineWidths; }
  const std::vector<float>& readLineOffsets() const { return lineOffsets; }
  float readLetterYOffset() const { return letterYOffset; }
  float readClipTop() const { return clipTop; }
  float readClipBottom() const { return clipBottom; }
  const std::vector<LetterRecord>& readLetterRecords() const { return letterRecords; }
  const std::vector<SpriteBatchNode*>& readPageBatches() const { return pageBatches; }
  const std::vector<PageCommands>& readPageCommands() const { return pageCommands; }
  const QuadCommand& readQuadCommand() const { return quadCommand; }
  float readBitmapFontSize() const { return bitmapFontSize; }
  float readBitmapFontScale() const { return bitmapFontScale; }
  float readRequestedFontSize() const { return requestedFontSize; }
  TextEffect readCurrentEffect() const { return currentEffect; }
  const Color4F& readEffectColour() const { return effectColour; }
  const ByteRGBA& readTextColour() const { return textColour; }
  float readOutlineSize() const { return outlineSize; }
  bool isShadowEnabled() const { return shadowEnabled; }
  const Extent2F& readShadowOffset() const { return shadowOffset; }
  const Color4F& readShadowColour() const { return shadowColour; }
  bool usesDistanceField() const { return distanceFieldInUse; }
  bool usesA8Program() const { return a8ProgramInUse; }
  bool isBold() const { return boldOn; }
  bool isStrikethrough() const { return strikethroughOn; }
  DrawNode* readUnderlineNode() const { return underlineNode; }
  Sprite* readTextSprite() const { return textSprite; }
  Sprite* readShadowSprite() const { return shadowSprite; }
  bool isInsideBounds() const { return insideBounds; }
  const std::unordered_map<int, Sprite*>& readLetters() const { return letters; }

protected:
  void clearToDefaults();
  bool prepareTrueType(const TrueTypeConfig& config);
  bool prepareBitmapFont(const std::string& file, const Box2F& imageRect, bool rotated,
                         const std::string& key, float fontSize);
  bool prepareCharMap(FontAtlas* atlas);
  void reapplyFontSize();

  // System font.
  SystemFontStyle buildSystemFontStyle() const;
  void makeSystemFontSprite(const SystemFontStyle& style);
  void makeSystemFontShadow(const SystemFontStyle& style);

  // Layout.
  int countLetters();
  float refreshBitmapFontScale();
  bool wrapLinesByWord();
  bool wrapLinesByCharacter();
  bool wrapLines(TokenMeasurer measurer);
  int measureFirstWord(const std::u32string& text, int first, int count);
  int measureFirstCharacter(const std::u32string& text, int first, int count);
  void storeSkippedLetter(int index, char32_t codePoint);
  void storeDrawnLetter(const Vector2F& position, char32_t codePoint, int index, int lineIndex);
  void computeLineOffsets();
  // Lays the letters out into lines from scratch (by word or by character) and places the lines.
  void wrapLines();
  bool exceedsHeight();
  bool exceedsWidth();
  float shrinkStartSize() const;
  void shrinkToFit(bool (Label::*predicate)());
  void applyShrunkFontSize(float size);
  bool placeQuads();
  bool lookUpDefinition(char32_t codePoint, LetterDefinition& out) const;
  float letterScale() const;

  // Letters.
  void refreshLetterSprites();

  // Drawing.
  void describeVertexLayout();
  void prepareBatchPrograms(PageCommands& record);
  void fillBatchCommand(TextureAtlas* atlas, CustomCommand& command);
  void emitBatchCommands(PageCommands& record, TextureAtlas* atlas, Renderer* renderer);
  void refreshBlendState();
  void locateUniforms();

  // Keeping references.
  void dropPageBatches();
  void handAtlasBack();
  void dropTextSprites();
  void makeUnderlineNode();
  void handleAtlasPurge(EventCustom* event);
  void handleAtlasReset(EventCustom* event);
  void bindAtlasListeners();

  // Font and text.
  FontKind fontKind = FontKind::SystemFont;
  bool contentDirty = false;
  std::u32string utf32Text;
  std::string utf8Text;
  int lineCount = 0;
  std::string bitmapFontPath;
  std::string bitmapFontKey;
  Box2F bitmapFontRect;
  bool bitmapFontRotated = false;
  TrueTypeConfig trueTypeConfig;
  float outlineSize = 0.0f;
  bool systemFontDirty = false;
  std::string systemFontName = "Helvetica";
  float systemFontSize = 12.0f;
  Sprite* textSprite = nullptr;
  Sprite* shadowSprite = nullptr;
  FontAtlas* fontAtlas = nullptr;
  // A purged atlas is still held until its reset event arrives, so that the purging atlas outlives
  // the events it raises.
  FontAtlas* purgedAtlas = nullptr;
  std::vector<SpriteBatchNode*> pageBatches;
  std::vector<LetterRecord> letterRecords;
  Sprite* reusedLetter = nullptr;
  Box2F reusedRect;
  int letterCount = 0;

  // Layout properties and results.
  float lineHeight = 0.0f;
  float lineSpacing = 0.0f;
  float additionalKerning = 0.0f;
  std::unique_ptr<int[]> horizontalKernings;
  int kerningCount = 0;
  bool lineBreakWithoutSpaces = false;
  float maxLineWidth = 0.0f;
  Extent2F dimensions;
  float labelWidth = 0.0f;
  float labelHeight = 0.0f;
  TextHAlignment horizontalAlignment = TextHAlignment::Left;
  TextVAlignment verticalAlignment = TextVAlignment::Top;
  float textHeight = 0.0f;
  std::vector<float> lineWidths;
  std::vector<float> lineOffsets;
  float letterYOffset = 0.0f;
  float clipTop = 0.0f;
  float clipBottom = 0.0f;

  // Effects and drawing.
  TextEffect currentEffect = TextEffect::Plain;
  Color4F effectColour{0.0f, 0.0f, 0.0f, 1.0f};
  ByteRGBA textColour{255, 255, 255, 255};
  Color4F textColourF{1.0f, 1.0f, 1.0f, 1.0f};
  QuadCommand quadCommand;
  std::vector<PageCommands> pageCommands;
  Matrix4F shadowTransform;
  bool distanceFieldInUse = false;
  bool a8ProgramInUse = false;
  bool shadowDirty = false;
  bool shadowEnabled = false;
  Extent2F shadowOffset;
  Color4F shadowColour;
  ByteRGB shadowColourBytes;
  std::uint8_t shadowOpacity = 0;
  float shadowBlurRadius = 0.0f;
  bool blendAssigned = false;
  BlendFactors blend{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  bool insideBounds = true;
  bool opacityTintsColourFlag = false;
  backend::UniformPlace mvpPlace;
  backend::UniformPlace texturePlace;
  backend::UniformPlace texture1Place;
  backend::UniformPlace textColourPlace;
  backend::UniformPlace effectColourPlace;
  backend::UniformPlace effectTypePlace;

  // Letters taken out as sprites; each lives as a child of the label.
  std::unordered_map<int, Sprite*> letters;

  EventListenerCustom* purgeListener = nullptr;
  EventListenerCustom* resetListener = nullptr;

  bool wrapEnabled = true;
  float bitmapFontSize = -1.0f;
  float bitmapFontScale = 1.0f;
  FitMode fitMode = FitMode::Unfitted;
  float requestedFontSize = 0.0f;
  bool boldOn = false;
  DrawNode* underlineNode = nullptr;
  bool strikethroughOn = false;
};

} // namespace engine
