/*
 * Builds the root node with its default camera, keeps the list of cameras and draws the tree once
 * through each camera that is visible and still belongs to the scene. prepare takes its size from
 * the Director and registers a listener that follows later projection changes. Joining cameras
 * only mark the list dirty; readCameras sorts it when renderAllCameras asks for it.
 */
#include "engine/scene/Scene.h"

#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/EventListener.h"
#include "engine/scene/Camera.h"

#include <algorithm>
#include <new>

namespace engine
{

Scene::Scene()
{
  defaultCamera = Camera::make();
  cameraOrderDirty = true;
  assignAnchorIgnored(true);
  assignAnchor(Vector2F(0.5f, 0.5f));
  if (defaultCamera != nullptr)
  {
    attachChild(defaultCamera);
  }
  Camera::assignVisitingCamera(nullptr);
}

Scene::~Scene()
{
  if (projectionListener != nullptr)
  {
    // The listener's callback captures this scene, so it has to leave the dispatcher before the
    // scene goes, or the next projection event would call into a destroyed object. The Director
    // may already be gone by now, hence the test.
    if (Director* director = Director::readExisting(); director != nullptr && director->readEventDispatcher())
    {
      director->readEventDispatcher()->dropListener(projectionListener);
    }
    projectionListener->dropReference();
  }
  for (Camera* camera : cameras)
  {
    // A camera held elsewhere can outlive the scene. Its link back is cleared only while it still
    // names this scene, not a later one.
    if (camera->scene == this)
    {
      camera->scene = nullptr;
    }
  }
}

Scene* Scene::make()
{
  Scene* scene = new (std::nothrow) Scene();
  if (scene == nullptr)
  {
    return nullptr;
  }
  if (!scene->prepare())
  {
    scene->dropReference();
    return nullptr;
  }
  scene->deferRelease();
  return scene;
}

std::string Scene::describe() const
{
  return "<Scene | tag = " + std::to_string(readTag()) + ">";
}

bool Scene::prepare()
{
  Director* director = Director::singleton();
  if (director != nullptr)
  {
    assignContentExtent(director->readSceneExtent());
    if (EventDispatcher* dispatcher = director->readEventDispatcher())
    {
      projectionListener = dispatcher->addCustomListener(
          "director_projection_changed",
          [this](EventCustom*)
          {
            const Extent2F extent = Director::singleton()->readSceneExtent();
            if (extent.width == readContentExtent().width && extent.height == readContentExtent().height)
            {
              return;
            }
            assignContentExtent(extent);
            refreshDefaultCamera();
          });
      if (projectionListener != nullptr)
      {
        // The scene's own reference, dropped again in the destructor.
        projectionListener->addReference();
      }
    }
  }
  return true;
}

void Scene::refreshDefaultCamera()
{
  if (defaultCamera != nullptr)
  {
    defaultCamera->prepareDefault();
  }
}

void Scene::detachAllChildrenAndCleanup()
{
  Camera* kept = defaultCamera;
  if (kept != nullptr)
  {
    // Node's step detaches the camera along with the rest, which could free it; this reference
    // carries it across until it is attached again.
    kept->addReference();
  }
  Node::detachAllChildrenAndCleanup();
  if (kept != nullptr)
  {
    attachChild(kept);
    kept->dropReference();
  }
}

const std::vector<Camera*>& Scene::readCameras()
{
  if (cameraOrderDirty)
  {
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b)
                     { return a->readRenderOrder() < b->readRenderOrder(); });
    cameraOrderDirty = false;
  }
  return cameras;
}

void Scene::addCamera(Camera* camera)
{
  if (std::find(cameras.begin(), cameras.end(), camera) == cameras.end())
  {
    cameras.push_back(camera);
    cameraOrderDirty = true;
  }
}

void Scene::removeCamera(Camera* camera)
{
  auto it = std::find(cameras.begin(), cameras.end(), camera);
  if (it != cameras.end())
  {
    // Erasing leaves the others in order, so the list needs no new sort.
    cameras.erase(it);
  }
}

void Scene::renderAllCameras(Renderer* renderer, const Matrix4F& eyeTransform, const Matrix4F* eyeProjection)
{
  const Matrix4F transform = readLocalToParentMatrix();
  // A camera may leave the scene, or go, while the tree is drawn: walk a held copy of the sorted list.
  const std::vector<Camera*> visiting = readCameras();
  for (Camera* camera : visiting)
  {
    camera->addReference();
  }
  for (Camera* camera : visiting)
  {
    // Tested at each camera's turn, since drawing for an earlier camera may have hidden this one
    // or moved it out of the scene.
    if (!camera->readVisibility() || camera->readCameraScene() != this)
    {
      continue;
    }
    Camera::assignVisitingCamera(camera);
    if (eyeProjection != nullptr)
    {
      camera->applyExtraProjection(
          Matrix4F::concatenate(*eyeProjection, camera->readProjectionMatrix().inverted()));
    }
    camera->assignExtraTransformMatrix(eyeTransform.inverted());
    // Drawing nodes read their projection from the Director's projection top: this camera's, for this pass.
    Director* const stacks = director;
    if (stacks != nullptr)
    {
      stacks->duplicateTopMatrix(Director::Projection);
      stacks->replaceTopMatrix(Director::Projection, camera->readViewProjectionMatrix());
    }
    else
    {
      camera->readViewProjectionMatrix();
    }
    camera->applyToRenderer(renderer);
    camera->clearBackground();
    traverse(renderer, transform, 0);
    if (renderer != nullptr)
    {
      // The queue is drawn inside the loop, before this camera's projection is popped and before
      // the next pass has nodes such as Sprite prepare their one command object again.
      renderer->drawQueuedCommands();
    }
    if (stacks != nullptr)
    {
      stacks->discardTopMatrix(Director::Projection);
    }
  }
  Camera::assignVisitingCamera(nullptr);
  for (Camera* camera : visiting)
  {
    camera->dropReference();
  }
}

} // namespace engine
