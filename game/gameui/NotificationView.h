#pragma once
// The battle screen's notification line: short messages (script messages, rule notices) shown as a
// stack of wrapped lines in the overlay's text "textNotify". Each message stays for its time and then
// disappears, the newest on top; a message that arrives while no text is bound waits until one is.

#include <cstdint>
#include <string>
#include <vector>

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
    int32_t width = 0;
  };

  NotificationView() = default;
  ~NotificationView();
  NotificationView(const NotificationView&) = delete;
  NotificationView& operator=(const NotificationView&) = delete;

  // Binds the text (null unbinds it); binding after none shows the waiting messages in order. The text
  // is kept alive while bound.
  void setLabel(engine::ui::Text* label);
  // Shows the message for the time; "clearLog" clears the line and "." changes nothing.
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

  engine::ui::Text* label_ = nullptr;
  // Newest message first.
  std::vector<Line> lines_;
  std::vector<std::pair<std::string, float>> pending_;
};

} // namespace gameui
