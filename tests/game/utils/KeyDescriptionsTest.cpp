// The key-name table: every engine key code from 0 to 165 and its name, both ways, with the four
// keypad names that give way to the main keyboard's keys.
#include "game/utils/KeyDescriptions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace
{

// A row is checked in both directions by the first test. The second test reuses the type for
// name-to-code lookups only, so there a code may differ from the one the table lists beside that
// name.
struct NamedKey
{
  std::int32_t code;
  const char* name;
};

// As the engine numbers its keys.
const NamedKey NAMED_KEYS[] = {
    {0, "none"},
    {1, "pause"},
    {2, "scroll locak"},
    {3, "print"},
    {4, "sysreq"},
    {5, "break"},
    {6, "escape"},
    {7, "backspace"},
    {8, "tab"},
    {9, "back tab"},
    {10, "return"},
    {11, "caps lock"},
    {12, "shift"},
    {13, "right shift"},
    {14, "ctrl"},
    {15, "right ctrl"},
    {16, "alt"},
    {17, "right alt"},
    {18, "menu"},
    {19, "hyper"},
    {20, "insert"},
    {21, "home"},
    {22, "pg up"},
    {23, "delete"},
    {24, "end"},
    {25, "pg down"},
    {26, "left arrow"},
    {27, "right arrow"},
    {28, "up arrow"},
    {29, "down arrow"},
    {30, "num lock"},
    {31, "+"},
    {32, "-"},
    {33, "*"},
    {34, "/"},
    {35, "kp enter"},
    {36, "kp home"},
    {37, "kp up"},
    {38, "kp pg up"},
    {39, "kp left"},
    {40, "kp 5"},
    {41, "kp right"},
    {42, "kp end"},
    {43, "kp down"},
    {44, "kp pg down"},
    {45, "kp insert"},
    {46, "kp delete"},
    {47, "f1"},
    {48, "f2"},
    {49, "f3"},
    {50, "f4"},
    {51, "f5"},
    {52, "f6"},
    {53, "f7"},
    {54, "f8"},
    {55, "f9"},
    {56, "f10"},
    {57, "f11"},
    {58, "f12"},
    {59, "space"},
    {60, "!"},
    {61, "\""},
    {62, "number"},
    {63, "$"},
    {64, "%"},
    {65, "^"},
    {66, "&"},
    {67, "'"},
    {68, "("},
    {69, ")"},
    {70, "*"},
    {71, "+"},
    {72, ","},
    {73, "-"},
    {74, "."},
    {75, "/"},
    {76, "0"},
    {77, "1"},
    {78, "2"},
    {79, "3"},
    {80, "4"},
    {81, "5"},
    {82, "6"},
    {83, "7"},
    {84, "8"},
    {85, "9"},
    {86, ":"},
    {87, ";"},
    {88, "<"},
    {89, "="},
    {90, ">"},
    {91, "?"},
    {92, "@"},
    {93, "A"},
    {94, "B"},
    {95, "C"},
    {96, "D"},
    {97, "E"},
    {98, "F"},
    {99, "G"},
    {100, "H"},
    {101, "I"},
    {102, "J"},
    {103, "K"},
    {104, "L"},
    {105, "M"},
    {106, "N"},
    {107, "O"},
    {108, "P"},
    {109, "Q"},
    {110, "R"},
    {111, "S"},
    {112, "T"},
    {113, "U"},
    {114, "V"},
    {115, "W"},
    {116, "X"},
    {117, "Y"},
    {118, "Z"},
    {119, "["},
    {120, "\\"},
    {121, "]"},
    {122, "_"},
    {123, "`"},
    {124, "a"},
    {125, "b"},
    {126, "c"},
    {127, "d"},
    {128, "e"},
    {129, "f"},
    {130, "g"},
    {131, "h"},
    {132, "i"},
    {133, "j"},
    {134, "k"},
    {135, "l"},
    {136, "m"},
    {137, "n"},
    {138, "o"},
    {139, "p"},
    {140, "q"},
    {141, "r"},
    {142, "s"},
    {143, "t"},
    {144, "u"},
    {145, "v"},
    {146, "w"},
    {147, "x"},
    {148, "y"},
    {149, "z"},
    {150, "{"},
    {151, "|"},
    {152, "}"},
    {153, "~"},
    {154, "\xe2\x82\xac"},
    {155, "\xc2\xa3"},
    {156, "\xc2\xa5"},
    {157, "\xc2\xb7"},
    {158, "search"},
    {159, "dpad left"},
    {160, "dpad right"},
    {161, "dpad up"},
    {162, "dpad down"},
    {163, "dpad centre"},
    {164, "enter"},
    {165, "play"},
};

// Codes 31 to 34 carry the names "+", "-", "*" and "/", which return at 71, 73, 70 and 75. A name
// can lead back to one code only, so these four are expected to have no name at all. Widening the
// range would drop the name check for the codes it takes in.
bool isKeypadShadow(std::int32_t code)
{
  return code >= 31 && code <= 34;
}

TEST(KeyDescriptions, EveryKeyNameAndCodeBothWays)
{
  const z2d::utils::KeyDescriptions keys;
  // Codes 0 to 165 make 166 rows. The count catches a row lost from the list, which the loop below
  // could not notice, but not a code entered twice.
  ASSERT_EQ(std::size(NAMED_KEYS), 166u);
  for (const NamedKey& key : NAMED_KEYS)
  {
    // Names the code in a failure message, since the checks below run for many rows on the same
    // lines.
    SCOPED_TRACE(key.code);
    const std::string* name = keys.nameOf(key.code);
    if (isKeypadShadow(key.code))
    {
      // Code 33 is listed as "*", yet its lookup must give null. Skipping the rest is needed:
      // there is no string to dereference, and "*" leads to 70, not 33.
      EXPECT_EQ(name, nullptr) << "the name belongs to the main keyboard's key";
      continue;
    }
    // Must be the fatal form, because the next line dereferences the pointer.
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(*name, key.name);
    EXPECT_EQ(keys.codeOf(key.name), key.code);
  }
}

TEST(KeyDescriptions, SharedNamesUnknownNamesAndCodesOutsideTheTable)
{
  const z2d::utils::KeyDescriptions keys;
  // The four shared names must give the main keyboard's codes, "+" giving 71 rather than 31. Names
  // that are not found give 0, which is also the code of "none", so a caller can't tell the two
  // apart by the result. "Space" shows that case counts: "space" is 59.
  const NamedKey shared[] = {{71, "+"},           {73, "-"},          {70, "*"}, {75, "/"},
                             {2, "scroll locak"}, {0, "no such key"}, {0, ""},   {0, "Space"}};
  for (const NamedKey& key : shared)
  {
    EXPECT_EQ(keys.codeOf(key.name), key.code) << key.name;
  }
  // 166 is the first code past the end and -1 lies just below the start, so both edges are tried.
  for (const std::int32_t code : {166, 167, 1000, -1})
  {
    EXPECT_EQ(keys.nameOf(code), nullptr) << code;
  }
  // A known code still resolves after all the misses on the same object.
  ASSERT_NE(keys.nameOf(59), nullptr);
  EXPECT_EQ(*keys.nameOf(59), "space");
}

} // namespace
