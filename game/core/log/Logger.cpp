#include "game/core/log/Logger.h"

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/file.h>
#include <sys/time.h>

namespace
{

constexpr unsigned consoleOutput = 1u << 0;
constexpr unsigned fileOutput = 1u << 1;
constexpr int64_t defaultMaxFileSize = 0x100000;
constexpr std::size_t historyBufferSize = 2048;

// Flags, minimum level and sink are read outside the lock, so they are atomics; everything else is
// touched only under the lock.
std::atomic<unsigned> outputFlags{0};
std::atomic<unsigned> minimumLevel{LOG_LEVEL_INFO};
std::atomic<int> lockCreated{0};
std::atomic<LoggerHistorySink> historySink{nullptr};

FILE* consoleStream = nullptr;
FILE* logFile = nullptr;
char fileName[256];
int64_t maxFileSize = 0;
uint8_t backupCount = 0;
int64_t currentFileSize = 0;

// Statically initialised, so no thread can ever see it half made.
pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

// Programming errors stop the program in every build: logging through a half-set-up logger would
// write through stale or null streams.
void require(bool condition, const char* text)
{
  if (condition)
    return;
  fprintf(stderr, "ERROR: logger: assertion failed: %s\n", text);
  abort();
}

const char* levelWord(LogLevel level)
{
  static const char* const words[] = {"trace", "debug", "info", "warning", "error", "fatal"};
  return level < sizeof(words) / sizeof(words[0]) ? words[level] : "";
}

bool fileExists(const char* path)
{
  FILE* file = fopen(path, "r");
  if (file == nullptr)
    return false;
  fclose(file);
  return true;
}

int64_t sizeOfFile(const char* path)
{
  FILE* file = fopen(path, "rb");
  if (file == nullptr)
    return 0;
  int64_t size = 0;
  if (fseeko(file, 0, SEEK_END) == 0)
    size = ftello(file);
  fclose(file);
  return size < 0 ? 0 : size;
}

int64_t counted(int written)
{
  return written < 0 ? 0 : written;
}

// Each line is flushed as it is written: a crash, a kill or an exit without unwinding then loses
// nothing that was logged, and a reader of the run log sees every line at once.
int64_t writeLine(FILE* stream, const char* timeText, const char* word, const char* format, va_list args)
{
  va_list copy;
  va_copy(copy, args);
  int64_t total = counted(fprintf(stream, "%s %s : ", timeText, word));
  total += counted(vfprintf(stream, format, copy));
  total += fputc('\n', stream) == EOF ? 0 : 1;
  va_end(copy);
  fflush(stream);
  return total;
}

void closeLogFile()
{
  if (logFile == nullptr)
    return;
  fclose(logFile);
  logFile = nullptr;
}

// Opens the log file for appending and holds a shared advisory lock on it while it is open: other
// running copies of the program prune old logs from the same folder, and skip one that is locked.
FILE* openLogFile(const char* path)
{
  FILE* file = fopen(path, "a");
  if (file != nullptr)
    flock(fileno(file), LOCK_SH | LOCK_NB);
  return file;
}

// Shifts the backups up by one and starts a fresh base file. Runs under the lock. False when the
// base file cannot be opened again: the size stays as it was, so the next file line retries.
bool rotate()
{
  closeLogFile();
  char source[LOGGER_BACKUP_NAME_SIZE];
  char target[LOGGER_BACKUP_NAME_SIZE];
  for (unsigned index = backupCount; index >= 1; --index)
  {
    getBackupFileName(static_cast<unsigned char>(index - 1), source, sizeof(source));
    getBackupFileName(static_cast<unsigned char>(index), target, sizeof(target));
    if (fileExists(target) && remove(target) != 0)
      fprintf(stderr, "ERROR: logger: Failed to remove file: `%s`\n", target);
    if (fileExists(source) && rename(source, target) != 0)
      fprintf(stderr, "ERROR: logger: Failed to rename file: `%s` -> `%s`\n", source, target);
  }
  logFile = openLogFile(fileName);
  if (logFile == nullptr)
  {
    fprintf(stderr, "ERROR: logger: Failed to open file: `%s`\n", fileName);
    return false;
  }
  currentFileSize = sizeOfFile(fileName);
  return true;
}

} // namespace

int logger_initConsoleLogger(FILE* output)
{
  if (output == nullptr)
    output = stdout;
  require(output == stdout || output == stderr, "output must be stdout or stderr");
  lockCreated.store(1);
  pthread_mutex_lock(&lock);
  consoleStream = output;
  outputFlags.fetch_or(consoleOutput);
  pthread_mutex_unlock(&lock);
  return 1;
}

int logger_initFileLogger(const char* filename, int64_t maxSize, unsigned char maxBackupFiles)
{
  require(filename != nullptr, "filename must not be NULL");
  require(strnlen(filename, sizeof(fileName)) < sizeof(fileName),
          "filename exceeds the maximum number of characters");
  lockCreated.store(1);
  pthread_mutex_lock(&lock);
  closeLogFile();
  logFile = openLogFile(filename);
  if (logFile == nullptr)
  {
    fprintf(stderr, "ERROR: logger: Failed to open file: `%s`\n", filename);
    pthread_mutex_unlock(&lock);
    return 0;
  }
  currentFileSize = sizeOfFile(filename);
  memcpy(fileName, filename, strlen(filename) + 1);
  maxFileSize = maxSize > 0 ? maxSize : defaultMaxFileSize;
  backupCount = maxBackupFiles;
  outputFlags.fetch_or(fileOutput);
  pthread_mutex_unlock(&lock);
  return 1;
}

void logger_setLevel(LogLevel level)
{
  minimumLevel.store(level, std::memory_order_relaxed);
}

void logger_setHistorySink(LoggerHistorySink sink)
{
  historySink.store(sink);
}

void getBackupFileName(unsigned char index, char* output, std::size_t size)
{
  char indexname[5]; // "." and up to three digits
  require(size >= strlen(fileName) + sizeof(indexname), "size >= strlen(basename) + sizeof(indexname)");
  if (index == 0)
  {
    memcpy(output, fileName, strlen(fileName) + 1);
    return;
  }
  snprintf(indexname, sizeof(indexname), ".%u", static_cast<unsigned>(index));
  snprintf(output, size, "%s%s", fileName, indexname);
}

void logger_log(LogLevel level, const char* format, ...)
{
  const unsigned flags = outputFlags.load(std::memory_order_relaxed);
  require(lockCreated.load() != 0 && flags != 0, "logger is not initialized");
  if (minimumLevel.load(std::memory_order_relaxed) > level)
    return;

  // The time is taken before the lock: lines of different threads may come slightly out of order.
  timeval now;
  gettimeofday(&now, nullptr);
  tm local;
  localtime_r(&now.tv_sec, &local);
  char timeText[32];
  const std::size_t length = strftime(timeText, sizeof(timeText), "%Y-%m-%d %H:%M:%S", &local);
  snprintf(timeText + length, sizeof(timeText) - length, ".%03ld", static_cast<long>(now.tv_usec / 1000));
  const char* word = levelWord(level);

  va_list args;
  va_start(args, format);
  pthread_mutex_lock(&lock);
  if ((flags & consoleOutput) != 0)
    writeLine(consoleStream, timeText, word, format, args);
  if ((flags & fileOutput) != 0)
  {
    if (currentFileSize >= maxFileSize)
    {
      if (rotate())
        currentFileSize += writeLine(logFile, timeText, word, format, args);
    }
    else if (logFile != nullptr)
    {
      currentFileSize += writeLine(logFile, timeText, word, format, args);
    }
  }
  const LoggerHistorySink sink = historySink.load();
  // The history (the console's view of the log) gets every line the run log gets; a message longer
  // than the buffer reaches it cut, not lost.
  if (sink != nullptr)
  {
    char message[historyBufferSize];
    va_list copy;
    va_copy(copy, args);
    const int written = vsnprintf(message, sizeof(message), format, copy);
    va_end(copy);
    if (written > 0)
      sink(message, level);
  }
  pthread_mutex_unlock(&lock);
  va_end(args);
}
