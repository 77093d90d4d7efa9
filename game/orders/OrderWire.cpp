/*
 * Turns orders into record bytes and back, and compares orders by what a record carries. For
 * writing, the order adds its own body table and a root table is wrapped around it. For reading,
 * the bytes are verified, the kind and body are checked, and an order object is built for the
 * kind; whether the game allows that order is not judged here. A new order kind needs a case in
 * decodeBody and, if it carries more than its unit, one in sameOrderOnWire, whose default answers
 * true.
 */
#include "game/orders/OrderWire.h"

#include "game/core/log/Logger.h"
#include "game/orders/AttackHexOrder.h"
#include "game/orders/BasicOrders.h"
#include "game/orders/ChargeOrder.h"
#include "game/orders/DeploymentOrder.h"
#include "game/orders/ForceMarchRollOrder.h"
#include "game/orders/LeaderOrders.h"
#include "game/orders/MeleeOrder.h"
#include "game/orders/MorphOrder.h"
#include "game/orders/MoveOrder.h"
#include "game/orders/OrderRecord_generated.h"
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/staticmodel/WeaponSpecManager.h"

#include <flatbuffers/flatbuffers.h>

#include <string>
#include <utility>

namespace orders
{

namespace
{

// Only a starting size in bytes: the builder grows its buffer when a record needs more.
constexpr size_t kInitialRecordSize = 1024;

// The weapon a record names, or null after logging why there is none.
const staticmodel::RangedWeaponSpec* namedWeapon(const flatbuffers::String* name,
                                                 staticmodel::WeaponSpecManager& weapons)
{
  // A missing name and an empty one are treated alike: neither is looked up, and both end in the
  // warning with an empty name.
  const std::string text = name != nullptr ? name->str() : std::string();
  const staticmodel::RangedWeaponSpec* spec = text.empty() ? nullptr : weapons.rangedWeaponSpec(text);
  if (spec == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Missing ranged weapon '%s'", text.c_str());
  }
  return spec;
}

// The cast is unchecked, so Record must be the type that body_type() names. The switch in
// decodeBody keeps to this by calling it only under the matching case.
template <typename Record> const Record* bodyOf(const wire::OrderRecord& record)
{
  return static_cast<const Record*>(record.body());
}

// Gives null for a kind without a case and for a weapon that is not found. The cases use the body
// without testing it for null, so orderFromWire has to make that test first.
std::shared_ptr<Order> decodeBody(const wire::OrderRecord& record, staticmodel::WeaponSpecManager& weapons)
{
  using namespace wire;
  switch (record.body_type())
  {
  case OrderRecordBody_MoveRecord:
  {
    // The cost does not travel: the receiving side charges the constructor's cost.
    const auto* body = bodyOf<MoveRecord>(record);
    return std::make_shared<MoveOrder>(body->unit(), body->destination());
  }
  case OrderRecordBody_RangedAttackRecord:
  {
    const auto* body = bodyOf<RangedAttackRecord>(record);
    const auto* weapon = namedWeapon(body->weapon_name(), weapons);
    if (weapon == nullptr)
    {
      return nullptr;
    }
    return std::make_shared<RangedAttackOrder>(body->unit(), body->firing_entity(), body->target(),
                                               body->weapon_index(), *weapon);
  }
  case OrderRecordBody_EndTurnRecord:
    return std::make_shared<EndTurnOrder>(bodyOf<EndTurnRecord>(record)->unit());
  case OrderRecordBody_MorphRecord:
    return std::make_shared<MorphOrder>(bodyOf<MorphRecord>(record)->unit());
  case OrderRecordBody_ChargeRecord:
  {
    const auto* body = bodyOf<ChargeRecord>(record);
    return std::make_shared<ChargeOrder>(body->unit(), body->destination(), body->attacked_hex(),
                                         body->defender());
  }
  case OrderRecordBody_UnloadRecord:
    return std::make_shared<UnloadOrder>(bodyOf<UnloadRecord>(record)->transporter());
  case OrderRecordBody_LoadRecord:
  {
    const auto* body = bodyOf<LoadRecord>(record);
    return std::make_shared<LoadOrder>(body->transporter(), body->cargo());
  }
  case OrderRecordBody_FaceRecord:
  {
    const auto* body = bodyOf<FaceRecord>(record);
    return std::make_shared<FaceOrder>(body->unit(), body->facing());
  }
  case OrderRecordBody_MeleeRecord:
  {
    const auto* body = bodyOf<MeleeRecord>(record);
    return std::make_shared<MeleeOrder>(body->unit(), body->target());
  }
  case OrderRecordBody_AttackHexRecord:
  {
    const auto* body = bodyOf<AttackHexRecord>(record);
    const auto* weapon = namedWeapon(body->weapon_name(), weapons);
    if (weapon == nullptr)
    {
      return nullptr;
    }
    return std::make_shared<AttackHexOrder>(body->unit(), body->target_hex(), *weapon);
  }
  case OrderRecordBody_JoinRecord:
  {
    const auto* body = bodyOf<JoinRecord>(record);
    return std::make_shared<JoinOrder>(body->leader(), body->joined());
  }
  case OrderRecordBody_UnjoinRecord:
    return std::make_shared<UnjoinOrder>(bodyOf<UnjoinRecord>(record)->unit());
  case OrderRecordBody_RallyRecord:
  {
    const auto* body = bodyOf<RallyRecord>(record);
    return std::make_shared<RallyOrder>(body->unit(), body->leader());
  }
  case OrderRecordBody_ForceMarchRollRecord:
    return std::make_shared<ForceMarchRollOrder>(bodyOf<ForceMarchRollRecord>(record)->unit());
  case OrderRecordBody_DeploymentRecord:
  {
    const auto* body = bodyOf<DeploymentRecord>(record);
    // Unlike a move, a deployment takes the cost from the record. It does not decide what an
    // outside order is charged: sameOrderOnWire ignores it, and the dispatcher goes on with the
    // form from its own listing.
    return std::make_shared<DeploymentOrder>(body->unit(), body->cost(), body->hex());
  }
  case OrderRecordBody_ResignRecord:
    return std::make_shared<ResignOrder>(bodyOf<ResignRecord>(record)->unit());
  // A record of kind NONE ends here too, since orderFromWire lets that kind through without a
  // body.
  default:
    logger_log(LOG_LEVEL_WARNING, "Unhandled order type %d", static_cast<int>(record.body_type()));
    return nullptr;
  }
}

// Two orders already known to be of the kind T.
template <typename T> std::pair<const T&, const T&> both(const Order& a, const Order& b)
{
  // Nothing is copied: the pair refers to the caller's orders and must not outlive them. The casts
  // are unchecked and rely on the type having been compared.
  return {static_cast<const T&>(a), static_cast<const T&>(b)};
}

} // namespace

bool sameOrderOnWire(const Order& a, const Order& b)
{
  // This has to come first, because the casts in the cases below hold only when both orders are of
  // the type being switched on.
  if (a.type() != b.type() || a.entity() != b.entity())
  {
    return false;
  }
  // Kinds that carry nothing but their unit (EndTurn, Morph, Unload, Unjoin, ForceMarchRoll, Resign)
  // are settled by the test above.
  switch (a.type())
  {
  case Move:
  {
    const auto [x, y] = both<MoveOrder>(a, b);
    return x.destinationHex() == y.destinationHex();
  }
  case RangedAttack:
  {
    const auto [x, y] = both<RangedAttackOrder>(a, b);
    // Weapons are compared by name, the form in which a record carries them, so two separate spec
    // objects with one name count as equal. The index counts as well: the same shot with weapon
    // index 0 and with index 1 is two different orders.
    return x.firingEntity() == y.firingEntity() && x.targetEntity() == y.targetEntity() &&
           x.weaponIndex() == y.weaponIndex() && x.weaponSpec().name() == y.weaponSpec().name();
  }
  case Charge:
  {
    const auto [x, y] = both<ChargeOrder>(a, b);
    return x.targetEntity() == y.targetEntity() && x.destinationHex() == y.destinationHex() &&
           x.attackHex() == y.attackHex();
  }
  case Load:
  {
    const auto [x, y] = both<LoadOrder>(a, b);
    return x.cargo() == y.cargo();
  }
  case Face:
  {
    const auto [x, y] = both<FaceOrder>(a, b);
    return x.facing() == y.facing();
  }
  case Melee:
  {
    const auto [x, y] = both<MeleeOrder>(a, b);
    return x.targetEntity() == y.targetEntity();
  }
  case AttackHex:
  {
    const auto [x, y] = both<AttackHexOrder>(a, b);
    return x.targetHex() == y.targetHex() && x.weapon().name() == y.weapon().name();
  }
  case Join:
  {
    const auto [x, y] = both<JoinOrder>(a, b);
    return x.joinedUnit() == y.joinedUnit();
  }
  case Rally:
  {
    const auto [x, y] = both<RallyOrder>(a, b);
    return x.leader() == y.leader();
  }
  case Deployment:
  {
    const auto [x, y] = both<DeploymentOrder>(a, b);
    // The cost is left out on purpose: deployments of one unit to the same hex at costs 1 and 2
    // are the same order here.
    return x.targetHex() == y.targetHex();
  }
  default:
    return true;
  }
}

std::vector<uint8_t> writeOrderRecord(const Order& order)
{
  flatbuffers::FlatBufferBuilder builder(kInitialRecordSize);
  uint8_t unionType = 0;
  // The body must be complete before the root table is started, because FlatBuffers tables cannot
  // be built inside one another. The call also sets unionType, the order type plus one: a Charge,
  // type 4, gives 5.
  const uint32_t body = order.writeRecord(builder, unionType);
  const flatbuffers::uoffset_t root = builder.StartTable();
  builder.AddOffset(wire::OrderRecord::VT_BODY, flatbuffers::Offset<void>(body));
  builder.AddElement<uint8_t>(wire::OrderRecord::VT_BODY_TYPE, unionType, 0);
  builder.Finish(flatbuffers::Offset<wire::OrderRecord>(builder.EndTable(root)));
  // The pointer leads into memory the builder owns and frees on return, so the bytes are copied
  // out. The copy starts at this pointer and not at the start of the builder's buffer, because
  // FlatBuffers fills its buffer from the end.
  const uint8_t* bytes = builder.GetBufferPointer();
  return std::vector<uint8_t>(bytes, bytes + builder.GetSize());
}

std::shared_ptr<Order> orderFromWire(const wire::OrderRecord& record, staticmodel::WeaponSpecManager& weapons,
                                     bool& ok)
{
  // Cleared first, so that each early return reports failure even if the caller passed in true.
  ok = false;
  // The verifier accepts a named kind without its body, which no writer produces.
  if (record.body_type() != wire::OrderRecordBody_NONE && record.body() == nullptr)
  {
    logger_log(LOG_LEVEL_WARNING, "Order record of type %d has no body",
               static_cast<int>(record.body_type()));
    return nullptr;
  }
  std::shared_ptr<Order> order = decodeBody(record, weapons);
  ok = order != nullptr;
  return order;
}

std::shared_ptr<Order> readOrderRecord(const uint8_t* bytes, size_t length,
                                       staticmodel::WeaponSpecManager& weapons, bool& ok)
{
  ok = false;
  if (bytes == nullptr || length == 0)
  {
    return nullptr;
  }
  // Verification must come before any field is read: the accessors follow offsets taken from the
  // bytes themselves, and a bad offset would lead outside the buffer.
  flatbuffers::Verifier verifier(bytes, length);
  if (!wire::VerifyOrderRecordBuffer(verifier))
  {
    return nullptr;
  }
  // This is a view into bytes and not a copy, so the buffer has to stay unchanged until decoding
  // is done.
  const wire::OrderRecord* record = wire::GetOrderRecord(bytes);
  // The library's verifier lets unknown kinds through for newer writers; this format has no newer
  // kinds, so they fail like any other unverifiable record.
  if (record->body_type() > wire::OrderRecordBody_MAX)
  {
    return nullptr;
  }
  return orderFromWire(*record, weapons, ok);
}

} // namespace orders
