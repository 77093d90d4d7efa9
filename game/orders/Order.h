#pragma once
// One order given to a unit: a small immutable value held by shared pointer, created inside that
// pointer, which destroys it by its own type. The order type numbers and names are fixed: tree
// files, logs and order records use them.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace flatbuffers
{
class FlatBufferBuilder;
}

namespace state
{
class EntityManager;
}

namespace logic
{
class CombatInfo;
}

namespace orders
{

enum OrderType : int32_t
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
  COUNT = 16
};

inline constexpr std::array<std::string_view, COUNT + 1> kOrderTypeNames = {
    "Move",  "RangedAttack",   "EndTurn",    "Morph",     "Charge", "Unload",
    "Load",  "Face",           "Melee",      "AttackHex", "Join",   "Unjoin",
    "Rally", "ForceMarchRoll", "Deployment", "Resign",    "COUNT"};

// The type's name for 0-16 ("COUNT" for 16); "[Unknown OrderType]" for any other number.
inline std::string_view orderTypeName(int32_t type)
{
  return type >= 0 && type <= COUNT ? kOrderTypeNames[static_cast<size_t>(type)] : "[Unknown OrderType]";
}

// The number of the type of that name, 0 to 16 ("COUNT"); a name that matches none gives Move.
inline int32_t orderTypeFromName(std::string_view name)
{
  for (size_t i = 0; i < kOrderTypeNames.size(); ++i)
  {
    if (kOrderTypeNames[i] == name)
    {
      return static_cast<int32_t>(i);
    }
  }
  return Move;
}

// Whether an attack's target is still there and not destroyed.
bool targetStillStands(const state::EntityManager& store, uint32_t target);

class Order
{
public:
  // The order's type number.
  virtual int32_t type() const = 0;
  // The unit that receives the order.
  virtual uint32_t entity() const = 0;
  // True when, after this order, the unit has nothing left to do this turn.
  virtual bool finishesUnit(const state::EntityManager& store) const = 0;
  // The order's text for logs and the interface.
  virtual std::string describe() const = 0;
  // Whether the order can still be carried out as given: its unit is still there, and an attack's
  // target too. The battle screen keeps a unit selected after a valid order only.
  virtual bool isValid(const state::EntityManager& store, logic::CombatInfo& combatInfo) const;
  virtual bool equals(const Order& other) const = 0;
  // The action points the dispatcher charges to the ordering side.
  virtual int32_t actionPointCost() const = 0;
  virtual std::shared_ptr<Order> clone() const = 0;
  // Adds the order's body table to an order record being built and sets the record's union type
  // (the order type plus one); returns the table's offset.
  virtual uint32_t writeRecord(flatbuffers::FlatBufferBuilder& builder, uint8_t& unionType) const = 0;

protected:
  Order() = default;
  Order(const Order&) = default;
  Order& operator=(const Order&) = default;
  // Orders live in shared pointers made with their own type; never deleted through this base.
  ~Order() = default;
};

} // namespace orders
