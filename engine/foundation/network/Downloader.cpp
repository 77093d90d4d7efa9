/*
 * Runs queued downloads on a small pool of worker threads, with one libcurl handle per transfer. A
 * task is wrapped and queued under the lock, a worker takes it and performs the transfer, and
 * libcurl calls back into the static write, header and cancel functions with the Transfer on the
 * worker's stack. Progress and completion travel as closures posted to the scheduler's main-thread
 * queue, and they hold the shared Owner and wrapper instead of the downloader, so they can outlive
 * it. Shutdown must clear the Owner, raise the stop flags and join the workers before the
 * scheduler reference goes.
 */
#include "engine/foundation/network/Downloader.h"

#include "engine/foundation/FileUtils.h"
#include "engine/foundation/network/CurlSupport.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace engine::network
{

// The owner's callables; cleared on the main thread by doDestroy, after which queued reports do
// nothing.
struct Downloader::Owner
{
  ProgressCallback onProgress;
  CompletionCallback onCompletion;
  // A plain bool, so doDestroy has to run on the thread that runs the queued reports; workers copy
  // the shared pointer but never read this field.
  bool alive = true;
};

// What one transfer's callbacks share.
struct Downloader::Transfer
{
  Downloader* downloader = nullptr;
  std::shared_ptr<DownloadTaskWrapper> wrapper;
  // Created and cleaned up by the job function; the body callbacks use it to ask for the status
  // and the content length.
  CURL* handle = nullptr;
  std::FILE* file = nullptr;
  std::string partialPath;
  // Where a resumed file continues, and what the server says it sends from.
  std::int64_t resumeOffset = 0;
  // -1 means that the latest header block has carried no Content-Range with a readable start.
  std::int64_t rangeStart = -1;
  // Set at the first body piece whose status is below 400, so the resume checks run once per
  // transfer.
  bool started = false;
  bool restartRefused = false;
  // Bytes accepted in this transfer alone; the size of the file is resumeOffset + written.
  std::int64_t written = 0;
  // This flag, writeFailed and restartRefused record why a callback returned 0, because libcurl
  // itself then reports no more than a write error.
  bool exceeded = false;
  bool writeFailed = false;
  RedirectGuard redirects;
  // libcurl writes its message here during the transfer, so the buffer has to live as long as the
  // handle uses it.
  char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace
{

constexpr const char* kDefaultTempSuffix = ".tmp";

// A stored name must stay inside the download folder: one plain name, no separators, no climbing.
bool downloadNameIsSafe(const std::string& name)
{
  // An empty name would leave the path of the folder itself. An embedded null is refused because
  // the path later passes through c_str(), which would end at the null and name a different file
  // from the one checked here.
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::int64_t downloadFileSize(const std::string& path)
{
  struct stat info;
  // A missing path and anything that is not a regular file both give -1, which the caller treats
  // as nothing to resume.
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
  {
    return -1;
  }
  return static_cast<std::int64_t>(info.st_size);
}

// The content length covers just the bytes of this response, so a resumed transfer adds what it
// already has: offset 500 and length 1500 give 2000. Without a known length the result is -1,
// whatever the offset.
std::int64_t downloadExpectedTotal(CURL* handle, std::int64_t offset)
{
  curl_off_t length = -1;
  if (curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) != CURLE_OK || length < 0)
  {
    return -1;
  }
  return offset + static_cast<std::int64_t>(length);
}

// "Content-Range: bytes <start>-<end>/<total>": the start, or -1.
std::int64_t downloadRangeStart(const char* line, std::size_t length)
{
  static const char prefix[] = "content-range:";
  // The array's size includes its terminating null, hence the - 1: 14 characters are compared. The
  // line libcurl passes is not null-terminated, so its length is tested before the comparison.
  if (length < sizeof prefix - 1 || strncasecmp(line, prefix, sizeof prefix - 1) != 0)
  {
    return -1;
  }
  std::string rest(line + sizeof prefix - 1, length - (sizeof prefix - 1));
  const std::size_t bytes = rest.find("bytes");
  if (bytes == std::string::npos)
  {
    return -1;
  }
  std::size_t position = bytes + 5;
  while (position < rest.size() && rest[position] == ' ')
  {
    ++position;
  }
  std::int64_t start = 0;
  bool digits = false;
  // The bound on start is tested before the multiplication, so start * 10 + 9 cannot overflow;
  // digits beyond it are left unread.
  while (position < rest.size() && rest[position] >= '0' && rest[position] <= '9' &&
         start < (INT64_MAX / 10 - 10))
  {
    start = start * 10 + (rest[position++] - '0');
    digits = true;
  }
  return digits ? start : -1;
}

} // namespace

// Runs on a worker while the main thread may be draining the chunks, hence the lock. Each call
// adds one chunk, and those chunk borders later decide what transferDataToBuffer can move.
void DownloadTaskWrapper::addData(const char* bytes, std::size_t length)
{
  std::lock_guard<std::mutex> guard(lock);
  chunks.emplace_back(bytes, bytes + length);
  bytesReceived += static_cast<std::int64_t>(length);
  totalBytesReceived += static_cast<std::int64_t>(length);
}

std::int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, std::int64_t length)
{
  std::lock_guard<std::mutex> guard(lock);
  std::int64_t moved = 0;
  auto* target = static_cast<unsigned char*>(buffer);
  // Chunks are never split. With chunks of 4 and 6 bytes and a length of 8, the first is moved and
  // 4 is returned; a first chunk larger than the buffer moves nothing and returns 0.
  while (!chunks.empty() && moved + static_cast<std::int64_t>(chunks.front().size()) <= length)
  {
    const std::vector<char>& chunk = chunks.front();
    std::memcpy(target + moved, chunk.data(), chunk.size());
    // The size is added before pop_front, which destroys the chunk that the reference names.
    moved += static_cast<std::int64_t>(chunk.size());
    chunks.pop_front();
  }
  // The running total stays as it is; just the count of held bytes falls.
  bytesReceived -= moved;
  return moved;
}

std::int64_t DownloadTaskWrapper::readBytesReceived() const
{
  std::lock_guard<std::mutex> guard(lock);
  return bytesReceived;
}

std::int64_t DownloadTaskWrapper::readTotalBytesReceived() const
{
  std::lock_guard<std::mutex> guard(lock);
  return totalBytesReceived;
}

std::vector<unsigned char> DownloadTaskWrapper::takeAll()
{
  std::lock_guard<std::mutex> guard(lock);
  std::vector<unsigned char> all;
  // bytesReceived equals the summed size of the held chunks, so one reservation is enough for the
  // copy.
  all.reserve(static_cast<std::size_t>(bytesReceived));
  for (const std::vector<char>& chunk : chunks)
  {
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  chunks.clear();
  bytesReceived = 0;
  return all;
}

Downloader::Downloader(ProgressCallback onProgress, CompletionCallback onCompletion,
                       const DownloaderHints& hints, Scheduler* scheduler)
    : hints(hints), scheduler(scheduler != nullptr ? scheduler : Director::singleton()->readScheduler()),
      owner(std::make_shared<Owner>())
{
  prepareCurl();
  // The parameter has the same name as the member, so this-> is needed to reach the copy that may
  // be changed.
  if (this->hints.tempFileNameSuffix.empty())
  {
    this->hints.tempFileNameSuffix = kDefaultTempSuffix;
  }
  // With a limit of 0, enqueue would never start a worker and the jobs would wait for good.
  this->hints.countOfMaxProcessingTasks = std::max<std::uint32_t>(1, this->hints.countOfMaxProcessingTasks);
  owner->onProgress = std::move(onProgress);
  owner->onCompletion = std::move(onCompletion);
  // Held until the destructor has joined the workers, since they post through this scheduler up to
  // their end.
  this->scheduler->addReference();
}

Downloader::~Downloader()
{
  doDestroy();
  scheduler->dropReference();
}

void Downloader::createDataTask(std::shared_ptr<const DownloadTask> task)
{
  enqueue(std::move(task), false);
}

void Downloader::createFileTask(std::shared_ptr<const DownloadTask> task)
{
  enqueue(std::move(task), true);
}

// Null tasks, and tasks that arrive after doDestroy, are dropped without a report.
void Downloader::enqueue(std::shared_ptr<const DownloadTask> task, bool toFile)
{
  if (task == nullptr)
  {
    return;
  }
  std::lock_guard<std::mutex> guard(lock);
  if (stopping)
  {
    return;
  }
  jobs.push_back(Job{std::make_shared<DownloadTaskWrapper>(std::move(task)), toFile});
  // Threads are started on demand and stay until doDestroy. A new one is added while the pool is
  // below its limit, even if another is idle: with a limit of 6, the seventh task starts no thread
  // and waits for a free worker.
  if (workers.size() < hints.countOfMaxProcessingTasks)
  {
    workers.emplace_back([this] { runWorker(); });
  }
  jobArrived.notify_one();
}

void Downloader::doDestroy()
{
  // Comes before the join, so reports already queued find the owner gone. A repeated call clears
  // these again harmlessly and then returns at the stopping test.
  owner->alive = false;
  owner->onProgress = nullptr;
  owner->onCompletion = nullptr;
  std::vector<std::thread> running;
  {
    std::lock_guard<std::mutex> guard(lock);
    if (stopping)
    {
      return;
    }
    // Two flags serve two readers: stopping is guarded by the lock and ends the wait in runWorker,
    // while the atomic cancelling is read without the lock by libcurl's progress callback and the
    // job functions.
    stopping = true;
    cancelling = true;
    jobs.clear();
    // The threads are moved out so that they can be joined without the lock; a worker needs that
    // lock to wake and see stopping, so joining under it would deadlock.
    running.swap(workers);
  }
  jobArrived.notify_all();
  for (std::thread& worker : running)
  {
    worker.join();
  }
}

void Downloader::runWorker()
{
  for (;;)
  {
    Job job;
    {
      std::unique_lock<std::mutex> guard(lock);
      jobArrived.wait(guard, [this] { return stopping || !jobs.empty(); });
      // Tested before the queue is used, because the wait also ends on stopping, when jobs has
      // been emptied.
      if (stopping)
      {
        return;
      }
      job = std::move(jobs.front());
      jobs.pop_front();
    }
    // Runs with the lock released, so other workers can take jobs and enqueue does not wait for a
    // transfer.
    runJob(job);
  }
}

std::string Downloader::readFolder() const
{
  if (!hints.folder.empty())
  {
    // The result gets a trailing slash because runFileJob appends the file name directly: "data"
    // becomes "data/". An empty result means that there is no folder, and runFileJob reports that
    // as a failure.
    return hints.folder.back() == '/' ? hints.folder : hints.folder + "/";
  }
  FileUtils* files = FileUtils::shared();
  return files != nullptr ? files->readWritablePath() : std::string();
}

void Downloader::reportCompletion(const std::shared_ptr<DownloadTaskWrapper>& wrapper, int code,
                                  int errorCode, const std::string& errorText, bool takeReceived)
{
  // A cancelled transfer ends without a completion report.
  if (cancelling)
  {
    return;
  }
  // The closure captures the Owner and not this, because the downloader may be destroyed before
  // the main thread runs it.
  std::shared_ptr<Owner> target = owner;
  scheduler->runOnMainThread(
      [target, wrapper, code, errorCode, errorText, takeReceived]
      {
        if (target->alive && target->onCompletion)
        {
          // Taken here, after the progress reports queued before it had their chance to copy.
          target->onCompletion(wrapper->get(), code, errorCode, errorText,
                               takeReceived ? wrapper->takeAll() : std::vector<unsigned char>());
        }
      });
}

// Called on a worker; the counts are captured as they stand now, so by the time the main thread
// reports them the wrapper may hold more or fewer bytes.
void Downloader::postProgress(const std::shared_ptr<DownloadTaskWrapper>& wrapper, std::int64_t bytesReceived,
                              std::int64_t totalReceived, std::int64_t totalExpected, bool canCopy)
{
  std::shared_ptr<Owner> target = owner;
  scheduler->runOnMainThread(
      [target, wrapper, bytesReceived, totalReceived, totalExpected, canCopy]
      {
        if (!target->alive || !target->onProgress)
        {
          return;
        }
        // For a file task canCopy is false and the copier returns 0. For a memory task, bytes it
        // moves leave the wrapper, so the completion callback later receives just the remainder.
        const CopyReceived copier = [wrapper, canCopy](void* buffer, std::int64_t length) -> std::int64_t
        { return canCopy && buffer != nullptr ? wrapper->transferDataToBuffer(buffer, length) : 0; };
        target->onProgress(wrapper->get(), bytesReceived, totalReceived, totalExpected, copier);
      });
}

std::size_t Downloader::writeHeader(char* data, std::size_t size, std::size_t count, void* user)
{
  auto* transfer = static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  // Each response (a redirect's, say) starts its own header block.
  if (length >= 5 && strncasecmp(data, "HTTP/", 5) == 0)
  {
    // Without this reset, a range start from an earlier response in a redirect chain could be
    // taken for the final one's.
    transfer->rangeStart = -1;
  }
  const std::int64_t start = downloadRangeStart(data, length);
  if (start >= 0)
  {
    transfer->rangeStart = start;
  }
  // Any other count would make libcurl abort the transfer.
  return length;
}

int Downloader::checkCancel(void* user, std::int64_t, std::int64_t, std::int64_t, std::int64_t)
{
  // libcurl calls this regularly during a transfer, also while no data arrives; a non-zero result
  // aborts it, which lets doDestroy join without waiting for the download to finish.
  return static_cast<Transfer*>(user)->downloader->cancelling ? 1 : 0;
}

std::size_t Downloader::writeFileBody(char* data, std::size_t size, std::size_t count, void* user)
{
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  long status = 0;
  curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400)
  {
    // An error page is not the file; the transfer fails on its status afterwards.
    return length;
  }
  if (!transfer.started)
  {
    transfer.started = true;
    // A resumed transfer accepts two answers: 206 with a matching range start, which is appended,
    // or 200, which replaces the partial file. With 500 bytes on disk, a 206 starting at 0 is
    // refused.
    if (transfer.resumeOffset > 0 && status != 206 && status != 200)
    {
      // Neither the rest nor the whole file: nothing to write it into.
      transfer.restartRefused = true;
      return 0;
    }
    if (transfer.resumeOffset > 0 && status == 200)
    {
      // The server sends the whole file again: start the partial file over.
      transfer.file = std::freopen(transfer.partialPath.c_str(), "wb", transfer.file);
      // From here the transfer counts as a fresh one, so the size limit and the progress figures
      // start from zero. If freopen fails it has already closed the old stream, so runFileJob must
      // accept a null file.
      transfer.resumeOffset = 0;
      if (transfer.file == nullptr)
      {
        transfer.writeFailed = true;
        return 0;
      }
    }
    else if (transfer.resumeOffset > 0 && transfer.rangeStart != transfer.resumeOffset)
    {
      // A range that does not continue the partial file would corrupt it.
      transfer.restartRefused = true;
      return 0;
    }
  }
  const Downloader& downloader = *transfer.downloader;
  // The limit applies to the whole file, including the resumed part, and is tested before writing,
  // so the file never grows past it during this transfer.
  if (transfer.resumeOffset + transfer.written + static_cast<std::int64_t>(length) >
      downloader.hints.sizeLimit)
  {
    transfer.exceeded = true;
    return 0;
  }
  if (std::fwrite(data, 1, length, transfer.file) != length)
  {
    transfer.writeFailed = true;
    return 0;
  }
  transfer.written += static_cast<std::int64_t>(length);
  // File progress is posted just when the total is known; writeDataBody posts in either case and
  // passes -1 for an unknown total.
  const std::int64_t expected = downloadExpectedTotal(transfer.handle, transfer.resumeOffset);
  if (expected >= 0)
  {
    transfer.downloader->postProgress(transfer.wrapper, static_cast<std::int64_t>(length),
                                      transfer.resumeOffset + transfer.written, expected, false);
  }
  return length;
}

std::size_t Downloader::writeDataBody(char* data, std::size_t size, std::size_t count, void* user)
{
  auto& transfer = *static_cast<Transfer*>(user);
  const std::size_t length = size * count;
  if (transfer.written + static_cast<std::int64_t>(length) > transfer.downloader->hints.sizeLimit)
  {
    transfer.exceeded = true;
    return 0;
  }
  transfer.written += static_cast<std::int64_t>(length);
  // The bytes are stored before the report is posted, so the copier finds them when the main
  // thread runs it.
  transfer.wrapper->addData(data, length);
  transfer.downloader->postProgress(transfer.wrapper, transfer.wrapper->readBytesReceived(),
                                    transfer.wrapper->readTotalBytesReceived(),
                                    downloadExpectedTotal(transfer.handle, 0), true);
  return length;
}

// The chain stops at the first refused option, and the caller then skips the transfer. The error
// buffer, header data, cancel data and redirect guard all point into the Transfer, so it must stay
// in place until the handle is cleaned up. libcurl calls checkCancel just because NOPROGRESS is
// set to 0.
bool Downloader::prepareHandle(Transfer& transfer, const std::string& url)
{
  CURL* handle = transfer.handle;
  const long timeout = static_cast<long>(hints.timeoutInSeconds);
  return applySafeTransferOptions(handle, url, hints.certificateFile, transfer.redirects) &&
         curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, transfer.errorBuffer) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_URL, url.c_str()) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, timeout) == CURLE_OK &&
         // A transfer that stalls (under one byte a second) for the time limit ends.
         curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, timeout > 0 ? 1L : 0L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, timeout) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &Downloader::checkCancel) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, &Downloader::writeHeader) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer) == CURLE_OK;
}

void Downloader::runJob(const Job& job)
{
  if (job.toFile)
  {
    runFileJob(job);
  }
  else
  {
    runDataJob(job);
  }
}

namespace
{

std::string downloadStatusText(const std::string& url, long status)
{
  char text[512];
  // At most 511 characters and the terminator are kept, so a very long URL is cut to fit the
  // buffer.
  std::snprintf(text, sizeof text, "Downloader: Failed to download %s with status code (%d)", url.c_str(),
                static_cast<int>(status));
  return text;
}

} // namespace

// Writes into the partial file and renames it as the last step, so the final name never shows a
// half-written download. A failure after the file is opened deletes the partial file; a cancelled
// transfer keeps it.
void Downloader::runFileJob(const Job& job)
{
  const DownloadTask& task = job.wrapper->get();
  if (!downloadNameIsSafe(task.storagePath))
  {
    reportCompletion(job.wrapper, kFileOperationFailed, 0,
                     "Downloader: refused to store '" + task.storagePath + "' outside its folder", false);
    return;
  }
  const std::string folder = readFolder();
  if (folder.empty())
  {
    reportCompletion(job.wrapper, kFileOperationFailed, 0, "Downloader: no folder to store downloads in",
                     false);
    return;
  }
  const std::string destination = folder + task.storagePath;
  Transfer transfer;
  transfer.downloader = this;
  transfer.wrapper = job.wrapper;
  transfer.partialPath = destination + hints.tempFileNameSuffix;
  const std::int64_t existing = downloadFileSize(transfer.partialPath);
  transfer.resumeOffset = existing > 0 ? existing : 0;
  // Append mode keeps the existing bytes and continues after them; "wb" creates or empties the
  // file.
  transfer.file = std::fopen(transfer.partialPath.c_str(), transfer.resumeOffset > 0 ? "ab" : "wb");
  if (transfer.file == nullptr)
  {
    // errno is saved at once, before later calls can change it.
    const int error = errno;
    reportCompletion(job.wrapper, kFileOperationFailed, error, std::strerror(error), false);
    return;
  }
  transfer.handle = curl_easy_init();
  // An open-ended range: a 500-byte partial file gives "500-", everything from byte 500 on.
  const std::string range = std::to_string(transfer.resumeOffset) + "-";
  bool ready =
      transfer.handle != nullptr && prepareHandle(transfer, task.requestURL) &&
      curl_easy_setopt(transfer.handle, CURLOPT_WRITEFUNCTION, &Downloader::writeFileBody) == CURLE_OK &&
      curl_easy_setopt(transfer.handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  if (ready && transfer.resumeOffset > 0)
  {
    ready = curl_easy_setopt(transfer.handle, CURLOPT_RANGE, range.c_str()) == CURLE_OK;
  }
  const CURLcode code = ready ? curl_easy_perform(transfer.handle) : CURLE_FAILED_INIT;
  long status = 0;
  if (transfer.handle != nullptr)
  {
    // The status belongs to the handle, so it is read before the cleanup.
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(transfer.handle);
  }
  // Closing flushes buffered data, so a full disk may show up here first; the result counts as a
  // write failure. It also has to happen before the rename.
  const bool closed = transfer.file == nullptr || std::fclose(transfer.file) == 0;
  if (cancelling)
  {
    // What arrived stays as the resume file of a later download.
    return;
  }
  int result = kSucceeded;
  int errorCode = 0;
  std::string errorText;
  // The flags come before the libcurl code: a callback that returned 0 also leaves a write error
  // in code, which would hide the real reason.
  if (transfer.writeFailed || !closed)
  {
    result = kFileOperationFailed;
    errorCode = errno;
    errorText = std::strerror(errorCode);
  }
  else if (transfer.exceeded)
  {
    result = kInternalError;
    errorCode = code;
    errorText =
        "Downloader: " + task.requestURL + " is larger than " + std::to_string(hints.sizeLimit) + " bytes";
  }
  else if (transfer.restartRefused)
  {
    result = kInternalError;
    errorCode = code;
    errorText = "Downloader: " + task.requestURL + " did not answer with the rest of the partial file";
  }
  else if (code != CURLE_OK)
  {
    result = kInternalError;
    errorCode = code;
    errorText = transfer.redirects.refused        ? kDowngradeRefusedText
                : transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer
                                                  : curl_easy_strerror(code);
  }
  else if (status >= 400)
  {
    result = kInternalError;
    errorText = downloadStatusText(task.requestURL, status);
  }
  else if (std::rename(transfer.partialPath.c_str(), destination.c_str()) != 0)
  {
    result = kFileOperationFailed;
    errorCode = errno;
    errorText = std::strerror(errorCode);
  }
  if (result != kSucceeded)
  {
    // The next download to this name then starts from byte 0 instead of resuming a rejected file.
    std::remove(transfer.partialPath.c_str());
  }
  reportCompletion(job.wrapper, result, errorCode, errorText, false);
}

void Downloader::runDataJob(const Job& job)
{
  const DownloadTask& task = job.wrapper->get();
  Transfer transfer;
  transfer.downloader = this;
  transfer.wrapper = job.wrapper;
  transfer.handle = curl_easy_init();
  const bool ready =
      transfer.handle != nullptr && prepareHandle(transfer, task.requestURL) &&
      curl_easy_setopt(transfer.handle, CURLOPT_WRITEFUNCTION, &Downloader::writeDataBody) == CURLE_OK &&
      curl_easy_setopt(transfer.handle, CURLOPT_WRITEDATA, &transfer) == CURLE_OK;
  // Blocks this worker until the transfer ends; CURLE_FAILED_INIT stands in when the handle or an
  // option could not be set up.
  const CURLcode code = ready ? curl_easy_perform(transfer.handle) : CURLE_FAILED_INIT;
  long status = 0;
  if (transfer.handle != nullptr)
  {
    curl_easy_getinfo(transfer.handle, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(transfer.handle);
  }
  if (cancelling)
  {
    return;
  }
  // Tested before code for the same reason as in runFileJob: the refused write also makes the
  // transfer fail.
  if (transfer.exceeded)
  {
    reportCompletion(job.wrapper, kInternalError, code,
                     "Downloader: " + task.requestURL + " is larger than " + std::to_string(hints.sizeLimit) +
                         " bytes",
                     false);
  }
  else if (code != CURLE_OK)
  {
    reportCompletion(job.wrapper, kInternalError, code,
                     transfer.redirects.refused        ? kDowngradeRefusedText
                     : transfer.errorBuffer[0] != '\0' ? transfer.errorBuffer
                                                       : curl_easy_strerror(code),
                     false);
  }
  else if (status >= 400)
  {
    // An error page is not the download: memory tasks fail on it as file tasks do.
    reportCompletion(job.wrapper, kInternalError, 0, downloadStatusText(task.requestURL, status), false);
  }
  else
  {
    // The one outcome that passes true, so the bytes are taken from the wrapper on the main
    // thread.
    reportCompletion(job.wrapper, kSucceeded, 0, "", true);
  }
}

} // namespace engine::network
