#pragma once
// The byte form of an order as it travels between the players of a network game: an order record
// (the schema in OrderRecord.fbs) built from an order, and an order decoded from a verified record.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace staticmodel
{
class WeaponSpecManager;
}

namespace orders
{

class Order;

namespace wire
{
struct OrderRecord;
}

// The order's record, exactly the finished buffer (no identifier, no size prefix).
std::vector<uint8_t> writeOrderRecord(const Order& order);

// The order a record holds, or null. ok is true only when an order was made. A buffer that fails
// verification gives no order and no message; an unknown kind, a missing body or a weapon the mod
// does not define is logged.
std::shared_ptr<Order> readOrderRecord(const uint8_t* bytes, size_t length,
                                       staticmodel::WeaponSpecManager& weapons, bool& ok);

// The order of a record that has passed verification, or null with ok false.
std::shared_ptr<Order> orderFromWire(const wire::OrderRecord& record, staticmodel::WeaponSpecManager& weapons,
                                     bool& ok);

// Whether two orders of the same kind name the same act by every value a record carries but the
// action-point costs, which a receiver takes from its own listing and never from the wire.
bool sameOrderOnWire(const Order& a, const Order& b);

} // namespace orders
