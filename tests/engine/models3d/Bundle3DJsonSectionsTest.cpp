/*
 * Feeds text models (.c3t) to Bundle3D and checks the records its readers fill: meshes, materials,
 * nodes, skins and animations, for several content versions. Each test opens a fixture or an
 * inline JSON text through openText, which replaces the loader, and then calls the readers on it.
 * Opening succeeds for every text used here; faults inside a section surface only when the reader
 * for that section runs. The tests separate three outcomes: a filled record, a success with part
 * of the data left out, and a refusal with a line in the rig's refusals list.
 */
#include "engine/foundation/LoadBudget.h"
#include "engine/models3d/Bundle3D.h"
#include "tests/engine/models3d/ModelTestRig.h"

namespace
{

using engine::Bundle3D;

// Holds at most one loader at a time, so pointers obtained from it must not be used after the next
// openText. The records that the readers fill belong to the test and outlive the switch.
class Bundle3DJson : public modeltest::ModelTestRig
{
protected:
  ~Bundle3DJson() override { Bundle3D::destroy(loader); }

  // Starts over with a new loader and a new file name (m0.c3t, m1.c3t and so on), so nothing from
  // an earlier text can answer for this one. A failed ASSERT ends only this helper, not the test
  // that called it.
  void openText(const std::string& text)
  {
    Bundle3D::destroy(loader);
    loader = Bundle3D::make();
    ASSERT_TRUE(loader->openFile(folder.writeFile("m" + std::to_string(counter++) + ".c3t", text)));
  }
  // The fixture's text is copied into the rig's folder, which is why texture names are expected to
  // resolve there and not beside the fixture.
  void openFixture(const std::string& name) { openText(testsupport::readFile(fixture(name))); }

  Bundle3D* loader = nullptr;
  int counter = 0;
};

TEST_F(Bundle3DJson, SkinnedFixtureMeshesAndMaterials)
{
  openFixture("skinned_arm.c3t");
  engine::MeshSourceDatas meshes;
  ASSERT_TRUE(loader->readMeshes(meshes));
  ASSERT_EQ(meshes.meshes.size(), 1u);
  const engine::MeshSourceData& mesh = *meshes.meshes[0];
  // The stride counts bytes and vertexFloatCount counts floats: 56 bytes are 14 floats, so 56
  // floats make four vertices.
  EXPECT_EQ(mesh.readStride(), 56);
  EXPECT_EQ(mesh.vertexFloatCount, 56);
  EXPECT_EQ(mesh.partCount, 2);
  EXPECT_EQ(mesh.partIds, (std::vector<std::string>{"upper", "lower"}));
  // The first part's "aabb" has six entries and is taken; the second's has five and is computed.
  EXPECT_EQ(mesh.partBoxes[0].minimum.x, -5.0f);
  EXPECT_EQ(mesh.partBoxes[1].minimum.x, 0.0f);
  EXPECT_EQ(mesh.partBoxes[1].maximum.y, 3.0f);
  EXPECT_EQ(mesh.partBoxes[1].maximum.z, 1.0f);

  engine::MaterialSourceDatas materials;
  ASSERT_TRUE(loader->readMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  const engine::MaterialSourceData& material = materials.materials[0];
  EXPECT_EQ(material.id, "arm_mat");
  ASSERT_EQ(material.textures.size(), 2u);
  EXPECT_EQ(material.textures[0].filename, folder.path("arm.png"));
  EXPECT_TRUE(material.textures[0].id.empty());
  // These numbers come from the loader's name tables: usage 2 is "DIFFUSE", wrap mode 2 is "CLAMP"
  // and 0 is "REPEAT". Usage 0 on the second texture is what the table gives for a name it does
  // not know.
  EXPECT_EQ(material.textures[0].type, 2);
  EXPECT_EQ(material.textures[0].wrapModeU, 2);
  EXPECT_EQ(material.textures[0].wrapModeV, 0);
  EXPECT_EQ(material.textures[1].type, 0);
  EXPECT_EQ(material.textures[1].wrapModeU, 0);
  EXPECT_EQ(material.textures[1].wrapModeV, 2);
}

TEST_F(Bundle3DJson, SkinnedFixtureNodesAndAnimation)
{
  openFixture("skinned_arm.c3t");
  engine::NodeDatas nodes;
  ASSERT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
  ASSERT_EQ(nodes.nodes.size(), 2u);
  const engine::NodeData& drawn = *nodes.nodes[0];
  EXPECT_EQ(drawn.id, "arm_mesh");
  // Skinned in version 0.6: the transform becomes the identity.
  EXPECT_EQ(drawn.transform.m[12], 0.0f);
  ASSERT_EQ(drawn.models.size(), 2u);
  EXPECT_EQ(drawn.models[0]->boneIds, (std::vector<std::string>{"shoulder", "elbow"}));
  // Elements 12, 13 and 14 of a matrix hold the x, y and z translation, so this inverse bind pose
  // moves by -1 in y.
  EXPECT_EQ(drawn.models[0]->bindPoseInverses[1].m[13], -1.0f);
  EXPECT_TRUE(drawn.models[1]->boneIds.empty());
  // A node without "skeleton" is drawn and keeps its transform.
  EXPECT_EQ(nodes.nodes[1]->id, "prop");
  EXPECT_EQ(nodes.nodes[1]->transform.m[14], 4.0f);
  const engine::NodeData& shoulder = *nodes.skeletonRoots[0];
  EXPECT_EQ(shoulder.id, "shoulder");
  ASSERT_EQ(shoulder.children.size(), 1u);
  ASSERT_EQ(shoulder.children[0]->children.size(), 1u);
  EXPECT_EQ(shoulder.children[0]->children[0]->id, "wrist");
  EXPECT_EQ(shoulder.children[0]->children[0]->transform.m[13], 0.5f);

  engine::AnimationSourceData animation;
  ASSERT_TRUE(loader->readAnimation("wave", animation));
  EXPECT_EQ(animation.length, 1.5f);
  // Each kind of key has its own list, and a keyframe adds only to the lists whose value it
  // carries. That is why the same bone has two translation keys but three rotation keys.
  ASSERT_EQ(animation.translationKeys.at("elbow").size(), 2u);
  ASSERT_EQ(animation.rotationKeys.at("elbow").size(), 3u);
  EXPECT_EQ(animation.rotationKeys.at("elbow")[1].keytime, 0.5f);
  // In a quaternion w is the cosine of half the angle, so 0.7071068 is a turn of 90 degrees.
  EXPECT_NEAR(animation.rotationKeys.at("elbow")[1].value.w, 0.7071068f, 1e-6f);
  EXPECT_EQ(animation.scaleKeys.at("elbow")[1].value.y, 2.0f);
  // Keys without any value still create the bone's (empty) lists.
  EXPECT_TRUE(animation.translationKeys.at("wrist").empty());
  EXPECT_TRUE(animation.rotationKeys.at("wrist").empty());
  // A named animation must exist; only an empty name falls back to the first one.
  EXPECT_FALSE(loader->readAnimation("run", animation));
}

TEST_F(Bundle3DJson, LegacyFixtureWithArrayVersion)
{
  openFixture("legacy_skin.c3t");
  EXPECT_EQ(loader->readVersion(), "1.2");
  engine::MeshSourceDatas meshes;
  ASSERT_TRUE(loader->readMeshes(meshes));
  ASSERT_EQ(meshes.meshes.size(), 1u);
  const engine::MeshSourceData& mesh = *meshes.meshes[0];
  EXPECT_EQ(mesh.vertexFloatCount, 15);
  EXPECT_EQ(mesh.vertexAttribCount, 2);
  // 20 bytes are 5 floats per vertex, so the 15 floats are three vertices.
  EXPECT_EQ(mesh.readStride(), 20);
  // 65537 keeps its low 16 bits.
  EXPECT_EQ(mesh.partIndices[0], (std::vector<std::uint16_t>{0, 1, 2}));
  EXPECT_EQ(mesh.partBoxes[0].maximum.x, 2.0f);
  EXPECT_EQ(mesh.partBoxes[0].maximum.y, 3.0f);
  // partCount stays 0 in this layout even though one index list and one box exist, so it cannot be
  // used to count them.
  EXPECT_EQ(mesh.partCount, 0);

  engine::MaterialSourceDatas materials;
  ASSERT_TRUE(loader->readMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  EXPECT_EQ(materials.materials[0].textures[0].filename, folder.path("legacy.png"));

  engine::SkinSourceData skin;
  ASSERT_TRUE(loader->readSkin("", skin));
  EXPECT_EQ(skin.skinBoneIds, (std::vector<std::string>{"pelvis", "spine"}));
  EXPECT_EQ(skin.extraBoneIds, (std::vector<std::string>{"origin"}));
  // Bone numbers run through skinBoneIds first and then through extraBoneIds: pelvis is 0, spine 1
  // and origin 2. The child lists below use the same numbers, so 2 leads to 0 and 0 to 1, which is
  // origin, pelvis, spine.
  EXPECT_EQ(skin.rootBone, 2);
  // The bone tree's child that is a skin bone updates that bone's transform ("tansform").
  EXPECT_EQ(skin.skinBoneTransforms[0].m[13], 1.0f);
  EXPECT_EQ(skin.skinBoneTransforms[1].m[13], 2.0f);
  EXPECT_EQ(skin.bindPoseInverses[0].m[13], -1.0f);
  EXPECT_EQ(skin.childIndices.at(2), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(skin.childIndices.at(0), (std::vector<std::int32_t>{1}));

  engine::NodeDatas nodes;
  // This version has its skeleton in the skin, and readNodes turns the numbered links checked
  // above into a tree of nodes with the same chain.
  ASSERT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
  EXPECT_EQ(nodes.skeletonRoots[0]->id, "origin");
  EXPECT_EQ(nodes.skeletonRoots[0]->children[0]->children[0]->id, "spine");

  engine::AnimationSourceData animation;
  // An empty id asks for the first animation.
  ASSERT_TRUE(loader->readAnimation("", animation));
  EXPECT_EQ(animation.length, 2.0f);
  EXPECT_EQ(animation.rotationKeys.at("spine")[1].value.y, 1.0f);
}

TEST_F(Bundle3DJson, VersionSpecificEdgeCases)
{
  // Version 1.2 without a skin: one drawn node with one part whose ids are empty.
  openText(R"({"version": "1.2", "mesh": []})");
  engine::NodeDatas nodes;
  EXPECT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.nodes.size(), 1u);
  ASSERT_EQ(nodes.nodes[0]->models.size(), 1u);
  EXPECT_TRUE(nodes.nodes[0]->models[0]->meshPartId.empty());
  EXPECT_TRUE(nodes.nodes[0]->models[0]->materialId.empty());
  EXPECT_TRUE(nodes.skeletonRoots.empty());

  // Version 0.2 materials: one material with a texture per element.
  openText(
      R"({"version": "0.2", "material": [{"textures": "a.png"}, {"textures": "b.png"}, {"textures": "c.png"}]})");
  engine::MaterialSourceDatas materials;
  ASSERT_TRUE(loader->readMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  ASSERT_EQ(materials.materials[0].textures.size(), 3u);
  EXPECT_EQ(materials.materials[0].textures[2].filename, folder.path("c.png"));

  // Two animations with the same id: the later one.
  openText(R"({"version": "0.5", "animations": [
      {"id": "same", "length": 1, "bones": []},
      {"id": "same", "length": 2, "bones": []}]})");
  engine::AnimationSourceData animation;
  // A search by name ends on the last match, with length 2, while the empty id below takes the
  // first entry, with length 1.
  ASSERT_TRUE(loader->readAnimation("same", animation));
  EXPECT_EQ(animation.length, 2.0f);
  ASSERT_TRUE(loader->readAnimation("", animation));
  EXPECT_EQ(animation.length, 1.0f);

  // A node with "skeleton": false goes to the drawn nodes.
  openText(R"({"version": "0.7", "nodes": [{"id": "a", "skeleton": false}, {"id": "b", "skeleton": true}]})");
  engine::NodeDatas sorted;
  ASSERT_TRUE(loader->readNodes(sorted));
  ASSERT_EQ(sorted.nodes.size(), 1u);
  EXPECT_EQ(sorted.nodes[0]->id, "a");
  ASSERT_EQ(sorted.skeletonRoots.size(), 1u);

  // No "meshes" member: no meshes, and that is no failure.
  openText(R"({"version": "0.6"})");
  engine::MeshSourceDatas meshes;
  EXPECT_TRUE(loader->readMeshes(meshes));
  EXPECT_TRUE(meshes.meshes.empty());
  // Missing materials are a failure, unlike missing meshes.
  EXPECT_FALSE(loader->readMaterials(materials));
}

// Skin links can chain bones one under another from a flat file (each child object names the next
// bone): a chain deeper than any tree the readers build leaves the skin out with a line, and one
// whose name lookups would read more than the load's budget is refused while it is read.
TEST_F(Bundle3DJson, SkinLinkChainsDeeperThanAnyTreeAreLeftOut)
{
  // For three links the bones are b3, b2, b1 and r, and the children of r are b1 holding b2 and b2
  // holding b3. The JSON nests only a few levels whatever the count, so the depth arises when the
  // links are joined by name: r, b1, b2, b3.
  auto chain = [](int links)
  {
    std::string bones;
    std::string children;
    for (int i = links; i >= 1; --i)
    {
      bones += "{\"node\":\"b" + std::to_string(i) + "\"},";
    }
    for (int i = 1; i < links; ++i)
    {
      children += std::string(i == 1 ? "" : ",") + "{\"id\":\"b" + std::to_string(i) +
                  "\",\"children\":[{\"id\":\"b" + std::to_string(i + 1) + "\"}]}";
    }
    return "{\"version\": \"1.2\", \"skin\": [{\"bones\":[" + bones +
           "{\"node\":\"r\"}]}, {\"id\":\"r\",\"children\":[" + children + "]}]}";
  };
  struct Case
  {
    int links;
    std::string refusal; // empty: the chain is the skeleton
  };
  // The three rows hit the limits in turn: 100000 links exhaust the element budget, 300 links pass
  // the budget but exceed the depth of 256, and 200 links stay below both. The budget in the
  // expected text is taken from LoadLimits, so it follows a change of the default.
  const Case cases[] = {
      {100000,
       "takes the load past its " + std::to_string(engine::LoadLimits().elements) + " elements; refused"},
      {300, "skin bones nest deeper than 256; the skin is left out"},
      {200, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.links);
    openText(chain(c.links));
    // Cleared after the open, so the lines collected below come from readNodes alone.
    refusals.clear();
    engine::NodeDatas nodes;
    // Leaving the skin out does not fail the read: the model is still drawn, as one node whose
    // part has no bones.
    EXPECT_TRUE(loader->readNodes(nodes));
    std::string lines;
    for (const std::string& line : refusals)
    {
      lines += line + "\n";
    }
    if (!c.refusal.empty())
    {
      EXPECT_TRUE(nodes.skeletonRoots.empty());
      ASSERT_EQ(nodes.nodes.size(), 1u);
      EXPECT_TRUE(nodes.nodes[0]->models[0]->boneIds.empty());
      EXPECT_NE(lines.find(c.refusal), std::string::npos) << lines.substr(0, 2000);
      continue;
    }
    ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
    int depth = 0;
    // The walk borrows raw pointers from the tree, which keeps ownership, and follows first
    // children only. That suffices because b1 is the first child listed under r.
    for (const engine::NodeData* node = nodes.skeletonRoots[0].get(); node != nullptr;
         node = node->children.empty() ? nullptr : node->children[0].get())
    {
      ++depth;
    }
    // The root r counts too, so 200 links give a depth of 201.
    EXPECT_EQ(depth, c.links + 1);
  }
}

TEST_F(Bundle3DJson, MembersOfTheWrongTypeAreRefusedWithALogLine)
{
  struct Case
  {
    const char* name;
    const char* text;
    bool meshes;
    bool materials;
    bool nodes;
    bool animation;
  };
  // Each row has one fault, and the flags tell which of the four reads still succeed. Reads of
  // absent sections fail as well, except for meshes, where an absent member counts as an empty
  // list; hence the true in the first column of the rows whose fault lies elsewhere. The long
  // transform has 17 numbers instead of 16.
  const Case cases[] = {
      {"meshes not an array", R"({"version": "0.6", "meshes": 4})", false, false, false, false},
      {"vertex text", R"({"version": "0.6", "meshes": [{"vertices": ["x"]}]})", false, false, false, false},
      {"index with a fraction", R"({"version": "0.6", "meshes": [{"parts": [{"indices": [0.5]}]}]})", false,
       false, false, false},
      {"material id a number", R"({"version": "0.6", "materials": [{"id": 3}]})", true, false, false, false},
      {"node part without material",
       R"({"version": "0.6", "nodes": [{"id": "n", "parts": [{"meshpartid": "p"}]}]})", true, false, false,
       false},
      {"transform too long",
       R"({"version": "0.6", "nodes": [{"id": "n", "transform": [1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1,9]}]})",
       true, false, false, false},
      {"bone id missing", R"({"version": "0.6", "animations": [{"id": "a", "bones": [{"keyframes": []}]}]})",
       true, false, false, false},
      {"rotation of three numbers",
       R"({"version": "0.6", "animations": [{"id": "a", "bones": [{"boneId": "b", "keyframes": [{"rotation": [0, 0, 1]}]}]}]})",
       true, false, false, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    openText(c.text);
    // The open has already succeeded at this point, so any line found below was written by a
    // reader.
    refusals.clear();
    engine::MeshSourceDatas meshes;
    engine::MaterialSourceDatas materials;
    engine::NodeDatas nodes;
    engine::AnimationSourceData animation;
    EXPECT_EQ(loader->readMeshes(meshes), c.meshes);
    EXPECT_EQ(loader->readMaterials(materials), c.materials);
    EXPECT_EQ(loader->readNodes(nodes), c.nodes);
    EXPECT_EQ(loader->readAnimation("a", animation), c.animation);
    EXPECT_FALSE(refusals.empty());
    // A refused animation leaves no partial keys: in the last row bone "b" is named before its bad
    // rotation, yet neither list holds it.
    EXPECT_TRUE(animation.translationKeys.empty() && animation.rotationKeys.empty());
  }
}

} // namespace
