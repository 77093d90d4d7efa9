#include "game/gameui/NotificationView.h"

#include "engine/text/Label.h"
#include "engine/widgets/Text.h"

#include <algorithm>
#include <cmath>

namespace gameui
{

namespace
{

// Below this age a line of the same message counts as a repeat.
constexpr double kRepeatAge = 0.133334;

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

void NotificationView::dropProbe()
{
  if (probe_ != nullptr)
  {
    probe_->dropReference();
    probe_ = nullptr;
  }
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
    // The text goes back to the size its window gave it.
    resizeLabel(leastHeight_);
    label_->dropReference();
  }
  label_ = label;
  dropProbe();
  if (label_ != nullptr)
  {
    // The size the window gave the text: its width is the lines', its height the least it keeps.
    const engine::Extent2F size = label_->readContentExtent();
    lineWidth_ = size.width;
    leastHeight_ = size.height;
    const engine::Label* shown = label_->readLabel();
    probe_ = engine::Label::makeEmpty();
    if (probe_ != nullptr && shown != nullptr)
    {
      probe_->addReference();
      if (label_->fontKind() == engine::ui::Text::FontKind::TrueType)
      {
        probe_->assignTrueTypeConfig(shown->readTrueTypeConfig());
      }
      else
      {
        probe_->assignSystemFontName(shown->readSystemFontName());
        probe_->assignSystemFontSize(shown->readSystemFontSize());
      }
    }
    else
    {
      probe_ = nullptr;
    }
  }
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
    // What holds while something lasts (an outage) is not cleared away with the passing messages.
    std::erase_if(lines_, [](const Line& line) { return !line.standing; });
    redraw();
    return;
  }
  if (message == ".")
  {
    return;
  }
  const bool standing = std::isinf(seconds);
  for (const Line& line : lines_)
  {
    // A standing notice already shown is not shown twice.
    if (line.message == message && (line.standing || static_cast<double>(line.age) < kRepeatAge))
    {
      redraw();
      return;
    }
  }
  // Lines as wide as the text allows, measured in its font: as many words as fit; a word too wide on
  // its own still gets a line, so that wrapping ends.
  const std::vector<std::string> words = splitAtBlanks(message);
  std::vector<std::pair<std::string, int32_t>> wrapped;
  std::size_t next = 0;
  while (next < words.size())
  {
    std::size_t count = 1;
    int32_t width = 0;
    fitsOneLine(words[next], width);
    for (int32_t wider = 0;
         next + count < words.size() && fitsOneLine(joined(words, next, count + 1), wider);)
    {
      ++count;
      width = wider;
    }
    wrapped.emplace_back(joined(words, next, count), width);
    next += count;
  }
  // A message waits for the timed lines above it; a standing notice neither waits nor makes others wait.
  float remaining = 0.0f;
  for (const Line& line : lines_)
  {
    if (!line.standing)
    {
      remaining = std::max(remaining, line.lifetime - line.age);
    }
  }
  const float lifetime = standing ? seconds : std::max(0.0f, remaining) + seconds;
  std::vector<Line> added;
  for (const auto& [text, width] : wrapped)
  {
    added.push_back({text, message, 0.0f, lifetime, width, standing});
  }
  lines_.insert(lines_.begin(), added.begin(), added.end());
  redraw();
}

bool NotificationView::fitsOneLine(const std::string& text, int32_t& width)
{
  if (probe_ == nullptr)
  {
    width = 0;
    return true;
  }
  probe_->assignText(text);
  if (probe_->readFontAtlas() != nullptr)
  {
    // Laid out by the label's own wrapping at the label's width: one line means it fits.
    probe_->applyDimensions(lineWidth_, 0.0f);
    probe_->readContentExtent();
    const std::vector<float>& widths = probe_->readLineWidths();
    width = widths.empty() ? 0 : static_cast<int32_t>(std::ceil(widths.front()));
    return probe_->readLineCount() <= 1;
  }
  // A system font is drawn whole: its natural width says.
  probe_->applyDimensions(0.0f, 0.0f);
  const float natural = probe_->readContentExtent().width;
  width = static_cast<int32_t>(std::ceil(natural));
  return lineWidth_ <= 0.0f || natural <= lineWidth_;
}

float NotificationView::heightOf(const std::string& text)
{
  if (probe_ == nullptr || text.empty())
  {
    return 0.0f;
  }
  probe_->assignText(text);
  probe_->applyDimensions(lineWidth_, 0.0f);
  const float height = probe_->readContentExtent().height;
  // Measuring holds no text: the probe keeps no letters for long messages.
  probe_->assignText("");
  return height;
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
    redraw();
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
  // As tall as its lines (never less than the window made it), so that the last line is drawn rather
  // than cut off. The line break after the last line starts no line that shows.
  if (!text.empty())
  {
    text.pop_back();
  }
  resizeLabel(std::max(leastHeight_, std::ceil(heightOf(text))));
}

void NotificationView::resizeLabel(float height)
{
  const engine::Extent2F size = label_->readContentExtent();
  // A text without a width of its own is not wrapped, and keeps the size it takes from its letters.
  if (lineWidth_ <= 0.0f || (size.width == lineWidth_ && size.height == height))
  {
    return;
  }
  // It grows downwards from where its top stands.
  const float top = label_->topEdge();
  label_->setWrapArea(engine::Extent2F(lineWidth_, height));
  engine::Vector2F position = label_->readPosition();
  position.y += top - label_->topEdge();
  label_->assignPosition(position);
}

} // namespace gameui
