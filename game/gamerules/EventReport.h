// The written account of one combat that the combat rules hand to the event log through the event
// bus: its text lines in the order written, and for some lines the dice rolled for them, each roll
// with the word that says what it did.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace gamerules
{

class EventReport
{
public:
  struct Roll
  {
    int32_t value = 0;
    // "hit", "miss", "pass" ...: chosen by the caller.
    std::string outcome;
  };

  // The dice rolled for one line.
  class RollSet
  {
  public:
    explicit RollSet(int32_t dieSides) : die(dieSides) {}

    void addRoll(int32_t value, std::string outcome) { rolls.push_back(Roll{value, std::move(outcome)}); }

    // Sides of the die.
    int32_t die;
    // Added to each roll before it is judged.
    int32_t modifier = 0;
    std::vector<Roll> rolls;
  };

  void addLine(std::string text) { lines.push_back(std::move(text)); }

  // The three setters give the last line its roll set, replacing one it had; with no line written
  // yet there is nothing to attach the rolls to and they are dropped.
  void setLastLineRoll(int32_t die, int32_t value, std::string outcome)
  {
    setLastLineModifiedRoll(die, 0, value, std::move(outcome));
  }
  void setLastLineModifiedRoll(int32_t die, int32_t modifier, int32_t value, std::string outcome)
  {
    RollSet set(die);
    set.modifier = modifier;
    set.addRoll(value, std::move(outcome));
    setLastLineRolls(set);
  }
  void setLastLineRolls(const RollSet& set)
  {
    if (lines.empty())
    {
      return;
    }
    rolls.insert_or_assign(static_cast<int32_t>(lines.size() - 1), set);
  }

  // Null when the line has no rolls.
  const RollSet* rollsOfLine(int32_t line) const
  {
    const auto found = rolls.find(line);
    return found != rolls.end() ? &found->second : nullptr;
  }

  std::vector<std::string> lines;
  // Line index -> the rolls shown with it.
  std::unordered_map<int32_t, RollSet> rolls;
};

} // namespace gamerules
