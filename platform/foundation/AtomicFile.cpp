#include "platform/foundation/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation
{
namespace
{

// Opens a fresh temporary file in the folder of path; -1 when none can be made.
int openTemporaryBeside(const std::string& path, std::string& temporary)
{
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    temporary = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
    {
      return fd;
    }
  }
  return -1;
}

bool writeAll(int fd, const unsigned char* bytes, std::size_t length)
{
  while (length > 0)
  {
    ssize_t written = ::write(fd, bytes, length);
    if (written < 0)
    {
      if (errno == EINTR)
      {
        continue;
      }
      return false;
    }
    if (written == 0)
    {
      return false;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

std::string folderOf(const std::string& path)
{
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
  {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length)
{
  if (path.empty() || path.back() == '/' || (bytes == nullptr && length > 0))
  {
    return false;
  }
  std::string temporary;
  int fd = openTemporaryBeside(path, temporary);
  if (fd < 0)
  {
    return false;
  }
  bool ok = writeAll(fd, static_cast<const unsigned char*>(bytes), length);
  struct stat existing;
  if (ok && ::stat(path.c_str(), &existing) == 0)
  {
    ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  }
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok)
  {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable; the data is already safe, so a failure here is not fatal.
  int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0)
  {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

} // namespace platform::foundation
