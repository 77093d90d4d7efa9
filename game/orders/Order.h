// An order given to a unit: a small immutable value of one of sixteen kinds, held by shared pointer.
// The rules read which kind a unit's current order is.
#pragma once

#include <cstdint>

namespace orders
{

enum class OrderType : int32_t
{
  Move = 0,
  RangedAttack = 1,
  EndTurn = 2,
  Morph = 3,
  Charge = 4,
  Unload = 5,
  Load = 6,
  Face = 7,
  Melee = 8,
  AttackHex = 9,
  Join = 10,
  Unjoin = 11,
  Rally = 12,
  ForceMarchRoll = 13,
  Deployment = 14,
  Resign = 15,
};

class Order
{
public:
  // The order type number.
  virtual int32_t type() const = 0;
  // The unit that receives the order.
  virtual uint32_t entity() const = 0;

protected:
  Order() = default;
  Order(const Order&) = default;
  Order& operator=(const Order&) = default;
  // An order is always made inside its shared pointer, which destroys it by its own type.
  ~Order() = default;
};

} // namespace orders
