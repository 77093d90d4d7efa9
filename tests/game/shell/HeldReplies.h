// Makes the fake multiplayer server hold its reply to the next request of a kind, once armed, until
// the test releases it: a reply that comes late, after what asked for it has gone.
#pragma once

#include "tests/support/FakeMultiplayerServer.h"

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace battletest
{

class HeldReplies
{
public:
  // What the server sends for a held request once released; its own answer when this gives none.
  using Answer =
      std::function<std::optional<testsupport::LocalHttpReply>(const testsupport::LocalHttpRequest&)>;
  // Whether the server carries the held request out before it holds it (an answer that comes late for
  // what the server has done), or only once released (a server slow to act).
  enum class Held
  {
    BeforeCarryingOut,
    AfterCarryingOut,
  };

  // Holds requests whose target holds the path; replaces the server's override while it lives.
  HeldReplies(testsupport::FakeMultiplayerServer& server, std::string path, Answer answer = nullptr,
              Held held = Held::BeforeCarryingOut)
      : server_(server), path_(std::move(path)), answer_(std::move(answer)),
        carryOutFirst_(held == Held::AfterCarryingOut)
  {
    server_.setOverride(
        [this](const testsupport::LocalHttpRequest& request) -> std::optional<testsupport::LocalHttpReply>
        {
          std::unique_lock<std::mutex> guard(lock_);
          if (!armed_ || request.target.find(path_) == std::string::npos)
          {
            return std::nullopt;
          }
          armed_ = false;
          std::optional<testsupport::LocalHttpReply> done;
          if (carryOutFirst_)
          {
            guard.unlock();
            done = server_.carryOut(request);
            guard.lock();
          }
          held_ = true;
          released_.wait(guard, [this] { return !held_; });
          if (answer_)
          {
            if (std::optional<testsupport::LocalHttpReply> given = answer_(request))
            {
              return given;
            }
          }
          return done;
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
  Answer answer_;
  bool carryOutFirst_ = false;
  std::mutex lock_;
  std::condition_variable released_;
  bool armed_ = false;
  bool held_ = false;
};

} // namespace battletest
