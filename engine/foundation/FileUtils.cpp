/*
 * Turns relative resource names into full paths and does whole-file reading, writing, listing and
 * removal. A file lookup tries the path cache, then the alias table, then every search directory
 * combined with every resolution directory, and caches the first hit under the name as requested.
 * Reads resolve the name and fill a sink sized from the file's stat, while writes take the path as
 * given. Lists, aliases and caches share one recursive mutex because locked methods call each
 * other; the process-wide instance has its own. A maker must be installed before shared() can
 * build that instance, and prepare() seeds its default lists.
 */
#include "engine/foundation/FileUtils.h"

#include "platform/foundation/AtomicFile.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <ftw.h>
#include <limits>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine
{
namespace
{

// Longest entry name and longest entry path a listing accepts.
constexpr std::size_t maxNameLength = 256;
constexpr std::size_t maxPathLength = 4096;

// Guards sharedInstance and sharedMaker. It is not recursive, so neither a maker nor a prepare()
// that it runs may call shared().
std::mutex sharedMutex;
std::unique_ptr<FileUtils> sharedInstance;
FileUtils::SharedMaker sharedMaker = nullptr;

// Whether probing code wants to hear about missing files; shared by every instance and kept
// across destroyShared.
std::atomic<bool> missingFileNotice{true};

// An empty path stays empty: as a resolution entry it means "no extra folder", and a "/" put in
// front of a candidate would make it start at the file-system root.
std::string withTrailingSlash(const std::string& path)
{
  return (path.empty() || path.back() == '/') ? path : path + "/";
}

bool isDirectoryMode(mode_t mode)
{
  return (mode & S_IFMT) == S_IFDIR;
}

// Whole-file writes replace the file atomically through the platform layer, so a reader never
// sees half a file and a failed write (a full disk) leaves the old file whole.
bool replaceFileContents(const std::string& path, const unsigned char* bytes, std::size_t length)
{
  // A path ending in "/" names a folder, not a file. Null bytes are accepted only together with
  // length 0, which asks for an empty file.
  if (path.empty() || path.back() == '/' || (bytes == nullptr && length > 0))
  {
    return false;
  }
  return platform::foundation::writeFileAtomically(path, bytes, length);
}

// Callback for the nftw walk in removeDirectory. A non-zero result ends the walk and becomes
// nftw's own result, so the first entry that cannot be deleted makes the removal fail; entries
// deleted before it stay deleted.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
  if (::remove(path) != 0)
  {
    std::perror(path);
    return -1;
  }
  return 0;
}

} // namespace

// ---- Sinks ----

bool FileUtils::StringSink::resize(std::size_t n)
{
  // A size the string cannot hold throws; turning that into false lets readContents close its file
  // before it returns.
  try
  {
    target.resize(n);
  }
  catch (const std::exception&)
  {
    return false;
  }
  return true;
}

unsigned char* FileUtils::StringSink::bytes()
{
  return target.empty() ? nullptr : reinterpret_cast<unsigned char*>(target.data());
}

bool FileUtils::DataSink::resize(std::size_t n)
{
  if (static_cast<std::uint64_t>(target.readLength()) == n)
  {
    return true;
  }
  // The buffer's length is kept as a signed 64-bit number, so a larger count could not be
  // recorded.
  if (n > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
  {
    return false;
  }
  // What realloc does with size 0 differs between C libraries, so emptying the buffer takes its
  // own path.
  if (n == 0)
  {
    target.freeBytes();
    return true;
  }
  // The target's bytes must come from the malloc family. When realloc fails, the old block is
  // untouched and still belongs to the target, so returning false loses nothing. When shrinking
  // after a short read, the first n bytes are kept.
  void* grown = std::realloc(target.readBytes(), n);
  if (grown == nullptr)
  {
    return false;
  }
  // realloc already released or reused the old block; the buffer must not free it again.
  target.adoptBytes(nullptr, 0);
  target.adoptBytes(static_cast<unsigned char*>(grown), static_cast<std::int64_t>(n));
  return true;
}

// ---- Shared instance ----

FileUtils* FileUtils::shared()
{
  // Held while the instance is made and prepared, so two threads making the first call cannot
  // build two instances.
  std::lock_guard<std::mutex> lock(sharedMutex);
  if (sharedInstance)
  {
    return sharedInstance.get();
  }
  if (sharedMaker == nullptr)
  {
    std::fprintf(stdout, "FileUtils: no platform file service is installed\n");
    std::fflush(stdout);
    return nullptr;
  }
  std::unique_ptr<FileUtils> instance = sharedMaker();
  // The instance is published only after prepare() succeeds; a failed one is destroyed on return
  // and sharedInstance stays empty.
  if (!instance || !instance->prepare())
  {
    return nullptr;
  }
  sharedInstance = std::move(instance);
  return sharedInstance.get();
}

void FileUtils::destroyShared()
{
  // Declared outside the locked block so that the destructor runs after the mutex is released and
  // may take it again. Pointers handed out earlier by shared() are invalid from then on.
  std::unique_ptr<FileUtils> old;
  {
    std::lock_guard<std::mutex> lock(sharedMutex);
    old = std::move(sharedInstance);
  }
}

void FileUtils::assignSharedMaker(SharedMaker maker)
{
  std::lock_guard<std::mutex> lock(sharedMutex);
  sharedMaker = maker;
}

FileUtils::FileUtils()
{
  filePathCache.max_load_factor(1.0f);
  directoryPathCache.max_load_factor(1.0f);
}

FileUtils::~FileUtils() = default;

// Appends to the lists instead of replacing them, so a second call would add the defaults twice.
// defaultRoot is copied as it stands, so a subclass has to set it before this runs. The empty
// resolution entry makes lookups try the plain folder.
bool FileUtils::prepare()
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  searchDirectories.push_back(defaultRoot);
  resolutionDirectories.push_back(std::string());
  return true;
}

// ---- Lists, aliases, caches ----

void FileUtils::clearPathCaches()
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  filePathCache.clear();
  directoryPathCache.clear();
}

std::unordered_map<std::string, std::string> FileUtils::readFullPathCache() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return filePathCache;
}

void FileUtils::assignSearchDirectories(const std::vector<std::string>& directories)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Copied before anything is cleared, because the argument may be one of this object's own lists.
  std::vector<std::string> requested = directories;
  clearPathCaches();
  searchDirectories.clear();
  bool hasDefaultRoot = false;
  for (const std::string& entry : requested)
  {
    hasDefaultRoot = hasDefaultRoot || entry == defaultRoot;
    // With defaultRoot "/app/", the entry "mods" becomes "/app/mods/". The two are joined without
    // a separator, so defaultRoot has to end in "/" itself.
    searchDirectories.push_back(withTrailingSlash(isAbsolute(entry) ? entry : defaultRoot + entry));
  }
  // The default root stays searchable: unless the caller placed it explicitly, it goes last and
  // every requested directory wins over it.
  if (!hasDefaultRoot)
  {
    searchDirectories.push_back(defaultRoot);
  }
  requestedSearchDirectories = std::move(requested);
}

// Names already in the cache keep their old path, even if the new directory is put in front and
// holds a file of that name; clearPathCaches() makes them resolve afresh. Names that did not
// resolve are not cached, so they see the new directory at once.
void FileUtils::addSearchDirectory(const std::string& path, bool front)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::string full = withTrailingSlash(isAbsolute(path) ? path : defaultRoot + path);
  if (front)
  {
    requestedSearchDirectories.insert(requestedSearchDirectories.begin(), path);
    searchDirectories.insert(searchDirectories.begin(), full);
  }
  else
  {
    requestedSearchDirectories.push_back(path);
    searchDirectories.push_back(full);
  }
}

std::vector<std::string> FileUtils::readSearchDirectories() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return searchDirectories;
}

std::vector<std::string> FileUtils::readRequestedSearchDirectories() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return requestedSearchDirectories;
}

void FileUtils::assignResolutionDirectories(const std::vector<std::string>& directories)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // An unchanged list keeps the caches. The comparison is with the stored form, so {"hd/", ""}
  // matches itself on the next call, while {"hd"} is rebuilt each time.
  if (directories == resolutionDirectories)
  {
    return;
  }
  clearPathCaches();
  std::vector<std::string> rebuilt;
  bool hasEmpty = false;
  for (const std::string& entry : directories)
  {
    hasEmpty = hasEmpty || entry.empty();
    rebuilt.push_back(withTrailingSlash(entry));
  }
  // Without an empty entry, files outside the resolution folders could not be found. {"hd"}
  // becomes {"hd/", ""}, so the plain folder is tried last.
  if (!hasEmpty)
  {
    rebuilt.push_back(std::string());
  }
  resolutionDirectories = std::move(rebuilt);
}

void FileUtils::addResolutionDirectory(const std::string& directory, bool front)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  std::string entry = withTrailingSlash(directory);
  // An entry added at the back lands behind an existing "" entry and is tried only when the plain
  // folder has no match. As with addSearchDirectory, cached paths stay.
  resolutionDirectories.insert(front ? resolutionDirectories.begin() : resolutionDirectories.end(), entry);
}

std::vector<std::string> FileUtils::readResolutionDirectories() const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return resolutionDirectories;
}

void FileUtils::assignWritablePath(const std::string& path)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  writablePath = path;
}

void FileUtils::assignMissingFileNotice(bool on)
{
  missingFileNotice = on;
}

bool FileUtils::readMissingFileNotice() const
{
  return missingFileNotice;
}

// A name without an alias stands for itself, so callers need no separate test. Only one step is
// taken: a target that is itself an alias is not looked up again.
std::string FileUtils::readAliasTarget(const std::string& name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  auto found = aliases.find(name);
  return found == aliases.end() ? name : found->second.stringValue();
}

void FileUtils::assignAliases(const ValueStringMap& map)
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  // Cached paths were found through the old aliases and would hide the new ones.
  clearPathCaches();
  if (&map != &aliases)
  {
    aliases = map;
  }
}

// Replaces the aliases only if the document has a "metadata" map with "version" 1 and a
// "filenames" map; when a check fails, the present aliases stay. The base readValueMapFromFile
// returns an empty map, so this has an effect only in a subclass that overrides it.
void FileUtils::loadAliasFile(const std::string& name)
{
  std::string fullPath = resolveFullPath(name);
  if (fullPath.empty())
  {
    return;
  }
  ValueStringMap document = readValueMapFromFile(fullPath);
  auto metadata = document.find("metadata");
  if (metadata == document.end() || metadata->second.readKind() != Value::Kind::StringMap)
  {
    return;
  }
  const ValueStringMap& fields = metadata->second.stringMapRef();
  auto version = fields.find("version");
  if (version == fields.end() || version->second.intValue() != 1)
  {
    return;
  }
  auto filenames = document.find("filenames");
  if (filenames != document.end() && filenames->second.readKind() == Value::Kind::StringMap)
  {
    assignAliases(filenames->second.stringMapRef());
  }
}

// ---- Resolution ----

std::string FileUtils::resolveFullPath(const std::string& name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (name.empty())
  {
    return std::string();
  }
  if (isAbsolute(name))
  {
    // Returned without looking at the disk, so a non-empty result for an absolute name does not
    // prove that the file exists.
    return name;
  }
  auto cached = filePathCache.find(name);
  if (cached != filePathCache.end())
  {
    return cached->second;
  }
  std::string target = readAliasTarget(name);
  // Search directories form the outer loop, so even the last resolution entry of one directory
  // wins over the first entry of the next.
  for (const std::string& search : searchDirectories)
  {
    for (const std::string& resolution : resolutionDirectories)
    {
      std::string candidate = readFileCandidate(target, resolution, search);
      if (!candidate.empty())
      {
        // The key is the requested name, not the alias target. Misses are not stored, so a file
        // created later is found; a stored path is returned without a new existence test until the
        // caches are cleared.
        filePathCache[name] = candidate;
        return candidate;
      }
    }
  }
  return std::string();
}

std::string FileUtils::readFileCandidate(const std::string& name, const std::string& resolutionDirectory,
                                         const std::string& searchDirectory) const
{
  std::size_t slash = name.rfind('/');
  std::string directoryPart = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
  std::string filePart = slash == std::string::npos ? name : name.substr(slash + 1);
  // The resolution folder goes directly in front of the file name: "ui/a.png" with search "/app/"
  // and resolution "hd/" gives "/app/ui/hd/a.png".
  return readFileInDirectory(searchDirectory + directoryPart + resolutionDirectory, filePart);
}

std::string FileUtils::readFileInDirectory(const std::string& directory, const std::string& fileName) const
{
  std::string path = withTrailingSlash(directory) + fileName;
  return fileExistsAt(path) ? path : std::string();
}

std::string FileUtils::resolveDirectoryPath(const std::string& directory) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  if (directory.empty())
  {
    return std::string();
  }
  if (isAbsolute(directory))
  {
    return directory;
  }
  auto cached = directoryPathCache.find(directory);
  if (cached != directoryPathCache.end())
  {
    return cached->second;
  }
  // The slash is added before the alias lookup, so a folder alias matches only if its key ends in
  // "/". The cache uses the name as passed, so "ui" and "ui/" get separate entries.
  std::string target = readAliasTarget(withTrailingSlash(directory));
  for (const std::string& search : searchDirectories)
  {
    for (const std::string& resolution : resolutionDirectories)
    {
      std::string candidate = readDirectoryCandidate(target, resolution, search);
      if (!candidate.empty() && directoryExistsAt(candidate))
      {
        directoryPathCache[directory] = candidate;
        return candidate;
      }
    }
  }
  return std::string();
}

std::string FileUtils::readDirectoryCandidate(const std::string& directory,
                                              const std::string& resolutionDirectory,
                                              const std::string& searchDirectory) const
{
  // Unlike for files, the resolution folder comes before the whole directory: "ui/" with search
  // "/app/" and resolution "hd/" gives "/app/hd/ui/".
  return searchDirectory + resolutionDirectory + directory;
}

// Pure text work with no search and no existence test: "b.png" relative to "maps/a.tmx" gives
// "maps/b.png". A reference without a slash adds no folder.
std::string FileUtils::resolveRelativeTo(const std::string& name, const std::string& referenceFile) const
{
  std::size_t slash = referenceFile.rfind('/');
  std::string folder = slash == std::string::npos ? std::string() : referenceFile.substr(0, slash + 1);
  return folder + readAliasTarget(name);
}

bool FileUtils::isFileExist(const std::string& name) const
{
  // Absolute names need the direct test because resolveFullPath returns them unchecked.
  return isAbsolute(name) ? fileExistsAt(name) : !resolveFullPath(name).empty();
}

bool FileUtils::isDirectoryExist(const std::string& name) const
{
  std::lock_guard<std::recursive_mutex> lock(mutex);
  return isAbsolute(name) ? directoryExistsAt(name) : !resolveDirectoryPath(name).empty();
}

bool FileUtils::directoryExistsAt(const std::string& fullPath) const
{
  struct stat info;
  // stat follows symbolic links, so a link to a folder counts as a folder.
  return ::stat(fullPath.c_str(), &info) == 0 && isDirectoryMode(info.st_mode);
}

bool FileUtils::isAbsolute(const std::string& path) const
{
  return !path.empty() && path[0] == '/';
}

std::string FileUtils::readLowerExtension(const std::string& path) const
{
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos)
  {
    return std::string();
  }
  std::string extension = path.substr(dot);
  for (char& c : extension)
  {
    // tolower is undefined for negative values other than EOF, which a plain char above 127 can
    // be; hence the detour through unsigned char.
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return extension;
}

// The base passes paths through unchanged. A subclass can map them here for the system calls,
// while listings still report the unmapped form.
std::string FileUtils::readOpenablePath(const std::string& fullPath) const
{
  return fullPath;
}

// ---- Reading ----

FileUtils::ReadStatus FileUtils::readContents(const std::string& name, ContentSink& sink) const
{
  if (name.empty())
  {
    return ReadStatus::Missing;
  }
  std::string fullPath = resolveFullPath(name);
  if (fullPath.empty())
  {
    return ReadStatus::Missing;
  }
  std::string path = readOpenablePath(fullPath);
  struct stat info;
  if (::stat(path.c_str(), &info) != 0)
  {
    return ReadStatus::ReadFailed;
  }
  // Tested before opening, because fopen on a named pipe could block and a folder can open without
  // an error.
  if (!S_ISREG(info.st_mode))
  {
    return ReadStatus::NotRegularFile;
  }
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr)
  {
    return ReadStatus::OpenFailed;
  }
  // The size is the one stat reported: if the file grows meanwhile, the extra bytes are not read;
  // if it shrinks, the read counts as short.
  std::size_t size = static_cast<std::size_t>(info.st_size);
  if (!sink.resize(size))
  {
    std::fclose(file);
    return ReadStatus::ReadFailed;
  }
  // An empty file is a success. fread is skipped because the sink's pointer may then be null.
  std::size_t count = size == 0 ? 0 : std::fread(sink.bytes(), 1, size, file);
  std::fclose(file);
  if (count < size)
  {
    // Trims the sink to what arrived: with 60 of 100 bytes read, the caller gets 60 bytes and
    // ReadFailed, not 40 bytes of filler.
    sink.resize(count);
    return ReadStatus::ReadFailed;
  }
  return ReadStatus::Ok;
}

// The status is dropped, so an empty file and a missing one look alike; readContents tells them
// apart.
std::string FileUtils::getStringFromFile(const std::string& name) const
{
  std::string text;
  StringSink sink(text);
  readContents(name, sink);
  return text;
}

Data FileUtils::getDataFromFile(const std::string& name) const
{
  Data data;
  DataSink sink(data);
  readContents(name, sink);
  return data;
}

unsigned char* FileUtils::readZipMember(const std::string& archivePath, const std::string& memberName,
                                        std::int64_t* size) const
{
  if (size != nullptr)
  {
    *size = 0;
  }
  if (archivePath.empty())
  {
    return nullptr;
  }
  unzFile archive = unzOpen(readOpenablePath(archivePath).c_str());
  if (archive == nullptr)
  {
    return nullptr;
  }
  unsigned char* buffer = nullptr;
  unz_file_info info;
  // The steps depend on each other and stop at the first failure: info is filled only once the
  // member is located. The 1 asks for a case-sensitive match, and the size limit exists because
  // unzReadCurrentFile takes an unsigned length.
  bool opened = unzLocateFile(archive, memberName.c_str(), 1) == UNZ_OK &&
                unzGetCurrentFileInfo(archive, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
                info.uncompressed_size <= std::numeric_limits<unsigned>::max() &&
                unzOpenCurrentFile(archive) == UNZ_OK;
  if (opened)
  {
    unsigned length = static_cast<unsigned>(info.uncompressed_size);
    // malloc(0) may return null, which would look like a failure. With one byte, an empty member
    // gives a non-null buffer and size 0.
    buffer = static_cast<unsigned char*>(std::malloc(length == 0 ? 1 : length));
    bool complete =
        buffer != nullptr && unzReadCurrentFile(archive, buffer, length) == static_cast<int>(length);
    // Closing the member checks its CRC; a damaged member must not pass for good data.
    complete = (unzCloseCurrentFile(archive) == UNZ_OK) && complete;
    if (complete)
    {
      if (size != nullptr)
      {
        *size = length;
      }
    }
    else
    {
      std::free(buffer);
      buffer = nullptr;
    }
  }
  unzClose(archive);
  return buffer;
}

// ---- Writing ----

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const
{
  // A negative length counts as 0, and a null buffer is written as empty whatever length it
  // reports.
  std::int64_t length = std::max<std::int64_t>(data.readLength(), 0);
  const unsigned char* bytes = data.readBytes();
  return replaceFileContents(readOpenablePath(fullPath), bytes, bytes == nullptr ? 0 : std::size_t(length));
}

bool FileUtils::writeStringToFile(const std::string& text, const std::string& fullPath) const
{
  // Lend the text's bytes to a Data without copying; it must give them back before it dies.
  struct Lent
  {
    Data data;
    ~Lent() { data.adoptBytes(nullptr, 0); }
  } lent;
  lent.data.adoptBytes(reinterpret_cast<unsigned char*>(const_cast<char*>(text.data())),
                       static_cast<std::int64_t>(text.size()));
  // Goes through the virtual call, so a subclass that overrides writeDataToFile handles text as
  // well.
  return writeDataToFile(lent.data, fullPath);
}

// ---- Property lists: nothing portable ----

ValueStringMap FileUtils::readValueMapFromFile(const std::string&) const
{
  return ValueStringMap();
}

ValueStringMap FileUtils::readValueMapFromData(const char*, std::int32_t) const
{
  return ValueStringMap();
}

ValueList FileUtils::readValueListFromFile(const std::string&) const
{
  return ValueList();
}

bool FileUtils::writeValueMap(ValueStringMap, const std::string&) const
{
  return false;
}

bool FileUtils::writeValueMapToFile(ValueStringMap, const std::string&) const
{
  return false;
}

bool FileUtils::writeValueVectorToFile(ValueList, const std::string&) const
{
  return false;
}

void FileUtils::dropNullsFromMap(ValueStringMap&) const
{
}

void FileUtils::dropNullsFromList(ValueList&) const
{
}

// ---- Folders and files ----

bool FileUtils::createDirectory(const std::string& path) const
{
  if (isDirectoryExist(path))
  {
    return true;
  }
  std::vector<std::string> components;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); ++i)
  {
    if (path[i] == '/' || path[i] == '\\')
    {
      // Each component keeps its separator: "/a/b" splits into "/", "a/" and "b", so the prefixes
      // tried below are "/", "/a/" and "/a/b".
      components.push_back(path.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < path.size())
  {
    components.push_back(path.substr(start));
  }
  std::string prefix;
  for (const std::string& component : components)
  {
    prefix += component;
    if (directoryExistsAt(prefix))
    {
      continue;
    }
    // EEXIST is accepted because another thread or process may create the folder after the test
    // above. The final check still fails if a plain file holds the name. The process umask narrows
    // the 0777 mode.
    if (::mkdir(prefix.c_str(), 0777) != 0 && errno != EEXIST)
    {
      return false;
    }
  }
  return directoryExistsAt(path);
}

bool FileUtils::removeDirectory(const std::string& path) const
{
  if (path.empty())
  {
    return false;
  }
  // FTW_DEPTH reports a folder after its contents, which is required because remove() fails on a
  // folder that is not empty. FTW_PHYS deletes links themselves instead of walking into them. 64
  // limits the directories held open at once.
  return ::nftw(readOpenablePath(path).c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& path) const
{
  // The C remove() also deletes an empty folder, so true does not prove that the path was a file.
  return ::remove(readOpenablePath(path).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldPath, const std::string& newPath) const
{
  // An existing file at the new path is replaced. The rename fails when the two paths lie on
  // different file systems.
  return ::rename(readOpenablePath(oldPath).c_str(), readOpenablePath(newPath).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& directory, const std::string& oldName,
                           const std::string& newName) const
{
  return renameFile(directory + oldName, directory + newName);
}

std::int64_t FileUtils::getFileSize(const std::string& name) const
{
  std::string path = isAbsolute(name) ? name : resolveFullPath(name);
  if (path.empty())
  {
    // The same value as for an empty file; isFileExist tells the two apart.
    return 0;
  }
  struct stat info;
  if (::stat(readOpenablePath(path).c_str(), &info) != 0)
  {
    return -1;
  }
  return static_cast<std::int64_t>(info.st_size);
}

template <typename Visit>
void FileUtils::visitEntries(const std::string& directory, bool skipDots, Visit visit) const
{
  if (directory.empty() || directory.size() >= maxPathLength)
  {
    return;
  }
  DIR* folder = ::opendir(readOpenablePath(directory).c_str());
  if (folder == nullptr)
  {
    return;
  }
  std::string base = directory;
  // Stripping separators avoids doubled ones in the joined paths: "/app/ui/" becomes "/app/ui".
  // The root "/" becomes empty, and its entries still come out as "/name".
  while (!base.empty() && (base.back() == '/' || base.back() == '\\'))
  {
    base.pop_back();
  }
  while (struct dirent* entry = ::readdir(folder))
  {
    const char* name = entry->d_name;
    if (skipDots && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0))
    {
      continue;
    }
    // An entry that cannot be named or examined (a dangling link, say) is left out; the
    // entries after it are still listed.
    std::string path = base + "/" + name;
    struct stat info;
    if (std::strlen(name) >= maxNameLength || path.size() >= maxPathLength ||
        ::stat(readOpenablePath(path).c_str(), &info) != 0)
    {
      continue;
    }
    bool isFolder = isDirectoryMode(info.st_mode);
    // The visitor runs while this folder is still open, so a recursive visitor holds one directory
    // handle per nesting level.
    visit(isFolder ? path + "/" : path, isFolder);
  }
  ::closedir(folder);
}

std::vector<std::string> FileUtils::listFiles(const std::string& directory) const
{
  std::vector<std::string> entries;
  std::string fullPath = resolveDirectoryPath(directory);
  // The second test matters for absolute paths, which resolveDirectoryPath returns unchecked.
  if (fullPath.empty() || !isDirectoryExist(fullPath))
  {
    return entries;
  }
  visitEntries(fullPath, false, [&entries](std::string path, bool) { entries.push_back(std::move(path)); });
  return entries;
}

void FileUtils::listFilesRecursively(const std::string& directory, std::vector<std::string>* out) const
{
  std::string fullPath = resolveDirectoryPath(directory);
  if (out == nullptr || fullPath.empty() || !isDirectoryExist(fullPath))
  {
    return;
  }
  // Dots must be skipped here: "." would make the recursion enter the same folder again and ".."
  // would climb out of it.
  visitEntries(fullPath, true,
               [this, out](const std::string& path, bool isFolder)
               {
                 out->push_back(path);
                 if (isFolder)
                 {
                   // Because the folder was pushed first, it precedes its contents: "/a/b/" comes
                   // before "/a/b/c.txt". An absolute path passes through resolveDirectoryPath
                   // unchanged, so the nested call lists exactly this folder.
                   listFilesRecursively(path, out);
                 }
               });
}

} // namespace engine
