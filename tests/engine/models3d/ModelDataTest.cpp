#include "engine/models3d/ModelData.h"

#include <gtest/gtest.h>

namespace
{

using namespace engine;

TEST(ModelData, StrideSumsTheFormatSizesAndUnknownFormatsCountZero)
{
  MeshSourceData mesh;
  mesh.vertexAttribs = {{1, 0}, {1, 6}, {2, 2}};
  EXPECT_EQ(mesh.readStride(), 32);
  const std::int32_t sizes[] = {16, 12, 8, 4, 16, 12, 8, 4, 8, 4, 4, 0, 0};
  for (std::int32_t code = 0; code < 13; ++code)
  {
    EXPECT_EQ((VertexAttribSpec{code, 0}.byteSize()), sizes[code]) << code;
  }
  mesh.vertexAttribs.push_back({11, -1});
  EXPECT_EQ(mesh.readStride(), 32);
}

TEST(ModelData, PartBoxEnclosesOnlyTheIndexedPositions)
{
  MeshSourceData mesh;
  mesh.vertexAttribs = {{1, 0}, {1, 6}, {2, 2}};
  mesh.vertexFloats = {1, 2, 3, 0, 0, 0, 0, 0, /**/ 50, 50, 50, 0, 0, 0, 0, 0, /**/ -4, 5, 0, 0, 0, 0, 0, 0};
  const Box3F box = mesh.computePartBox(32, {0, 2});
  EXPECT_EQ(box.minimum.x, -4.0f);
  EXPECT_EQ(box.minimum.y, 2.0f);
  EXPECT_EQ(box.minimum.z, 0.0f);
  EXPECT_EQ(box.maximum.x, 1.0f);
  EXPECT_EQ(box.maximum.y, 5.0f);
  EXPECT_EQ(box.maximum.z, 3.0f);

  const Box3F empty = mesh.computePartBox(32, {});
  EXPECT_EQ(empty.minimum.x, 99999.0f);
  EXPECT_EQ(empty.maximum.x, -99999.0f);

  // An index past the vertices (as a damaged file may hold) is not read.
  const Box3F beyond = mesh.computePartBox(32, {0, 400});
  EXPECT_EQ(beyond.maximum.x, 1.0f);
  EXPECT_EQ(beyond.minimum.x, 1.0f);
}

TEST(ModelData, SkinBoneIndicesNumberSkinBonesFirst)
{
  SkinSourceData skin;
  skin.addSkinBoneId("root");
  skin.addSkinBoneId("arm");
  skin.addSkinBoneId("root");
  skin.addExtraBoneId("hand");
  skin.addExtraBoneId("arm");
  skin.addExtraBoneId("hand");
  EXPECT_EQ(skin.skinBoneIds, (std::vector<std::string>{"root", "arm"}));
  EXPECT_EQ(skin.extraBoneIds, (std::vector<std::string>{"hand", "arm"}));
  EXPECT_EQ(skin.boneIndexOf("arm"), 1);
  EXPECT_EQ(skin.boneIndexOf("hand"), 2);
  EXPECT_EQ(skin.boneIndexOf("tail"), -1);
  skin.rootBone = 0;
  skin.childIndices[0] = {1};
  skin.reset();
  EXPECT_TRUE(skin.skinBoneIds.empty());
  EXPECT_TRUE(skin.extraBoneIds.empty());
  EXPECT_TRUE(skin.childIndices.empty());
  EXPECT_EQ(skin.rootBone, -1);
}

TEST(ModelData, ResetsKeepWhatTheyShould)
{
  ModelData model;
  model.meshPartId = "part";
  model.materialId = "mat";
  model.boneIds = {"a"};
  model.bindPoseInverses.resize(1);
  model.reset();
  EXPECT_EQ(model.meshPartId, "part");
  EXPECT_EQ(model.materialId, "mat");
  EXPECT_TRUE(model.boneIds.empty());
  EXPECT_TRUE(model.bindPoseInverses.empty());

  NodeData node;
  node.id = "top";
  node.transform.m[12] = 4;
  node.models.push_back(std::make_unique<ModelData>());
  auto child = std::make_unique<NodeData>();
  child->children.push_back(std::make_unique<NodeData>());
  node.children.push_back(std::move(child));
  node.reset();
  EXPECT_TRUE(node.id.empty());
  EXPECT_EQ(node.transform.m[12], 0.0f);
  EXPECT_TRUE(node.children.empty());
  EXPECT_TRUE(node.models.empty());
}

} // namespace
