#pragma once
// The developer's on-screen console: a layer over the game that shows the latest log lines, an input
// line that takes typed text, and completion of command names. Closed until opened; "verbose"
// switches between every log level and info and above.

#include "engine/foundation/Vector2F.h"
#include "engine/runtime/TextInputDispatcher.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace core
{
class Config;
class LogHistory;
} // namespace core
namespace engine
{
class Label;
class Layer;
} // namespace engine
namespace scripting
{
class CommandManager;
class QueryManager;
} // namespace scripting
namespace z2d::utils
{
class KeyDescriptions;
}

namespace menuui
{

class KeyHandler;
class KeyMap;

class CommandInterface : public engine::IMEDelegate
{
public:
  // How many bytes of a log line a console line shows.
  static constexpr std::size_t MAX_LINE_BYTES = 256;
  static constexpr float FONT_SIZE = 32.0f;

  // The layer carries the console's labels; the log memory is the run log's history (the shared one
  // when null). Registers "showCommandInterface", "hideCommandInterface" and "verbose".
  CommandInterface(engine::Layer& layer, const scripting::QueryManager& queries,
                   scripting::CommandManager& commands, KeyHandler& keyHandler, core::Config& config,
                   const z2d::utils::KeyDescriptions& keyNames, core::LogHistory* logMemory = nullptr);
  ~CommandInterface() override;

  // Opens the console over the top part of the layer: it takes typed text (the key handler's text
  // entry goes to it: return runs the line, tab completes, the grave accent or escape closes), shows
  // the layer and an empty input line. Nothing when open already.
  void open();
  // The same for the console's own key: the character that key types right after its press is not
  // typed into the line.
  void openFromKey();
  // "hideCommandInterface": gives typed text back, hides the layer, empties the line.
  void close();
  bool isActive() const { return active_; }
  bool isVerbose() const { return verbose_; }
  const std::string& inputLine() const { return inputLine_; }

  // The window manager's per-frame step: redraws the lines when the log changed.
  void refresh();
  // A scroll over the console scrolls its lines; true when it was taken.
  bool scroll(const engine::Vector2F& location, const engine::Vector2F& delta);

  // The labels of the shown lines, top first (for tests and pictures).
  const std::vector<engine::Label*>& lineLabels() const { return lineLabels_; }
  engine::Label* inputLabel() const { return inputLabel_; }

  // engine::IMEDelegate
  bool canClaimTextInput() override { return true; }
  bool canReleaseTextInput() override { return true; }
  void receiveText(const char* text, std::size_t length) override;
  void receiveDeleteBackward() override;
  const std::string& readContentText() override { return inputLine_; }

private:
  void complete();
  void runInputLine();
  void showInputLine();
  void toggleVerbose();
  int32_t shownLineCount() const;

  KeyHandler& keyHandler_;
  // While open: the typed characters, return, tab, backspace and the keys that close the console.
  std::unique_ptr<KeyMap> keyMap_;
  bool active_ = false;
  bool skipNextText_ = false;
  engine::Layer& layer_;
  engine::Label* inputLabel_ = nullptr;
  std::vector<engine::Label*> lineLabels_;
  std::string inputLine_;
  const scripting::QueryManager& queries_;
  scripting::CommandManager& commands_;
  core::LogHistory* logMemory_;
  core::Config& config_;
  const z2d::utils::KeyDescriptions& keyNames_;
  int32_t capacity_ = 0;
  int32_t lastChange_ = -1;
  std::vector<std::string> history_;
  int32_t historyPosition_ = -1;
  float consoleHeight_ = 0.0f;
  float lineHeight_ = 0.0f;
  float scrollX_ = 0.0f;
  float scrollY_ = 0.0f;
  int32_t lineOffset_ = 0;
  float textX_ = 0.0f;
  float top_ = 0.0f;
  bool verbose_ = false;
};

} // namespace menuui
