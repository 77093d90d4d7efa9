// Marks hexes of the battle map with hex-shaped sprites tinted by what may happen there: where the
// selected unit may move, charge, shoot or act, and the other sets the battle screen shows. Marks on
// hexes that slope down to a lower neighbour are clipped to the slope's silhouette by the height
// program; the others use the plain alpha mask. Every mark pulses through the shared opacity, and
// sprites are hidden and reused, never destroyed while the layer lives.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/foundation/Extent2F.h"
#include "engine/render/backend/Types.h"
#include "game/mapview/MaskSprites.h"

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class SpriteFrame;
class Texture2D;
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
namespace logic
{
class PositionInfo;
}
namespace orders
{
struct PossibleOrder;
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

class InGameUI;
struct PulseValue;

class HexHighlight
{
public:
  // Target hex to the orders possible there; only the first order of a hex counts.
  using TargetOrders = std::multimap<int32_t, std::shared_ptr<orders::PossibleOrder>>;

  static constexpr const char* kHeightTexture = "core-ingame-alpha-height.png";
  static constexpr const char* kNormalFrame = "core-ingame-alpha/hex-highlight.png";
  static constexpr const char* kNoShootFrame = "core-ingame-alpha/hex-highlight-no-shoot.png";
  static constexpr const char* kChargeFrame = "core-ingame-alpha/hex-highlight-charge.png";

  // Throws std::runtime_error("Missing texture core-ingame-alpha-height.png") when the height texture
  // cannot be loaded. New marks are attached to the layer.
  HexHighlight(engine::Node& layer, const staticmodel::Mod& mod, z2d::utils::ShaderManager& shaders,
               const PulseValue& pulse, const art::Frames& frames, logic::PositionInfo& positions,
               InGameUI& inGameUI);
  ~HexHighlight();
  HexHighlight(const HexHighlight&) = delete;
  HexHighlight& operator=(const HexHighlight&) = delete;

  void setWorld(const staticmodel::World* world) { world_ = world; }
  // Hides every mark and forgets the world.
  void clearWorld();

  void hideAll() { marks_.hideAll(); }
  // Every show does nothing without a world; each first hides what was shown.
  // Blue marks.
  void showHexes(const std::set<int32_t>& hexes);
  // Blue, black and red marks.
  void showHexSets(const std::set<int32_t>& first, const std::set<int32_t>& second,
                   const std::set<int32_t>& third);
  // A mark per target hex by the type of its first order, and red marks on the extra hexes.
  void showPossibleOrders(const TargetOrders& targets, const std::set<int32_t>& extras);
  // Writes the pulse's value into every mark's opacity.
  void updateOpacity();
  // One mark on the hex; nothing for a null frame or a hex off the map. Marking a hex twice shows two
  // marks.
  void placeMark(int32_t hexIndex, const engine::ByteRGB& colour, engine::SpriteFrame* frame);

  const MaskSprites& marks() const { return marks_; }
  engine::backend::ProgramState* plainProgramState() const { return plainState_.get(); }

private:
  struct OpacityTarget
  {
    engine::backend::ProgramState* state;
    engine::backend::UniformPlace place;
  };

  // Marks each hex in the colour with the normal frame.
  void markAll(const std::set<int32_t>& hexes, const engine::ByteRGB& colour);
  engine::SpriteFrame* moveFrame(const orders::PossibleOrder& entry) const;
  bool isSpaceOrModern() const;

  const staticmodel::World* world_ = nullptr;
  z2d::utils::ShaderManager& shaders_;
  const staticmodel::Mod& mod_;
  engine::Node& layer_;
  MaskSprites marks_;
  RetainedRef<engine::backend::Program> heightProgram_;
  RetainedRef<engine::backend::Program> plainProgram_;
  RetainedRef<engine::backend::ProgramState> plainState_;
  RetainedRef<engine::Texture2D> heightTexture_;
  // The frames and texture are held: the layer is kept for the next battle, past the free pass that
  // drops whatever only the caches hold.
  RetainedRef<engine::Texture2D> highlightTexture_;
  RetainedRef<engine::SpriteFrame> normalFrame_;
  RetainedRef<engine::SpriteFrame> noShootFrame_;
  RetainedRef<engine::SpriteFrame> chargeFrame_;
  // Moves of one action point, and of more; no art of their own yet, so both show the normal frame.
  std::vector<RetainedRef<engine::SpriteFrame>> actionPointFrames_;
  float hillHeight_;
  float sideAngleSine_;
  engine::Extent2F hexSize_;
  const PulseValue& pulse_;
  std::vector<OpacityTarget> opacityTargets_;
  engine::backend::UniformPlace plainOpacity_;
  const art::Frames& frames_;
  logic::PositionInfo& positions_;
  InGameUI& inGameUI_;
  engine::ByteRGB chargeColour_;
};

} // namespace gameui
