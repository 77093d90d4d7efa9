#include "engine/models3d/Bundle3D.h"
#include "tests/engine/models3d/ModelTestRig.h"

namespace
{

using engine::Bundle3D;

class ObjImport : public modeltest::ModelTestRig
{
protected:
  // Copies a fixture (and its material library) into the test folder so that paths are known.
  std::string copyFixture(const std::string& name)
  {
    for (const char* extra : {"two_shapes.mtl"})
    {
      folder.writeFile(std::string("obj/") + extra, testsupport::readFile(fixture(extra)));
    }
    return folder.writeFile("obj/" + name, testsupport::readFile(fixture(name)));
  }

  engine::MeshSourceDatas meshes;
  engine::MaterialSourceDatas materials;
  engine::NodeDatas nodes;
};

TEST_F(ObjImport, PartsAreGroupedByMaterialAndNumberedAcrossTheFile)
{
  const std::string path = copyFixture("two_shapes.obj");
  ASSERT_TRUE(Bundle3D::importObj(meshes, materials, nodes, path, nullptr));

  ASSERT_EQ(materials.materials.size(), 2u);
  EXPECT_EQ(materials.materials[0].id, "1");
  EXPECT_EQ(materials.materials[0].textures[0].filename, folder.path("obj/red.png"));
  EXPECT_EQ(materials.materials[0].textures[0].type, 2);
  EXPECT_EQ(materials.materials[0].textures[0].wrapModeU, 2);
  EXPECT_EQ(materials.materials[0].textures[0].wrapModeV, 2);
  // No diffuse texture: one texture entry with an empty name.
  ASSERT_EQ(materials.materials[1].textures.size(), 1u);
  EXPECT_TRUE(materials.materials[1].textures[0].filename.empty());

  ASSERT_EQ(meshes.meshes.size(), 2u);
  ASSERT_EQ(nodes.nodes.size(), 2u);
  EXPECT_TRUE(nodes.skeletonRoots.empty());
  const engine::MeshSourceData& first = *meshes.meshes[0];
  // The faces without material come first, then materials in ascending order.
  EXPECT_EQ(first.partIds, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(nodes.nodes[0]->id, "first");
  ASSERT_EQ(nodes.nodes[0]->models.size(), 3u);
  EXPECT_EQ(nodes.nodes[0]->models[0]->materialId, "");
  EXPECT_EQ(nodes.nodes[0]->models[1]->materialId, "1");
  EXPECT_EQ(nodes.nodes[0]->models[2]->materialId, "2");
  EXPECT_EQ(nodes.nodes[0]->models[2]->meshPartId, "3");
  // Positions and texture coordinates without normals: 5 floats a vertex.
  EXPECT_EQ(first.readStride(), 20);
  ASSERT_EQ(first.vertexAttribs.size(), 2u);
  EXPECT_EQ(first.vertexAttribs[1].kind, 2);
  EXPECT_EQ(first.partIndices[0].size(), 3u);
  // The blue part reaches the vertex at z = 2.
  EXPECT_EQ(first.partBoxes[2].maximum.z, 2.0f);
  EXPECT_EQ(first.partBoxes[1].maximum.z, 0.0f);
  EXPECT_EQ(first.vertexFloatCount, 0);

  const engine::MeshSourceData& second = *meshes.meshes[1];
  EXPECT_EQ(second.partIds, (std::vector<std::string>{"4"}));
  EXPECT_EQ(nodes.nodes[1]->models[0]->materialId, "2");
  EXPECT_EQ(second.readStride(), 24);
  EXPECT_EQ(second.partBoxes[0].minimum.x, 5.0f);
  EXPECT_EQ(second.partBoxes[0].maximum.y, 6.0f);
}

TEST_F(ObjImport, MissingFilesFailWithEmptyOutputs)
{
  meshes.meshes.push_back(std::make_unique<engine::MeshSourceData>());
  materials.materials.emplace_back();
  nodes.nodes.push_back(std::make_unique<engine::NodeData>());
  EXPECT_FALSE(Bundle3D::importObj(meshes, materials, nodes, folder.path("absent.obj"), nullptr));
  EXPECT_TRUE(meshes.meshes.empty());
  EXPECT_TRUE(materials.materials.empty());
  EXPECT_TRUE(nodes.nodes.empty());

  const std::string path = copyFixture("missing_library.obj");
  refusals.clear();
  EXPECT_FALSE(Bundle3D::importObj(meshes, materials, nodes, path, nullptr));
  EXPECT_TRUE(meshes.meshes.empty());
  EXPECT_TRUE(nodes.nodes.empty());
  ASSERT_FALSE(refusals.empty());
  EXPECT_NE(refusals.back().find("nowhere.mtl"), std::string::npos);
}

// A face corner that names a vertex, normal or texture coordinate the file lacks is refused with a
// line that says which; the parser alone would put such corners at the origin or drop the face.
TEST_F(ObjImport, FacesNamingMissingVerticesNormalsOrTextureCoordinatesAreRefused)
{
  const std::string square = "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nvt 0 0\n";
  struct Case
  {
    const char* what;
    std::string faces;
    const char* said;
  };
  const Case cases[] = {
      {"a triangle past the positions", "f 1 2 5\n", "names position 5 of 4"},
      {"a quad past the positions", "f 1 2 3 9\n", "position"},
      {"a pentagon past the positions", "f 1 2 3 4 9\n", "position"},
      {"a relative index before the first position", "f -1 -2 -7\n", "position"},
      {"a missing normal", "f 1//1 2//1 3//2\n", "names normal 2 of 1"},
      {"a missing texture coordinate", "f 1/1 2/1 3/3\n", "names texture coordinate 3 of 1"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.what);
    refusals.clear();
    const std::string path = folder.writeFile("broken.obj", square + "f 1 2 3\n" + c.faces);
    EXPECT_FALSE(Bundle3D::importObj(meshes, materials, nodes, path, nullptr));
    EXPECT_TRUE(meshes.meshes.empty());
    EXPECT_TRUE(nodes.nodes.empty());
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("broken.obj refused"), std::string::npos) << refusals[0];
    EXPECT_NE(refusals[0].find(c.said), std::string::npos) << refusals[0];
  }
  // Relative indices, and faces that leave out normals or texture coordinates, are whole.
  refusals.clear();
  const std::string whole =
      folder.writeFile("whole.obj", square + "f -4 -3 -2\nf 1//1 3//1 4//1\nf 1/1 2/1 3/1\nf 1 2 3 4\n");
  ASSERT_TRUE(Bundle3D::importObj(meshes, materials, nodes, whole, nullptr));
  EXPECT_TRUE(refusals.empty());
  ASSERT_EQ(meshes.meshes.size(), 1u);
  EXPECT_EQ(meshes.meshes[0]->partIndices[0].size(), 15u);
}

TEST_F(ObjImport, MaterialBasePathAndBareFileNames)
{
  // The library lives elsewhere and is found through the given base path.
  folder.writeFile("libs/two_shapes.mtl", testsupport::readFile(fixture("two_shapes.mtl")));
  const std::string path =
      folder.writeFile("models/two_shapes.obj", testsupport::readFile(fixture("two_shapes.obj")));
  const std::string base = folder.path("libs/");
  ASSERT_TRUE(Bundle3D::importObj(meshes, materials, nodes, path, base.c_str()));
  // Texture names still take the OBJ file's folder.
  EXPECT_EQ(materials.materials[0].textures[0].filename, folder.path("models/red.png"));

  // A path without a slash gives texture names without a folder.
  engine::FileUtils::shared()->addSearchDirectory(folder.path("libs/"));
  testsupport::writeFile(folder.path("libs/bare.obj"),
                         "mtllib two_shapes.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\n");
  const bool imported = Bundle3D::importObj(meshes, materials, nodes, "bare.obj", nullptr);
  ASSERT_TRUE(imported);
  EXPECT_EQ(materials.materials[0].textures[0].filename, "red.png");
  EXPECT_EQ(meshes.meshes[0]->readStride(), 12);
}

} // namespace
