#pragma once
// One HTTP exchange of the multiplayer client over the engine's HTTP client: it prepares the engine
// request (URL, method, JSON body or multipart form, one prebuilt header set), submits it, and turns
// the response into one call of the reply callback with the status and the body. Only status 200
// carries a body. A request is reused after its reply; the client keeps a pool of them.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace engine::network
{
class HttpClient;
class HttpRequest;
class HttpResponse;
struct HttpConnection;
} // namespace engine::network

namespace net
{

class Request : public std::enable_shared_from_this<Request>
{
public:
  using BodyCallback = std::function<void(long status, const std::string& body)>;
  using TaggedBodyCallback =
      std::function<void(long status, const std::string& tag, const std::string& body)>;
  using DataCallback =
      std::function<void(long status, const std::string& tag, const char* data, std::size_t size)>;

  Request(engine::network::HttpClient& http, engine::network::HttpConnection* connection,
          int32_t jsonHeaderSet, int32_t multipartHeaderSet);
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A fresh exchange: not idle, an empty engine request, no callbacks.
  void reset();
  bool isIdle() const { return idle_; }
  // Gives up an exchange that was prepared but never sent: idle again, no callbacks.
  void abandon();

  void setUrl(const std::string& url);
  // Time limits of this exchange in seconds (0: the engine client's).
  void setTimeouts(int32_t connectSeconds, int32_t transferSeconds);
  void setGet();
  void setPostJson(const std::string& text);
  void setMultipartFile(const std::string& partName, const std::string& filePath,
                        const std::map<std::string, std::string>& fields);
  // The bytes are copied: the caller's buffer may be reused at once.
  void setMultipartData(const std::string& partName, const char* bytes, std::size_t size,
                        const std::map<std::string, std::string>& fields);
  void setBodyCallback(BodyCallback callback) { bodyCallback_ = std::move(callback); }
  void setTaggedBodyCallback(const std::string& tag, TaggedBodyCallback callback);
  void setTaggedDataCallback(const std::string& tag, DataCallback callback);
  // Submits the prepared exchange; nothing once its reply was delivered. The reply is dropped
  // when the request is gone by then.
  void send();

  // What was prepared, for the client's own checks and tests.
  const engine::network::HttpRequest* engineRequest() const { return record_; }

private:
  void onHttpResponse(engine::network::HttpResponse* response);
  void releaseRecord();

  engine::network::HttpClient& http_;
  engine::network::HttpConnection* connection_;
  int32_t jsonHeaderSet_;
  int32_t multipartHeaderSet_;
  bool idle_ = false;
  engine::network::HttpRequest* record_ = nullptr;
  BodyCallback bodyCallback_;
  TaggedBodyCallback taggedBodyCallback_;
  DataCallback dataCallback_;
};

} // namespace net
