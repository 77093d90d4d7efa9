/*
 * Renders a scene through its cameras with nodes that record, at each draw, which camera is
 * visiting and which matrices are current. A scene has cameras to draw with only while it is on
 * the stage, so a test calls enterStage before rendering; each visible camera then walks the tree
 * in turn. Most scene tests pass no renderer, because their nodes only read state, while the last
 * test uses a real one to see when submitted commands run. The Camera tests between them need no
 * scene and check view matrices, aiming, unprojecting and brush ownership.
 */
#include "engine/render/RenderView.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Camera.h"
#include "engine/scene/Scene.h"
#include "tests/engine/render/RenderTestKit.h"
#include "tests/engine/scene/SceneTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using engine::Camera;
using engine::Node;
using engine::Scene;
using scenetest::Held;

// Notes which camera visits whenever it draws, and whether the render view matches that camera.
class VisitRecorder : public Node
{
public:
  // Inside the parentheses the name means the parameter, outside them the member. The list is
  // borrowed and must outlive the node.
  explicit VisitRecorder(std::vector<std::string>* visits) : visits(visits) {}
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F&, std::uint32_t) override
  {
    Camera* camera = Camera::readVisitingCamera();
    visits->push_back(camera == nullptr ? "none" : camera->readName());
    const engine::RenderView* view = engine::RenderView::visiting();
    // Once false, the flag stays false, so a single bad draw fails the test however many good ones
    // follow. The null checks come before the memcmp, which compares 64 bytes, that is sixteen
    // 4-byte floats, bit for bit.
    viewMatchesCamera = viewMatchesCamera && view != nullptr && camera != nullptr &&
                        std::memcmp(view->viewProjection.m, camera->readViewProjectionMatrix().m, 64) == 0;
  }

  bool viewMatchesCamera = true;

private:
  std::vector<std::string>* visits;
};

// A scene held by the test, entered into the stage like a running scene.
class SceneRendering : public testing::Test
{
protected:
  void SetUp() override
  {
    scene = Scene::make();
    ASSERT_NE(scene, nullptr);
    // This reference keeps the scene alive for the whole test and is given back in TearDown.
    scene->addReference();
    scene->readDefaultCamera()->assignName("default");
    recorder = new VisitRecorder(&visits);
    scene->attachChild(recorder);
    // The scene now holds the only reference, so the recorder pointer is good only while the node
    // stays attached.
    recorder->dropReference();
  }
  void TearDown() override
  {
    // Some tests never enter the stage, so leaving it depends on the scene's state.
    if (scene->isOnStage())
    {
      scene->leaveStage();
    }
    scene->dropReference();
  }

  // The new camera keeps its initial depth of -1 and so draws before the default camera at depth
  // 0. The tree owns it; the returned pointer is for adjusting it.
  Camera* addOrthographic(const std::string& cameraName)
  {
    Camera* camera = Camera::makeOrthographic(100.0f, 100.0f, -1.0f, 1.0f);
    camera->assignName(cameraName);
    scene->attachChild(camera);
    return camera;
  }

  // The recording nodes ignore the renderer argument, which is why null is enough here.
  void render() { scene->renderAllCameras(nullptr, engine::Matrix4F(), nullptr); }

  Scene* scene = nullptr;
  VisitRecorder* recorder = nullptr;
  std::vector<std::string> visits;
};

TEST_F(SceneRendering, ANewSceneHoldsOnlyItsDefaultCameraCentredAndIgnoringTheAnchor)
{
  ASSERT_EQ(scene->countChildren(), 2); // the default camera and the test's recorder
  Camera* camera = scene->readDefaultCamera();
  EXPECT_EQ(scene->readChildren()[0], camera);
  EXPECT_EQ(camera->readDepth(), 0);
  // The order value moves in step with the depth: 32512 at depth 0, and 32511 for the cameras made
  // at depth -1.
  EXPECT_EQ(camera->readRenderOrder(), 32512);
  EXPECT_TRUE(scene->isAnchorIgnored());
  EXPECT_EQ(scene->readAnchor().x, 0.5f);
  EXPECT_EQ(scene->readAnchor().y, 0.5f);

  scene->assignTag(3);
  EXPECT_EQ(scene->describe(), "<Scene | tag = 3>");
}

TEST_F(SceneRendering, ClearingTheSceneKeepsTheSameDefaultCamera)
{
  Camera* camera = scene->readDefaultCamera();
  scene->enterStage();
  // This also removes the recorder, whose only owner was the scene, so it must not be used below.
  scene->detachAllChildrenAndCleanup();
  ASSERT_EQ(scene->countChildren(), 1);
  EXPECT_EQ(scene->readChildren()[0], camera);
  EXPECT_EQ(scene->readDefaultCamera(), camera);
  // The camera must stay on the stage and in the camera list, not merely among the children;
  // otherwise the cleared scene could draw nothing.
  EXPECT_TRUE(camera->isOnStage());
  EXPECT_EQ(scene->readCameras(), (std::vector<Camera*>{camera}));
}

TEST_F(SceneRendering, ASceneOffStageHasNoCamerasAndDrawsNothing)
{
  addOrthographic("ortho");
  // The scene has not entered the stage, so even its attached cameras are not listed and no draw
  // is recorded.
  render();
  EXPECT_TRUE(visits.empty());
  EXPECT_TRUE(scene->readCameras().empty());
  EXPECT_EQ(Camera::readVisitingCamera(), nullptr);
}

TEST_F(SceneRendering, CamerasDrawTheTreeInAscendingDepthThenJoiningOrder)
{
  scene->enterStage();
  Camera* ortho = addOrthographic("ortho");
  EXPECT_EQ(ortho->readRenderOrder(), 32511);
  Camera* late = addOrthographic("late");
  // Ties with the default camera at depth 0. The default camera joined earlier, so it draws first.
  late->assignDepth(0);
  render();
  EXPECT_EQ(visits, (std::vector<std::string>{"ortho", "default", "late"}));
  EXPECT_TRUE(recorder->viewMatchesCamera);
  // The visiting camera and view are set only during rendering, and both must be cleared
  // afterwards.
  EXPECT_EQ(Camera::readVisitingCamera(), nullptr);
  EXPECT_EQ(engine::RenderView::visiting(), nullptr);

  // A hidden camera is skipped; the others draw as before.
  visits.clear();
  ortho->assignVisibility(false);
  render();
  EXPECT_EQ(visits, (std::vector<std::string>{"default", "late"}));

  // A camera that leaves the stage leaves the scene's list.
  visits.clear();
  scene->detachChild(late, true);
  render();
  // The first camera is still hidden from the step before, which leaves the default camera alone.
  EXPECT_EQ(visits, (std::vector<std::string>{"default"}));
}

TEST_F(SceneRendering, ANodeIsDrawnOnlyThroughCamerasWhoseFlagShareABitWithItsMask)
{
  scene->enterStage();
  Camera* second = addOrthographic("second");
  second->assignCameraFlag(2);
  Camera* both = addOrthographic("both");
  both->assignDepth(1);
  both->assignCameraFlag(3);
  // With mask 2, a flag of 2 matches, and so does 3, since 3 & 2 = 2. The default camera's flag
  // has no such bit, so it is missing from the list.
  recorder->assignCameraMask(2, false);
  render();
  EXPECT_EQ(visits, (std::vector<std::string>{"second", "both"}));
}

TEST_F(SceneRendering, AChildOfAnUnseenNodeIsStillDrawn)
{
  scene->enterStage();
  std::vector<std::string> childVisits;
  auto* child = new VisitRecorder(&childVisits);
  recorder->attachChild(child);
  child->dropReference();
  // Passing false keeps the mask on the parent alone. The child still matches the default camera,
  // so an unseen parent must not end the walk into its subtree.
  recorder->assignCameraMask(4, false);
  render();
  EXPECT_TRUE(visits.empty());
  EXPECT_EQ(childVisits, (std::vector<std::string>{"default"}));
}

// Checks, at draw time, that the Director's model-view top is the node's own model-view and its projection
// top is the visiting camera's view-projection: drawing code reads them from there.
class StackReader : public Node
{
public:
  void emitDrawCommands(engine::Renderer*, const engine::Matrix4F& modelView, std::uint32_t) override
  {
    engine::Director* director = engine::Director::singleton();
    // Counted because the two flags start out true and would also pass if the node were never
    // drawn.
    ++draws;
    modelViewOnTop = modelViewOnTop && std::memcmp(director->readTopMatrix(engine::Director::ModelView).m,
                                                   modelView.m, 64) == 0;
    Camera* camera = Camera::readVisitingCamera();
    projectionOnTop = projectionOnTop && camera != nullptr &&
                      std::memcmp(director->readTopMatrix(engine::Director::Projection).m,
                                  camera->readViewProjectionMatrix().m, 64) == 0;
  }

  int draws = 0;
  bool modelViewOnTop = true;
  bool projectionOnTop = true;
};

TEST_F(SceneRendering, DrawingSeesItsOwnModelViewAndTheCamerasProjectionOnTheDirectorsStacks)
{
  scene->enterStage();
  addOrthographic("ortho");
  engine::Director* director = engine::Director::singleton();
  // Copied by value, since the stacks change during rendering and the tops are compared with these
  // afterwards.
  const engine::Matrix4F modelViewBefore = director->readTopMatrix(engine::Director::ModelView);
  const engine::Matrix4F projectionBefore = director->readTopMatrix(engine::Director::Projection);

  // The parent draws between a child behind it and a child in front: both children's pushes must be undone
  // by then, or the parent would find a child's matrix on top.
  Held<StackReader> parent;
  // All three nodes get different positions, so that a matrix left behind by another node would
  // differ from the expected one.
  parent->assignPositionXY(30.0f, 40.0f);
  auto* behind = new StackReader();
  behind->assignLocalDepth(-1);
  behind->assignPositionXY(5.0f, 0.0f);
  auto* front = new StackReader();
  front->assignLocalDepth(1);
  front->assignPositionXY(0.0f, 7.0f);
  parent->attachChild(behind);
  parent->attachChild(front);
  scene->attachChild(parent);
  render();

  // Two cameras, the default one and the orthographic one, draw each node once.
  EXPECT_EQ(parent->draws, 2);
  EXPECT_EQ(behind->draws, 2);
  EXPECT_EQ(front->draws, 2);
  for (StackReader* node : {parent.get(), behind, front})
  {
    EXPECT_TRUE(node->modelViewOnTop);
    EXPECT_TRUE(node->projectionOnTop);
  }
  // Every push made while rendering must have been undone, or the old tops would not be back.
  EXPECT_EQ(std::memcmp(director->readTopMatrix(engine::Director::ModelView).m, modelViewBefore.m, 64), 0);
  EXPECT_EQ(std::memcmp(director->readTopMatrix(engine::Director::Projection).m, projectionBefore.m, 64), 0);
  // The test kept its own references to the children, so their results could be read whatever the
  // tree did.
  behind->dropReference();
  front->dropReference();
  scene->detachChild(parent, true);
}

TEST(Camera, MovingTheParentMovesTheViewWithoutTouchingTheCamera)
{
  Held<Node> rig;
  Camera* camera = Camera::makeOrthographic(100.0f, 100.0f, -1.0f, 1.0f);
  rig->attachChild(camera);
  // A copy, so that the later read cannot change it. Nothing is set on the camera in between: the
  // second read itself must take account of the parent's move.
  const engine::Matrix4F before = camera->readViewProjectionMatrix();
  rig->assignPosition(engine::Vector2F(50.0f, 0.0f));
  const engine::Matrix4F after = camera->readViewProjectionMatrix();
  // The orthographic projection maps x in 0..100 to -1..1: shifting the eye by 50 moves the view by -1.
  EXPECT_FLOAT_EQ(after.m[12] - before.m[12], -1.0f);
}

TEST(Camera, PerspectiveAndOrthographicFactoriesKeepTheirParameters)
{
  Camera* perspective = Camera::makePerspective(60.0f, 1.5f, 10.0f, 500.0f);
  EXPECT_EQ(perspective->readKind(), Camera::Perspective);
  EXPECT_EQ(perspective->readFieldOfView(), 60.0f);
  EXPECT_EQ(perspective->readFarPlane(), 500.0f);
  EXPECT_EQ(perspective->readDepth(), -1);
  Camera* ortho = Camera::makeOrthographic(300.0f, 200.0f, -5.0f, 5.0f);
  EXPECT_EQ(ortho->readKind(), Camera::Orthographic);
  EXPECT_EQ(ortho->readZoomX(), 300.0f);
  EXPECT_EQ(ortho->readRenderOrder(), 32511);
}

TEST(Camera, AimingPointsTheEyeAtTheTarget)
{
  Held<Camera> camera;
  // The eye and the first target differ only in z, so the view direction is exactly -z.
  camera->assignPosition3D(engine::Vector3F(512.0f, 384.0f, 665.0f));
  camera->aimAt(engine::Vector3F(512.0f, 384.0f, 0.0f), engine::Vector3F(0.0f, 1.0f, 0.0f));
  // Looking straight down -z needs no rotation.
  const engine::Rotation4F q = camera->readRotationQuaternion();
  // For a unit quaternion, w = 1 means no rotation.
  EXPECT_NEAR(q.w, 1.0f, 1e-6f);
  // The target now has the eye's height and depth but x = 0, so the view direction is -x.
  camera->aimAt(engine::Vector3F(0.0f, 384.0f, 665.0f), engine::Vector3F(0.0f, 1.0f, 0.0f));
  // Now looking along -x: the eye's z axis points along +x.
  const engine::Matrix4F& m = camera->readLocalToParentMatrix();
  // Elements 8 and 10 are the x and z parts of the third column, the camera's own z axis, which
  // points away from the target.
  EXPECT_NEAR(m.m[8], 1.0f, 1e-5f);
  EXPECT_NEAR(m.m[10], 0.0f, 1e-5f);
}

TEST(Camera, SettingTheSameBrushAgainKeepsItAlive)
{
  Held<Camera> camera;
  auto* brush = new engine::CameraBackgroundBrush();
  camera->assignBackgroundBrush(brush);
  // From here the camera is the brush's only owner. If assigning released the old brush before
  // taking the new one, the next call would destroy the very object it is given.
  brush->dropReference();
  camera->assignBackgroundBrush(brush);
  EXPECT_EQ(camera->readBackgroundBrush(), brush);
  // Exactly one reference also shows that the repeated call did not leave an extra one behind.
  EXPECT_EQ(brush->readReferenceCount(), 1u);
  EXPECT_EQ(brush->readBrushKind(), engine::CameraBackgroundBrush::None);
}

TEST(Camera, UnprojectingAProjectedPointGivesItBack)
{
  Camera* camera = Camera::makeOrthographic(200.0f, 100.0f, -1.0f, 1.0f);
  camera->readViewProjectionMatrix();
  engine::Vector3F out;
  // The extent equals the projected size, so screen and world units agree: 50 of 200 is -0.5 in
  // the -1..1 range, which is x = 50 again. A y of 25 comes back as 25, not 75, so the axis is not
  // flipped.
  camera->unprojectWithExtent(engine::Extent2F(200.0f, 100.0f), engine::Vector3F(50.0f, 25.0f, 0.5f), out);
  EXPECT_NEAR(out.x, 50.0f, 1e-4f);
  EXPECT_NEAR(out.y, 25.0f, 1e-4f);
}

} // namespace

namespace
{

// Submits one command per draw that notes, when the renderer runs it, which camera submitted it and
// which camera visits at that moment.
class CommandSubmitter : public engine::Node
{
public:
  explicit CommandSubmitter(std::vector<std::string>* ran) : ran(ran) {}
  void emitDrawCommands(engine::Renderer* renderer, const engine::Matrix4F&, std::uint32_t) override
  {
    // The renderer gets a bare pointer, so the command must keep its address until it has run.
    // When the vector grows it moves only the unique_ptrs, not the commands they own.
    commands.push_back(std::make_unique<engine::CallbackCommand>());
    engine::CallbackCommand& command = *commands.back();
    command.prepare(0.0f);
    // The name is stored now, while the lambda asks for the visiting camera again when it runs.
    // Comparing the two shows whether the command ran within its own camera's turn.
    const std::string submittedBy = engine::Camera::readVisitingCamera()->readName();
    command.callable = [this, submittedBy]
    { ran->push_back(submittedBy + ">" + engine::Camera::readVisitingCamera()->readName()); };
    renderer->submitCommand(&command);
  }

private:
  std::vector<std::string>* ran;
  std::vector<std::unique_ptr<engine::CallbackCommand>> commands;
};

TEST(SceneRenderingWithARenderer, EachCamerasCommandsRunBeforeTheNextCameraDraws)
{
  // Declared first, so the renderer outlives the scene released at the end of the test.
  rendertest::RendererKit kit;
  engine::Scene* scene = engine::Scene::make();
  scene->addReference();
  scene->readDefaultCamera()->assignName("default");
  std::vector<std::string> ran;
  auto* submitter = new CommandSubmitter(&ran);
  scene->attachChild(submitter);
  submitter->dropReference();
  scene->enterStage();
  engine::Camera* ortho = engine::Camera::makeOrthographic(10.0f, 10.0f, -1.0f, 1.0f);
  ortho->assignName("ortho");
  scene->attachChild(ortho);

  scene->renderAllCameras(&kit.renderer, engine::Matrix4F(), nullptr);
  // If the commands of all cameras were collected and run at the end, the name on the right would
  // not match the one on the left for both entries.
  EXPECT_EQ(ran, (std::vector<std::string>{"ortho>ortho", "default>default"}));

  scene->leaveStage();
  scene->dropReference();
}

} // namespace
