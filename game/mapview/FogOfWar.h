// The fog of war of the viewing side over the battle map: a darkening fog tile on every hex the side
// cannot see and on the fringe of those it can, and on the ring of points just outside the map so
// that the map fades out at its border. Tiles on slopes are clipped by the height program. On maps
// whose base terrain the mod names, the fog is drawn instead as looping frame animations chosen per
// hex, with a separate set for fog far from anything visible.
#pragma once

#include "engine/foundation/Extent2F.h"
#include "engine/foundation/Vector2F.h"
#include "engine/render/backend/Types.h"
#include "game/mapview/MaskSprites.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace engine
{
class Node;
class Sprite;
class Texture2D;
namespace backend
{
class Program;
class ProgramState;
} // namespace backend
} // namespace engine

namespace art
{
class FrameAnimation;
class FrameAnimationManager;
class Frames;
} // namespace art
namespace staticmodel
{
class Mod;
class World;
} // namespace staticmodel
namespace systems
{
class NonRuleRandom;
}
namespace z2d::utils
{
class ShaderManager;
}

namespace gameui
{

class FogOfWar
{
public:
  static constexpr const char* kHeightTexture = "core-ingame-alpha-height.png";
  static constexpr const char* kFogTexture = "core-ingame-alpha-fow.png";
  // Every static fog tile is black at this opacity: it darkens what lies beneath by half.
  static constexpr float kTileOpacity = 0.5f;

  // One animated fog sprite of a hex or of a border-ring point.
  struct AnimatedRecord
  {
    engine::Sprite* sprite = nullptr;
    const art::FrameAnimation* animation = nullptr;
    float time = 0.0f;
    // Hexes: 0 seen, 1 beside a seen hex, 2 two steps away, 100 further.
    int32_t level = 0;
    // Hexes: the animation is one of the far ones; border points: the point is fogged.
    bool far = false;
    float jitterX = 0.0f;
    float jitterY = 0.0f;
  };

  // The random source picks animations, start times and jitters; it is not the rule die. When the
  // height or the fog texture cannot be loaded the layer logs it and never places static tiles.
  FogOfWar(engine::Node& layer, const staticmodel::Mod& mod, z2d::utils::ShaderManager& shaders,
           const art::Frames& frames, art::FrameAnimationManager& animations, systems::NonRuleRandom& random);
  ~FogOfWar();
  FogOfWar(const FogOfWar&) = delete;
  FogOfWar& operator=(const FogOfWar&) = delete;

  // Remembers the world and decides, for its whole life, whether its fog is animated.
  void setWorld(const staticmodel::World* world);
  // Drops the animated sprites and hides the static tiles.
  void clearWorld();
  // Redraws the fog for the visibility of the viewing side: one flag per hex index, set where the side
  // sees the hex. Animated fog ignores a vector whose length is not the map's hex count.
  void update(const std::vector<bool>& visibility);
  // Moves the shown animated fog on by dt seconds, each animation looping.
  void advanceAnimations(float dt);

  // The sheets the fog needs while a game loads.
  static void collectSpriteSheets(std::set<std::string>& sheets, const staticmodel::Mod& mod);

  bool isAnimated() const { return animated_; }
  const MaskSprites& tiles() const { return tiles_; }
  const std::vector<AnimatedRecord>& hexRecords() const { return hexRecords_; }
  const std::vector<AnimatedRecord>& borderRecords() const { return borderRecords_; }
  const std::vector<const art::FrameAnimation*>& nearAnimations() const { return nearAnimations_; }
  const std::vector<const art::FrameAnimation*>& farAnimations() const { return farAnimations_; }
  engine::backend::ProgramState* plainProgramState() const { return plainState_.get(); }

private:
  bool isVisible(const std::vector<bool>& visibility, int32_t hex) const;
  void updateStatic(const std::vector<bool>& visibility);
  void updateAnimated(const std::vector<bool>& visibility);
  void placeTile(int32_t mask, int32_t elevation, bool slope, const engine::Vector2F& point,
                 int32_t notLower);
  // The hex one step from the point in the direction, or -1 off the map.
  int32_t hexBeside(const engine::Vector2F& point, int32_t direction) const;
  // Some direction from the point reaches a visible map hex.
  bool touchesVisibleHex(const engine::Vector2F& point, const std::vector<bool>& visibility) const;
  void giveJitter(std::vector<AnimatedRecord>& records);
  float randomStart(const art::FrameAnimation& animation);
  // Shows the record's animation at its time on its sprite, making the sprite first when needed.
  void showRecord(AnimatedRecord& record, const engine::Vector2F& position);
  void dropRecords(std::vector<AnimatedRecord>& records);

  const staticmodel::Mod& mod_;
  const staticmodel::World* world_ = nullptr;
  z2d::utils::ShaderManager& shaders_;
  engine::Node& layer_;
  art::FrameAnimationManager& animations_;
  MaskSprites tiles_;
  engine::backend::UniformPlace plainOpacity_;
  RetainedRef<engine::backend::ProgramState> plainState_;
  engine::Extent2F hexSize_;
  float hillHeight_ = 0.0f;
  float sideAngleSine_ = 0.0f;
  RetainedRef<engine::backend::Program> heightProgram_;
  RetainedRef<engine::backend::Program> plainProgram_;
  RetainedRef<engine::Texture2D> heightTexture_;
  RetainedRef<engine::Texture2D> fogTexture_;
  const art::Frames& frames_;
  std::vector<const art::FrameAnimation*> nearAnimations_;
  std::vector<const art::FrameAnimation*> farAnimations_;
  std::vector<AnimatedRecord> hexRecords_;
  std::vector<AnimatedRecord> borderRecords_;
  bool animated_ = false;
  systems::NonRuleRandom& random_;
};

} // namespace gameui
