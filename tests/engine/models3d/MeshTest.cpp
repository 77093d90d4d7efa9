// A mesh drawn with its material: transparency and depth writing from the colour, textures carried
// over to new materials, the shared placeholder texture, light arrays within the configured maxima,
// and the skin's bones and matrix palette.
#include "engine/models3d/Mesh.h"
#include "engine/models3d/MeshVertexData.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Light.h"
#include "tests/engine/models3d/MeshTestKit.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;
namespace be = engine::backend;

// Sets up a recording device, a release pool and one three-vertex record that the meshes share.
// Members are destroyed in reverse order, so the pool goes before the device that its objects were
// created on.
class MeshTest : public ::testing::Test
{
protected:
  MeshTest()
  {
    director = Director::singleton();
    MeshSourceData record = meshtest::positionNormalTexRecord(3);
    record.partIndices = {{0, 1, 2}};
    vertexData = MeshVertexData::make(record);
    // The fixture holds its own reference, so the vertex data survives the pool being drained in
    // the destructor, after which that reference is dropped.
    vertexData->addReference();
  }
  ~MeshTest() override
  {
    // Nothing submitted may outlive the meshes that own the commands.
    director->readRenderer()->drawQueuedCommands();
    pool.drain();
    vertexData->dropReference();
  }

  // A mesh over the record's part with a material over a program with the given inputs.
  Mesh* makeMesh(const std::vector<std::string>& inputs = {"a_position", "a_normal", "a_texCoord"})
  {
    // The third argument is the skin; null makes an unskinned mesh.
    Mesh* mesh = Mesh::make("node", vertexData->readIndexDatas()[0], nullptr);
    be::ProgramState* state = meshtest::makeInputsState(inputs);
    // The 16 bytes are the four floats of the colour, placed at offset 0, where the unlit test
    // reads them back from the fragment block.
    static_cast<testsupport::RecordingProgram*>(state->readProgram())->declareUniform("u_color", -1, 0, 16);
    mesh->assignMaterial(Material::make(state));
    // The material keeps the state alive from here on, so the reference this function got from
    // makeInputsState is given up.
    state->dropReference();
    return mesh;
  }

  testsupport::ScopedRecordingDevice device;
  DeferredReleasePool pool{"mesh test"};
  Director* director = nullptr;
  MeshVertexData* vertexData = nullptr;
};

TEST_F(MeshTest, TransparencyComesFromTheFlagOrTheColourAndTurnsDepthWritingOff)
{
  struct Case
  {
    bool transparentFlag;
    float alpha;
    bool forceDepthWrite;
    bool transparent;
    bool depthWrite;
  };
  // Either the flag or an alpha below 1 makes the mesh transparent. Transparency turns depth
  // writing off unless it is forced, and forcing it does not make the mesh opaque: the third row
  // stays transparent and still writes depth.
  const Case cases[] = {
      {false, 1.0f, false, false, true}, {false, 0.5f, false, true, false}, {false, 0.5f, true, true, true},
      {true, 1.0f, false, true, false},  {true, 1.0f, true, true, true},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(testing::Message() << "flag " << c.transparentFlag << " alpha " << c.alpha << " force "
                                    << c.forceDepthWrite);
    Mesh* mesh = makeMesh();
    mesh->assignTransparent(c.transparentFlag);
    mesh->emitDrawCommands(7.0f, Matrix4F(), ~0u, Vector4F{1, 1, 1, c.alpha}, c.forceDepthWrite);
    const RenderState::PipelineOverrides& overrides = mesh->readMaterial()->renderState().overrides;
    EXPECT_EQ(overrides.depthWrite, c.depthWrite);
    EXPECT_EQ(overrides.blending, c.transparent);
    // Commands are kept per technique, so the lookup needs the name of the technique that was
    // drawn.
    std::vector<MeshCommand>* commands = mesh->readCommands(mesh->readMaterial()->currentTechnique()->name());
    ASSERT_NE(commands, nullptr);
    ASSERT_EQ(commands->size(), 1u);
    const MeshCommand& command = commands->front();
    // A transparent mesh gives up the order it was called with: 7 becomes 0. It is also kept out
    // of batching.
    EXPECT_EQ(command.globalOrder, c.transparent ? 0.0f : 7.0f);
    EXPECT_EQ(command.transparent, c.transparent);
    EXPECT_EQ(command.skipBatching, c.transparent);
    EXPECT_TRUE(command.is3D);
    EXPECT_EQ(command.indexDrawCount, 3u);
    // Emptying the queue here keeps one row's command from being drawn along with the next.
    director->readRenderer()->drawQueuedCommands();
  }
}

TEST_F(MeshTest, ANullTextureIsOnePlaceholderSharedByEveryMesh)
{
  TextureCache* cache = director->readTextureCache();
  Mesh* first = makeMesh();
  Mesh* second = makeMesh();
  first->assignDiffuseTexture(nullptr);
  // The lookup follows the first null assignment, which is what puts the placeholder into the
  // cache.
  Texture2D* placeholder = cache->findTexture("/dummyTexture");
  ASSERT_NE(placeholder, nullptr);
  // A file that cannot be loaded ends at the same placeholder as a null texture, not at a second
  // one.
  second->assignTextureFile("no/such/file.png");
  EXPECT_EQ(first->readDiffuseTexture(), placeholder);
  EXPECT_EQ(second->readDiffuseTexture(), placeholder);
  EXPECT_EQ(placeholder->pixelWidth(), 1);
}

TEST_F(MeshTest, ANewMaterialReceivesTheTexturesSetBeforeIt)
{
  Mesh* mesh = makeMesh();
  auto* diffuse = new Texture2D;
  auto* normal = new Texture2D;
  // Both textures are set while the mesh still has the material from makeMesh, whose program
  // declares neither sampler. They can reach the new program only if the mesh remembers them by
  // usage.
  mesh->assignDiffuseTexture(diffuse);
  mesh->assignTexture(normal, TextureUsage::NORMAL);
  be::ProgramState* state = meshtest::makeInputsState({"a_position"});
  auto* program = static_cast<testsupport::RecordingProgram*>(state->readProgram());
  // The two samplers get the locations 0 and 4, and these are the keys under which the bound
  // textures are looked up below.
  program->declareUniform("u_texture", -1, 0, 4);
  program->declareUniform("u_normalTex", -1, 4, 4);
  Material* material = Material::make(state);
  mesh->assignMaterial(material);
  const auto& bound = state->readFragmentTextures();
  ASSERT_EQ(bound.count(0), 1u);
  ASSERT_EQ(bound.count(4), 1u);
  EXPECT_EQ(bound.at(0).textures, std::vector<be::TextureBackend*>{diffuse->gpuTexture()});
  EXPECT_EQ(bound.at(4).textures, std::vector<be::TextureBackend*>{normal->gpuTexture()});
  EXPECT_TRUE(material->renderState().overrides.cullingEnabled);
  // These references come from new and makeInputsState and belong to the test. They are dropped
  // last because the checks above still read the textures and the state.
  diffuse->dropReference();
  normal->dropReference();
  state->dropReference();
}

TEST_F(MeshTest, OnlyTheConfiguredNumberOfLightsOfAKindLightTheMesh)
{
  Mesh* mesh = makeMesh();
  DirectionLight* first = DirectionLight::make(Vector3F(0, 0, -2), ByteRGB{255, 0, 0});
  DirectionLight* second = DirectionLight::make(Vector3F(1, 0, 0), ByteRGB{0, 255, 0});
  DirectionLight* masked = DirectionLight::make(Vector3F(0, 1, 0), ByteRGB{0, 0, 255});
  // The mesh is lit with mask 1 below, and 2 & 1 is 0, so this light is skipped although it comes
  // first in the list. It must not use up the single slot either.
  masked->assignLightFlag(2);
  AmbientLight* ambient = AmbientLight::make(ByteRGB{51, 51, 51});
  Pass* pass = mesh->readMaterial()->currentTechnique()->passAt(0);
  mesh->applyLightUniforms(pass, {masked, first, second, ambient}, Vector4F{1, 1, 1, 1}, 1);
  const Mesh::LightArrays& arrays = mesh->readLightArrays();
  // One directional slot is configured: the first matching light takes it and the second is left
  // out. Its red 255 becomes 1.0, and its direction (0, 0, -2) is normalised to z -1.
  ASSERT_EQ(arrays.dirColours.size(), 1u);
  EXPECT_FLOAT_EQ(arrays.dirColours[0].x, 1.0f);
  EXPECT_FLOAT_EQ(arrays.dirColours[0].y, 0.0f);
  EXPECT_FLOAT_EQ(arrays.dirDirections[0].z, -1.0f);
  // No spot light was passed, yet the array has its full length. The unused slot holds a tiny
  // direction that is not zero, and an inner cosine of 1.
  ASSERT_EQ(arrays.spotDirections.size(), 1u);
  EXPECT_FLOAT_EQ(arrays.spotDirections[0].x, 1.1920929e-07f);
  EXPECT_FLOAT_EQ(arrays.spotInnerCos[0], 1.0f);
}

TEST_F(MeshTest, AnUnlitProgramFoldsTheAmbientLightsIntoItsColour)
{
  // Without a_normal among its inputs the program counts as unlit, so no light arrays are filled
  // and the ambient light goes into u_color instead.
  Mesh* mesh = makeMesh({"a_position", "a_texCoord"});
  Pass* pass = mesh->readMaterial()->currentTechnique()->passAt(0);
  AmbientLight* half = AmbientLight::make(ByteRGB{255, 128, 0});
  AmbientLight* other = AmbientLight::make(ByteRGB{255, 0, 0});
  // 4 & 1 is 0, so this light adds no red to the result.
  other->assignLightFlag(4);
  mesh->applyLightUniforms(pass, {half, other}, Vector4F{0.5f, 1, 1, 0.25f}, 1);
  EXPECT_TRUE(mesh->readLightArrays().dirColours.empty());
  const auto* colour =
      reinterpret_cast<const float*>(pass->programState()->readFragmentUniformBlock().data());
  // Each channel is the mesh colour times the ambient light: 0.5 * 255/255, 1 * 128/255 and 1 * 0.
  // Alpha is not lit and stays 0.25.
  EXPECT_FLOAT_EQ(colour[0], 0.5f);
  EXPECT_FLOAT_EQ(colour[1], 128.0f / 255.0f);
  EXPECT_FLOAT_EQ(colour[2], 0.0f);
  EXPECT_FLOAT_EQ(colour[3], 0.25f);
}

// Builds bone a at (0, 1, 0) with its child c at (2, 0, 0) relative to it, so c stands at (2, 1,
// 0) in the world. There is no bone "b", which the skin test relies on.
std::vector<std::unique_ptr<NodeData>> meshTestSkeletonRoots()
{
  auto a = std::make_unique<NodeData>();
  a->id = "a";
  Matrix4F::buildTranslation(0, 1, 0, a->transform);
  auto c = std::make_unique<NodeData>();
  c->id = "c";
  Matrix4F::buildTranslation(2, 0, 0, c->transform);
  a->children.push_back(std::move(c));
  std::vector<std::unique_ptr<NodeData>> roots;
  roots.push_back(std::move(a));
  return roots;
}

TEST_F(MeshTest, ASkinKeepsTheBonesItFindsAndBuildsThreeRowsPerBone)
{
  Skeleton3D* skeleton = Skeleton3D::make(meshTestSkeletonRoots());
  skeleton->refreshBoneMatrices();
  Matrix4F pose0, pose1, pose2;
  Matrix4F::buildTranslation(0, -1, 0, pose0);
  Matrix4F::buildTranslation(5, 0, 0, pose1);
  Matrix4F::buildTranslation(9, 9, 9, pose2);
  // "b" is not in the skeleton, so the skin keeps two bones, and later indices count only those.
  MeshSkin* skin = MeshSkin::make(skeleton, {"a", "b", "c"}, {pose0, pose1, pose2});
  ASSERT_EQ(skin->readBones().size(), 2u);
  EXPECT_EQ(skin->readBones()[0]->readName(), "a");
  EXPECT_EQ(skin->readBones()[1]->readName(), "c");
  // Poses are paired by position among the kept bones: c is the second one and gets the second
  // pose, with x 5.
  EXPECT_EQ(skin->readInverseBindPose(skin->readBones()[1]).m[12], 5.0f);
  // A null bone is answered with a matrix that has no x translation.
  EXPECT_EQ(skin->readInverseBindPose(nullptr).m[12], 0.0f);

  const std::vector<Vector4F>& palette = skin->buildMatrixPalette();
  // Two bones with three rows each make 6 vectors, and 6 * 16 bytes are 96. Rows 0 to 2 belong to
  // a and rows 3 to 5 to c, with the translation in w.
  ASSERT_EQ(palette.size(), 6u);
  EXPECT_EQ(skin->paletteByteSize(), 96u);
  // Bone a at y 1 with pose y -1: identity rows.
  EXPECT_EQ(palette[1].w, 0.0f);
  EXPECT_EQ(palette[0].x, 1.0f);
  // Bone c at (2, 1, 0) with pose x 5: translation (7, 1, 0) in the fourth column.
  EXPECT_EQ(palette[3].w, 7.0f);
  EXPECT_EQ(palette[4].w, 1.0f);
  EXPECT_EQ(palette[5].w, 0.0f);
  EXPECT_EQ(palette[4].y, 1.0f);

  // The box of a skinned mesh is mapped by its root bone's world matrix and pose (identity here).
  Mesh* mesh = Mesh::make("skinned", vertexData->readIndexDatas()[0], skin);
  EXPECT_EQ(mesh->readBox().maximum.x, vertexData->readIndexDatas()[0]->readBox().maximum.x);
}

} // namespace
