// The console's commands that work through the Director's view and running scene: the design
// resolution and the window report, the scene-graph report and simulated touches.
#include "engine/runtime/Console.h"

#include "engine/device/GLView.h"
#include "engine/runtime/EventListener.h"
#include "engine/runtime/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "tests/engine/runtime/ConsoleTestSupport.h"
#include "tests/engine/runtime/DirectorTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace engine;
using enginetest::SocketPair;

class ConsoleViewTest : public testsupport::DirectorFixture
{
protected:
  void SetUp() override
  {
    DirectorFixture::SetUp();
    view = attachView(960.0f, 640.0f);
    scene = Scene::make();
    director->stackScene(scene);
    director->runFrameWithStep(0.0f);
    director->applyProjection(Director::Flat2D);
  }

  Node* child(Node* parent, std::int32_t tag)
  {
    Node* node = Node::make();
    node->assignTag(tag);
    parent->attachChild(node);
    return node;
  }

  std::string run(const char* name, const char* arguments)
  {
    console.runCommandLine(pair.console, name, arguments);
    return pair.drain();
  }

  GLView* view = nullptr;
  Scene* scene = nullptr;
  Console console;
  SocketPair pair;
};

TEST_F(ConsoleViewTest, ResolutionSetsTheViewsDesignSizeAndRefusesSizesItCannotUse)
{
  struct Case
  {
    const char* arguments;
    std::string reply;
    float width;
    float height;
    std::int32_t policy;
  };
  const std::string refused = "resolution: width and height must be positive numbers.\n";
  const Case cases[] = {
      {"480 320 2", "", 480.0f, 320.0f, 2},
      {"0 320 1", refused, 480.0f, 320.0f, 2},
      {"abc", refused, 480.0f, 320.0f, 2},
      {"640 nan 1", refused, 480.0f, 320.0f, 2},
      {"-640 480 1", refused, 480.0f, 320.0f, 2},
      {"1e39 480 1", refused, 480.0f, 320.0f, 2},
      {"640 480 6", "resolution: unknown resolution policy.\n", 480.0f, 320.0f, 2},
      {"640 480 -1", "resolution: unknown resolution policy.\n", 480.0f, 320.0f, 2},
      // A policy that cannot be read counts as 0.
      {"800 600", "", 800.0f, 600.0f, 0},
      {"1024.5 768 x", "", 1024.5f, 768.0f, 0},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run("resolution", c.arguments), c.reply);
    EXPECT_EQ(view->readDesignResolution().width, c.width);
    EXPECT_EQ(view->readDesignResolution().height, c.height);
    EXPECT_EQ(static_cast<std::int32_t>(view->readResolutionPolicy()), c.policy);
  }
}

TEST_F(ConsoleViewTest, TheWindowReportGivesSizesInPointsPixelsAndTheDesignArea)
{
  director->assignContentScale(2.0f);
  run("resolution", "480.9 320 3");
  EXPECT_EQ(run("resolution", ""), "Window Size:\n"
                                   "\t480 x 320 (points)\n"
                                   "\t960 x 640 (pixels)\n"
                                   "\t480 x 320 (design resolution)\n"
                                   "Resolution Policy: 3\n"
                                   "Visible Rect:\n"
                                   "\torigin: 0 x 0\n"
                                   "\tsize: 480 x 320\n");
}

TEST_F(ConsoleViewTest, TheSceneGraphReportWalksTheRunningSceneDepthFirst)
{
  Node* first = child(scene, 1);
  child(first, 3);
  child(child(scene, 2), 4);
  const std::string report = run("scenegraph", "");
  std::string expected = "\n " + scene->describe() + "\n";
  std::int32_t count = 1;
  // The scene's own children that exist before the test's (its default camera) come first.
  for (std::size_t i = 0; i < scene->readChildren().size() - 2; ++i, ++count)
  {
    expected += "- " + scene->readChildren()[i]->describe() + "\n";
  }
  expected += "- <Node | Tag = 1\n"
              "-- <Node | Tag = 3\n"
              "- <Node | Tag = 2\n"
              "-- <Node | Tag = 4\n"
              "Total Nodes: " +
              std::to_string(count + 4) + "\n> ";
  EXPECT_EQ(report, expected);
}

TEST_F(ConsoleViewTest, SimulatedTouchesReachANodesListenerAtTheirScenePoints)
{
  Node* button = child(scene, 7);
  std::vector<std::string> seen;
  std::vector<Vector2F> points;
  std::vector<Node*> targets;
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [&](Touch* touch, Event* event)
  {
    seen.push_back("began");
    points.push_back(touch->currentPointInScene());
    targets.push_back(event->readCurrentTarget());
    return true;
  };
  listener->onMoved = [&](Touch* touch, Event*)
  {
    seen.push_back("moved");
    points.push_back(touch->currentPointInScene());
  };
  listener->onEnded = [&](Touch* touch, Event*)
  {
    seen.push_back("ended");
    points.push_back(touch->currentPointInScene());
  };
  director->readEventDispatcher()->addListenerForNode(listener, button);

  // View points have their origin top left; the scene's is bottom left.
  EXPECT_EQ(run("touch", "tap 100 140"), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"began", "ended"}));
  EXPECT_EQ(targets, (std::vector<Node*>{button}));
  ASSERT_EQ(points.size(), 2u);
  EXPECT_NEAR(points[0].x, 100.0f, 0.01f);
  EXPECT_NEAR(points[0].y, 500.0f, 0.01f);
  EXPECT_NEAR(points[1].y, 500.0f, 0.01f);

  seen.clear();
  points.clear();
  EXPECT_EQ(run("touch", "swipe 0 0 4 2"), "");
  EXPECT_EQ(seen, (std::vector<std::string>{"began", "moved", "moved", "moved", "ended"}));
  ASSERT_EQ(points.size(), 5u);
  EXPECT_NEAR(points[2].x, 2.0f, 0.01f);
  EXPECT_NEAR(points[2].y, 640.0f - 1.1666667f, 0.01f);
  EXPECT_NEAR(points[4].x, 4.0f, 0.01f);
  EXPECT_NEAR(points[4].y, 638.0f, 0.01f);
  EXPECT_TRUE(listener->heldTouches.empty()) << "every simulated touch ended";

  seen.clear();
  EXPECT_EQ(run("touch", "tap 1,5 2"), "touch: invalid arguments.\n");
  EXPECT_TRUE(seen.empty());
}

// The argument texts of the commands that read numbers and names from the client, cut at every
// length and mutated: each is refused with a reply or acted on soundly, and nothing crashes.
TEST_F(ConsoleViewTest, DamagedArgumentsAreRefusedOrActedOnSoundly)
{
  testsupport::TempFolder folder;
  enginetest::RootedFiles::root() = folder.path("home") + "/";
  std::filesystem::create_directories(folder.path("home"));
  FileUtils::destroyShared();
  FileUtils::assignSharedMaker(&enginetest::RootedFiles::make);
  console.assignUploadLimit(64);
  EventListenerTouchOneByOne* listener = EventListenerTouchOneByOne::make();
  listener->onBegan = [](Touch*, Event*) { return true; };
  director->readEventDispatcher()->addListenerForNode(listener, child(scene, 1));

  struct Valid
  {
    const char* command;
    std::string arguments;
  };
  const Valid valid[] = {
      {"upload", "notes.txt aGVsbG8gd29ybGQh"},
      {"touch", "tap 100 140"},
      {"touch", "swipe 10 20 30 25"},
      {"resolution", "480 320 2"},
  };
  std::vector<std::pair<const char*, std::string>> inputs;
  for (const Valid& v : valid)
  {
    for (std::size_t length = 0; length <= v.arguments.size(); ++length)
    {
      inputs.emplace_back(v.command, v.arguments.substr(0, length));
    }
  }
  std::mt19937 random(20261214);
  const std::string pieces[] = {" ", "\t",   "\r",           "-",           ".", "e",
                                "9", "1e38", "nan",          "inf",         ",", "/",
                                ":", "..",   "999999999999", "-2147483649", "=", "===="};
  for (int round = 0; round < 1500; ++round)
  {
    const Valid& v = valid[random() % std::size(valid)];
    std::string text = v.arguments;
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0 && !text.empty(); --edits)
    {
      const std::size_t at = random() % text.size();
      switch (random() % 4)
      {
      case 0:
        text[at] = static_cast<char>(text[at] ^ (1 << (random() % 8)));
        break;
      case 1:
        text.insert(at, pieces[random() % std::size(pieces)]);
        break;
      case 2:
        text.erase(at, 1 + random() % 3);
        break;
      default:
        text.replace(at, 1, pieces[random() % std::size(pieces)]);
        break;
      }
    }
    inputs.emplace_back(v.command, text);
  }

  for (const auto& [command, arguments] : inputs)
  {
    SCOPED_TRACE(std::string(command) + " [" + arguments + "]");
    testing::internal::CaptureStdout();
    console.runCommandLine(pair.console, command, arguments);
    testing::internal::GetCapturedStdout();
    const std::string reply = pair.drain();
    if (std::string(command) == "upload")
    {
      const Console::UploadRequest request = console.readUploadRequest(arguments);
      if (reply.rfind("upload: ", 0) == 0 && reply.find(" bytes written to uploads/") != std::string::npos)
      {
        EXPECT_FALSE(request.nameRefused || request.tooLarge);
        EXPECT_LE(request.bytes.size(), 64u);
        EXPECT_EQ(testsupport::readFile(folder.path("home/uploads/" + request.name)), request.bytes);
      }
      else
      {
        EXPECT_TRUE(reply == "upload: invalid file name!\n" || reply == "can't create file!\n" ||
                    reply.rfind("upload: refused", 0) == 0)
            << reply;
      }
    }
    else if (std::string(command) == "touch")
    {
      // A first word that names no sub-command lists them.
      EXPECT_TRUE(reply.empty() || reply == "touch: invalid arguments.\n" ||
                  reply.rfind("\nsimulate touch event via console", 0) == 0)
          << reply;
      EXPECT_TRUE(listener->heldTouches.empty()) << "every simulated touch ends";
    }
    else
    {
      // An empty first word asks for the window report, "-h" or "help" for the help text.
      EXPECT_TRUE(reply.empty() || reply == "resolution: width and height must be positive numbers.\n" ||
                  reply == "resolution: unknown resolution policy.\n" ||
                  reply.rfind("Window Size:\n", 0) == 0 || reply.rfind("Change or print the window", 0) == 0)
          << reply;
      const Extent2F design = view->readDesignResolution();
      EXPECT_TRUE(std::isfinite(design.width) && design.width > 0.0f) << design.width;
      EXPECT_TRUE(std::isfinite(design.height) && design.height > 0.0f) << design.height;
    }
  }
  FileUtils::destroyShared();
  FileUtils::assignSharedMaker(nullptr);
}

} // namespace
