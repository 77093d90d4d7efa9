#pragma once
// The battle screen's log of what happened, as the turn-flow actions and the screen's notices tell it:
// each side's action-point roll, each post-march fatigue roll and the notified messages. Until its
// panels exist on the overlay the view keeps what it is told, in order, and where its panels would
// start.

#include "engine/foundation/Vector2F.h"

#include <cstdint>
#include <string>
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

  // A notice the screen showed (already translated).
  void addMessage(const std::string& text) { messages_.push_back(text); }
  // The y of the panels' top edge: they stand below the panel above them.
  void setPanelY(float y) { panelY_ = y; }
  // A drag over the overlay; true when a panel of the log took it. Without panels there is nothing to
  // scroll.
  bool scroll(const engine::Vector2F& delta, const engine::Vector2F& touch)
  {
    (void)delta;
    (void)touch;
    return false;
  }

  // Everything told so far, oldest first.
  const std::vector<Entry>& entries() const { return entries_; }

  const std::vector<std::string>& messages() const { return messages_; }
  float panelY() const { return panelY_; }

private:
  std::vector<Entry> entries_;
  std::vector<std::string> messages_;
  float panelY_ = 0.0f;
};

} // namespace gameui
