// The built-in programs and custom programs on the GL device: compilation, linking, reflection of
// uniform places and layouts, shared modules, and refusal of programs that do not build.
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramCache.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/ShaderModuleMTL.h"
#include "tests/support/HeadlessGL.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

namespace be = engine::backend;

class GLPrograms : public ::testing::Test
{
protected:
  void SetUp() override { TARVEL_REQUIRE_GL(); }
  // A member is built with the fixture, before SetUp runs, and destroyed after the test body has
  // ended.
  testsupport::ScopedGLDevice device;
};

TEST_F(GLPrograms, EveryBuiltInProgramCompilesAndLinksAndNoOtherTypeHasOne)
{
  // The range goes one below the first code and past the last, so it also covers values that name
  // no program. Codes 0 to 29 other than 17 must build.
  for (int code = -1; code <= 31; ++code)
  {
    be::Program* program = be::Program::standardProgram(static_cast<be::ProgramType>(code));
    if (code < 0 || code == 17 || code >= 30)
    {
      EXPECT_EQ(program, nullptr) << code;
      continue;
    }
    // The assertion ends the test on null, since the next lines use the pointer.
    ASSERT_NE(program, nullptr) << "built-in program " << code << " did not build";
    EXPECT_EQ(program->readProgramType(), static_cast<be::ProgramType>(code));
    // Asking again must give the same object, so the program is kept and not built anew. The test
    // drops no reference because it does not own one.
    EXPECT_EQ(program, be::Program::standardProgram(static_cast<be::ProgramType>(code)));
  }
}

TEST_F(GLPrograms, SpriteProgramPlacesAndStandardAttributeLocations)
{
  be::Program* sprite = be::Program::standardProgram(be::ProgramType::PositionTextureColour);
  ASSERT_NE(sprite, nullptr);
  // An offset of -1 means that the stage does not hold the uniform. The matrix sits at the start
  // of the vertex block and is absent from the fragment stage; the texture is the other way round.
  const be::UniformPlace mvp = sprite->locateStandardUniform(be::StandardUniform::MvpMatrix);
  EXPECT_EQ(mvp.vertexOffset, 0);
  EXPECT_EQ(mvp.fragmentOffset, -1);
  EXPECT_EQ(mvp.stage, be::ShaderStage::Vertex);
  const be::UniformPlace texture = sprite->locateStandardUniform(be::StandardUniform::Texture);
  EXPECT_EQ(texture.vertexOffset, -1);
  EXPECT_EQ(texture.fragmentOffset, 0);
  EXPECT_EQ(texture.stage, be::ShaderStage::Fragment);
  EXPECT_EQ(sprite->locateStandardAttribute(be::StandardAttribute::Position), 0);
  EXPECT_EQ(sprite->locateStandardAttribute(be::StandardAttribute::Colour), 1);
  EXPECT_EQ(sprite->locateStandardAttribute(be::StandardAttribute::TexCoord), 2);
  // The vertex block is the one 4x4 float matrix, 16 * 4 = 64 bytes. The texture takes no room in
  // the fragment block, which therefore stays at 0.
  EXPECT_EQ(sprite->readUniformBufferSize(be::ShaderStage::Vertex), 64u);
  EXPECT_EQ(sprite->readUniformBufferSize(be::ShaderStage::Fragment), 0u);
  // The combined stage value reports 0 and not the sum of the two blocks, so sizes have to be
  // asked for one stage at a time.
  EXPECT_EQ(sprite->readUniformBufferSize(be::ShaderStage::VertexAndFragment), 0u);
  const be::UniformPlace missing = sprite->locateUniform("u_nothing");
  EXPECT_EQ(missing.vertexOffset, -1);
  EXPECT_EQ(missing.fragmentOffset, -1);
  // A missing uniform still names the fragment stage, so the offsets, not the stage, tell whether
  // it was found.
  EXPECT_EQ(missing.stage, be::ShaderStage::Fragment);
}

TEST_F(GLPrograms, LabelEffectUniformsLieInTheFragmentBlockInDeclarationOrder)
{
  be::Program* outline = be::Program::standardProgram(be::ProgramType::LabelOutline);
  ASSERT_NE(outline, nullptr);
  // Each uniform starts where the one before it ends: 0, 16, 32. The integer effect type takes a
  // full 16 bytes too, so the block ends at 48.
  const struct
  {
    const char* name;
    std::int32_t offset;
    std::uint32_t size;
    be::UniformBasicType type;
  } cases[] = {{"u_effectColor", 0, 16, be::UniformBasicType::Float},
               {"u_textColor", 16, 16, be::UniformBasicType::Float},
               {"u_effectType", 32, 16, be::UniformBasicType::Int}};
  for (const auto& c : cases)
  {
    const be::UniformPlace place = outline->locateUniform(c.name);
    EXPECT_EQ(place.stage, be::ShaderStage::Fragment) << c.name;
    EXPECT_EQ(place.fragmentOffset, c.offset) << c.name;
    // The layout is looked up by the offset found from the name, so this also checks that both
    // lookups agree.
    const be::UniformLayout& layout = outline->readUniformLayout(be::ShaderStage::Fragment, c.offset);
    EXPECT_EQ(layout.byteSize, c.size) << c.name;
    EXPECT_EQ(layout.basicType, c.type) << c.name;
  }
  EXPECT_EQ(outline->readUniformBufferSize(be::ShaderStage::Fragment), 48u);
  EXPECT_EQ(outline->locateStandardUniform(be::StandardUniform::EffectType).fragmentOffset, 32);
  EXPECT_EQ(outline->locateStandardUniform(be::StandardUniform::TextColour).fragmentOffset, 16);
  // This is one above the offset of the last uniform, 32 + 1, and not the end of the block at 48.
  EXPECT_EQ(outline->readMaxFragmentLocation(), 33);
}

TEST_F(GLPrograms, ThreeComponentUniformsAreWidenedAndMatricesFlagged)
{
  be::Program* lit = be::Program::standardProgram(be::ProgramType::NormalTexture3D);
  ASSERT_NE(lit, nullptr);
  const auto layouts = lit->readAllUniformLayouts(be::ShaderStage::Vertex);
  // Three-component values are padded to four floats. A 3x3 matrix becomes three columns of 16
  // bytes, 48 instead of 36, and a vector takes 16 instead of 12. The 4x4 matrix already fits at
  // 64 bytes and is not widened.
  const struct
  {
    const char* name;
    bool matrix;
    bool widened;
    std::uint32_t size;
  } cases[] = {{"u_NormalMatrix", true, true, 48},
               {"u_MVMatrix", true, false, 64},
               {"u_PointLightSourcePosition", false, true, 16}};
  for (const auto& c : cases)
  {
    const auto found = layouts.find(c.name);
    // Must be fatal, because the lines below read through the iterator.
    ASSERT_NE(found, layouts.end()) << c.name;
    EXPECT_EQ(found->second.isMatrix, c.matrix) << c.name;
    EXPECT_EQ(found->second.needsWidening, c.widened) << c.name;
    EXPECT_EQ(found->second.byteSize, c.size) << c.name;
  }
}

TEST_F(GLPrograms, ProgramsWithTheSameTextsShareShaderModules)
{
  be::Program* sprite = be::Program::standardProgram(be::ProgramType::PositionTextureColour);
  be::Program* companion = be::Program::standardProgram(be::ProgramType::AlphaCompanion);
  be::Program* colour = be::Program::standardProgram(be::ProgramType::PositionColour);
  be::Program* uniformColour = be::Program::standardProgram(be::ProgramType::PositionUniformColour);
  ASSERT_TRUE(sprite && companion && colour && uniformColour);
  // Pointers are compared here, so equality means one shared module and not merely equal text.
  EXPECT_EQ(sprite->readVertexShader(), companion->readVertexShader());
  EXPECT_NE(sprite->readFragmentShader(), companion->readFragmentShader());
  // The second copy of the varying-colour text is its own module.
  EXPECT_NE(colour->readFragmentShader(), uniformColour->readFragmentShader());
  EXPECT_EQ(colour->readFragmentShader(),
            be::Program::standardProgram(be::ProgramType::SizedPoints)->readFragmentShader());

  // The sources of a built-in program give a new program marked Custom, yet both of its stages
  // reuse the existing modules.
  be::Program* custom = device->makeProgram(sprite->readVertexSource(), sprite->readFragmentSource());
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(custom->readProgramType(), be::ProgramType::Custom);
  EXPECT_EQ(custom->readVertexShader(), sprite->readVertexShader());
  EXPECT_EQ(custom->readFragmentShader(), sprite->readFragmentShader());
  // The test owns the program it made, unlike the built-in ones above, and has to release it.
  custom->dropReference();
}

TEST_F(GLPrograms, ReflectionOfACustomStage)
{
  auto* module = static_cast<be::ShaderModuleMTL*>(device->makeShaderModule(
      be::ShaderStage::Fragment,
      "uniform vec4 u_textColor;\nuniform vec4 u_effectColor;\nuniform sampler2D u_texture;\n"
      "void main() { gl_FragColor = u_textColor + u_effectColor + texture2D(u_texture, "
      "vec2(0.5)); }\n"));
  // A null function would mean that the stage did not compile, and then the reflection values
  // below would say nothing.
  ASSERT_NE(module->readFunction(), nullptr);
  EXPECT_EQ(module->readUniformBlockSize(), 32u);
  // Offsets follow the order of declaration in the text: the text colour comes first at 0, then
  // the effect colour at 16, for 32 bytes in all.
  EXPECT_EQ(module->locateUniform("u_textColor"), 0);
  EXPECT_EQ(module->locateUniform("u_effectColor"), 16);
  EXPECT_EQ(module->readUniformLayout(0).byteSize, 16u);
  EXPECT_EQ(module->readUniformLayout(16).byteSize, 16u);
  EXPECT_EQ(module->readMaxLocation(), 17);
  // Samplers are numbered apart from the block, so 0 here does not clash with the text colour at
  // offset 0.
  EXPECT_EQ(module->locateUniform("u_texture"), 0);
  EXPECT_EQ(module->locateStandardUniform(be::StandardUniform::Texture), 0);
  // A location the module lacks reads as a default record, the same one each time.
  const be::UniformLayout& absent = module->readUniformLayout(5);
  EXPECT_EQ(absent.location, -1);
  EXPECT_EQ(absent.count, 0);
  // The addresses are compared because a reference is returned: repeated misses must refer to one
  // lasting record.
  EXPECT_EQ(&module->readUniformLayout(5), &absent);
  module->dropReference();

  // Without uniforms the block is empty, and -1 stands for no location, since 0 is a valid one.
  auto* plain = static_cast<be::ShaderModuleMTL*>(
      device->makeShaderModule(be::ShaderStage::Fragment, "void main() { gl_FragColor = vec4(1.0); }\n"));
  EXPECT_EQ(plain->readUniformBlockSize(), 0u);
  EXPECT_EQ(plain->readMaxLocation(), -1);
  for (int code = 0; code < be::standardUniformCount; ++code)
    EXPECT_EQ(plain->locateStandardUniform(static_cast<be::StandardUniform>(code)), -1);
  plain->dropReference();
}

TEST_F(GLPrograms, AProgramWhoseStageDoesNotCompileOrLinkIsRefused)
{
  testing::internal::CaptureStdout();
  be::Program* broken =
      device->makeProgram("attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
                          "void main() { gl_FragColor = undeclared; }\n");
  // Both stages compile on their own here; the fault is a varying that the fragment stage reads
  // and the vertex stage never writes, which can show at link time at the earliest.
  be::Program* unlinked =
      device->makeProgram("attribute vec4 a_position;\nvoid main() { gl_Position = a_position; }\n",
                          "varying vec4 v_neverWritten;\nvoid main() { gl_FragColor = v_neverWritten; }\n");
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(broken, nullptr);
  EXPECT_NE(log.find("Can not compile metal shader:"), std::string::npos) << log;
  EXPECT_NE(log.find("undeclared"), std::string::npos) << "the GL info log names the fault: " << log;
  EXPECT_NE(log.find("Program: refused"), std::string::npos);
  if (unlinked)
    unlinked->dropReference(); // drivers may accept an input no stage writes
}

TEST_F(GLPrograms, UniformWritesOutsideTheProgramsBlockAreRefused)
{
  be::ProgramState state(be::Program::standardProgram(be::ProgramType::PositionTextureColour));
  // A copy, so it keeps the old bytes whatever the calls below do to the block.
  const std::vector<unsigned char> before = state.readVertexUniformBlock();
  const float values[20] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
  testing::internal::CaptureStdout();
  // Twenty floats are 80 bytes for a block of 64. The write starts inside and runs over the end,
  // and it must be dropped whole rather than cut to fit.
  state.storeUniformValue(state.locateStandardUniform(be::StandardUniform::MvpMatrix), values, sizeof values);
  // Offset 60 is inside the block, but 60 + 8 = 68 is not, so checking the start alone would let
  // this through.
  state.storeUniformValue(be::UniformPlace{60, -1, be::ShaderStage::Vertex}, values, 8);
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_EQ(state.readVertexUniformBlock(), before);
  EXPECT_NE(log.find("outside"), std::string::npos) << log;
  // A write that fills the block exactly, 0 + 64, must still be accepted.
  state.storeUniformValue(state.locateStandardUniform(be::StandardUniform::MvpMatrix), values, 64);
  EXPECT_EQ(std::memcmp(state.readVertexUniformBlock().data(), values, 64), 0);
}

TEST_F(GLPrograms, DroppingTheCacheBuildsFreshProgramsWhileHeldOnesLive)
{
  be::Program* old = be::Program::standardProgram(be::ProgramType::PositionColour);
  ASSERT_NE(old, nullptr);
  // The reference must be taken before the cache is dropped, or the old program could be destroyed
  // with it and the later reads would use freed memory.
  old->addReference();
  be::ProgramCache::dropSingleton();
  be::Program* fresh = be::Program::standardProgram(be::ProgramType::PositionColour);
  EXPECT_NE(fresh, nullptr);
  // Different addresses are a sound check because the old program is still alive, so its memory
  // can not have been reused for the new one.
  EXPECT_NE(fresh, old);
  EXPECT_EQ(old->readProgramType(), be::ProgramType::PositionColour);
  old->dropReference();
}

} // namespace
