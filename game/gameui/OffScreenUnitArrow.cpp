/*
 * Steers one sprite from the positions of the local side's idle units. Each update() starts by
 * assuming the arrow shows, drops that as soon as a condition fails, and otherwise keeps the
 * nearest units in a sorted array, averages them into a target and projects the direction onto an
 * inset rectangle around the view centre. The constructor leaves the sprite hidden, and it can
 * show only after setWorld() has given a world and update() has run. Positions are in map units
 * until the final step scales them by the hex size.
 */
#include "game/gameui/OffScreenUnitArrow.h"

#include "engine/foundation/Matrix4F.h"
#include "engine/render/backend/Program.h"
#include "engine/render/backend/ProgramState.h"
#include "engine/runtime/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"
#include "game/art/Frames.h"
#include "game/components/AllegianceComponent.h"
#include "game/components/ComponentType.h"
#include "game/components/ParentLinkComponent.h"
#include "game/components/PositionComponent.h"
#include "game/components/TurnCounterComponent.h"
#include "game/gamerules/base/HexFacing.h"
#include "game/gameui/CameraHandler.h"
#include "game/gameui/PulseValue.h"
#include "game/logic/CombatInfo.h"
#include "game/logic/ComponentLookup.h"
#include "game/logic/EntityInfo.h"
#include "game/mapview/ShaderManager.h"
#include "game/orders/PlayerManager.h"
#include "game/state/EntityManager.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/World.h"

#include <cfloat>
#include <cmath>

namespace gameui
{

namespace
{

constexpr float kOffScreenPi = 3.14159265358979f;

bool hasComponent(const state::EntityManager& store, uint32_t id, components::ComponentType type)
{
  return store.getComponent(id, type) != nullptr;
}

} // namespace

OffScreenUnitArrow::OffScreenUnitArrow(const staticmodel::Mod& mod, state::EntityManager& entities,
                                       CameraHandler& camera, const PulseValue& pulse,
                                       const art::Frames& frames, engine::Node& parent,
                                       z2d::utils::ShaderManager& shaders, core::PlayerManager& players,
                                       logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo)
    : mod_(mod), entities_(entities), camera_(camera), pulse_(pulse), players_(players),
      entityInfo_(entityInfo), combatInfo_(combatInfo)
{
  program_.reset(shaders.getProgram(z2d::utils::ShaderManager::kAlphaMask));
  // Without the program the arrow is still made and placed; it merely does not pulse.
  if (program_)
  {
    auto* state = new engine::backend::ProgramState(program_.get());
    programState_.reset(state);
    // programState_ holds its own reference by now, so the one that came with new is given up.
    state->dropReference();
    opacityLocation_ = programState_->locateUniform("u_opacity");
  }
  arrow_.reset(frames.createSprite("core-ingame-alpha/off-screen-unit-arrow.png"));
  if (arrow_)
  {
    parent.attachChild(arrow_.get());
    if (programState_)
    {
      arrow_->assignProgramState(programState_.get());
    }
    arrow_->assignColour(engine::ByteRGB{0, 0, 255});
    // The mask program gives a straight colour and alpha.
    arrow_->assignBlend(engine::BlendFactors{engine::backend::BlendFactor::SourceAlpha,
                                             engine::backend::BlendFactor::OneMinusSourceAlpha});
    arrow_->assignVisibility(false);
  }
}

OffScreenUnitArrow::~OffScreenUnitArrow()
{
  if (arrow_)
  {
    // The parent holds the sprite as a child, so giving up arrow_ alone would leave it in the
    // scene.
    arrow_->detachFromParent();
  }
}

void OffScreenUnitArrow::setClearArea(const ClearArea& area)
{
  // An empty or inverted area (panels covering the whole view) leaves the whole view to the arrow.
  hasClearArea_ = area.right - area.left > 0.05f && area.top - area.bottom > 0.05f;
  clearArea_ = hasClearArea_ ? area : ClearArea();
}

void OffScreenUnitArrow::update()
{
  if (!arrow_)
  {
    return;
  }
  const auto& counters = entities_.componentMap(components::TurnCounter);
  if (counters.empty() || world_ == nullptr)
  {
    shown_ = false;
    arrow_->assignVisibility(false);
    return;
  }
  const auto& counter = static_cast<const components::TurnCounterComponent&>(*counters.begin()->second);
  if (programState_ && opacityLocation_.isLocated())
  {
    const float opacity = pulse_.value;
    programState_->storeUniformValue(opacityLocation_, &opacity, sizeof opacity);
  }
  shown_ = true;
  engine::Vector2F centre = camera_.localCentre();
  const engine::Vector2F view = camera_.viewSizeInMap(engine::Director::singleton()->readVisibleSize());
  const float zoom = camera_.zoom();
  float width = view.x;
  // A strip of 1.3 / zoom is taken off the bottom, which raises the middle of what remains by half
  // of it, the lift below. At zoom 2 the height loses 0.65 and the lift is 0.325.
  float height = view.y - 1.3f / zoom;
  // With the panels' places known, the arrow steers from the middle of the map the player sees and
  // keeps inside it, whatever the window's size or the panels' places.
  float lift = 0.65f / zoom;
  if (hasClearArea_)
  {
    width = (clearArea_.right - clearArea_.left) * view.x;
    height = (clearArea_.top - clearArea_.bottom) * view.y;
    // The centre moves by the distance between the area's middle and the view's middle: left 0.2
    // and right 1.0 have their middle at 0.6, so it shifts right by 0.1 of the view's width. The
    // area's own middle is then used, so no lift is needed.
    centre.x += ((clearArea_.left + clearArea_.right) / 2.0f - 0.5f) * view.x;
    centre.y += ((clearArea_.bottom + clearArea_.top) / 2.0f - 0.5f) * view.y;
    lift = 0.0f;
  }

  const uint32_t local = players_.localSide();
  std::size_t count = 0;
  if (counter.phasingSide != local)
  {
    shown_ = false;
  }
  else
  {
    for (Candidate& entry : nearest_)
    {
      // FLT_MAX marks a free place, so the first units enter whatever their distance.
      entry = Candidate{FLT_MAX, engine::Vector2F()};
    }
    for (const auto& [id, component] : entities_.componentMap(components::Selectable))
    {
      (void)component;
      const auto* position =
          logic::componentOf<const components::PositionComponent>(entities_, id, components::Position);
      const auto* allegiance =
          logic::componentOf<const components::AllegianceComponent>(entities_, id, components::Allegiance);
      if (position == nullptr || allegiance == nullptr ||
          !hasComponent(entities_, id, components::BehaviourTree))
      {
        continue;
      }
      const bool armed = hasComponent(entities_, id, components::Mobility) ||
                         hasComponent(entities_, id, components::CloseWeapon) ||
                         combatInfo_.rangedWeaponOf(id) != nullptr;
      // Units with a parent, units that have acted and units whose position lies on no hex neither
      // steer the arrow nor hide it.
      if (!armed || allegiance->side != local || logic::hasParent(entities_, id) ||
          entityInfo_.actionState(id) != logic::UnitActionState::NotActed ||
          world_->hexAtPosition(position->position) == nullptr)
      {
        continue;
      }
      const engine::Vector2F p(position->position.x, position->position.y);
      if (camera_.isVisible(p))
      {
        // One idle unit in view settles the matter, so the half-filled list is left unused.
        shown_ = false;
        break;
      }
      ++count;
      const float dx = centre.x - p.x;
      const float dy = centre.y - p.y;
      const float d = std::sqrt(dx * dx + dy * dy);
      // The last place holds the farthest unit kept, so once the list is full a newcomer must be
      // strictly nearer than it to replace it.
      if (d < nearest_[kNearest - 1].distance)
      {
        nearest_[kNearest - 1] = Candidate{d, p};
        // Insertion sort that moves only past strictly larger distances: among equals the earlier stays
        // first.
        for (std::size_t i = kNearest - 1; i > 0 && nearest_[i - 1].distance > nearest_[i].distance; --i)
        {
          std::swap(nearest_[i - 1], nearest_[i]);
        }
      }
    }
  }
  if (count < 1)
  {
    shown_ = false;
  }
  if (shown_)
  {
    // count also includes units that found no place in the list, hence the limit.
    const std::size_t m = std::min(count, kNearest);
    const float d0 = nearest_[0].distance;
    const float dm = nearest_[m - 1].distance;
    engine::Vector2F target = nearest_[0].position;
    // With a single unit, or all at practically the same distance, the division below would be by
    // zero or nearly so; the target then stays the nearest unit.
    if (dm - d0 >= 1e-5f)
    {
      float sumX = 0.0f;
      float sumY = 0.0f;
      float sumW = 0.0f;
      for (std::size_t k = 0; k < m; ++k)
      {
        // The share falls from 1 at the nearest to 0 at the farthest kept, and the fourth power
        // sharpens it: distances 2, 4 and 6 give weights 1, 0.0625 and 0. The nearest always
        // weighs 1, so sumW cannot be zero. With two units the farther has no pull at all.
        const float share = (dm - nearest_[k].distance) / (dm - d0);
        const float w = share * share * share * share;
        sumX += w * nearest_[k].position.x;
        sumY += w * nearest_[k].position.y;
        sumW += w;
      }
      target = engine::Vector2F(sumX / sumW, sumY / sumW);
    }
    const float theta = std::atan2(target.y - centre.y, target.x - centre.x);
    direction_ = theta;
    const float cs = std::cos(theta);
    const float sn = std::sin(theta);
    const float hw = width / 2.0f;
    const float hh = height / 2.0f;
    // The rectangle the arrow aims for, measured from the area's lower left: 19% of the width is
    // left free at each side, 3% of the height below and 12% above. An area of 10 by 10 gives x
    // from 1.9 to 8.1 and y from 0.3 to 8.8.
    const float xL = 0.38f * hw;
    const float xR = width - 0.38f * hw;
    const float yB = 0.06f * hh;
    const float yT = height - 0.24f * hh;
    const float q = std::fabs(sn / cs);
    engine::Vector2F edgeA;
    engine::Vector2F edgeB;
    // The direction leaves through a vertical side when it is flatter than the line to the corner.
    // In the 10 by 10 area the limit is 3.8 / 3.1, about 1.23, upwards and 4.7 / 3.1, about 1.52,
    // downwards, so a slope of 1 meets a side.
    const bool side = sn < 0.0f ? q < std::fabs((hh - yB) / ((xR - xL) / 2.0f))
                                : q < std::fabs((yT - hh) / ((xR - xL) / 2.0f));
    if (side)
    {
      const float x = cs < 0.0f ? xL : xR;
      edgeA = engine::Vector2F(x, 0.0f);
      edgeB = engine::Vector2F(x, 1.0f);
    }
    else
    {
      const float y = sn < 0.0f ? yB : yT;
      edgeA = engine::Vector2F(0.0f, y);
      edgeB = engine::Vector2F(1.0f, y);
    }
    // The chosen edge is never parallel to the direction: a vertical edge is taken only for a
    // limited slope, a horizontal one only for a steeper direction.
    const engine::Vector2F meet = gamerules::lineIntersection(edgeA, edgeB, engine::Vector2F(hw, hh),
                                                              engine::Vector2F(hw + cs, hh + sn));
    const engine::Vector2F e(meet.x - hw, meet.y - hh);
    const float r = std::min(hw, hh);
    // One third of a circle that touches the area's nearer borders and two thirds of the
    // rectangle's edge, which rounds the arrow's track. Pointing right in the 10 by 10 area gives
    // (5 + 2 * 3.1) / 3, about 3.73 from the centre.
    const float x = centre.x + (cs * r + 2.0f * e.x) * 0.333333f;
    const float y = centre.y + (sn * r + 2.0f * e.y) * 0.333333f + lift;
    arrow_->assignPositionXY(std::nearbyint(mod_.hexSize().width * x),
                             std::nearbyint(mod_.hexSize().height * y));
    const engine::Vector2F& anchor = arrow_->readAnchorInPoints();
    engine::Matrix4F transform;
    // The two translations make the anchor the fixed point of the turn and the flattening. The
    // quarter turn is subtracted because the frame points up when unrotated, while theta is 0 to
    // the right.
    transform.applyTranslation(anchor.x, anchor.y, 0.0f);
    transform.applyScale(1.0f, std::cos(mod_.hexSideAngle()), 1.0f);
    transform.applyRotationZ(theta - kOffScreenPi / 2.0f);
    transform.applyTranslation(-anchor.x, -anchor.y, 0.0f);
    arrow_->assignExtraTransformMatrix(transform);
    arrow_->assignScale(1.0f / zoom);
  }
  arrow_->assignVisibility(shown_);
}

} // namespace gameui
