#pragma once
// The battle screen's notification line: short messages (script messages, rule notices) shown as a
// stack of wrapped lines in the overlay's text "textNotify". Each message stays for its time and then
// disappears, the newest on top; a notice that holds while something lasts stays until it is withdrawn.
// A message that arrives while no text is bound waits until one is. Lines are wrapped as the text's own
// font lays them out, and the text grows downwards to hold them all, so no word of a message is lost.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace engine
{
class Label;
}

namespace engine::ui
{
class Text;
}

namespace gameui
{

class NotificationView
{
public:
  struct Line
  {
    std::string text;
    std::string message;
    float age = 0.0f;
    float lifetime = 0.0f;
    // As the text's font lays the line out.
    int32_t width = 0;
    // Shown until withdrawn, whatever its age.
    bool standing = false;
  };

  // The time of a notice that stays until it is withdrawn.
  static constexpr float kUntilWithdrawn = std::numeric_limits<float>::infinity();

  NotificationView() = default;
  ~NotificationView();
  NotificationView(const NotificationView&) = delete;
  NotificationView& operator=(const NotificationView&) = delete;

  // Binds the text (null unbinds it); binding after none shows the waiting messages in order. The text
  // is kept alive while bound.
  void setLabel(engine::ui::Text* label);
  // Shows the message for the time (kUntilWithdrawn: until it is withdrawn); "clearLog" clears the
  // lines that go by time and "." changes nothing.
  void addMessage(const std::string& message, float seconds);
  // Shows the message for 1.2 s plus 0.4 s per word.
  void notify(const std::string& message);
  // Removes the lines of the message (a notice that no longer holds), leaving the others.
  void withdraw(const std::string& message);
  // Removes every line and empties the text.
  void clear();
  // Ages the lines by the frame's length and drops those whose time is up.
  void update(float dt);

  engine::ui::Text* label() const { return label_; }
  const std::vector<Line>& lines() const { return lines_; }
  std::size_t pendingCount() const { return pending_.size(); }

private:
  void redraw();
  // Whether the text fits on one line of the label's width in the label's font, and its width there.
  bool fitsOneLine(const std::string& text, int32_t& width);
  // The height the label's font needs for the text wrapped to the label's width.
  float heightOf(const std::string& text);
  void dropProbe();
  // The bound text at the lines' width and that height, its top where it stood.
  void resizeLabel(float height);

  engine::ui::Text* label_ = nullptr;
  // A label in the bound text's font that measures lines without showing them.
  engine::Label* probe_ = nullptr;
  // The bound text's size as its window made it: the lines' width, and the least height it keeps.
  float lineWidth_ = 0.0f;
  float leastHeight_ = 0.0f;
  // Newest message first.
  std::vector<Line> lines_;
  std::vector<std::pair<std::string, float>> pending_;
};

} // namespace gameui
