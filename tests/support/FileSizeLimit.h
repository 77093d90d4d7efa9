// Limits the size of files this process writes for the life of the object, so that a write stops
// part-way as it would on a full disk; the write then fails with EFBIG instead of the signal.
#pragma once

#include <csignal>

#include <sys/resource.h>

namespace testsupport
{

class FileSizeLimit
{
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    ::getrlimit(RLIMIT_FSIZE, &previous);
    struct rlimit limited = previous;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit()
  {
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousHandler);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
  struct rlimit previous;
  void (*previousHandler)(int);
};

} // namespace testsupport
