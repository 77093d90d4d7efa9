#pragma once
// The battle screen's log of what happened, as the turn-flow actions tell it: each side's action-point
// roll and each post-march fatigue roll. Headless games have no screen to draw it on: the view keeps
// what it is told, in order, and the screen's layer turns the entries into lines.

#include <cstdint>
#include <vector>

namespace gameui
{

class EventLogView
{
public:
  // One thing the log was told: an action-point roll (base points and the roll) or a fatigue roll
  // (the unit and the roll).
  struct Entry
  {
    enum class Kind
    {
      ActionPoints,
      PostMarchFatigue
    };
    Kind kind;
    int64_t first;
    int32_t roll;
    bool operator==(const Entry& other) const = default;
  };

  EventLogView() = default;
  EventLogView(const EventLogView&) = delete;
  EventLogView& operator=(const EventLogView&) = delete;

  // The phasing side rolled its action points: the points carried over and the roll.
  void logActionPoints(int32_t base, int32_t rolled)
  {
    entries_.push_back({Entry::Kind::ActionPoints, base, rolled});
  }
  // A unit rolled for fatigue after a force march.
  void logPostMarchFatigue(uint32_t unit, int32_t roll)
  {
    entries_.push_back({Entry::Kind::PostMarchFatigue, unit, roll});
  }

  // Everything told so far, oldest first.
  const std::vector<Entry>& entries() const { return entries_; }

private:
  std::vector<Entry> entries_;
};

} // namespace gameui
