// How a label looks and reaches the renderer: effects, the program for the font kind and effect, the
// per-page shadow, outline and text passes, the quad path of plain bitmap fonts and character maps,
// and the traversal with its lazy refresh.
#include "engine/scene/NodeProgram.h"
#include "engine/text/Label.h"

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteBatchNode.h"
#include "engine/scene/TexturedVertexLayout.h"
#include "engine/text/FontAtlas.h"

#include <new>
#include <vector>

namespace engine
{

namespace
{

constexpr std::size_t drawingQuadBytes = sizeof(ColourTexQuad);

// Does nothing without a state or a located uniform, so the drawing passes can offer a value
// without asking whether the chosen program has a place for it.
void drawingStore(backend::ProgramState* state, const backend::UniformPlace& place, const void* bytes,
                  std::size_t length)
{
  if (state != nullptr && place.isLocated())
    state->storeUniformValue(place, bytes, length);
}

// The colour texture goes to unit 0 and its alpha companion, if there is one, to unit 1. Each is
// bound only when the program has a place for it and the GPU texture exists.
void drawingBindTextures(backend::ProgramState* state, const backend::UniformPlace& texturePlace,
                         const backend::UniformPlace& texture1Place, Texture2D* texture)
{
  if (state == nullptr || texture == nullptr)
    return;
  if (texturePlace.isLocated() && texture->gpuTexture() != nullptr)
    state->bindTextureAt(texturePlace, 0, texture->gpuTexture());
  Texture2D* alpha = texture->alphaTexture();
  if (alpha != nullptr && alpha->gpuTexture() != nullptr && texture1Place.isLocated())
    state->bindTextureAt(texture1Place, 1, alpha->gpuTexture());
}

} // namespace

// ---- Programs ----

void Label::refreshProgram()
{
  using backend::ProgramType;
  ProgramType type = ProgramType::PositionTextureColour;
  // The first page stands for the whole font: if its texture has an alpha companion, the companion
  // program is chosen for the label.
  const auto plainType = [this]
  {
    if (fontAtlas != nullptr)
    {
      const auto& pages = fontAtlas->readPageTextures();
      if (!pages.empty() && pages.begin()->second != nullptr && pages.begin()->second->hasAlphaCompanion())
        return ProgramType::AlphaCompanion;
    }
    return ProgramType::PositionTextureColour;
  };
  // These kinds ignore currentEffect when choosing a program; a shadow is drawn with the same
  // program, using recoloured quads.
  if (fontKind == FontKind::BitmapFont || fontKind == FontKind::CharMap)
  {
    type = plainType();
  }
  else
  {
    switch (currentEffect)
    {
    case TextEffect::Plain:
      // Distance fields take precedence over the a8 program, and the plain choice is left for when
      // neither is in use.
      type = distanceFieldInUse ? ProgramType::LabelDistanceField
                                : (a8ProgramInUse ? ProgramType::LabelNormal : plainType());
      break;
    case TextEffect::Outline:
      type = ProgramType::LabelOutline;
      break;
    case TextEffect::Glow:
      type = distanceFieldInUse ? ProgramType::LabelDistanceFieldGlow : ProgramType::PositionTextureColour;
      break;
    default:
      // An effect without a program of its own leaves the present state untouched.
      return;
    }
  }
  // The label's override of assignProgramState locates the uniforms and prepares the page batches.
  adoptProgramState(this, backend::Program::standardProgram(type));
}

// Assigning the state already held still runs everything after the reference exchange.
// emitDrawCommands depends on this: after resizing pageCommands it calls refreshProgram to give
// the new records their programs.
void Label::assignProgramState(backend::ProgramState* state)
{
  if (state != programState)
  {
    // The label holds one reference to its current state, so the new one gains a reference and the
    // old one loses it.
    if (state != nullptr)
      state->addReference();
    if (programState != nullptr)
      programState->dropReference();
    programState = state;
  }
  locateUniforms();
  for (PageCommands& record : pageCommands)
    prepareBatchPrograms(record);
  describeVertexLayout();
  // The quad command uses the label's own state and takes no reference, unlike the page commands,
  // which hold duplicates. It must be set again whenever programState changes.
  quadCommand.pipelineSetup.programState = programState;
}

void Label::locateUniforms()
{
  if (programState == nullptr)
  {
    // Places from a former program must not outlive it, so all six go back to their default.
    mvpPlace = texturePlace = texture1Place = textColourPlace = effectColourPlace = effectTypePlace =
        backend::UniformPlace();
    return;
  }
  using backend::StandardUniform;
  // These places are looked up on the label's own state but are also used with the duplicates in
  // pageCommands, so they must be refreshed together with them.
  mvpPlace = programState->locateStandardUniform(StandardUniform::MvpMatrix);
  texturePlace = programState->locateStandardUniform(StandardUniform::Texture);
  texture1Place = programState->locateStandardUniform(StandardUniform::Texture1);
  textColourPlace = programState->locateStandardUniform(StandardUniform::TextColour);
  effectColourPlace = programState->locateStandardUniform(StandardUniform::EffectColour);
  effectTypePlace = programState->locateStandardUniform(StandardUniform::EffectType);
}

void Label::describeVertexLayout()
{
  describeTexturedVertexLayout(programState);
}

void Label::prepareBatchPrograms(PageCommands& record)
{
  // Each pass gets its own duplicate because the passes store different values in the same
  // uniforms. The shadow, for example, has its own matrix, and with one shared state the last
  // value stored would apply to all three.
  for (CustomCommand* command : {&record.textCommand, &record.shadowCommand, &record.outlineCommand})
  {
    // The record owns a reference to its duplicate, given up here before the pointer is replaced.
    if (command->pipelineSetup.programState != nullptr)
      command->pipelineSetup.programState->dropReference();
    command->pipelineSetup.programState = programState != nullptr ? programState->duplicate() : nullptr;
    describeVertexLayout();
  }
}

// ---- Effects ----

void Label::applyShadow(const ByteRGBA& colour, const Extent2F& offset, int blurRadius)
{
  (void)blurRadius;
  shadowDirty = true;
  shadowEnabled = true;
  shadowOffset = offset;
  // The old colour is taken now, as bytes, because shadowColour is overwritten at the end of this
  // method and the sprite branch needs to know whether the colour changed.
  const ByteRGB previous(static_cast<std::uint8_t>(shadowColour.r * 255.0f),
                         static_cast<std::uint8_t>(shadowColour.g * 255.0f),
                         static_cast<std::uint8_t>(shadowColour.b * 255.0f));
  const auto previousAlpha = static_cast<std::uint8_t>(shadowColour.a * 255.0f);
  shadowColourBytes = ByteRGB(colour.r, colour.g, colour.b);
  shadowOpacity = colour.a;
  // With a refresh pending the sprites are left alone, as traverse calls refreshContent before it
  // draws.
  if (textSprite != nullptr && !systemFontDirty && !contentDirty)
  {
    const SystemFontStyle style = buildSystemFontStyle();
    if (shadowSprite != nullptr)
    {
      // A new colour or opacity means building the shadow sprite again, while a new offset alone
      // just moves the existing one.
      if (!(previous == shadowColourBytes) || previousAlpha != colour.a)
      {
        shadowSprite->dropReference();
        shadowSprite = nullptr;
        makeSystemFontShadow(style);
      }
      else
      {
        shadowSprite->assignPosition(Vector2F(offset.width, offset.height));
      }
    }
    else
    {
      makeSystemFontShadow(style);
    }
  }
  // With a shadow on, bitmap fonts and character maps leave the single quad command and go through
  // the page commands, whose programs are prepared again by refreshProgram.
  shadowColour = Color4F(colour);
  if (fontKind == FontKind::BitmapFont || fontKind == FontKind::CharMap)
    refreshProgram();
}

void Label::applyOutline(const ByteRGBA& colour, int size)
{
  // A size of zero or less is accepted only while an outline is already in force. On a plain label
  // the call changes nothing.
  if (!(size > 0 || currentEffect == TextEffect::Outline))
    return;
  const Color4F wanted(colour);
  if (fontKind != FontKind::TrueType)
  {
    // Repeating the same outline must not mark the content dirty, as that would cost a full
    // refresh. The comparison needs the former outlineSize, which is why that member is assigned
    // last.
    if (wanted.r != effectColour.r || wanted.g != effectColour.g || wanted.b != effectColour.b ||
        wanted.a != effectColour.a || outlineSize != static_cast<float>(size))
    {
      effectColour = wanted;
      currentEffect = TextEffect::Outline;
      contentDirty = true;
    }
  }
  else
  {
    effectColour = wanted;
    // For TrueType the outline's width belongs to the font configuration, so a new width goes
    // through assignTrueTypeConfig. A new colour needs only the stored value, which is passed as a
    // uniform at drawing time.
    if (size >= 1 && size != trueTypeConfig.outlineSize)
    {
      TrueTypeConfig config = trueTypeConfig;
      config.outlineSize = size;
      assignTrueTypeConfig(config);
    }
  }
  outlineSize = static_cast<float>(size);
}

void Label::applyGlow(const ByteRGBA& colour)
{
  if (fontKind != FontKind::TrueType)
    return;
  if (!trueTypeConfig.distanceFieldEnabled)
  {
    // The changes are collected in a copy and handed over in one call, so distance fields go on
    // and the font's outline goes off together.
    TrueTypeConfig config = trueTypeConfig;
    config.distanceFieldEnabled = true;
    config.outlineSize = 0;
    assignTrueTypeConfig(config);
    contentDirty = true;
  }
  // Set after the configuration is assigned and before refreshProgram, which reads it to choose
  // the glow program.
  currentEffect = TextEffect::Glow;
  effectColour = Color4F(colour);
  refreshProgram();
}

void Label::clearAllEffects()
{
  clearEffect(TextEffect::Every);
}

// Apart from Italics, which just sets the skew to zero, and the cases that pass on to others, each
// case first checks that its effect is present. Clearing an absent effect therefore causes no
// refresh.
void Label::clearEffect(TextEffect effect)
{
  switch (effect)
  {
  case TextEffect::Outline:
    if (currentEffect == TextEffect::Outline)
    {
      if (fontKind == FontKind::TrueType)
      {
        // The outline is part of the TrueType glyphs' configuration, so it has to be taken out
        // there as well as from currentEffect.
        TrueTypeConfig config = trueTypeConfig;
        config.outlineSize = 0;
        assignTrueTypeConfig(config);
      }
      currentEffect = TextEffect::Plain;
      contentDirty = true;
    }
    break;
  case TextEffect::Shadow:
    if (shadowEnabled)
    {
      shadowEnabled = false;
      if (shadowSprite != nullptr)
        shadowSprite->dropReference();
      shadowSprite = nullptr;
      refreshProgram();
    }
    break;
  case TextEffect::Glow:
    if (currentEffect == TextEffect::Glow)
    {
      currentEffect = TextEffect::Plain;
      refreshProgram();
    }
    break;
  case TextEffect::Italics:
    assignRotationSkewX(0.0f);
    break;
  case TextEffect::Bold:
    if (boldOn)
    {
      // The flag is lowered first, so the unit of kerning is given back once however often bold is
      // cleared. The shadow ends together with bold.
      boldOn = false;
      additionalKerning -= 1.0f;
      clearEffect(TextEffect::Shadow);
    }
    break;
  case TextEffect::Underline:
    if (underlineNode != nullptr)
    {
      // The member is emptied before the node is detached, so it does not point at a node that may
      // already be gone.
      DrawNode* node = underlineNode;
      underlineNode = nullptr;
      detachChild(node, true);
    }
    break;
  case TextEffect::Strikethrough:
    strikethroughOn = false;
    // Strikethrough has no node of its own to remove here; clearing it takes underlineNode away.
    clearEffect(TextEffect::Underline);
    break;
  case TextEffect::Every:
    // Bold and Strikethrough clear Shadow and Underline themselves. The repeated calls find
    // nothing left to do.
    for (TextEffect each : {TextEffect::Shadow, TextEffect::Glow, TextEffect::Outline, TextEffect::Italics,
                            TextEffect::Bold, TextEffect::Underline, TextEffect::Strikethrough})
      clearEffect(each);
    break;
  default:
    break;
  }
}

// Existing sprites receive the factors at once. For quads drawn by the label, refreshBlendState
// reads the stored value at the next draw.
void Label::assignBlend(const BlendFactors& factors)
{
  blend = factors;
  blendAssigned = true;
  if (textSprite != nullptr)
    textSprite->assignBlend(factors);
  if (shadowSprite != nullptr)
    shadowSprite->assignBlend(factors);
}

// ---- Colour and blend state ----

void Label::refreshBlendState()
{
  // Only the exact pair SourceAlpha and OneMinusSourceAlpha counts as straight alpha. With any
  // other pair the source factor becomes One and opacity is multiplied into the colour instead, so
  // the flag and the factor must change together.
  const bool straightAlpha = blend.source == backend::BlendFactor::SourceAlpha &&
                             blend.destination == backend::BlendFactor::OneMinusSourceAlpha;
  assignOpacityTintsColour(!straightAlpha);
  const backend::BlendFactor source =
      straightAlpha ? backend::BlendFactor::SourceAlpha : backend::BlendFactor::One;
  const auto setUp = [source](RenderCommand& command)
  {
    backend::BlendSetup& setup = command.pipelineSetup.blend;
    setup.blendingOn = true;
    setup.sourceColour = source;
    setup.sourceAlpha = source;
    setup.destinationColour = backend::BlendFactor::OneMinusSourceAlpha;
    setup.destinationAlpha = backend::BlendFactor::OneMinusSourceAlpha;
  };
  // Runs on every draw through the label's own commands, so records added by a resize also get
  // their blend setup.
  for (PageCommands& record : pageCommands)
  {
    setUp(record.textCommand);
    setUp(record.outlineCommand);
    setUp(record.shadowCommand);
  }
  setUp(quadCommand);
}

void Label::refreshColourState()
{
  if (pageBatches.empty())
    return;
  ByteRGBA colour(readShownColour(), readShownOpacity());
  if (opacityTintsColourFlag)
  {
    // Premultiplies the colour: red 200 at opacity 128 is stored as 100, while alpha stays 128.
    const float factor = static_cast<float>(readShownOpacity()) / 255.0f;
    colour.r = static_cast<std::uint8_t>(factor * colour.r);
    colour.g = static_cast<std::uint8_t>(factor * colour.g);
    colour.b = static_cast<std::uint8_t>(factor * colour.b);
  }
  // Each quad in the page atlases takes the label's colour, so a colour given to a single letter's
  // quad is overwritten here.
  for (SpriteBatchNode* batch : pageBatches)
  {
    TextureAtlas* atlas = batch->readTextureAtlas();
    const std::uint64_t count = atlas->quadCount();
    ColourTexQuad* quads = atlas->editableQuads();
    for (std::uint64_t i = 0; i < count; ++i)
      for (ColourTexVertex* vertex :
           {&quads[i].topLeft, &quads[i].bottomLeft, &quads[i].topRight, &quads[i].bottomRight})
      {
        vertex->r = colour.r;
        vertex->g = colour.g;
        vertex->b = colour.b;
        vertex->a = colour.a;
      }
  }
}

// ---- Drawing ----

void Label::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
    return;
  // An empty label still goes on when it has children, which must be traversed.
  if (utf8Text.empty() && children.empty())
    return;
  // Pending content is refreshed before the size is used for culling and the quads are used for
  // drawing.
  if (systemFontDirty || contentDirty)
    refreshContent();
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  if (!utf8Text.empty() && shadowEnabled &&
      ((flags & (kTransformChanged | kContentChanged)) != 0 || shadowDirty))
  {
    // The shadow's matrix is composed from the label's own transform with the position shifted for
    // a moment. The first dirty mark makes the shift count; the second, after the position is put
    // back, keeps the shifted result from being reused for the label itself.
    position.x += shadowOffset.width;
    position.y += shadowOffset.height;
    markTransformDirty();
    shadowTransform = composeWithParentMatrix(parentModelView);
    position.x -= shadowOffset.width;
    position.y -= shadowOffset.height;
    markTransformDirty();
    shadowDirty = false;
  }
  const bool seen = isSeenByVisitingCamera();
  // An unseen label can stop here only if nothing else depends on it: children and the text sprite
  // are traversed even when the label itself is not seen.
  if (children.empty() && textSprite == nullptr && !seen)
    return;
  Director* const stacks = director;
  if (stacks != nullptr)
  {
    // The copied matrix is taken off again at the end of the method, so an early return between
    // the two would leave the stack one too deep.
    stacks->duplicateTopMatrix(Director::ModelView);
    stacks->replaceTopMatrix(Director::ModelView, modelViewMatrix);
  }
  const auto drawSelf = [&]
  {
    if (textSprite != nullptr)
    {
      // The shadow is traversed first so that the text comes after it and lies on top.
      if (shadowSprite != nullptr)
        shadowSprite->traverse(renderer, modelViewMatrix, flags);
      textSprite->traverse(renderer, modelViewMatrix, flags);
    }
    else if (seen && !utf8Text.empty())
    {
      emitDrawCommands(renderer, modelViewMatrix, flags);
    }
  };
  if (children.empty())
  {
    drawSelf();
  }
  else
  {
    // The two loops below share one index and rely on this order. With depths -2, 0 and 3, the
    // first child is traversed before the label's own text and the other two after it.
    sortChildrenByDepth();
    // A child's traversal may remove children: each is held while the loop runs.
    std::vector<Node*> held(children.begin(), children.end());
    for (Node* child : held)
      child->addReference();
    std::size_t i = 0;
    // The parent is checked because an earlier child's traversal may have detached this one; such
    // a child is still held but is no longer drawn.
    for (; i < held.size() && held[i]->readLocalDepth() < 0; ++i)
      if (held[i]->readParent() == this)
        held[i]->traverse(renderer, modelViewMatrix, flags);
    drawSelf();
    for (; i < held.size(); ++i)
      if (held[i]->readParent() == this)
        held[i]->traverse(renderer, modelViewMatrix, flags);
    for (Node* child : held)
      child->dropReference();
  }
  if (stacks != nullptr)
    stacks->discardTopMatrix(Director::ModelView);
}

void Label::emitDrawCommands(Renderer* renderer, const Matrix4F& modelView, std::uint32_t flags)
{
  if (pageBatches.empty() || letterCount < 1 || renderer == nullptr)
    return;
  const Camera* visiting = Camera::readVisitingCamera();
  // Without a visiting camera nothing is culled. Under the default camera, with neither label nor
  // view changed, the answer from the earlier frame stays in insideBounds and the test is skipped.
  if (visiting == nullptr)
    insideBounds = true;
  else if (visiting != Camera::readDefaultCamera() || (flags & kTransformChanged) != 0 ||
           visiting->isViewProjectionUpdated())
    insideBounds = renderer->isOnScreen(modelView, contentExtent);
  if (!insideBounds)
    return;
  const Matrix4F projection =
      director != nullptr ? director->readTopMatrix(Director::Projection) : Matrix4F();

  // Without a shadow one quad command is enough. It receives the model-view matrix separately, so
  // the uniform holds the projection alone, whereas the page path below stores the product of
  // both.
  if ((fontKind == FontKind::BitmapFont || fontKind == FontKind::CharMap) && !shadowEnabled)
  {
    refreshBlendState();
    for (auto& [index, sprite] : letters)
      sprite->refreshTransformRecursive();
    TextureAtlas* atlas = pageBatches[0]->readTextureAtlas();
    if (atlas->quadCount() == 0 || programState == nullptr)
      return;
    drawingStore(programState, mvpPlace, projection.m, sizeof projection.m);
    drawingBindTextures(programState, texturePlace, texture1Place, atlas->atlasTexture());
    quadCommand.prepareQuads(globalDepth, atlas->atlasTexture(), blend, atlas->editableQuads(),
                             static_cast<std::uint32_t>(atlas->quadCount()), modelView, flags);
    renderer->submitCommand(&quadCommand);
    return;
  }

  Matrix4F mvp;
  Matrix4F::product(projection, modelView, mvp);
  for (auto& [index, sprite] : letters)
    sprite->refreshTransformRecursive();
  // New records have no program states yet, so refreshProgram has to run before the loop below
  // stores any uniforms.
  if (pageCommands.size() != pageBatches.size())
  {
    while (pageCommands.size() > pageBatches.size())
      pageCommands.pop_back();
    if (pageCommands.size() < pageBatches.size())
      pageCommands.resize(pageBatches.size());
    refreshProgram();
  }
  refreshBlendState();
  // Counts pages that have quads, so records are used without gaps: if the middle of three pages
  // is empty, the first and last use records 0 and 1.
  std::size_t c = 0;
  for (SpriteBatchNode* batch : pageBatches)
  {
    TextureAtlas* atlas = batch->readTextureAtlas();
    if (atlas->quadCount() == 0 || c >= pageCommands.size())
      continue;
    PageCommands& record = pageCommands[c];
    for (CustomCommand* command : {&record.textCommand, &record.shadowCommand, &record.outlineCommand})
    {
      backend::ProgramState* state = command->pipelineSetup.programState;
      drawingStore(state, textColourPlace, &textColourF, sizeof(float) * 4);
      drawingBindTextures(state, texturePlace, texture1Place, atlas->atlasTexture());
    }
    // The shadow's matrix is left out here because emitBatchCommands stores it from
    // shadowTransform.
    drawingStore(record.textCommand.pipelineSetup.programState, mvpPlace, mvp.m, sizeof mvp.m);
    drawingStore(record.outlineCommand.pipelineSetup.programState, mvpPlace, mvp.m, sizeof mvp.m);
    emitBatchCommands(record, atlas, renderer);
    ++c;
  }
}

void Label::fillBatchCommand(TextureAtlas* atlas, CustomCommand& command)
{
  // At 16,384 letters the highest index is 65,535 and still fits in 16 bits; one more letter needs
  // the wide form.
  const std::uint64_t n = atlas->quadCount();
  // 16-bit indices reach the first 16,384 letters only: a longer page takes 32-bit indices.
  const bool wide = 4 * n > 65536;
  // Buffers are allocated again only when too small, so a page that once needed 32-bit indices
  // keeps them for shorter texts. The code below therefore asks the command for its width and does
  // not use wide.
  if (command.vertexCapacity < n)
  {
    command.allocateVertexStorage(drawingQuadBytes, n, backend::BufferUpdate::Dynamic);
    command.allocateIndexStorage(wide ? backend::IndexWidth::U32 : backend::IndexWidth::U16, 6 * n,
                                 backend::BufferUpdate::Dynamic);
  }
  command.uploadVertices(atlas->readQuads(), drawingQuadBytes * n);
  if (command.indexWidth == backend::IndexWidth::U32)
  {
    std::vector<std::uint32_t> indices(static_cast<std::size_t>(6 * n));
    for (std::uint64_t i = 0; i < n; ++i)
    {
      const auto base = static_cast<std::uint32_t>(4 * i);
      std::uint32_t* at = indices.data() + 6 * i;
      // Two triangles share the edge between the second and third corners. Letter 2 gives 8, 9, 10
      // and 11, 10, 9.
      at[0] = base;
      at[1] = base + 1;
      at[2] = base + 2;
      at[3] = base + 3;
      at[4] = base + 2;
      at[5] = base + 1;
    }
    command.uploadIndices(indices.data(), indices.size() * sizeof(std::uint32_t));
  }
  else
  {
    // Six indices of two bytes each make 12 bytes a letter.
    command.uploadIndices(atlas->readIndices(), 12 * n);
  }
  command.indexDrawOffset = 0;
  command.indexDrawCount = 6 * n;
}

void Label::emitBatchCommands(PageCommands& record, TextureAtlas* atlas, Renderer* renderer)
{
  const auto submit = [this, renderer](CustomCommand& command)
  {
    command.assignGlobalOrder(globalDepth);
    renderer->submitCommand(&command);
  };
  // The text's vertices are uploaded before any shadow work, because the bitmap font branch below
  // repaints the atlas in the shadow's colour for a while.
  fillBatchCommand(atlas, record.textCommand);
  backend::ProgramState* textState = record.textCommand.pipelineSetup.programState;
  backend::ProgramState* shadowState = record.shadowCommand.pipelineSetup.programState;
  backend::ProgramState* outlineState = record.outlineCommand.pipelineSetup.programState;
  const Matrix4F projection =
      director != nullptr ? director->readTopMatrix(Director::Projection) : Matrix4F();
  if (shadowEnabled)
  {
    fillBatchCommand(atlas, record.shadowCommand);
    Matrix4F shadowMvp;
    Matrix4F::product(projection, shadowTransform, shadowMvp);
    drawingStore(shadowState, mvpPlace, shadowMvp.m, sizeof shadowMvp.m);
  }
  if (fontKind == FontKind::TrueType)
  {
    switch (currentEffect)
    {
    case TextEffect::Outline:
    {
      if (shadowEnabled)
      {
        // One program draws all three outline passes and is told which by the effect type: 2 for
        // the shadow, 1 for the outline, 0 for the letters.
        const std::int32_t shadowType = 2;
        drawingStore(shadowState, effectColourPlace, &shadowColour, sizeof(float) * 4);
        drawingStore(shadowState, effectTypePlace, &shadowType, sizeof shadowType);
        submit(record.shadowCommand);
      }
      fillBatchCommand(atlas, record.outlineCommand);
      const std::int32_t outlineType = 1;
      drawingStore(outlineState, effectColourPlace, &effectColour, sizeof(float) * 4);
      drawingStore(outlineState, effectTypePlace, &outlineType, sizeof outlineType);
      submit(record.outlineCommand);
      // Only uniforms are set for the letters here. The text command is submitted at the end of
      // the method, after whatever must lie beneath it.
      const std::int32_t textType = 0;
      drawingStore(textState, effectColourPlace, &effectColour, sizeof(float) * 4);
      drawingStore(textState, effectTypePlace, &textType, sizeof textType);
      break;
    }
    case TextEffect::Glow:
      if (shadowEnabled)
      {
        // Letters and glow both take the shadow's colour, so the glow's own colour does not show
        // in the shadow.
        drawingStore(shadowState, textColourPlace, &shadowColour, sizeof(float) * 4);
        drawingStore(shadowState, effectColourPlace, &shadowColour, sizeof(float) * 4);
        submit(record.shadowCommand);
      }
      drawingStore(textState, effectColourPlace, &effectColour, sizeof(float) * 4);
      break;
    default:
      if (shadowEnabled)
      {
        drawingStore(shadowState, textColourPlace, &shadowColour, sizeof(float) * 4);
        submit(record.shadowCommand);
      }
      break;
    }
  }
  else if (shadowEnabled)
  {
    // The shadow of a bitmap font or character map is its own quads in the shadow's colour.
    const ByteRGB ownColour = readColour();
    const std::uint8_t ownShownOpacity = shownOpacity;
    // The shadow's alpha is combined with the opacity now shown: alpha 0.5 at full opacity gives
    // 127. It is set before the colour so that repainting the quads picks it up.
    shownOpacity =
        static_cast<std::uint8_t>(shadowColour.a * (static_cast<float>(ownShownOpacity) / 255.0f) * 255.0f);
    assignColour(shadowColourBytes);
    // Replaces the vertices uploaded by fillBatchCommand, which still had the label's own colour.
    record.shadowCommand.uploadVertices(atlas->readQuads(), drawingQuadBytes * atlas->quadCount());
    submit(record.shadowCommand);
    // Opacity goes back before the colour, so the repaint for the label's own colour uses the
    // right alpha.
    shownOpacity = ownShownOpacity;
    assignColour(ownColour);
  }
  submit(record.textCommand);
}

} // namespace engine
