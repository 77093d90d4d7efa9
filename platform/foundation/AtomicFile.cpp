#include "platform/foundation/AtomicFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::foundation
{
namespace
{

// The longest file name the folders we write to accept.
constexpr std::size_t maxNameLength = 255;
// Links followed before giving up on a chain (the kernel's own limit).
constexpr int maxLinkHops = 40;

std::string folderOf(const std::string& path)
{
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
  {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string nameOf(const std::string& path)
{
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a write of path lands in: a symbolic link is followed (also one that points nowhere
// yet), so that the link stays a link and its target gets the new contents. Empty when the chain
// of links does not end.
std::string followLinks(std::string path)
{
  for (int hop = 0; hop < maxLinkHops; ++hop)
  {
    struct stat own;
    if (::lstat(path.c_str(), &own) != 0 || !S_ISLNK(own.st_mode))
    {
      return path;
    }
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    if (length <= 0)
    {
      return std::string();
    }
    const std::string next(target, static_cast<std::size_t>(length));
    path = next.front() == '/' ? next : folderOf(path) + "/" + next;
  }
  return std::string();
}

// The part of the temporary names that stands for the target: the target's own name while the
// whole temporary name fits the file-name limit, else a shortened name with a hash of the full one.
std::string temporaryStem(const std::string& name)
{
  // Room for ".tmp.<pid>.<counter>" with the largest values.
  constexpr std::size_t suffixRoom = 4 + 1 + 10 + 1 + 10;
  if (name.size() + suffixRoom <= maxNameLength)
  {
    return name;
  }
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : name)
  {
    hash = (hash ^ c) * 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  // A cut inside a multi-byte character would leave a name that is not valid UTF-8.
  std::size_t keep = maxNameLength - suffixRoom - 1 - 16;
  while (keep > 0 && (static_cast<unsigned char>(name[keep]) & 0xC0) == 0x80)
  {
    --keep;
  }
  return name.substr(0, keep) + "~" + hex;
}

bool isDigits(const std::string& text)
{
  if (text.empty())
  {
    return false;
  }
  for (char c : text)
  {
    if (c < '0' || c > '9')
    {
      return false;
    }
  }
  return true;
}

// Removes the temporary files that writes of the same target left behind when their process died
// before finishing. Those of running processes (this one included) may still be in use and stay.
void removeLeftovers(const std::string& folder, const std::string& stem)
{
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr)
  {
    return;
  }
  const std::string prefix = stem + ".tmp.";
  const pid_t self = ::getpid();
  while (const struct dirent* entry = ::readdir(entries))
  {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0)
    {
      continue;
    }
    const std::string rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    if (dot == std::string::npos || !isDigits(rest.substr(0, dot)) || !isDigits(rest.substr(dot + 1)) ||
        dot > 9)
    {
      continue;
    }
    const pid_t owner = static_cast<pid_t>(std::stol(rest.substr(0, dot)));
    if (owner != self && ::kill(owner, 0) != 0 && errno == ESRCH)
    {
      ::unlink((folder + "/" + name).c_str());
    }
  }
  ::closedir(entries);
}

// Opens a fresh temporary file beside the target with the given permission bits from the start,
// so that its contents are never readable by more users than the final file's; -1 when none can
// be made.
int openTemporaryBeside(const std::string& folder, const std::string& stem, mode_t mode, bool exactMode,
                        std::string& temporary)
{
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 100; ++attempt)
  {
    temporary = folder + "/" + stem + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
    {
      // The process's file-creation mask may have narrowed the bits; a replaced file keeps its own.
      if (exactMode && ::fchmod(fd, mode) != 0)
      {
        ::close(fd);
        ::unlink(temporary.c_str());
        return -1;
      }
      return fd;
    }
    if (errno != EEXIST)
    {
      return -1;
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

} // namespace

bool writeFileAtomically(const std::string& path, const void* bytes, std::size_t length)
{
  if (path.empty() || path.back() == '/' || (bytes == nullptr && length > 0))
  {
    return false;
  }
  const std::string target = followLinks(path);
  if (target.empty() || target.back() == '/')
  {
    return false;
  }
  const std::string folder = folderOf(target);
  const std::string stem = temporaryStem(nameOf(target));
  removeLeftovers(folder, stem);

  struct stat existing;
  const bool replacing = ::stat(target.c_str(), &existing) == 0;
  const mode_t mode = replacing ? (existing.st_mode & 07777) : 0666;
  std::string temporary;
  int fd = openTemporaryBeside(folder, stem, mode, replacing, temporary);
  if (fd < 0)
  {
    return false;
  }
  bool ok = writeAll(fd, static_cast<const unsigned char*>(bytes), length);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok)
  {
    ::unlink(temporary.c_str());
    return false;
  }
  // Make the rename itself durable; the data is already safe, so a failure here is not fatal.
  int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd >= 0)
  {
    ::fsync(folderFd);
    ::close(folderFd);
  }
  return true;
}

} // namespace platform::foundation
