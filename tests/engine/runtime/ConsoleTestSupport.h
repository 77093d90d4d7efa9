// Shared pieces of the console tests: socket pairs that close themselves, reading what a console sent,
// and a file service rooted in the test's own folder.
#pragma once

#include "engine/foundation/FileUtils.h"
#include "engine/runtime/Director.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace enginetest
{

// Ends the Director an earlier test of the process made, through the real shutdown (its exit hook held
// off), so that a test about what a fresh process does runs wherever ctest groups it.
inline void endExistingDirector()
{
  engine::Director* director = engine::Director::readExisting();
  if (director == nullptr)
  {
    return;
  }
  engine::Director::assignExitHook([](int) {});
  director->requestShutdown();
  director->runFrame();
  engine::Director::assignExitHook([](int status) { std::exit(status); });
  ASSERT_EQ(engine::Director::readExisting(), nullptr) << "the shutdown ends the Director";
}

// Two connected sockets: the console answers on `console`, the test plays the client on `client`.
struct SocketPair
{
  explicit SocketPair(int type = SOCK_STREAM)
  {
    int ends[2];
    EXPECT_EQ(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends), 0);
    console = ends[0];
    client = ends[1];
  }
  ~SocketPair()
  {
    if (console >= 0)
    {
      ::close(console);
    }
    ::close(client);
  }
  SocketPair(const SocketPair&) = delete;
  SocketPair& operator=(const SocketPair&) = delete;

  void write(const std::string& text) const
  {
    ASSERT_EQ(::send(client, text.data(), text.size(), 0), ssize_t(text.size()));
  }

  // Everything the console has sent so far, without waiting.
  std::string drain() const
  {
    std::string text;
    char buffer[4096];
    for (;;)
    {
      const ssize_t got = ::recv(client, buffer, sizeof buffer, MSG_DONTWAIT);
      if (got <= 0)
      {
        return text;
      }
      text.append(buffer, static_cast<std::size_t>(got));
    }
  }

  int console = -1;
  int client = -1;
};

// A file service whose writable folder is the test's own.
class RootedFiles : public engine::FileUtils
{
public:
  static std::string& root()
  {
    static std::string folder;
    return folder;
  }
  static std::unique_ptr<engine::FileUtils> make()
  {
    return std::unique_ptr<engine::FileUtils>(new RootedFiles());
  }

  std::string readWritablePath() const override { return root(); }
  bool fileExistsAt(const std::string& fullPath) const override
  {
    struct stat info
    {
    };
    return ::stat(fullPath.c_str(), &info) == 0 && S_ISREG(info.st_mode);
  }
};

} // namespace enginetest
