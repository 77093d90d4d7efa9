// In-memory list of recent log and console lines, shown by the command console and copied by the
// about window; it also counts a run's warning, error and fatal lines for a closing summary.
#pragma once

#include <deque>
#include <mutex>
#include <string>

namespace core
{

// One line of the history: its text and its log level (0 trace ... 5 fatal).
struct LogLine
{
  std::string text;
  int level = 0;
};

// Lines arrive from logging threads (under the logger's lock) while the console reads them on the
// main thread, so every operation takes the history's own lock.
class LogHistory
{
public:
  // Each list keeps at most this many records, dropping the oldest.
  static constexpr size_t maxLines = 129;

  explicit LogHistory(std::string logPath);

  // A message from the logger: labelled with its level word, split at line feeds.
  void addLogLine(const std::string& text, int level);
  // Console text: split at line feeds, stored at level info, never counted.
  void addText(const std::string& text);

  // Records in the all-lines list (true) or the info-lines list (false).
  int lineCount(bool all) const;
  // A copy of the record at that index (0 = oldest); an index out of range gives an empty record.
  LogLine line(int index, bool all) const;
  // Advances with every added line; the console redraws when it differs from what it last drew.
  int changeCounter() const;
  // Logs the warning, error and fatal counts and the log path when any of them is above 0.
  void printSummary() const;
  // The info lines' texts joined with "\n".
  std::string infoText() const;
  const std::string& logPath() const { return logPath_; }

  // The process-wide history; null before core::openRunLog ran.
  static LogHistory* shared();
  // Makes a new process-wide history for this log path. Earlier ones stay alive (never destroyed),
  // so pointers that the console or the logger hold stay valid.
  static LogHistory& createShared(std::string logPath);

private:
  void appendLocked(std::string piece, int level);

  mutable std::mutex mutex_;
  std::deque<LogLine> infoLines_;
  std::deque<LogLine> allLines_;
  int changeCounter_ = 0;
  int warningCount_ = 0;
  int errorCount_ = 0;
  int fatalCount_ = 0;
  const std::string logPath_;
};

} // namespace core
