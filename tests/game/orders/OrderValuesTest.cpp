// The value side of every order kind: type, unit, text, cost, equality, copies and the body table
// each writes into an order record.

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
#include "game/orders/RangedAttackOrder.h"
#include "game/orders/TransportOrders.h"
#include "game/staticmodel/RangedWeaponSpec.h"

#include <flatbuffers/flatbuffers.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace
{

using orders::Order;

// Builds a weapon spec from a few words of JSON, so the order tests need no mod files. An empty
// displayName leaves the key out altogether, and order texts then show the plain name. The display
// name is pasted into the JSON as it is, so a quote or backslash in it would break the parse.
std::unique_ptr<staticmodel::RangedWeaponSpec> weapon(const std::string& name, const std::string& displayName)
{
  logger_initConsoleLogger(stderr);
  rapidjson::Document document;
  // A spawning weapon needs no attack table, which these tests do not look at.
  const std::string text = displayName.empty()
                               ? R"({"spawning": true})"
                               : R"({"spawning": true, "displayname": ")" + displayName + R"("})";
  document.Parse(text.c_str());
  return std::make_unique<staticmodel::RangedWeaponSpec>(document, name, true);
}

// Built on the first call and kept until the program ends. Orders hand their weapon out by
// reference, so the spec has to outlive each order made from it.
const staticmodel::RangedWeaponSpec& cannon()
{
  static const auto spec = weapon("cannon", "Big Cannon");
  return *spec;
}

// The counterpart without a display name: texts show 'musket' where the other weapon shows 'Big
// Cannon'.
const staticmodel::RangedWeaponSpec& musket()
{
  static const auto spec = weapon("musket", "");
  return *spec;
}

// A field value as the record's table holds it.
using FieldValue = std::variant<uint32_t, int32_t, float, uint8_t, int8_t, std::string>;

// Reads an order's body without its generated record class, by field number alone. This lets one
// test loop check every kind of order, and lets it tell a field that was left out from one that
// was written with its default value.
struct WrittenRecord
{
  uint8_t unionType = 0;
  std::vector<uint8_t> bytes;

  // The table is a view into bytes, so it is valid only while this record lives and bytes is left
  // unchanged.
  const flatbuffers::Table& table() const { return *flatbuffers::GetRoot<flatbuffers::Table>(bytes.data()); }
  // A FlatBuffers vtable opens with two 16-bit sizes, so field n has its entry at offset 4 + 2n:
  // field 0 at 4, field 4 at 12.
  bool has(int field) const { return table().CheckField(static_cast<flatbuffers::voffset_t>(4 + 2 * field)); }
  // The buffer does not record field types, so the alternative held by like decides how the bytes
  // are read. The result holds the same alternative, which matters because comparing two variants
  // compares the alternative as well as the value.
  FieldValue read(int field, const FieldValue& like) const
  {
    const auto slot = static_cast<flatbuffers::voffset_t>(4 + 2 * field);
    return std::visit(
        [&](const auto& sample) -> FieldValue
        {
          using T = std::decay_t<decltype(sample)>;
          if constexpr (std::is_same_v<T, std::string>)
          {
            const auto* text = table().GetPointer<const flatbuffers::String*>(slot);
            return text == nullptr ? std::string("<absent>") : text->str();
          }
          else
          {
            // An absent number reads as zero here, so a caller that cares whether it was written
            // has to ask has() first.
            return table().GetField<T>(slot, T{});
          }
        },
        like);
  }
};

// Finishes the buffer with the body itself as root, without the surrounding order record, which is
// why table() can take the root directly. The union type is not part of these bytes; writeRecord
// reports it through its reference argument. The bytes are copied because the builder's buffer
// goes away on return.
WrittenRecord write(const Order& order)
{
  flatbuffers::FlatBufferBuilder builder(1024);
  WrittenRecord record;
  const uint32_t body = order.writeRecord(builder, record.unionType);
  builder.Finish(flatbuffers::Offset<void>(body));
  record.bytes.assign(builder.GetBufferPointer(), builder.GetBufferPointer() + builder.GetSize());
  return record;
}

struct KindCase
{
  // Becomes the suffix of the gtest name, so it must be unique among the rows and hold only
  // letters, digits and underscores.
  std::string name;
  // A factory and not a finished order: each test gets its own object, and the weapon specs are
  // built when a test runs, not while gtest is still collecting the rows.
  std::function<std::shared_ptr<Order>()> make;
  int32_t type;
  uint32_t unit;
  int32_t cost;
  std::string text;
  // Fields the record must carry, by field number; every other field up to 4 must be absent.
  std::map<int, FieldValue> fields;
};

// Rows follow the type numbers, with extra rows for edge cases. The advance to hex 0 writes no
// destination, as 0 is the default, but does write its cost of 0, since a move's default is 1.
// Weapon index 257 and deployment cost 259 are stored in eight bits, giving 257 - 256 = 1 and 259
// - 256 = 3, while the order itself keeps the full number. Resigning for unit 0 leaves the body
// without a single field.
std::vector<KindCase> kindCases()
{
  return {
      {"Move",
       [] { return std::make_shared<orders::MoveOrder>(12, 34); },
       0,
       12,
       1,
       "Move 12 to 34",
       {{0, uint32_t{12}}, {1, int32_t{34}}}},
      {"MoveForceMarch",
       [] { return std::make_shared<orders::MoveOrder>(12, 34, true, 2); },
       0,
       12,
       2,
       "Move 12 to 34",
       {{0, uint32_t{12}}, {1, int32_t{34}}, {2, uint8_t{2}}}},
      {"AdvanceAfterCombat",
       [] { return std::make_shared<orders::MoveOrder>(12, 0, false, 0); },
       0,
       12,
       0,
       "Move 12 to 0",
       {{0, uint32_t{12}}, {2, uint8_t{0}}}},
      {"RangedAttack",
       [] { return std::make_shared<orders::RangedAttackOrder>(5, 5, 9, 1, cannon()); },
       1,
       5,
       1,
       "Attack 9 with 5, using ranged weapon 1 'Big Cannon'",
       {{0, uint32_t{5}}, {1, uint32_t{5}}, {2, uint32_t{9}}, {3, int8_t{1}}, {4, std::string("cannon")}}},
      {"RangedAttackInner",
       [] { return std::make_shared<orders::RangedAttackOrder>(5, 6, 9, 257, musket()); },
       1,
       5,
       1,
       "Attack 9 with 5 (inner 6), using ranged weapon 257 'musket'",
       {{0, uint32_t{5}}, {1, uint32_t{6}}, {2, uint32_t{9}}, {3, int8_t{1}}, {4, std::string("musket")}}},
      {"EndTurn",
       [] { return std::make_shared<orders::EndTurnOrder>(3); },
       2,
       3,
       0,
       "End the turn",
       {{0, uint32_t{3}}}},
      {"Morph",
       [] { return std::make_shared<orders::MorphOrder>(17); },
       3,
       17,
       0,
       "Morph 17",
       {{0, uint32_t{17}}}},
      {"Charge",
       [] { return std::make_shared<orders::ChargeOrder>(4, 20, 21, 8); },
       4,
       4,
       1,
       "Charge 4 to hex 20, attack enemy in hex 21",
       {{0, uint32_t{4}}, {1, uint32_t{8}}, {2, int32_t{20}}, {3, int32_t{21}}}},
      {"Unload",
       [] { return std::make_shared<orders::UnloadOrder>(40); },
       5,
       40,
       0,
       "Unload 40",
       {{0, uint32_t{40}}}},
      {"Load",
       [] { return std::make_shared<orders::LoadOrder>(40, 41); },
       6,
       40,
       0,
       "Load 40",
       {{0, uint32_t{40}}, {1, uint32_t{41}}}},
      {"Face",
       [] { return std::make_shared<orders::FaceOrder>(7, 1.5f); },
       7,
       7,
       0,
       "Change facing of 7 to 1.5",
       {{0, uint32_t{7}}, {1, 1.5f}}},
      {"Melee",
       [] { return std::make_shared<orders::MeleeOrder>(2, 3); },
       8,
       2,
       2,
       "Melee attack 3 with 2",
       {{0, uint32_t{2}}, {1, uint32_t{3}}}},
      {"MeleeCost3",
       [] { return std::make_shared<orders::MeleeOrder>(2, 3, 3); },
       8,
       2,
       3,
       "Melee attack 3 with 2",
       {{0, uint32_t{2}}, {1, uint32_t{3}}, {2, uint8_t{3}}}},
      {"AttackHex",
       [] { return std::make_shared<orders::AttackHexOrder>(6, -1, cannon()); },
       9,
       6,
       2,
       "Attack hex -1 with 6, using ranged weapon 'Big Cannon'",
       {{0, uint32_t{6}}, {1, int32_t{-1}}, {2, std::string("cannon")}}},
      {"Join",
       [] { return std::make_shared<orders::JoinOrder>(5, 9); },
       10,
       5,
       0,
       "Join 9 with 5",
       {{0, uint32_t{5}}, {1, uint32_t{9}}}},
      {"Unjoin",
       [] { return std::make_shared<orders::UnjoinOrder>(42); },
       11,
       42,
       0,
       "Unjoin 42",
       {{0, uint32_t{42}}}},
      {"Rally",
       [] { return std::make_shared<orders::RallyOrder>(9, 5); },
       12,
       9,
       1,
       "Leader entity 5 rallies 9",
       {{0, uint32_t{9}}, {1, uint32_t{5}}}},
      {"ForceMarchRoll",
       []
       {
         // The roll is set so that the missing field 1 in this row proves something: a roll that
         // had been made still stays out of the record.
         auto roll = std::make_shared<orders::ForceMarchRollOrder>(11);
         roll->setRoll(3);
         return roll;
       },
       13,
       11,
       1,
       "Entity 11 performs roll for force march",
       {{0, uint32_t{11}}}},
      {"Deployment",
       [] { return std::make_shared<orders::DeploymentOrder>(8, 3, 15); },
       14,
       8,
       3,
       "Entity 8 deployed to hex 15",
       {{0, uint32_t{8}}, {1, int32_t{15}}, {2, uint8_t{3}}}},
      {"DeploymentCostCut",
       [] { return std::make_shared<orders::DeploymentOrder>(8, 259, 15); },
       14,
       8,
       259,
       "Entity 8 deployed to hex 15",
       {{0, uint32_t{8}}, {1, int32_t{15}}, {2, uint8_t{3}}}},
      {"Resign", [] { return std::make_shared<orders::ResignOrder>(0); }, 15, 0, 0, "Resign", {}},
  };
}

// Each TEST_P below runs once for every row of kindCases(), so a new kind of order is covered by
// adding a row.
class OrderKinds : public ::testing::TestWithParam<KindCase>
{
};

TEST_P(OrderKinds, TypeUnitTextAndCost)
{
  const KindCase& c = GetParam();
  const auto order = c.make();
  EXPECT_EQ(order->type(), c.type);
  EXPECT_EQ(order->entity(), c.unit);
  EXPECT_EQ(order->describe(), c.text);
  EXPECT_EQ(order->actionPointCost(), c.cost);
}

TEST_P(OrderKinds, RecordCarriesEachFieldOnlyWhenNotDefault)
{
  const KindCase& c = GetParam();
  const auto order = c.make();
  const WrittenRecord record = write(*order);
  // FlatBuffers reserves union value 0 for "none", so the kinds are shifted by one: Move has type
  // 0 and writes 1, Resign has type 15 and writes 16.
  EXPECT_EQ(record.unionType, c.type + 1);
  // Field 4, the weapon name of a ranged attack, is the highest one any row expects.
  for (int field = 0; field <= 4; ++field)
  {
    const auto expected = c.fields.find(field);
    if (expected == c.fields.end())
    {
      EXPECT_FALSE(record.has(field)) << "field " << field;
      continue;
    }
    // Presence needs a check of its own. The advance after combat expects a cost of 0, and an
    // absent field would also read as 0.
    ASSERT_TRUE(record.has(field)) << "field " << field;
    EXPECT_EQ(record.read(field, expected->second), expected->second) << "field " << field;
  }
}

// Equality alone is too weak a test of a copy, because some kinds ignore their cost when compared.
// Cost, text and written bytes are therefore checked one by one.
TEST_P(OrderKinds, CloneIsANewEqualOrderWithTheSameRecord)
{
  const auto order = GetParam().make();
  const auto copy = order->clone();
  ASSERT_NE(copy.get(), order.get());
  EXPECT_TRUE(copy->equals(*order));
  EXPECT_TRUE(order->equals(*copy));
  EXPECT_EQ(copy->actionPointCost(), order->actionPointCost());
  EXPECT_EQ(copy->describe(), order->describe());
  EXPECT_EQ(write(*copy).bytes, write(*order).bytes);
}

INSTANTIATE_TEST_SUITE_P(AllKinds, OrderKinds, ::testing::ValuesIn(kindCases()),
                         [](const auto& info) { return info.param.name; });

// Spells out which fields equals() looks at, as this differs by kind. Moves and deployments ignore
// the cost, but melee orders do not. Ending the turn and resigning ignore the unit, loading
// ignores the cargo, and a ranged attack ignores the firing entity and weapon index but not the
// weapon. Orders of different kinds are unequal even when their unit is the same. Changing
// equals() for a kind means changing its rows here.
TEST(OrderEquality, ComparesExactlyTheFieldsEachKindNames)
{
  struct Pair
  {
    const char* what;
    std::shared_ptr<Order> a;
    std::shared_ptr<Order> b;
    bool equal;
  };
  // Another spec object of the same name.
  const auto renamedCannonSpec = weapon("cannon", "Other Name");
  // The orders in pairs refer to this spec. Its owner is declared before them and so is destroyed
  // after them.
  const staticmodel::RangedWeaponSpec& renamedCannon = *renamedCannonSpec;
  const std::vector<Pair> pairs = {
      {"face, other angle", std::make_shared<orders::FaceOrder>(7, 1.0f),
       std::make_shared<orders::FaceOrder>(7, 2.0f), false},
      {"face, other unit", std::make_shared<orders::FaceOrder>(7, 1.0f),
       std::make_shared<orders::FaceOrder>(8, 1.0f), false},
      {"end turn, other units", std::make_shared<orders::EndTurnOrder>(1),
       std::make_shared<orders::EndTurnOrder>(2), true},
      {"resign, other units", std::make_shared<orders::ResignOrder>(1),
       std::make_shared<orders::ResignOrder>(2), true},
      {"end turn vs resign", std::make_shared<orders::EndTurnOrder>(1),
       std::make_shared<orders::ResignOrder>(1), false},
      {"move, other cost and force march", std::make_shared<orders::MoveOrder>(1, 5),
       std::make_shared<orders::MoveOrder>(1, 5, true, 2), true},
      {"move, other destination", std::make_shared<orders::MoveOrder>(1, 5),
       std::make_shared<orders::MoveOrder>(1, 6), false},
      {"melee, other cost", std::make_shared<orders::MeleeOrder>(1, 2),
       std::make_shared<orders::MeleeOrder>(1, 2, 3), false},
      {"ranged, other firing entity and index",
       std::make_shared<orders::RangedAttackOrder>(1, 1, 2, 0, cannon()),
       std::make_shared<orders::RangedAttackOrder>(1, 3, 2, 4, cannon()), true},
      {"ranged, other weapon", std::make_shared<orders::RangedAttackOrder>(1, 1, 2, 0, cannon()),
       std::make_shared<orders::RangedAttackOrder>(1, 1, 2, 0, musket()), false},
      {"attack hex, same weapon name", std::make_shared<orders::AttackHexOrder>(1, 4, cannon()),
       std::make_shared<orders::AttackHexOrder>(1, 4, renamedCannon), true},
      {"charge, other attacked hex", std::make_shared<orders::ChargeOrder>(1, 2, 3, 4),
       std::make_shared<orders::ChargeOrder>(1, 2, 5, 4), false},
      {"load, other cargo", std::make_shared<orders::LoadOrder>(1, 2),
       std::make_shared<orders::LoadOrder>(1, 3), true},
      {"load vs unload", std::make_shared<orders::LoadOrder>(1, 2), std::make_shared<orders::UnloadOrder>(1),
       false},
      {"deployment, other cost", std::make_shared<orders::DeploymentOrder>(1, 0, 9),
       std::make_shared<orders::DeploymentOrder>(1, 2, 9), true},
      {"deployment, other hex", std::make_shared<orders::DeploymentOrder>(1, 0, 9),
       std::make_shared<orders::DeploymentOrder>(1, 0, 8), false},
      {"join, other unit", std::make_shared<orders::JoinOrder>(1, 2),
       std::make_shared<orders::JoinOrder>(1, 3), false},
      {"rally, swapped", std::make_shared<orders::RallyOrder>(1, 2),
       std::make_shared<orders::RallyOrder>(2, 1), false},
      {"morph vs unjoin", std::make_shared<orders::MorphOrder>(1), std::make_shared<orders::UnjoinOrder>(1),
       false},
  };
  // Each pair is compared in one direction only, a against b; the clone test is the one that
  // checks both.
  for (const Pair& pair : pairs)
  {
    EXPECT_EQ(pair.a->equals(*pair.b), pair.equal) << pair.what;
  }
}

// A roll belongs to the one order object it was set on. It reads -1 until set, and a clone starts
// at -1 again, so code that copies an order has to carry the roll over by itself.
TEST(ForceMarchRollOrder, TheRollIsNeitherCopiedNorWritten)
{
  orders::ForceMarchRollOrder order(11);
  EXPECT_EQ(order.roll(), -1);
  order.setRoll(3);
  EXPECT_EQ(order.roll(), 3);
  const auto copy = std::static_pointer_cast<orders::ForceMarchRollOrder>(order.clone());
  EXPECT_EQ(copy->roll(), -1);
  // One order holds a roll of 3 and the other none, yet their records are the same byte for byte.
  EXPECT_EQ(write(order).bytes, write(*copy).bytes);
  EXPECT_FALSE(write(order).has(1));
}

// equals() disregards a move's cost and force march, so a clone that lost them would still compare
// equal. Here they are read directly.
TEST(MoveOrder, CloneKeepsForceMarchAndCost)
{
  const orders::MoveOrder order(3, 9, true, 2);
  const auto copy = std::static_pointer_cast<orders::MoveOrder>(order.clone());
  EXPECT_TRUE(copy->isForceMarch());
  EXPECT_EQ(copy->actionPointCost(), 2);
  EXPECT_EQ(copy->destinationHex(), 9);
}

// The last order type is 15, so 16 names the count itself. Numbers beyond it and negative ones get
// a fixed text and are not used to look up a name.
TEST(OrderTypeNames, NamesFollowTheTypeNumbers)
{
  EXPECT_EQ(orders::orderTypeName(0), "Move");
  EXPECT_EQ(orders::orderTypeName(13), "ForceMarchRoll");
  EXPECT_EQ(orders::orderTypeName(16), "COUNT");
  EXPECT_EQ(orders::orderTypeName(17), "[Unknown OrderType]");
  EXPECT_EQ(orders::orderTypeName(-1), "[Unknown OrderType]");
}

} // namespace
