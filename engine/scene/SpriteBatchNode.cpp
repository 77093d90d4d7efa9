/*
 * Keeps one quad per batched sprite in a shared texture atlas and submits them together as a
 * single quad command. Attaching a sprite appends its quad and those of its sprite children,
 * detaching removes them, and a dirty flag defers ordering until the next traversal. Traversal
 * then sorts the children, swaps quads into drawing order, refreshes the sprites' transforms and
 * hands the atlas to the renderer. For appended sprites three things must agree: the position in
 * descendants, the sprite's atlasIndex and the quad's place in the atlas. Preparation must come
 * first, since it creates the atlas.
 */
#include "engine/scene/SpriteBatchNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/backend/BuiltinShaders.h"
#include "engine/render/backend/Device.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/scene/NodeProgram.h"
#include "engine/scene/Sprite.h"

#include <algorithm>
#include <new>
#include <utility>

namespace engine
{

SpriteBatchNode::~SpriteBatchNode()
{
  // Sprites held elsewhere outlive the batch: they must not keep pointing at its atlas.
  for (Sprite* sprite : descendants)
  {
    sprite->assignBatchNode(nullptr);
  }
  descendants.clear();
  if (textureAtlas != nullptr)
  {
    textureAtlas->dropReference();
    textureAtlas = nullptr;
  }
}

// The creation reference is dropped when preparation fails, which destroys the batch, and
// otherwise passes to the release pool. A caller that wants to keep the batch has to attach it or
// add a reference of its own.
SpriteBatchNode* SpriteBatchNode::makeWithTexture(Texture2D* texture, std::int64_t capacity)
{
  auto* batch = new (std::nothrow) SpriteBatchNode();
  if (batch == nullptr)
  {
    return nullptr;
  }
  if (!batch->prepareWithTexture(texture, capacity))
  {
    batch->dropReference();
    return nullptr;
  }
  batch->deferRelease();
  return batch;
}

// Prepares a batch without a picture: the capacity of 0 falls back to defaultCapacity, so the
// atlas starts with room for 29 quads. A real texture can follow through assignTexture.
bool SpriteBatchNode::prepare()
{
  auto* empty = new (std::nothrow) Texture2D();
  if (empty == nullptr)
  {
    return false;
  }
  // The pool owns the creation reference from here on, so neither outcome of prepareWithTexture
  // has to release the texture.
  empty->deferRelease();
  return prepareWithTexture(empty, 0);
}

bool SpriteBatchNode::prepareWithTexture(Texture2D* texture, std::int64_t capacity)
{
  if (texture == nullptr)
  {
    return false;
  }
  assignBlendFromTexture(texture);
  // Zero and negative capacities become 29. This also keeps the unsigned cast below from turning
  // -1 into an enormous count.
  if (capacity < 1)
  {
    capacity = defaultCapacity;
  }
  // The new atlas is complete before the old one is released, so a failure here leaves the batch
  // with the atlas it had.
  auto* atlas = new (std::nothrow) TextureAtlas();
  if (atlas == nullptr)
  {
    return false;
  }
  if (!atlas->prepare(texture, static_cast<std::uint64_t>(capacity)))
  {
    printLog("SpriteBatchNode: no memory for an atlas of %lld quads", static_cast<long long>(capacity));
    atlas->dropReference();
    return false;
  }
  if (textureAtlas != nullptr)
  {
    textureAtlas->dropReference();
  }
  // Takes over the atlas's creation reference; the destructor or a later preparation drops it.
  textureAtlas = atlas;
  assignBlendFromTexture(textureAtlas->atlasTexture());
  children.reserve(static_cast<std::size_t>(capacity));
  descendants.reserve(static_cast<std::size_t>(capacity));
  // A batch without a graphics device still counts as prepared; emitDrawCommands submits nothing
  // for as long as programState is null.
  assignShaderSources(backend::shaders::textureColourVertex, backend::shaders::textureColourFragment);
  return true;
}

std::string SpriteBatchNode::describe() const
{
  return "<SpriteBatchNode | tag = " + std::to_string(tag) + ">";
}

void SpriteBatchNode::assignBlendFromTexture(const Texture2D* texture)
{
  if (texture != nullptr && texture->alphaIsPremultiplied())
  {
    blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  }
  else
  {
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
  }
}

Texture2D* SpriteBatchNode::readTexture() const
{
  return textureAtlas != nullptr ? textureAtlas->atlasTexture() : nullptr;
}

// The blend follows the new texture, so factors set earlier through assignBlend are replaced. Call
// assignBlend after this to keep custom ones.
void SpriteBatchNode::assignTexture(Texture2D* texture)
{
  if (textureAtlas != nullptr)
  {
    textureAtlas->assignTexture(texture);
  }
  assignBlendFromTexture(texture);
}

// ---- Program ----

void SpriteBatchNode::assignProgramState(backend::ProgramState* state)
{
  Node::assignProgramState(state);
  command.pipelineSetup.programState = programState;
  // Uniform places belong to one program, so the old ones are cleared before the new state is
  // looked at. With a null state both stay unlocated, and emitDrawCommands tests for that before
  // it writes a uniform.
  mvpLocation = backend::UniformPlace();
  textureLocation = backend::UniformPlace();
  if (programState == nullptr)
  {
    return;
  }
  describeTexturedVertexLayout(programState);
  mvpLocation = programState->locateUniform("u_MVPMatrix");
  textureLocation = programState->locateUniform("u_texture");
}

// Each early return leaves the current program state in place.
void SpriteBatchNode::assignShaderSources(const char* vertexSource, const char* fragmentSource)
{
  backend::Device* device = backend::Device::singleton();
  if (device == nullptr || vertexSource == nullptr || fragmentSource == nullptr)
  {
    printLog("SpriteBatchNode: no graphics device to build a program for %s", describe().c_str());
    return;
  }
  backend::Program* program = device->makeProgram(vertexSource, fragmentSource);
  if (program == nullptr)
  {
    return;
  }
  adoptProgramState(this, program);
  // The state has adopted the program by now, so the reference from makeProgram can go; dropping
  // it before the adoption could destroy the program.
  program->dropReference();
}

// ---- Children ----

bool SpriteBatchNode::accepts(Node* child) const
{
  if (child == nullptr)
  {
    return false;
  }
  if (dynamic_cast<Sprite*>(child) == nullptr)
  {
    // Only sprites have a quad to keep in the atlas.
    printLog("SpriteBatchNode: %s is not a sprite and cannot join %s", child->describe().c_str(),
             describe().c_str());
    return false;
  }
  return true;
}

void SpriteBatchNode::attachChild(Node* child)
{
  if (child == nullptr)
  {
    return;
  }
  attachChildWithName(child, child->readLocalDepth(), child->readName());
}

void SpriteBatchNode::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  if (!accepts(child))
  {
    return;
  }
  Node::attachChildWithTag(child, depth, childTag);
  // A child the tree refused (it has a parent already) must not take a place in the atlas.
  if (child->readParent() == this)
  {
    appendSprite(static_cast<Sprite*>(child));
  }
}

void SpriteBatchNode::attachChildWithName(Node* child, std::int32_t depth, const std::string& childName)
{
  if (!accepts(child))
  {
    return;
  }
  Node::attachChildWithName(child, depth, childName);
  if (child->readParent() == this)
  {
    appendSprite(static_cast<Sprite*>(child));
  }
}

void SpriteBatchNode::detachChild(Node* child, bool cleanup)
{
  if (child == nullptr)
  {
    return;
  }
  // Only a child of this batch gives up its quad: another node's child has no place here.
  if (child->readParent() == this)
  {
    // The quad goes before Node::detachChild runs, because that call ends the parent link tested
    // above and may release the child.
    if (auto* sprite = dynamic_cast<Sprite*>(child))
    {
      removeSprite(sprite);
    }
  }
  Node::detachChild(child, cleanup);
}

void SpriteBatchNode::detachAllChildren(bool cleanup)
{
  // descendants holds plain pointers that carry no reference, so the sprites are unbatched before
  // Node::detachAllChildren can release them. This covers nested sprites as well as direct
  // children.
  for (Sprite* sprite : descendants)
  {
    sprite->assignBatchNode(nullptr);
  }
  Node::detachAllChildren(cleanup);
  descendants.clear();
  if (textureAtlas != nullptr)
  {
    textureAtlas->dropAllQuads();
  }
}

void SpriteBatchNode::changeChildDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr || child->readLocalDepth() == depth)
  {
    return;
  }
  Node::changeChildDepth(child, depth);
}

// Enlarges the atlas by about a third, rounded so that the result exceeds the old capacity: 29
// gives (116 + 4) / 3 = 40, and 0 gives 1. The atlas must exist.
bool SpriteBatchNode::growAtlas()
{
  const std::uint64_t capacity = textureAtlas->capacity();
  if (!textureAtlas->changeCapacity((capacity * 4 + 4) / 3))
  {
    printLog("SpriteBatchNode: no memory to grow the atlas of %s beyond %llu quads", describe().c_str(),
             static_cast<unsigned long long>(capacity));
    return false;
  }
  return true;
}

// Adds the sprite first and then its sprite children depth first, so in a batch of two a sprite
// with one child takes places 2 and 3. This is provisional: the dirty flag makes the next
// sortChildrenByDepth work out the drawing order.
void SpriteBatchNode::appendSprite(Sprite* sprite)
{
  if (sprite == nullptr || textureAtlas == nullptr)
  {
    return;
  }
  childOrderDirty = true;
  sprite->assignBatchNode(this);
  sprite->assignNeedsQuadRefresh(true);
  // The room is secured before descendants changes. If the atlas cannot grow, the sprite is
  // unbatched again and its children are not visited, so no list entry exists without a quad.
  if (textureAtlas->quadCount() == textureAtlas->capacity() && !growAtlas())
  {
    sprite->assignBatchNode(nullptr);
    return;
  }
  descendants.push_back(sprite);
  sprite->atlasIndex = static_cast<std::int32_t>(descendants.size() - 1);
  textureAtlas->placeQuadAt(sprite->quad, static_cast<std::uint64_t>(sprite->atlasIndex));
  for (Node* child : sprite->children)
  {
    if (auto* childSprite = dynamic_cast<Sprite*>(child))
    {
      appendSprite(childSprite);
    }
  }
}

// Removes one quad, closes the gap in the indices, then does the same for the sprite children. A
// sprite that is not in descendants moves no other sprite's index.
void SpriteBatchNode::removeSprite(Sprite* sprite)
{
  if (sprite == nullptr)
  {
    return;
  }
  if (textureAtlas != nullptr && sprite->atlasIndex >= 0)
  {
    textureAtlas->removeQuad(static_cast<std::uint64_t>(sprite->atlasIndex));
  }
  sprite->assignBatchNode(nullptr);
  const auto found = std::find(descendants.begin(), descendants.end(), sprite);
  if (found != descendants.end())
  {
    // Everything behind the removed quad moves down one place: with places 0 to 4 and place 2
    // removed, the sprites at 3 and 4 become 2 and 3. This must finish before the recursion below,
    // which removes the children's quads by their corrected atlasIndex.
    for (auto later = found + 1; later != descendants.end(); ++later)
    {
      --(*later)->atlasIndex;
    }
    descendants.erase(found);
  }
  for (Node* child : sprite->children)
  {
    if (auto* childSprite = dynamic_cast<Sprite*>(child))
    {
      removeSprite(childSprite);
    }
  }
}

void SpriteBatchNode::insertSpriteQuad(Sprite* sprite, std::int64_t index)
{
  if (sprite == nullptr || textureAtlas == nullptr)
  {
    return;
  }
  // The atlas keeps its quads contiguous: a place beyond the end would only grow it for nothing.
  if (index < 0 || static_cast<std::uint64_t>(index) > textureAtlas->quadCount())
  {
    printLog("SpriteBatchNode: refused to insert a quad at %lld with %llu quads in use",
             static_cast<long long>(index), static_cast<unsigned long long>(textureAtlas->quadCount()));
    return;
  }
  // One free slot is needed even when the index itself lies inside the capacity. With 29 of 29
  // quads used, inserting at 5 grows the atlas to 40; with 28 used it does not grow.
  while (static_cast<std::uint64_t>(index) >= textureAtlas->capacity() ||
         textureAtlas->quadCount() == textureAtlas->capacity())
  {
    if (!growAtlas())
    {
      return;
    }
  }
  // The atlas index has to be set before the refresh at the end, and the refresh flag is raised
  // before it too, so that the refresh works on the quad just placed.
  sprite->assignBatchNode(this);
  sprite->atlasIndex = static_cast<std::int32_t>(index);
  textureAtlas->placeQuadAt(sprite->quad, static_cast<std::uint64_t>(index));
  sprite->assignNeedsQuadRefresh(true);
  sprite->refreshTransformRecursive();
}

// Works as a lower bound: a count at or below the present capacity changes nothing, so the atlas
// is not shrunk here.
void SpriteBatchNode::reserveQuads(std::int64_t count)
{
  if (textureAtlas != nullptr && count > 0 && textureAtlas->capacity() < static_cast<std::uint64_t>(count))
  {
    textureAtlas->changeCapacity(static_cast<std::uint64_t>(count));
  }
}

// ---- Order ----

void SpriteBatchNode::sortChildrenByDepth()
{
  if (!childOrderDirty)
  {
    return;
  }
  std::vector<Node*>& order = children.order();
  std::sort(order.begin(), order.end(),
            [](const Node* a, const Node* b) { return a->sortKey() < b->sortKey(); });
  if (!children.empty())
  {
    // Every child sorts its own children first, because refreshAtlasIndex reads them in the next
    // pass and relies on ascending depth. Merging the two loops would still have to keep that
    // order for each child.
    for (Node* child : children)
    {
      child->sortChildrenByDepth();
    }
    // Places are dealt out from 0 on every sort, one counter running through all subtrees.
    std::int64_t next = 0;
    for (Node* child : children)
    {
      if (auto* sprite = dynamic_cast<Sprite*>(child))
      {
        refreshAtlasIndex(sprite, &next);
      }
    }
  }
  childOrderDirty = false;
}

// Walks a subtree in drawing order and advances *next by one for each sprite. With *next at 5 and
// childless sprite children of depths -1, 0 and 2, the first child gets 5, the sprite 6 and the
// others 7 and 8. The children must already be sorted by depth.
void SpriteBatchNode::refreshAtlasIndex(Sprite* sprite, std::int64_t* next)
{
  if (sprite == nullptr || next == nullptr)
  {
    return;
  }
  const RefVector<Node>& kids = sprite->readChildren();
  if (kids.empty())
  {
    placeInAtlas(sprite, next);
    return;
  }
  // The sprite's quad goes after its children of negative depth and before the others.
  bool placed = false;
  // The first child has the lowest depth, so if it is not negative then none is, and the sprite
  // goes ahead of them all.
  if (kids[0]->readLocalDepth() >= 0)
  {
    placeInAtlas(sprite, next);
    placed = true;
  }
  for (Node* child : kids)
  {
    if (!placed && child->readLocalDepth() >= 0)
    {
      placeInAtlas(sprite, next);
      placed = true;
    }
    if (auto* childSprite = dynamic_cast<Sprite*>(child))
    {
      refreshAtlasIndex(childSprite, next);
    }
  }
  // Still unplaced here means every child had a negative depth, so the sprite is drawn last, on
  // top of them.
  if (!placed)
  {
    placeInAtlas(sprite, next);
  }
}

// Moves a sprite to the next place by swapping it with whoever is there. To turn A, B, C into C,
// A, B: C swaps with A giving C, B, A, then A swaps with B giving C, A, B, and B is already right.
// Places below the target are final, so one pass suffices.
void SpriteBatchNode::placeInAtlas(Sprite* sprite, std::int64_t* next)
{
  const std::int64_t old = sprite->atlasIndex;
  const std::int64_t target = *next;
  const auto count = static_cast<std::int64_t>(descendants.size());
  // Advances before the early returns, so a sprite that stays put or is refused still uses up its
  // place.
  ++*next;
  if (old == target)
  {
    return;
  }
  if (old < 0 || old >= count || target >= count ||
      static_cast<std::uint64_t>(std::max(old, target)) >= textureAtlas->quadCount())
  {
    printLog("SpriteBatchNode: %s has no atlas place %lld to move to %lld", sprite->describe().c_str(),
             static_cast<long long>(old), static_cast<long long>(target));
    return;
  }
  sprite->atlasIndex = static_cast<std::int32_t>(target);
  ColourTexQuad* quads = textureAtlas->editableQuads();
  std::swap(quads[old], quads[target]);
  // The displaced sprite is found through descendants, so its index must be rewritten before the
  // list entries are swapped. Quads, indices and list entries have to change together.
  descendants[static_cast<std::size_t>(target)]->atlasIndex = static_cast<std::int32_t>(old);
  std::swap(descendants[static_cast<std::size_t>(old)], descendants[static_cast<std::size_t>(target)]);
}

// ---- Drawing ----

void SpriteBatchNode::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
  {
    return;
  }
  // Sorting comes before the visibility test, and in any case before drawing, because the order of
  // quads in the atlas is the order in which the sprites are painted.
  sortChildrenByDepth();
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  if (!isSeenByVisitingCamera())
  {
    return;
  }
  // The children are drawn through the atlas, not traversed.
  if (director != nullptr)
  {
    director->duplicateTopMatrix(Director::ModelView);
    director->replaceTopMatrix(Director::ModelView, modelViewMatrix);
  }
  emitDrawCommands(renderer, modelViewMatrix, flags);
  if (director != nullptr)
  {
    director->discardTopMatrix(Director::ModelView);
  }
}

void SpriteBatchNode::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  if (textureAtlas == nullptr || textureAtlas->quadCount() == 0)
  {
    return;
  }
  // Brings the sprites' quads up to date before the atlas is read below. It happens even when
  // nothing can be submitted for lack of a renderer or program.
  for (Node* child : children)
  {
    child->refreshTransformRecursive();
  }
  if (renderer == nullptr || programState == nullptr)
  {
    return;
  }
  // The uniform receives the projection alone; the model view matrix travels separately, as an
  // argument of prepareQuads.
  if (mvpLocation.isLocated() && director != nullptr)
  {
    const Matrix4F& projection = director->readTopMatrix(Director::Projection);
    programState->storeUniformValue(mvpLocation, projection.m, sizeof projection.m);
  }
  Texture2D* texture = textureAtlas->atlasTexture();
  if (texture != nullptr && texture->gpuTexture() != nullptr && textureLocation.isLocated())
  {
    programState->bindTextureAt(textureLocation, 0, texture->gpuTexture());
  }
  command.prepareQuads(globalDepth, texture, blend, textureAtlas->readQuads(),
                       static_cast<std::uint32_t>(textureAtlas->quadCount()), modelView, flags);
  // The command is passed by address, which is why it is a member: a local one would be gone once
  // this method returns.
  renderer->submitCommand(&command);
}

} // namespace engine
