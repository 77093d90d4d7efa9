// Start-up of this run's log file: picks a dated name in the writable folder, prunes older run logs
// and points the logger at the console and the new file.
#pragma once

#include "game/core/LogHistory.h"

#include <ctime>

namespace core
{

// Opens the run log for a run started now; see the overload.
LogHistory& openRunLog();

// Opens the run log for a run started at the given time: creates the writable folder when missing,
// claims "log-" + local start time ("%Y-%m-%d_%H-%M-%S") + ".txt" there (with "-2", "-3", ... before
// ".txt" when another run of the same second holds the name), deletes all but the four newest
// earlier run logs, creates the process-wide log history and starts the logger on standard output
// and the file (1 MiB, 6 backups, level info). Returns the new history. A log that another running
// copy of the program holds (the logger keeps an advisory lock on its file) is never deleted.
LogHistory& openRunLog(std::time_t startTime);

} // namespace core
