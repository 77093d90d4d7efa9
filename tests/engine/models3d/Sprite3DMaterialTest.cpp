// The built-in 3D sprite materials: the kind chosen for each vertex format, lit and unlit; the
// program behind each kind; and copies that keep kind, name and overrides but not the object.
#include "engine/models3d/Sprite3DMaterial.h"
#include "engine/models3d/MeshVertexData.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "tests/engine/models3d/MeshTestKit.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;
namespace be = engine::backend;

class Sprite3DMaterialTest : public ::testing::Test
{
protected:
  // Members are destroyed in reverse order of declaration, so the recording device goes away
  // before this pool does.
  DeferredReleasePool pool{"sprite material test"};
  testsupport::ScopedRecordingDevice device;
};

TEST_F(Sprite3DMaterialTest, TheKindFollowsTheVertexAttributesAndTheLighting)
{
  using K = VertexAttribKind;
  // One vertex format, with the kind expected when lighting is asked for and the kind expected
  // when it is not.
  struct Case
  {
    std::vector<K> kinds;
    Sprite3DMaterial::Kind lit;
    Sprite3DMaterial::Kind unlit;
  };
  // Normal mapping needs the tangent and the binormal together: the second row lacks only the
  // binormal and falls back to TexturedLit. A format without normals gets an unlit kind even when
  // lighting is asked for, as the third and fifth rows show. A colour attribute does not count as
  // texture coordinates, so the last row stays plain.
  const Case cases[] = {
      {{K::VERTEX_ATTRIB_POSITION, K::VERTEX_ATTRIB_NORMAL, K::VERTEX_ATTRIB_TANGENT,
        K::VERTEX_ATTRIB_BINORMAL, K::VERTEX_ATTRIB_TEX_COORD},
       Sprite3DMaterial::NormalMappedLit,
       Sprite3DMaterial::TexturedUnlit},
      {{K::VERTEX_ATTRIB_POSITION, K::VERTEX_ATTRIB_NORMAL, K::VERTEX_ATTRIB_TANGENT,
        K::VERTEX_ATTRIB_TEX_COORD},
       Sprite3DMaterial::TexturedLit,
       Sprite3DMaterial::TexturedUnlit},
      {{K::VERTEX_ATTRIB_POSITION, K::VERTEX_ATTRIB_TEX_COORD},
       Sprite3DMaterial::TexturedUnlit,
       Sprite3DMaterial::TexturedUnlit},
      {{K::VERTEX_ATTRIB_POSITION, K::VERTEX_ATTRIB_NORMAL},
       Sprite3DMaterial::PlainLit,
       Sprite3DMaterial::PlainUnlit},
      {{K::VERTEX_ATTRIB_POSITION, K::VERTEX_ATTRIB_COLOR},
       Sprite3DMaterial::PlainUnlit,
       Sprite3DMaterial::PlainUnlit},
  };
  for (const Case& c : cases)
  {
    MeshSourceData record;
    // Each attribute gets the same float3 format, even the texture coordinates, so the rows differ
    // only in which kinds are present.
    for (K kind : c.kinds)
      record.vertexAttribs.push_back({meshtest::float3, static_cast<std::int32_t>(kind)});
    MeshVertexData* data = MeshVertexData::make(record);
    SCOPED_TRACE(c.kinds.size());
    EXPECT_EQ(Sprite3DMaterial::chooseKind(*data, true), c.lit);
    EXPECT_EQ(Sprite3DMaterial::chooseKind(*data, false), c.unlit);
  }
}

TEST_F(Sprite3DMaterialTest, EachKindIsACopyOfItsBuiltInProgram)
{
  struct Case
  {
    // A plain integer and not the enum, as make() is also given codes below that stand for no
    // kind.
    std::int32_t kind;
    bool skinned;
    be::ProgramType program;
  };
  // Skinning selects a program of its own for the textured and normal mapped kinds. PlainUnlit
  // gives UniformColour3D with and without it, and a skinned PlainLit gives Normal3D.
  const Case cases[] = {
      {Sprite3DMaterial::TexturedUnlit, false, be::ProgramType::Texture3D},
      {Sprite3DMaterial::TexturedUnlit, true, be::ProgramType::SkinTexture3D},
      {Sprite3DMaterial::PlainUnlit, false, be::ProgramType::UniformColour3D},
      {Sprite3DMaterial::PlainUnlit, true, be::ProgramType::UniformColour3D},
      {Sprite3DMaterial::TexturedLit, false, be::ProgramType::NormalTexture3D},
      {Sprite3DMaterial::TexturedLit, true, be::ProgramType::SkinNormalTexture3D},
      {Sprite3DMaterial::PlainLit, true, be::ProgramType::Normal3D},
      {Sprite3DMaterial::NormalMappedLit, false, be::ProgramType::NormalMapTexture3D},
      {Sprite3DMaterial::NormalMappedLit, true, be::ProgramType::SkinNormalMapTexture3D},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << c.kind << " skinned " << c.skinned);
    Sprite3DMaterial* first = Sprite3DMaterial::make(c.kind, c.skinned);
    // A second material with the same arguments shows that make() hands out a separate object with
    // its own program state each time, so a change to one mesh's material does not reach
    // another's.
    Sprite3DMaterial* second = Sprite3DMaterial::make(c.kind, c.skinned);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->readKind(), c.kind);
    be::ProgramState* firstState = first->currentTechnique()->passAt(0)->programState();
    be::ProgramState* secondState = second->currentTechnique()->passAt(0)->programState();
    EXPECT_NE(firstState, secondState);
    EXPECT_EQ(firstState->readProgram()->readProgramType(), c.program);
    // Each copy describes its own mesh's vertices: meshes of different formats must not share one.
    EXPECT_NE(firstState->readVertexLayout(), secondState->readVertexLayout());
  }
  // Codes that make() has no material for give null, below the range as well as between and above
  // the kinds.
  for (std::int32_t code : {2, 6, -1})
    EXPECT_EQ(Sprite3DMaterial::make(code, false), nullptr) << code;
}

TEST_F(Sprite3DMaterialTest, ACopyKeepsKindNameOverridesAndCurrentTechnique)
{
  Sprite3DMaterial* source = Sprite3DMaterial::make(Sprite3DMaterial::TexturedLit, false);
  source->assignName("hull");
  source->renderState().overrides.overrideCulling(true);
  source->renderState().overrides.overrideCullSide(be::FaceCulling::Front);
  be::ProgramState* extra = meshtest::makeInputsState({"a_position"});
  // This adds a second technique and makes it the current one, so the name given next goes to that
  // technique and not to the first.
  source->prepareWithProgramState(extra);
  source->currentTechnique()->assignName("second");
  extra->dropReference();

  auto* copy = static_cast<Sprite3DMaterial*>(source->duplicate());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->readKind(), Sprite3DMaterial::TexturedLit);
  EXPECT_EQ(copy->readName(), "hull");
  EXPECT_TRUE(copy->renderState().overrides.cullingEnabled);
  EXPECT_EQ(copy->renderState().overrides.cullSide, be::FaceCulling::Front);
  // The bits are compared as well as the values, so the copy overrides the same set of states as
  // its source.
  EXPECT_EQ(copy->renderState().overrides.overrideBits, source->renderState().overrides.overrideBits);
  ASSERT_EQ(copy->techniques().size(), 2u);
  // The copy's current technique must be the one at the same position in its own list, not a
  // pointer into the source's list.
  EXPECT_EQ(copy->currentTechnique(), copy->techniques()[1]);
  EXPECT_EQ(copy->currentTechnique()->name(), "second");
  // The links from pass to technique and from technique to material must lead to the copy. If they
  // still pointed at the source, they would dangle once the source is gone.
  EXPECT_EQ(copy->currentTechnique()->material(), copy);
  EXPECT_EQ(copy->currentTechnique()->passAt(0)->technique(), copy->currentTechnique());
  EXPECT_NE(copy->techniques()[0]->passAt(0)->programState(),
            source->techniques()[0]->passAt(0)->programState());
}

} // namespace
