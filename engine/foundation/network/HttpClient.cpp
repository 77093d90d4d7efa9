/*
 * Performs HTTP requests one after another on a single worker thread and hands the responses back
 * on the main thread. A submitted request is referenced and queued, the worker runs it through
 * libcurl into a new response, and a posted step takes that response from the shared Delivery and
 * calls the request's callback or target method. The request reference passes from the queue to
 * the response, which is dropped after its delivery. Requests may share a kept connection with
 * stored header sets, or use a handle made for one transfer. Separate locks guard the request
 * queue, the settings, the connections and the deliveries.
 */
#include "engine/foundation/network/HttpClient.h"

#include "engine/foundation/network/CurlSupport.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"

#include <curl/curl.h>

#include <cstring>

namespace engine::network
{

struct HttpConnection
{
  // Kept between requests and owned by this struct, so the worker must be finished before a
  // connection is destroyed.
  CURL* handle = nullptr;
  // Guards the header-set table: sets are added on the main thread while the worker reads them.
  std::mutex lock;
  // A set's index is its identifier, so sets are added at the end and not removed before the
  // destructor. An entry may be null: that is an empty set.
  std::vector<curl_slist*> headerSets;

  ~HttpConnection()
  {
    for (curl_slist* list : headerSets)
    {
      curl_slist_free_all(list);
    }
    if (handle != nullptr)
    {
      curl_easy_cleanup(handle);
    }
  }
};

// Responses waiting for the main thread. It outlives the client so that a delivery step already
// posted when the client goes finds nothing to do.
struct HttpClient::Delivery
{
  std::mutex lock;
  // Each entry carries a reference that deliverOne or the client's destructor must drop.
  std::deque<HttpResponse*> responses;
  // Read and cleared only on the main thread.
  HttpClient* client = nullptr;
};

namespace
{

// Created and destroyed without a lock, so shared and destroyShared belong on one thread.
HttpClient* sharedClient = nullptr;

// What one transfer writes into its response, with the size limit that guards it.
struct HttpTransferSink
{
  HttpResponse* response;
  std::vector<char>* body;
  std::vector<char>* headerBytes;
  std::int64_t limit;
  // Header and body bytes count together, including the headers of redirects along the way.
  std::int64_t received = 0;
  bool exceeded = false;
  RedirectGuard redirects;
};

bool httpAppendLimited(HttpTransferSink& sink, std::vector<char>& target, const char* data, std::size_t size)
{
  // A piece is taken whole or not at all: with a limit of 100 and 90 received, a piece of 20 is
  // refused and the total stays 90.
  if (sink.received + static_cast<std::int64_t>(size) > sink.limit)
  {
    sink.exceeded = true;
    return false;
  }
  sink.received += static_cast<std::int64_t>(size);
  target.insert(target.end(), data, data + size);
  return true;
}

std::size_t httpWriteBody(char* data, std::size_t size, std::size_t count, void* user)
{
  auto& sink = *static_cast<HttpTransferSink*>(user);
  // Returning fewer bytes than were offered makes libcurl abort, which is how the size limit ends
  // a transfer.
  return httpAppendLimited(sink, *sink.body, data, size * count) ? size * count : 0;
}

std::size_t httpWriteHeader(char* data, std::size_t size, std::size_t count, void* user)
{
  auto& sink = *static_cast<HttpTransferSink*>(user);
  return httpAppendLimited(sink, *sink.headerBytes, data, size * count) ? size * count : 0;
}

// An empty list is a valid null result, so failure is told apart through the failed flag.
curl_slist* httpBuildHeaderList(const std::vector<std::string>& lines, bool& failed)
{
  curl_slist* list = nullptr;
  failed = false;
  for (const std::string& line : lines)
  {
    // On failure the append returns null and leaves the old list alone, so list is overwritten
    // just after success; otherwise the earlier lines would leak.
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (grown == nullptr)
    {
      curl_slist_free_all(list);
      failed = true;
      return nullptr;
    }
    list = grown;
  }
  return list;
}

// Put and Delete get a handle of their own even when the request names a connection. Their custom
// method therefore never stays behind on a kept handle, where nothing here would reset it.
bool httpTypeUsesConnection(HttpRequest::Type type)
{
  return type == HttpRequest::Type::Get || type == HttpRequest::Type::Post ||
         type == HttpRequest::Type::MultipartPost;
}

// Builds the multipart form of the request; null when a part cannot be made.
curl_mime* httpBuildForm(CURL* handle, const HttpRequest& request)
{
  curl_mime* form = curl_mime_init(handle);
  if (form == nullptr)
  {
    return nullptr;
  }
  bool ok = true;
  for (const auto& [name, text] : request.readFormFields())
  {
    curl_mimepart* part = curl_mime_addpart(form);
    // After one failure the remaining fields are not filled in, and the whole form is freed below.
    ok = ok && part != nullptr && curl_mime_name(part, name.c_str()) == CURLE_OK &&
         curl_mime_data(part, text.data(), text.size()) == CURLE_OK;
  }
  const std::string& path = request.readUploadFilePath();
  const std::vector<char>& bytes = request.readUploadBytes();
  // A path wins over bytes when both are given; with neither, the form holds text fields alone.
  if (ok && (!path.empty() || !bytes.empty()))
  {
    curl_mimepart* part = curl_mime_addpart(form);
    ok = part != nullptr && curl_mime_name(part, request.readUploadFieldName().c_str()) == CURLE_OK;
    if (ok && !path.empty())
    {
      ok = curl_mime_filedata(part, path.c_str()) == CURLE_OK;
    }
    else if (ok)
    {
      // A file part gets its file name from the path, but a part made from memory has none until
      // one is set.
      ok = curl_mime_data(part, bytes.data(), bytes.size()) == CURLE_OK &&
           curl_mime_filename(part, "m") == CURLE_OK;
    }
    ok = ok && curl_mime_type(part, "application/octet-stream") == CURLE_OK;
  }
  if (!ok)
  {
    curl_mime_free(form);
    return nullptr;
  }
  return form;
}

} // namespace

HttpClient* HttpClient::shared()
{
  if (sharedClient == nullptr)
  {
    sharedClient = new HttpClient();
  }
  return sharedClient;
}

void HttpClient::destroyShared()
{
  // Runs the destructor, which waits for the worker; a later call to shared makes a new client.
  delete sharedClient;
  sharedClient = nullptr;
}

HttpClient::HttpClient(Scheduler* scheduler)
    : scheduler(scheduler != nullptr ? scheduler : Director::singleton()->readScheduler()),
      stopRequest(HttpRequest::make()), delivery(std::make_shared<Delivery>())
{
  prepareCurl();
  this->scheduler->addReference();
  delivery->client = this;
}

HttpClient::~HttpClient()
{
  {
    std::lock_guard<std::mutex> guard(requestLock);
    // The marker goes to the back, so requests queued before it are still performed and the
    // destructor waits for them. Their responses are then released below without a callback if no
    // delivery step has run.
    requests.push_back(stopRequest);
  }
  requestArrived.notify_one();
  if (worker.joinable())
  {
    worker.join();
  }
  // What the worker left behind is released here, on the thread that owns the references.
  for (HttpRequest* request : requests)
  {
    // The marker is skipped because the queue took no reference for it; the client's own is
    // dropped after the loop.
    if (request != stopRequest)
    {
      request->dropReference();
    }
  }
  requests.clear();
  stopRequest->dropReference();
  std::deque<HttpResponse*> undelivered;
  {
    std::lock_guard<std::mutex> guard(delivery->lock);
    undelivered.swap(delivery->responses);
    // Cleared under the lock that deliverOne takes, so a step still waiting in the scheduler's
    // queue sees null and returns.
    delivery->client = nullptr;
  }
  for (HttpResponse* response : undelivered)
  {
    response->dropReference();
  }
  // Comes after the join, because the worker uses these handles and header lists during a
  // transfer.
  connections.clear();
  scheduler->dropReference();
}

void HttpClient::submit(HttpRequest* request)
{
  if (request == nullptr)
  {
    return;
  }
  // Taken before the request is queued, since the worker may finish with it before this function
  // returns.
  request->addReference();
  {
    std::lock_guard<std::mutex> guard(requestLock);
    if (!workerStarted)
    {
      workerStarted = true;
      // The thread starts with the first request; it waits for requestLock, so it cannot look at
      // the queue before the request is in it.
      worker = std::thread([this] { runWorker(); });
    }
    requests.push_back(request);
  }
  requestArrived.notify_one();
}

HttpClient::Connection* HttpClient::openConnection()
{
  CURL* handle = curl_easy_init();
  if (handle == nullptr)
  {
    return nullptr;
  }
  auto connection = std::make_unique<Connection>();
  connection->handle = handle;
  std::lock_guard<std::mutex> guard(connectionLock);
  // The client owns the connection, and the returned pointer stays valid until the client is
  // destroyed.
  connections.push_back(std::move(connection));
  return connections.back().get();
}

// Returns the index to use in a request, 0 for the first set, or -1 for a null connection or a
// list that could not be built. The list is built before the lock is taken, which keeps the
// worker's wait short.
std::int32_t HttpClient::addHeaderSet(Connection* connection, const std::vector<std::string>& lines)
{
  if (connection == nullptr)
  {
    return -1;
  }
  bool failed = false;
  curl_slist* list = httpBuildHeaderList(lines, failed);
  if (failed)
  {
    return -1;
  }
  std::lock_guard<std::mutex> guard(connection->lock);
  connection->headerSets.push_back(list);
  return static_cast<std::int32_t>(connection->headerSets.size() - 1);
}

// The settings may change while the worker runs: perform copies them once at its start, so a
// change applies to the next transfer and not the current one.
void HttpClient::assignConnectTimeout(std::int32_t seconds)
{
  std::lock_guard<std::mutex> guard(settingsLock);
  settings.connectTimeout = seconds;
}

std::int32_t HttpClient::readConnectTimeout() const
{
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.connectTimeout;
}

void HttpClient::assignTransferTimeout(std::int32_t seconds)
{
  std::lock_guard<std::mutex> guard(settingsLock);
  settings.transferTimeout = seconds;
}

std::int32_t HttpClient::readTransferTimeout() const
{
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.transferTimeout;
}

void HttpClient::assignCertificateFile(const std::string& path)
{
  std::lock_guard<std::mutex> guard(settingsLock);
  settings.certificateFile = path;
}

std::string HttpClient::readCertificateFile() const
{
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.certificateFile;
}

void HttpClient::assignResponseSizeLimit(std::int64_t bytes)
{
  std::lock_guard<std::mutex> guard(settingsLock);
  settings.responseSizeLimit = bytes;
}

std::int64_t HttpClient::readResponseSizeLimit() const
{
  std::lock_guard<std::mutex> guard(settingsLock);
  return settings.responseSizeLimit;
}

void HttpClient::runWorker()
{
  for (;;)
  {
    HttpRequest* request = nullptr;
    {
      std::unique_lock<std::mutex> guard(requestLock);
      requestArrived.wait(guard, [this] { return !requests.empty(); });
      request = requests.front();
      if (request == stopRequest)
      {
        // Left at the head: the destructor releases the rest on its own thread.
        return;
      }
      requests.pop_front();
    }
    // The response takes over the reference the client took in submit.
    auto* response = new HttpResponse(request);
    // Blocks for the whole transfer with no queue lock held, so submit stays quick.
    perform(*request, *response);
    {
      std::lock_guard<std::mutex> guard(delivery->lock);
      delivery->responses.push_back(response);
    }
    std::shared_ptr<Delivery> target = delivery;
    // One step is posted per response, which is why deliverOne takes just one from the queue.
    scheduler->runOnMainThread([target] { deliverOne(target); });
  }
}

void HttpClient::deliverOne(const std::shared_ptr<Delivery>& delivery)
{
  HttpResponse* response = nullptr;
  HttpClient* client = nullptr;
  {
    std::lock_guard<std::mutex> guard(delivery->lock);
    if (delivery->client == nullptr || delivery->responses.empty())
    {
      return;
    }
    response = delivery->responses.front();
    delivery->responses.pop_front();
    // Copied out so that the callback runs without the lock; the worker can queue further
    // responses meanwhile.
    client = delivery->client;
  }
  HttpRequest* request = response->readRequest();
  // The callback wins over the target method; with neither, the response is released unseen.
  if (request->readCallback())
  {
    request->readCallback()(client, response);
  }
  else if (request->readTarget() != nullptr && request->readTargetMethod() != nullptr)
  {
    (request->readTarget()->*request->readTargetMethod())(client, response);
  }
  // Releases the queue's reference, so a callback that wants to keep the response must take its
  // own.
  response->dropReference();
}

void HttpClient::perform(HttpRequest& request, HttpResponse& response)
{
  Settings now;
  {
    std::lock_guard<std::mutex> guard(settingsLock);
    now = settings;
  }
  // A timeout of 0 or less on the request leaves the client's value in force.
  if (request.readConnectTimeout() > 0)
  {
    now.connectTimeout = request.readConnectTimeout();
  }
  if (request.readTransferTimeout() > 0)
  {
    now.transferTimeout = request.readTransferTimeout();
  }
  const HttpRequest::Type type = request.readType();
  Connection* connection = httpTypeUsesConnection(type) ? request.readConnection() : nullptr;
  CURL* handle = connection != nullptr ? connection->handle : curl_easy_init();
  // The buffer is a member that consecutive transfers reuse, so an old message must not survive
  // into this one.
  errorBuffer[0] = '\0';
  if (handle == nullptr)
  {
    response.errorText = "Could not make a transfer handle";
    return;
  }

  curl_slist* ownHeaders = nullptr;
  curl_slist* headers = nullptr;
  bool failed = false;
  if (connection != nullptr)
  {
    std::lock_guard<std::mutex> guard(connection->lock);
    // An index outside the table sends no extra headers. On a connection the request's own header
    // lines are not used. The list can be used after the lock is released because it lives as long
    // as the connection.
    const std::int32_t index = request.readHeaderSet();
    if (index >= 0 && static_cast<std::size_t>(index) < connection->headerSets.size())
    {
      headers = connection->headerSets[static_cast<std::size_t>(index)];
    }
  }
  else if (!request.readHeaders().empty())
  {
    ownHeaders = httpBuildHeaderList(request.readHeaders(), failed);
    headers = ownHeaders;
  }

  HttpTransferSink sink{&response, &response.body, &response.headerBytes, now.responseSizeLimit, 0, false,
                        {}};
  curl_mime* form = nullptr;
  bool ok = !failed && curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_TIMEOUT, long(now.transferTimeout)) == CURLE_OK &&
            curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, long(now.connectTimeout)) == CURLE_OK;
  // The header option is set even when headers is null, which clears the list a previous request
  // left on a kept handle.
  ok = ok && applySafeTransferOptions(handle, request.readUrl(), now.certificateFile, sink.redirects) &&
       curl_easy_setopt(handle, CURLOPT_ACCEPT_ENCODING, "") == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers) == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_URL, request.readUrl().c_str()) == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, httpWriteBody) == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_WRITEDATA, &sink) == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, httpWriteHeader) == CURLE_OK &&
       curl_easy_setopt(handle, CURLOPT_HEADERDATA, &sink) == CURLE_OK;

  const std::vector<char>& body = request.readBody();
  auto setBody = [&]
  {
    // The size must be set first: COPYPOSTFIELDS copies that many bytes at once, and without a
    // size it would look for a terminating null that the body need not have.
    return curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size())) == CURLE_OK &&
           curl_easy_setopt(handle, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data()) == CURLE_OK;
  };
  switch (type)
  {
  case HttpRequest::Type::Get:
    // On a kept handle this switches back from an earlier POST. Redirect following is set both
    // ways for the same reason, since options stay between transfers.
    ok = ok && curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    break;
  case HttpRequest::Type::Post:
    // Redirects are not followed for a POST, so a 302 comes back as status 302 and does not count
    // as success.
    ok = ok && curl_easy_setopt(handle, CURLOPT_POST, 1L) == CURLE_OK && setBody() &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    break;
  case HttpRequest::Type::Put:
    ok = ok && curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "PUT") == CURLE_OK && setBody();
    break;
  case HttpRequest::Type::Delete:
    ok = ok && curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, "DELETE") == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    break;
  case HttpRequest::Type::MultipartPost:
    // The form is attached to the handle and must stay allocated until the transfer is over.
    form = ok ? httpBuildForm(handle, request) : nullptr;
    ok = ok && form != nullptr && curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_TCP_KEEPALIVE, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_MIMEPOST, form) == CURLE_OK;
    break;
  case HttpRequest::Type::Unknown:
    // Skips the transfer, and the response gets the set-up error text.
    ok = false;
    break;
  }

  if (ok)
  {
    const CURLcode code = curl_easy_perform(handle);
    long status = -1;
    if (code == CURLE_OK && curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK)
    {
      response.statusCode = status;
      response.succeeded = status >= 200 && status <= 299;
    }
    // libcurl does not fill the buffer for every error, so the general text of the code stands in.
    if (code != CURLE_OK && errorBuffer[0] == '\0')
    {
      std::strncpy(errorBuffer, curl_easy_strerror(code), sizeof(errorBuffer) - 1);
    }
  }
  if (!response.succeeded)
  {
    // The sink's own reasons come first, because libcurl's text would describe just the aborted
    // callback. For a plain 404 the code is CURLE_OK, so statusCode carries the reason and
    // errorText is empty unless libcurl wrote something.
    if (sink.exceeded)
    {
      response.errorText = "Response larger than " + std::to_string(now.responseSizeLimit) + " bytes";
    }
    else if (sink.redirects.refused)
    {
      response.errorText = kDowngradeRefusedText;
    }
    else if (!ok && errorBuffer[0] == '\0')
    {
      response.errorText = "Could not set up the transfer";
    }
    else
    {
      response.errorText = errorBuffer;
    }
  }

  if (connection != nullptr)
  {
    // The handle stays; nothing on it may point at what this transfer frees.
    curl_easy_setopt(handle, CURLOPT_MIMEPOST, static_cast<curl_mime*>(nullptr));
    // The sink and its redirect guard are on this function's stack and end with it.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_HEADERDATA, static_cast<void*>(nullptr));
    curl_easy_setopt(handle, CURLOPT_PREREQDATA, static_cast<void*>(nullptr));
  }
  else
  {
    curl_easy_cleanup(handle);
  }
  // Freed after the handle has been cleaned up or detached from the form. Both calls accept null,
  // and a connection's header set is not freed here, since just ownHeaders belongs to this
  // transfer.
  curl_mime_free(form);
  curl_slist_free_all(ownHeaders);
}

} // namespace engine::network
