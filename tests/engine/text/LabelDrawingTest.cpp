// What a label asks the renderer to draw, on the recording device: the quad path of plain bitmap
// fonts, the per-page shadow, outline and text passes with their uniform values, the programs the
// effects choose, and the colour and blend state of the quads.
#include "engine/render/Renderer.h"
#include "engine/render/TextureAtlas.h"
#include "engine/render/backend/ProgramCache.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/SpriteBatchNode.h"
#include "tests/engine/text/LabelTestKit.h"
#include "tests/support/DrawnTriangles.h"

#include <cstring>
#include <functional>

namespace engine
{
namespace
{

namespace be = engine::backend;

// A recorded program with the label uniforms: the matrix in the vertex block, the colours and the
// effect type in the fragment block.
class LabelUniformProgram : public testsupport::RecordingProgram
{
public:
  LabelUniformProgram(const std::string& vertex, const std::string& fragment)
      : RecordingProgram(vertex, fragment)
  {
    // The two numbers after the name are the offsets in the vertex and the fragment block, with -1
    // for a block the uniform is not in. readMatrix, readColour and readEffectType read at these
    // same offsets, so the two sides must change together.
    declareUniform("u_MVPMatrix", 0, -1, 64, false, 1, true);
    declareUniform("u_textColor", -1, 0, 16);
    declareUniform("u_effectColor", -1, 16, 16);
    declareUniform("u_effectType", -1, 32, 4);
    declareUniform("u_texture", -1, 40, 4);
  }
  // Label codes are looked up by the names declared above; other codes fall through to the base
  // program.
  be::UniformPlace locateStandardUniform(be::StandardUniform code) const override
  {
    switch (code)
    {
    case be::StandardUniform::TextColour:
      return locateUniform("u_textColor");
    case be::StandardUniform::EffectColour:
      return locateUniform("u_effectColor");
    case be::StandardUniform::EffectType:
      return locateUniform("u_effectType");
    default:
      return RecordingProgram::locateStandardUniform(code);
    }
  }
};

class LabelUniformDevice : public testsupport::RecordingDevice
{
public:
  // Ignores which program is asked for, so every program made on this device has the label
  // uniforms and their offsets.
  be::Program* makeProgram(const std::string& vertexSource, const std::string& fragmentSource) override
  {
    return new LabelUniformProgram(vertexSource, fragmentSource);
  }
};

Matrix4F readMatrix(const be::ProgramState* state)
{
  // The matrix sits at offset 0 of the vertex block and fills its 64 bytes. Copying avoids reading
  // the byte block through a pointer of another type.
  Matrix4F m;
  std::memcpy(m.m, state->readVertexUniformBlock().data(), sizeof m.m);
  return m;
}

// Offset 0 is the text colour and 16 the effect colour.
Color4F readColour(const be::ProgramState* state, std::size_t offset)
{
  Color4F c;
  std::memcpy(&c, state->readFragmentUniformBlock().data() + offset, sizeof c);
  return c;
}

std::int32_t readEffectType(const be::ProgramState* state)
{
  std::int32_t type = -1;
  std::memcpy(&type, state->readFragmentUniformBlock().data() + 32, sizeof type);
  return type;
}

void expectMatrix(const Matrix4F& actual, const Matrix4F& expected)
{
  for (int i = 0; i < 16; ++i)
    EXPECT_FLOAT_EQ(actual.m[i], expected.m[i]) << "element " << i;
}

void expectColour(const Color4F& actual, const Color4F& expected)
{
  EXPECT_FLOAT_EQ(actual.r, expected.r);
  EXPECT_FLOAT_EQ(actual.g, expected.g);
  EXPECT_FLOAT_EQ(actual.b, expected.b);
  EXPECT_FLOAT_EQ(actual.a, expected.a);
}

class LabelDrawing : public labelkit::LabelFixture
{
protected:
  void SetUp() override
  {
    LabelFixture::SetUp();
    // Replaces the device in use after the base SetUp. The fixture keeps the reference from new
    // and drops it at the very end of TearDown.
    device = new LabelUniformDevice;
    be::Device::installSingleton(device);
    // Programs cached so far came from another device and would lack the label uniforms, so the
    // cache goes before the renderer is made.
    be::ProgramCache::dropSingleton();
    renderer = std::make_unique<Renderer>();
    renderer->prepareDevice();
    // Clears what preparing the renderer recorded, so that draws[0] is the first draw of the test.
    device->log->clear();
    // A 200 x 100 view. The member keeps a copy of the matrix put on the director's stack, and the
    // tests build their expected matrices from it.
    Matrix4F::buildOrthoProjection(0, 200, 0, 100, -10, 10, projection);
    director->replaceTopMatrix(Director::Projection, projection);
  }
  void TearDown() override
  {
    // Users go before what they use: the renderer, the base fixture, the cached programs, and last
    // the device that made them.
    renderer.reset();
    LabelFixture::TearDown();
    be::ProgramCache::dropSingleton();
    device->dropReference();
  }

  // One traversal and draw; the label's model-view is its own transform.
  void draw(Label* label)
  {
    // The parent matrix is the identity.
    label->traverse(renderer.get(), Matrix4F(), Node::kTransformChanged);
    renderer->drawQueuedCommands();
  }

  Label* trueTypeLabel(const std::string& text, int outline = 0)
  {
    TrueTypeConfig config;
    config.fontFilePath = fontkit::bundledFontPath();
    config.fontSize = 24;
    // The outline size is part of the font configuration here, so a caller that wants outlined
    // glyphs gives it before any text is laid out.
    config.outlineSize = outline;
    Label* label = Label::makeEmpty();
    EXPECT_TRUE(label->assignTrueTypeConfig(config));
    label->assignText(text);
    return label;
  }

  LabelUniformDevice* device = nullptr;
  std::unique_ptr<Renderer> renderer;
  Matrix4F projection;
};

TEST_F(LabelDrawing, APlainBitmapFontLabelDrawsItsQuadsWithTheProjectionAlone)
{
  Label* label = bitmapLabel("ABC");
  // Off the origin on purpose: a label transform wrongly multiplied into the matrix would show in
  // the comparison below.
  label->assignPosition(Vector2F(30, 40));
  draw(label);
  // An empty list of page commands is the mark of the quad path.
  EXPECT_TRUE(label->readPageCommands().empty());
  ASSERT_EQ(device->log->draws.size(), 1u);
  // Three letters, two triangles each, make 18 indices.
  EXPECT_EQ(device->log->draws[0].count, 18u);
  EXPECT_EQ(device->log->draws[0].programState, label->readProgramState());
  EXPECT_EQ(label->readProgramState()->readProgram()->readProgramType(),
            be::ProgramType::PositionTextureColour);
  // The renderer moves the quads' vertices itself; the matrix is the projection.
  expectMatrix(readMatrix(label->readProgramState()), projection);
}

TEST_F(LabelDrawing, OutlineAndShadowDrawShadowOutlineAndTextPerPageWithTheirEffectTypes)
{
  Label* label = trueTypeLabel("Ab", 2);
  label->applyShadow(ByteRGBA(255, 0, 0, 128), Extent2F(3, -3), 0);
  label->applyOutline(ByteRGBA(0, 255, 0, 255), 2);
  label->assignTextColour(ByteRGBA(0, 0, 255, 255));
  label->assignPosition(Vector2F(50, 50));
  label->assignGlobalDepth(7);
  draw(label);
  EXPECT_EQ(label->readCurrentEffect(), TextEffect::Outline);
  ASSERT_EQ(label->readPageCommands().size(), 1u);
  const Label::PageCommands& page = label->readPageCommands()[0];
  // The depth has to reach all three commands, or the passes could be sorted apart.
  for (const CustomCommand* command : {&page.shadowCommand, &page.outlineCommand, &page.textCommand})
    EXPECT_EQ(command->globalOrder, 7.0f);
  ASSERT_EQ(device->log->draws.size(), 3u);
  // Each pass has a program state of its own, which is why its uniforms can still be told apart
  // after all three draws and why the pointers identify the draws.
  be::ProgramState* shadow = page.shadowCommand.pipelineSetup.programState;
  be::ProgramState* outline = page.outlineCommand.pipelineSetup.programState;
  be::ProgramState* text = page.textCommand.pipelineSetup.programState;
  // The order matters: each later pass is painted over the earlier ones, so the text ends on top.
  EXPECT_EQ(device->log->draws[0].programState, shadow);
  EXPECT_EQ(device->log->draws[1].programState, outline);
  EXPECT_EQ(device->log->draws[2].programState, text);
  // The type tells the passes apart within the one outline program: 2 for the shadow, 1 for the
  // outline, 0 for the text itself.
  EXPECT_EQ(readEffectType(shadow), 2);
  EXPECT_EQ(readEffectType(outline), 1);
  EXPECT_EQ(readEffectType(text), 0);
  expectColour(readColour(shadow, 16), Color4F(1, 0, 0, 128 / 255.0f));
  expectColour(readColour(outline, 16), Color4F(0, 1, 0, 1));
  // The text pass carries the outline colour as its effect colour too; its own colour is at offset
  // 0.
  expectColour(readColour(text, 16), Color4F(0, 1, 0, 1));
  expectColour(readColour(text, 0), Color4F(0, 0, 1, 1));
  for (const be::ProgramState* state : {shadow, outline, text})
    EXPECT_EQ(state->readProgram()->readProgramType(), be::ProgramType::LabelOutline);

  // Text and outline draw at the label's place, the shadow at the offset from it.
  Matrix4F expected;
  // Unlike on the quad path, the label's transform is in the matrix here, because the page
  // commands leave the vertices where they were laid out.
  Matrix4F::product(projection, label->readModelViewMatrix(), expected);
  expectMatrix(readMatrix(text), expected);
  expectMatrix(readMatrix(outline), expected);
  Matrix4F moved = label->readModelViewMatrix();
  // Elements 12 and 13 are the x and y translation, so the offset (3, -3) is added to them
  // directly.
  moved.m[12] += 3;
  moved.m[13] -= 3;
  Matrix4F shadowExpected;
  Matrix4F::product(projection, moved, shadowExpected);
  expectMatrix(readMatrix(shadow), shadowExpected);
}

TEST_F(LabelDrawing, ABitmapFontShadowIsItsQuadsInTheShadowColour)
{
  Label* label = bitmapLabel("AB");
  label->applyShadow(ByteRGBA(10, 20, 30, 128), Extent2F(2, -2), 0);
  label->assignOpacity(200);
  draw(label);
  ASSERT_EQ(label->readPageCommands().size(), 1u);
  // Without an outline there are two passes, the shadow first.
  ASSERT_EQ(device->log->draws.size(), 2u);
  const Label::PageCommands& page = label->readPageCommands()[0];
  EXPECT_EQ(device->log->draws[0].programState, page.shadowCommand.pipelineSetup.programState);
  // The cast gives null for any other kind of buffer, so both results are asserted before their
  // bytes are read.
  auto* shadowVertices = dynamic_cast<testsupport::RecordingBuffer*>(page.shadowCommand.readVertexBuffer());
  auto* textVertices = dynamic_cast<testsupport::RecordingBuffer*>(page.textCommand.readVertexBuffer());
  ASSERT_NE(shadowVertices, nullptr);
  ASSERT_NE(textVertices, nullptr);
  ColourTexQuad shadowQuad;
  ColourTexQuad textQuad;
  // Only the first quad is copied, from the start of each buffer.
  std::memcpy(&shadowQuad, shadowVertices->bytes.data(), sizeof shadowQuad);
  std::memcpy(&textQuad, textVertices->bytes.data(), sizeof textQuad);
  // Opacity 128/255 of the shown 200, premultiplied into the colour (blend One, 1 - source alpha).
  const int alpha = static_cast<int>(128 / 255.0f * (200 / 255.0f) * 255.0f);
  // 128 / 255 * 200 is about 100.4, and the cast cuts it to 100.
  EXPECT_EQ(shadowQuad.topLeft.a, alpha);
  // The red 10 becomes 100 / 255 * 10, about 3.9, stored as 3; the blue 30 becomes 11. Rounding to
  // nearest would give 4 and 12.
  EXPECT_EQ(shadowQuad.topLeft.r, static_cast<int>(alpha / 255.0f * 10));
  EXPECT_EQ(shadowQuad.topLeft.b, static_cast<int>(alpha / 255.0f * 30));
  EXPECT_EQ(textQuad.topLeft.a, 200);
  EXPECT_EQ(textQuad.topLeft.r, static_cast<int>(200 / 255.0f * 255));
  // The label's own colour is back afterwards.
  EXPECT_EQ(label->readColour(), ByteRGB(255, 255, 255));
}

TEST_F(LabelDrawing, OpacityPremultipliesTheQuadColoursOnlyForPremultipliedBlending)
{
  // With One as the source factor the red is 200 * 128 / 255, about 100. With SourceAlpha the
  // blending does that multiplication, so the quad keeps 200.
  const struct
  {
    BlendFactors blend;
    std::uint8_t red;
  } cases[] = {
      {{be::BlendFactor::One, be::BlendFactor::OneMinusSourceAlpha}, 100},
      {{be::BlendFactor::SourceAlpha, be::BlendFactor::OneMinusSourceAlpha}, 200},
  };
  for (const auto& c : cases)
  {
    Label* label = bitmapLabel("A");
    label->readContentExtent();
    label->assignBlend(c.blend);
    label->assignColour(ByteRGB(200, 100, 50));
    label->assignOpacity(128);
    draw(label);
    const ColourTexQuad& quad = label->readPageBatches()[0]->readTextureAtlas()->readQuads()[0];
    EXPECT_EQ(quad.bottomRight.r, c.red);
    // Alpha holds the opacity in both cases.
    EXPECT_EQ(quad.bottomRight.a, 128);
  }
}

TEST_F(LabelDrawing, GlowSwitchesToADistanceFieldAtlasBeforeChoosingItsProgram)
{
  Label* label = trueTypeLabel("Ab");
  // Makes sure that the configuration starts without a distance field, so the change seen next is
  // the work of applyGlow.
  ASSERT_FALSE(label->readTrueTypeConfig().distanceFieldEnabled);
  label->applyGlow(ByteRGBA(255, 255, 0, 255));
  EXPECT_TRUE(label->readTrueTypeConfig().distanceFieldEnabled);
  EXPECT_EQ(label->readTrueTypeConfig().outlineSize, 0);
  EXPECT_EQ(label->readCurrentEffect(), TextEffect::Glow);
  // Had the program been chosen before the atlas was switched, it would not be the distance field
  // one.
  EXPECT_EQ(label->readProgramState()->readProgram()->readProgramType(),
            be::ProgramType::LabelDistanceFieldGlow);
  draw(label);
  ASSERT_EQ(label->readPageCommands().size(), 1u);
  expectColour(readColour(label->readPageCommands()[0].textCommand.pipelineSetup.programState, 16),
               Color4F(1, 1, 0, 1));

  // Glow means nothing to a bitmap font.
  Label* bitmap = bitmapLabel("A");
  // The call is accepted and leaves the effect as it was.
  bitmap->applyGlow(ByteRGBA(255, 255, 0, 255));
  EXPECT_EQ(bitmap->readCurrentEffect(), TextEffect::Plain);
}

TEST_F(LabelDrawing, BoldUnderlineAndStrikethroughComeAndGoTogetherWithTheirParts)
{
  TrueTypeConfig config;
  config.fontFilePath = fontkit::bundledFontPath();
  config.fontSize = 24;
  config.bold = true;
  config.italics = true;
  config.underline = true;
  config.strikethrough = true;
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignTrueTypeConfig(config));
  label->assignText("Ab\nAb");
  // Bold is made up of other settings: a shadow 0.9 to the side and one more unit of kerning.
  // Italics is a skew of 12, and the line effects are drawn by a child node.
  EXPECT_TRUE(label->isBold());
  EXPECT_TRUE(label->isShadowEnabled());
  EXPECT_FLOAT_EQ(label->readShadowOffset().width, 0.9f);
  EXPECT_EQ(label->readAdditionalKerning(), 1.0f);
  EXPECT_EQ(label->readRotationSkewX(), 12.0f);
  ASSERT_NE(label->readUnderlineNode(), nullptr);
  EXPECT_EQ(label->readUnderlineNode()->readLocalDepth(), 100000);
  label->readContentExtent();
  EXPECT_EQ(label->readLineCount(), 2);

  // Clearing bold has to take both of its parts along, or a stray shadow or wide spacing would
  // stay behind.
  label->clearEffect(TextEffect::Bold);
  EXPECT_FALSE(label->isShadowEnabled());
  EXPECT_EQ(label->readAdditionalKerning(), 0.0f);
  label->clearEffect(TextEffect::Italics);
  EXPECT_EQ(label->readRotationSkewX(), 0.0f);
  // Underline and strikethrough share one node. Clearing strikethrough alone removes it, although
  // underline was switched on too, and leaves the label without children.
  label->clearEffect(TextEffect::Strikethrough);
  EXPECT_EQ(label->readUnderlineNode(), nullptr);
  EXPECT_EQ(label->countChildren(), 0);
}

// Labels longer than one 16-bit index list reaches: every letter is drawn from its own quad, by
// the quad path of bitmap fonts and character maps and by the page commands of TrueType fonts.
TEST_F(LabelDrawing, LongLabelsDrawEveryLetterFromItsOwnQuad)
{
  struct Case
  {
    const char* name;
    int letters;
    std::function<Label*(const std::string&)> make;
  };
  // At six indices and four vertices a letter, 12000 letters need 72000 indices but only 48000
  // vertices. The 17000 TrueType letters need 68000 vertices, more than the 65536 a 16-bit index
  // can tell apart.
  const Case cases[] = {
      {"bitmap font", 12000, [this](const std::string& text) { return bitmapLabel(text); }},
      {"character map", 12000,
       [this](const std::string& text)
       {
         Label* label = Label::makeEmpty();
         EXPECT_TRUE(label->assignCharMapImage(charMapPath, 16, 24, ' '));
         label->assignText(text);
         return label;
       }},
      {"TrueType font", 17000, [this](const std::string& text) { return trueTypeLabel(text); }},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Lines of 100 letters cycling through the alphabet, so that neighbours differ.
    std::string text;
    // The newlines come on top of c.letters and get no quad, so the quad count below can equal
    // c.letters. As 100 % 26 is 22, letters above one another differ as well as those side by
    // side.
    for (int i = 0; i < c.letters; ++i)
    {
      if (i > 0 && i % 100 == 0)
        text += '\n';
      text += static_cast<char>('A' + i % 26);
    }
    Label* label = c.make(text);
    ASSERT_NE(label, nullptr);
    // Drops the draws of the case before, which would otherwise be counted with this one.
    device->log->clear();
    renderer->openFrame();
    draw(label);
    renderer->closeFrame();
    // Only the first page's atlas is compared below, so a second page would leave letters
    // unchecked.
    ASSERT_EQ(label->readPageBatches().size(), 1u);
    const TextureAtlas* atlas = label->readPageBatches()[0]->readTextureAtlas();
    ASSERT_EQ(atlas->quadCount(), static_cast<std::uint64_t>(c.letters));
    const testsupport::DrawnTriangles drawn = testsupport::readDrawnTriangles(*device->log);
    EXPECT_EQ(drawn.unreadable, 0);
    // Two triangles of three vertices for each letter; fewer would mean that letters were lost
    // where the draw is split.
    EXPECT_EQ(drawn.vertices.size(), 6u * static_cast<std::size_t>(c.letters));
    // The quad path leaves moving the vertices to the renderer; page commands leave it to the shader.
    const bool moved = label->readPageCommands().empty();
    // Each drawn quad is compared with its own atlas quad, first moved by the model-view matrix if
    // the renderer did so, or taken as it is when the pointer is null.
    EXPECT_EQ(testsupport::countMisdrawnQuads(drawn, atlas->readQuads(), atlas->quadCount(),
                                              moved ? &label->readModelViewMatrix() : nullptr),
              0u);
  }
}

TEST_F(LabelDrawing, ASecondAtlasPageBringsASecondPageRecord)
{
  TrueTypeConfig config;
  config.fontFilePath = fontkit::bundledFontPath();
  // At this size the 52 different letters do not fit on one atlas page.
  config.fontSize = 120;
  Label* label = Label::makeEmpty();
  ASSERT_TRUE(label->assignTrueTypeConfig(config));
  label->assignText("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  draw(label);
  // Asserted rather than expected, because entries 0 and 1 are read below.
  ASSERT_GE(label->readPageBatches().size(), 2u);
  EXPECT_EQ(label->readPageCommands().size(), label->readPageBatches().size());
  // No effect is set, so each page has just its text pass.
  EXPECT_EQ(device->log->draws.size(), label->readPageBatches().size());
  // Each page's text command has a state of its own.
  EXPECT_NE(label->readPageCommands()[0].textCommand.pipelineSetup.programState,
            label->readPageCommands()[1].textCommand.pipelineSetup.programState);
}

} // namespace
} // namespace engine
