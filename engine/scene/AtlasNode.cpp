/*
 * Draws the quads of a texture atlas that the node owns, and keeps blend factors and colour in
 * line with that texture's alpha. Preparation makes the atlas and works out how many cells fit;
 * both it and a later change of texture go through adoptTextureAlpha, which picks the blend and
 * whether opacity is multiplied into the colour. Colour therefore exists twice: as it was set, in
 * colourUnmodified, and as handed to the base node, possibly darkened. Without an atlas, program
 * state or texture nothing is drawn.
 */
#include "engine/scene/AtlasNode.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/NodeProgram.h"
#include "engine/scene/TexturedVertexLayout.h"

#include <algorithm>
#include <limits>
#include <new>

namespace engine
{

AtlasNode::AtlasNode()
{
  backend::ProgramState* state =
      adoptProgramState(this, backend::Program::standardProgram(backend::ProgramType::PositionTextureColour));
  // The command then has no program state either, and emitDrawCommands returns early.
  if (state == nullptr)
    return;
  command.pipelineSetup.programState = state;
  textureLocation = state->locateUniform("u_texture");
  mvpLocation = state->locateUniform("u_MVPMatrix");
  describeTexturedVertexLayout(state);
}

AtlasNode::~AtlasNode()
{
  if (textureAtlas != nullptr)
    textureAtlas->dropReference();
}

bool AtlasNode::prepareWithTileTexture(Texture2D* texture, std::int32_t width, std::int32_t height,
                                       std::int32_t itemsToRender)
{
  itemWidth = width;
  itemHeight = height;
  // White and tinting must be set before adoptTextureAlpha runs: it carries over the current
  // colour through readColour, which returns colourUnmodified while tinting is on.
  colourUnmodified = ByteRGB(255, 255, 255);
  opacityTintsColour = true;
  blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
  if (textureAtlas != nullptr)
    textureAtlas->dropReference();
  textureAtlas = new (std::nothrow) TextureAtlas();
  if (textureAtlas == nullptr)
    return false;
  // A negative itemsToRender asks for an atlas of 0 quads.
  textureAtlas->prepare(texture, static_cast<std::uint64_t>(std::max(itemsToRender, 0)));
  adoptTextureAlpha();
  Texture2D* atlasTexture = textureAtlas->atlasTexture();
  const Extent2F size = atlasTexture == nullptr ? Extent2F()
                        : ignoresContentScale   ? atlasTexture->sizeInPixels()
                                                : atlasTexture->sizeInPoints();
  // Whole cells only; a cell size of 0 (which callers must not pass) gives no cells.
  const auto cells = [](float extent, std::int32_t cell)
  {
    if (cell <= 0)
      return 0;
    // A width of 100 with cells of 32 gives 3.125, cut to 3. Counts too big for 32 bits are
    // capped, because converting such a float is undefined.
    const float count = extent / static_cast<float>(cell);
    return count >= 2147483647.0f ? std::numeric_limits<std::int32_t>::max()
                                  : static_cast<std::int32_t>(count);
  };
  itemsPerRow = cells(size.width, itemWidth);
  itemsPerColumn = cells(size.height, itemHeight);
  quadsToDraw = itemsToRender;
  return true;
}

void AtlasNode::adoptTextureAlpha()
{
  const Texture2D* texture = textureAtlas != nullptr ? textureAtlas->atlasTexture() : nullptr;
  const bool premultiplied = texture != nullptr && texture->alphaIsPremultiplied();
  if (premultiplied)
  {
    // The colour channels already contain alpha, so the source factor is One and opacity has to be
    // multiplied into the colour as well.
    blend = BlendFactors{backend::BlendFactor::One, backend::BlendFactor::OneMinusSourceAlpha};
    assignOpacityTintsColour(true);
  }
  else
  {
    blend = BlendFactors{backend::BlendFactor::SourceAlpha, backend::BlendFactor::OneMinusSourceAlpha};
    assignOpacityTintsColour(false);
  }
  opacityTintsColour = premultiplied;
}

void AtlasNode::assignOpacity(std::uint8_t value)
{
  Node::assignOpacity(value);
  // Starts again from colourUnmodified, not from the tinted colour, so repeated changes of opacity
  // do not darken it further.
  if (opacityTintsColour)
    assignColour(colourUnmodified);
}

const ByteRGB& AtlasNode::readColour() const
{
  return opacityTintsColour ? colourUnmodified : Node::readColour();
}

void AtlasNode::assignColour(const ByteRGB& value)
{
  colourUnmodified = value;
  ByteRGB tinted = value;
  if (opacityTintsColour)
  {
    // The division truncates: 200 at opacity 128 gives 25600 / 255, stored as 100.
    tinted.r = static_cast<std::uint8_t>(value.r * shownOpacity / 255);
    tinted.g = static_cast<std::uint8_t>(value.g * shownOpacity / 255);
    tinted.b = static_cast<std::uint8_t>(value.b * shownOpacity / 255);
  }
  Node::assignColour(tinted);
}

void AtlasNode::assignOpacityTintsColour(bool on)
{
  // Copied before the flag changes, since readColour chooses by the flag: once tinting is off it
  // would return the darkened colour.
  const ByteRGB current = readColour();
  opacityTintsColour = on;
  assignColour(current);
}

Texture2D* AtlasNode::readTexture() const
{
  return textureAtlas != nullptr ? textureAtlas->atlasTexture() : nullptr;
}

void AtlasNode::assignTexture(Texture2D* texture)
{
  if (textureAtlas == nullptr)
    return;
  textureAtlas->assignTexture(texture);
  adoptTextureAlpha();
}

void AtlasNode::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  // The atlas's quad count only decides whether to draw at all; how many quads are drawn comes
  // from quadsToDraw.
  if (renderer == nullptr || textureAtlas == nullptr || textureAtlas->quadCount() == 0)
    return;
  backend::ProgramState* state = command.pipelineSetup.programState;
  Texture2D* texture = textureAtlas->atlasTexture();
  if (state == nullptr || texture == nullptr)
    return;
  state->bindTextureAt(textureLocation, 0, texture->gpuTexture());
  Matrix4F projection;
  if (director != nullptr)
    projection = director->readTopMatrix(Director::Projection);
  state->storeUniformValue(mvpLocation, projection.m, sizeof projection.m);
  // Never more than the atlas holds, whatever quadsToDraw says.
  const std::int64_t drawn =
      std::clamp<std::int64_t>(quadsToDraw, 0, static_cast<std::int64_t>(textureAtlas->capacity()));
  command.prepareQuads(globalDepth, texture, blend, textureAtlas->readQuads(),
                       static_cast<std::uint32_t>(drawn), modelView, flags);
  renderer->submitCommand(&command);
}

} // namespace engine
