// A lit model drawn by the GL device on the software rasteriser: the square facing the light is
// shaded in the light's colour where it lies, and the clear colour shows everywhere else; a model of
// one vertex format draws the same after a model of another format drawn with the same kind of
// material is loaded.
#include "engine/device/FileUtilsApple.h"
#include "engine/device/image/Image.h"
#include "engine/foundation/FileUtils.h"
#include "engine/models3d/Mesh.h"
#include "engine/models3d/Sprite3D.h"
#include "engine/models3d/Sprite3DMaterial.h"
#include "engine/render/RenderView.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/scene/Light.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/GLSceneDrawing.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{

using namespace engine;

class Sprite3DGL : public scenetest::GLSceneDrawing
{
protected:
  void SetUp() override
  {
    GLSceneDrawing::SetUp();
    if (IsSkipped())
      return;
    FileUtils::destroyShared();
    FileUtilsApple::installShared();
    pool.emplace("sprite 3D GL test");
  }
  void TearDown() override
  {
    pool.reset();
    FileUtils::destroyShared();
    FileUtils::assignSharedMaker(nullptr);
    GLSceneDrawing::TearDown();
  }

  std::optional<DeferredReleasePool> pool;
  testsupport::TempFolder folder{"sprite3d-gl"};
};

TEST_F(Sprite3DGL, ALitSquareIsShadedInTheLightsColourAndTheRestKeepsTheClearColour)
{
  // A square from (16, 16) to (48, 40) facing +z, with normals, without texture coordinates.
  const std::string path = folder.writeFile("square.obj", "v 16 16 0\nv 48 16 0\nv 48 40 0\nv 16 40 0\n"
                                                          "vn 0 0 1\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n");
  Scene* scene = Scene::make();
  director->stackScene(scene);
  director->runFrameWithStep(0.0f);
  ASSERT_EQ(director->readRunningScene(), scene);
  DirectionLight* light = DirectionLight::make(Vector3F(0, 0, -1), ByteRGB{255, 128, 0});
  scene->attachChild(light);
  ASSERT_FALSE(scene->readLights().empty());

  Sprite3D* sprite = Sprite3D::makeFromFile(path);
  ASSERT_NE(sprite, nullptr);
  sprite->enableFaceCulling(false);
  Node* root = Node::make();
  root->attachChild(sprite);
  // 3D passes take their projection from the visiting view: the window's pixels, as for 2D.
  RenderView view;
  Matrix4F::buildOrthoProjection(0, kSide, 0, kSide, -1024, 1024, view.projection);
  view.viewProjection = view.projection;
  RenderView::assignVisiting(&view);
  const testsupport::Frame frame = drawFrame(root);
  RenderView::assignVisiting(nullptr);
  testsupport::writePicture("sprite3d_lit_square", frame.pixels, frame.width, frame.height);
  ASSERT_TRUE(sprite->areMaterialsLit());
  EXPECT_EQ(dynamic_cast<Sprite3DMaterial*>(sprite->readMeshes()[0]->readMaterial())->readKind(),
            Sprite3DMaterial::PlainLit);

  // Rows from the top: the square covers rows 24..47 and columns 16..47.
  const unsigned char* inside = frame.at(32, 36);
  EXPECT_GT(inside[0], 200);
  EXPECT_NEAR(inside[1], 128, 24);
  EXPECT_LT(inside[2], 24);
  for (const auto& [x, y] : {std::pair{4, 4}, std::pair{60, 60}, std::pair{32, 10}, std::pair{8, 36}})
  {
    const unsigned char* outside = frame.at(x, y);
    EXPECT_EQ(outside[0] + outside[1] + outside[2], 0) << x << "," << y;
  }
  root->detachChild(sprite, true);
}

TEST_F(Sprite3DGL, AModelDrawsTheSameAfterAModelOfAnotherVertexFormatIsLoaded)
{
  // Both unlit and textured, so both meshes get copies of one built-in material: "flat" has positions
  // and texture coordinates (20 bytes a vertex), "shaded" normals as well (32 bytes a vertex).
  const std::string flat = folder.writeFile("flat.obj", "v 16 16 0\nv 48 16 0\nv 48 40 0\nv 16 40 0\n"
                                                        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                                                        "f 1/1 2/2 3/3\nf 1/1 3/3 4/4\n");
  const std::string shaded = folder.writeFile("shaded.obj", "v 0 0 0\nv 8 0 0\nv 8 8 0\nvt 0 0\nvt 1 0\n"
                                                            "vt 1 1\nvn 0 0 1\nf 1/1/1 2/2/1 3/3/1\n");
  Sprite3D* flatSprite = Sprite3D::makeFromFile(flat);
  ASSERT_NE(flatSprite, nullptr);
  flatSprite->enableFaceCulling(false);
  // An orange texture: the square shows where its positions put it.
  auto* image = new Image;
  const unsigned char orange[4] = {255, 128, 0, 255};
  ASSERT_TRUE(image->loadFromRawRgba(orange, 4, 1, 1, 8, false));
  Texture2D* texture = director->readTextureCache()->textureFromImage(image, "/orange");
  image->dropReference();
  ASSERT_NE(texture, nullptr);
  flatSprite->readMeshes()[0]->assignDiffuseTexture(texture);
  Node* root = Node::make();
  root->attachChild(flatSprite);
  RenderView view;
  Matrix4F::buildOrthoProjection(0, kSide, 0, kSide, -1024, 1024, view.projection);
  view.viewProjection = view.projection;
  RenderView::assignVisiting(&view);
  const testsupport::Frame before = drawFrame(root);

  Sprite3D* shadedSprite = Sprite3D::makeFromFile(shaded);
  ASSERT_NE(shadedSprite, nullptr);
  ASSERT_EQ(dynamic_cast<Sprite3DMaterial*>(shadedSprite->readMeshes()[0]->readMaterial())->readKind(),
            dynamic_cast<Sprite3DMaterial*>(flatSprite->readMeshes()[0]->readMaterial())->readKind());
  const testsupport::Frame after = drawFrame(root);
  RenderView::assignVisiting(nullptr);
  testsupport::writePicture("sprite3d_flat_square_after_shaded", after.pixels, after.width, after.height);

  const auto& layout = *flatSprite->readMeshes()[0]->readProgramState()->readVertexLayout();
  EXPECT_EQ(layout.readStride(), 20u);
  ASSERT_EQ(layout.readAttributes().count("a_texCoord"), 1u);
  EXPECT_EQ(layout.readAttributes().at("a_texCoord").offset, 12u);
  EXPECT_EQ(shadedSprite->readMeshes()[0]->readProgramState()->readVertexLayout()->readStride(), 32u);

  // The square covers rows 24..47 and columns 16..47 from the top, in both frames.
  EXPECT_TRUE(before.pixelIs(32, 36, {255, 128, 0, 255}, 2));
  EXPECT_TRUE(before.pixelIs(8, 36, {0, 0, 0, 255}, 0));
  EXPECT_EQ(before.pixels, after.pixels);
  root->detachChild(flatSprite, true);
}

} // namespace
