// A small battle for the computer player's tests: the order tests' battle (map, turn entity, sides,
// units with behaviour trees, dispatcher and player manager) over a mod whose woods give cover and
// whose walls and palisades stand on hex sides; the player manager builds what makeComputerPlayer
// builds.
#pragma once

#include "tests/game/orders/OrdersRig.h"

#include <string>

namespace aitest
{

// Woods give partial soft and full hard cover; secondary terrain 1 is LightWoods.
inline std::string aiModChange(bool actionPoints)
{
  return R"({"set": {
    "hexterrains": [{"tilename": "open"}, {"tilename": "beach"}, {"tilename": "water"},
                    {"tilename": "cliff", "blocksLineOfSight": true}, {"tilename": "blocked"}],
    "interpenetrationtypes": {
      "foot": {"moving": [], "movingNoStop": ["foot"]},
      "wall": {"moving": [], "movingNoStop": []}},
    "secondaryhexterrains": {
      "LightWoods": {"ends-movement": "None", "soft-cover": "Partial", "hard-cover": "Full"}},
    "hexsideterrains": {
      "DefensiveWall": {"drawmode": "EdgeJoiningDirected", "interpenetrationtype": "wall"},
      "Palisade": {"drawmode": "EdgeJoiningDirected", "interpenetrationtype": "wall"}},
    "hillheight": 10, "actionPoints": )" +
         std::string(actionPoints ? "true" : "false") + "}}";
}
inline constexpr int32_t WOODS = 1;

// The order tests' battle over the mod above, whose player manager builds no computer player until a
// test says how (makeComputerPlayer).
class AIRig : public orderstest::OrdersRig
{
public:
  explicit AIRig(bool actionPoints = true) : OrdersRig(ModChange{aiModChange(actionPoints)})
  {
    makeComputerPlayer = nullptr;
  }
};

// The computer's side and its enemy in the rig's battles.
inline constexpr uint32_t SIDE = 1;
inline constexpr uint32_t ENEMY = 2;

} // namespace aitest
