// The application's change log (data/changelog.json): the lines of each version, in file order.
#pragma once

#include "game/utils/VersionNumber.h"

#include <cstddef>
#include <string>
#include <vector>

namespace core
{

struct ChangeLogEntry
{
  std::vector<std::string> lines;
  z2d::utils::VersionNumber version;
};

using ChangeLog = std::vector<ChangeLogEntry>;

// Reads data/changelog.json through the search paths. A missing or broken file gives an empty log
// (with the reader's message); elements without a "title" string or a "lines" array are dropped, and
// so are lines that are not strings.
ChangeLog readChangeLog();
// The same from a JSON text; the reader name heads its messages.
ChangeLog parseChangeLog(const std::string& text);

std::size_t changeLogEntryCount(const ChangeLog& log);
// Null when the index is not below the count.
const ChangeLogEntry* changeLogEntryAt(const ChangeLog& log, std::size_t index);
// The greatest version of the log (compared field by field); 0.0.0 for an empty log.
z2d::utils::VersionNumber newestChangeLogVersion(const ChangeLog& log);

} // namespace core
