#include "game/gameui/NotificationView.h"

#include "engine/widgets/Text.h"

#include <algorithm>

namespace gameui
{

namespace
{

// Below this age a line of the same message counts as a repeat.
constexpr double kRepeatAge = 0.133334;
// The estimated width of one byte of text.
constexpr int32_t kByteWidth = 5;

std::vector<std::string> splitAtBlanks(const std::string& message)
{
  std::vector<std::string> words;
  std::size_t start = 0;
  while (true)
  {
    const std::size_t blank = message.find(' ', start);
    if (blank == std::string::npos)
    {
      words.push_back(message.substr(start));
      return words;
    }
    words.push_back(message.substr(start, blank - start));
    start = blank + 1;
  }
}

std::string joined(const std::vector<std::string>& words, std::size_t from, std::size_t count)
{
  std::string line;
  for (std::size_t i = from; i < from + count; ++i)
  {
    if (i > from)
    {
      line += ' ';
    }
    line += words[i];
  }
  return line;
}

int32_t countWords(const std::string& message)
{
  int32_t words = 0;
  bool inWord = false;
  for (char c : message)
  {
    const bool blank = c == ' ' || c == '\t' || c == '\n';
    if (!blank && !inWord)
    {
      ++words;
    }
    inWord = !blank;
  }
  return words;
}

} // namespace

NotificationView::~NotificationView()
{
  setLabel(nullptr);
}

void NotificationView::setLabel(engine::ui::Text* label)
{
  if (label == label_)
  {
    return;
  }
  const bool wasUnbound = label_ == nullptr;
  if (label != nullptr)
  {
    label->addReference();
  }
  if (label_ != nullptr)
  {
    label_->dropReference();
  }
  label_ = label;
  if (wasUnbound && label_ != nullptr)
  {
    std::vector<std::pair<std::string, float>> waiting;
    waiting.swap(pending_);
    for (const auto& [message, seconds] : waiting)
    {
      addMessage(message, seconds);
    }
  }
}

void NotificationView::notify(const std::string& message)
{
  addMessage(message, 1.2f + 0.4f * static_cast<float>(countWords(message)));
}

void NotificationView::addMessage(const std::string& message, float seconds)
{
  if (label_ == nullptr)
  {
    pending_.emplace_back(message, seconds);
    return;
  }
  if (message == "clearLog")
  {
    clear();
    return;
  }
  if (message == ".")
  {
    return;
  }
  for (const Line& line : lines_)
  {
    if (line.message == message && static_cast<double>(line.age) < kRepeatAge)
    {
      redraw();
      return;
    }
  }
  // Lines as wide as the text allows: as many words as fit; a word too wide on its own still gets a
  // line, so that wrapping ends.
  const float width = label_->readContentExtent().width;
  const std::vector<std::string> words = splitAtBlanks(message);
  std::vector<std::string> wrapped;
  std::size_t next = 0;
  while (next < words.size())
  {
    std::size_t count = words.size() - next;
    while (count > 1 && !(static_cast<float>(
                              kByteWidth * static_cast<int32_t>(joined(words, next, count).size())) < width))
    {
      --count;
    }
    wrapped.push_back(joined(words, next, count));
    next += count;
  }
  float remaining = 0.0f;
  for (const Line& line : lines_)
  {
    remaining = std::max(remaining, line.lifetime - line.age);
  }
  const float lifetime = std::max(0.0f, remaining) + seconds;
  std::vector<Line> added;
  for (const std::string& text : wrapped)
  {
    added.push_back({text, message, 0.0f, lifetime, kByteWidth * static_cast<int32_t>(text.size())});
  }
  lines_.insert(lines_.begin(), added.begin(), added.end());
  redraw();
}

void NotificationView::withdraw(const std::string& message)
{
  std::erase_if(pending_, [&message](const auto& waiting) { return waiting.first == message; });
  if (std::erase_if(lines_, [&message](const Line& line) { return line.message == message; }) != 0 &&
      label_ != nullptr)
  {
    redraw();
  }
}

void NotificationView::clear()
{
  lines_.clear();
  if (label_ != nullptr)
  {
    label_->replaceText("");
  }
}

void NotificationView::update(float dt)
{
  if (label_ == nullptr)
  {
    return;
  }
  const std::size_t before = lines_.size();
  for (Line& line : lines_)
  {
    line.age += dt;
  }
  std::erase_if(lines_, [](const Line& line) { return line.lifetime < line.age; });
  if (lines_.size() != before)
  {
    redraw();
  }
}

void NotificationView::redraw()
{
  std::string text;
  for (const Line& line : lines_)
  {
    text += line.text;
    text += '\n';
  }
  label_->replaceText(text);
}

} // namespace gameui
