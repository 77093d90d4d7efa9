#pragma once
// Test doubles for the entity store: a component and factory of any type, a system that records what
// it is told, and a capture of the log lines written meanwhile.

#include "game/components/Component.h"
#include "game/components/ComponentFactory.h"
#include "game/core/log/Logger.h"
#include "game/logic/PositionInfo.h"
#include "game/state/EntityFactory.h"
#include "game/state/EntityManager.h"
#include "game/systems/SystemManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

namespace statetest
{

// A component of whatever type the test needs, with one saved value. It counts its deletions so that
// tests can see that the store deletes what it refuses or removes.
class TestComponent : public components::Component
{
public:
  TestComponent(components::ComponentType type, int value, int* deletions = nullptr)
      : type_(type), value_(value), deletions_(deletions)
  {
  }
  ~TestComponent() override
  {
    if (deletions_ != nullptr)
    {
      ++*deletions_;
    }
  }

  components::ComponentType type() const override { return type_; }
  std::unique_ptr<components::Component> clone() const override
  {
    return std::make_unique<TestComponent>(type_, value_);
  }
  bool equals(const components::Component& other) const override
  {
    return static_cast<const TestComponent&>(other).value_ == value_;
  }

  int value() const { return value_; }

private:
  components::ComponentType type_;
  int value_;
  int* deletions_;
};

// Writes a TestComponent as {"v": value} and counts the world hand-overs it receives.
class TestFactory : public components::ComponentFactory
{
public:
  explicit TestFactory(components::ComponentType type) : type_(type) {}

  // This double only writes; it never reads a component.
  std::unique_ptr<components::Component> component() override { return nullptr; }
  components::ComponentType type() const override { return type_; }
  void write(const components::Component& component, components::JsonWriter& writer) override
  {
    writer.StartObject();
    writer.Key("v");
    writer.Int(static_cast<const TestComponent&>(component).value());
    writer.EndObject();
  }
  void clearWorld() override { ++worldsCleared; }

  int worldsCleared = 0;

private:
  components::ComponentType type_;
};

// Records every notification as a line; at each removal notice it also notes whether the entity still
// exists and how many of its components the store still holds.
class RecordingSystem : public systems::System
{
public:
  explicit RecordingSystem(const state::EntityManager& store) : store_(store) {}

  void update(bool, float) override {}
  void reset() override { lines.push_back("reset exists=" + std::to_string(existingCount())); }
  void entityWillBeRemoved(uint32_t entity, systems::RemovalReason reason) override
  {
    lines.push_back("will " + std::to_string(entity) +
                    " reason=" + std::to_string(static_cast<uint32_t>(reason)) + state(entity));
  }
  void entityRemoved(uint32_t entity) override
  {
    lines.push_back("removed " + std::to_string(entity) + state(entity));
  }
  void scenarioLoaded(const staticmodel::World&) override {}
  void gameClosed() override {}
  void entityMorphed(uint32_t entity) override { lines.push_back("morphed " + std::to_string(entity)); }

  std::vector<std::string> lines;
  // Ids whose existence reset() counts.
  std::vector<uint32_t> watched;

private:
  std::string state(uint32_t entity) const
  {
    int held = 0;
    for (uint32_t t = 0; t < components::COUNT; ++t)
    {
      held += store_.getComponent(entity, static_cast<components::ComponentType>(t)) != nullptr ? 1 : 0;
    }
    return std::string(" exists=") + (store_.entityExists(entity) ? "1" : "0") +
           " components=" + std::to_string(held);
  }
  int existingCount() const
  {
    int count = 0;
    for (uint32_t id : watched)
    {
      count += store_.entityExists(id) ? 1 : 0;
    }
    return count;
  }

  const state::EntityManager& store_;
};

// Collects what the logger writes to standard error while it lives.
class LogCapture
{
public:
  LogCapture()
  {
    logger_initConsoleLogger(stderr);
    ::testing::internal::CaptureStderr();
  }
  ~LogCapture()
  {
    if (!taken_)
    {
      ::testing::internal::GetCapturedStderr();
    }
  }
  std::string text()
  {
    taken_ = true;
    return ::testing::internal::GetCapturedStderr();
  }

private:
  bool taken_ = false;
};

// A store wired as the composition root wires it, with one recording system.
class StoreTest : public ::testing::Test
{
protected:
  StoreTest()
  {
    logger_initConsoleLogger(stderr);
    systemManager.addSystem(&recorder);
    systemManager.setEntityManager(store);
    store.setPositionInfo(positionInfo);
  }

  template <typename T, typename... Args> void add(uint32_t id, Args&&... args)
  {
    store.addComponent(std::make_unique<T>(std::forward<Args>(args)...), id);
  }

  systems::SystemManager systemManager;
  state::EntityFactory entityFactory;
  state::EntityManager store{systemManager, entityFactory};
  logic::PositionInfo positionInfo{store};
  RecordingSystem recorder{store};
};

} // namespace statetest
