// Fetches URLs in the background, into memory or into files in one folder, and reports progress and
// completion to its owner's two callables on the main thread (through the Scheduler's main-thread
// queue). A file grows under its name plus the temporary suffix and takes its own name only when
// complete; a download cut short by doDestroy leaves that partial file, and the next download to the
// same name resumes from it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine
{
class Scheduler;
}

namespace engine::network
{

// What to fetch; an empty storage path fetches into memory, otherwise it names the file in the
// downloader's folder.
struct DownloadTask
{
  std::string identifier;
  std::string requestURL;
  std::string storagePath;
};

struct DownloaderHints
{
  // Tasks transferred at once; later ones wait in order.
  std::uint32_t countOfMaxProcessingTasks = 6;
  // Connection and stall limit in seconds; 0 for none.
  std::uint32_t timeoutInSeconds = 45;
  // Suffix of the partial (and resume) file beside the target; an empty suffix uses ".tmp".
  std::string tempFileNameSuffix = ".tmp";
  // The folder file tasks store into; empty for the file service's writable folder.
  std::string folder;
  // Downloads larger than this fail.
  std::int64_t sizeLimit = 256 * 1024 * 1024;
  // A PEM file of certificate authorities to trust instead of the system's.
  std::string certificateFile;
};

// One running task: the bytes a memory download has received and not yet handed over.
class DownloadTaskWrapper
{
public:
  explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task) : task(std::move(task)) {}

  const DownloadTask& get() const { return *task; }
  void addData(const char* bytes, std::size_t length);
  // Moves whole chunks, oldest first, into the buffer while each fits; returns the bytes moved.
  std::int64_t transferDataToBuffer(void* buffer, std::int64_t length);
  // Bytes held now, and bytes received since the start.
  std::int64_t readBytesReceived() const;
  std::int64_t readTotalBytesReceived() const;
  // Everything still held, in order; the wrapper is left empty.
  std::vector<unsigned char> takeAll();

private:
  std::shared_ptr<const DownloadTask> task;
  mutable std::mutex lock;
  std::deque<std::vector<char>> chunks;
  std::int64_t bytesReceived = 0;
  std::int64_t totalBytesReceived = 0;
};

class Downloader
{
public:
  // Completion codes.
  static constexpr int kSucceeded = 0;
  static constexpr int kFileOperationFailed = -2;
  static constexpr int kInternalError = -3;

  // Copies received bytes into a buffer of the given length; returns how many.
  using CopyReceived = std::function<std::int64_t(void* buffer, std::int64_t length)>;
  // (task, bytes received, total bytes received, total bytes expected or -1, copier)
  using ProgressCallback =
      std::function<void(const DownloadTask&, std::int64_t, std::int64_t, std::int64_t, const CopyReceived&)>;
  // (task, completion code, transfer or system error code, error text, received bytes of a memory task)
  using CompletionCallback = std::function<void(const DownloadTask&, int, int, const std::string&,
                                                const std::vector<unsigned char>&)>;

  // Reports on the given scheduler's main-thread queue; null takes the Director's.
  Downloader(ProgressCallback onProgress, CompletionCallback onCompletion, const DownloaderHints& hints,
             Scheduler* scheduler = nullptr);
  // Destroys as doDestroy does.
  ~Downloader();
  Downloader(const Downloader&) = delete;
  Downloader& operator=(const Downloader&) = delete;

  const DownloaderHints& getHints() const { return hints; }
  void createDataTask(std::shared_ptr<const DownloadTask> task);
  void createFileTask(std::shared_ptr<const DownloadTask> task);
  // Cancels every task (a file keeps what arrived as its resume file), forgets the owner's
  // callables (reports already queued are dropped) and waits for the workers. Later calls do nothing.
  void doDestroy();

private:
  struct Job
  {
    std::shared_ptr<DownloadTaskWrapper> wrapper;
    bool toFile = false;
  };
  struct Owner;
  struct Transfer;

  static std::size_t writeHeader(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t writeFileBody(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t writeDataBody(char* data, std::size_t size, std::size_t count, void* user);
  static int checkCancel(void* user, std::int64_t, std::int64_t, std::int64_t, std::int64_t);

  void enqueue(std::shared_ptr<const DownloadTask> task, bool toFile);
  void runWorker();
  void runJob(const Job& job);
  void runFileJob(const Job& job);
  void runDataJob(const Job& job);
  // Sets what every transfer of this downloader shares; false when an option is refused.
  bool prepareHandle(Transfer& transfer, const std::string& url);
  void postProgress(const std::shared_ptr<DownloadTaskWrapper>& wrapper, std::int64_t bytesReceived,
                    std::int64_t totalReceived, std::int64_t totalExpected, bool canCopy);
  void reportCompletion(const std::shared_ptr<DownloadTaskWrapper>& wrapper, int code, int errorCode,
                        const std::string& errorText, bool takeReceived);
  std::string readFolder() const;

  DownloaderHints hints;
  Scheduler* scheduler;
  std::shared_ptr<Owner> owner;

  std::mutex lock;
  std::condition_variable jobArrived;
  std::deque<Job> jobs;
  bool stopping = false;
  std::atomic<bool> cancelling{false};
  std::vector<std::thread> workers;
};

} // namespace engine::network
