#include "engine/runtime/Configuration.h"
#include "engine/runtime/Console.h"
#include "engine/runtime/Director.h"
#include "tests/engine/runtime/ConsoleTestSupport.h"
#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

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
  ::close(client);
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

TEST(ConsoleSwitch, TheDirectorsConsoleListensOnlyWhenConfigured)
{
  if (Director::readExisting() != nullptr)
  {
    GTEST_SKIP() << "needs a process in which no Director was made yet (ctest runs each test alone)";
  }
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
  Console* console = Director::singleton()->readConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_TRUE(console->isRunning());
  EXPECT_EQ(console->readListeningPort(), port);
  const int client = connectTo("127.0.0.1", port);
  EXPECT_GE(client, 0);
  if (client >= 0)
  {
    ::close(client);
  }
}

TEST(ConsoleSwitch, TheDirectorsConsoleStaysOffByDefault)
{
  if (Director::readExisting() != nullptr)
  {
    GTEST_SKIP() << "needs a process in which no Director was made yet (ctest runs each test alone)";
  }
  Console* console = Director::singleton()->readConsole();
  ASSERT_NE(console, nullptr);
  EXPECT_FALSE(console->isRunning());
}

} // namespace
