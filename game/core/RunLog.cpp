#include "game/core/RunLog.h"

#include "game/core/WritableFolder.h"
#include "game/core/log/Logger.h"
#include "game/utils/Paths.h"
#include "game/utils/Strings.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace core
{

namespace
{

constexpr size_t keptEarlierLogs = 4;
// "log-" + 19 characters of time + ".txt".
constexpr size_t plainNameLength = 27;
constexpr size_t suffixStart = 23;
// Bounds the search for a free name when many runs start in the same second.
constexpr int maxSameSecondRuns = 1000;

struct EarlierLog
{
  std::string name;
  // Year, month, day, hour, minute, second, then the same-second run number (1 without suffix).
  std::array<int, 7> order;
};

std::string timeStamp(std::time_t startTime)
{
  std::tm local{};
  localtime_r(&startTime, &local);
  char text[32];
  const size_t length = std::strftime(text, sizeof text, "%Y-%m-%d_%H-%M-%S", &local);
  return std::string(text, length);
}

std::string logName(const std::string& stamp, int run)
{
  std::string name = "log-" + stamp;
  if (run > 1)
  {
    name += '-';
    name += std::to_string(run);
  }
  return name + ".txt";
}

// Creates the file only when nothing exists at the path, so that two runs never share a log, and
// holds a shared lock on it from the start (see heldLog); -1 when it was not created.
int claimFile(const std::string& path, bool& taken)
{
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  taken = fd < 0 && errno == EEXIST;
  if (fd >= 0)
    ::flock(fd, LOCK_SH | LOCK_NB);
  return fd;
}

// The first free run-log name of that second, with the claimed file held open in `held` (-1 when
// none was created). When no file can be created at all (an unwritable folder), the plain name is
// returned and the logger reports the failure to open it.
std::string claimRunLogName(const std::string& folder, const std::string& stamp, int& held)
{
  held = -1;
  for (int run = 1; run <= maxSameSecondRuns; ++run)
  {
    const std::string name = logName(stamp, run);
    bool taken = false;
    held = claimFile(folder + name, taken);
    if (held >= 0)
      return name;
    if (!taken)
      break;
  }
  return logName(stamp, 1);
}

// True when a running copy of the program holds the log: the logger keeps a shared lock on its
// file, so an exclusive one cannot be had. The lock taken here is dropped with the descriptor.
bool heldByARun(const std::string& path)
{
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

// Reads an earlier run log's stamp from its name; false for any other file (rotated backups,
// other texts) and for a stamp that cannot be read.
bool readEarlierLog(const std::string& name, EarlierLog& log)
{
  if (name.size() < plainNameLength || !z2d::utils::startsWith(name, "log-") ||
      !z2d::utils::endsWith(name, ".txt"))
    return false;
  const size_t suffixEnd = name.size() - 4;
  if (name.size() > plainNameLength)
  {
    // A same-second run: "-" and the run number before ".txt".
    if (name[suffixStart] != '-' || suffixEnd == suffixStart + 1)
      return false;
    for (size_t i = suffixStart + 1; i < suffixEnd; ++i)
      if (name[i] < '0' || name[i] > '9')
        return false;
  }
  static const std::array<std::pair<size_t, size_t>, 6> groups = {
      {{4, 4}, {9, 2}, {12, 2}, {15, 2}, {18, 2}, {21, 2}}};
  try
  {
    for (size_t i = 0; i < groups.size(); ++i)
      log.order[i] = std::stoi(name.substr(groups[i].first, groups[i].second), nullptr, 10);
    log.order[6] = name.size() > plainNameLength
                       ? std::stoi(name.substr(suffixStart + 1, suffixEnd - suffixStart - 1), nullptr, 10)
                       : 1;
  }
  catch (const std::exception&)
  {
    return false;
  }
  log.name = name;
  return true;
}

// Deletes all but the newest earlier run logs; the current run's log is never a candidate, and
// neither is one that another copy of the program, still running, holds.
void pruneEarlierLogs(const std::string& folder, const std::string& currentName)
{
  std::vector<EarlierLog> logs;
  for (const auto& entry : z2d::utils::listDirectory(folder))
  {
    EarlierLog log;
    if (entry.name != currentName && readEarlierLog(entry.name, log))
      logs.push_back(std::move(log));
  }
  if (logs.size() <= keptEarlierLogs)
    return;
  std::sort(logs.begin(), logs.end(),
            [](const EarlierLog& a, const EarlierLog& b) { return a.order < b.order; });
  for (size_t i = 0; i + keptEarlierLogs < logs.size(); ++i)
    if (!heldByARun(folder + logs[i].name))
      z2d::utils::removeFile(folder + logs[i].name);
}

// Runs under the logger's lock on whichever thread logged.
void feedHistory(const char* message, LogLevel level)
{
  if (LogHistory* history = LogHistory::shared())
    history->addLogLine(message, static_cast<int>(level));
}

} // namespace

LogHistory& openRunLog()
{
  return openRunLog(std::time(nullptr));
}

LogHistory& openRunLog(std::time_t startTime)
{
  std::string folder;
  const bool folderReady = prepareWritableFolder(folder);
  int claimed = -1;
  const std::string name = claimRunLogName(folder, timeStamp(startTime), claimed);
  if (folderReady)
    pruneEarlierLogs(folder, name);

  const std::string path = folder + name;
  LogHistory& history = LogHistory::createShared(path);
  logger_initConsoleLogger(nullptr);
  logger_initFileLogger(path.c_str(), 0x100000, 6);
  // The logger holds the log (and its lock) from here on.
  if (claimed >= 0)
    ::close(claimed);
  logger_setLevel(LOG_LEVEL_INFO);
  logger_setHistorySink(&feedHistory);
  if (!folderReady)
    logger_log(LOG_LEVEL_ERROR, "Cannot create the writable folder '%s'", folder.c_str());
  return history;
}

} // namespace core
