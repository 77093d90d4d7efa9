/*
 * Checks the reader of binary model files by composing small files from sections and reading them
 * back as meshes, materials, nodes, skins and animations. Each test passes a minor version with
 * its sections to open(), then calls the reader's methods on the fresh loader; the same call
 * follows different layouts and rules depending on that version. Content that is cut short or
 * makes no sense must turn into a false return, and what is left in the result after a failure
 * differs between the kinds of data. Result objects are often reused across reads, which also
 * shows whether old contents are cleared.
 */
#include "engine/models3d/Bundle3D.h"
#include "tests/engine/models3d/C3bWriter.h"
#include "tests/engine/models3d/ModelTestRig.h"

namespace
{

using engine::Bundle3D;
using modeltest::C3bBytes;
using modeltest::c3bFile;

// The fixture owns one loader at a time; a test that needs another file calls open() again, which
// replaces the loader.
class Bundle3DBinary : public modeltest::ModelTestRig
{
protected:
  ~Bundle3DBinary() override { Bundle3D::destroy(loader); }

  // Opens a file made of the given sections at that version.
  void open(std::uint8_t minor, const std::vector<modeltest::C3bSection>& sections)
  {
    // On the first call the loader is still null, so destroy() has to accept null.
    Bundle3D::destroy(loader);
    loader = Bundle3D::make();
    // A failed ASSERT leaves only this helper, not the test that called it. The counter gives each
    // file a new name: m0.c3b, m1.c3b and so on.
    ASSERT_TRUE(loader->openFile(
        folder.writeFile("m" + std::to_string(counter++) + ".c3b", c3bFile(0, minor, sections))));
  }

  Bundle3D* loader = nullptr;
  int counter = 0;
};

TEST_F(Bundle3DBinary, PartBoxesAreComputedUpToVersion05AndReadFrom06)
{
  // 5 and 6 are the two sides of the version boundary; 3 and 7 lie further out on either side.
  for (std::uint8_t minor : {3, 5, 6, 7})
  {
    SCOPED_TRACE(static_cast<int>(minor));
    // The number after the section name goes with its content: in these tests 34 comes with
    // meshes, 16 with materials, 2 with nodes, 36 with skins and 3 with animations.
    open(minor, {{"m", 34, modeltest::c3bMeshSection(minor >= 6)}});
    engine::MeshSourceDatas meshes;
    ASSERT_TRUE(loader->readMeshes(meshes));
    ASSERT_EQ(meshes.meshes.size(), 1u);
    const engine::MeshSourceData& mesh = *meshes.meshes[0];
    EXPECT_EQ(mesh.vertexAttribCount, 2);
    // Counts floats, not vertices.
    EXPECT_EQ(mesh.vertexFloatCount, 18);
    EXPECT_EQ(mesh.partCount, 1);
    EXPECT_EQ(mesh.partIds, (std::vector<std::string>{"body"}));
    EXPECT_EQ(mesh.partIndices[0], (std::vector<std::uint16_t>{0, 1, 2}));
    EXPECT_EQ(mesh.vertexAttribs[1].kind, 6);
    ASSERT_EQ(mesh.partBoxes.size(), 1u);
    // The box stored in the section does not match its vertices, so the values tell which source
    // was used: -1 and 1 are read from the file, while -2, 4 and 5 can only come from the
    // vertices.
    if (minor >= 6)
    {
      EXPECT_EQ(mesh.partBoxes[0].minimum.x, -1.0f);
      EXPECT_EQ(mesh.partBoxes[0].maximum.z, 1.0f);
    }
    else
    {
      EXPECT_EQ(mesh.partBoxes[0].minimum.z, -2.0f);
      EXPECT_EQ(mesh.partBoxes[0].maximum.x, 4.0f);
      EXPECT_EQ(mesh.partBoxes[0].maximum.y, 5.0f);
    }
  }
}

TEST_F(Bundle3DBinary, MeshReadsThatStopShortOrHaveNoAttributesFailEmpty)
{
  std::string withBox = modeltest::c3bMeshSection(true);
  // Two meshes where the second is cut inside its box: the first is dropped as well.
  std::string twoMeshes = withBox;
  // The section starts with its mesh count as four bytes, lowest first, so changing the first byte
  // turns 1 into 2.
  twoMeshes[0] = 2;
  // Skips the second copy's own count and drops its last 10 bytes. The box closes the section with
  // six floats, 24 bytes, so the cut falls inside it.
  twoMeshes += withBox.substr(4, withBox.size() - 4 - 10);
  struct Case
  {
    const char* name;
    std::string content;
    bool ok;
    std::size_t meshes;
  };
  // A count of zero meshes is valid, while zero attributes or zero vertices is not. 0x40000000
  // floats of four bytes make 2^32 bytes, which is 0 in 32-bit arithmetic, so a size check done in
  // 32 bits would let that count through.
  const Case cases[] = {
      {"no meshes", C3bBytes().u32(0).bytes, true, 0},
      {"box cut short", withBox.substr(0, withBox.size() - 3), false, 0},
      {"second mesh cut short", twoMeshes, false, 0},
      {"no attributes", C3bBytes().u32(1).u32(0).bytes, false, 0},
      {"no vertices",
       C3bBytes().u32(1).u32(1).u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_POSITION").u32(0).bytes, false,
       0},
      {"vertex count beyond the data",
       C3bBytes().u32(1).u32(1).u32(3).text("GL_FLOAT").text("VERTEX_ATTRIB_POSITION").u32(0x40000000).bytes,
       false, 0},
      {"mesh count beyond the data", C3bBytes().u32(0xFFFFFFFF).bytes, false, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // The cases share one list; without clearing it, a refusal from an earlier case would count
    // for this one.
    refusals.clear();
    open(6, {{"m", 34, c.content}});
    engine::MeshSourceDatas meshes;
    EXPECT_EQ(loader->readMeshes(meshes), c.ok);
    EXPECT_EQ(meshes.meshes.size(), c.meshes);
    // A read logs a refusal exactly when it fails.
    EXPECT_EQ(refusals.empty(), c.ok);
  }
}

TEST_F(Bundle3DBinary, LegacyMeshesOfVersions01And02)
{
  // Three attributes come as pairs of kind and float count: 0 with 3, 2 with 2 and 9 with 1. That
  // makes six floats per vertex, so the 12 floats are two vertices, followed by two 16-bit
  // indices.
  open(2, {{"m", 34,
            C3bBytes()
                .u32(3)
                .u32(0)
                .u32(3)
                .u32(2)
                .u32(2)
                .u32(9)
                .u32(1)
                .u32(12)
                .floats({1, 2, 3, 0, 0, 9, /**/ -1, 0, 7, 1, 1, 9})
                .u32(2)
                .u16(0)
                .u16(1)
                .bytes}});
  engine::MeshSourceDatas meshes;
  ASSERT_TRUE(loader->readMeshes(meshes));
  ASSERT_EQ(meshes.meshes.size(), 1u);
  const engine::MeshSourceData& mesh = *meshes.meshes[0];
  ASSERT_EQ(mesh.vertexAttribs.size(), 3u);
  EXPECT_EQ(mesh.vertexAttribs[0].format, 1);
  EXPECT_EQ(mesh.vertexAttribs[0].kind, 0);
  EXPECT_EQ(mesh.vertexAttribs[1].format, 2);
  EXPECT_EQ(mesh.vertexAttribs[1].kind, 2);
  // Kind 9 is not known and becomes -1, but the attribute keeps its place in the list because its
  // float still takes up room in every vertex.
  EXPECT_EQ(mesh.vertexAttribs[2].kind, -1);
  EXPECT_EQ(mesh.vertexFloatCount, 12);
  EXPECT_EQ(mesh.partCount, 0);
  EXPECT_EQ(mesh.vertexAttribCount, 0);
  EXPECT_TRUE(mesh.partIds.empty());
  // There is a box even though the part count is 0. It comes from the positions (1, 2, 3) and (-1,
  // 0, 7), hence minimum x -1 and maximum z 7.
  ASSERT_EQ(mesh.partBoxes.size(), 1u);
  EXPECT_EQ(mesh.partBoxes[0].minimum.x, -1.0f);
  EXPECT_EQ(mesh.partBoxes[0].maximum.z, 7.0f);

  // Unlike in version 0.6, a leading zero fails here, and the mesh left in the reused result must
  // be gone.
  open(1, {{"m", 34, C3bBytes().u32(0).bytes}});
  EXPECT_FALSE(loader->readMeshes(meshes));
  EXPECT_TRUE(meshes.meshes.empty());
}

TEST_F(Bundle3DBinary, MaterialsOfEachVersion)
{
  engine::MaterialSourceDatas materials;
  open(1, {{"t", 16, C3bBytes().text("one.png").bytes}});
  ASSERT_TRUE(loader->readMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  // The file stores a bare name; the reader puts the model's folder in front of it.
  EXPECT_EQ(materials.materials[0].textures[0].filename, folder.path("one.png"));
  EXPECT_EQ(materials.materials[0].textures[0].type, 2);

  open(1, {{"t", 16, C3bBytes().text("").bytes}});
  // In version 0.1 an empty name is a failure, while in 0.2 it only ends the list.
  EXPECT_FALSE(loader->readMaterials(materials));

  // An empty name ends the list.
  open(2, {{"t", 16, C3bBytes().u32(3).text("a.png").text("").text("b.png").bytes}});
  ASSERT_TRUE(loader->readMaterials(materials));
  // The stored count of 3 does not force three materials: "b.png" stands behind the empty name and
  // is not taken.
  ASSERT_EQ(materials.materials.size(), 1u);
  EXPECT_EQ(materials.materials[0].textures[0].filename, folder.path("a.png"));

  open(6, {{"t", 16, modeltest::c3bMaterialSection()}});
  ASSERT_TRUE(loader->readMaterials(materials));
  ASSERT_EQ(materials.materials.size(), 1u);
  const engine::MaterialSourceData& material = materials.materials[0];
  EXPECT_EQ(material.id, "skin_mat");
  ASSERT_EQ(material.textures.size(), 1u);
  EXPECT_EQ(material.textures[0].id, "tex0");
  EXPECT_EQ(material.textures[0].filename, folder.path("skin.png"));
  EXPECT_EQ(material.textures[0].type, 2);
  EXPECT_EQ(material.textures[0].wrapModeU, 2);
  EXPECT_EQ(material.textures[0].wrapModeV, 0);

  // A texture without an id fails, keeping the materials read before it.
  std::string two = modeltest::c3bMaterialSection();
  // Raises the material count from 1 to 2 through its lowest byte, to make room for the record
  // appended below.
  two[0] = 2;
  C3bBytes broken;
  broken.text("second");
  // Fourteen floats stand between a material's id and its texture count. Here only their size
  // matters, as a wrong number would shift all that follows.
  for (int i = 0; i < 14; ++i)
  {
    broken.f32(0);
  }
  // The texture record is complete apart from its empty id: file name, four floats, type and two
  // wrap modes all follow.
  broken.u32(1).text("").text("x.png").floats({0, 0, 0, 0}).text("DIFFUSE").text("REPEAT").text("REPEAT");
  open(6, {{"t", 16, two + broken.bytes}});
  EXPECT_FALSE(loader->readMaterials(materials));
  // A failed material read can leave a partial list, whereas a failed mesh read leaves none, so
  // the return value has to be checked.
  ASSERT_EQ(materials.materials.size(), 1u);
  EXPECT_EQ(materials.materials[0].id, "skin_mat");
}

TEST_F(Bundle3DBinary, NodesSortSkeletonSubtreesAndApplyTheTransformRule)
{
  const engine::Matrix4F moved = modeltest::c3bTranslation(3, 0, 0);
  for (std::uint8_t minor : {5, 7})
  {
    SCOPED_TRACE(static_cast<int>(minor));
    open(minor, {{"n", 2, modeltest::c3bNodeSection(moved)}});
    engine::NodeDatas nodes;
    ASSERT_TRUE(loader->readNodes(nodes));
    // The section's two trees are split: the drawn one goes to nodes and the bone tree to
    // skeletonRoots.
    ASSERT_EQ(nodes.nodes.size(), 1u);
    ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
    const engine::NodeData& body = *nodes.nodes[0];
    EXPECT_EQ(body.id, "body");
    ASSERT_EQ(body.models.size(), 1u);
    EXPECT_EQ(body.models[0]->meshPartId, "body");
    EXPECT_EQ(body.models[0]->materialId, "skin_mat");
    EXPECT_EQ(body.models[0]->boneIds, (std::vector<std::string>{"root", "arm"}));
    // Elements 12, 13 and 14 of a matrix hold the x, y and z translation, so this inverse moves
    // "arm" down by 2.
    EXPECT_EQ(body.models[0]->bindPoseInverses[1].m[13], -2.0f);
    // A skinned node loses its transform up to version 0.6.
    EXPECT_EQ(body.transform.m[12], minor <= 6 ? 0.0f : 3.0f);
    const engine::NodeData& root = *nodes.skeletonRoots[0];
    EXPECT_EQ(root.id, "root");
    EXPECT_EQ(root.transform.m[13], 1.0f);
    ASSERT_EQ(root.children.size(), 1u);
    EXPECT_EQ(root.children[0]->id, "arm");
  }

  // A top-level node with flag 0 whose child carries the flag: the whole tree is skeleton.
  C3bBytes flagged;
  // Counts top-level nodes only. A node is written as id, flag byte, matrix, part count and child
  // count, with its children right behind it, so "inner" belongs to "top" and is not part of the
  // 2.
  flagged.u32(2);
  flagged.text("top").u8(0).matrix(moved).u32(0).u32(1);
  flagged.text("inner").u8(1).matrix(moved).u32(0).u32(0);
  flagged.text("plain").u8(0).matrix(moved).u32(0).u32(0);
  open(5, {{"n", 2, flagged.bytes}});
  engine::NodeDatas nodes;
  ASSERT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
  EXPECT_EQ(nodes.skeletonRoots[0]->id, "top");
  ASSERT_EQ(nodes.nodes.size(), 1u);
  EXPECT_EQ(nodes.nodes[0]->id, "plain");
  // Two top-level nodes without bones keep their transforms even in version 0.5.
  EXPECT_EQ(nodes.nodes[0]->transform.m[12], 3.0f);

  // A single top-level node gets the identity up to version 0.6.
  C3bBytes single;
  single.u32(1).text("only").u8(0).matrix(moved).u32(0).u32(0);
  open(5, {{"n", 2, single.bytes}});
  engine::NodeDatas one;
  ASSERT_TRUE(loader->readNodes(one));
  ASSERT_EQ(one.nodes.size(), 1u);
  EXPECT_EQ(one.nodes[0]->transform.m[12], 0.0f);
}

TEST_F(Bundle3DBinary, UnreadableNodesFailTheReadWithALogLine)
{
  const engine::Matrix4F identity;
  C3bBytes noMaterial;
  // The empty text after "part" is the material id.
  noMaterial.u32(1).text("n").u8(0).matrix(identity).u32(1).text("part").text("").u32(0).u32(0).u32(0);
  const std::string full = modeltest::c3bNodeSection(identity);
  struct Case
  {
    const char* name;
    std::string content;
  };
  // Each cut ends the data inside a value: 200 bytes stop within a bone matrix, and dropping 2
  // bytes leaves half of the four-byte child count. The count of 50000 is whole but has no nodes
  // behind it.
  const Case cases[] = {
      {"part without a material id", noMaterial.bytes},
      {"cut inside a bone matrix", full.substr(0, 200)},
      {"cut before the last child count", full.substr(0, full.size() - 2)},
      {"child count beyond the data",
       C3bBytes().u32(1).text("n").u8(0).matrix(identity).u32(0).u32(50000).bytes},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    refusals.clear();
    open(7, {{"n", 2, c.content}});
    engine::NodeDatas nodes;
    EXPECT_FALSE(loader->readNodes(nodes));
    EXPECT_FALSE(refusals.empty());
    // Nodes may remain after a failed read, but a null pointer among them would break a caller
    // that walks the list.
    for (const auto& node : nodes.nodes)
    {
      EXPECT_NE(node, nullptr);
    }
  }
}

TEST_F(Bundle3DBinary, OldestVersionsMakeNodesFromTheSkin)
{
  open(2, {{"skin", 36, modeltest::c3bSkinSection()}});
  engine::SkinSourceData skin;
  ASSERT_TRUE(loader->readSkin("", skin));
  EXPECT_EQ(skin.skinBoneIds, (std::vector<std::string>{"root", "arm"}));
  // "hand" appears only in the links between bones, not among the skin's own bones, so it is kept
  // in a separate list.
  EXPECT_EQ(skin.extraBoneIds, (std::vector<std::string>{"hand"}));
  EXPECT_EQ(skin.rootBone, 0);
  EXPECT_EQ(skin.skinBoneTransforms[0].m[13], 1.0f);
  EXPECT_EQ(skin.skinBoneTransforms[1].m[13], 1.0f);
  ASSERT_EQ(skin.extraBoneTransforms.size(), 1u);
  EXPECT_EQ(skin.extraBoneTransforms[0].m[13], 0.5f);
  // Child indices run through the skin bones first and then the extra bones: 0 is "root", 1 is
  // "arm" and 2 is "hand", the first extra bone.
  EXPECT_EQ(skin.childIndices.at(0), (std::vector<std::int32_t>{1}));
  EXPECT_EQ(skin.childIndices.at(1), (std::vector<std::int32_t>{2}));

  engine::NodeDatas nodes;
  // Runs on the same loader after readSkin(), so the earlier read must not use up the skin
  // section.
  ASSERT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
  const engine::NodeData& root = *nodes.skeletonRoots[0];
  EXPECT_EQ(root.id, "root");
  ASSERT_EQ(root.children.size(), 1u);
  EXPECT_EQ(root.children[0]->id, "arm");
  ASSERT_EQ(root.children[0]->children.size(), 1u);
  EXPECT_EQ(root.children[0]->children[0]->id, "hand");
  ASSERT_EQ(nodes.nodes.size(), 1u);
  EXPECT_EQ(nodes.nodes[0]->models[0]->boneIds, (std::vector<std::string>{"root", "arm"}));
  // One inverse for each bone id, in a parallel list.
  EXPECT_EQ(nodes.nodes[0]->models[0]->bindPoseInverses.size(), 2u);

  // Without a skin: one drawn node with one part whose ids are empty.
  open(1, {{"m", 34, C3bBytes().u32(0).bytes}});
  engine::NodeDatas bare;
  EXPECT_TRUE(loader->readNodes(bare));
  ASSERT_EQ(bare.nodes.size(), 1u);
  EXPECT_TRUE(bare.skeletonRoots.empty());
  ASSERT_EQ(bare.nodes[0]->models.size(), 1u);
  EXPECT_TRUE(bare.nodes[0]->models[0]->meshPartId.empty());
  EXPECT_TRUE(bare.nodes[0]->models[0]->boneIds.empty());
}

TEST_F(Bundle3DBinary, SkinLinksThatNameParentsEarlyKeepTransformsWithTheirBones)
{
  C3bBytes s;
  // A skin is written as its id and matrix, the bone count, each bone's id and matrix, the root's
  // id and matrix, and then the links, each with child, parent and matrix.
  s.text("skin").matrix(engine::Matrix4F()).u32(1).text("root").matrix(engine::Matrix4F());
  s.text("root").matrix(engine::Matrix4F());
  // "hand" names its parent "arm", which never has a link of its own; "foot" comes after it.
  s.u32(2);
  s.text("hand").text("arm").matrix(modeltest::c3bTranslation(0, 5, 0));
  s.text("foot").text("root").matrix(modeltest::c3bTranslation(0, 7, 0));
  open(2, {{"skin", 36, s.bytes}});
  engine::SkinSourceData skin;
  ASSERT_TRUE(loader->readSkin("", skin));
  // "arm" gets its slot when "hand" names it as parent, which puts it before "foot".
  ASSERT_EQ(skin.extraBoneIds, (std::vector<std::string>{"hand", "arm", "foot"}));
  ASSERT_EQ(skin.extraBoneTransforms.size(), 3u);
  EXPECT_EQ(skin.extraBoneTransforms[0].m[13], 5.0f);
  // "arm" has no link to give it a transform, so it holds a translation of 0 to keep the two lists
  // in step. Without that filler, the 7 of "foot" would land in the slot of "arm".
  EXPECT_EQ(skin.extraBoneTransforms[1].m[13], 0.0f);
  EXPECT_EQ(skin.extraBoneTransforms[2].m[13], 7.0f);

  // A link cycle does not make a node its own ancestor.
  C3bBytes cycle;
  cycle.text("skin")
      .matrix(engine::Matrix4F())
      .u32(2)
      .text("a")
      .matrix(engine::Matrix4F())
      .text("b")
      .matrix(engine::Matrix4F());
  cycle.text("a").matrix(engine::Matrix4F()).u32(2);
  // Puts "b" under "a"; the next link asks for the reverse.
  cycle.text("b").text("a").matrix(engine::Matrix4F());
  cycle.text("a").text("b").matrix(engine::Matrix4F());
  open(2, {{"skin", 36, cycle.bytes}});
  engine::NodeDatas nodes;
  ASSERT_TRUE(loader->readNodes(nodes));
  ASSERT_EQ(nodes.skeletonRoots.size(), 1u);
  EXPECT_EQ(nodes.skeletonRoots[0]->id, "a");
  ASSERT_EQ(nodes.skeletonRoots[0]->children.size(), 1u);
  // The second link is dropped, so "b" has no children. Following it would make a walk down the
  // tree endless.
  EXPECT_TRUE(nodes.skeletonRoots[0]->children[0]->children.empty());
}

TEST_F(Bundle3DBinary, AnimationsAreFoundBySectionIdOrInsideOneSection)
{
  engine::AnimationSourceData animation;
  // Version 0.6: one animation per section, found by "<id>animation".
  open(6, {{"idleanimation", 3, modeltest::c3bAnimationBody("idle", true)},
           {"walkanimation", 3, modeltest::c3bAnimationBody("walk", true)}});
  ASSERT_TRUE(loader->readAnimation("walk", animation));
  ASSERT_EQ(animation.translationKeys.at("arm").size(), 2u);
  EXPECT_EQ(animation.translationKeys.at("arm")[1].value.x, 10.0f);
  // A bone without rotation keys still has an entry with an empty list; at() would throw if the
  // entry were missing.
  EXPECT_TRUE(animation.rotationKeys.at("arm").empty());
  EXPECT_EQ(animation.length, 2.0f);
  // An empty id accepts an animation without naming one.
  ASSERT_TRUE(loader->readAnimation("", animation));
  EXPECT_EQ(animation.translationKeys.count("arm"), 1u);
  EXPECT_FALSE(loader->readAnimation("run", animation));

  // Version 0.4: several animations in one section; the third is found by id.
  C3bBytes three;
  // The bodies are joined with no sizes between them, so the reader has to walk through all of "a"
  // and "b" to find where "c" starts.
  three.u32(3).raw(modeltest::c3bAnimationBody("a", true)).raw(modeltest::c3bAnimationBody("b", true));
  // Length 3, one bone and one key at time 0.5. Flag 0x1 announces a rotation, so four floats
  // follow.
  three.text("c").f32(3.0f).u32(1).text("hand").u32(1).f32(0.5f).u8(0x1).floats({0, 0, 1, 0});
  open(4, {{"anims", 3, three.bytes}});
  ASSERT_TRUE(loader->readAnimation("c", animation));
  EXPECT_EQ(animation.length, 3.0f);
  ASSERT_EQ(animation.rotationKeys.at("hand").size(), 1u);
  EXPECT_EQ(animation.rotationKeys.at("hand")[0].value.z, 1.0f);
  // The result object is reused, so keys of "arm" from the earlier read must not survive.
  EXPECT_EQ(animation.translationKeys.count("arm"), 0u);
  EXPECT_FALSE(loader->readAnimation("d", animation));
  // A search that finds nothing empties the maps too, instead of leaving the keys of "c" behind a
  // false return.
  EXPECT_TRUE(animation.translationKeys.empty());
  EXPECT_TRUE(animation.rotationKeys.empty());

  // A keyframe with flags 0 adds no key but its time and flags are consumed.
  C3bBytes flagless;
  flagless.u32(1).text("f").f32(1.0f).u32(1).text("arm").u32(2);
  // This key is just five bytes, a time and a flag byte. If they were not consumed, the next key
  // would be read from the wrong place.
  flagless.f32(0.0f).u8(0);
  // Flag 0x2 announces a scale of three floats.
  flagless.f32(1.0f).u8(0x2).floats({2, 2, 2});
  open(4, {{"anims", 3, flagless.bytes}});
  ASSERT_TRUE(loader->readAnimation("", animation));
  EXPECT_TRUE(animation.translationKeys.at("arm").empty());
  ASSERT_EQ(animation.scaleKeys.at("arm").size(), 1u);
  // The time 1 shows that the surviving key is the second one.
  EXPECT_EQ(animation.scaleKeys.at("arm")[0].keytime, 1.0f);

  // Versions up to 0.3 store every value of every key.
  open(3, {{"anims", 3, C3bBytes().u32(1).raw(modeltest::c3bAnimationBody("all", false)).bytes}});
  ASSERT_TRUE(loader->readAnimation("all", animation));
  EXPECT_EQ(animation.rotationKeys.at("arm").size(), 2u);
  EXPECT_EQ(animation.scaleKeys.at("arm").size(), 2u);
  EXPECT_EQ(animation.translationKeys.at("arm")[1].value.x, 10.0f);

  // With no animation in the section, even the empty id has nothing to return.
  open(4, {{"anims", 3, C3bBytes().u32(0).bytes}});
  EXPECT_FALSE(loader->readAnimation("", animation));
}

TEST_F(Bundle3DBinary, WholeModelsOfEveryVersionRead)
{
  for (std::uint8_t minor = 1; minor <= 7; ++minor)
  {
    SCOPED_TRACE(static_cast<int>(minor));
    refusals.clear();
    Bundle3D::destroy(loader);
    loader = Bundle3D::make();
    // Each round overwrites the same file, after the loader of the round before has been
    // destroyed.
    ASSERT_TRUE(loader->openFile(folder.writeFile("whole.c3b", modeltest::c3bSkinnedModel(minor))));
    engine::MeshSourceDatas meshes;
    engine::MaterialSourceDatas materials;
    engine::NodeDatas nodes;
    engine::AnimationSourceData animation;
    EXPECT_TRUE(loader->readMeshes(meshes));
    EXPECT_TRUE(loader->readMaterials(materials));
    EXPECT_TRUE(loader->readNodes(nodes));
    // Versions 0.3 and 0.4 are asked by id, which makes the reader search inside one section; the
    // others are asked with the empty id.
    EXPECT_TRUE(loader->readAnimation(minor == 3 || minor == 4 ? "wave" : "", animation));
    EXPECT_EQ(nodes.skeletonRoots.size(), 1u);
    EXPECT_EQ(animation.translationKeys.at("arm").size(), 2u);
    // The message part of an EXPECT runs only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(refusals.empty()) << refusals.front();
  }
}

} // namespace
