// The root of a displayed node tree. Born with a default camera as its first child; cameras join
// its camera list when they enter the running scene and leave it when they leave. Rendering visits
// the whole tree once per visible camera in ascending render order.
#pragma once

#include "engine/scene/Node.h"

#include <vector>

namespace engine
{

class BaseLight;
class Camera;
class EventListenerCustom;

class Scene : public Node
{
public:
  Scene();
  ~Scene() override;

  // Null when preparation fails; otherwise owed to the release pool.
  static Scene* make();

  std::string describe() const override;
  // Clears the scene but keeps the default camera as its one child.
  void detachAllChildrenAndCleanup() override;
  // The content extent becomes the Director's scene extent.
  bool prepare() override;

  // Draws the tree through every visible camera: the eye transform is inverted onto each camera, an
  // eye projection (null for none) is combined with each camera's projection.
  virtual void renderAllCameras(Renderer* renderer, const Matrix4F& eyeTransform,
                                const Matrix4F* eyeProjection);

  // Prepares the default camera again for the Director's projection.
  void refreshDefaultCamera();
  // Sorted by render order, cameras of equal order in the order they joined.
  const std::vector<Camera*>& readCameras();
  Camera* readDefaultCamera() const { return defaultCamera; }
  std::vector<BaseLight*>& readLights() { return lights; }

private:
  friend class Camera;

  void addCamera(Camera* camera);
  void removeCamera(Camera* camera);

  std::vector<Camera*> cameras;
  Camera* defaultCamera = nullptr;
  bool cameraOrderDirty = true;
  std::vector<BaseLight*> lights;
  // Hears the Director's projection change (a new design resolution): the scene takes the new scene
  // extent and its default camera the new projection, so that what it draws and where touches land
  // agree.
  EventListenerCustom* projectionListener = nullptr;
};

} // namespace engine
