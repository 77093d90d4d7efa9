#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

namespace testsupport
{

namespace
{

// Passing either limit drops the connection without a reply.
constexpr std::size_t kMaxHeaderBytes = 64 * 1024;
constexpr std::size_t kMaxBodyBytes = 64 * 1024 * 1024;

// A status not listed still goes out with its number: 503 gives "HTTP/1.1 503 Status".
const char* reasonOf(int status)
{
  switch (status)
  {
  case 200:
    return "OK";
  case 201:
    return "Created";
  case 204:
    return "No Content";
  case 206:
    return "Partial Content";
  case 301:
    return "Moved Permanently";
  case 302:
    return "Found";
  case 400:
    return "Bad Request";
  case 404:
    return "Not Found";
  case 416:
    return "Range Not Satisfiable";
  case 500:
    return "Internal Server Error";
  default:
    return "Status";
  }
}

// A self-signed certificate for 127.0.0.1 (also its own authority) and its key.
struct ServerIdentity
{
  EVP_PKEY* key = nullptr;
  X509* certificate = nullptr;

  // The order matters: the key must be in the certificate before the "hash" extension is computed
  // from it, and the signature comes last because it covers everything set before.
  ServerIdentity()
  {
    key = EVP_EC_gen("P-256");
    certificate = X509_new();
    if (key == nullptr || certificate == nullptr)
      throw std::runtime_error("cannot make a test key");
    // The field counts from zero, so 2 means X.509 version 3, the version that allows extensions.
    X509_set_version(certificate, 2);
    // The serial stays positive and non-zero; widening to long before adding 1 avoids int overflow
    // at 0x7fffffff.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(std::rand() & 0x7fffffff) + 1);
    // Valid from an hour ago until a day from now.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // Issuer and subject are the same certificate, as it signs itself.
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    const std::pair<int, const char*> extensions[] = {{NID_basic_constraints, "critical,CA:TRUE"},
                                                      {NID_subject_key_identifier, "hash"},
                                                      {NID_subject_alt_name, "IP:127.0.0.1"}};
    for (const auto& [nid, value] : extensions)
    {
      X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
      if (extension == nullptr)
        throw std::runtime_error("cannot make a certificate extension");
      // X509_add_ext stores a copy, so the extension made here is still ours to free.
      X509_add_ext(certificate, extension, -1);
      X509_EXTENSION_free(extension);
    }
    if (X509_sign(certificate, key, EVP_sha256()) == 0)
      throw std::runtime_error("cannot sign the test certificate");
  }

  ~ServerIdentity()
  {
    X509_free(certificate);
    EVP_PKEY_free(key);
  }
};

// One accepted socket, plain or TLS.
struct ServerChannel
{
  int fd = -1;
  SSL* ssl = nullptr;

  // End of stream and errors both come back as -1, so callers treat a client that hung up like a
  // failed read.
  long readSome(char* buffer, std::size_t size)
  {
    if (ssl != nullptr)
    {
      const int got = SSL_read(ssl, buffer, static_cast<int>(size));
      return got > 0 ? got : -1;
    }
    const ssize_t got = ::recv(fd, buffer, size, 0);
    return got > 0 ? static_cast<long>(got) : -1;
  }

  // A single send may take only part of the data, so the loop goes on from what was accepted.
  // Empty data succeeds without a write.
  bool writeAll(const std::string& data)
  {
    std::size_t done = 0;
    while (done < data.size())
    {
      long wrote = 0;
      if (ssl != nullptr)
        wrote = SSL_write(ssl, data.data() + done, static_cast<int>(data.size() - done));
      else
        wrote = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
      if (wrote <= 0)
        return false;
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }
};

// The cast to unsigned char is required: tolower is undefined for negative char values.
std::string lowerCopy(std::string text)
{
  for (char& c : text)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

} // namespace

// Names match without regard to case and the first match wins. A missing header and one with an
// empty value both give an empty string.
std::string LocalHttpRequest::header(const std::string& name) const
{
  for (const auto& [key, value] : headers)
  {
    if (strcasecmp(key.c_str(), name.c_str()) == 0)
      return value;
  }
  return "";
}

struct LocalHttpServer::State
{
  Handler handler;
  bool tls = false;
  int listenFd = -1;
  // A byte written to the second end wakes the accept thread from its endless poll.
  int wakePipe[2] = {-1, -1};
  int port = 0;
  SSL_CTX* context = nullptr;
  std::string certificatePath;

  // Read by the server threads while stop() sets it, hence atomic; the plain flag below is touched
  // by stop() alone.
  std::atomic<bool> stopping{false};
  bool stopped = false;
  std::thread acceptThread;

  // Guards the four fields below.
  mutable std::mutex lock;
  std::set<int> openFds;
  std::vector<std::thread> connectionThreads;
  std::vector<LocalHttpRequest> seen;
  int connectionCount = 0;

  std::mutex releaseLock;
  std::condition_variable releaseSignal;
  // Never set back to false, so after the first release every later wait returns at once.
  bool released = false;

  void acceptLoop();
  void serve(int fd, int connection);
  bool readRequest(ServerChannel& channel, std::string& buffer, LocalHttpRequest& request);
  bool writeReply(ServerChannel& channel, const LocalHttpReply& reply);
};

void LocalHttpServer::State::acceptLoop()
{
  for (;;)
  {
    pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0)
      continue;
    // The wake byte is left unread, and the flag is tested too, so either one ends the loop.
    if (stopping || (fds[1].revents & POLLIN) != 0)
      return;
    const int fd = ::accept(listenFd, nullptr, nullptr);
    if (fd < 0)
      continue;
    // Connection threads remove their own sockets from the same set, so the insertion needs the
    // lock. Connection numbers start at 1, and finished threads stay in the list until stop()
    // joins them.
    std::lock_guard<std::mutex> guard(lock);
    openFds.insert(fd);
    const int connection = ++connectionCount;
    connectionThreads.emplace_back([this, fd, connection] { serve(fd, connection); });
  }
}

// Takes one request off the connection. The buffer belongs to the caller and outlives the call,
// because a read may bring in the start of the next request as well. False means the client left,
// a limit was passed or the request line lacks its two spaces.
bool LocalHttpServer::State::readRequest(ServerChannel& channel, std::string& buffer,
                                         LocalHttpRequest& request)
{
  char chunk[16384];
  std::size_t end;
  while ((end = buffer.find("\r\n\r\n")) == std::string::npos)
  {
    // Tested before each read, so the buffer can exceed the limit by up to one chunk.
    if (buffer.size() > kMaxHeaderBytes)
      return false;
    const long got = channel.readSome(chunk, sizeof chunk);
    if (got <= 0)
      return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  const std::string head = buffer.substr(0, end);
  buffer.erase(0, end + 4);
  std::size_t lineEnd = head.find("\r\n");
  const std::string requestLine = head.substr(0, lineEnd);
  const std::size_t firstSpace = requestLine.find(' ');
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4.
  // With no space at all, npos + 1 wraps to 0, the search finds nothing and the check below
  // rejects the line.
  const std::size_t secondSpace = requestLine.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos)
    return false;
  request.method = requestLine.substr(0, firstSpace);
  request.target = requestLine.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // The head was cut before its final line break, so the last header line has no break after it,
  // and that ends the loop.
  while (lineEnd != std::string::npos)
  {
    const std::size_t start = lineEnd + 2;
    lineEnd = head.find("\r\n", start);
    const std::string line =
        head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos)
      continue;
    std::size_t valueStart = colon + 1;
    while (valueStart < line.size() && line[valueStart] == ' ')
      ++valueStart;
    request.headers.emplace_back(line.substr(0, colon), line.substr(valueStart));
  }
  // A client that sends this header may hold its body back until it gets the interim reply, so the
  // reply must go out before the body is read.
  if (lowerCopy(request.header("Expect")) == "100-continue" &&
      !channel.writeAll("HTTP/1.1 100 Continue\r\n\r\n"))
    return false;
  const std::string lengthText = request.header("Content-Length");
  const std::size_t length = lengthText.empty() ? 0 : std::stoull(lengthText);
  if (length > kMaxBodyBytes)
    return false;
  // Body bytes that arrived with the head count already: with 10 of 25 in the buffer, only the
  // remaining 15 are waited for.
  while (buffer.size() < length)
  {
    const long got = channel.readSome(chunk, sizeof chunk);
    if (got <= 0)
      return false;
    buffer.append(chunk, static_cast<std::size_t>(got));
  }
  request.body = buffer.substr(0, length);
  buffer.erase(0, length);
  return true;
}

// Segments, when there are any, replace the body. A contentLength of zero or more is announced
// instead of the counted size: 100 with a 40-byte body leaves the client expecting 60 bytes that
// are not sent.
bool LocalHttpServer::State::writeReply(ServerChannel& channel, const LocalHttpReply& reply)
{
  std::size_t bodyLength = reply.body.size();
  if (!reply.segments.empty())
  {
    bodyLength = 0;
    for (const std::string& segment : reply.segments)
      bodyLength += segment.size();
  }
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reasonOf(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers)
    head += name + ": " + value + "\r\n";
  head +=
      "Content-Length: " +
      std::to_string(reply.contentLength >= 0 ? static_cast<std::size_t>(reply.contentLength) : bodyLength) +
      "\r\n\r\n";
  if (reply.segments.empty())
    return channel.writeAll(head + reply.body);
  if (!channel.writeAll(head))
    return false;
  // The head has already gone out, so a callback that blocks here holds back the body only.
  for (std::size_t i = 0; i < reply.segments.size(); ++i)
  {
    if (reply.beforeSegment)
      reply.beforeSegment(i);
    // Tested after the callback, which may have been blocked until stop() released it.
    if (stopping || !channel.writeAll(reply.segments[i]))
      return false;
  }
  return true;
}

void LocalHttpServer::State::serve(int fd, int connection)
{
  ServerChannel channel;
  channel.fd = fd;
  bool ok = true;
  if (context != nullptr)
  {
    channel.ssl = SSL_new(context);
    // The handshake runs on the connection's own thread, so a slow client does not hold up the
    // accept loop.
    ok = channel.ssl != nullptr && SSL_set_fd(channel.ssl, fd) == 1 && SSL_accept(channel.ssl) == 1;
  }
  std::string buffer;
  while (ok && !stopping)
  {
    LocalHttpRequest request;
    request.connection = connection;
    if (!readRequest(channel, buffer, request))
      break;
    {
      // Recorded before the handler runs, so a test sees the request even while its reply is held
      // back. The lock is dropped before the handler is called, which lets the handler ask for the
      // recorded requests. Handlers of different connections can run at the same time.
      std::lock_guard<std::mutex> guard(lock);
      seen.push_back(request);
    }
    const LocalHttpReply reply = handler(request);
    // Raw bytes go out exactly as given, with no status line or length added, and the connection
    // then ends.
    if (!reply.raw.empty())
    {
      channel.writeAll(reply.raw);
      break;
    }
    bool closeAfter = lowerCopy(request.header("Connection")) == "close";
    for (const auto& [name, value] : reply.headers)
      closeAfter = closeAfter || (strcasecmp(name.c_str(), "Connection") == 0 && lowerCopy(value) == "close");
    if (!writeReply(channel, reply) || closeAfter)
      break;
  }
  if (channel.ssl != nullptr)
  {
    SSL_shutdown(channel.ssl);
    SSL_free(channel.ssl);
  }
  ERR_clear_error();
  // Erasing and closing happen under one lock, so stop() cannot shut down a descriptor number that
  // has been closed and reused.
  std::lock_guard<std::mutex> guard(lock);
  openFds.erase(fd);
  ::close(fd);
}

LocalHttpServer::LocalHttpServer(Handler handler, bool tls) : state(std::make_shared<State>())
{
  // A client that hangs up mid-reply must not end the test process.
  ::signal(SIGPIPE, SIG_IGN);
  state->handler = std::move(handler);
  state->tls = tls;
  if (tls)
  {
    ServerIdentity identity;
    state->context = SSL_CTX_new(TLS_server_method());
    if (state->context == nullptr || SSL_CTX_use_certificate(state->context, identity.certificate) != 1 ||
        SSL_CTX_use_PrivateKey(state->context, identity.key) != 1)
      throw std::runtime_error("cannot set up the test TLS context");
    // Process id and counter keep the names apart between processes and between servers: the third
    // TLS server of process 4210 writes local-http-4210-3.pem. Only the certificate is written,
    // not the key.
    static std::atomic<int> counter{0};
    state->certificatePath =
        (std::filesystem::temp_directory_path() /
         ("local-http-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".pem"))
            .string();
    std::FILE* file = std::fopen(state->certificatePath.c_str(), "wb");
    if (file == nullptr || PEM_write_X509(file, identity.certificate) != 1)
      throw std::runtime_error("cannot write the test certificate");
    std::fclose(file);
  }
  state->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  socklen_t size = sizeof address;
  if (state->listenFd < 0 ||
      ::bind(state->listenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(state->listenFd, 16) != 0 ||
      ::getsockname(state->listenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(state->wakePipe, O_CLOEXEC) != 0)
    throw std::runtime_error("cannot listen on 127.0.0.1");
  state->port = ntohs(address.sin_port);
  // The thread uses a plain pointer, valid because stop() joins it before the state is let go.
  State* raw = state.get();
  state->acceptThread = std::thread([raw] { raw->acceptLoop(); });
}

LocalHttpServer::~LocalHttpServer()
{
  // Joins the server's threads, so whatever the handler refers to must live until this returns.
  stop();
}

int LocalHttpServer::port() const
{
  return state->port;
}

std::string LocalHttpServer::url(const std::string& path) const
{
  return std::string(state->tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(state->port) + path;
}

// Empty for a plain server; stop() deletes the file.
std::string LocalHttpServer::certificateFile() const
{
  return state->certificatePath;
}

void LocalHttpServer::waitForRelease()
{
  std::unique_lock<std::mutex> guard(state->releaseLock);
  // Testing the flag covers both a release that came before the wait and a spurious wake-up.
  state->releaseSignal.wait(guard, [this] { return state->released; });
}

void LocalHttpServer::release()
{
  {
    std::lock_guard<std::mutex> guard(state->releaseLock);
    // Set under the lock, so a waiter cannot miss the signal between testing the flag and going to
    // sleep.
    state->released = true;
  }
  state->releaseSignal.notify_all();
}

std::vector<LocalHttpRequest> LocalHttpServer::requests() const
{
  std::lock_guard<std::mutex> guard(state->lock);
  return state->seen;
}

// A second call does nothing. It must not be called from a handler, whose thread would then wait
// for itself.
void LocalHttpServer::stop()
{
  if (state->stopped)
    return;
  state->stopped = true;
  state->stopping = true;
  // Handlers blocked in waitForRelease() must return, or the joins below would never finish.
  release();
  const char wake = 1;
  [[maybe_unused]] const ssize_t wrote = ::write(state->wakePipe[1], &wake, 1);
  // After this join no new socket or thread can appear, so the lists taken below are complete.
  state->acceptThread.join();
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> guard(state->lock);
    // Shutting down wakes a thread blocked on its socket but leaves closing to that thread.
    for (int fd : state->openFds)
      ::shutdown(fd, SHUT_RDWR);
    // Ending threads need the lock to remove their sockets, so they are joined outside it; joining
    // under it would deadlock.
    threads.swap(state->connectionThreads);
  }
  for (std::thread& thread : threads)
    thread.join();
  ::close(state->listenFd);
  ::close(state->wakePipe[0]);
  ::close(state->wakePipe[1]);
  SSL_CTX_free(state->context);
  if (!state->certificatePath.empty())
  {
    // With an error code, a failed removal does not throw, which matters as this also runs from
    // the destructor.
    std::error_code error;
    std::filesystem::remove(state->certificatePath, error);
  }
}

int closedLocalPort()
{
  // Bound and closed again without listening: nothing answers there until another socket takes it.
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // The port stays zero here, so bind picks a free one.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error("cannot find a free port");
  ::close(fd);
  return ntohs(address.sin_port);
}

} // namespace testsupport
