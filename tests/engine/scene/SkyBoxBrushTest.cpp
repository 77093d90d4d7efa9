// The camera's sky-box background on the GL device: the cube from six generated faces, the box drawn
// behind the scene with the camera's rotation, and an inactive brush that draws nothing.
#include "engine/render/Renderer.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "tests/support/FrameCapture.h"
#include "tests/support/HeadlessGL.h"
#include "tests/support/PngPicture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

namespace be = engine::backend;

// Indexed in the same order as facePaths and the results of faceOf. Two different entries are 180
// apart in at least one channel, so the pixel tolerance of 4 used below cannot mistake one face
// for another.
const std::array<std::array<unsigned char, 3>, 6> faceColours = {
    {{220, 40, 40}, {40, 220, 40}, {40, 40, 220}, {220, 220, 40}, {40, 220, 220}, {220, 40, 220}}};

// Decodes "face<i>" into a solid 8x8 face of colour i with a darker border (RGB888 for odd faces).
bool decodeFace(const std::string& path, engine::TextureCube::FaceImage& face)
{
  // The length test comes first, so path[4] exists when it is read. "nope" has four characters and
  // stops here, while "face9" passes and is stopped by the range check below.
  if (path.size() != 5 || path.compare(0, 4, "face") != 0)
    return false;
  const int index = path[4] - '0';
  if (index < 0 || index > 5)
    return false;
  face.width = face.height = 8;
  // Faces 1, 3 and 5 carry three bytes per pixel (192 for 8x8) and the others four (256), so one
  // cube is built from mixed formats.
  const bool rgb = index % 2 == 1;
  face.format = rgb ? be::PixelFormat::RGB888 : be::PixelFormat::RGBA8888;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
    {
      // The outermost texels are halved, 220 to 110 and 40 to 20, which makes the edges of the box
      // visible in the written picture.
      const bool border = x == 0 || y == 0 || x == 7 || y == 7;
      for (unsigned char channel : faceColours[static_cast<std::size_t>(index)])
        face.bytes.push_back(static_cast<unsigned char>(border ? channel / 2 : channel));
      if (!rgb)
        face.bytes.push_back(255);
    }
  return true;
}

// The position in this list decides which side of the cube a file fills, so it has to stay in step
// with faceColours and faceOf.
const engine::TextureCube::Paths facePaths = {"face0", "face1", "face2", "face3", "face4", "face5"};

// The face a direction looks at: +x 0, -x 1, +y 2, -y 3, +z 4, -z 5.
std::size_t faceOf(float x, float y, float z)
{
  // The component with the largest magnitude wins, and ties go to x, then y. For (0, 0, -1) both
  // comparisons fail and the sign of z gives 5. Small rounding residues in a rotated direction
  // therefore do not change the answer.
  if (std::fabs(x) >= std::fabs(y) && std::fabs(x) >= std::fabs(z))
    return x > 0 ? 0 : 1;
  if (std::fabs(y) >= std::fabs(z))
    return y > 0 ? 2 : 3;
  return z > 0 ? 4 : 5;
}

// The face decoder is static state of TextureCube, so it is installed before each test and cleared
// after it. The GL device is a member and so exists before SetUp runs and until after TearDown.
class SkyBoxBrush : public ::testing::Test
{
protected:
  void SetUp() override
  {
    TARVEL_REQUIRE_GL();
    engine::TextureCube::assignFaceDecoder(decodeFace);
    renderer = engine::Director::singleton()->readRenderer();
    ASSERT_NE(renderer, nullptr);
    renderer->prepareDevice();
    renderer->assignViewport(0, 0, 64, 64);
  }
  void TearDown() override { engine::TextureCube::assignFaceDecoder(nullptr); }

  // The capture is submitted after the brush, so the frame read back includes the box. The
  // renderer is handed a pointer to the local capture command, so the queue has to be drawn before
  // this function returns.
  testsupport::Frame drawBackground(engine::CameraBackgroundBrush* brush, engine::Camera* camera)
  {
    testsupport::Frame frame;
    engine::CaptureScreenCallbackCommand capture;
    testsupport::captureInto(capture, frame, 1);
    renderer->openFrame();
    renderer->clear(engine::ClearFlag::All, engine::Color4F(0, 0, 0, 1), 1.0f, 0, -10000);
    brush->drawBackground(camera);
    renderer->submitCommand(&capture);
    renderer->drawQueuedCommands();
    renderer->closeFrame();
    return frame;
  }

  // The size matches the viewport set in SetUp, which puts pixel (32, 32) at the centre of the
  // picture.
  testsupport::ScopedGLDevice device{64, 64};
  engine::Renderer* renderer = nullptr;
};

TEST_F(SkyBoxBrush, FacesOfDifferentSizesOrNoImageMakeNoBrush)
{
  engine::TextureCube::assignFaceDecoder(
      [](const std::string& path, engine::TextureCube::FaceImage& face)
      {
        const bool ok = decodeFace(path, face);
        if (path == "face2")
        {
          // face2 is an RGBA face, so 4 * 4 * 4 = 64 bytes fit its new size. The face is
          // consistent in itself and differs from the 8x8 others only in its size.
          face.width = face.height = 4;
          face.bytes.resize(4 * 4 * 4);
        }
        return ok;
      });
  EXPECT_EQ(engine::CameraBackgroundBrush::makeSkyboxBrush(facePaths), nullptr);
  // With the plain decoder back, the unreadable last path is the only reason left for the second
  // brush to fail.
  engine::TextureCube::assignFaceDecoder(decodeFace);
  testing::internal::CaptureStdout();
  EXPECT_EQ(
      engine::CameraBackgroundBrush::makeSkyboxBrush({"face0", "face1", "face2", "face3", "face4", "nope"}),
      nullptr);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("cannot read face 5 'nope'"), std::string::npos);
}

TEST_F(SkyBoxBrush, TheBoxShowsTheFaceTheCameraLooksThrough)
{
  engine::CameraBackgroundSkyBoxBrush* brush = engine::CameraBackgroundBrush::makeSkyboxBrush(facePaths);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->readBrushKind(), engine::CameraBackgroundBrush::Skybox);
  ASSERT_NE(brush->readTexture(), nullptr);
  engine::Camera* camera = engine::Camera::makePerspective(60, 1, 1, 100);
  ASSERT_NE(camera, nullptr);
  std::vector<unsigned char> picture;
  const engine::Vector3F turns[] = {{0, 0, 0}, {0, 90, 0}, {0, 180, 0}, {90, 0, 0}};
  for (const engine::Vector3F& turn : turns)
  {
    camera->assignRotation3D(turn);
    // The counter is compared as a difference because it keeps growing from one turn to the next.
    const std::uint32_t batchesBefore = renderer->drawnBatches;
    const testsupport::Frame frame = drawBackground(brush, camera);
    // One counted by the brush as it submits, one by the renderer as it draws the command.
    EXPECT_EQ(renderer->drawnBatches, batchesBefore + 2);
    // Without culling the far side (z = -1) of the box is drawn last and covers the screen.
    const engine::Matrix4F rotation = camera->readLocalToWorldMatrix();
    // The camera looks along its negative z axis, which is the negated third column of the matrix.
    // Unrotated, that column is (0, 0, 1), the view direction is (0, 0, -1) and the expected face
    // is 5.
    const std::size_t face = faceOf(-rotation.m[8], -rotation.m[9], -rotation.m[10]);
    const auto& colour = faceColours[face];
    EXPECT_TRUE(frame.pixelIs(32, 32, {colour[0], colour[1], colour[2], 255}, 4))
        << "turn " << turn.x << " " << turn.y << " expects face " << face;
    // The frames are stacked below one another, four turns of 64 rows each, hence the height of 64
    // * 4 passed to writePicture.
    picture.insert(picture.end(), frame.pixels.begin(), frame.pixels.end());
  }
  testsupport::writePicture("sky_box_turns", picture, 64, 64 * 4);
}

TEST_F(SkyBoxBrush, AnInactiveBrushDrawsNothingButResetsItsOrders)
{
  engine::CameraBackgroundSkyBoxBrush* brush = engine::CameraBackgroundBrush::makeSkyboxBrush(facePaths);
  ASSERT_NE(brush, nullptr);
  brush->assignActive(false);
  EXPECT_FALSE(brush->isValid());
  engine::Camera* camera = engine::Camera::makePerspective(60, 1, 1, 100);
  const std::uint32_t batchesBefore = renderer->drawnBatches;
  const testsupport::Frame frame = drawBackground(brush, camera);
  EXPECT_EQ(renderer->drawnBatches, batchesBefore);
  EXPECT_TRUE(frame.pixelIs(32, 32, {0, 0, 0, 255}));
  // Drawing nothing does not mean leaving early with stale values: after the call the group
  // command stands at order -1 and the draw command at 0.
  EXPECT_EQ(brush->readGroupCommand()->globalOrder, -1.0f);
  EXPECT_EQ(brush->readDrawCommand().globalOrder, 0.0f);
}

} // namespace
