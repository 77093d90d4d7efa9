// Order records on the wire: every order kind survives the trip, fields at their default stay out of
// the record, and damaged or unknown records give no order.

#include "game/orders/OrderWire.h"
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
#include "tests/game/utils/JsonTestSupport.h"
#include "tests/support/LogLines.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using orders::Order;
using namespace orders::wire;

// Orders go through writeOrderRecord and back through readOrderRecord, using weapon specs looked
// up by name and a log whose warnings can be read. Records that the writer would not produce are
// assembled by hand with rawRecord and sent through the same decode.
class OrderWireTest : public ::testing::Test
{
protected:
  // The spec belongs to the weapon manager, so the reference is good only as long as the fixture
  // lives.
  const staticmodel::RangedWeaponSpec& musket()
  {
    const auto* spec = weapons.rangedWeaponSpec("musket");
    EXPECT_NE(spec, nullptr);
    return *spec;
  }

  std::shared_ptr<Order> decode(const std::vector<uint8_t>& bytes, bool& ok)
  {
    return orders::readOrderRecord(bytes.data(), bytes.size(), weapons, ok);
  }

  // Lets a test put together a record field by field; build must return the offset of the root
  // table. The bytes are copied out because the builder is destroyed on return.
  template <typename Build> std::vector<uint8_t> rawRecord(Build build)
  {
    flatbuffers::FlatBufferBuilder builder(1024);
    builder.Finish(build(builder));
    return std::vector<uint8_t>(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
  }

  // The order of these members matters, since C++ constructs them as declared: log lines are
  // captured and the files are in place before the weapon manager is built, and the manager is
  // destroyed first.
  testsupport::LogLines log;
  // The weapons come from the sample mod's bundle.
  z2d::utils::testing::SharedFiles files;
  staticmodel::WeaponSpecManager weapons;
};

// Whether a body table of the decoded buffer carries a field (slot n at vtable offset 4 + 2n).
bool bodyHasField(const std::vector<uint8_t>& bytes, int field)
{
  // body() gives an untyped pointer whose real class depends on the body type. Every body is a
  // FlatBuffers table, so the common base is enough to ask for a field. The record must have a
  // body, as null is not checked.
  const auto* body = reinterpret_cast<const flatbuffers::Table*>(GetOrderRecord(bytes.data())->body());
  return body->CheckField(static_cast<flatbuffers::voffset_t>(4 + 2 * field));
}

TEST_F(OrderWireTest, EveryKindDecodesToTheSameOrderAndRecord)
{
  // One order for each type number from 0 to 15. The move and the melee order keep their default
  // cost on purpose: the decoder does not read their cost, so any other value would fail the
  // comparison below.
  const std::vector<std::shared_ptr<Order>> kinds = {
      std::make_shared<orders::MoveOrder>(5, 117),
      std::make_shared<orders::RangedAttackOrder>(4, 9, 12, -3, musket()),
      std::make_shared<orders::EndTurnOrder>(1),
      std::make_shared<orders::MorphOrder>(8),
      std::make_shared<orders::ChargeOrder>(6, 33, 34, 21),
      std::make_shared<orders::UnloadOrder>(14),
      std::make_shared<orders::LoadOrder>(14, 15),
      std::make_shared<orders::FaceOrder>(7, 1.25f),
      std::make_shared<orders::MeleeOrder>(3, 19),
      std::make_shared<orders::AttackHexOrder>(11, 250, musket()),
      std::make_shared<orders::JoinOrder>(40, 41),
      std::make_shared<orders::UnjoinOrder>(42),
      std::make_shared<orders::RallyOrder>(43, 44),
      std::make_shared<orders::ForceMarchRollOrder>(45),
      std::make_shared<orders::DeploymentOrder>(46, 3, 77),
      std::make_shared<orders::ResignOrder>(2),
  };
  for (const auto& original : kinds)
  {
    SCOPED_TRACE(original->describe());
    const std::vector<uint8_t> bytes = orders::writeOrderRecord(*original);
    EXPECT_EQ(static_cast<int>(GetOrderRecord(bytes.data())->body_type()), original->type() + 1);
    // Starts as false, so the decoder has to set it to true itself.
    bool ok = false;
    const auto decoded = decode(bytes, ok);
    ASSERT_TRUE(ok);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->type(), original->type());
    EXPECT_EQ(decoded->entity(), original->entity());
    EXPECT_EQ(decoded->actionPointCost(), original->actionPointCost());
    EXPECT_TRUE(decoded->equals(*original));
    // Every field the record carries comes back: writing the decoded order gives the same bytes.
    EXPECT_EQ(orders::writeOrderRecord(*decoded), bytes);
  }
  EXPECT_TRUE(log.warnings().empty());
}

// All values within an order differ, so two swapped fields would show. The charge is the riskiest
// kind: its constructor takes both hexes before the target, while the record stores the target
// ahead of the hexes.
TEST_F(OrderWireTest, DecodedFieldsLandOnTheirMeanings)
{
  bool ok = false;
  const auto charge = std::dynamic_pointer_cast<orders::ChargeOrder>(
      decode(orders::writeOrderRecord(orders::ChargeOrder(6, 33, 34, 21)), ok));
  ASSERT_NE(charge, nullptr);
  EXPECT_EQ(charge->entity(), 6u);
  EXPECT_EQ(charge->targetEntity(), 21u);
  EXPECT_EQ(charge->destinationHex(), 33);
  EXPECT_EQ(charge->attackHex(), 34);

  const auto fire = std::dynamic_pointer_cast<orders::RangedAttackOrder>(
      decode(orders::writeOrderRecord(orders::RangedAttackOrder(4, 9, 12, -3, musket())), ok));
  ASSERT_NE(fire, nullptr);
  EXPECT_EQ(fire->firingEntity(), 9u);
  EXPECT_EQ(fire->targetEntity(), 12u);
  // The index is stored in a signed byte, so a small negative number keeps its sign.
  EXPECT_EQ(fire->weaponIndex(), -3);
  // Compares addresses: the decoder must return the manager's own spec for that name, not an equal
  // copy.
  EXPECT_EQ(&fire->weaponSpec(), &musket());

  const auto deploy = std::dynamic_pointer_cast<orders::DeploymentOrder>(
      decode(orders::writeOrderRecord(orders::DeploymentOrder(46, 3, 77)), ok));
  ASSERT_NE(deploy, nullptr);
  EXPECT_EQ(deploy->targetHex(), 77);
  // Unlike the cost of a move or a melee attack, a deployment's cost is read back from the record.
  EXPECT_EQ(deploy->actionPointCost(), 3);
}

TEST_F(OrderWireTest, CostsTravelOnlyWhenNotDefaultAndAreNotRead)
{
  // A move's default cost is 1, so it takes up no field; the cost of 2 further down does.
  const auto plain = orders::writeOrderRecord(orders::MoveOrder(5, 117, false, 1));
  EXPECT_FALSE(bodyHasField(plain, 2));
  const auto dear = orders::writeOrderRecord(orders::MoveOrder(5, 117, true, 2));
  EXPECT_TRUE(bodyHasField(dear, 2));
  EXPECT_EQ(GetOrderRecord(dear.data())->body_as_MoveRecord()->cost(), 2);

  bool ok = false;
  const auto move = std::dynamic_pointer_cast<orders::MoveOrder>(decode(dear, ok));
  ASSERT_NE(move, nullptr);
  EXPECT_EQ(move->entity(), 5u);
  EXPECT_EQ(move->destinationHex(), 117);
  // The record says 2, yet the decoded move has the default cost and no force march. Whoever
  // receives it must work out both again before charging points.
  EXPECT_EQ(move->actionPointCost(), 1);
  EXPECT_FALSE(move->isForceMarch());

  // Melee has a default cost of 2: a cost of 4 is written, but decoding still gives 2.
  const auto melee = orders::writeOrderRecord(orders::MeleeOrder(3, 19, 4));
  EXPECT_TRUE(bodyHasField(melee, 2));
  EXPECT_EQ(decode(melee, ok)->actionPointCost(), 2);
  EXPECT_FALSE(bodyHasField(orders::writeOrderRecord(orders::MeleeOrder(3, 19)), 2));
  // The roll never travels.
  EXPECT_FALSE(bodyHasField(orders::writeOrderRecord(orders::ForceMarchRollOrder(45)), 1));
}

TEST_F(OrderWireTest, AbsentFieldsReadAsDefaults)
{
  const auto bytes = rawRecord(
      [](flatbuffers::FlatBufferBuilder& b)
      {
        // Only the unit is added, so the facing has no entry in the table and must come out as 0.
        FaceRecordBuilder face(b);
        face.add_unit(7);
        const auto body = face.Finish();
        return CreateOrderRecord(b, OrderRecordBody_FaceRecord, body.Union());
      });
  bool ok = false;
  const auto face = std::dynamic_pointer_cast<orders::FaceOrder>(decode(bytes, ok));
  ASSERT_NE(face, nullptr);
  EXPECT_TRUE(ok);
  EXPECT_EQ(face->entity(), 7u);
  EXPECT_EQ(face->facing(), 0.0f);
}

// A record that is well formed enough to build but must not become an order, together with the
// warning expected for it.
struct BadRecord
{
  const char* name;
  std::function<flatbuffers::Offset<OrderRecord>(flatbuffers::FlatBufferBuilder&)> build;
  // The decoder's own warning, the last one logged; empty: nothing is logged at all.
  std::string warning;
};

TEST_F(OrderWireTest, RefusedRecordsGiveNoOrder)
{
  const std::vector<BadRecord> cases = {
      {"no kind", [](auto& b) { return CreateOrderRecord(b); }, {"Unhandled order type 0"}},
      {"kind 17, beyond the last",
       [](auto& b)
       {
         const auto body = CreateEndTurnRecord(b, 3);
         return CreateOrderRecord(b, static_cast<OrderRecordBody>(17), body.Union());
       },
       {}},
      {"unknown weapon",
       [](auto& b)
       {
         const auto name = b.CreateString("no-such-gun");
         return CreateOrderRecord(b, OrderRecordBody_RangedAttackRecord,
                                  CreateRangedAttackRecord(b, 4, 4, 12, 0, name).Union());
       },
       {"Missing ranged weapon 'no-such-gun'"}},
      {"weapon name absent",
       [](auto& b) {
         return CreateOrderRecord(b, OrderRecordBody_AttackHexRecord,
                                  CreateAttackHexRecord(b, 4, 90).Union());
       },
       {"Missing ranged weapon ''"}},
      {"body absent",
       [](auto& b) { return CreateOrderRecord(b, OrderRecordBody_MoveRecord); },
       {"Order record of type 1 has no body"}},
  };
  for (const auto& bad : cases)
  {
    SCOPED_TRACE(bad.name);
    // Drops the warnings of the previous row, which would otherwise be taken for this one's.
    log.clear();
    // Starts as true, so a refusal that forgot to report failure would be noticed.
    bool ok = true;
    EXPECT_EQ(decode(rawRecord(bad.build), ok), nullptr);
    EXPECT_FALSE(ok);
    const auto warnings = log.warnings();
    if (bad.warning.empty())
    {
      EXPECT_TRUE(warnings.empty());
    }
    else
    {
      ASSERT_FALSE(warnings.empty());
      EXPECT_EQ(warnings.back(), bad.warning);
    }
  }
}

// Damage has to be caught before any field is read, and without a log line. The one warning check
// at the end covers every cut as well as the null buffer.
TEST_F(OrderWireTest, DamagedBuffersFailVerificationQuietly)
{
  const auto whole = orders::writeOrderRecord(orders::RangedAttackOrder(4, 9, 12, 1, musket()));
  // The record ends with the weapon name's terminator and one byte of padding: every cut that
  // reaches into the data fails.
  ASSERT_GT(whole.size(), 2u);
  // The last cut tried is two bytes short of the whole. Taking off a single byte would remove only
  // the padding and leave the data complete.
  for (size_t length = 0; length + 1 < whole.size(); ++length)
  {
    SCOPED_TRACE(length);
    bool ok = true;
    EXPECT_EQ(orders::readOrderRecord(whole.data(), length, weapons, ok), nullptr);
    EXPECT_FALSE(ok);
  }
  bool ok = true;
  // The length claims 16 bytes, so the null pointer itself has to be noticed and refused.
  EXPECT_EQ(orders::readOrderRecord(nullptr, 16, weapons, ok), nullptr);
  EXPECT_FALSE(ok);
  EXPECT_TRUE(log.warnings().empty());
}

} // namespace
