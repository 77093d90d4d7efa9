/*
 * Turns a camera node's world transform and a perspective or orthographic projection into a
 * view-projection matrix and copies it into the camera's render view. readViewProjectionMatrix
 * refreshes it; changes of projection mark it dirty, and projectToView and the unprojecting
 * methods use the matrix as last refreshed. The camera registers with its scene on entering the
 * stage and is removed on leaving. It may also draw a background brush, such as the skybox cube,
 * whose commands are set up once and submitted at each draw. The camera being visited is one
 * process-wide pointer.
 */
#include "engine/scene/Camera.h"

#include "engine/render/Renderer.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/render/backend/TextureBackend.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Scene.h"

#include <cstring>
#include <new>

namespace engine
{

namespace
{

// Returns the slot itself by reference, so reading and assigning go through the same static.
Camera*& visitingCamera()
{
  static Camera* camera = nullptr;
  return camera;
}

std::array<std::int32_t, 4>& defaultViewport()
{
  static std::array<std::int32_t, 4> viewport = {0, 0, 0, 0};
  return viewport;
}

Extent2F directorSceneExtent()
{
  Director* director = Director::singleton();
  return director == nullptr ? Extent2F() : director->readSceneExtent();
}

// camera must not be null; the factories test their allocation before they come here.
Camera* finishMade(Camera* camera)
{
  camera->deferRelease();
  return camera;
}

} // namespace

CameraBackgroundBrush::~CameraBackgroundBrush()
{
  if (programState != nullptr)
  {
    programState->dropReference();
  }
}

CameraBackgroundSkyBoxBrush* CameraBackgroundBrush::makeSkyboxBrush(const TextureCube::Paths& paths)
{
  TextureCube* cube = TextureCube::make(paths);
  if (cube == nullptr)
    return nullptr;
  // Linear filtering, clamped at the edges.
  cube->assignSampler({backend::SamplerFilter::Linear, backend::SamplerFilter::Linear,
                       backend::SamplerAddressMode::ClampToEdge, backend::SamplerAddressMode::ClampToEdge});
  auto* brush = new (std::nothrow) CameraBackgroundSkyBoxBrush;
  if (brush == nullptr)
    return nullptr;
  // Preparation comes before the texture, because assignTexture binds the cube to the program
  // state and place that prepare sets up. A brush that fails here is not in the release pool yet,
  // so it is dropped directly.
  if (!brush->prepare())
  {
    brush->dropReference();
    return nullptr;
  }
  brush->assignTexture(cube);
  brush->deferRelease();
  return brush;
}

CameraBackgroundSkyBoxBrush::CameraBackgroundSkyBoxBrush() = default;

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush()
{
  if (texture != nullptr)
    texture->dropReference();
}

void CameraBackgroundSkyBoxBrush::assignTexture(TextureCube* cube)
{
  // Adding before dropping keeps the cube alive when the same one is assigned again.
  if (cube != nullptr)
    cube->addReference();
  if (texture != nullptr)
    texture->dropReference();
  texture = cube;
  if (programState != nullptr)
    programState->bindTextureAt(environmentPlace, 0, texture != nullptr ? texture->gpuTexture() : nullptr);
}

bool CameraBackgroundSkyBoxBrush::prepare()
{
  Director* director = Director::singleton();
  Renderer* renderer = director == nullptr ? nullptr : director->readRenderer();
  backend::Program* program = backend::Program::standardProgram(backend::ProgramType::Skybox);
  if (renderer == nullptr || program == nullptr)
    return false;
  groupCommand = std::make_unique<GroupCommand>(*renderer);
  // The callbacks capture this, which is sound because the command holding them is a member of the
  // brush.
  drawCommand.beforeCallable = [this] { saveRenderState(); };
  drawCommand.afterCallable = [this] { restoreRenderState(); };
  auto* state = new (std::nothrow) backend::ProgramState(program);
  if (state == nullptr)
    return false;
  if (programState != nullptr)
    programState->dropReference();
  // The brush keeps the reference the new state was made with; the base class destructor drops it.
  programState = state;
  colourPlace = state->locateUniform("u_color");
  cameraRotationPlace = state->locateUniform("u_cameraRot");
  environmentPlace = state->locateUniform("u_Env");
  drawCommand.pipelineSetup.programState = state;
  state->readVertexLayout()->defineAttribute(
      "a_position", static_cast<std::uint64_t>(program->locateAttribute("a_position")),
      backend::VertexFormat::Float3, 0, false);
  // Three floats of 4 bytes: the vertices carry a position and nothing else.
  state->readVertexLayout()->setStrideBytes(12);
  prepareBuffers();
  return true;
}

// A cube from -1 to 1: 8 corners of 3 floats, and 6 faces of 2 triangles, which makes 36 indices.
// Corners 0 to 3 lie at z = 1 and 4 to 7 at z = -1. The triangles are wound counter-clockwise as
// seen from inside the cube, where the camera is; changing the index order turns faces away from
// it.
void CameraBackgroundSkyBoxBrush::prepareBuffers()
{
  const float vertices[24] = {1, -1, 1,  1, 1, 1,  -1, 1, 1,  -1, -1, 1,
                              1, -1, -1, 1, 1, -1, -1, 1, -1, -1, -1, -1};
  const std::uint16_t indices[36] = {2, 1, 0, 3, 2, 0, 1, 5, 4, 1, 4, 0, 4, 5, 6, 4, 6, 7,
                                     7, 6, 2, 7, 2, 3, 2, 6, 5, 2, 5, 1, 3, 0, 4, 3, 4, 7};
  drawCommand.allocateVertexStorage(12, 8, backend::BufferUpdate::Static);
  drawCommand.allocateIndexStorage(backend::IndexWidth::U16, 36, backend::BufferUpdate::Static);
  drawCommand.uploadVertices(vertices, sizeof vertices);
  drawCommand.uploadIndices(indices, sizeof indices);
  drawCommand.indexDrawCount = 36;
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera)
{
  // Both commands get their order back even when the brush turns out to be inactive and nothing is
  // submitted.
  if (groupCommand)
    groupCommand->resetWithOrder(-1);
  drawCommand.assignGlobalOrder(0);
  if (!active || camera == nullptr || programState == nullptr || !groupCommand)
    return;
  Director* director = Director::singleton();
  Renderer* renderer = director == nullptr ? nullptr : director->readRenderer();
  if (renderer == nullptr)
    return;
  const float white[4] = {1, 1, 1, 1};
  programState->storeUniformValue(colourPlace, white, sizeof white);
  Matrix4F rotation = camera->readLocalToWorldMatrix();
  // Elements 12 to 14 hold the translation. Without it the cube only turns with the camera and
  // stays centred on it, so moving never brings the background closer.
  rotation.m[12] = rotation.m[13] = rotation.m[14] = 0;
  programState->storeUniformValue(cameraRotationPlace, rotation.m, sizeof rotation.m);
  drawCommand.pipelineSetup.blend.blendingOn = false;
  // The group goes into the current queue, and the draw command into the group's own queue between
  // enterQueue and leaveQueue. The two queue calls must stay paired, or later commands land in the
  // group.
  renderer->submitCommand(groupCommand.get());
  renderer->enterQueue(groupCommand->readQueueId());
  renderer->submitCommand(&drawCommand);
  renderer->leaveQueue();
  renderer->drawnBatches += 1;
  // Counts the 8 stored corners, not the 36 indices drawn.
  renderer->drawnVertices += 8;
}

// Runs just before the draw command and fills the saved fields that restoreRenderState writes back
// afterwards, so the two belong together.
void CameraBackgroundSkyBoxBrush::saveRenderState()
{
  Renderer* renderer = Director::singleton() == nullptr ? nullptr : Director::singleton()->readRenderer();
  if (renderer == nullptr)
    return;
  savedDepthTest = renderer->depthTestEnabled();
  savedDepthWrite = renderer->depthWriteEnabled();
  savedDepthComparison = renderer->depthComparison();
  savedCullMode = renderer->cullMode;
}

void CameraBackgroundSkyBoxBrush::restoreRenderState()
{
  Renderer* renderer = Director::singleton() == nullptr ? nullptr : Director::singleton()->readRenderer();
  if (renderer == nullptr)
    return;
  renderer->enableDepthTest(savedDepthTest);
  renderer->enableDepthWrite(savedDepthWrite);
  renderer->chooseDepthComparison(savedDepthComparison);
  renderer->cullMode = savedCullMode;
}

Camera::Camera() = default;

Camera::~Camera()
{
  if (backgroundBrush != nullptr)
  {
    backgroundBrush->dropReference();
  }
  // The static pointer, and the render view pointer set along with it, would otherwise outlive
  // this camera.
  if (visitingCamera() == this)
  {
    assignVisitingCamera(nullptr);
  }
}

Camera* Camera::make()
{
  Camera* camera = new (std::nothrow) Camera();
  if (camera == nullptr)
  {
    return nullptr;
  }
  camera->prepareDefault();
  finishMade(camera);
  camera->assignDepth(0);
  return camera;
}

Camera* Camera::makePerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane)
{
  Camera* camera = new (std::nothrow) Camera();
  if (camera == nullptr)
  {
    return nullptr;
  }
  camera->fieldOfView = fieldOfView;
  camera->aspectRatio = aspectRatio;
  camera->nearPlane = nearPlane;
  camera->farPlane = farPlane;
  Matrix4F::buildPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, camera->projectionMatrix);
  // The matrix was written directly, so the cached product has to be rebuilt at the next read.
  camera->viewProjectionDirty = true;
  camera->kind = Perspective;
  return finishMade(camera);
}

Camera* Camera::makeOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane)
{
  Camera* camera = new (std::nothrow) Camera();
  if (camera == nullptr)
  {
    return nullptr;
  }
  camera->zoomX = zoomX;
  camera->zoomY = zoomY;
  camera->nearPlane = nearPlane;
  camera->farPlane = farPlane;
  // zoomX and zoomY are the width and height of the visible area, which starts at 0, 0 in the
  // lower left corner.
  Matrix4F::buildOrthoProjection(0.0f, zoomX, 0.0f, zoomY, nearPlane, farPlane, camera->projectionMatrix);
  camera->viewProjectionDirty = true;
  camera->kind = Orthographic;
  return finishMade(camera);
}

void Camera::assignOrthographicExtent(float width, float height)
{
  // Written as negated comparisons so that NaN is refused too, along with zero and negative sizes.
  // A perspective camera is left unchanged.
  if (kind != Orthographic || !(width > 0.0f) || !(height > 0.0f))
  {
    return;
  }
  zoomX = width;
  zoomY = height;
  Matrix4F::buildOrthoProjection(0.0f, zoomX, 0.0f, zoomY, nearPlane, farPlane, projectionMatrix);
  viewProjectionDirty = true;
}

// Takes its set-up from the Director's projection kind: 0 is orthographic, 1 perspective, and
// other values leave the camera as it was. The result is true in every case, even without a
// Director.
bool Camera::prepareDefault()
{
  Director* director = Director::singleton();
  if (director == nullptr)
  {
    return true;
  }
  const Extent2F size = director->readSceneExtent();
  switch (director->readProjectionKind())
  {
  case 0:
    zoomX = size.width;
    zoomY = size.height;
    nearPlane = -1024.0f;
    farPlane = 1024.0f;
    Matrix4F::buildOrthoProjection(0.0f, zoomX, 0.0f, zoomY, nearPlane, farPlane, projectionMatrix);
    viewProjectionDirty = true;
    kind = Orthographic;
    assignPosition3D(Vector3F(0.0f, 0.0f, 0.0f));
    assignRotation3D(Vector3F(0.0f, 0.0f, 0.0f));
    break;
  case 1:
  {
    const float zEye = director->readZEye();
    fieldOfView = 60.0f;
    aspectRatio = size.width / size.height;
    nearPlane = 10.0f;
    // Reaches half a scene height beyond the plane z = 0: with zEye 500 and height 640 the far
    // plane is 820 away.
    farPlane = zEye + size.height / 2.0f;
    Matrix4F::buildPerspective(fieldOfView, aspectRatio, nearPlane, farPlane, projectionMatrix);
    viewProjectionDirty = true;
    kind = Perspective;
    // The position must be set before aimAt, which measures its direction from it. For a scene of
    // 960 by 640 the eye stands at 480, 320, zEye and looks straight at 480, 320, 0.
    assignPosition3D(Vector3F(size.width / 2.0f, size.height / 2.0f, zEye));
    aimAt(Vector3F(size.width / 2.0f, size.height / 2.0f, 0.0f), Vector3F(0.0f, 1.0f, 0.0f));
    break;
  }
  default:
    break;
  }
  return true;
}

Camera* Camera::readVisitingCamera()
{
  return visitingCamera();
}

void Camera::assignVisitingCamera(Camera* camera)
{
  visitingCamera() = camera;
  // The render view is a member of the camera, so this pointer is valid only as long as the camera
  // lives.
  RenderView::assignVisiting(camera == nullptr ? nullptr : &camera->renderView);
}

Camera* Camera::readDefaultCamera()
{
  Director* director = Director::readExisting();
  Scene* running = director == nullptr ? nullptr : director->readRunningScene();
  return running == nullptr ? nullptr : running->readDefaultCamera();
}

void Camera::assignDefaultViewport(const std::array<std::int32_t, 4>& viewport)
{
  defaultViewport() = viewport;
}

const std::array<std::int32_t, 4>& Camera::readDefaultViewport()
{
  return defaultViewport();
}

const Matrix4F& Camera::readViewProjectionMatrix()
{
  const Matrix4F world = readLocalToWorldMatrix();
  // viewInverse is the world matrix of the last refresh. Comparing the bytes finds any movement of
  // the camera or its parents without a notification, and the matrix is inverted only then.
  if (std::memcmp(world.m, viewInverse.m, sizeof(world.m)) != 0)
  {
    viewProjectionDirty = true;
    viewInverse = world;
    viewMatrix = world.inverted();
  }
  if (viewProjectionDirty)
  {
    viewProjectionDirty = false;
    Matrix4F::product(projectionMatrix, viewMatrix, viewProjectionMatrix);
    renderView.viewMatrix = viewMatrix;
    renderView.viewProjection = viewProjectionMatrix;
    renderView.projection = projectionMatrix;
  }
  // Refreshed on every call, outside the dirty check, since these values can change while neither
  // the camera nor its projection does.
  renderView.sceneExtent = directorSceneExtent();
  // The renderer's visibility test measures against the Director's visible area as this camera sees it.
  if (Director* shown = Director::singleton())
  {
    renderView.visibleOrigin = shown->readVisibleOrigin();
    renderView.visibleExtent = shown->readVisibleSize();
  }
  renderView.cameraScale = Vector2F(scaleX, scaleY);
  return viewProjectionMatrix;
}

// Multiplies onto the present projection, so repeated calls add up until a method such as
// assignOrthographicExtent rebuilds it. The refresh at the end lets the const methods see the
// change at once.
void Camera::applyExtraProjection(const Matrix4F& matrix)
{
  Matrix4F::product(matrix, projectionMatrix, projectionMatrix);
  viewProjectionDirty = true;
  readViewProjectionMatrix();
}

Vector2F Camera::projectToView(const Vector3F& point) const
{
  const Extent2F extent = directorSceneExtent();
  Vector4F clip;
  viewProjectionMatrix.transformVector4(Vector4F(point.x, point.y, point.z, 1.0f), clip);
  // Dividing by w gives -1 to 1, which is then mapped to 0 to the extent: 0.5 at width 960 becomes
  // 1.5 * 0.5 * 960 = 720.
  return Vector2F((clip.x / clip.w + 1.0f) * 0.5f * extent.width,
                  (clip.y / clip.w + 1.0f) * 0.5f * extent.height);
}

void Camera::unprojectWithExtent(const Extent2F& extent, const Vector3F& point, Vector3F& out) const
{
  // The reverse of projectToView: x = 720 at width 960 gives 0.5 again. point.z is a depth from 0
  // to 1, spread to -1 to 1.
  const Vector4F screen(2.0f * point.x / extent.width - 1.0f, 2.0f * point.y / extent.height - 1.0f,
                        2.0f * point.z - 1.0f, 1.0f);
  Vector4F v;
  viewProjectionMatrix.inverted().transformVector4(screen, v);
  // With w = 0 there is nothing to divide by, and the undivided coordinates are returned.
  if (v.w != 0.0f)
  {
    v.x /= v.w;
    v.y /= v.w;
    v.z /= v.w;
  }
  out = Vector3F(v.x, v.y, v.z);
}

Vector3F Camera::unprojectInView(const Vector3F& point) const
{
  Vector3F out;
  unprojectWithExtent(directorSceneExtent(), point, out);
  return out;
}

// Works out only the view-space z of the transform's origin, negated because the camera looks
// along its negative z axis. An unturned camera at z = 10 and a node at z = 4 give -(4 - 10) = 6,
// so larger means farther ahead. The view is inverted afresh here, not taken from the cache.
float Camera::readDepthInView(const Matrix4F& transform) const
{
  const Matrix4F view = readLocalToWorldMatrix().inverted();
  const float* v = view.m;
  const float* t = transform.m;
  return -(v[2] * t[12] + v[6] * t[13] + v[10] * t[14] + v[14]);
}

void Camera::applyToRenderer(Renderer* renderer)
{
  viewProjectionUpdated = transformUpdated;
  if (renderer != nullptr)
  {
    const std::array<std::int32_t, 4>& viewport = defaultViewport();
    renderer->assignViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  }
}

void Camera::clearBackground()
{
  if (backgroundBrush != nullptr)
  {
    backgroundBrush->drawBackground(this);
  }
}

void Camera::assignBackgroundBrush(CameraBackgroundBrush* brush)
{
  // The new brush is held before the old one is dropped, so assigning the current brush again
  // cannot destroy it.
  if (brush != nullptr)
  {
    brush->addReference();
  }
  if (backgroundBrush != nullptr)
  {
    backgroundBrush->dropReference();
  }
  backgroundBrush = brush;
}

void Camera::assignDepth(std::int8_t value)
{
  if (depth == value)
  {
    return;
  }
  depth = value;
  if (scene != nullptr)
  {
    // The scene is only told that its order is stale; an unchanged depth returns earlier and
    // leaves the flag alone.
    scene->cameraOrderDirty = true;
  }
}

void Camera::enterStage()
{
  // A scene assigned beforehand is kept; otherwise the one this node sits in is looked up.
  if (scene == nullptr)
  {
    if (Scene* found = readScene())
    {
      assignScene(found);
    }
  }
  Node::enterStage();
}

void Camera::leaveStage()
{
  if (scene != nullptr)
  {
    scene->removeCamera(this);
    // Cleared so that enterStage looks the scene up again, which may be a different one next time.
    scene = nullptr;
  }
  Node::leaveStage();
}

// Leaves the old scene before joining the new one, so the camera is not registered with both. Null
// only takes it out.
void Camera::assignScene(Scene* value)
{
  if (scene == value)
  {
    return;
  }
  if (scene != nullptr)
  {
    scene->removeCamera(this);
    scene = nullptr;
  }
  if (value != nullptr)
  {
    scene = value;
    value->addCamera(this);
  }
}

void Camera::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  // Copied before the base traversal, so it records the state in which the camera was reached.
  viewProjectionUpdated = transformUpdated;
  Node::traverse(renderer, parentModelView, parentFlags);
}

// Builds three perpendicular axes and turns them into the node's rotation. z points from the
// target back to the camera, x is up cross z, and y is z cross x. From 0, 0, 10 towards the origin
// with up 0, 1, 0 they are the plain axes, so there is no rotation. The target must differ from
// the position, and up must not be parallel to the line of sight, or a cross product has no
// length.
void Camera::aimAt(const Vector3F& target, const Vector3F& up)
{
  Vector3F upUnit = up;
  upUnit.makeUnit();
  Vector3F zAxis;
  Vector3F::difference(readPosition3D(), target, zAxis);
  zAxis.makeUnit();
  Vector3F xAxis;
  Vector3F::crossProduct(upUnit, zAxis, xAxis);
  xAxis.makeUnit();
  Vector3F yAxis;
  Vector3F::crossProduct(zAxis, xAxis, yAxis);
  yAxis.makeUnit();
  Matrix4F rotation;
  const Vector3F axes[3] = {xAxis, yAxis, zAxis};
  for (int column = 0; column < 3; ++column)
  {
    // Each axis fills one column; the matrix is stored column by column, four floats apart.
    rotation.m[4 * column + 0] = axes[column].x;
    rotation.m[4 * column + 1] = axes[column].y;
    rotation.m[4 * column + 2] = axes[column].z;
  }
  Rotation4F quaternion(rotation);
  quaternion.makeUnit();
  assignRotationQuaternion(quaternion);
}

} // namespace engine
