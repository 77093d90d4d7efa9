// How each buff a unit can carry is shown on the map (mod.json "buffs"): not at all, as a still
// image or as an animation.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace staticmodel
{

enum class BuffVisualType : int32_t
{
  None = 0,
  Still = 1,
  Animated = 2,
};

// Buff ids as the "buffs" member names give them: 0 "Immobilised", 1 "WeaponDestroyed",
// 2 "CrewStunned", 3 "GoneToGround", 4 "Suppressed", 5 "Alert", 6 "Encamped".
constexpr int32_t kBuffIdCount = 7;
// The name of a buff id; "" out of range.
const char* buffIdName(int32_t buffId);

class BuffVisual
{
public:
  BuffVisual(int32_t buffId, BuffVisualType visual) : buffId_(buffId), visual_(visual) {}

  int32_t buffId() const { return buffId_; }
  BuffVisualType visual() const { return visual_; }

private:
  int32_t buffId_ = 0;
  BuffVisualType visual_ = BuffVisualType::None;
};

using BuffVisualMap = std::unordered_map<int32_t, std::unique_ptr<BuffVisual>>;

// Reads the "buffs" value (null when mod.json has none); a buff without an entry has no visual.
BuffVisualMap readBuffVisuals(const rapidjson::Value* buffs);

} // namespace staticmodel
