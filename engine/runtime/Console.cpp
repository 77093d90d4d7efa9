#include "engine/runtime/Console.h"

#include "engine/foundation/Base64Utils.h"
#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

namespace engine
{

namespace
{

constexpr std::size_t kFormatBufferSize = 16386;
constexpr std::size_t kSendPiece = 512;

int sendBytes(int socket, const char* bytes, std::size_t length)
{
  return static_cast<int>(::send(socket, bytes, length, MSG_NOSIGNAL));
}

bool isForbiddenNameCharacter(char c)
{
  return std::strchr("\t\n\r\"%*/:<>?\\|", c) != nullptr && c != '\0';
}

float signTowards(float from, float to)
{
  return from < to ? 1.0f : from > to ? -1.0f : 0.0f;
}

} // namespace

void echoToConsole(const char* line, std::size_t length)
{
  // Only a Director and console that already exist are asked: any thread may log, and none of them
  // may be the one that creates the Director.
  Director* director = Director::readExisting();
  Console* console = director != nullptr ? director->readConsole() : nullptr;
  if (console != nullptr)
  {
    console->echoLogLine(line, length);
  }
}

Console::CommandEntry::CommandEntry(std::string name, std::string help, Handler handler)
    : name(std::move(name)), help(std::move(help)), handler(std::move(handler))
{
}

Console::CommandEntry::CommandEntry(const CommandEntry& other)
    : name(other.name), help(other.help), handler(other.handler)
{
  for (const auto& [subName, sub] : other.subCommands)
  {
    subCommands[subName] = std::make_unique<CommandEntry>(*sub);
  }
}

void Console::CommandEntry::attachSubCommand(const CommandEntry& entry)
{
  subCommands[entry.name] = std::make_unique<CommandEntry>(entry);
}

Console::Console() : touchRandom(std::random_device{}())
{
  buildCommands();
}

Console::~Console()
{
  if (running.load())
  {
    endRequested.store(true);
    wakeTransport();
    if (worker.joinable())
    {
      worker.join();
    }
    running.store(false);
  }
  // After the listener, the only one that hands it work: an upload being decoded is finished (its
  // store, posted to the main thread, then finds the console gone), those waiting are dropped.
  uploadDecoder.reset();
  // After the listener has stopped, which copies the token whenever it posts a command; the jobs
  // already posted then find it gone.
  alive.reset();
  for (int socket : clientSockets)
  {
    ::close(socket);
  }
  for (int fd : {listenSocket, wakePipe[0], wakePipe[1]})
  {
    if (fd >= 0)
    {
      ::close(fd);
    }
  }
}

void Console::echoLogLine(const char* line, std::size_t length)
{
  if (!forwardLogLines.load(std::memory_order_relaxed))
  {
    return;
  }
  std::lock_guard<std::mutex> lock(pendingLogLock);
  pendingLogLines.emplace_back(line, length);
}

std::vector<std::string> Console::takePendingLogLines()
{
  std::lock_guard<std::mutex> lock(pendingLogLock);
  std::vector<std::string> lines;
  lines.swap(pendingLogLines);
  return lines;
}

void Console::attachCommand(const CommandEntry& entry)
{
  commands[entry.name] = std::make_unique<CommandEntry>(entry);
}

const Console::CommandEntry* Console::findCommand(const std::string& name) const
{
  auto found = commands.find(name);
  return found != commands.end() ? found->second.get() : nullptr;
}

int Console::sendFormatted(int socket, const char* format, ...)
{
  char buffer[kFormatBufferSize];
  va_list arguments;
  va_start(arguments, format);
  const int written = std::vsnprintf(buffer, sizeof buffer, format, arguments);
  va_end(arguments);
  if (written < 0)
  {
    return 0;
  }
  const std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(written), kFormatBufferSize - 1);
  if (std::strcmp(buffer, kPrompt) == 0)
  {
    std::fputs("bad parameter error: a buffer is the prompt string.\n", stderr);
    return 0;
  }
  int total = 0;
  for (std::size_t offset = 0; offset < length; offset += kSendPiece)
  {
    total += sendBytes(socket, buffer + offset, std::min(kSendPiece, length - offset));
  }
  return total;
}

int Console::sendText(int socket, const std::string& text)
{
  if (text == kPrompt)
  {
    std::fputs("bad parameter error: a buffer is the prompt string.\n", stderr);
    return 0;
  }
  return sendBytes(socket, text.data(), text.size());
}

int Console::sendPrompt(int socket)
{
  if (socket == commandSocket.load())
  {
    commandSentPrompt.store(true);
  }
  return sendBytes(socket, kPrompt, std::strlen(kPrompt));
}

void Console::sendCommandList(int socket, const CommandTable& table, const std::string& title)
{
  sendText(socket, title);
  for (const auto& [name, entry] : table)
  {
    if (entry->help.empty())
    {
      continue;
    }
    sendFormatted(socket, "\t%s", name.c_str());
    if (name.size() <= 23)
    {
      for (std::size_t tabs = 3 - name.size() / 8; tabs > 0; --tabs)
      {
        sendFormatted(socket, "\t");
      }
    }
    sendFormatted(socket, "%s\n", entry->help.c_str());
  }
}

std::vector<std::string> Console::splitWords(const std::string& text, char separator)
{
  std::vector<std::string> words;
  std::istringstream stream(text);
  std::string word;
  while (std::getline(stream, word, separator))
  {
    words.push_back(word);
  }
  return words;
}

bool Console::isFloatText(const std::string& text)
{
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front())) != 0)
  {
    return false;
  }
  errno = 0;
  char* end = nullptr;
  const float value = std::strtof(text.c_str(), &end);
  return end == text.c_str() + text.size() && errno != ERANGE && std::isfinite(value);
}

std::vector<Console::SimulatedTouch> Console::planTap(float x, float y)
{
  return {{0, x, y}, {2, x, y}};
}

std::vector<Console::SimulatedTouch> Console::planSwipe(float x1, float y1, float x2, float y2)
{
  std::vector<SimulatedTouch> plan{{0, x1, y1}};
  float dx = std::fabs(x1 - x2);
  float dy = std::fabs(y1 - y2);
  const float stepX = signTowards(x1, x2);
  const float stepY = signTowards(y1, y2);
  float x = x1;
  float y = y1;
  if (dx > dy)
  {
    while (dx > 1.0f)
    {
      x += stepX;
      y += stepY * (dy / dx);
      plan.push_back({1, x, y});
      dx -= 1.0f;
    }
  }
  else
  {
    while (dy > 1.0f)
    {
      x += stepX * (dx / dy);
      y += stepY;
      plan.push_back({1, x, y});
      dy -= 1.0f;
    }
  }
  plan.push_back({2, x2, y2});
  return plan;
}

void Console::runCommandLine(int socket, const std::string& name, const std::string& arguments)
{
  const CommandEntry* entry = findCommand(name);
  if (entry == nullptr)
  {
    sendFormatted(socket, "Unknown command %s. Type 'help' for options\n", name.c_str());
    return;
  }
  if (asksForHelp(arguments))
  {
    if (entry->subCommands.empty())
    {
      sendFormatted(socket, "%s\n", entry->help.c_str());
    }
    else
    {
      sendCommandList(socket, entry->subCommands, "\n" + entry->help + "\n");
    }
    return;
  }
  if (auto sub = entry->subCommands.find(arguments.substr(0, arguments.find(' ')));
      sub != entry->subCommands.end() && sub->second->handler)
  {
    sub->second->handler(socket, arguments);
    return;
  }
  if (entry->handler)
  {
    entry->handler(socket, arguments);
    return;
  }
  sendCommandList(socket, entry->subCommands, "\n" + entry->help + "\n");
}

bool Console::asksForHelp(const std::string& arguments)
{
  const std::string first = arguments.substr(0, arguments.find(' '));
  return first == "-h" || first == "help";
}

Console::UploadRequest Console::readUploadRequest(const std::string& text) const
{
  UploadRequest request;
  std::size_t at = 0;
  for (; at < text.size() && request.name.size() < kUploadNameLimit; ++at)
  {
    const char c = text[at];
    if (c == ' ')
    {
      ++at;
      break;
    }
    if (isForbiddenNameCharacter(c))
    {
      request.nameRefused = true;
      return request;
    }
    request.name.push_back(c);
  }
  if (request.name.empty() || request.name == "." || request.name == "..")
  {
    request.nameRefused = true;
    return request;
  }
  // Whole groups of four characters only: an unfinished last group is not written.
  const std::size_t limit = uploadLimit.load();
  for (; text.size() - at >= 4; at += 4)
  {
    unsigned char group[4];
    std::memcpy(group, text.data() + at, 4);
    unsigned char* decoded = nullptr;
    const int length = Base64Utils::decodeToNewBuffer(group, 4, &decoded);
    if (decoded != nullptr)
    {
      request.bytes.append(reinterpret_cast<const char*>(decoded),
                           static_cast<std::size_t>(std::max(length, 0)));
      std::free(decoded);
    }
    if (request.bytes.size() > limit)
    {
      request.tooLarge = true;
      request.bytes.clear();
      return request;
    }
  }
  return request;
}

void Console::assignUploadLimit(std::size_t bytes)
{
  if (bytes > 0)
  {
    uploadLimit.store(bytes);
  }
}

void Console::assignClientTimeout(std::chrono::milliseconds timeout)
{
  if (timeout.count() > 0)
  {
    clientTimeoutMilliseconds.store(timeout.count());
  }
}

std::string Console::readUploadFolder()
{
  if (uploadFolder.empty())
  {
    FileUtils* files = FileUtils::shared();
    if (files == nullptr)
    {
      return {};
    }
    uploadFolder = files->readWritablePath() + kUploadFolder;
  }
  return uploadFolder;
}

void Console::storeUpload(int socket, const UploadRequest& request)
{
  if (request.nameRefused)
  {
    sendText(socket, "upload: invalid file name!\n");
    return;
  }
  if (request.tooLarge)
  {
    printLog("Console: refused an upload of \"%s\" larger than %zu bytes", request.name.c_str(),
             readUploadLimit());
    sendFormatted(socket, "upload: refused, the file is larger than %zu bytes\n", readUploadLimit());
    return;
  }
  const std::string folder = readUploadFolder();
  FileUtils* files = FileUtils::shared();
  if (folder.empty() || files == nullptr)
  {
    sendText(socket, "can't create file!\n");
    return;
  }
  if (!files->isDirectoryExist(folder) && !files->createDirectory(folder))
  {
    sendText(socket, "can't create file!\n");
    return;
  }
  if (!files->writeStringToFile(request.bytes, folder + request.name))
  {
    sendText(socket, "can't create file!\n");
    return;
  }
  sendFormatted(socket, "upload: %zu bytes written to %s%s\n", request.bytes.size(), kUploadFolder,
                request.name.c_str());
}

void Console::addClientSocket(int socket)
{
  std::lock_guard<std::mutex> lock(clientLock);
  clientSockets.push_back(socket);
}

std::vector<int> Console::readClientSockets() const
{
  std::lock_guard<std::mutex> lock(clientLock);
  return clientSockets;
}

void Console::closeClient(int socket)
{
  {
    std::lock_guard<std::mutex> lock(clientLock);
    clientSockets.erase(std::remove(clientSockets.begin(), clientSockets.end(), socket), clientSockets.end());
    busySockets.erase(socket);
  }
  ::close(socket);
}

} // namespace engine
