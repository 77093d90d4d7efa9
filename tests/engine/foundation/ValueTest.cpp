/*
 * Checks the variant type Value, which holds nothing, a scalar, a string, a list or one of two
 * maps. One table covers the conversions from each kind to each scalar result and to text. The
 * other tests cover ownership: copies are deep, moves leave the source None, and assignment must
 * work even when the source is the target itself or lies inside it. Several tests compare
 * container addresses, since those show whether an object was reused or newly made.
 */
#include "engine/foundation/Value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace
{

using engine::Value;
using engine::ValueIntMap;
using engine::ValueList;
using engine::ValueStringMap;

// One value with the result expected from each of its seven conversions. The rows are filled by
// position, so the order of the fields must match the table.
struct ConversionRow
{
  const char* what;
  Value value;
  // Numbers outside the byte range keep their low eight bits after conversion to an integer: 300 -
  // 256 = 44, and -2.9 becomes -2 and then 254. For 1e10 the integer first saturates at
  // 2147483647, whose low byte is 255.
  unsigned char byteResult;
  // Floating values lose their fraction towards zero and saturate at the ends of the range,
  // whereas the largest unsigned value wraps to -1.
  std::int32_t intResult;
  // Negative integers and the text "-1" wrap to 4294967295, but negative floats and doubles give
  // 0.
  std::uint32_t unsignedResult;
  // A float cannot hold 4294967295 exactly, so the largest unsigned value is expected as
  // 4294967296.
  float floatResult;
  // Text keeps seven decimals, cut and not rounded, so the longer pi text reads as 3.1415926.
  double doubleResult;
  // Text is false only when it is exactly "0" or "false" in these rows; "False", "no" and even
  // empty text are true. Containers are false even when they hold elements.
  bool boolResult;
  // A byte becomes a one-character string, so 65 gives "A" and 0 gives a string of length one
  // holding a zero byte. Floats print seven decimals and doubles sixteen.
  std::string stringResult;
};

TEST(ValueTest, EveryKindConvertsToEveryResult)
{
  const std::vector<ConversionRow> rows = {
      {"none", Value(), 0, 0, 0, 0.0f, 0.0, false, ""},
      {"byte 65", Value(static_cast<unsigned char>(65)), 65, 65, 65, 65.0f, 65.0, true, "A"},
      {"byte 0", Value(static_cast<unsigned char>(0)), 0, 0, 0, 0.0f, 0.0, false, std::string(1, '\0')},
      {"int 300", Value(300), 44, 300, 300, 300.0f, 300.0, true, "300"},
      {"int -1", Value(-1), 255, -1, 4294967295u, -1.0f, -1.0, true, "-1"},
      {"int 0", Value(0), 0, 0, 0, 0.0f, 0.0, false, "0"},
      {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967296.0f, 4294967295.0, true,
       "4294967295"},
      {"float 2.9", Value(2.9f), 2, 2, 2, 2.9f, static_cast<double>(2.9f), true, "2.9000001"},
      {"float -2.9", Value(-2.9f), 254, -2, 0, -2.9f, static_cast<double>(-2.9f), true, "-2.9000001"},
      {"float -1.5", Value(-1.5f), 255, -1, 0, -1.5f, -1.5, true, "-1.5000000"},
      {"float 0.1", Value(0.1f), 0, 0, 0, 0.1f, static_cast<double>(0.1f), true, "0.1000000"},
      {"double 0.5", Value(0.5), 0, 0, 0, 0.5f, 0.5, true, "0.5000000000000000"},
      {"double 1e10 saturates", Value(1e10), 255, 2147483647, 4294967295u, 1e10f, 1e10, true,
       "10000000000.0000000000000000"},
      {"double -1e10 saturates", Value(-1e10), 0, -2147483647 - 1, 0, -1e10f, -1e10, true,
       "-10000000000.0000000000000000"},
      {"bool true", Value(true), 1, 1, 1, 1.0f, 1.0, true, "true"},
      {"bool false", Value(false), 0, 0, 0, 0.0f, 0.0, false, "false"},
      {"text pi", Value("3.14159265358979"), 3, 3, 3, static_cast<float>(3.1415926), 3.1415926, true,
       "3.14159265358979"},
      {"text 300", Value("300"), 44, 300, 300, 300.0f, 300.0, true, "300"},
      {"text -1", Value("-1"), 255, -1, 4294967295u, -1.0f, -1.0, true, "-1"},
      {"text False", Value("False"), 0, 0, 0, 0.0f, 0.0, true, "False"},
      {"text no", Value("no"), 0, 0, 0, 0.0f, 0.0, true, "no"},
      {"empty text", Value(""), 0, 0, 0, 0.0f, 0.0, true, ""},
      {"text 0", Value("0"), 0, 0, 0, 0.0f, 0.0, false, "0"},
      {"text false", Value("false"), 0, 0, 0, 0.0f, 0.0, false, "false"},
      {"list", Value(ValueList{Value(1), Value(2)}), 0, 0, 0, 0.0f, 0.0, false, ""},
      {"string map", Value(ValueStringMap{{"a", Value(1)}}), 0, 0, 0, 0.0f, 0.0, false, ""},
      {"int map", Value(ValueIntMap{{1, Value(1)}}), 0, 0, 0, 0.0f, 0.0, false, ""},
  };
  for (const ConversionRow& row : rows)
  {
    EXPECT_EQ(row.value.byteValue(), row.byteResult) << row.what;
    EXPECT_EQ(row.value.intValue(), row.intResult) << row.what;
    EXPECT_EQ(row.value.unsignedValue(), row.unsignedResult) << row.what;
    EXPECT_EQ(row.value.floatValue(), row.floatResult) << row.what;
    EXPECT_EQ(row.value.doubleValue(), row.doubleResult) << row.what;
    EXPECT_EQ(row.value.boolValue(), row.boolResult) << row.what;
    EXPECT_EQ(row.value.stringValue(), row.stringResult) << row.what;
  }
}

TEST(ValueTest, NanIsTrueAndConvertsToZeroIntegers)
{
  // NaN differs from zero and so counts as true. Casting it to an integer is undefined in C++, so
  // the conversion has to handle it before any cast.
  const Value nan(std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(nan.boolValue());
  EXPECT_EQ(nan.intValue(), 0);
  EXPECT_EQ(nan.unsignedValue(), 0u);
  // NaN compares unequal even to itself, so an equality check could not be used here.
  EXPECT_TRUE(std::isnan(nan.doubleValue()));
}

TEST(ValueTest, ConstructorsSetTheKindTag)
{
  EXPECT_EQ(Value().readKind(), Value::Kind::None);
  EXPECT_EQ(Value(static_cast<unsigned char>(1)).readKind(), Value::Kind::Byte);
  EXPECT_EQ(Value(1).readKind(), Value::Kind::Int);
  EXPECT_EQ(Value(1u).readKind(), Value::Kind::Unsigned);
  EXPECT_EQ(Value(1.0f).readKind(), Value::Kind::Float);
  EXPECT_EQ(Value(1.0).readKind(), Value::Kind::Double);
  EXPECT_EQ(Value(true).readKind(), Value::Kind::Bool);
  // A string literal must not end up as Bool, although C++ converts pointers to bool implicitly.
  EXPECT_EQ(Value("x").readKind(), Value::Kind::String);
  EXPECT_EQ(Value(std::string("x")).readKind(), Value::Kind::String);
  EXPECT_EQ(Value(ValueList()).readKind(), Value::Kind::List);
  EXPECT_EQ(Value(ValueStringMap()).readKind(), Value::Kind::StringMap);
  EXPECT_EQ(Value(ValueIntMap()).readKind(), Value::Kind::IntMap);
  EXPECT_TRUE(Value::sharedNone.isNone());

  // A null C string gives an empty String, which is a different kind from None.
  const char* nothing = nullptr;
  const Value fromNull(nothing);
  EXPECT_EQ(fromNull.readKind(), Value::Kind::String);
  EXPECT_EQ(fromNull.stringValue(), "");
}

TEST(ValueTest, DescribeDumpsTheTreeWithOneTabPerLevel)
{
  // The dump of a scalar is its text between two line breaks, so None, whose text is empty, leaves
  // just the breaks.
  EXPECT_EQ(Value(5).describe(), "\n5\n");
  EXPECT_EQ(Value().describe(), "\n\n");
  EXPECT_EQ(Value(ValueList{Value("a"), Value(true)}).describe(), "\n[\n\t0: a\n\t1: true\n]\n");
  // A nested container starts on its own line below its key, one tab deeper, and the space after
  // the colon stays at the end of the key's line. The map has a single entry because an unordered
  // map promises no order.
  EXPECT_EQ(Value(ValueStringMap{{"k", Value(ValueList{Value("x"), Value(2)})}}).describe(),
            "\n{\n\tk: \n\t[\n\t\t0: x\n\t\t1: 2\n\t]\n}\n");
  EXPECT_EQ(Value(ValueIntMap{{-3, Value(1.5f)}}).describe(), "\n{\n\t-3: 1.5000000\n}\n");
  EXPECT_EQ(
      Value(ValueList{Value(ValueList{}), Value(ValueStringMap{{"m", Value(ValueIntMap{})}})}).describe(),
      "\n[\n\t0: \n\t[\n\t]\n\t1: \n\t{\n\t\tm: \n\t\t{\n\t\t}\n\t}\n]\n");
}

TEST(ValueTest, CopyIsDeep)
{
  Value original(ValueStringMap{{"list", Value(ValueList{Value("a"), Value(1)})}, {"text", Value("t")}});
  Value copy(original);
  // The changes reach an element inside a nested list, the length of that list and a direct map
  // entry, so a copy sharing storage at any of these depths would alter the original.
  copy.stringMapRef()["list"].listRef()[0] = Value("changed");
  copy.stringMapRef()["list"].listRef().push_back(Value(3));
  copy.stringMapRef()["text"] = Value("other");

  const ValueList& originalList = original.stringMapRef().at("list").listRef();
  ASSERT_EQ(originalList.size(), 2u);
  EXPECT_EQ(originalList[0].stringValue(), "a");
  EXPECT_EQ(original.stringMapRef().at("text").stringValue(), "t");
  // Different addresses show that the nested list has its own storage, beyond merely holding other
  // contents.
  EXPECT_NE(&copy.stringMapRef().at("list").listRef(), &originalList);

  Value assigned;
  assigned = original;
  EXPECT_EQ(assigned.describe(), original.describe());
  EXPECT_NE(&assigned.stringMapRef(), &original.stringMapRef());

  Value intMap(ValueIntMap{{7, Value(ValueList{Value("deep")})}});
  Value intMapCopy(intMap);
  intMapCopy.intMapRef()[7].listRef()[0] = Value("changed");
  EXPECT_EQ(intMap.intMapRef().at(7).listRef()[0].stringValue(), "deep");
}

TEST(ValueTest, CopyOntoTheSameKindReusesTheContainerObject)
{
  ValueStringMap sourceMap{{"a", Value(1)}, {"b", Value("two")}};
  // The load factor serves as a marker: assigning a whole unordered map copies it, while inserting
  // the entries one by one would leave the target at its default of 1.0.
  sourceMap.max_load_factor(0.5f);
  const Value source(sourceMap);
  EXPECT_EQ(source.stringMapRef().max_load_factor(), 0.5f);

  Value target(ValueStringMap{{"stale", Value(9)}});
  const ValueStringMap* targetMap = &target.stringMapRef();
  EXPECT_EQ(target.stringMapRef().max_load_factor(), 1.0f);
  target = source;
  // The map object stays at its address while its contents are replaced, so a reference to the
  // container obtained earlier still refers to it after an assignment of the same kind.
  EXPECT_EQ(&target.stringMapRef(), targetMap);
  EXPECT_EQ(target.stringMapRef().max_load_factor(), 0.5f);
  EXPECT_EQ(target.stringMapRef().size(), 2u);
  EXPECT_EQ(target.stringMapRef().count("stale"), 0u);
  EXPECT_EQ(target.stringMapRef().at("b").stringValue(), "two");

  Value list(ValueList{Value(1), Value(2), Value(3)});
  const ValueList* listObject = &list.listRef();
  const Value listSource(ValueList{Value("x")});
  list = listSource;
  EXPECT_EQ(&list.listRef(), listObject);
  ASSERT_EQ(list.listRef().size(), 1u);
  EXPECT_EQ(list.listRef()[0].stringValue(), "x");
}

TEST(ValueTest, AssigningToItselfChangesNothing)
{
  Value value(ValueList{Value("a")});
  Value& alias = value;
  value = alias;
  ASSERT_EQ(value.readKind(), Value::Kind::List);
  EXPECT_EQ(value.listRef()[0].stringValue(), "a");
  // A move normally leaves its source None; here source and target are one object, so without a
  // special case the contents would be lost.
  value = std::move(alias);
  ASSERT_EQ(value.readKind(), Value::Kind::List);
  EXPECT_EQ(value.listRef()[0].stringValue(), "a");
}

TEST(ValueTest, MoveLeavesTheSourceNone)
{
  Value source("text");
  Value moved(std::move(source));
  EXPECT_EQ(moved.stringValue(), "text");
  // Reading a moved-from Value is allowed and behaves like reading a default one.
  EXPECT_TRUE(source.isNone());
  EXPECT_EQ(source.intValue(), 0);
  EXPECT_FALSE(source.boolValue());
  EXPECT_EQ(source.stringValue(), "");

  Value target(ValueList{Value("old")});
  Value other(ValueStringMap{{"k", Value(1)}});
  // The target held a list, so this move also has to replace the old kind along with its contents.
  target = std::move(other);
  EXPECT_EQ(target.readKind(), Value::Kind::StringMap);
  EXPECT_TRUE(other.isNone());
}

TEST(ValueTest, MovingAMapIntoAValueEmptiesIt)
{
  ValueStringMap map{{"a", Value(1)}};
  const Value value(std::move(map));
  // The standard library leaves a moved-from map in an unspecified state, so being empty is a
  // promise of Value itself.
  EXPECT_TRUE(map.empty());
  EXPECT_EQ(value.stringMapRef().at("a").intValue(), 1);
}

TEST(ValueTest, AssigningAPartOfItselfKeepsThePartAlive)
{
  // The source lives inside the value it is assigned to; it must be read before the old contents go.
  Value differentKind(ValueList{Value("inner"), Value(2)});
  // The target changes from List to String, and dropping the list first would destroy the string
  // being copied.
  differentKind = differentKind.listRef()[0];
  EXPECT_EQ(differentKind.stringValue(), "inner");

  Value sameKind(ValueList{Value(ValueList{Value("x"), Value("y")}), Value(1)});
  // Here both sides are lists, the case where the container is reused: overwriting the outer list
  // in place would destroy the inner list while it is being read.
  sameKind = sameKind.listRef()[0];
  ASSERT_EQ(sameKind.listRef().size(), 2u);
  EXPECT_EQ(sameKind.listRef()[1].stringValue(), "y");

  Value mapValue(ValueStringMap{{"child", Value(ValueStringMap{{"leaf", Value(4)}})}});
  mapValue = mapValue.stringMapRef()["child"];
  EXPECT_EQ(mapValue.stringMapRef().at("leaf").intValue(), 4);

  Value moved(ValueList{Value(ValueStringMap{{"leaf", Value(5)}})});
  // Moving from a part has the same hazard: the inner map must be taken out before the list that
  // owns it is released.
  moved = std::move(moved.listRef()[0]);
  EXPECT_EQ(moved.stringMapRef().at("leaf").intValue(), 5);
}

TEST(ValueTest, DoubleAssignmentChangesTheKindOnlyForDoubles)
{
  Value value("text");
  value = 2.5;
  EXPECT_EQ(value.readKind(), Value::Kind::Double);
  EXPECT_EQ(value.doubleValue(), 2.5);
  // A double assigned over a double replaces the number and keeps the kind.
  value = 3.5;
  EXPECT_EQ(value.doubleValue(), 3.5);

  // With an assignment operator for double, C++ would prefer turning 5 or true into a double over
  // building a Value from them. These checks make sure that the kinds Int and Bool survive.
  value = 5;
  EXPECT_EQ(value.readKind(), Value::Kind::Int);
  value = true;
  EXPECT_EQ(value.readKind(), Value::Kind::Bool);
}

TEST(ValueTest, DropContentsMakesTheValueNone)
{
  Value value(ValueStringMap{{"a", Value(ValueList{Value("b")})}});
  // The nested list goes together with the map, and the value then dumps exactly like a default
  // one.
  value.dropContents();
  EXPECT_TRUE(value.isNone());
  EXPECT_EQ(value.describe(), "\n\n");
}

} // namespace
