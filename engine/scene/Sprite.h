// The textured node: a rectangle of a texture, a sprite frame, a polygon mesh or a nine-slice stretch
// of an image, tinted by its colour and opacity, drawn with one batchable triangles command, or kept
// as one quad in a sprite batch's atlas.
#pragma once

#include "engine/foundation/Box2F.h"
#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Matrix4F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"
#include "engine/scene/TexturedVertexLayout.h"
#include "engine/scene/SpriteFrame.h"

#include <cstdint>
#include <string>

namespace engine
{

class SpriteBatchNode;
class Texture2D;
class TextureAtlas;

enum class SpriteRenderMode : std::int32_t
{
  Quad = 0,
  Polygon = 1,
  NineSlice = 2,
  BatchQuad = 3,
};

class Sprite : public Node, public TextureProtocol
{
public:
  // The texture shown where a sprite has none, kept in the texture cache under this key.
  static constexpr const char* whiteTextureKey = "/engine_2x2_white_image";

  Sprite();
  ~Sprite() override;
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // Null when allocation or preparation fails; otherwise owed to the release pool.
  static Sprite* make();
  static Sprite* makeFromTexture(Texture2D* texture);
  static Sprite* makeFromTextureRect(Texture2D* texture, const Box2F& rect, bool rotated);
  static Sprite* makeFromFile(const std::string& file);
  static Sprite* makeFromFrame(SpriteFrame* frame);
  static Sprite* makeFromFrameName(const std::string& name);

  std::string describe() const override;

  // Transform setters mark the quad (and those below) for refreshing: a batch reads the marks.
  void assignScaleX(float value) override;
  void assignScaleY(float value) override;
  void assignScale(float value) override;
  void assignScaleXY(float x, float y) override;
  void assignPosition(const Vector2F& value) override;
  void assignPositionXY(float x, float y) override;
  void assignPositionZ(float z) override;
  void assignSkewX(float degrees) override;
  void assignSkewY(float degrees) override;
  void assignAnchor(const Vector2F& value) override;
  void assignVisibility(bool on) override;
  void assignRotation(float degrees) override;
  void assignRotationSkewX(float degrees) override;
  void assignRotationSkewY(float degrees) override;
  void assignContentExtent(const Extent2F& value) override;

  // Routed through attachChildWithName, so that a child attached either way joins the batch.
  void attachChild(Node* child) override;
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& childName) override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void changeChildDepth(Node* child, std::int32_t depth) override;
  void sortChildrenByDepth() override;

  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void refreshTransformRecursive() override;
  void assignOpacityTintsColour(bool on) override;
  bool isOpacityTintingColour() const override { return opacityTintsColour; }
  void assignProgramState(backend::ProgramState* state) override;
  bool prepare() override;
  void refreshColourState() override;

  virtual SpriteBatchNode* readBatchNode() const { return batchNode; }
  virtual void assignBatchNode(SpriteBatchNode* batch);
  virtual void assignTextureFile(const std::string& file);
  void assignTexture(Texture2D* value) override;
  Texture2D* readTexture() const override { return texture; }
  virtual void assignTextureRect(const Box2F& value);
  virtual void assignTextureRectFull(const Box2F& value, bool rotated, const Extent2F& untrimmedSize);
  virtual void assignVertexRect(const Box2F& value) { rect = value; }
  // Nine-slice centre in fractions of the image, y from the top.
  virtual void assignCentreRectNormalised(const Box2F& value);
  virtual Box2F readCentreRectNormalised() const;
  // Nine-slice centre in points of the untrimmed image, y from the top.
  virtual void assignCentreRect(const Box2F& value);
  virtual Box2F readCentreRect() const;
  virtual void assignFrameNamed(const std::string& frameName);
  virtual void assignFrame(SpriteFrame* value);
  virtual bool isShowingFrame(SpriteFrame* value) const;
  virtual SpriteFrame* readFrame() const;
  // Shows the frame at the index of the named animation of the animation cache.
  virtual void assignFrameFromAnimation(const std::string& animationName, std::uint32_t index);
  virtual bool needsQuadRefresh() const { return quadDirty; }
  virtual void assignNeedsQuadRefresh(bool on) { quadDirty = on; }
  void assignBlend(const BlendFactors& value) override { blend = value; }
  const BlendFactors& readBlend() const override { return blend; }
  virtual bool prepareFromTexture(Texture2D* value);
  virtual bool prepareFromPolygonFile(const PolygonMesh& mesh);
  virtual bool prepareFromPolygon(const PolygonMesh& mesh, std::int32_t room);
  virtual bool prepareFromTextureRect(Texture2D* value, const Box2F& region);
  virtual bool prepareFromTextureRectRotated(Texture2D* value, const Box2F& region, bool rotated);
  virtual bool prepareFromFrame(SpriteFrame* value);
  virtual bool prepareFromFrameName(const std::string& frameName);
  virtual bool prepareFromFile(const std::string& file);
  virtual bool prepareFromFileRect(const std::string& file, const Box2F& region);
  virtual void describeVertexLayout();
  virtual void assignShaderSources(const char* vertexSource, const char* fragmentSource);
  virtual void assignTextureCoords(const Box2F& region) { computeTextureCoords(region, &quad); }
  virtual void computeTextureCoords(const Box2F& region, TexturedQuad* target);
  virtual void computeVertexCoords(const Box2F& region, TexturedQuad* target);
  virtual void refreshBlend();
  virtual void markAncestorsReorder();
  virtual void assignNeedsQuadRefreshRecursive(bool on);
  virtual void mirrorVerticesX();
  virtual void mirrorVerticesY();
  virtual void bindTextureToProgram();

  void assignMirroredX(bool on);
  void assignMirroredY(bool on);
  bool isMirroredX() const { return mirroredX; }
  bool isMirroredY() const { return mirroredY; }
  void assignStretchEnabled(bool on);
  bool isStretchEnabled() const { return stretchEnabled; }
  void refreshStretchFactor();
  void refreshGeometry();
  // Overwrites the vertex data of a sprite prepared by prepareFromPolygon, within the room given there.
  void assignPolygonMesh(const PolygonMesh& mesh);

  // Readers of the drawing state.
  SpriteRenderMode readRenderMode() const { return renderMode; }
  const Box2F& readRect() const { return rect; }
  bool isRectRotated() const { return rectRotated; }
  const Vector2F& readStretchFactor() const { return stretchFactor; }
  const Extent2F& readUntrimmedContentExtent() const { return untrimmedContentExtent; }
  const Vector2F& readOffsetPosition() const { return offsetPosition; }
  const TexturedQuad& readQuad() const { return quad; }
  const PolygonMesh& readPolygon() const { return polygon; }
  std::int32_t readAtlasIndex() const { return atlasIndex; }
  TextureAtlas* readTextureAtlas() const { return textureAtlas; }
  bool isHiddenInBatch() const { return hiddenInBatch; }
  const Matrix4F& readTransformToBatch() const { return transformToBatch; }
  const TrianglesCommand& readCommand() const { return command; }
  const std::string& readFileName() const { return fileName; }
  std::int32_t readFileKind() const { return fileKind; }

protected:
  // Runs after every transform setter.
  void markQuadsForRefresh();
  // The four corners of the untransformed rectangle the quad covers.
  void placeQuadAtRest();
  // Whether the node, or the quad it keeps, uses the given texture for its coordinates.
  Texture2D* coordinateTexture() const;
  float contentScaleFactor() const;
  const Matrix4F* projectionMatrix() const;
  Texture2D* whiteTexture() const;
  bool acceptsBatchedChild(Node* child) const;
  void joinBatchAfterAttach(Node* child, bool orderWasDirty);
  void refreshBatchedQuad();
  void releaseSliceArrays();
  void allocateSliceArrays();
  void refreshNineSliceGeometry();

  TextureAtlas* textureAtlas = nullptr;
  std::int32_t atlasIndex = 0;
  SpriteBatchNode* batchNode = nullptr;
  bool quadDirty = false;
  bool quadRefreshRecursive = false;
  bool hiddenInBatch = false;
  Matrix4F transformToBatch;
  BlendFactors blend;
  Texture2D* texture = nullptr;
  SpriteFrame* frame = nullptr;
  TrianglesCommand command;
  backend::UniformPlace mvpLocation;
  backend::UniformPlace textureLocation;
  backend::UniformPlace alphaTextureLocation;
  Box2F rect;
  bool rectRotated = false;
  Box2F centreRectNormalised{0.0f, 0.0f, 1.0f, 1.0f};
  SpriteRenderMode renderMode = SpriteRenderMode::Quad;
  Vector2F stretchFactor{1.0f, 1.0f};
  Extent2F untrimmedContentExtent;
  Vector2F offsetPosition;
  Vector2F unflippedOffset;
  TexturedQuad quad;
  TexturedVertex* sliceVertices = nullptr;
  std::uint16_t* sliceIndices = nullptr;
  PolygonMesh polygon;
  bool opacityTintsColour = false;
  bool mirroredX = false;
  bool mirroredY = false;
  bool insideBounds = true;
  std::string fileName;
  std::int32_t fileKind = 0;
  bool stretchEnabled = true;

  friend class SpriteBatchNode;
};

} // namespace engine
