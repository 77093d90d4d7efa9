// The engine's single file-system service: turns relative resource names into full paths through
// search directories, resolution directories, aliases and path caches, tests for files and
// folders, and reads, writes, lists, creates and removes them. The platform layer supplies the
// concrete class (where the bundle and the writable folder are, existence tests, property lists);
// everything else is the portable behaviour of this base.
#pragma once

#include "engine/foundation/Value.h"
#include "engine/runtime/memory/Data.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine
{

class FileUtils
{
public:
  // Result of a whole-file read. Values 4 to 6 are not used.
  enum class ReadStatus
  {
    Ok = 0,
    // Empty name, or the name does not resolve.
    Missing = 1,
    // The file exists but cannot be opened for reading.
    OpenFailed = 2,
    // The file cannot be examined, the buffer cannot be made large enough, or fewer bytes
    // arrived than the file holds.
    ReadFailed = 3,
    // A folder or another non-regular file.
    NotRegularFile = 7,
  };

  // Where a whole-file read puts the bytes.
  class ContentSink
  {
  public:
    virtual ~ContentSink() = default;
    // Makes room for exactly n bytes; false when that is impossible.
    virtual bool resize(std::size_t n) = 0;
    // The first byte (null while empty).
    virtual unsigned char* bytes() = 0;
  };

  class StringSink : public ContentSink
  {
  public:
    explicit StringSink(std::string& target) : target(target) {}
    bool resize(std::size_t n) override;
    unsigned char* bytes() override;

  private:
    std::string& target;
  };

  class DataSink : public ContentSink
  {
  public:
    explicit DataSink(Data& target) : target(target) {}
    bool resize(std::size_t n) override;
    unsigned char* bytes() override { return target.readBytes(); }

  private:
    Data& target;
  };

  // Makes the concrete platform service; installed by the platform layer before first use.
  using SharedMaker = std::unique_ptr<FileUtils> (*)();

  // The process-wide instance, made by the installed maker and prepared on the first call.
  // Null (with a log line) when no maker is installed or preparation fails; the next call tries
  // again.
  static FileUtils* shared();
  // Deletes the shared instance; a later shared() builds a fresh one with default lists.
  static void destroyShared();
  // Chooses how shared() builds the instance. Does not touch an instance that already exists.
  static void assignSharedMaker(SharedMaker maker);

  FileUtils(const FileUtils&) = delete;
  FileUtils& operator=(const FileUtils&) = delete;
  virtual ~FileUtils();

  // Path caches.
  virtual void clearPathCaches();
  // A copy of the full-path cache (requested name to full path), taken under the lock.
  std::unordered_map<std::string, std::string> readFullPathCache() const;

  // Whole-file reads. Both fold every failure into an empty result, except a short read, which
  // leaves the bytes that arrived.
  virtual std::string getStringFromFile(const std::string& name) const;
  virtual Data getDataFromFile(const std::string& name) const;
  virtual ReadStatus readContents(const std::string& name, ContentSink& sink) const;
  // One member of a zip archive (the archive path is not resolved) in a malloc'ed buffer the
  // caller frees, its length in *size; null (size 0) on any failure, a damaged member included.
  virtual unsigned char* readZipMember(const std::string& archivePath, const std::string& memberName,
                                       std::int64_t* size) const;

  // Resolution. A relative name whose ".." components would climb out of the search folders
  // resolves to nothing.
  virtual std::string resolveFullPath(const std::string& name) const;
  virtual void loadAliasFile(const std::string& name);
  virtual void assignAliases(const ValueStringMap& aliases);
  virtual std::string resolveRelativeTo(const std::string& name, const std::string& referenceFile) const;
  virtual void assignResolutionDirectories(const std::vector<std::string>& directories);
  virtual void addResolutionDirectory(const std::string& directory, bool front = false);
  virtual std::vector<std::string> readResolutionDirectories() const;
  virtual void assignSearchDirectories(const std::vector<std::string>& directories);
  virtual std::vector<std::string> readSearchDirectories() const;
  virtual std::vector<std::string> readRequestedSearchDirectories() const;
  // The writable folder, ending in "/".
  virtual std::string readWritablePath() const = 0;
  virtual void assignWritablePath(const std::string& path);
  virtual void assignMissingFileNotice(bool on);
  virtual bool readMissingFileNotice() const;

  // Property lists; the portable forms read nothing and write nothing.
  virtual ValueStringMap readValueMapFromFile(const std::string& name) const;
  virtual ValueStringMap readValueMapFromData(const char* bytes, std::int32_t size) const;
  virtual bool writeValueMap(ValueStringMap map, const std::string& fullPath) const;

  // Whole-file writes (the path is used as passed). A file is replaced atomically: true only when
  // every byte reached the disk; on failure the old file stays as it was.
  virtual bool writeStringToFile(const std::string& text, const std::string& fullPath) const;
  virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;
  // Property-list writers: the map drops its none entries first; a list holding one fails.
  virtual bool writeValueMapToFile(ValueStringMap map, const std::string& fullPath) const;
  virtual bool writeValueVectorToFile(ValueList list, const std::string& fullPath) const;

  // The form of a path handed to the system's file calls.
  virtual std::string readOpenablePath(const std::string& fullPath) const;
  virtual ValueList readValueListFromFile(const std::string& name) const;

  // Existence and names.
  virtual bool isFileExist(const std::string& name) const;
  // From the last "." to the end, lower-cased; "" without a dot.
  virtual std::string readLowerExtension(const std::string& path) const;
  virtual bool isAbsolute(const std::string& path) const;
  virtual bool isDirectoryExist(const std::string& name) const;

  // Folders and files (paths are not resolved unless said otherwise).
  virtual bool createDirectory(const std::string& path) const;
  // Removes the folder and everything below it, without following symbolic links.
  virtual bool removeDirectory(const std::string& path) const;
  virtual bool removeFile(const std::string& path) const;
  // directory + oldName to directory + newName; no "/" is inserted.
  virtual bool renameFile(const std::string& directory, const std::string& oldName,
                          const std::string& newName) const;
  virtual bool renameFile(const std::string& oldPath, const std::string& newPath) const;
  // A relative name is resolved first (0 when it does not resolve); -1 when the file cannot be
  // examined.
  virtual std::int64_t getFileSize(const std::string& name) const;
  // Full paths in directory order, "." and ".." included, folders ending in "/". An entry that
  // cannot be examined is left out.
  virtual std::vector<std::string> listFiles(const std::string& directory) const;
  // Appends every entry below the folder depth-first, each folder before its contents. A linked
  // folder is listed but not entered.
  virtual void listFilesRecursively(const std::string& directory, std::vector<std::string>* out) const;

  virtual std::string readAliasTarget(const std::string& name) const;
  virtual bool prepare();
  virtual bool fileExistsAt(const std::string& fullPath) const = 0;
  virtual bool directoryExistsAt(const std::string& fullPath) const;
  virtual std::string readFileCandidate(const std::string& name, const std::string& resolutionDirectory,
                                        const std::string& searchDirectory) const;
  virtual std::string readDirectoryCandidate(const std::string& directory,
                                             const std::string& resolutionDirectory,
                                             const std::string& searchDirectory) const;
  virtual std::string readFileInDirectory(const std::string& directory, const std::string& fileName) const;
  virtual std::string resolveDirectoryPath(const std::string& directory) const;
  virtual void dropNullsFromMap(ValueStringMap& map) const;
  virtual void dropNullsFromList(ValueList& list) const;

  // Adds one search directory without emptying the caches.
  void addSearchDirectory(const std::string& path, bool front = false);

  // Off-thread forms: the work runs on the single worker of the engine's task pool (queue 0, so
  // requests run one at a time in the order made), always on the shared instance, and the callback
  // receives the result on the main thread at the end of a later Scheduler tick. Where the
  // synchronous form resolves a name, the resolution happens here, on the calling thread. A request
  // with an empty callback is refused. Built in the engine_foundation_offthread library, which
  // their callers link.
  void writeStringToFile(std::string text, const std::string& fullPath,
                         std::function<void(bool)> callback) const;
  void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const;
  void getStringFromFile(const std::string& name, std::function<void(std::string)> callback) const;
  void getDataFromFile(const std::string& name, std::function<void(Data)> callback) const;
  void writeValueMapToFile(ValueStringMap map, const std::string& fullPath,
                           std::function<void(bool)> callback) const;
  void writeValueVectorToFile(ValueList list, const std::string& fullPath,
                              std::function<void(bool)> callback) const;
  void isFileExist(const std::string& name, std::function<void(bool)> callback) const;
  void isDirectoryExist(const std::string& name, std::function<void(bool)> callback) const;
  void createDirectory(const std::string& path, std::function<void(bool)> callback) const;
  void removeDirectory(const std::string& path, std::function<void(bool)> callback) const;
  void removeFile(const std::string& path, std::function<void(bool)> callback) const;
  void renameFile(const std::string& directory, const std::string& oldName, const std::string& newName,
                  std::function<void(bool)> callback) const;
  void renameFile(const std::string& oldPath, const std::string& newPath,
                  std::function<void(bool)> callback) const;
  void getFileSize(const std::string& name, std::function<void(std::int64_t)> callback) const;
  void listFilesAsync(const std::string& directory,
                      std::function<void(std::vector<std::string>)> callback) const;
  void listFilesRecursivelyAsync(const std::string& directory,
                                 std::function<void(std::vector<std::string>)> callback) const;

  // Runs action(arguments...) on the task pool's file worker and hands its result to the callback
  // on the main thread.
  template <typename Result, typename Action, typename... Arguments>
  static void performOperationOffthread(Action action, std::function<void(Result)> callback,
                                        Arguments... arguments);

protected:
  FileUtils();

  // Guards every field below; resolution calls other locked operations while holding it.
  mutable std::recursive_mutex mutex;
  ValueStringMap aliases;
  std::vector<std::string> resolutionDirectories;
  std::vector<std::string> searchDirectories;
  std::vector<std::string> requestedSearchDirectories;
  std::string defaultRoot;
  mutable std::unordered_map<std::string, std::string> filePathCache;
  mutable std::unordered_map<std::string, std::string> directoryPathCache;
  std::string writablePath;

private:
  // Lists the entries of an already resolved folder; the callback gets each full path (folders
  // with their trailing "/") and whether it is a folder.
  template <typename Visit> void visitEntries(const std::string& directory, bool skipDots, Visit visit) const;
};

} // namespace engine
