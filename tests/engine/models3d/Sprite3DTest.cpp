// The 3D sprite built from model records and files: which parts the sprite draws itself, which
// become child sprites, attachment nodes or plain nodes; the model cache; materials that follow the
// scene's lights through the light mask; the world box and the 3D flag of its subtree.
#include "engine/models3d/Sprite3D.h"
#include "engine/foundation/DataRefusalLog.h"
#include "engine/models3d/AttachNode.h"
#include "engine/models3d/Mesh.h"
#include "engine/models3d/MeshVertexData.h"
#include "engine/models3d/Skeleton3D.h"
#include "engine/models3d/Sprite3DMaterial.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/CompositeActions.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "tests/engine/models3d/MeshTestKit.h"
#include "tests/engine/models3d/ModelTestRig.h"
#include "tests/engine/runtime/DirectorTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

using namespace engine;
namespace be = engine::backend;

// The node's matrix scales first and moves second, so the translation is not scaled: with at (1,
// 2, 3) and scale 2, the point (1, 0, 0) lands on (3, 2, 3).
std::unique_ptr<NodeData> spriteTestNode(const std::string& id, const Vector3F& at, float scale = 1.0f)
{
  auto node = std::make_unique<NodeData>();
  node->id = id;
  Matrix4F move, grow;
  Matrix4F::buildTranslation(at, move);
  Matrix4F::buildScale(scale, scale, scale, grow);
  Matrix4F::product(move, grow, node->transform);
  return node;
}

// Hangs one more part on the node, so repeated calls give a node several parts. With bone names
// the part counts as skinned; the list of inverse bind poses must be as long as the list of names,
// and its entries keep their default value.
void spriteTestAddModel(NodeData& node, const std::string& part, std::vector<std::string> bones = {})
{
  auto model = std::make_unique<ModelData>();
  model->meshPartId = part;
  model->boneIds = std::move(bones);
  model->bindPoseInverses.resize(model->boneIds.size());
  node.models.push_back(std::move(model));
}

// One mesh record with parts "p0".."p3", each one triangle, positions from 0 to 3.
MeshSourceDatas spriteTestMeshes(bool skinned = false)
{
  MeshSourceDatas meshes;
  auto record = std::make_unique<MeshSourceData>(meshtest::positionNormalTexRecord(4));
  // The extra attributes go after those of the base record, so the earlier ones keep their place
  // in the vertex.
  if (skinned)
    for (std::int32_t kind : {7, 8})
      record->vertexAttribs.push_back({static_cast<std::int32_t>(be::VertexFormat::Float), kind});
  // Each part leaves out a different one of the four vertices: p0 leaves out 3, p1 leaves out 0,
  // p2 leaves out 1 and p3 leaves out 2. The ids on the next line belong to these index lists by
  // position, so both must keep the same length and order.
  record->partIndices = {{0, 1, 2}, {1, 2, 3}, {0, 2, 3}, {0, 1, 3}};
  record->partIds = {"p0", "p1", "p2", "p3"};
  meshes.meshes.push_back(std::move(record));
  return meshes;
}

class Sprite3DTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
  }
  void TearDown() override
  {
    // Sprites still waiting in the pool are released first, while the director and the shared file
    // utilities they may use are still there.
    pool.drain();
    DirectorFixture::TearDown();
    FileUtils::destroyShared();
    // Leaves no maker behind, so a later test starts without the one this fixture put in place.
    FileUtils::assignSharedMaker(nullptr);
  }

  DeferredReleasePool pool{"sprite 3D test"};
  testsupport::TempFolder folder{"sprite3d"};
};

TEST_F(Sprite3DTest, TheOnlyTopLevelNodesPartBelongsToTheSpriteWithTheNodesTransformAndName)
{
  NodeDatas nodes;
  nodes.nodes.push_back(spriteTestNode("body", Vector3F(1, 2, 3), 2.0f));
  spriteTestAddModel(*nodes.nodes[0], "p1");
  Sprite3D* sprite = Sprite3D::make();
  // A position set beforehand shows that the node's transform replaces the sprite's own and is not
  // added to it: x ends as 1, not 50 or 51.
  sprite->assignPosition3D(Vector3F(50, 50, 50));
  sprite->prepareFromRecords(nodes, spriteTestMeshes(), {});

  EXPECT_EQ(sprite->readName(), "body");
  ASSERT_EQ(sprite->readMeshes().size(), 1u);
  EXPECT_EQ(sprite->readMeshes()[0]->readPart()->readId(), "p1");
  EXPECT_EQ(sprite->readPosition3D().x, 1.0f);
  EXPECT_EQ(sprite->readPosition3D().z, 3.0f);
  EXPECT_FLOAT_EQ(sprite->readScaleZ(), 2.0f);
  // The part is drawn by the sprite itself and not through a child made for the node.
  EXPECT_TRUE(sprite->readChildren().empty());
  auto* material = dynamic_cast<Sprite3DMaterial*>(sprite->readMeshes()[0]->readMaterial());
  ASSERT_NE(material, nullptr);
  // The vertices have normals, yet the material starts unlit because the sprite has met no lights.
  // The same records give TexturedLit once refreshMaterials(true) has run.
  EXPECT_EQ(material->readKind(), Sprite3DMaterial::TexturedUnlit);
}

// With more than one top-level node there is no single transform or name for the sprite to take
// over, so each node becomes a child that keeps its own, in the order of the records.
TEST_F(Sprite3DTest, TwoTopLevelNodesBecomeChildSpritesAndTheSpriteItselfStaysEmpty)
{
  NodeDatas nodes;
  nodes.nodes.push_back(spriteTestNode("left", Vector3F(-4, 0, 0)));
  nodes.nodes.push_back(spriteTestNode("right", Vector3F(4, 0, 0)));
  spriteTestAddModel(*nodes.nodes[0], "p0");
  spriteTestAddModel(*nodes.nodes[1], "p1");
  Sprite3D* sprite = Sprite3D::make();
  sprite->prepareFromRecords(nodes, spriteTestMeshes(), {});

  EXPECT_TRUE(sprite->readMeshes().empty());
  ASSERT_EQ(sprite->readChildren().size(), 2u);
  auto* right = dynamic_cast<Sprite3D*>(sprite->readChildren()[1]);
  ASSERT_NE(right, nullptr);
  EXPECT_EQ(right->readName(), "right");
  EXPECT_EQ(right->readPosition3D().x, 4.0f);
  ASSERT_EQ(right->readMeshes().size(), 1u);
  EXPECT_NE(right->readMeshes()[0]->readMaterial(), nullptr);
  // No meshes of its own: the empty box's rectangle.
  const Box2F box = sprite->readBoundingBox();
  // The empty box has its minimum at 99999 and its maximum at -99999, so the width, maximum less
  // minimum, is -199998. A caller that reads the size of such a sprite gets a negative number, not
  // zero.
  EXPECT_EQ(box.origin.x, 99999.0f);
  EXPECT_EQ(box.size.width, -99999.0f - 99999.0f);
}

TEST_F(Sprite3DTest, SkinnedPartsStayWithTheSpritePartsOnBonesHangUnderAttachNodesAndEmptyNodesArePlain)
{
  NodeDatas nodes;
  // A skeleton root "hip" with a part of its own, and a child bone "hand" with a part.
  nodes.skeletonRoots.push_back(spriteTestNode("hip", Vector3F(0, 1, 0)));
  // The bone is nested, to show below that depth in the skeleton does not change where its
  // attachment node hangs.
  nodes.skeletonRoots[0]->children.push_back(spriteTestNode("hand", Vector3F(0, 2, 0)));
  spriteTestAddModel(*nodes.skeletonRoots[0], "p2");
  spriteTestAddModel(*nodes.skeletonRoots[0]->children[0], "p3");
  // Drawn nodes: "group" has no parts; below it "skin" (skinned) and "rock" (unskinned), two children.
  nodes.nodes.push_back(spriteTestNode("group", Vector3F(0, 0, 5)));
  // The second top-level node keeps this from being the single-node case, where the sprite takes
  // over the node's name and transform.
  nodes.nodes.push_back(spriteTestNode("other", Vector3F(0, 0, 0)));
  nodes.nodes[0]->children.push_back(spriteTestNode("skin", Vector3F(0, 0, 0)));
  nodes.nodes[0]->children.push_back(spriteTestNode("rock", Vector3F(0, 0, 0)));
  // "missing" names no bone of the skeleton. It is dropped from the skin and the part is still
  // built, so the skin has two bones for three names.
  spriteTestAddModel(*nodes.nodes[0]->children[0], "p0", {"hip", "missing", "hand"});
  spriteTestAddModel(*nodes.nodes[0]->children[1], "p1");

  Sprite3D* sprite = Sprite3D::make();
  sprite->prepareFromRecords(nodes, spriteTestMeshes(true), {});

  ASSERT_EQ(sprite->readMeshes().size(), 1u);
  Mesh* skinned = sprite->readMeshes()[0];
  EXPECT_EQ(skinned->readName(), "skin");
  ASSERT_NE(skinned->readSkin(), nullptr);
  EXPECT_EQ(skinned->readSkin()->readBones().size(), 2u);
  EXPECT_EQ(skinned->readProgramState()->readProgram()->readProgramType(), be::ProgramType::SkinTexture3D);

  Node* group = sprite->findChildByName("group");
  ASSERT_NE(group, nullptr);
  // A node without parts becomes a plain Node, which still carries its transform for the children
  // below it.
  EXPECT_EQ(dynamic_cast<Sprite3D*>(group), nullptr);
  EXPECT_EQ(group->readPosition3D().z, 5.0f);
  ASSERT_EQ(group->readChildren().size(), 1u) << "the skinned part is the sprite's, not a child";
  EXPECT_EQ(group->readChildren()[0]->readName(), "rock");
  EXPECT_NE(dynamic_cast<Sprite3D*>(group->readChildren()[0]), nullptr);

  for (const char* bone : {"hip", "hand"})
  {
    AttachNode* attachment = sprite->findAttachNode(bone);
    ASSERT_NE(attachment, nullptr) << bone;
    // Both attachment nodes are direct children of the sprite, although "hand" is a child bone of
    // "hip". The tie to the skeleton is the bone pointer, not the place in the node tree.
    EXPECT_EQ(attachment->readParent(), sprite);
    EXPECT_EQ(attachment->readBone(), sprite->readSkeleton()->findBone(bone));
    // The bone's own part is a child of the attachment node and carries the bone's name.
    ASSERT_EQ(attachment->readChildren().size(), 1u);
    EXPECT_EQ(attachment->readChildren()[0]->readName(), bone);
  }
}

// Writes one triangle with a normal and no texture coordinates, its legs one unit long. The stream
// closes when the function returns, so the file is complete before the caller loads the returned
// path.
std::string spriteTestWriteObj(const std::string& path)
{
  std::ofstream out(path);
  out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1\n";
  return path;
}

TEST_F(Sprite3DTest, TheCacheBuildsASecondSpriteOfTheSamePathTextWithoutTheFile)
{
  const std::string path = spriteTestWriteObj(folder.path("cached_tri.obj"));
  Sprite3D* first = Sprite3D::makeFromFile(path);
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(first->readMeshes().size(), 1u);
  // With the file gone, the second sprite can only come from what was kept for the first.
  std::filesystem::remove(path);

  Sprite3D* second = Sprite3D::makeFromFile(path);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->readMeshes().size(), 1u);
  // Sprites of one path share the vertex data, but each mesh has its own program state, so
  // uniforms set for one sprite do not show on the other.
  EXPECT_EQ(second->readVertexDatas(), first->readVertexDatas());
  EXPECT_NE(second->readMeshes()[0]->readProgramState(), first->readMeshes()[0]->readProgramState());
  // Another spelling of the same file is another key, and the file is gone.
  EXPECT_EQ(Sprite3D::makeFromFile(folder.path("./cached_tri.obj")), nullptr);
}

TEST_F(Sprite3DTest, TheExtensionIsComparedInLowerCaseAndUnknownOnesAreRefused)
{
  const std::string upper = spriteTestWriteObj(folder.path("TRI.OBJ"));
  Sprite3D* sprite = Sprite3D::makeFromFile(upper);
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->readMeshes().size(), 1u);
  // Content size from the world box of the triangle.
  EXPECT_FLOAT_EQ(sprite->readContentExtent().width, 1.0f);
  // The contents are the same valid triangle, so only the extension can be the reason for the
  // refusal.
  const std::string text = spriteTestWriteObj(folder.path("tri.txt"));
  EXPECT_EQ(Sprite3D::makeFromFile(text), nullptr);
  // A failed load also empties a sprite that already had a model: the old meshes and vertex data
  // are gone afterwards, not kept as a fallback.
  EXPECT_FALSE(sprite->prepareWithFile(text));
  EXPECT_TRUE(sprite->readMeshes().empty());
  EXPECT_TRUE(sprite->readVertexDatas().empty());
}

// The skinned part "upper" of the arm model draws vertices 0, 1 and 2 with a palette of its two bones.
TEST_F(Sprite3DTest, AModelWhoseBlendIndicesLieOutsideTheirPartsPaletteIsRefusedWithALine)
{
  const std::string arm =
      testsupport::readFile(std::string(TARVEL_FIXTURES_DIR) + "/models3d/skinned_arm.c3t");
  const std::string firstVertex = "0, 0, 0,  0, 0, 1,  1, 0, 0, 0,  0, 0, 0, 0,";
  // The replacement below relies on this text being found: std::string::replace throws when the
  // position is npos.
  ASSERT_NE(arm.find(firstVertex), std::string::npos);
  struct Case
  {
    const char* indices;
    bool accepted;
  };
  // With two bones, 0 and 1 are the valid indices. 2 is the first one beyond them and is refused
  // even in the last of the four places; the other refused rows try a negative number and very
  // large ones.
  const Case cases[] = {
      {"0, 0, 0, 1", true},  {"1, 1, 1, 1", true},   {"500, 0, 0, 0", false},
      {"0, 0, 0, 2", false}, {"-1, 0, 0, 0", false}, {"0, 1e9, 0, 0", false},
  };
  std::vector<std::string> refusals;
  engineutil::assignDataRefusalSink([&](const std::string& line) { refusals.push_back(line); });
  int fileNumber = 0;
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.indices);
    std::string text = arm;
    text.replace(text.find(firstVertex), firstVertex.size(),
                 std::string("0, 0, 0,  0, 0, 1,  1, 0, 0, 0,  ") + c.indices + ",");
    // Each case gets its own path because models are cached by path: under a shared name, a later
    // case could be given the model of an earlier accepted one.
    const std::string path = folder.writeFile("arm" + std::to_string(fileNumber++) + ".c3t", text);
    refusals.clear();
    Sprite3D* sprite = Sprite3D::makeFromFile(path);
    EXPECT_EQ(sprite != nullptr, c.accepted);
    if (c.accepted)
    {
      EXPECT_TRUE(refusals.empty());
      continue;
    }
    // One bad vertex gives exactly one line, and that line must name the file, the part and the
    // size of the palette, so that the model's maker can find the place.
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find(path), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("part \"upper\""), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find("palette of 2 bones"), std::string::npos) << refusals[0];
    // Nothing of the refused file is kept for the next sprite of the path.
    EXPECT_EQ(ModelFileCache::find(path), nullptr);
  }
  engineutil::assignDataRefusalSink({});
}

TEST_F(Sprite3DTest, CullingSurvivesAMaterialChangeAndMeshesOverOneVertexDataGetTheirOwnMaterials)
{
  NodeDatas nodes;
  nodes.nodes.push_back(spriteTestNode("a", Vector3F(0, 0, 0)));
  // These records have no skeleton roots, so "x" matches no bone. Both parts still become meshes
  // of the sprite itself.
  spriteTestAddModel(*nodes.nodes[0], "p0", {"x"});
  spriteTestAddModel(*nodes.nodes[0], "p1", {"x"});
  Sprite3D* sprite = Sprite3D::make();
  sprite->prepareFromRecords(nodes, spriteTestMeshes(), {});
  ASSERT_EQ(sprite->readMeshes().size(), 2u);
  // Culling is set while the unlit materials are in use; the refresh then replaces them with lit
  // ones, which must take over these settings.
  sprite->enableFaceCulling(false);
  sprite->assignCullSide(be::FaceCulling::Front);
  sprite->refreshMaterials(true);
  Material* first = sprite->readMeshes()[0]->readMaterial();
  Material* second = sprite->readMeshes()[1]->readMaterial();
  EXPECT_NE(first, second);
  // The lit kind proves that the materials were really exchanged; otherwise the culling checks
  // below would only read back the old ones.
  EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(first)->readKind(), Sprite3DMaterial::TexturedLit);
  EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(second)->readKind(), Sprite3DMaterial::TexturedLit);
  EXPECT_FALSE(first->renderState().overrides.cullingEnabled);
  EXPECT_EQ(second->renderState().overrides.cullSide, be::FaceCulling::Front);
}

TEST_F(Sprite3DTest, TheLightMaskDecidesBetweenLitAndUnlitMaterialsWhenDrawn)
{
  attachView(64.0f, 64.0f);
  Scene* scene = Scene::make();
  director->stackScene(scene);
  NodeDatas nodes;
  nodes.nodes.push_back(spriteTestNode("a", Vector3F(0, 0, 0)));
  spriteTestAddModel(*nodes.nodes[0], "p0");
  Sprite3D* sprite = Sprite3D::make();
  sprite->prepareFromRecords(nodes, spriteTestMeshes(), {});
  sprite->assignLightMask(1);
  scene->attachChild(sprite);
  DirectionLight* light = DirectionLight::make(Vector3F(0, 0, -1), ByteRGB{255, 255, 255});
  // A light counts for the sprite when its flag shares a bit with the sprite's mask: 1 & 2 is 0,
  // so the material stays unlit, while the later mask 3 gives 3 & 2 = 2 and a lit one.
  light->assignLightFlag(2);
  scene->attachChild(light);
  // This frame makes the stacked scene the running one, which the assertion confirms; the frame
  // after it draws the sprite with the scene and its light in place.
  director->runFrameWithStep(0.1f);
  ASSERT_EQ(director->readRunningScene(), scene);
  director->runFrameWithStep(0.1f);
  EXPECT_FALSE(sprite->areMaterialsLit());

  sprite->assignLightMask(3);
  // The new mask shows in the material only once a frame has been drawn, since the choice is made
  // during drawing.
  director->runFrameWithStep(0.1f);
  EXPECT_TRUE(sprite->areMaterialsLit());
  EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(sprite->readMeshes()[0]->readMaterial())->readKind(),
            Sprite3DMaterial::TexturedLit);
  // The list must not be empty before front() is called on it, so this has to be an assertion that
  // ends the test.
  ASSERT_NE(sprite->readMeshes()[0]->readCommands("")->size(), 0u);
  EXPECT_TRUE(sprite->readMeshes()[0]->readCommands("")->front().is3D);

  // A disabled light no longer counts although its flag still matches the mask, and the sprite
  // goes back to its unlit material.
  light->assignEnabled(false);
  director->runFrameWithStep(0.1f);
  EXPECT_FALSE(sprite->areMaterialsLit());
}

TEST_F(Sprite3DTest, RunningAnActionForcesDepthWritingForTransparentMeshes)
{
  NodeDatas nodes;
  nodes.nodes.push_back(spriteTestNode("a", Vector3F(0, 0, 0)));
  spriteTestAddModel(*nodes.nodes[0], "p0");
  Sprite3D* sprite = Sprite3D::make();
  sprite->prepareFromRecords(nodes, spriteTestMeshes(), {});
  // An opacity below 255 makes the mesh transparent, and a transparent mesh does not write depth
  // by default, as the first check shows.
  sprite->assignOpacity(128);
  Mesh* mesh = sprite->readMeshes()[0];
  sprite->emitDrawCommands(nullptr, Matrix4F(), 0);
  EXPECT_FALSE(mesh->readMaterial()->renderState().overrides.depthWrite);
  // A delay changes nothing on the sprite, so the running action itself is what turns depth
  // writing on. The test gives up its own reference once the action has been started.
  auto* delay = new DelayTime(1.0f);
  sprite->startAction(delay);
  delay->dropReference();
  sprite->emitDrawCommands(nullptr, Matrix4F(), 0);
  EXPECT_TRUE(sprite->isDepthWriteForced());
  EXPECT_TRUE(mesh->readMaterial()->renderState().overrides.depthWrite);
  // Blending stays on: forcing depth writes does not turn the mesh into an opaque one.
  EXPECT_TRUE(mesh->readMaterial()->renderState().overrides.blending);
  director->readRenderer()->drawQueuedCommands();
  // No frame has advanced the one-second delay, so it is still running here and is stopped before
  // the fixture is torn down.
  sprite->haltAllActions();
}

} // namespace
