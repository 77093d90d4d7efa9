// The console's listener: one thread accepts loopback clients and is the only reader of their
// sockets. It reads without waiting, keeps each client's unfinished line apart, and hands every
// complete line to the main thread through the scheduler's main-thread queue; a client is not read
// again until its command has finished. An upload's base64 is decoded first on a thread of the
// console's own, and only the decoded bytes go to the main thread to be stored. So a slow or stalled
// client, or a large upload, holds up neither the main thread nor the other clients, and a client that
// stalls in the middle of a line is closed after a time-out.
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine
{

namespace
{

// How often pending log lines go out and stalled clients are looked for when nothing else wakes the
// listener.
constexpr int kPollMilliseconds = 200;
constexpr std::size_t kReceiveChunk = 4096;

bool startsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

bool Console::listenOnLoopback(std::uint16_t port)
{
  if (running.load())
  {
    return false;
  }
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (socket < 0)
  {
    printLog("Console: cannot make a socket: %s", std::strerror(errno));
    return false;
  }
  const int one = 1;
  ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(socket, 8) != 0 ||
      ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
  {
    printLog("Console: cannot listen on 127.0.0.1:%u: %s", static_cast<unsigned>(port), std::strerror(errno));
    ::close(socket);
    return false;
  }
  listenSocket = socket;
  listeningPort = ntohs(address.sin_port);
  endRequested.store(false);
  running.store(true);
  worker = std::thread([this] { runTransport(); });
  return true;
}

void Console::wakeTransport()
{
  if (wakePipe[1] >= 0)
  {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
  }
}

bool Console::isBusy(int socket) const
{
  std::lock_guard<std::mutex> lock(clientLock);
  return busySockets.count(socket) != 0;
}

bool Console::isListed(int socket) const
{
  std::lock_guard<std::mutex> lock(clientLock);
  return std::find(clientSockets.begin(), clientSockets.end(), socket) != clientSockets.end();
}

void Console::runTransport()
{
  std::vector<pollfd> watched;
  while (!endRequested.load())
  {
    // Clients that "exit" closed are forgotten; input held back while a command ran is handled now.
    const std::vector<int> clients = readClientSockets();
    for (auto entry = clientInputs.begin(); entry != clientInputs.end();)
    {
      const bool listed = std::find(clients.begin(), clients.end(), entry->first) != clients.end();
      entry = listed ? std::next(entry) : clientInputs.erase(entry);
    }
    for (int client : clients)
    {
      auto found = clientInputs.find(client);
      if (found != clientInputs.end() && !found->second.held.empty() && !isBusy(client))
      {
        std::string held;
        held.swap(found->second.held);
        consumeBytes(client, found->second, held.data(), held.size());
      }
    }

    watched.clear();
    watched.push_back({wakePipe[0], POLLIN, 0});
    watched.push_back({listenSocket, POLLIN, 0});
    for (const auto& [client, input] : clientInputs)
    {
      if (input.held.empty() && !isBusy(client))
      {
        watched.push_back({client, POLLIN, 0});
      }
    }
    const int ready = ::poll(watched.data(), watched.size(), kPollMilliseconds);
    if (endRequested.load())
    {
      break;
    }
    if (ready < 0 && errno != EINTR)
    {
      printLog("Console: the listener stops: %s", std::strerror(errno));
      break;
    }
    if (ready > 0)
    {
      if (watched[0].revents != 0)
      {
        char drain[64];
        while (::read(wakePipe[0], drain, sizeof drain) > 0)
        {
        }
      }
      if ((watched[1].revents & POLLIN) != 0)
      {
        acceptClient();
      }
      for (std::size_t i = 2; i < watched.size(); ++i)
      {
        auto found = clientInputs.find(watched[i].fd);
        if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0 && found != clientInputs.end())
        {
          receiveFrom(watched[i].fd, found->second);
        }
      }
    }
    closeTimedOutClients();
    forwardPendingLogLines();
  }
}

void Console::acceptClient()
{
  const int client = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (client < 0)
  {
    return;
  }
  // Replies, from whichever thread, never wait for a client that does not read them: what does not fit
  // the socket's buffer is lost, as a reply to a client that went away is.
  ClientInput& input = clientInputs[client];
  input = ClientInput();
  input.lastArrival = std::chrono::steady_clock::now();
  addClientSocket(client);
  sendPrompt(client);
}

void Console::receiveFrom(int socket, ClientInput& input)
{
  char bytes[kReceiveChunk];
  const ssize_t got = ::recv(socket, bytes, sizeof bytes, MSG_DONTWAIT);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
  {
    return;
  }
  if (got <= 0)
  {
    if (!input.line.empty() || input.discarding)
    {
      printLog(startsWith(input.line, "upload")
                   ? "Console: a client left in the middle of an upload; nothing was written"
                   : "Console: a client left in the middle of a command line");
    }
    closeClient(socket);
    clientInputs.erase(socket);
    return;
  }
  input.lastArrival = std::chrono::steady_clock::now();
  consumeBytes(socket, input, bytes, static_cast<std::size_t>(got));
}

std::size_t Console::lineLimitFor(const std::string& line) const
{
  if (!startsWith(line, "upload "))
  {
    return kLineLimit;
  }
  // The command, a name, the base64 text of the largest upload and a carriage return.
  const std::size_t limit = readUploadLimit();
  return 7 + kUploadNameLimit + 1 + (limit / 3 + 1) * 4 + 1;
}

void Console::consumeBytes(int socket, ClientInput& input, const char* bytes, std::size_t length)
{
  for (std::size_t i = 0; i < length; ++i)
  {
    const char c = bytes[i];
    if (c != '\n')
    {
      if (!input.discarding)
      {
        input.line.push_back(c);
        if (input.line.size() > lineLimitFor(input.line))
        {
          if (startsWith(input.line, "upload "))
          {
            printLog("Console: refused an upload larger than %zu bytes", readUploadLimit());
            sendFormatted(socket, "upload: refused, the file is larger than %zu bytes\n", readUploadLimit());
          }
          else
          {
            printLog("Console: refused a command line longer than %zu bytes", kLineLimit);
            sendFormatted(socket, "console: refused a command line longer than %zu bytes\n", kLineLimit);
          }
          input.discarding = true;
          input.line.clear();
          input.line.shrink_to_fit();
        }
      }
      continue;
    }
    if (input.discarding)
    {
      input.discarding = false;
      sendPrompt(socket);
      continue;
    }
    std::string line;
    line.swap(input.line);
    finishLine(socket, std::move(line));
    if (isBusy(socket))
    {
      input.held.assign(bytes + i + 1, length - i - 1);
      return;
    }
    if (!isListed(socket))
    {
      return; // "exit" ran already and closed it
    }
  }
}

void Console::finishLine(int socket, std::string line)
{
  if (!line.empty() && line.back() == '\r')
  {
    line.pop_back();
  }
  const std::size_t blank = line.find(' ');
  std::string name = line.substr(0, blank);
  std::string arguments = blank == std::string::npos ? std::string() : line.substr(blank + 1);
  if (name.empty() && arguments.empty())
  {
    sendPrompt(socket);
    return;
  }
  if (name == "upload" && !asksForHelp(arguments))
  {
    postUpload(socket, std::move(arguments));
    return;
  }
  postForClient(socket, [this, socket, name = std::move(name), arguments = std::move(arguments)]
                { runCommandLine(socket, name, arguments); });
}

void Console::closeTimedOutClients()
{
  const auto now = std::chrono::steady_clock::now();
  const std::chrono::milliseconds timeout(clientTimeoutMilliseconds.load());
  for (auto entry = clientInputs.begin(); entry != clientInputs.end();)
  {
    ClientInput& input = entry->second;
    const bool midLine = !input.line.empty() || input.discarding;
    if (!midLine || !input.held.empty() || now - input.lastArrival < timeout || isBusy(entry->first))
    {
      ++entry;
      continue;
    }
    printLog(
        "Console: a client sent part of a command line and then nothing for %lld ms; it was disconnected",
        static_cast<long long>(timeout.count()));
    sendText(entry->first, "\nconsole: timed out waiting for the rest of the line\n");
    closeClient(entry->first);
    entry = clientInputs.erase(entry);
  }
}

Scheduler* Console::mainSchedulerFor(int socket)
{
  Director* director = Director::readExisting();
  Scheduler* scheduler = director != nullptr ? director->readScheduler() : nullptr;
  if (scheduler == nullptr)
  {
    sendText(socket, "console: no main thread runs commands yet; the command was dropped\n");
    sendPrompt(socket);
  }
  return scheduler;
}

void Console::markBusy(int socket)
{
  std::lock_guard<std::mutex> lock(clientLock);
  busySockets.insert(socket);
}

std::function<void()> Console::asClientCommand(int socket, std::function<void()> job)
{
  std::weak_ptr<bool> token = alive;
  return [this, token, socket, job = std::move(job)]
  {
    if (token.expired())
    {
      return;
    }
    closedByCommand = false;
    commandSentPrompt.store(false);
    commandSocket.store(socket);
    job();
    commandSocket.store(-1);
    finishClientCommand(socket);
  };
}

void Console::postForClient(int socket, std::function<void()> job)
{
  Scheduler* scheduler = mainSchedulerFor(socket);
  if (scheduler == nullptr)
  {
    return;
  }
  markBusy(socket);
  scheduler->runOnMainThread(asClientCommand(socket, std::move(job)));
}

void Console::postUpload(int socket, std::string arguments)
{
  if (mainSchedulerFor(socket) == nullptr)
  {
    return;
  }
  // The client stays busy from here until the store has run, so nothing it sends next is read first.
  markBusy(socket);
  if (uploadDecoder == nullptr)
  {
    uploadDecoder = std::make_unique<BackgroundTaskPool::TaskQueue>();
  }
  // The decoding thread fills the request; the queue then posts the store to the main thread.
  auto request = std::make_shared<UploadRequest>();
  auto text = std::make_shared<std::string>(std::move(arguments));
  std::function<void()> store =
      asClientCommand(socket, [this, socket, request] { storeUpload(socket, *request); });
  uploadDecoder->enqueue([store = std::move(store)](void*) { store(); }, nullptr,
                         [this, request, text]
                         {
                           *request = readUploadRequest(*text);
                           // The base64 text is not needed any more; it is a third larger than the bytes.
                           std::string().swap(*text);
                         });
}

void Console::finishClientCommand(int socket)
{
  const bool closed = closedByCommand;
  closedByCommand = false;
  // Reports that end with their own prompt get no second one. The prompt goes out while the client
  // still counts as busy, so nothing the listener sends next can come before it.
  if (!closed && !commandSentPrompt.load())
  {
    sendPrompt(socket);
  }
  {
    std::lock_guard<std::mutex> lock(clientLock);
    busySockets.erase(socket);
  }
  wakeTransport();
}

void Console::forwardPendingLogLines()
{
  if (!isForwardingLogLines())
  {
    return;
  }
  const std::vector<std::string> lines = takePendingLogLines();
  if (lines.empty())
  {
    return;
  }
  std::vector<int> idle;
  {
    std::lock_guard<std::mutex> lock(clientLock);
    for (int client : clientSockets)
    {
      if (busySockets.count(client) == 0)
      {
        idle.push_back(client);
      }
    }
  }
  for (const std::string& line : lines)
  {
    for (int client : idle)
    {
      sendText(client, line);
    }
  }
}

} // namespace engine
