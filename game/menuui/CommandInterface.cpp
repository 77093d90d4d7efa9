/*
 * Runs a text console on one layer: keys and typed characters edit an input line, which is
 * completed or run as commands, while log lines fill the labels above it. open() measures the
 * screen and stores the layout that refresh() and scroll() work from. refresh() redraws only when
 * the log's change counter differs from lastChange_, so opening, scrolling and switching verbosity
 * set lastChange_ to -1 to force a redraw. Labels are made when first needed, reused by later
 * openings and released in the destructor.
 */
#include "game/menuui/CommandInterface.h"

#include "engine/runtime/Director.h"
#include "engine/scene/Layer.h"
#include "engine/text/Label.h"
#include "game/core/LogHistory.h"
#include "game/core/log/Logger.h"
#include "game/menuui/KeyHandler.h"
#include "game/menuui/KeyMap.h"
#include "game/scripting/CommandManager.h"
#include "game/scripting/CommandParser.h"
#include "game/scripting/EvalContext.h"
#include "game/utils/Strings.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace menuui
{

namespace
{

constexpr const char* kConsoleFontName = "Monaco";
// The private-use codes that some keyboards send for the arrow keys.
constexpr const char* kConsoleArrowKeys[] = {"\xEF\x9C\x80", "\xEF\x9C\x81", "\xEF\x9C\x82", "\xEF\x9C\x83"};
// Scroll deltas are multiplied by this: a delta of 40 moves the text by 10 units.
constexpr float kConsoleScrollFactor = 0.25f;
// The furthest the lines can be shifted left to show the ends of long ones; scrollX_ stays between
// -2000 and 0.
constexpr float kConsoleMaxSideScroll = 2000.0f;
constexpr float kConsoleTextMargin = 8.0f;
// The engine's codes of the keys the console takes while open.
constexpr std::int32_t kConsoleEscapeKey = 6;
constexpr std::int32_t kConsoleBackspaceKey = 7;
constexpr std::int32_t kConsoleTabKey = 8;
constexpr std::int32_t kConsoleGraveKey = 123;
constexpr std::int32_t kConsoleEnterKey = 164;

// Levels numbered above error share its red tint, and a level that no test matches gets the grey
// at the end.
engine::ByteRGBA consoleColourOfLevel(int level)
{
  if (level >= static_cast<int>(LOG_LEVEL_ERROR))
  {
    return engine::ByteRGBA(255, 127, 127, 255);
  }
  if (level == static_cast<int>(LOG_LEVEL_WARNING))
  {
    return engine::ByteRGBA(255, 195, 63, 255);
  }
  if (level == static_cast<int>(LOG_LEVEL_INFO))
  {
    return engine::ByteRGBA(255, 255, 255, 255);
  }
  return engine::ByteRGBA(204, 204, 204, 255);
}

// The label ends up held twice: by the layer and by the caller, who must detach it and drop the
// reference added here. The zero anchor makes a position mean the lower left corner of the text,
// which the line layout relies on. Null when no label could be made.
engine::Label* makeConsoleLineLabel(engine::Layer& layer, const std::string& text)
{
  engine::Label* label =
      engine::Label::makeWithSystemFont(text, kConsoleFontName, CommandInterface::FONT_SIZE);
  if (label == nullptr)
  {
    return nullptr;
  }
  label->assignAnchor(engine::Vector2F(0.0f, 0.0f));
  label->addReference();
  layer.attachChild(label);
  return label;
}

} // namespace

CommandInterface::CommandInterface(engine::Layer& layer, const scripting::QueryManager& queries,
                                   scripting::CommandManager& commands, KeyHandler& keyHandler,
                                   core::Config& config, const z2d::utils::KeyDescriptions& keyNames,
                                   core::LogHistory* logMemory)
    : keyHandler_(keyHandler), layer_(layer), queries_(queries), commands_(commands),
      logMemory_(logMemory != nullptr ? logMemory : core::LogHistory::shared()), config_(config),
      keyNames_(keyNames)
{
  // Opening is the program's choice of key; the command of the shared key map stays inert so that
  // escape and space keep their other uses during a game.
  commands_.registerCommand(
      "showCommandInterface", [] {}, "", this);
  // The handlers capture this, so they must not outlive the console; passing this as the owner
  // lets the destructor remove all three commands with one call.
  commands_.registerCommand(
      "hideCommandInterface", [this] { close(); }, "", this);
  commands_.registerCommand(
      "verbose", [this] { toggleVerbose(); }, "", this);
}

CommandInterface::~CommandInterface()
{
  commands_.removeOwner(this);
  if (active_)
  {
    // The key handler was given a bare pointer to keyMap_, which is destroyed together with this
    // object.
    keyHandler_.setTextEntryKeyMap(nullptr);
  }
  for (engine::Label* label : lineLabels_)
  {
    label->detachFromParent();
    label->dropReference();
  }
  if (inputLabel_ != nullptr)
  {
    inputLabel_->detachFromParent();
    inputLabel_->dropReference();
  }
}

void CommandInterface::open()
{
  if (active_)
  {
    return;
  }
  skipNextText_ = false;
  const engine::Extent2F visible = engine::Director::singleton()->readVisibleSize();
  // The layer's own size stands in when the director reports no visible width.
  const engine::Extent2F area = visible.width > 0.0f ? visible : layer_.readContentExtent();
  top_ = area.height;
  // One line height is set aside for the input line. An area 768 high gives a console of 384,
  // lines of 40 and a capacity of (384 - 40) / 40 = 8 after truncation. At least one log line is
  // kept even on a very low screen.
  consoleHeight_ = std::floor(area.height / 2.0f);
  lineHeight_ = std::ceil(FONT_SIZE * 1.25f);
  capacity_ = std::max(1, static_cast<int32_t>((consoleHeight_ - lineHeight_) / lineHeight_));
  textX_ = kConsoleTextMargin;
  if (inputLabel_ == nullptr)
  {
    inputLabel_ = makeConsoleLineLabel(layer_, "> ");
  }
  keyMap_.reset();
  if (inputLabel_ != nullptr)
  {
    inputLabel_->assignPosition(engine::Vector2F(textX_, top_ - consoleHeight_));
    inputLabel_->assignVisibility(true);
  }
  layer_.assignVisibility(true);
  claimTextInput();
  keyMap_ = std::make_unique<KeyMap>(queries_, commands_, "", "", config_, nullptr, keyNames_);
  // Text from the key map takes the same path as text from the engine's input method, so the
  // filters in receiveText() apply to both.
  keyMap_->setTextHandler([this](const std::string& text) { receiveText(text.data(), text.size()); });
  keyMap_->setHandler(kConsoleEnterKey, [this] { runInputLine(); });
  keyMap_->setHandler(kConsoleTabKey, [this] { complete(); });
  keyMap_->setHandler(kConsoleBackspaceKey, [this] { receiveDeleteBackward(); });
  keyMap_->setHandler(kConsoleGraveKey, [this] { close(); });
  keyMap_->setHandler(kConsoleEscapeKey, [this] { close(); });
  // Only a bare pointer is handed over, so keyMap_ has to stay alive until the key handler is
  // given another map or null.
  keyHandler_.setTextEntryKeyMap(keyMap_.get());
  active_ = true;
  lastChange_ = -1;
  showInputLine();
}

void CommandInterface::openFromKey()
{
  // Leaving early also keeps skipNextText_ unset; otherwise a grave accent typed into an open
  // console could be swallowed.
  if (active_)
  {
    return;
  }
  open();
  // Must follow open(), which clears the flag.
  skipNextText_ = true;
}

void CommandInterface::close()
{
  if (!active_)
  {
    return;
  }
  releaseTextInput();
  layer_.assignVisibility(false);
  // The label keeps its old text while hidden; open() refreshes it through showInputLine().
  inputLine_.clear();
  keyHandler_.setTextEntryKeyMap(nullptr);
  // The map may be running this very close: it goes with the next opening or the console.
  active_ = false;
}

// Returns to the newest lines at the left edge, since the two views number their lines differently
// and an old offset would point to other lines.
void CommandInterface::toggleVerbose()
{
  verbose_ = !verbose_;
  scrollX_ = 0.0f;
  scrollY_ = 0.0f;
  lineOffset_ = 0;
  lastChange_ = -1;
}

void CommandInterface::showInputLine()
{
  if (inputLabel_ != nullptr)
  {
    inputLabel_->assignText("> " + inputLine_);
  }
}

void CommandInterface::receiveText(const char* text, std::size_t length)
{
  const std::string typed(text, length);
  // The console key's own character (a grave accent, or a section sign where the keyboard has that
  // key) follows its press; any other text is the player's and goes in.
  if (skipNextText_)
  {
    // Spent on the first text that arrives, whatever it is, so later grave accents are not
    // dropped.
    skipNextText_ = false;
    if (typed == "`" || typed == "\xC2\xA7")
    {
      return;
    }
  }
  // Without this test the arrow codes would be added to the line as if they were characters.
  for (const char* arrow : kConsoleArrowKeys)
  {
    if (typed == arrow)
    {
      return;
    }
  }
  if (typed == "\t")
  {
    complete();
    return;
  }
  // The return key types a line feed: the line runs as a command text.
  if (typed == "\n" || typed == "\r")
  {
    runInputLine();
    return;
  }
  inputLine_ += typed;
  showInputLine();
}

void CommandInterface::receiveDeleteBackward()
{
  if (inputLine_.empty())
  {
    return;
  }
  inputLine_.pop_back();
  showInputLine();
}

void CommandInterface::runInputLine()
{
  if (!active_ || inputLine_.empty())
  {
    return;
  }
  // Copied so that the input line can be shown empty before anything runs. After a parse error the
  // text is not put back; it remains as the echo in the log memory.
  const std::string line = inputLine_;
  inputLine_.clear();
  showInputLine();
  history_.push_back(line);
  historyPosition_ = -1;
  if (logMemory_ != nullptr)
  {
    logMemory_->addText("> " + line);
  }
  std::string error;
  scripting::CommandList list = scripting::parseCommandList(queries_, line, error);
  if (!error.empty())
  {
    logger_log(LOG_LEVEL_WARNING, "Console: %s", z2d::utils::escapedForLog(error).c_str());
    return;
  }
  // Typed commands run only while the game lets the player's commands in.
  commands_.runUserCommands(list, scripting::EvalContext{});
}

// Extends the line as far as all candidates agree, and lists them when it cannot be extended. With
// the made-up names "toggleGrid" and "toggleMap", typing "to" and completing gives "toggle";
// completing again adds no letter, so both names go to the log memory.
void CommandInterface::complete()
{
  if (!active_)
  {
    return;
  }
  std::vector<std::string> candidates;
  for (std::string& name : commands_.completions(inputLine_))
  {
    // These two are only left out of the offers; nothing here stops the player from typing them in
    // full.
    if (name != "showCommandInterface" && name != "hideCommandInterface")
    {
      candidates.push_back(std::move(name));
    }
  }
  if (candidates.empty())
  {
    return;
  }
  if (candidates.size() == 1)
  {
    inputLine_ = candidates.front();
    showInputLine();
    return;
  }
  std::sort(candidates.begin(), candidates.end());
  // Comparing starts after the typed text, relying on completions() to return names that begin
  // with it.
  std::size_t common = inputLine_.size();
  const std::string& first = candidates.front();
  while (common < first.size() && std::all_of(candidates.begin(), candidates.end(),
                                              [&](const std::string& name) {
                                                // The length test has to come before the index; a
                                                // name that is used up ends the common part.
                                                return name.size() > common && name[common] == first[common];
                                              }))
  {
    ++common;
  }
  if (common > inputLine_.size())
  {
    inputLine_ = first.substr(0, common);
    showInputLine();
    return;
  }
  if (logMemory_ != nullptr)
  {
    logMemory_->addText(z2d::utils::formatColumns(candidates, 80));
  }
}

// Counts under the current verbosity. Indexes passed to line() must use the same verbose_ value,
// or they would refer to the other view.
int32_t CommandInterface::shownLineCount() const
{
  return logMemory_ != nullptr ? logMemory_->lineCount(verbose_) : 0;
}

void CommandInterface::refresh()
{
  if (!active_ || inputLabel_ == nullptr || logMemory_ == nullptr)
  {
    return;
  }
  const int32_t change = logMemory_->changeCounter();
  if (change == lastChange_)
  {
    return;
  }
  lastChange_ = change;
  const int32_t count = shownLineCount();
  const int32_t shown = std::min(capacity_, count);
  // Labels are added but not removed, so a later opening with a smaller capacity can leave more
  // than needed; the loop below hides the surplus.
  while (static_cast<int32_t>(lineLabels_.size()) < shown)
  {
    engine::Label* label = makeConsoleLineLabel(layer_, "");
    if (label == nullptr)
    {
      break;
    }
    lineLabels_.push_back(label);
  }
  const int32_t first = count > capacity_ ? count - capacity_ : 0;
  float y = top_ - lineHeight_;
  // A short log is pushed down to rest just above the input line: 3 lines with a capacity of 8
  // start 5 line heights lower.
  if (count < capacity_)
  {
    y -= static_cast<float>(capacity_ - count) * lineHeight_;
  }
  const float x = std::round(scrollX_ + textX_);
  for (int32_t i = 0; i < static_cast<int32_t>(lineLabels_.size()); ++i)
  {
    engine::Label* label = lineLabels_[static_cast<std::size_t>(i)];
    if (i >= shown)
    {
      label->assignVisibility(false);
      continue;
    }
    label->assignPosition(engine::Vector2F(x, y));
    y -= lineHeight_;
    const int32_t index = i + first + lineOffset_;
    // lineOffset_ is only recomputed by scroll(), so it may not fit the present count; such rows
    // are left blank.
    if (index < 0 || index >= count)
    {
      label->assignText("");
    }
    else
    {
      const core::LogLine line = logMemory_->line(index, verbose_);
      label->assignText(line.text.size() > MAX_LINE_BYTES ? line.text.substr(0, MAX_LINE_BYTES) : line.text);
      label->assignTextColour(consoleColourOfLevel(line.level));
    }
    label->assignVisibility(true);
  }
}

bool CommandInterface::scroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  // Only the height is compared: a point on or below the console's lower edge is refused, which
  // leaves that scroll to others.
  if (!active_ || !(location.y > top_ - consoleHeight_))
  {
    return false;
  }
  const float oldX = scrollX_;
  // A shift within float rounding error of zero still counts as the left edge.
  const bool wasAtLeftEdge = !(scrollX_ < -1.1920929e-7f);
  scrollX_ += delta.x * kConsoleScrollFactor;
  scrollY_ += delta.y * kConsoleScrollFactor;
  // From the left edge, a mostly vertical move must not drift sideways: a delta of (-3, 20) leaves
  // scrollX_ at 0. Once the text is shifted, both directions count.
  if (wasAtLeftEdge && std::fabs(delta.x) < std::fabs(delta.y))
  {
    scrollX_ = 0.0f;
  }
  scrollX_ = std::clamp(scrollX_, -kConsoleMaxSideScroll, 0.0f);
  const int32_t count = shownLineCount();
  int32_t offset = 0;
  if (count > capacity_ && lineHeight_ > 0.0f)
  {
    // scrollY_ gathers small deltas over several calls until they round to a line: at line height
    // 40, -50 gives -1, one line back from the newest.
    offset = static_cast<int32_t>(std::lround(scrollY_ / lineHeight_));
    // At either end scrollY_ is reset along with the offset, so that overshoot need not be
    // scrolled back first. With 20 lines and a capacity of 8 the offset runs from -12 to 0.
    if (offset >= 1)
    {
      scrollY_ = 0.0f;
      offset = 0;
    }
    else if (offset < capacity_ - count)
    {
      offset = capacity_ - count;
      scrollY_ = lineHeight_ * static_cast<float>(capacity_ - count);
    }
  }
  if (offset != lineOffset_ || std::fabs(scrollX_ - oldX) > 0.5f)
  {
    lineOffset_ = offset;
    // Nothing is drawn here; this makes the next refresh() lay the lines out again.
    lastChange_ = -1;
  }
  return true;
}

} // namespace menuui
