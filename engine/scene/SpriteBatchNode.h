// Draws all its sprite descendants from one texture with one quad command: each batched sprite keeps
// its quad, already transformed into the batch's space, in the batch's texture atlas.
#pragma once

#include "engine/render/BlendFactors.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/backend/Types.h"
#include "engine/scene/BlendProtocol.h"
#include "engine/scene/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine
{

class Sprite;
class Texture2D;
class TextureAtlas;

class SpriteBatchNode : public Node, public TextureProtocol
{
public:
  // The atlas capacity a batch made without one starts with.
  static constexpr std::int64_t defaultCapacity = 29;

  SpriteBatchNode() = default;
  ~SpriteBatchNode() override;
  SpriteBatchNode(const SpriteBatchNode&) = delete;
  SpriteBatchNode& operator=(const SpriteBatchNode&) = delete;

  // Null for a null texture or when preparation fails; otherwise owed to the release pool.
  static SpriteBatchNode* makeWithTexture(Texture2D* texture, std::int64_t capacity);
  bool prepareWithTexture(Texture2D* texture, std::int64_t capacity);

  std::string describe() const override;
  // Routed through attachChildWithName, so that a child attached either way joins the batch.
  void attachChild(Node* child) override;
  void attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag) override;
  void attachChildWithName(Node* child, std::int32_t depth, const std::string& childName) override;
  void detachChild(Node* child, bool cleanup) override;
  void detachAllChildren(bool cleanup) override;
  void changeChildDepth(Node* child, std::int32_t depth) override;
  void sortChildrenByDepth() override;
  void emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags) override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  void assignProgramState(backend::ProgramState* state) override;
  bool prepare() override;

  Texture2D* readTexture() const override;
  void assignTexture(Texture2D* texture) override;
  void assignBlend(const BlendFactors& value) override { blend = value; }
  const BlendFactors& readBlend() const override { return blend; }
  virtual void assignShaderSources(const char* vertexSource, const char* fragmentSource);

  // Adds the sprite and its sprite children at the end of the atlas order.
  void appendSprite(Sprite* sprite);
  // Takes the sprite and its children out of the atlas.
  void removeSprite(Sprite* sprite);
  // Places a sprite's quad at the index, for callers that keep their own order (labels, tile layers);
  // the sprite does not join the descendants.
  void insertSpriteQuad(Sprite* sprite, std::int64_t index);
  void reserveQuads(std::int64_t count);
  // Gives the sprite and its children their atlas places from next on, children of negative depth first.
  void refreshAtlasIndex(Sprite* sprite, std::int64_t* next);

  TextureAtlas* readTextureAtlas() const { return textureAtlas; }
  const std::vector<Sprite*>& readDescendants() const { return descendants; }
  const QuadCommand& readCommand() const { return command; }

private:
  void assignBlendFromTexture(const Texture2D* texture);
  // Grows the atlas by a third; false when the memory cannot be had.
  bool growAtlas();
  void placeInAtlas(Sprite* sprite, std::int64_t* next);
  bool accepts(Node* child) const;

  TextureAtlas* textureAtlas = nullptr;
  BlendFactors blend;
  QuadCommand command;
  backend::UniformPlace mvpLocation;
  backend::UniformPlace textureLocation;
  std::vector<Sprite*> descendants;

  friend class Sprite;
};

} // namespace engine
