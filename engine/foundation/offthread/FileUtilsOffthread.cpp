// The off-thread forms of the file service's operations. They live apart from the rest of the
// service because they stand on the engine runtime (the task pool and the Scheduler), which itself
// stands on the file service.
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/BackgroundTaskPool.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <tuple>
#include <utility>

namespace engine
{

namespace
{

// The pool's queue for file requests: one worker, so requests run in the order they were made.
constexpr std::int32_t kFileQueue = 0;

// Calls the operation on the shared instance; the failure result when there is none.
template <typename Result, typename Operation> Result offthreadOnShared(Result failure, Operation operation)
{
  // Looked up on the worker when the task runs, so the operation works on whatever instance is
  // shared at that moment, not on the object whose off-thread method was called. No task holds a
  // pointer to that object.
  FileUtils* shared = FileUtils::shared();
  return shared != nullptr ? operation(*shared) : std::move(failure);
}

} // namespace

// Result is deduced from the callback's parameter type, and the action's return value is converted
// to it. The calling thread packs the arguments, the pool's worker runs the action, and the main
// thread runs the callback. Call it on the main thread, because it reads the Director.
template <typename Result, typename Action, typename... Arguments>
void FileUtils::performOperationOffthread(Action action, std::function<void(Result)> callback,
                                          Arguments... arguments)
{
  // With an empty callback nothing is queued, so even a write or a removal does not take place.
  if (!callback)
  {
    return;
  }
  // Fetched here: the Director belongs to the main thread.
  Scheduler* scheduler = Director::singleton()->readScheduler();
  // Keeps the scheduler alive while the task waits and runs; the matching drop follows the
  // callback.
  scheduler->addReference();
  // The task owns its arguments: they are moved into a tuple, so the caller's strings may go out
  // of scope at once. The lambda is mutable because that tuple is moved out again, which makes the
  // task good for a single run.
  BackgroundTaskPool::singleton()->enqueue(
      kFileQueue, [](void*) {}, nullptr,
      [scheduler, action = std::move(action), callback = std::move(callback),
       bound = std::make_tuple(std::move(arguments)...)]() mutable
      {
        // The tuple's elements arrive as rvalues, so the action's by-value parameters can take
        // over large contents instead of copying them.
        Result result = std::apply(action, std::move(bound));
        scheduler->runOnMainThread(
            [scheduler, callback, result = std::move(result)]
            {
              // The captured result is const inside this closure, so a callback that takes its
              // parameter by value receives a copy.
              callback(result);
              scheduler->dropReference();
            });
      });
}

// The full path is used as given, with no lookup. The callback gets what the synchronous write
// returns, or false when there is no shared instance.
void FileUtils::writeStringToFile(std::string text, const std::string& fullPath,
                                  std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string content, std::string path)
      {
        // Capturing by reference is fine here because offthreadOnShared calls the lambda before it
        // returns, while content and path still exist. Passing no callback selects the synchronous
        // overload.
        return offthreadOnShared(false,
                                 [&](FileUtils& files) { return files.writeStringToFile(content, path); });
      },
      std::move(callback), std::move(text), fullPath);
}

void FileUtils::writeDataToFile(Data data, const std::string& fullPath,
                                std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](Data content, std::string path) {
        return offthreadOnShared(false,
                                 [&](FileUtils& files) { return files.writeDataToFile(content, path); });
      },
      std::move(callback), std::move(data), fullPath);
}

// The name is resolved here, on the calling thread and by this instance, before the request is
// queued. The lookup therefore does not wait for writes still in the queue, while the read itself
// does.
void FileUtils::getStringFromFile(const std::string& name, std::function<void(std::string)> callback) const
{
  performOperationOffthread(
      [](std::string path) {
        // The failure value also fixes the helper's Result type, so it is spelled std::string(): a
        // bare literal would deduce a character pointer.
        return offthreadOnShared(std::string(),
                                 [&](FileUtils& files) { return files.getStringFromFile(path); });
      },
      std::move(callback), resolveFullPath(name));
}

void FileUtils::getDataFromFile(const std::string& name, std::function<void(Data)> callback) const
{
  performOperationOffthread(
      [](std::string path)
      { return offthreadOnShared(Data(), [&](FileUtils& files) { return files.getDataFromFile(path); }); },
      std::move(callback), resolveFullPath(name));
}

void FileUtils::writeValueMapToFile(ValueStringMap map, const std::string& fullPath,
                                    std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](ValueStringMap content, std::string path)
      {
        // The map can be moved on because content is the task's own parameter and the operation is
        // called at most once.
        return offthreadOnShared(false, [&](FileUtils& files)
                                 { return files.writeValueMapToFile(std::move(content), path); });
      },
      std::move(callback), std::move(map), fullPath);
}

void FileUtils::writeValueVectorToFile(ValueList list, const std::string& fullPath,
                                       std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](ValueList content, std::string path)
      {
        return offthreadOnShared(false, [&](FileUtils& files)
                                 { return files.writeValueVectorToFile(std::move(content), path); });
      },
      std::move(callback), std::move(list), fullPath);
}

void FileUtils::isFileExist(const std::string& name, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string path)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.isFileExist(path); }); },
      std::move(callback), resolveFullPath(name));
}

// The name goes to the worker unresolved, unlike in isFileExist.
void FileUtils::isDirectoryExist(const std::string& name, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string path)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.isDirectoryExist(path); }); },
      std::move(callback), name);
}

void FileUtils::createDirectory(const std::string& path, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string folder)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.createDirectory(folder); }); },
      std::move(callback), path);
}

// The path is passed on as given, whereas removeFile resolves its path first.
void FileUtils::removeDirectory(const std::string& path, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string folder)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.removeDirectory(folder); }); },
      std::move(callback), path);
}

void FileUtils::removeFile(const std::string& path, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string file)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.removeFile(file); }); },
      std::move(callback), resolveFullPath(path));
}

void FileUtils::renameFile(const std::string& directory, const std::string& oldName,
                           const std::string& newName, std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string folder, std::string from, std::string to) {
        return offthreadOnShared(false, [&](FileUtils& files) { return files.renameFile(folder, from, to); });
      },
      std::move(callback), directory, oldName, newName);
}

// Neither path is resolved, so both must already be in the form that the synchronous two-path call
// expects.
void FileUtils::renameFile(const std::string& oldPath, const std::string& newPath,
                           std::function<void(bool)> callback) const
{
  performOperationOffthread(
      [](std::string from, std::string to)
      { return offthreadOnShared(false, [&](FileUtils& files) { return files.renameFile(from, to); }); },
      std::move(callback), oldPath, newPath);
}

void FileUtils::getFileSize(const std::string& name, std::function<void(std::int64_t)> callback) const
{
  performOperationOffthread(
      [](std::string path) {
        // The explicit 64-bit zero keeps Result at 64 bits. A plain 0 would make it an int, which
        // cannot hold a size such as 3,000,000,000 bytes.
        return offthreadOnShared(std::int64_t(0), [&](FileUtils& files) { return files.getFileSize(path); });
      },
      std::move(callback), resolveFullPath(name));
}

void FileUtils::listFilesAsync(const std::string& directory,
                               std::function<void(std::vector<std::string>)> callback) const
{
  performOperationOffthread(
      [](std::string folder)
      {
        return offthreadOnShared(std::vector<std::string>(),
                                 [&](FileUtils& files) { return files.listFiles(folder); });
      },
      std::move(callback), resolveDirectoryPath(directory));
}

void FileUtils::listFilesRecursivelyAsync(const std::string& directory,
                                          std::function<void(std::vector<std::string>)> callback) const
{
  performOperationOffthread(
      [](std::string folder)
      {
        return offthreadOnShared(std::vector<std::string>(),
                                 [&](FileUtils& files)
                                 {
                                   // The recursive listing fills a list through a pointer, so a
                                   // local list turns it into a return value that can travel to
                                   // the callback.
                                   std::vector<std::string> found;
                                   files.listFilesRecursively(folder, &found);
                                   return found;
                                 });
      },
      std::move(callback), resolveDirectoryPath(directory));
}

} // namespace engine
