#pragma once
// One arrow at the edge of the view that points towards the local side's units that have not acted
// this turn, shown only while it is that side's turn and none of them is on screen. The nearest
// units steer it (at most 50, weighted towards the nearest); it pulses with the screen's pulse and
// keeps its size on screen at any zoom.

#include "engine/foundation/Vector2F.h"
#include "engine/render/backend/Types.h"
#include "game/mapview/MaskSprites.h"

#include <array>
#include <cstdint>

namespace engine
{
class Node;
class Sprite;
namespace backend
{
class Program;
class ProgramState;
} // namespace backend
} // namespace engine
namespace art
{
class Frames;
}
namespace core
{
class PlayerManager;
}
namespace logic
{
class CombatInfo;
class EntityInfo;
} // namespace logic
namespace state
{
class EntityManager;
}
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace z2d::utils
{
class ShaderManager;
}

namespace gameui
{

class CameraHandler;
struct PulseValue;

class OffScreenUnitArrow
{
public:
  static constexpr std::size_t kNearest = 50;

  // "Missing frame: %s" is logged when the arrow's frame is absent; the arrow is then never shown.
  OffScreenUnitArrow(const staticmodel::Mod& mod, state::EntityManager& entities, CameraHandler& camera,
                     const PulseValue& pulse, const art::Frames& frames, engine::Node& parent,
                     z2d::utils::ShaderManager& shaders, core::PlayerManager& players,
                     logic::EntityInfo& entityInfo, logic::CombatInfo& combatInfo);
  ~OffScreenUnitArrow();
  OffScreenUnitArrow(const OffScreenUnitArrow&) = delete;
  OffScreenUnitArrow& operator=(const OffScreenUnitArrow&) = delete;

  // The part of the view where the map shows uncovered by the battle screen's bars and panels, as
  // fractions of the view from its lower left: the arrow stands inside it. Without one it stands in the
  // whole view, less a strip for the bottom controls.
  struct ClearArea
  {
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 1.0f;
    float top = 1.0f;
  };
  void setClearArea(const ClearArea& area);

  void setWorld(const staticmodel::World* world) { world_ = world; }
  void clearWorld() { world_ = nullptr; }
  // Decides anew whether the arrow shows and where it points.
  void update();

  engine::Sprite* arrow() const { return arrow_.get(); }
  bool isShown() const { return shown_; }
  // Where the arrow points from the view centre, radians; valid while shown.
  float direction() const { return direction_; }

private:
  struct Candidate
  {
    float distance;
    engine::Vector2F position;
  };

  const staticmodel::Mod& mod_;
  state::EntityManager& entities_;
  CameraHandler& camera_;
  const PulseValue& pulse_;
  core::PlayerManager& players_;
  logic::EntityInfo& entityInfo_;
  logic::CombatInfo& combatInfo_;
  const staticmodel::World* world_ = nullptr;
  RetainedRef<engine::Sprite> arrow_;
  RetainedRef<engine::backend::Program> program_;
  RetainedRef<engine::backend::ProgramState> programState_;
  engine::backend::UniformPlace opacityLocation_;
  bool shown_ = false;
  float direction_ = 0.0f;
  bool hasClearArea_ = false;
  ClearArea clearArea_;
  std::array<Candidate, kNearest> nearest_{};
};

} // namespace gameui
