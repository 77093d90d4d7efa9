/*
 * Translates between key names and the engine's numeric key codes, in both directions. A fixed
 * table lists the names so that a name's position is its code, from "none" at 0 to "play" at 165.
 * The constructor loads that table into codes_, a map from name to code, and both lookups then
 * read the map and not the table. The map holds one code per name, so the two directions are not
 * exact opposites: a code whose name was taken over by a later code can no longer be turned back
 * into text.
 */
#include "game/utils/KeyDescriptions.h"

#include <array>

namespace z2d::utils
{

namespace
{

// In the order of the engine's key codes. "scroll locak" is the name that stored bindings carry.
constexpr std::array<const char*, KeyDescriptions::LAST_KEY_CODE + 1> KEY_NAMES = {"none",
                                                                                   "pause",
                                                                                   "scroll locak",
                                                                                   "print",
                                                                                   "sysreq",
                                                                                   "break",
                                                                                   "escape",
                                                                                   "backspace",
                                                                                   "tab",
                                                                                   "back tab",
                                                                                   "return",
                                                                                   "caps lock",
                                                                                   "shift",
                                                                                   "right shift",
                                                                                   "ctrl",
                                                                                   "right ctrl",
                                                                                   "alt",
                                                                                   "right alt",
                                                                                   "menu",
                                                                                   "hyper",
                                                                                   "insert",
                                                                                   "home",
                                                                                   "pg up",
                                                                                   "delete",
                                                                                   "end",
                                                                                   "pg down",
                                                                                   "left arrow",
                                                                                   "right arrow",
                                                                                   "up arrow",
                                                                                   "down arrow",
                                                                                   "num lock",
                                                                                   "+",
                                                                                   "-",
                                                                                   "*",
                                                                                   "/",
                                                                                   "kp enter",
                                                                                   "kp home",
                                                                                   "kp up",
                                                                                   "kp pg up",
                                                                                   "kp left",
                                                                                   "kp 5",
                                                                                   "kp right",
                                                                                   "kp end",
                                                                                   "kp down",
                                                                                   "kp pg down",
                                                                                   "kp insert",
                                                                                   "kp delete",
                                                                                   "f1",
                                                                                   "f2",
                                                                                   "f3",
                                                                                   "f4",
                                                                                   "f5",
                                                                                   "f6",
                                                                                   "f7",
                                                                                   "f8",
                                                                                   "f9",
                                                                                   "f10",
                                                                                   "f11",
                                                                                   "f12",
                                                                                   "space",
                                                                                   "!",
                                                                                   "\"",
                                                                                   "number",
                                                                                   "$",
                                                                                   "%",
                                                                                   "^",
                                                                                   "&",
                                                                                   "'",
                                                                                   "(",
                                                                                   ")",
                                                                                   "*",
                                                                                   "+",
                                                                                   ",",
                                                                                   "-",
                                                                                   ".",
                                                                                   "/",
                                                                                   "0",
                                                                                   "1",
                                                                                   "2",
                                                                                   "3",
                                                                                   "4",
                                                                                   "5",
                                                                                   "6",
                                                                                   "7",
                                                                                   "8",
                                                                                   "9",
                                                                                   ":",
                                                                                   ";",
                                                                                   "<",
                                                                                   "=",
                                                                                   ">",
                                                                                   "?",
                                                                                   "@",
                                                                                   "A",
                                                                                   "B",
                                                                                   "C",
                                                                                   "D",
                                                                                   "E",
                                                                                   "F",
                                                                                   "G",
                                                                                   "H",
                                                                                   "I",
                                                                                   "J",
                                                                                   "K",
                                                                                   "L",
                                                                                   "M",
                                                                                   "N",
                                                                                   "O",
                                                                                   "P",
                                                                                   "Q",
                                                                                   "R",
                                                                                   "S",
                                                                                   "T",
                                                                                   "U",
                                                                                   "V",
                                                                                   "W",
                                                                                   "X",
                                                                                   "Y",
                                                                                   "Z",
                                                                                   "[",
                                                                                   "\\",
                                                                                   "]",
                                                                                   "_",
                                                                                   "`",
                                                                                   "a",
                                                                                   "b",
                                                                                   "c",
                                                                                   "d",
                                                                                   "e",
                                                                                   "f",
                                                                                   "g",
                                                                                   "h",
                                                                                   "i",
                                                                                   "j",
                                                                                   "k",
                                                                                   "l",
                                                                                   "m",
                                                                                   "n",
                                                                                   "o",
                                                                                   "p",
                                                                                   "q",
                                                                                   "r",
                                                                                   "s",
                                                                                   "t",
                                                                                   "u",
                                                                                   "v",
                                                                                   "w",
                                                                                   "x",
                                                                                   "y",
                                                                                   "z",
                                                                                   "{",
                                                                                   "|",
                                                                                   "}",
                                                                                   "~",
                                                                                   "\xe2\x82\xac",
                                                                                   "\xc2\xa3",
                                                                                   "\xc2\xa5",
                                                                                   "\xc2\xb7",
                                                                                   "search",
                                                                                   "dpad left",
                                                                                   "dpad right",
                                                                                   "dpad up",
                                                                                   "dpad down",
                                                                                   "dpad centre",
                                                                                   "enter",
                                                                                   "play"};

} // namespace

// Walks the table upwards and stores each position under its name, so the direction of the loop
// decides which code a repeated name ends up with. Four of the 166 names occur twice, which leaves
// 162 entries: codes 31, 32, 33 and 34 give way to 71, 73, 70 and 75. A downward loop would keep
// the keypad codes instead, and a binding looked up by one of these names would then mean another
// key.
KeyDescriptions::KeyDescriptions()
{
  // Lets the map hold up to one entry per bucket on average before it grows. It is set ahead of
  // the first insertion so that the limit governs all growth during the fill. The value influences
  // memory, speed and the order of iteration, but not which code belongs to a name, and neither
  // lookup depends on that order.
  codes_.max_load_factor(1.0f);
  // A name listed twice keeps the later code: the keypad's "+", "-", "*" and "/" give way to the
  // main keyboard's.
  for (std::int32_t code = 0; code <= LAST_KEY_CODE; ++code)
  {
    // Assignment through the index operator creates the entry for a new name and overwrites it for
    // a known one; an insert or emplace would keep the earlier code. For "+", the pass at 31
    // creates the entry and the pass at 71 replaces its value. Every slot must hold a text,
    // because the map's key is built from it: with fewer names than LAST_KEY_CODE + 1 the
    // remaining slots would be null pointers. A name added in the middle of the table shifts the
    // code of every name after it.
    codes_[KEY_NAMES[static_cast<std::size_t>(code)]] = code;
  }
}

// Finds the code with a single hash lookup of the exact text, with no trimming or change of case.
// Upper and lower case letters are separate keys, so "A" gives 93 and "a" gives 124, while "space"
// gives 59 and "Space" is not found. The names written with byte escapes in the table match only
// when the caller passes the same bytes.
std::int32_t KeyDescriptions::codeOf(const std::string& name) const
{
  // Uses find because the index operator would insert an unknown name with code 0, which a const
  // method cannot do. Such an entry would also share code 0 with "none", and nameOf(0) could then
  // return either of them.
  const auto found = codes_.find(name);
  // An unknown or empty name gives 0, which is also the code of "none", so the result alone does
  // not tell the two cases apart. The spelling has to be the table's own: "scroll locak" gives 2,
  // but "scroll lock" gives 0.
  return found == codes_.end() ? 0 : found->second;
}

// Works against the direction of the map, which is keyed by name, so it compares the stored codes
// one after another; a code without a name costs a pass over all entries. The result points at the
// key held inside codes_ and not at a copy. It stays owned by this object and is valid only while
// the object and that entry exist, so a caller that needs the text for longer must copy it.
const std::string* KeyDescriptions::nameOf(std::int32_t code) const
{
  // The binding has to be a reference: name is then the key inside the map, and its address
  // remains good after the loop. Binding by value would copy each pair, and the returned pointer
  // would refer to a copy that is already gone.
  for (const auto& [name, stored] : codes_)
  {
    // The constructor stores each code once, so at most one entry can match and the unspecified
    // order of iteration does not affect the answer. For 71 the match is "+"; for 31 there is
    // none, since the entry "+" now holds 71. A second name for the same code would break this
    // rule and make the answer depend on the order.
    if (stored == code)
    {
      // Code 0 also ends here, with a pointer to the text "none". A non-null result therefore
      // means that the code has a name, not that it stands for a real key.
      return &name;
    }
  }
  // Reached for negative codes, for codes above LAST_KEY_CODE and for the four keypad codes 31 to
  // 34 that lost their names, so callers must test the pointer before reading through it. Going
  // from a listed name to its code and back returns the same name, as with "/", 75 and "/" again.
  // Starting from code 34 there is no name to go back from.
  return nullptr;
}

} // namespace z2d::utils
