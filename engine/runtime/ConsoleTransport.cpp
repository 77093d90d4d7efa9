// The console's listener: one thread accepts loopback clients and reads their command lines; every
// command then runs on the main thread through the scheduler's main-thread queue, and the client is
// not read again until its command has finished.
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "engine/runtime/Scheduler.h"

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

// A client that stops in the middle of a line holds the listener up no longer than this.
constexpr int kClientReceiveTimeoutSeconds = 10;
// How often pending log lines go out when nothing else wakes the listener.
constexpr int kPollMilliseconds = 200;
constexpr std::size_t kWordLimit = 256;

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

void Console::runTransport()
{
  std::vector<pollfd> watched;
  while (!endRequested.load())
  {
    watched.clear();
    watched.push_back({wakePipe[0], POLLIN, 0});
    watched.push_back({listenSocket, POLLIN, 0});
    {
      std::lock_guard<std::mutex> lock(clientLock);
      for (int client : clientSockets)
      {
        if (busySockets.count(client) == 0)
        {
          watched.push_back({client, POLLIN, 0});
        }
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
        const int client = ::accept4(listenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0)
        {
          const timeval timeout{kClientReceiveTimeoutSeconds, 0};
          ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
          addClientSocket(client);
          sendPrompt(client);
        }
      }
      for (std::size_t i = 2; i < watched.size(); ++i)
      {
        if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        {
          serveClient(watched[i].fd);
        }
      }
    }
    forwardPendingLogLines();
  }
}

void Console::serveClient(int socket)
{
  std::string name;
  char terminator = 0;
  for (;;)
  {
    char c = 0;
    if (receiveByte(socket, c) <= 0)
    {
      closeClient(socket);
      return;
    }
    if (c == ' ' || c == '\n')
    {
      terminator = c;
      break;
    }
    if (name.size() < kWordLimit)
    {
      name.push_back(c);
    }
  }
  if (!name.empty() && name.back() == '\r')
  {
    name.pop_back();
  }
  if (name == "upload" && terminator == ' ')
  {
    // The request's data follows on the socket; it is read here, and the file written on the main thread.
    UploadRequest request = receiveUpload(socket);
    postForClient(socket, [this, socket, request] { storeUpload(socket, request); });
    return;
  }
  std::string arguments;
  if (terminator == ' ')
  {
    readRestOfLine(socket, &arguments);
    if (!arguments.empty() && arguments.back() == '\r')
    {
      arguments.pop_back();
    }
  }
  if (name.empty() && arguments.empty())
  {
    sendPrompt(socket);
    return;
  }
  postForClient(socket, [this, socket, name, arguments] { runCommandLine(socket, name, arguments); });
}

void Console::postForClient(int socket, std::function<void()> job)
{
  Director* director = Director::readExisting();
  Scheduler* scheduler = director != nullptr ? director->readScheduler() : nullptr;
  if (scheduler == nullptr)
  {
    sendText(socket, "console: no main thread runs commands yet; the command was dropped\n");
    sendPrompt(socket);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(clientLock);
    busySockets.insert(socket);
  }
  std::weak_ptr<bool> token = alive;
  scheduler->runOnMainThread(
      [this, token, socket, job = std::move(job)]
      {
        if (token.expired())
        {
          return;
        }
        closedByCommand = false;
        job();
        finishClientCommand(socket);
      });
}

void Console::finishClientCommand(int socket)
{
  const bool closed = closedByCommand;
  closedByCommand = false;
  {
    std::lock_guard<std::mutex> lock(clientLock);
    busySockets.erase(socket);
  }
  if (!closed)
  {
    sendPrompt(socket);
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
