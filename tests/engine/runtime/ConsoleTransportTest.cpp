#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/Scheduler.h"
#include "tests/engine/runtime/ConsoleTestSupport.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

using engine::Console;
using engine::Director;
using enginetest::pumpMainThreadUntil;

// A TCP client of the console; -1 when the connection was refused.
int connectTo(const char* address, std::uint16_t port)
{
  const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(port);
  ::inet_pton(AF_INET, address, &target.sin_addr);
  if (::connect(socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0)
  {
    ::close(socket);
    return -1;
  }
  return socket;
}

// Reads what has arrived without waiting, appending to the text.
void collect(int socket, std::string& text)
{
  char buffer[4096];
  for (ssize_t got; (got = ::recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
  {
    text.append(buffer, static_cast<std::size_t>(got));
  }
}

void sendAll(int socket, const std::string& text)
{
  ASSERT_EQ(::send(socket, text.data(), text.size(), MSG_NOSIGNAL), ssize_t(text.size()));
}

// True once the console has closed the client's connection.
bool isClosedByPeer(int socket)
{
  char byte;
  return ::recv(socket, &byte, 1, MSG_DONTWAIT) == 0;
}

// Pumps the main thread until the client has received the text.
bool awaitReply(int socket, std::string& text, const std::string& expected)
{
  return pumpMainThreadUntil(
      [&]
      {
        collect(socket, text);
        return text.find(expected) != std::string::npos;
      });
}

class ConsoleTransportTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Director::singleton();
    console = new Console();
    ASSERT_TRUE(console->listenOnLoopback(0));
    ASSERT_NE(console->readListeningPort(), 0);
  }
  void TearDown() override { delete console; }

  Console* console = nullptr;
};

TEST_F(ConsoleTransportTest, CommandsRunOnTheMainThreadWhenItTicks)
{
  const std::thread::id mainThread = std::this_thread::get_id();
  std::thread::id ranOn;
  console->attachCommand(Console::CommandEntry("whereami", "which thread runs commands",
                                               [&](int socket, const std::string& arguments)
                                               {
                                                 ranOn = std::this_thread::get_id();
                                                 console->sendText(socket, "here:" + arguments + "\n");
                                               }));
  const int client = connectTo("127.0.0.1", console->readListeningPort());
  ASSERT_GE(client, 0);
  std::string received;
  ASSERT_TRUE(awaitReply(client, received, "> "));

  const std::string line = "whereami a b\n";
  ASSERT_EQ(::send(client, line.data(), line.size(), 0), ssize_t(line.size()));
  ASSERT_TRUE(awaitReply(client, received, "here:a b\n> "));
  EXPECT_EQ(ranOn, mainThread);

  const std::string version = "version\r\n";
  ASSERT_EQ(::send(client, version.data(), version.size(), 0), ssize_t(version.size()));
  ASSERT_TRUE(awaitReply(client, received, "engine-4.0\n> "));

  // A report that ends with its own prompt gets no second one.
  received.clear();
  sendAll(client, "config\nversion\n");
  ASSERT_TRUE(awaitReply(client, received, "engine-4.0\n> "));
  std::size_t prompts = 0;
  for (std::size_t at = received.find("> "); at != std::string::npos; at = received.find("> ", at + 2))
  {
    ++prompts;
  }
  EXPECT_EQ(prompts, 2u) << "one after the configuration, one after the version: " << received;
  ::close(client);
}

TEST_F(ConsoleTransportTest, StalledClientsHoldUpNeitherTheMainThreadNorOtherClients)
{
  // One client asks for an upload with nothing after the command, another stops halfway through an
  // upload's data; neither sends anything more.
  const int bare = connectTo("127.0.0.1", console->readListeningPort());
  const int halfway = connectTo("127.0.0.1", console->readListeningPort());
  const int other = connectTo("127.0.0.1", console->readListeningPort());
  ASSERT_GE(bare, 0);
  ASSERT_GE(halfway, 0);
  ASSERT_GE(other, 0);
  sendAll(bare, "upload\n");
  sendAll(halfway, "upload half.txt aGVs");

  // Every frame of the main thread keeps returning, and the third client is served meanwhile.
  engine::Scheduler* scheduler = Director::singleton()->readScheduler();
  std::string bareReply;
  std::string otherReply;
  bool sentOther = false;
  std::chrono::steady_clock::duration longestTick{};
  const bool served = pumpMainThreadUntil(
      [&]
      {
        const auto before = std::chrono::steady_clock::now();
        scheduler->tick(0.0f);
        longestTick = std::max(longestTick, std::chrono::steady_clock::now() - before);
        collect(bare, bareReply);
        if (!sentOther && bareReply.find("upload: invalid file name!\n") != std::string::npos)
        {
          sendAll(other, "version\n");
          sentOther = true;
        }
        collect(other, otherReply);
        return otherReply.find("engine-4.0\n> ") != std::string::npos;
      });
  EXPECT_TRUE(served) << bareReply << "|" << otherReply;
  // Generous: a tick that waited on a stalled client would take as long as the client stalls.
  EXPECT_LT(longestTick, std::chrono::seconds(5));
  EXPECT_FALSE(isClosedByPeer(halfway)) << "a stalled client is only closed after its time-out";
  for (int socket : {bare, halfway, other})
  {
    ::close(socket);
  }
}

TEST_F(ConsoleTransportTest, AClientStalledInTheMiddleOfALineIsClosedAfterItsTimeOut)
{
  console->assignClientTimeout(std::chrono::milliseconds(300));
  const int stalled = connectTo("127.0.0.1", console->readListeningPort());
  const int idle = connectTo("127.0.0.1", console->readListeningPort());
  ASSERT_GE(stalled, 0);
  ASSERT_GE(idle, 0);
  testing::internal::CaptureStdout();
  sendAll(stalled, "upload slow.txt aGVs");
  const bool closed = pumpMainThreadUntil([&] { return isClosedByPeer(stalled); });
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(closed);
  EXPECT_NE(log.find("Console: a client sent part of a command line and then nothing for 300 ms; it was "
                     "disconnected"),
            std::string::npos)
      << log;

  // Waiting between commands is no stall: the idle client, silent all along, is still served.
  std::string received;
  sendAll(idle, "version\n");
  EXPECT_TRUE(awaitReply(idle, received, "engine-4.0\n> "));
  ::close(stalled);
  ::close(idle);
}

TEST_F(ConsoleTransportTest, AnOversizedUploadIsRefusedAndTheConnectionGoesOn)
{
  testsupport::TempFolder folder;
  enginetest::RootedFiles::root() = folder.path("home") + "/";
  std::filesystem::create_directories(folder.path("home"));
  engine::FileUtils::destroyShared();
  engine::FileUtils::assignSharedMaker(&enginetest::RootedFiles::make);
  console->assignUploadLimit(16);

  const int client = connectTo("127.0.0.1", console->readListeningPort());
  ASSERT_GE(client, 0);
  std::string received;
  testing::internal::CaptureStdout();
  // 64 KiB of data for a 16-byte limit: the listener stops keeping it long before the line ends.
  sendAll(client, "upload big.bin " + std::string(65536, 'A') + "\nversion\n");
  const bool answered = awaitReply(client, received, "engine-4.0\n> ");
  const std::string log = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(answered);
  EXPECT_NE(received.find("upload: refused, the file is larger than 16 bytes\n> engine-4.0\n> "),
            std::string::npos)
      << received;
  EXPECT_NE(log.find("Console: refused an upload larger than 16 bytes"), std::string::npos) << log;
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/uploads/big.bin")));

  // A name refused, and an upload cut off by the client leaving: nothing written either way, and the
  // rest of a refused line never runs as a command.
  received.clear();
  sendAll(client, "upload bad:name aGVs\nversion\n");
  EXPECT_TRUE(awaitReply(client, received, "upload: invalid file name!\n> engine-4.0\n> ")) << received;
  testing::internal::CaptureStdout();
  sendAll(client, "upload cut.txt aGVsbG8=");
  ::shutdown(client, SHUT_WR);
  const bool closed = pumpMainThreadUntil([&] { return isClosedByPeer(client); });
  const std::string leftLog = testing::internal::GetCapturedStdout();
  EXPECT_TRUE(closed);
  EXPECT_NE(leftLog.find("Console: a client left in the middle of an upload; nothing was written"),
            std::string::npos)
      << leftLog;
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/uploads/cut.txt")));
  ::close(client);
  engine::FileUtils::destroyShared();
  engine::FileUtils::assignSharedMaker(nullptr);
}

TEST_F(ConsoleTransportTest, ListensOnTheLoopbackAddressOnly)
{
  // The whole 127/8 block is local, so a listener on every address would take this connection.
  const int elsewhere = connectTo("127.0.0.2", console->readListeningPort());
  EXPECT_EQ(elsewhere, -1);
  if (elsewhere >= 0)
  {
    ::close(elsewhere);
  }
}

TEST_F(ConsoleTransportTest, UploadAndExitOverTheConnection)
{
  testsupport::TempFolder folder;
  enginetest::RootedFiles::root() = folder.path("home") + "/";
  std::filesystem::create_directories(folder.path("home"));
  engine::FileUtils::destroyShared();
  engine::FileUtils::assignSharedMaker(&enginetest::RootedFiles::make);

  const int client = connectTo("127.0.0.1", console->readListeningPort());
  ASSERT_GE(client, 0);
  std::string received;
  const std::string requests = "upload sent.txt aGVsbG8=\nexit\n";
  ASSERT_EQ(::send(client, requests.data(), requests.size(), 0), ssize_t(requests.size()));
  ASSERT_TRUE(awaitReply(client, received, "upload: 5 bytes written to uploads/sent.txt\n> "));
  EXPECT_EQ(testsupport::readFile(folder.path("home/uploads/sent.txt")), "hello");

  char byte;
  ASSERT_TRUE(pumpMainThreadUntil([&] { return ::recv(client, &byte, 1, MSG_DONTWAIT) == 0; }))
      << "exit closes the connection";
  ::close(client);
  engine::FileUtils::destroyShared();
  engine::FileUtils::assignSharedMaker(nullptr);
}

// A console that notes the thread of every upload decode and, while asked to, holds a decode that runs
// off the main thread until the test lets it go. A decode on the main thread is never held: the test
// would only wait for itself.
class WatchedConsole : public Console
{
public:
  UploadRequest readUploadRequest(const std::string& text) const override
  {
    {
      std::unique_lock<std::mutex> lock(guard);
      decodedOn.push_back(std::this_thread::get_id());
      changed.notify_all();
      if (std::this_thread::get_id() != mainThread)
      {
        changed.wait_for(lock, std::chrono::seconds(20), [this] { return !holding; });
      }
    }
    return Console::readUploadRequest(text);
  }

  void hold(bool on)
  {
    std::lock_guard<std::mutex> lock(guard);
    holding = on;
    changed.notify_all();
  }
  std::vector<std::thread::id> readDecodeThreads() const
  {
    std::lock_guard<std::mutex> lock(guard);
    return decodedOn;
  }

  const std::thread::id mainThread = std::this_thread::get_id();

private:
  mutable std::mutex guard;
  mutable std::condition_variable changed;
  mutable std::vector<std::thread::id> decodedOn;
  bool holding = false;
};

class ConsoleUploadDecodingTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    Director::singleton();
    enginetest::RootedFiles::root() = folder.path("home") + "/";
    std::filesystem::create_directories(folder.path("home"));
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(&enginetest::RootedFiles::make);
    console = new WatchedConsole();
    ASSERT_TRUE(console->listenOnLoopback(0));
  }
  void TearDown() override
  {
    console->hold(false);
    delete console;
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  // A connected client whose first prompt has arrived.
  int connectClient()
  {
    const int client = connectTo("127.0.0.1", console->readListeningPort());
    std::string prompt;
    EXPECT_GE(client, 0);
    EXPECT_TRUE(awaitReply(client, prompt, "> "));
    return client;
  }

  std::string uploaded(const std::string& name) const { return folder.path("home/uploads/" + name); }

  testsupport::TempFolder folder;
  WatchedConsole* console = nullptr;
};

TEST_F(ConsoleUploadDecodingTest, AnUploadIsDecodedOffTheMainThreadWhichGoesOnServingClients)
{
  console->hold(true);
  const int uploader = connectClient();
  const int other = connectClient();
  sendAll(uploader, "upload held.txt aGVsbG8=\n");
  ASSERT_TRUE(pumpMainThreadUntil([&] { return !console->readDecodeThreads().empty(); }));
  EXPECT_NE(console->readDecodeThreads().front(), console->mainThread);

  // The decode is held: the main thread keeps ticking and another client's command is answered.
  std::string otherReply;
  sendAll(other, "version\n");
  EXPECT_TRUE(awaitReply(other, otherReply, "engine-4.0\n> ")) << otherReply;
  std::string uploadReply;
  collect(uploader, uploadReply);
  EXPECT_EQ(uploadReply, "") << "nothing is stored before the decode has finished";
  EXPECT_FALSE(std::filesystem::exists(uploaded("held.txt")));

  // Let go, the bytes are stored on the main thread and the client is read again.
  console->hold(false);
  sendAll(uploader, "version\n");
  EXPECT_TRUE(
      awaitReply(uploader, uploadReply, "upload: 5 bytes written to uploads/held.txt\n> engine-4.0\n> "))
      << uploadReply;
  EXPECT_EQ(testsupport::readFile(uploaded("held.txt")), "hello");
  ::close(uploader);
  ::close(other);
}

TEST_F(ConsoleUploadDecodingTest, UploadsOverTheConnectionEndAsWhenTheCommandRunsDirectly)
{
  // The text after "upload ", bad base64 among it.
  const char* const requests[] = {
      "notes.txt aGVsbG8=",
      "part.bin aGVsbG",
      "mixed.bin !!!!aGVs",
      "inside.bin aGVs*G8=bG8=",
      "padded.bin aG==aGVs",
      "limit.bin aGVsbG8gd29y",
      "big.bin aGVsbG8gd29ybGQh",
      "a/b aGVs",
      ".. aGVs",
      " aGVs",
      "",
      "-h",
      "help me",
  };
  console->assignUploadLimit(9);
  const int client = connectClient();
  std::size_t offTheMainThread = 0;
  for (const std::string request : requests)
  {
    SCOPED_TRACE("upload " + request);
    const std::string name = request.substr(0, request.find(' '));
    const bool names = !name.empty() && name.find('/') == std::string::npos && name != "..";

    Console direct;
    direct.assignUploadLimit(9);
    enginetest::SocketPair pair;
    testing::internal::CaptureStdout();
    direct.runCommandLine(pair.console, "upload", request);
    const std::string directLog = testing::internal::GetCapturedStdout();
    const std::string directReply = pair.drain();
    const std::string directFile = names && std::filesystem::exists(uploaded(name))
                                       ? testsupport::readFile(uploaded(name))
                                       : std::string("(none)");
    if (names)
    {
      std::filesystem::remove(uploaded(name));
    }

    const std::size_t decodesBefore = console->readDecodeThreads().size();
    std::string received;
    testing::internal::CaptureStdout();
    sendAll(client, "upload " + request + "\n");
    const bool answered = pumpMainThreadUntil(
        [&]
        {
          collect(client, received);
          return received.size() >= 2 && received.compare(received.size() - 2, 2, "> ") == 0;
        });
    const std::string wireLog = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(answered) << received;
    EXPECT_EQ(received, directReply + "> ");
    EXPECT_EQ(wireLog, directLog);
    const std::string wireFile = names && std::filesystem::exists(uploaded(name))
                                     ? testsupport::readFile(uploaded(name))
                                     : std::string("(none)");
    EXPECT_EQ(wireFile, directFile);

    const std::vector<std::thread::id> decodes = console->readDecodeThreads();
    for (std::size_t i = decodesBefore; i < decodes.size(); ++i)
    {
      EXPECT_NE(decodes[i], console->mainThread);
      ++offTheMainThread;
    }
  }
  // Every request but the two that ask for help was decoded.
  EXPECT_EQ(offTheMainThread, std::size(requests) - 2);
  ::close(client);
}

TEST(ConsoleSwitch, TheDirectorsConsoleListensOnlyWhenConfigured)
{
  ASSERT_NO_FATAL_FAILURE(enginetest::endExistingDirector());
  // A free port: bound, read, released.
  const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length), 0);
  ::close(probe);
  const std::uint16_t port = ntohs(address.sin_port);

  engine::Configuration::singleton()->assignValue(engine::Configuration::kConsolePortKey,
                                                  engine::Value(int(port)));
  engine::Configuration::singleton()->assignValue(engine::Configuration::kConsoleUploadLimitKey,
                                                  engine::Value(1234));
  Console* console = Director::singleton()->readConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isRunning());
  EXPECT_EQ(console->readUploadLimit(), 1234u);
  EXPECT_EQ(console->readListeningPort(), port);
  const int client = connectTo("127.0.0.1", port);
  EXPECT_GE(client, 0);
  if (client >= 0)
  {
    ::close(client);
  }
  // The settings and the listening Director are the process's: later tests start without them.
  engine::Configuration::singleton()->assignValue(engine::Configuration::kConsolePortKey, engine::Value(0));
  engine::Configuration::singleton()->assignValue(engine::Configuration::kConsoleUploadLimitKey,
                                                  engine::Value(0));
  enginetest::endExistingDirector();
}

TEST(ConsoleSwitch, TheDirectorsConsoleStaysOffByDefault)
{
  ASSERT_NO_FATAL_FAILURE(enginetest::endExistingDirector());
  Console* console = Director::singleton()->readConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_FALSE(console->isRunning());
}

} // namespace
