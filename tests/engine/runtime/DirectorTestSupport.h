// A Director per test on the recording graphics device, with a headless view of the design size, torn
// down through the real shutdown (whose exit hook the fixture catches).
#pragma once

#include "engine/device/Application.h"
#include "engine/device/GLViewImpl.h"
#include "engine/runtime/Director.h"
#include "engine/runtime/EventDispatcher.h"
#include "tests/support/RecordingDevice.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace testsupport
{

// An application whose launch does nothing and succeeds.
class IdleApplication : public engine::Application
{
public:
  bool launch() override { return true; }
  void enterBackground() override {}
  void enterForeground() override {}
};

class DirectorFixture : public ::testing::Test
{
protected:
  void SetUp() override
  {
    device = std::make_unique<ScopedRecordingDevice>();
    engine::Director::assignExitHook([this](int status) { exitStatuses.push_back(status); });
    director = engine::Director::singleton();
    ASSERT_NE(director, nullptr);
  }

  void TearDown() override
  {
    shutDown();
    // Touches are tracked process-wide; a test's unfinished touches must not reach the next test.
    engine::GLView::forgetAllTouches();
    engine::Director::assignExitHook([](int status) { std::exit(status); });
    device.reset();
  }

  // Assigns a headless view whose window is as large as its design area.
  engine::GLView* attachView(float width, float height)
  {
    engine::GLView* view = engine::GLViewImpl::makeHeadless(engine::Extent2F(width, height));
    view->assignDesignResolution(width, height, engine::ResolutionPolicy::Stretch);
    director->assignView(view);
    return view;
  }

  void shutDown()
  {
    if (engine::Director::readExisting() == nullptr)
    {
      return;
    }
    director->requestShutdown();
    director->runFrame();
    director = nullptr;
  }

  // Records each named event into the device log, so that events and device calls form one sequence.
  void recordEvents(const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
    {
      director->readEventDispatcher()->addCustomListener(name,
                                                         [this, name](engine::EventCustom*) {
                                                           (*device)->log->add({name, nullptr, nullptr, {}});
                                                         });
    }
  }

  CallLog& log() { return device->log(); }

  std::unique_ptr<ScopedRecordingDevice> device;
  engine::Director* director = nullptr;
  std::vector<int> exitStatuses;
};

} // namespace testsupport
