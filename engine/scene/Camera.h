// A node whose world transform is the eye and which holds a projection. The scene renders its tree
// once per visible camera; meanwhile that camera is the visiting camera and a node is drawn only when
// its camera mask shares a bit with the camera's flag. A background brush may draw first.
#pragma once

#include "engine/render/RenderCommands.h"
#include "engine/render/RenderView.h"
#include "engine/render/TextureCube.h"
#include "engine/scene/Node.h"

#include <array>
#include <cstdint>
#include <memory>

namespace engine
{

class Camera;
class CameraBackgroundSkyBoxBrush;
class Scene;

// What a camera draws behind its scene; the base brush draws nothing.
class CameraBackgroundBrush : public Ref
{
public:
  enum Kind : std::int32_t
  {
    None = 0,
    Skybox = 3,
  };

  CameraBackgroundBrush() = default;
  ~CameraBackgroundBrush() override;

  // A sky box of the six face images (+x, -x, +y, -y, +z, -z), or null when the cube texture or
  // the brush cannot be made.
  static CameraBackgroundSkyBoxBrush* makeSkyboxBrush(const TextureCube::Paths& paths);

  virtual std::int32_t readBrushKind() const { return None; }
  virtual void drawBackground(Camera* camera) { (void)camera; }
  virtual bool isValid() const { return true; }
  virtual bool prepare() { return true; }

  backend::ProgramState* readProgramState() const { return programState; }

protected:
  backend::ProgramState* programState = nullptr;
};

// Draws a cube-mapped box around the eye behind the camera's scene.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush
{
public:
  CameraBackgroundSkyBoxBrush();
  ~CameraBackgroundSkyBoxBrush() override;

  std::int32_t readBrushKind() const override { return Skybox; }
  void drawBackground(Camera* camera) override;
  bool isValid() const override { return active; }
  bool prepare() override;
  virtual void assignTextureValid(bool valid) { textureValid = valid; }

  // Takes a reference on the cube and binds it to the sky-box program.
  void assignTexture(TextureCube* cube);
  void assignActive(bool value) { active = value; }
  TextureCube* readTexture() const { return texture; }
  const CustomCommand& readDrawCommand() const { return drawCommand; }
  const GroupCommand* readGroupCommand() const { return groupCommand.get(); }

  void saveRenderState();
  void restoreRenderState();

private:
  void prepareBuffers();

  TextureCube* texture = nullptr;
  bool active = true;
  bool textureValid = true;
  CustomCommand drawCommand;
  std::unique_ptr<GroupCommand> groupCommand;
  backend::UniformPlace colourPlace;
  backend::UniformPlace cameraRotationPlace;
  backend::UniformPlace environmentPlace;
  bool savedDepthTest = true;
  bool savedDepthWrite = true;
  backend::CompareRule savedDepthComparison = backend::CompareRule::Always;
  backend::FaceCulling savedCullMode = backend::FaceCulling::Back;
};

class Camera : public Node
{
public:
  enum Kind : std::int32_t
  {
    Perspective = 1,
    Orthographic = 2,
  };

  Camera();
  ~Camera() override;

  // Prepared for the Director's projection, depth 0.
  static Camera* make();
  static Camera* makePerspective(float fieldOfView, float aspectRatio, float nearPlane, float farPlane);
  static Camera* makeOrthographic(float zoomX, float zoomY, float nearPlane, float farPlane);

  // Sets the projection for the Director's scene extent and projection kind; always true.
  bool prepareDefault();
  // An orthographic camera shows an area of the given size from now on (its near and far planes kept):
  // the view it draws into changed size.
  void assignOrthographicExtent(float width, float height);

  static Camera* readVisitingCamera();
  // The running scene's default camera, null when no scene runs.
  static Camera* readDefaultCamera();
  static void assignDefaultViewport(const std::array<std::int32_t, 4>& viewport);
  static const std::array<std::int32_t, 4>& readDefaultViewport();

  const Matrix4F& readProjectionMatrix() const { return projectionMatrix; }
  // Refreshes the view from the world transform when it moved.
  const Matrix4F& readViewProjectionMatrix();
  const Matrix4F& readViewMatrix()
  {
    readViewProjectionMatrix();
    return viewMatrix;
  }
  void applyExtraProjection(const Matrix4F& matrix);
  Vector2F projectToView(const Vector3F& point) const;
  void unprojectWithExtent(const Extent2F& extent, const Vector3F& point, Vector3F& out) const;
  Vector3F unprojectInView(const Vector3F& point) const;
  float readDepthInView(const Matrix4F& transform) const;
  std::int32_t readRenderOrder() const { return 0x7F00 + depth; }

  // The scene's steps for each camera: set the viewport, draw the background.
  void applyToRenderer(Renderer* renderer);
  void clearBackground();
  void assignBackgroundBrush(CameraBackgroundBrush* brush);
  CameraBackgroundBrush* readBackgroundBrush() const { return backgroundBrush; }

  void enterStage() override;
  void leaveStage() override;
  void traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags) override;
  virtual void aimAt(const Vector3F& target, const Vector3F& up);

  // Joins the scene's camera list, leaving the old scene's.
  void assignScene(Scene* value);
  Scene* readCameraScene() const { return scene; }

  std::int32_t readKind() const { return kind; }
  float readFieldOfView() const { return fieldOfView; }
  float readZoomX() const { return zoomX; }
  float readZoomY() const { return zoomY; }
  float readAspectRatio() const { return aspectRatio; }
  float readNearPlane() const { return nearPlane; }
  float readFarPlane() const { return farPlane; }
  bool isViewProjectionUpdated() const { return viewProjectionUpdated; }
  std::uint32_t readCameraFlag() const { return cameraFlag; }
  void assignCameraFlag(std::uint32_t flag) { cameraFlag = flag; }
  std::int8_t readDepth() const { return depth; }
  // Changes the render order; the scene re-sorts its cameras.
  void assignDepth(std::int8_t value);

  // Makes the camera the visiting one (null: none), with the view that drawing code reads.
  static void assignVisitingCamera(Camera* camera);

private:
  friend class Scene;

  Scene* scene = nullptr;
  Matrix4F projectionMatrix;
  Matrix4F viewMatrix;
  Matrix4F viewInverse;
  Matrix4F viewProjectionMatrix;
  std::int32_t kind = 0;
  float fieldOfView = 0.0f;
  float zoomX = 0.0f;
  float zoomY = 0.0f;
  float aspectRatio = 0.0f;
  float nearPlane = 0.0f;
  float farPlane = 0.0f;
  bool viewProjectionDirty = true;
  bool viewProjectionUpdated = false;
  std::uint32_t cameraFlag = 1;
  std::int8_t depth = -1;
  CameraBackgroundBrush* backgroundBrush = nullptr;
  // What render commands read of the camera while it visits.
  RenderView renderView;
};

} // namespace engine
