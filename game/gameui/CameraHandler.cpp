#include "game/gameui/CameraHandler.h"

#include "engine/device/GLView.h"
#include "engine/runtime/Director.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/PositionComponent.h"
#include "game/gamerules/base/HexGrid.h"
#include "game/gameui/InputHandler.h"
#include "game/menuui/KeyHandler.h"
#include "game/orders/PlayerManager.h"
#include "game/scripting/CommandManager.h"
#include "game/sound/SoundManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace gameui
{

namespace
{

constexpr uint64_t kCameraEntityMask = components::componentBit(components::Position) |
                                       components::componentBit(components::Allegiance) |
                                       components::componentBit(components::Camera);
// A scripted pan of the local side lasts the same number of frames whatever its length.
constexpr float kPanStep = 0.025f;

// Moves a velocity half way towards the held direction's full speed, or halves it when no key of the
// axis is held.
float steppedVelocity(float velocity, bool towardsPositive, bool towardsNegative)
{
  constexpr float full = CameraHandler::PAN_SPEED;
  if (towardsPositive)
    return std::min(velocity + (full - velocity) * 0.5f, full);
  if (towardsNegative)
    return std::max(velocity - (velocity + full) * 0.5f, -full);
  return velocity != 0.0f ? velocity * 0.5f : velocity;
}

} // namespace

CameraHandler::CameraHandler(const staticmodel::Mod& mod, state::EntityManager& entities,
                             core::PlayerManager& players, sound::SoundManager* sound,
                             menuui::KeyHandler* keys, scripting::CommandManager& commands)
    : mod_(mod), players_(players), entities_(entities), keys_(keys), sound_(sound), commands_(commands),
      borders_(&mod.cameraMapBorders())
{
  commands_.registerCommandF(
      "setZoom",
      [this](float z)
      {
        if (inputHandler_ != nullptr)
          inputHandler_->setZoom(z);
      },
      "", this);
  commands_.registerCommandF(
      "changeZoom",
      [this](float factor)
      {
        if (inputHandler_ != nullptr)
          inputHandler_->zoomBy(factor);
      },
      "", this);
  commands_.registerCommand(
      "zoomIn",
      [this]
      {
        if (inputHandler_ != nullptr)
          inputHandler_->zoomBy(1.25f);
      },
      "", this);
  commands_.registerCommand(
      "zoomOut",
      [this]
      {
        if (inputHandler_ != nullptr)
          inputHandler_->zoomBy(0.8f);
      },
      "", this);
}

CameraHandler::~CameraHandler()
{
  commands_.removeOwner(this);
}

void CameraHandler::setWorldGrid(const gamerules::HexGrid* grid)
{
  grid_ = grid;
  clampPending_ = true;
  heldCentreSet_ = false;
}

void CameraHandler::setExtraHorizontalLimits(float left, float right)
{
  extraLeft_ = left;
  extraRight_ = right;
}

uint32_t CameraHandler::cameraEntityOf(int32_t side) const
{
  for (const auto& [id, component] : entities_.componentMap(components::Camera))
  {
    (void)component;
    if (!entities_.hasAllComponents(id, kCameraEntityMask))
      continue;
    const auto* allegiance = static_cast<const components::AllegianceComponent*>(
        entities_.getComponent(id, components::Allegiance));
    if (static_cast<int32_t>(allegiance->side) == side)
      return id;
  }
  return state::NO_ENTITY;
}

engine::Vector2F CameraHandler::centreOf(uint32_t camera) const
{
  const auto* position =
      static_cast<const components::PositionComponent*>(entities_.getComponent(camera, components::Position));
  return engine::Vector2F(position->position.x, position->position.y);
}

void CameraHandler::storeCentre(uint32_t camera, const engine::Vector2F& centre, bool zeroHeight)
{
  auto* position =
      static_cast<components::PositionComponent*>(entities_.getComponent(camera, components::Position));
  position->position.x = centre.x;
  position->position.y = centre.y;
  if (zeroHeight)
    position->position.z = 0.0f;
}

uint32_t CameraHandler::localCameraEntity() const
{
  return cameraEntityOf(static_cast<int32_t>(players_.localSide()));
}

engine::Vector2F CameraHandler::localCentre() const
{
  const uint32_t camera = localCameraEntity();
  if (camera != state::NO_ENTITY)
    return centreOf(camera);
  return heldCentreSet_ ? heldCentre_ : engine::Vector2F();
}

void CameraHandler::storeLocalCentre(const engine::Vector2F& centre)
{
  const uint32_t camera = localCameraEntity();
  if (camera != state::NO_ENTITY)
  {
    storeCentre(camera, centre, false);
    return;
  }
  heldCentre_ = centre;
  heldCentreSet_ = true;
}

engine::Extent2F CameraHandler::viewportSize()
{
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr || director->readView() == nullptr)
    return engine::Extent2F();
  return director->readView()->viewportArea().size;
}

float CameraHandler::zoom() const
{
  return inputHandler_ != nullptr ? inputHandler_->currentZoom() : 1.0f;
}

engine::Vector2F CameraHandler::viewSizeInMap(const engine::Extent2F& viewport) const
{
  const engine::Extent2F& hex = mod_.hexSize();
  const float z = zoom();
  return engine::Vector2F(viewport.width / (hex.width * z), viewport.height / (hex.height * z));
}

engine::Vector2F CameraHandler::centreToPixel(const engine::Vector2F& centre,
                                              const engine::Vector2F& view) const
{
  const engine::Extent2F& hex = mod_.hexSize();
  const float z = zoom();
  return engine::Vector2F(hex.width * (centre.x - view.x / 2) * z, hex.height * (centre.y - view.y / 2) * z);
}

engine::Vector2F CameraHandler::pixelToCentre(const engine::Vector2F& pixel,
                                              const engine::Extent2F& viewport) const
{
  const engine::Extent2F& hex = mod_.hexSize();
  const float z = zoom();
  const engine::Vector2F view = viewSizeInMap(viewport);
  return engine::Vector2F(pixel.x / (hex.width * z) + view.x / 2, pixel.y / (hex.height * z) + view.y / 2);
}

void CameraHandler::clampCentre(engine::Vector2F& centre, const engine::Vector2F& view)
{
  if (grid_ == nullptr)
    return;
  const engine::Vector2F& lower = grid_->lowerCorner();
  const engine::Vector2F& upper = grid_->upperCorner();
  const float z = zoom();
  const float x1 = std::min(extraLeft_, lower.x) + view.x / 2 - borders_->west / z;
  const float x2 = std::max(upper.x, extraRight_) - view.x / 2 + borders_->east / z;
  const float y1 = lower.y + view.y / 2 - borders_->south / z;
  const float y2 = upper.y - view.y / 2 + borders_->north / z;
  // A view wider than the allowed range swaps the bounds: the centre then stays between them.
  centre.x = std::clamp(centre.x, std::min(x1, x2), std::max(x1, x2));
  centre.y = std::clamp(centre.y, std::min(y1, y2), std::max(y1, y2));
  updateListener();
}

void CameraHandler::clampPixelPosition(engine::Vector2F& pixel, const engine::Extent2F& viewport)
{
  const engine::Vector2F view = viewSizeInMap(viewport);
  engine::Vector2F centre = pixelToCentre(pixel, viewport);
  clampCentre(centre, view);
  pixel = centreToPixel(centre, view);
}

engine::Vector2F CameraHandler::setCentreFromPixel(const engine::Vector2F& pixel,
                                                   const engine::Extent2F& viewport)
{
  engine::Vector2F centre = pixelToCentre(pixel, viewport);
  // The map camera stands on the nearest whole pixel of a clamped position, up to half a pixel beyond
  // the bounds; a centre kept there would move when a loaded game clamps its camera, and the loaded
  // battle would no longer be the saved one. Kept inside, it is where the next clamp leaves it.
  clampCentre(centre, viewSizeInMap(viewport));
  storeLocalCentre(centre);
  updateListener();
  return centre;
}

float CameraHandler::minimumZoom(const engine::Extent2F& viewport) const
{
  if (grid_ == nullptr)
    return 0.0f;
  engine::Extent2F design;
  if (engine::Director* director = engine::Director::readExisting();
      director != nullptr && director->readView())
    design = director->readView()->readDesignResolution();
  const engine::Extent2F& hex = mod_.hexSize();
  const engine::Vector2F extent(grid_->upperCorner().x - grid_->lowerCorner().x,
                                grid_->upperCorner().y - grid_->lowerCorner().y);
  // Without a design size the borders count for nothing rather than dividing by zero.
  const float bordersX = design.width > 0.0f
                             ? hex.width * (borders_->west + borders_->east) * viewport.width / design.width
                             : 0.0f;
  const float bordersY = design.height > 0.0f ? hex.height * (borders_->south + borders_->north) *
                                                    viewport.height / design.height
                                              : 0.0f;
  const float zx = (viewport.width - bordersX) / (extent.x * hex.width);
  const float zy = (viewport.height - bordersY) / (extent.y * hex.height);
  return std::min(zx, zy);
}

void CameraHandler::anchorZoomFocus(engine::Vector2F& pixel, const engine::Extent2F& viewport,
                                    const engine::Vector2F& screenFocus, const engine::Vector2F& mapFocus)
{
  if (inputHandler_ == nullptr)
    return;
  engine::Vector2F offset = screenFocus;
  inputHandler_->viewVectorToMap(offset);
  const engine::Extent2F& hex = mod_.hexSize();
  const engine::Vector2F view = viewSizeInMap(viewport);
  const engine::Vector2F centre(mapFocus.x / hex.width - offset.x / hex.width + view.x / 2,
                                mapFocus.y / hex.height - offset.y / hex.height + view.y / 2);
  storeLocalCentre(centre);
  pixel = centreToPixel(centre, view);
}

void CameraHandler::placeCamera(const engine::Vector2F& centre, const engine::Vector2F& view)
{
  if (inputHandler_ != nullptr)
    inputHandler_->moveCameraTo(centreToPixel(centre, view));
}

void CameraHandler::applyCameras()
{
  if (inputHandler_ == nullptr || entities_.componentMap(components::TurnCounter).empty())
    return;
  const int32_t local = static_cast<int32_t>(players_.localSide());
  const uint32_t camera = cameraEntityOf(local);
  const engine::Vector2F view = viewSizeInMap(viewportSize());
  // A new game makes its sides' cameras when it starts, after its scenario's load asked for the
  // clamp: the clamp waits for the camera, so that it is clamped as a loaded game's camera is. Until
  // then (a set-up comes first) the view stands where the handler keeps it, at first on the map's
  // middle, as the camera will be made.
  if (camera == state::NO_ENTITY)
  {
    if (grid_ == nullptr)
      return;
    if (!heldCentreSet_)
    {
      heldCentre_ = engine::Vector2F((grid_->lowerCorner().x + grid_->upperCorner().x) * 0.5f,
                                     (grid_->lowerCorner().y + grid_->upperCorner().y) * 0.5f);
      heldCentreSet_ = true;
    }
    clampCentre(heldCentre_, view);
    placeCamera(heldCentre_, view);
    updateListener();
    return;
  }
  engine::Vector2F centre = centreOf(camera);
  // Only the side on screen is clamped, with the view it is seen in. The other sides' centres are
  // theirs: clamped with this view they would change whenever the zoom does (and a loaded battle
  // would not be the saved one); each is clamped when its side next takes the screen.
  if (clampPending_ || clampedSide_ != local)
  {
    clampCentre(centre, view);
    storeCentre(camera, centre, true);
    clampedSide_ = local;
  }
  clampPending_ = false;
  placeCamera(centre, view);
  updateListener();
}

void CameraHandler::showMapRect(const engine::Vector2F& lower, const engine::Vector2F& upper,
                                const engine::Vector2F& screenLower, const engine::Vector2F& screenUpper)
{
  if (grid_ == nullptr || inputHandler_ == nullptr)
    return;
  const engine::Extent2F viewport = viewportSize();
  if (viewport.width <= 0.0f || viewport.height <= 0.0f)
    return;
  const engine::Extent2F& hex = mod_.hexSize();
  const float z = zoom();
  const engine::Vector2F view = viewSizeInMap(viewport);
  // The viewport pixel p shows the map point centre - view / 2 + p / (hex * zoom): the rectangle's middle
  // goes under the middle of the screen's part.
  const engine::Vector2F middle((lower.x + upper.x) * 0.5f, (lower.y + upper.y) * 0.5f);
  const engine::Vector2F screenMiddle((screenLower.x + screenUpper.x) * 0.5f,
                                      (screenLower.y + screenUpper.y) * 0.5f);
  engine::Vector2F centre(middle.x + view.x / 2 - screenMiddle.x / (hex.width * z),
                          middle.y + view.y / 2 - screenMiddle.y / (hex.height * z));
  clampCentre(centre, view);
  storeLocalCentre(centre);
  placeCamera(centre, view);
  updateListener();
}

void CameraHandler::startPan(int32_t side, const engine::Vector2F& target)
{
  panSide_ = side;
  panTarget_ = target;
  panProgress_ = 0.0f;
  const uint32_t camera = cameraEntityOf(side);
  if (camera != state::NO_ENTITY)
    panStart_ = centreOf(camera);
  else if (side == static_cast<int32_t>(players_.localSide()) && heldCentreSet_)
    panStart_ = heldCentre_;
}

bool CameraHandler::runLocalPan()
{
  panProgress_ = std::min(panProgress_ + kPanStep, 1.0f);
  const float eased =
      (std::sin(panProgress_ * std::numbers::pi_v<float> - std::numbers::pi_v<float> / 2) + 1) / 2;
  engine::Vector2F centre(panStart_.x + (panTarget_.x - panStart_.x) * eased,
                          panStart_.y + (panTarget_.y - panStart_.y) * eased);
  const engine::Vector2F view = viewSizeInMap(viewportSize());
  clampCentre(centre, view);
  storeLocalCentre(centre);
  // The clamp refreshed the listener before the new centre was stored; it follows the stored one.
  updateListener();
  placeCamera(centre, view);
  return panProgress_ >= 1.0f;
}

void CameraHandler::update()
{
  const int32_t local = static_cast<int32_t>(players_.localSide());
  if (panSide_ != NO_PAN && panSide_ != local)
  {
    // Another side's camera jumps at once; the screen does not move.
    const uint32_t camera = cameraEntityOf(panSide_);
    if (camera != state::NO_ENTITY)
      storeCentre(camera, panTarget_, false);
    panSide_ = NO_PAN;
    panTarget_ = engine::Vector2F();
  }
  else if (panSide_ != NO_PAN)
  {
    // The local side pans its camera entity, or the centre the handler keeps until it has one.
    if (cameraEntityOf(panSide_) != state::NO_ENTITY || heldCentreSet_)
    {
      if (runLocalPan())
      {
        panSide_ = NO_PAN;
        panTarget_ = engine::Vector2F();
      }
      return;
    }
  }
  scrollByKeys();
}

void CameraHandler::scrollByKeys()
{
  const auto held = [this](int32_t action) { return keys_ != nullptr && keys_->isActionHeld(action); };
  scrollVelocity_.y = steppedVelocity(scrollVelocity_.y, held(PAN_UP), !held(PAN_UP) && held(PAN_DOWN));
  scrollVelocity_.x = steppedVelocity(scrollVelocity_.x, held(PAN_RIGHT), !held(PAN_RIGHT) && held(PAN_LEFT));
  if (scrollVelocity_.x == 0.0f && scrollVelocity_.y == 0.0f)
    return;
  if (localCameraEntity() == state::NO_ENTITY && !heldCentreSet_)
    return;
  engine::Vector2F centre = localCentre();
  centre.x += scrollVelocity_.x;
  centre.y += scrollVelocity_.y;
  const engine::Vector2F view = viewSizeInMap(viewportSize());
  clampCentre(centre, view);
  storeLocalCentre(centre);
  updateListener();
  placeCamera(centre, view);
}

bool CameraHandler::isVisible(const engine::Vector2F& point) const
{
  // Without a view nothing is off screen.
  const engine::Extent2F viewport = viewportSize();
  if (viewport.width <= 0.0f || viewport.height <= 0.0f)
    return true;
  const engine::Vector2F centre = localCentre();
  const engine::Vector2F view = viewSizeInMap(viewport);
  return point.x >= centre.x - view.x / 2 && point.x <= centre.x + view.x / 2 &&
         point.y >= centre.y - view.y / 2 && point.y <= centre.y + view.y / 2;
}

void CameraHandler::worldToScreen(engine::Vector2F& point) const
{
  if (inputHandler_ != nullptr)
    inputHandler_->mapToView(point);
}

void CameraHandler::worldVectorToScreen(engine::Vector2F& vector) const
{
  if (inputHandler_ != nullptr)
    inputHandler_->mapVectorToView(vector);
}

void CameraHandler::screenToWorld(engine::Vector2F& point) const
{
  if (inputHandler_ != nullptr)
    inputHandler_->viewToMap(point);
}

void CameraHandler::updateListener()
{
  const uint32_t camera = localCameraEntity();
  if (sound_ == nullptr || camera == state::NO_ENTITY)
    return;
  const engine::Vector2F centre = centreOf(camera);
  sound_->setListenerPosition(engine::Vector3F(centre.x, centre.y, LISTENER_HEIGHT));
}

} // namespace gameui
