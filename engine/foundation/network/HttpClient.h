// Performs HTTP and HTTPS requests one after another on a worker thread and hands each response to
// its request's callback on the main thread, through the Scheduler's main-thread queue.
#pragma once

#include "engine/foundation/network/HttpRequest.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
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

// A reusable transfer handle with its prebuilt header sets; the client owns it and frees it when it
// goes.
struct HttpConnection;

class HttpClient
{
public:
  using Connection = HttpConnection;

  // Bodies (and header bytes) beyond this are cut off and the response fails.
  static constexpr std::int64_t kDefaultResponseSizeLimit = 32 * 1024 * 1024;
  // Redirects followed by one transfer at most.
  static constexpr long kMaxRedirects = 10;

  // The process-wide client, made on first use; its worker starts with the first request.
  static HttpClient* shared();
  // Stops the shared client's worker (after the transfers already queued) and frees it.
  static void destroyShared();

  // Delivers on the given scheduler's main-thread queue; null takes the Director's.
  explicit HttpClient(Scheduler* scheduler = nullptr);
  // Lets the queued transfers finish, ends the worker and waits for it. Responses not yet handed
  // to their callbacks are dropped without calling them.
  virtual ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Queues the request (the client keeps a reference until delivery); its callback later receives
  // the response on the main thread. Requests run in submission order.
  void submit(HttpRequest* request);

  // A new connection with a fresh transfer handle and no header sets; null when no handle can be
  // made.
  Connection* openConnection();
  // Appends a header set built from the lines and returns its index; -1 when it cannot be built.
  std::int32_t addHeaderSet(Connection* connection, const std::vector<std::string>& lines);

  void assignConnectTimeout(std::int32_t seconds);
  std::int32_t readConnectTimeout() const;
  void assignTransferTimeout(std::int32_t seconds);
  std::int32_t readTransferTimeout() const;
  // A PEM file of certificate authorities to trust instead of the system's; empty for the system's.
  // Peer and host-name verification stay on either way.
  void assignCertificateFile(const std::string& path);
  std::string readCertificateFile() const;
  void assignResponseSizeLimit(std::int64_t bytes);
  std::int64_t readResponseSizeLimit() const;

private:
  struct Delivery;
  struct Settings
  {
    std::int32_t connectTimeout = 30;
    std::int32_t transferTimeout = 60;
    std::string certificateFile;
    std::int64_t responseSizeLimit = kDefaultResponseSizeLimit;
  };

  void runWorker();
  void perform(HttpRequest& request, HttpResponse& response);
  static void deliverOne(const std::shared_ptr<Delivery>& delivery);

  Scheduler* scheduler;

  mutable std::mutex settingsLock;
  Settings settings;

  std::mutex requestLock;
  std::condition_variable requestArrived;
  std::deque<HttpRequest*> requests;
  // Ends the worker when it reaches the head of the queue.
  HttpRequest* stopRequest;
  bool workerStarted = false;

  std::shared_ptr<Delivery> delivery;

  std::mutex connectionLock;
  std::vector<std::unique_ptr<Connection>> connections;

  // Written by libcurl during a transfer; only the worker touches it.
  char errorBuffer[256] = {};

  std::thread worker;
};

} // namespace engine::network
