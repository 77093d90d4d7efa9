// Makes the fake multiplayer server hold its reply to the next request of a kind, once armed, until
// the test releases it: a reply that comes late, after what asked for it has gone.
#pragma once

#include "tests/support/FakeMultiplayerServer.h"

#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>

namespace battletest
{

class HeldReplies
{
public:
  // Holds requests whose target holds the path; replaces the server's override while it lives.
  HeldReplies(testsupport::FakeMultiplayerServer& server, std::string path)
      : server_(server), path_(std::move(path))
  {
    server_.setOverride(
        [this](const testsupport::LocalHttpRequest& request) -> std::optional<testsupport::LocalHttpReply>
        {
          std::unique_lock<std::mutex> guard(lock_);
          if (armed_ && request.target.find(path_) != std::string::npos)
          {
            armed_ = false;
            held_ = true;
            released_.wait(guard, [this] { return !held_; });
          }
          return std::nullopt;
        });
  }
  ~HeldReplies()
  {
    release();
    server_.setOverride(nullptr);
  }
  HeldReplies(const HeldReplies&) = delete;
  HeldReplies& operator=(const HeldReplies&) = delete;

  // The next such request is held.
  void arm()
  {
    std::lock_guard<std::mutex> guard(lock_);
    armed_ = true;
  }
  // Whether a request is held now.
  bool isHeld()
  {
    std::lock_guard<std::mutex> guard(lock_);
    return held_;
  }
  void release()
  {
    {
      std::lock_guard<std::mutex> guard(lock_);
      held_ = false;
    }
    released_.notify_all();
  }

private:
  testsupport::FakeMultiplayerServer& server_;
  std::string path_;
  std::mutex lock_;
  std::condition_variable released_;
  bool armed_ = false;
  bool held_ = false;
};

} // namespace battletest
