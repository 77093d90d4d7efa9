#include "game/utils/Paths.h"

#include "engine/foundation/FileUtils.h"
#include "game/core/log/Logger.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Bundle.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace z2d::utils
{

namespace
{

std::string withoutPrefix(const std::string& path, const std::string& prefix)
{
  if (!prefix.empty() && path.compare(0, prefix.size(), prefix) == 0)
  {
    return path.substr(prefix.size());
  }
  return path;
}

} // namespace

std::string libraryDirectory()
{
  engine::FileUtils* files = engine::FileUtils::shared();
  std::string writable = files != nullptr ? files->readWritablePath() : std::string();
  if (!writable.empty() && writable.back() == '/')
  {
    writable.pop_back();
  }
  if (writable.size() >= 10)
  {
    const size_t documents = writable.rfind("/Documents");
    if (documents != std::string::npos)
    {
      return writable.substr(0, documents) + "/Library/";
    }
  }
  // Every caller appends a file name, so the folder keeps its "/" here too.
  return writable.empty() ? writable : writable + "/";
}

std::string bundleDirectory()
{
  const std::string executableFolder = platform::foundation::Bundle::mainBundle().resourcePath();
  if (executableFolder.empty())
  {
    return "/";
  }
  return executableFolder.back() == '/' ? executableFolder : executableFolder + "/";
}

std::string bundleRelativePath(const std::string& path)
{
  return withoutPrefix(path, bundleDirectory());
}

std::string libraryRelativePath(const std::string& path)
{
  return withoutPrefix(path, libraryDirectory());
}

std::vector<DirectoryEntry> listDirectory(const std::string& directory)
{
  std::vector<DirectoryEntry> entries;
  DIR* dir = opendir(directory.c_str());
  if (dir == nullptr)
  {
    return entries;
  }
  while (const dirent* entry = readdir(dir))
  {
    const std::string name = entry->d_name;
    if (name.empty() || name[0] == '.')
    {
      continue;
    }
    // The entry's type saves a call per entry where the file system reports it; a link is not a
    // directory here, as for isDirectory.
    const bool directoryEntry =
        entry->d_type == DT_UNKNOWN ? isDirectory(directory + "/" + name) : entry->d_type == DT_DIR;
    entries.push_back({name, directoryEntry});
  }
  closedir(dir);
  return entries;
}

bool isDirectory(const std::string& path)
{
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool fileExists(const std::string& name)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  return files != nullptr && files->isFileExist(name);
}

bool removeFile(const std::string& fullPath)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  return files != nullptr && files->removeFile(fullPath);
}

std::string directoryOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
  {
    logger_log(LOG_LEVEL_WARNING, "Invalid path '%s'", path.c_str());
    return path;
  }
  return path.substr(0, slash + 1);
}

std::string baseNameOf(const std::string& path)
{
  const size_t slash = path.rfind('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos)
  {
    name.erase(dot);
  }
  return name;
}

bool readWholeFile(const std::string& path, std::string& text)
{
  text.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
  {
    return false;
  }
  // Data files are mostly a few kilobytes: one read into the chunk holds the whole file, and the text
  // is allocated once at its size. Asking the size first would cost a call as dear as a read.
  char chunk[16384];
  for (;;)
  {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n > 0)
    {
      text.append(chunk, static_cast<std::size_t>(n));
    }
    else if (n == 0 || errno != EINTR)
    {
      break;
    }
  }
  ::close(fd);
  return true;
}

std::string readTextFile(const std::string& path)
{
  std::string text;
  readWholeFile(path, text);
  return text;
}

unsigned char* readFileBytes(const std::string& path, size_t& size)
{
  size = 0;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
  {
    return nullptr;
  }
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || info.st_size < 0)
  {
    std::fclose(file);
    return nullptr;
  }
  const size_t expected = static_cast<size_t>(info.st_size);
  // At least one byte, so that an empty file still gives a buffer to free.
  auto* bytes = static_cast<unsigned char*>(std::malloc(expected > 0 ? expected : 1));
  if (bytes == nullptr)
  {
    std::fclose(file);
    return nullptr;
  }
  const size_t got = std::fread(bytes, 1, expected, file);
  std::fclose(file);
  if (got != expected)
  {
    std::free(bytes);
    return nullptr;
  }
  size = expected;
  return bytes;
}

void findSpriteSheetParts(const std::string& baseName, std::vector<std::string>& fullPaths)
{
  engine::FileUtils* files = engine::FileUtils::shared();
  if (files == nullptr)
  {
    return;
  }
  // The probe for the part after the last one is expected to fail: keep it quiet.
  const bool notices = files->readMissingFileNotice();
  files->assignMissingFileNotice(false);
  for (size_t n = fullPaths.size();; ++n)
  {
    const std::string fullPath =
        files->resolveFullPath(baseName + "/" + baseName + std::to_string(n) + ".plist");
    if (fullPath.empty())
    {
      break;
    }
    fullPaths.push_back(fullPath);
  }
  files->assignMissingFileNotice(notices);
}

bool writeFileAtomically(const std::string& fullPath, const std::string& content)
{
  errno = 0;
  if (!platform::foundation::writeFileAtomically(fullPath, content.data(), content.size()))
  {
    const char* reason = errno != 0 ? std::strerror(errno) : "not a file path";
    logger_log(LOG_LEVEL_WARNING, "Can't write '%s': %s", fullPath.c_str(), reason);
    return false;
  }
  return true;
}

namespace
{

// How many damaged copies are kept beside a file; past that the last name is reused.
constexpr int kDamagedCopies = 10;

// A name beside the file that no older damaged copy holds.
std::string damagedCopyName(const std::string& path)
{
  std::string kept = path + ".damaged";
  for (int i = 1; i < kDamagedCopies && fileExists(kept); ++i)
    kept = path + ".damaged-" + std::to_string(i);
  return kept;
}

} // namespace

bool keepDamagedFile(const std::string& path, std::string& kept)
{
  kept = damagedCopyName(path);
  return std::rename(path.c_str(), kept.c_str()) == 0;
}

bool keepDamagedCopy(const std::string& path, std::string& kept)
{
  kept = damagedCopyName(path);
  std::string text;
  errno = 0;
  if (!readWholeFile(path, text))
    return false;
  return platform::foundation::writeFileAtomically(kept, text.data(), text.size());
}

} // namespace z2d::utils
