// A small threaded HTTP/1.1 server on 127.0.0.1 and a free port for the network tests, with HTTPS
// through a self-signed certificate made when the server starts. Each connection has its own
// thread; requests are answered by the test's handler and recorded. Nothing here reaches any other
// address.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport
{

struct LocalHttpRequest
{
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // Which accepted connection carried it, counted from 1.
  int connection = 0;

  // The first header of that name (compared without case), or "".
  std::string header(const std::string& name) const;
};

struct LocalHttpReply
{
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When not empty, sent as the body instead, one segment after another, after calling
  // beforeSegment(i) for each (which may block, e.g. on LocalHttpServer::waitForRelease).
  std::vector<std::string> segments;
  std::function<void(std::size_t)> beforeSegment;
  // The Content-Length sent; -1 sends the real length.
  std::int64_t contentLength = -1;
  // When not empty, these bytes are sent as they are instead of everything above, and the
  // connection is closed after them.
  std::string raw;
};

class LocalHttpServer
{
public:
  using Handler = std::function<LocalHttpReply(const LocalHttpRequest&)>;

  // Starts listening at once. With tls, every connection speaks TLS with the server's certificate.
  explicit LocalHttpServer(Handler handler, bool tls = false);
  // Stops the server.
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const;
  // "http://127.0.0.1:<port>" or "https://..." followed by the path.
  std::string url(const std::string& path) const;
  // A PEM file holding the server's certificate (empty without TLS).
  std::string certificateFile() const;

  // Blocks a handler (or a beforeSegment) until release() or stop().
  void waitForRelease();
  void release();

  // Every request answered or being answered so far, in arrival order.
  std::vector<LocalHttpRequest> requests() const;

  // Releases waiting handlers, closes every connection and joins every thread. Later calls do
  // nothing.
  void stop();

private:
  struct State;
  std::shared_ptr<State> state;
};

// A port on 127.0.0.1 on which nothing listens.
int closedLocalPort();

} // namespace testsupport
