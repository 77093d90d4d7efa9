// Shared pieces of the action tests: a timed action that records what it is handed, a scripted
// action for the manager's re-entrancy cases, a node that reports its destruction, and a capture of
// the engine's log lines.
#pragma once

#include "tests/engine/scene/SceneTestSupport.h"

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <vector>

namespace actiontest
{

using scenetest::Held;

// A timed action that records every progress, start and halt, optionally into a shared event list
// as "<name> start", "<name> <progress>", "<name> halt".
class ProgressRecorder : public engine::ActionInterval
{
public:
  ProgressRecorder(float seconds, std::vector<std::string>* events = nullptr, std::string name = "")
      : events(events), name(std::move(name))
  {
    prepareWithDuration(seconds);
  }

  static ProgressRecorder* make(float seconds, std::vector<std::string>* events = nullptr,
                                const std::string& name = "", bool reversible = true)
  {
    auto* recorder = new (std::nothrow) ProgressRecorder(seconds, events, name);
    recorder->reversible = reversible;
    return engine::deferredAction(recorder);
  }

  engine::Action* makeCopy() const override { return make(readDuration(), events, name + "'", reversible); }
  engine::Action* makeReversed() const override
  {
    return reversible ? make(readDuration(), events, name + "~", reversible) : nullptr;
  }
  void startWithTarget(engine::Node* node) override
  {
    ActionInterval::startWithTarget(node);
    ++starts;
    note("start");
  }
  void halt() override
  {
    ++halts;
    note("halt");
    ActionInterval::halt();
  }
  void applyProgress(float progress) override
  {
    applied.push_back(progress);
    std::ostringstream text;
    text << progress;
    note(text.str());
  }

  std::vector<float> applied;
  int starts = 0;
  int halts = 0;
  bool reversible = true;
  const std::string& readName() const { return name; }

private:
  void note(const std::string& what)
  {
    if (events != nullptr)
    {
      events->push_back(name + " " + what);
    }
  }

  std::vector<std::string>* events;
  std::string name;
};

// An untimed action whose step runs a script; it counts its steps, the finished questions and halts,
// and reports its destruction.
class ScriptedAction : public engine::Action
{
public:
  explicit ScriptedAction(bool* destroyed = nullptr) : destroyed(destroyed) {}
  ~ScriptedAction() override
  {
    if (destroyed != nullptr)
    {
      *destroyed = true;
    }
  }

  void advance(float) override
  {
    ++advances;
    if (onAdvance)
    {
      onAdvance();
    }
    // Touches the object after the script ran: a removal that freed it at once would show here.
    ++advancesCompleted;
  }
  bool isFinished() const override
  {
    ++finishedAsks;
    return finished;
  }
  void halt() override
  {
    ++halts;
    Action::halt();
  }

  std::function<void()> onAdvance;
  bool finished = false;
  int advances = 0;
  int advancesCompleted = 0;
  mutable int finishedAsks = 0;
  int halts = 0;

private:
  bool* destroyed;
};

// A node that reports its destruction.
class WatchedNode : public engine::Node
{
public:
  explicit WatchedNode(bool* destroyed) : destroyed(destroyed) {}
  ~WatchedNode() override { *destroyed = true; }

private:
  bool* destroyed;
};

// The engine's log lines written while it lives.
class LogCapture
{
public:
  LogCapture() { testing::internal::CaptureStdout(); }
  ~LogCapture()
  {
    if (!taken)
    {
      testing::internal::GetCapturedStdout();
    }
  }
  std::string text()
  {
    taken = true;
    return testing::internal::GetCapturedStdout();
  }

private:
  bool taken = false;
};

} // namespace actiontest
