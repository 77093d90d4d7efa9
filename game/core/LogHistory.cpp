/*
 * Turns log messages and console text into single-line records held in two bounded lists, one with
 * everything and one with level 2 and up. Both entry points split their text before taking the
 * lock, then pass each piece to the shared append step, which trims, stores and advances the
 * change counter. Readers take the same lock and get copies. The current process-wide history is
 * published through an atomic pointer, so finding it needs no lock.
 */
#include "game/core/LogHistory.h"

#include "game/core/log/Logger.h"
#include "game/utils/Strings.h"

#include <atomic>
#include <memory>
#include <vector>

namespace core
{

namespace
{

const char* levelWord(int level)
{
  static const char* const words[] = {"trace", "debug", "info", "warning", "error", "fatal"};
  return level >= 0 && level <= 5 ? words[level] : "";
}

std::vector<std::string> splitLines(const std::string& text)
{
  std::vector<std::string> pieces;
  z2d::utils::splitString(pieces, text, '\n');
  return pieces;
}

std::atomic<LogHistory*> sharedHistory{nullptr};

} // namespace

LogHistory::LogHistory(std::string logPath) : logPath_(std::move(logPath))
{
}

LogHistory* LogHistory::shared()
{
  return sharedHistory.load();
}

LogHistory& LogHistory::createShared(std::string logPath)
{
  static std::mutex keptMutex;
  static std::vector<std::unique_ptr<LogHistory>> kept;
  // Guards the list of histories against concurrent calls. Its elements are pointers, so growth of
  // the vector leaves the histories at their addresses.
  std::lock_guard<std::mutex> guard(keptMutex);
  kept.push_back(std::make_unique<LogHistory>(std::move(logPath)));
  sharedHistory.store(kept.back().get());
  return *kept.back();
}

// The caller must hold mutex_, which is not recursive. A full list goes from 129 to 128 records
// before the push brings it back to 129.
void LogHistory::appendLocked(std::string piece, int level)
{
  // Both lists are trimmed before every append, whichever list receives the piece.
  if (infoLines_.size() >= maxLines)
    infoLines_.pop_front();
  if (allLines_.size() >= maxLines)
    allLines_.pop_front();
  // This copy must come before the move below, which empties piece.
  if (level >= 2)
    infoLines_.push_back({piece, level});
  allLines_.push_back({std::move(piece), level});
  // Restarts at 0 after 0x7ffffffe, so the signed counter cannot overflow.
  changeCounter_ = changeCounter_ >= 0x7ffffffe ? 0 : changeCounter_ + 1;
}

void LogHistory::addLogLine(const std::string& text, int level)
{
  // The label goes on before the split, so "a\nb" at level 3 becomes "warning: a" and "b", both
  // with level 3.
  std::vector<std::string> pieces = splitLines(std::string(levelWord(level)) + ": " + text);
  std::lock_guard<std::mutex> guard(mutex_);
  for (std::string& piece : pieces)
    appendLocked(std::move(piece), level);
  // Counts messages, not pieces: that two-line warning adds 1.
  if (level == 3)
    ++warningCount_;
  else if (level == 4)
    ++errorCount_;
  else if (level == 5)
    ++fatalCount_;
}

void LogHistory::addText(const std::string& text)
{
  std::vector<std::string> pieces = splitLines(text);
  std::lock_guard<std::mutex> guard(mutex_);
  for (std::string& piece : pieces)
    appendLocked(std::move(piece), 2);
}

int LogHistory::lineCount(bool all) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return static_cast<int>(all ? allLines_.size() : infoLines_.size());
}

LogLine LogHistory::line(int index, bool all) const
{
  std::lock_guard<std::mutex> guard(mutex_);
  const std::deque<LogLine>& lines = all ? allLines_ : infoLines_;
  // An index taken from an earlier lineCount call may be stale, as the lock is released in
  // between.
  if (index < 0 || static_cast<size_t>(index) >= lines.size())
    return {};
  return lines[static_cast<size_t>(index)];
}

int LogHistory::changeCounter() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  return changeCounter_;
}

std::string LogHistory::infoText() const
{
  std::lock_guard<std::mutex> guard(mutex_);
  std::string text;
  for (const LogLine& record : infoLines_)
  {
    // Comparing addresses finds the first record, so no separator leads the text.
    if (&record != &infoLines_.front())
      text += '\n';
    text += record.text;
  }
  return text;
}

void LogHistory::printSummary() const
{
  // The counts are copied first: logging may feed this history again (under the logger's lock), so
  // the history's lock must not be held while logging.
  int warnings = 0;
  int errors = 0;
  int fatals = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    warnings = warningCount_;
    errors = errorCount_;
    fatals = fatalCount_;
  }
  if (warnings > 0)
    logger_log(LOG_LEVEL_WARNING, "%d warning log lines", warnings);
  if (errors > 0)
    logger_log(LOG_LEVEL_ERROR, "%d error log lines", errors);
  if (fatals > 0)
    logger_log(LOG_LEVEL_FATAL, "%d critical log lines", fatals);
  if (warnings > 0 || errors > 0 || fatals > 0)
    logger_log(LOG_LEVEL_INFO, "See full log file at: %s", logPath_.c_str());
}

} // namespace core
