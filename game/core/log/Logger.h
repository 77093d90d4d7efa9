// The game's logger: one call, logger_log, stamps a line with the local time and the level word and
// writes it to the console stream and to a run-log file that is rotated by size. A module of plain
// functions over process-wide state, safe to call from any thread once initialised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Text from outside used as the format may hold "%" sequences that read arguments never passed:
// every file that logs gets a warning for a format that is not a literal.
#pragma GCC diagnostic warning "-Wformat-security"

// A log level; any other value than the ones below is accepted and prints an empty level word.
using LogLevel = unsigned int;

inline constexpr LogLevel LOG_LEVEL_TRACE = 0;
inline constexpr LogLevel LOG_LEVEL_DEBUG = 1;
inline constexpr LogLevel LOG_LEVEL_INFO = 2;
inline constexpr LogLevel LOG_LEVEL_WARNING = 3;
inline constexpr LogLevel LOG_LEVEL_ERROR = 4;
inline constexpr LogLevel LOG_LEVEL_FATAL = 5;

// Size of the buffer that getBackupFileName fills.
inline constexpr std::size_t LOGGER_BACKUP_NAME_SIZE = 260;

// Switches console output on, to stdout (a null stream) or stderr; any other stream stops the program.
// Returns 1.
int logger_initConsoleLogger(FILE* output);

// Switches file output on, appending to filename (created when missing) and closing any file opened
// before. The file is rotated once it holds maxFileSize bytes (0 or negative: 1 MiB), keeping
// maxBackupFiles older files as filename.1, filename.2, ... Returns 1, or 0 when the file cannot be
// opened (reported on standard error). A null name or one of 256 bytes or more stops the program.
// While the logger has a file open it holds a shared advisory lock (flock) on it.
int logger_initFileLogger(const char* filename, int64_t maxFileSize, unsigned char maxBackupFiles);

// Lines with a level below this minimum are dropped; it starts at LOG_LEVEL_INFO.
void logger_setLevel(LogLevel level);

// Logs one line. The format is always a literal: outside text goes in as an argument of "%s".
// Calling it before either init call stops the program.
void logger_log(LogLevel level, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Receives each formatted message (without time and level) that passes the minimum level, every
// line the run log gets, cut at the history's buffer size; it runs under the logger's lock, so it must
// not log. The run-log set-up installs the log history (the console's view of the log) here; null
// removes it.
using LoggerHistorySink = void (*)(const char* message, LogLevel level);
void logger_setHistorySink(LoggerHistorySink sink);

// The name of backup number index of the current log file: the base name itself for 0, otherwise
// the base name followed by "." and the index. size must hold the base name plus 5 bytes.
void getBackupFileName(unsigned char index, char* output, std::size_t size);
