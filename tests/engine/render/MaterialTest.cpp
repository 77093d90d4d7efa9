// 3D materials drawn through the renderer: override resolution across material, technique and
// pass, restoration of the renderer's settings, the bound matrices, passes and duplication.
#include "engine/render/Material.h"
#include "engine/render/RenderView.h"
#include "tests/engine/render/RenderTestKit.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{

using namespace engine;
namespace be = engine::backend;

// Draws go to a recording device, so the tests check the settings each draw was made with and the
// bytes in the uniform block, not pixels. The fixture gives back its own program, state and
// buffers, while materials from Material::make are never dropped by the tests.
class MaterialTest : public ::testing::Test
{
protected:
  MaterialTest() : pool("material test pool")
  {
    program = new testsupport::RecordingProgram("v", "f");
    program->assignProgramType(be::ProgramType::Texture3D);
    // A matrix takes 16 floats, or 64 bytes, so the two fill bytes 0-127 of the vertex block.
    // u_color has no vertex place and sits in the fragment block instead.
    program->declareUniform("u_MVPMatrix", 0, -1, 64);
    program->declareUniform("u_MVMatrix", 64, -1, 64);
    program->declareUniform("u_color", -1, 0, 16);
    // The state is built after the uniforms are declared. A test that adds a uniform later builds
    // a new state for it.
    state = new be::ProgramState(program);
    // The 600 bytes hold 300 indices of 16 bits, well above the 36 that drawOnce asks for.
    indices = kit.device->makeBuffer(600, be::BufferRole::Index, be::BufferUpdate::Static);
    vertices = kit.device->makeBuffer(2400, be::BufferRole::Vertex, be::BufferUpdate::Static);
  }
  ~MaterialTest() override
  {
    // This body runs before the members are destroyed, so the kit and the pool still exist while
    // the references are given back.
    indices->dropReference();
    vertices->dropReference();
    state->dropReference();
    program->dropReference();
  }

  // Draws the material's current technique once and returns the recorded draws.
  std::vector<testsupport::RecordedDraw> drawOnce(Material& material, std::size_t commandCount = 1)
  {
    // The material needs one command per pass. The count is a parameter so that a test can offer
    // fewer than the material has passes.
    std::vector<MeshCommand> commands(commandCount);
    // draw only fills and queues the commands. They run in drawQueuedCommands, so the vector has
    // to live until that call returns.
    material.draw(kit.renderer, commands.data(), commands.size(), vertices, indices,
                  be::PrimitiveKind::Triangle, be::IndexWidth::U16, 36, Matrix4F(), 0.0f);
    kit.renderer.drawQueuedCommands();
    // Returns a copy of everything in the log, not just the latest draw, so a test that draws
    // again clears the log first.
    return kit.device.log().draws;
  }

  rendertest::RendererKit kit;
  // Declared after the kit and therefore destroyed before it, while the renderer and the device
  // are still there.
  DeferredReleasePool pool;
  testsupport::RecordingProgram* program = nullptr;
  be::ProgramState* state = nullptr;
  be::Buffer* indices = nullptr;
  be::Buffer* vertices = nullptr;
};

TEST_F(MaterialTest, WithoutOverridesAPassDrawsWithTheDefaults)
{
  // A material made from one program state has one technique with one pass, hence the single draw
  // expected below.
  Material* material = Material::make(state);
  ASSERT_NE(material, nullptr);
  const auto draws = drawOnce(*material);
  ASSERT_EQ(draws.size(), 1u);
  const auto& draw = draws[0];
  EXPECT_EQ(draw.count, 36u);
  EXPECT_EQ(draw.indexBuffer, indices);
  EXPECT_EQ(draw.vertexBuffer, vertices);
  EXPECT_EQ(draw.programState, state);
  // By default blending is on but with factors One and Zero, so the source simply replaces what is
  // there.
  EXPECT_TRUE(draw.pipeline.blend.blendingOn);
  EXPECT_EQ(draw.pipeline.blend.sourceColour, be::BlendFactor::One);
  EXPECT_EQ(draw.pipeline.blend.destinationAlpha, be::BlendFactor::Zero);
  EXPECT_EQ(draw.pipeline.programState, state);
  EXPECT_EQ(draw.cullMode, be::FaceCulling::Back);
  EXPECT_EQ(draw.winding, be::FrontFaceWinding::CounterClockwise);
  ASSERT_NE(draw.depthStencil, nullptr);
  // The default depth setup tests with Less but does not write, so a mesh that should write depth
  // needs an override.
  EXPECT_TRUE(draw.depthStencil->readSetup().depthTest);
  EXPECT_FALSE(draw.depthStencil->readSetup().depthWrite);
  EXPECT_EQ(draw.depthStencil->readSetup().depthCompare, be::CompareRule::Less);
}

TEST_F(MaterialTest, OverridesResolveMaterialThenTechniqueThenPass)
{
  // One override setup with the settings expected in the recorded draw. Whatever a case does not
  // override is expected at its default.
  struct Case
  {
    const char* name;
    std::function<void(Material&)> setUp;
    be::FaceCulling cull;
    // When false, the draw must have no depth-stencil state at all, and depthWrite is then not
    // checked.
    bool depthTest;
    bool depthWrite;
    bool blending;
  };
  const Case cases[] = {
      {"culling disabled",
       [](Material& m) { m.currentTechnique()->passAt(0)->renderState().overrides.overrideCulling(false); },
       be::FaceCulling::None, true, false, true},
      {"cull side front",
       [](Material& m)
       { m.currentTechnique()->passAt(0)->renderState().overrides.overrideCullSide(be::FaceCulling::Front); },
       be::FaceCulling::Front, true, false, true},
      {"pass depth write beats material",
       [](Material& m)
       {
         // Material and pass disagree on purpose: the pass is resolved last, so its false wins and
         // no depth is written.
         m.renderState().overrides.overrideDepthWrite(true);
         m.currentTechnique()->passAt(0)->renderState().overrides.overrideDepthWrite(false);
       },
       be::FaceCulling::Back, true, false, true},
      {"material depth write", [](Material& m) { m.renderState().overrides.overrideDepthWrite(true); },
       be::FaceCulling::Back, true, true, true},
      {"technique turns depth test and blending off",
       [](Material& m)
       {
         // The pass overrides nothing here, so what the technique sets reaches the draw unchanged.
         m.currentTechnique()->renderState().overrides.overrideDepthTest(false);
         m.currentTechnique()->renderState().overrides.overrideBlending(false);
       },
       be::FaceCulling::Back, false, false, false},
  };
  for (const Case& c : cases)
  {
    // Without this the draws of earlier cases would still be in the log, and both the count of one
    // and draws[0] would be wrong.
    kit.device.log().clear();
    Material* material = Material::make(state);
    c.setUp(*material);
    const auto draws = drawOnce(*material);
    ASSERT_EQ(draws.size(), 1u) << c.name;
    EXPECT_EQ(draws[0].cullMode, c.cull) << c.name;
    EXPECT_EQ(draws[0].pipeline.blend.blendingOn, c.blending) << c.name;
    if (c.depthTest)
    {
      ASSERT_NE(draws[0].depthStencil, nullptr) << c.name;
      EXPECT_EQ(draws[0].depthStencil->readSetup().depthWrite, c.depthWrite) << c.name;
    }
    else
    {
      // With depth test and depth write both off there is nothing to set up, so the draw carries a
      // null pointer.
      EXPECT_EQ(draws[0].depthStencil, nullptr) << c.name;
    }
  }
}

TEST_F(MaterialTest, TheRenderersSettingsAreBackAfterThePassDraws)
{
  Material* material = Material::make(state);
  auto& overrides = material->renderState().overrides;
  // Each override differs from its default: writes on, front culling, Always and clockwise. A
  // setting that leaked out of the pass would therefore show up in the plain mesh.
  overrides.overrideDepthWrite(true);
  overrides.overrideCullSide(be::FaceCulling::Front);
  overrides.depthCompare = be::CompareRule::Always;
  overrides.frontFace = be::FrontFaceWinding::Clockwise;
  // These two values are written straight into their fields, so their bits have to be raised by
  // hand. Without its bit a value counts as unset and the default is used.
  overrides.overrideBits |=
      RenderState::PipelineOverrides::depthCompareBit | RenderState::PipelineOverrides::frontFaceBit;
  // LessEqual is neither the default Less nor the override's Always. Finding it afterwards shows
  // that the old value was put back, not merely reset.
  kit.renderer.chooseDepthComparison(be::CompareRule::LessEqual);

  // A plain mesh after the pass, in the same part, sees what the pass found.
  std::vector<MeshCommand> commands(1);
  material->draw(kit.renderer, commands.data(), 1, vertices, indices, be::PrimitiveKind::Triangle,
                 be::IndexWidth::U16, 6, Matrix4F(), 0.0f);
  MeshCommand plain;
  plain.drawKind = CustomCommand::DrawKind::Array;
  plain.pipelineSetup.programState = state;
  // These start at values other than the expected ones, so the checks fail if the callback never
  // runs.
  bool depthWrite = true;
  be::CompareRule compare = be::CompareRule::Never;
  be::FaceCulling cull = be::FaceCulling::None;
  be::FrontFaceWinding winding = be::FrontFaceWinding::Clockwise;
  // The callback reads the renderer when the queue reaches this command. Reading at submit time
  // would miss the changes, as the pass has not been drawn by then.
  plain.beforeCallable = [&]
  {
    depthWrite = kit.renderer.depthWriteEnabled();
    compare = kit.renderer.depthComparison();
    cull = kit.renderer.cullMode;
    winding = kit.renderer.winding;
  };
  // Queued after the material's command, so that it runs once the pass has finished.
  kit.renderer.submitCommand(&plain);
  kit.renderer.drawQueuedCommands();

  const auto& draws = kit.device.log().draws;
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].cullMode, be::FaceCulling::Front);
  EXPECT_EQ(draws[0].winding, be::FrontFaceWinding::Clockwise);
  EXPECT_EQ(draws[0].depthStencil->readSetup().depthCompare, be::CompareRule::Always);
  EXPECT_FALSE(depthWrite) << "transparent 3D part draws without depth writes";
  EXPECT_EQ(compare, be::CompareRule::LessEqual);
  EXPECT_EQ(cull, be::FaceCulling::Back);
  EXPECT_EQ(winding, be::FrontFaceWinding::CounterClockwise);
}

TEST_F(MaterialTest, MatricesAreStoredByNameAndTheMvpAlways)
{
  RenderView view;
  Matrix4F::buildScale(2, 2, 2, view.projection);
  // The visited view is shared state and points to a local here. It is set back to null before the
  // view goes out of scope, so no early return may come in between.
  RenderView::assignVisiting(&view);
  Material* material = Material::make(state);
  std::vector<MeshCommand> commands(1);
  Matrix4F modelView;
  Matrix4F::buildTranslation(1, 2, 3, modelView);
  material->draw(kit.renderer, commands.data(), 1, vertices, indices, be::PrimitiveKind::Triangle,
                 be::IndexWidth::U16, 6, modelView, 0.0f);
  kit.renderer.drawQueuedCommands();
  RenderView::assignVisiting(nullptr);

  // The 32 floats cover both declared matrices: the MVP at 0-15 and the model-view at 16-31.
  float stored[32];
  std::memcpy(stored, state->readVertexUniformBlock().data(), sizeof stored);
  // MVP = projection × model-view: the translation is doubled.
  EXPECT_EQ(stored[12], 2.0f);
  // Matrices are stored by column, so the translation sits at elements 12 to 14. Its y of 2 is
  // doubled to 4 by the projection's scale.
  EXPECT_EQ(stored[13], 4.0f);
  EXPECT_EQ(stored[0], 2.0f);
  EXPECT_EQ(stored[16 + 12], 1.0f) << "the model-view at its own place";
  // No "u_PMatrix" or "u_NormalMatrix" in this program: the rest of the block is untouched.
  EXPECT_TRUE(std::all_of(state->readVertexUniformBlock().begin() + 128,
                          state->readVertexUniformBlock().end(), [](unsigned char b) { return b == 0; }));
  // A uniform the program lacks gets a place that is not located, which is how the pass knows to
  // store nothing for it.
  EXPECT_FALSE(material->currentTechnique()->passAt(0)->uniformPlace(Pass::NormalMatrix).isLocated());
}

TEST_F(MaterialTest, TheNormalMatrixIsStoredWhereTheProgramHasIt)
{
  // Byte 128 is the first one after the two matrices, and 36 bytes are a tightly packed 3x3 matrix
  // of floats.
  program->declareUniform("u_NormalMatrix", 128, -1, 36);
  // The fixture's state was built before this uniform was declared, so the test needs one of its
  // own.
  be::ProgramState* withNormal = new be::ProgramState(program);
  Material* material = Material::make(withNormal);
  std::vector<MeshCommand> commands(1);
  Matrix4F modelView;
  // The normal matrix is the inverse transpose of the upper 3x3 part, so scales of 2, 4 and 8
  // become 0.5, 0.25 and 0.125 on the diagonal, at elements 0, 4 and 8.
  Matrix4F::buildScale(2, 4, 8, modelView);
  modelView.m[12] = 50; // translation does not reach the normal matrix
  material->draw(kit.renderer, commands.data(), 1, vertices, indices, be::PrimitiveKind::Triangle,
                 be::IndexWidth::U16, 6, modelView, 0.0f);
  kit.renderer.drawQueuedCommands();
  float normal[9];
  std::memcpy(normal, withNormal->readVertexUniformBlock().data() + 128, sizeof normal);
  EXPECT_FLOAT_EQ(normal[0], 0.5f);
  EXPECT_FLOAT_EQ(normal[4], 0.25f);
  EXPECT_FLOAT_EQ(normal[8], 0.125f);
  EXPECT_EQ(normal[1], 0.0f);
  withNormal->dropReference();
}

TEST_F(MaterialTest, EveryPassDrawsWithItsOwnCommandInOrder)
{
  Material* material = Material::make(state);
  // A duplicate shares the program but is another object, so comparing pointers tells which pass
  // made which draw.
  be::ProgramState* second = state->duplicate();
  material->currentTechnique()->addPass(Pass::make(material->currentTechnique(), second));
  // The pass has to hold its own reference, as the draws below still use the state. The test keeps
  // the pointer only for comparing.
  second->dropReference();
  const auto draws = drawOnce(*material, 2);
  ASSERT_EQ(draws.size(), 2u);
  EXPECT_EQ(draws[0].pipeline.programState, state);
  EXPECT_EQ(draws[1].pipeline.programState, second);

  kit.device.log().clear();
  ::testing::internal::CaptureStdout();
  // With one command for two passes only one draw is made, and the shortage is logged instead of
  // running past the end of the array.
  const auto fewer = drawOnce(*material, 1);
  const std::string log = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(fewer.size(), 1u);
  EXPECT_NE(log.find("2 passes but only 1 mesh commands"), std::string::npos) << log;
}

TEST_F(MaterialTest, ADuplicateKeepsTheCurrentTechniqueByNameWithItsOwnProgramStates)
{
  Material* material = Material::make(state);
  // The naming order matters: this names the first technique, and prepareWithProgramState then
  // adds a second and makes it current, so the next assignName reaches that one.
  material->currentTechnique()->assignName("plain");
  ASSERT_TRUE(material->prepareWithProgramState(state));
  material->currentTechnique()->assignName("shiny");
  material->renderState().overrides.overrideDepthWrite(true);

  Material* copy = material->duplicate();
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->techniques().size(), 2u);
  // The current technique is the second one, so a copy that just fell back to its first technique
  // would fail here.
  EXPECT_EQ(copy->currentTechnique(), copy->techniques()[1]);
  EXPECT_EQ(copy->currentTechnique()->name(), "shiny");
  EXPECT_EQ(copy->findTechnique("plain"), copy->techniques()[0]);
  // The back pointers must lead into the copy. One still leading to the original would resolve
  // overrides from the wrong material.
  EXPECT_EQ(copy->currentTechnique()->material(), copy);
  EXPECT_TRUE(copy->renderState().overrides.overrideBits & RenderState::PipelineOverrides::depthWriteBit);
  Pass* copiedPass = copy->currentTechnique()->passAt(0);
  EXPECT_EQ(copiedPass->technique(), copy->currentTechnique());
  // The copy gets its own program state, so uniforms set on one material do not show in the other,
  // while the program itself is shared.
  EXPECT_NE(copiedPass->programState(), state);
  EXPECT_EQ(copiedPass->programState()->readProgram(), program);
}

} // namespace

namespace
{

// Apply is tested alone, with a bare renderer and no draw: it writes blending into the setup and
// the depth, culling and winding settings into the renderer.
TEST(PipelineOverrides, ApplyResetsWhatTheRecordLeavesUnsetAndAppliesTheRest)
{
  engine::Renderer renderer;
  // Everything from here to the setup's source factor is moved away from its default, so each
  // check below proves a reset and not a value that was there all along.
  renderer.enableDepthTest(false);
  renderer.enableDepthWrite(true);
  renderer.chooseDepthComparison(be::CompareRule::Greater);
  renderer.cullMode = be::FaceCulling::Front;
  renderer.winding = be::FrontFaceWinding::Clockwise;
  be::PipelineSetup setup;
  setup.blend.sourceColour = be::BlendFactor::SourceAlpha;
  RenderState::PipelineOverrides overrides;
  // Blending is the only override. The source factor has none and so returns from SourceAlpha to
  // One.
  overrides.overrideBlending(false);
  overrides.apply(setup, renderer);
  EXPECT_FALSE(setup.blend.blendingOn);
  EXPECT_EQ(setup.blend.sourceColour, be::BlendFactor::One);
  EXPECT_TRUE(renderer.depthTestEnabled());
  EXPECT_FALSE(renderer.depthWriteEnabled());
  EXPECT_EQ(renderer.depthComparison(), be::CompareRule::Less);
  EXPECT_EQ(renderer.cullMode, be::FaceCulling::Back);
  EXPECT_EQ(renderer.winding, be::FrontFaceWinding::CounterClockwise);
}

} // namespace
