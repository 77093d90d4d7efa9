/*
 * Checks the remote console from text parsing up to whole commands. Most tests feed a command line
 * straight to a console with one end of a socket pair and compare what arrives at the other end,
 * so no network listener or console thread is involved. Some commands act on the global director,
 * which outlives a single test, so tests put back what they change. The upload tests redirect the
 * shared file utilities into a temporary folder.
 */
#include "engine/runtime/Console.h"

#include "engine/runtime/Director.h"
#include "engine/runtime/PrintLog.h"
#include "tests/engine/runtime/ConsoleTestSupport.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::Console;
using engine::Director;
using enginetest::RootedFiles;
using enginetest::SocketPair;

TEST(ConsoleText, SplitWords)
{
  struct Case
  {
    std::string text;
    std::vector<std::string> words;
  };
  // A separator at the front or doubled yields an empty word, but one at the very end adds none.
  // Command handlers that count words depend on this: "a b " still has two.
  const Case cases[] = {
      {"tap 1 2", {"tap", "1", "2"}},
      {"a  b", {"a", "", "b"}},
      {"a b ", {"a", "b"}},
      {" a", {"", "a"}},
      {"", {}},
      {"one", {"one"}},
  };
  for (const Case& c : cases)
  {
    EXPECT_EQ(Console::splitWords(c.text, ' '), c.words) << '"' << c.text << '"';
  }
  EXPECT_EQ(Console::splitWords("a|b", '|'), (std::vector<std::string>{"a", "b"}));
}

TEST(ConsoleText, IsFloatText)
{
  // The whole text must be a finite number that fits a float. Surrounding spaces, a decimal comma
  // and trailing letters are refused, and so is 1e50, which is beyond the float range.
  const std::pair<const char*, bool> cases[] = {
      {"12", true},   {"1.5", true},  {"-3e2", true},  {"0", true},    {" 1", false},
      {"1 ", false},  {"", false},    {"abc", false},  {"1,5", false}, {"1.5x", false},
      {"inf", false}, {"nan", false}, {"1e50", false},
  };
  for (const auto& [text, expected] : cases)
  {
    EXPECT_EQ(Console::isFloatText(text), expected) << '"' << text << '"';
  }
}

TEST(ConsoleText, TouchPlans)
{
  struct Case
  {
    const char* name;
    std::vector<Console::SimulatedTouch> plan;
    // In the plans, phase 0 begins a touch, 1 moves it and 2 ends it.
    std::vector<std::vector<float>> expected; // phase, x, y
  };
  // A swipe of 10 along x gives a begin at 0, nine moves at 1 to 9 and an end at 10, so 11
  // touches.
  std::vector<std::vector<float>> straight{{0, 0, 0}};
  for (int x = 1; x <= 9; ++x)
  {
    straight.push_back({1, float(x), 0});
  }
  straight.push_back({2, 10, 0});
  // In the diagonal case each move adds the full y distance divided by the x distance still left:
  // 2/4, then 2/3, then 2/2, giving 0.5, 1.1667 and 2.1667. The last move overshoots the target of
  // 2, and the end touch lands on it exactly. A swipe shorter than one step has no moves at all.
  const Case cases[] = {
      {"tap", Console::planTap(3, 4), {{0, 3, 4}, {2, 3, 4}}},
      {"straight swipe", Console::planSwipe(0, 0, 10, 0), straight},
      {"diagonal steps grow",
       Console::planSwipe(0, 0, 4, 2),
       {{0, 0, 0}, {1, 1, 0.5f}, {1, 2, 1.1666667f}, {1, 3, 2.1666667f}, {2, 4, 2}}},
      {"backwards along y", Console::planSwipe(5, 3, 5, 0), {{0, 5, 3}, {1, 5, 2}, {1, 5, 1}, {2, 5, 0}}},
      {"within one step", Console::planSwipe(0, 0, 0.5f, -0.9f), {{0, 0, 0}, {2, 0.5f, -0.9f}}},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    // Stops here on a length mismatch, because the loop indexes both lists by the plan's size.
    ASSERT_EQ(c.plan.size(), c.expected.size());
    for (std::size_t i = 0; i < c.plan.size(); ++i)
    {
      EXPECT_EQ(c.plan[i].phase, int(c.expected[i][0])) << i;
      EXPECT_FLOAT_EQ(c.plan[i].x, c.expected[i][1]) << i;
      EXPECT_FLOAT_EQ(c.plan[i].y, c.expected[i][2]) << i;
    }
  }
}

TEST(ConsoleReplies, SendFormattedGoesOutInPiecesOf512AndRefusesThePrompt)
{
  Console console;
  // A sequenced-packet socket keeps message boundaries, so one receive returns one piece. A stream
  // socket could merge them.
  SocketPair pair(SOCK_SEQPACKET);
  const std::string text(1300, 'x');
  EXPECT_EQ(console.sendFormatted(pair.console, "%s", text.c_str()), 1300);
  std::vector<ssize_t> sizes;
  char buffer[2048];
  // The non-blocking receive returns -1 once nothing is queued, which ends the loop.
  for (ssize_t got; (got = ::recv(pair.client, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
  {
    sizes.push_back(got);
  }
  EXPECT_EQ(sizes, (std::vector<ssize_t>{512, 512, 276}));

  // Text equal to the prompt is refused with a result of 0, by both send methods.
  EXPECT_EQ(console.sendFormatted(pair.console, "%s", Console::kPrompt), 0);
  EXPECT_EQ(console.sendText(pair.console, Console::kPrompt), 0);
  EXPECT_EQ(::recv(pair.client, buffer, sizeof buffer, MSG_DONTWAIT), -1) << "nothing was sent";

  const std::string longText(20000, 'y');
  // Long output is cut off, and the result counts what went out, not the 20000 characters asked
  // for.
  EXPECT_EQ(console.sendFormatted(pair.console, "%s", longText.c_str()), 16385);
}

TEST(ConsoleReplies, CommandListPadsNamesWithTabsAndLeavesOutEntriesWithoutHelp)
{
  Console console;
  Console::CommandTable table;
  // The name lengths sit on both sides of the 8-column tab stops. Help starts at column 24, so 7
  // characters need three tabs, 8 need two, 23 need one and 24 none. The last entry has no help
  // and must not be listed.
  for (const auto& [name, help] :
       std::vector<std::pair<std::string, std::string>>{{std::string(7, 'a'), "seven"},
                                                        {std::string(8, 'b'), "eight"},
                                                        {std::string(23, 'c'), "twenty-three"},
                                                        {std::string(24, 'd'), "twenty-four"},
                                                        {"e", ""}})
  {
    table[name] = std::make_unique<Console::CommandEntry>(name, help);
  }
  SocketPair pair;
  console.sendCommandList(pair.console, table, "\nTitle:\n");
  EXPECT_EQ(pair.drain(), "\nTitle:\n"
                          "\taaaaaaa\t\t\tseven\n"
                          "\tbbbbbbbb\t\teight\n"
                          "\t" +
                              std::string(23, 'c') +
                              "\ttwenty-three\n"
                              "\t" +
                              std::string(24, 'd') + "twenty-four\n");
}

TEST(ConsoleLogLines, EchoKeepsLinesOnlyWhileForwardingIsOn)
{
  Console console;
  SocketPair pair;
  // Forwarding is still off, so this line is dropped and does not turn up later.
  console.echoLogLine("before\n", 7);
  EXPECT_TRUE(console.takePendingLogLines().empty());

  console.runCommandLine(pair.console, "debugmsg", "on");
  EXPECT_TRUE(console.isForwardingLogLines());
  console.echoLogLine("kept\n", 5);
  console.echoLogLine("also\n", 5);
  EXPECT_EQ(console.takePendingLogLines(), (std::vector<std::string>{"kept\n", "also\n"}));

  console.runCommandLine(pair.console, "debugmsg", "");
  // The drained text holds just the answer to the query, so switching on sent no reply.
  EXPECT_EQ(pair.drain(), "Debug message is: on\n");
  console.runCommandLine(pair.console, "debugmsg", "off");
  EXPECT_FALSE(console.isForwardingLogLines());
  // Turned on again first, so that the "on " with its trailing space visibly turns it off.
  console.runCommandLine(pair.console, "debugmsg", "on");
  console.runCommandLine(pair.console, "debugmsg", "on ");
  EXPECT_FALSE(console.isForwardingLogLines()) << "only the exact text \"on\" turns it on";
}

TEST(ConsoleLogLines, PrintLogWritesLongLinesWholeAndEchoesToTheDirectorsConsole)
{
  // The log echoes to the director's own console, so a local Console would receive nothing here.
  Console* console = Director::singleton()->readConsole();
  ASSERT_NE(console, nullptr);
  SocketPair pair;
  console->runCommandLine(pair.console, "debugmsg", "on");

  const std::string message(20000, 'z');
  testing::internal::CaptureStdout();
  engine::printLog("%s|%d", message.c_str(), 7);
  const std::string written = testing::internal::GetCapturedStdout();
  // This console outlives the test. Left on, it would go on collecting log lines from later tests.
  console->runCommandLine(pair.console, "debugmsg", "off");

  EXPECT_EQ(written, message + "|7\n");
  // The message arrives as one entry of 20003 characters, uncut, unlike the replies sent through
  // sendFormatted.
  EXPECT_EQ(console->takePendingLogLines(), (std::vector<std::string>{message + "|7\n"}));
}

TEST(ConsoleLogLines, PrintLogNeverCreatesTheDirector)
{
  // Earlier tests may have created the director, and the final check means something only if none
  // exists now.
  ASSERT_NO_FATAL_FAILURE(enginetest::endExistingDirector());
  testing::internal::CaptureStdout();
  std::thread worker([] { engine::printLog("from a worker"); });
  // Joining before the second print fixes the order of the two lines.
  worker.join();
  engine::printLog("from the main thread");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "from a worker\nfrom the main thread\n");
  // Looks the director up without creating it, which singleton() would do.
  EXPECT_EQ(Director::readExisting(), nullptr);
}

// Runs command lines against a console whose Director exists; each row's reply is checked exactly.
TEST(ConsoleCommands, RepliesPerCommand)
{
  Director* director = Director::singleton();
  Console console;
  SocketPair pair;
  struct Case
  {
    const char* name;
    const char* arguments;
    std::string reply;
  };
  // The rows share one console and director and run in order, so a row may depend on the one
  // before: "fps on" replies nothing, and the next query shows its effect. Touch arguments are
  // checked before the view is looked for, so a valid tap gets "no view" while a malformed one
  // gets the argument error. The swipe to 1e6 is refused although that is a readable number.
  const Case cases[] = {
      {"version", "", "engine-4.0\n"},
      {"allocator", "",
       "allocator diagnostics not available. ENGINE_ENABLE_ALLOCATOR_DIAGNOSTICS must be set to 1 in "
       "engineConfig\n"},
      {"fps", "", "FPS is: off\n"},
      {"fps", "on", ""},
      {"fps", "", "FPS is: on\n"},
      {"fps", "off", ""},
      {"projection", "", "Current projection: 3d\n"},
      // Without a view there is no design size to project: the projection stays.
      {"projection", "2d", ""},
      {"projection", "", "Current projection: 3d\n"},
      {"projection", "3d", ""},
      {"scenegraph", "", "no scene\n"},
      {"resolution", "", "no view\n"},
      {"resolution", "800 600 1", "no view\n"},
      {"texture", "", "TextureCache dumpDebugInfo: 0 textures, for 0 KB (0.00 MB)\n> "},
      {"texture", "flush", ""},
      {"touch", "tap 1 2", "no view\n"},
      {"touch", "tap 1 2 3", "touch: invalid arguments.\n"},
      {"touch", "tap 1,5 2", "touch: invalid arguments.\n"},
      {"touch", "swipe 0 0 10", "touch: invalid arguments.\n"},
      {"touch", "swipe 0 0 1e6 0", "touch: invalid arguments.\n"},
      {"nosuch", "", "Unknown command nosuch. Type 'help' for options\n"},
      {"version", "-h", "print version string \n"},
      {"fps", "help",
       "\nTurn on / off the FPS. Args: [-h | help | on | off | ]\n"
       "\toff\t\t\tHide the FPS on the bottom-left corner.\n"
       "\ton\t\t\tDisplay the FPS on the bottom-left corner.\n"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(std::string(c.name) + " " + c.arguments);
    console.runCommandLine(pair.console, c.name, c.arguments);
    EXPECT_EQ(pair.drain(), c.reply);
  }
  // The rows must leave the shared director as they found it, with statistics hidden and the 3d
  // projection.
  EXPECT_FALSE(director->isDisplayingStats());
  EXPECT_EQ(director->readProjectionKind(), 1);
}

TEST(ConsoleCommands, DirectorCommandsPauseResumeHaltAndShutDown)
{
  Director* director = Director::singleton();
  Console console;
  SocketPair pair;
  // Read before the pause, which slows the frame interval to 0.25 s; resuming has to bring back
  // this very value.
  const float interval = director->readFrameInterval();
  console.runCommandLine(pair.console, "director", "pause");
  EXPECT_TRUE(director->isPaused());
  EXPECT_FLOAT_EQ(director->readFrameInterval(), 0.25f);
  console.runCommandLine(pair.console, "director", "resume");
  EXPECT_FALSE(director->isPaused());
  EXPECT_FLOAT_EQ(director->readFrameInterval(), interval);
  console.runCommandLine(pair.console, "director", "stop");
  EXPECT_TRUE(director->isLoopHalted());
  // Besides being checked, this sets the loop going again for later tests that use the same
  // director.
  console.runCommandLine(pair.console, "director", "start");
  EXPECT_FALSE(director->isLoopHalted());
  console.runCommandLine(pair.console, "director", "");
  EXPECT_NE(pair.drain().find("\tpause\t\t\tpause all scheduled timers"), std::string::npos)
      << "a command without a handler lists its sub-commands";
}

TEST(ConsoleCommands, ExitRemovesEveryEntryOfTheSocketAndClosesIt)
{
  Console console;
  SocketPair pair;
  SocketPair other;
  console.addClientSocket(pair.console);
  console.addClientSocket(other.console);
  // The same socket is listed twice. If exit removed just one entry, the console would keep a
  // descriptor that it has already closed.
  console.addClientSocket(pair.console);
  console.runCommandLine(pair.console, "exit", "");
  EXPECT_EQ(console.readClientSockets(), (std::vector<int>{other.console}));
  // Cleared so that an EBADF left by an earlier call cannot satisfy the check below.
  errno = 0;
  // Asking for the descriptor's flags fails with EBADF once it is closed, and has no side effect
  // if it is still open.
  EXPECT_EQ(::fcntl(pair.console, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
  char byte;
  EXPECT_EQ(::recv(pair.client, &byte, 1, 0), 0) << "the client sees the end of the stream";
  // The console has closed this end, and the system may hand its number to another file, so it
  // must not be closed again.
  pair.console = -1;
  other.console = -1; // the console closes the sockets it still lists
}

// Gives each upload test a fresh home folder and routes the shared file utilities into it.
class ConsoleUploadTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    RootedFiles::root() = folder.path("home") + "/";
    // The uploads folder is not created here, so a successful upload also shows that it gets made
    // on demand.
    std::filesystem::create_directories(folder.path("home"));
    // The existing shared instance goes first; otherwise it would stay in use and the new maker
    // would not be asked.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(&RootedFiles::make);
  }
  void TearDown() override
  {
    // Destroys the rooted instance before the maker is reset, so that the next use builds an
    // ordinary one.
    engine::FileUtils::destroyShared();
    engine::FileUtils::assignSharedMaker(nullptr);
  }

  std::string uploaded(const std::string& name) const { return folder.path("home/uploads/" + name); }

  testsupport::TempFolder folder;
};

TEST_F(ConsoleUploadTest, UploadsDecodeIntoTheUploadFolderAndSayWhatHappened)
{
  struct Case
  {
    const char* name;
    std::string request; // the text after the command name
    std::string reply;
    const char* file;
    std::string content;
  };
  // Four characters decode to three bytes. Six characters therefore yield 3, with the unfinished
  // pair dropped, and a group of invalid characters yields nothing without stopping the rest. With
  // the limit at 9, 12 characters just fit, while 16 would make 12 bytes and are refused. A
  // leading space means an empty file name.
  const Case cases[] = {
      {"whole groups", "notes.txt aGVsbG8=", "upload: 5 bytes written to uploads/notes.txt\n", "notes.txt",
       "hello"},
      {"an unfinished last group is dropped", "part.bin aGVsbG",
       "upload: 3 bytes written to uploads/part.bin\n", "part.bin", "hel"},
      {"a bad group adds nothing and the next still counts", "mixed.bin !!!!aGVs",
       "upload: 3 bytes written to uploads/mixed.bin\n", "mixed.bin", "hel"},
      {"a settings file name stays inside the upload folder",
       "config.json e30=", "upload: 2 bytes written to uploads/config.json\n", "config.json", "{}"},
      {"exactly the limit", "limit.bin aGVsbG8gd29y", "upload: 9 bytes written to uploads/limit.bin\n",
       "limit.bin", "hello wor"},
      {"one group past the limit", "big.bin aGVsbG8gd29ybGQh",
       "upload: refused, the file is larger than 9 bytes\n", nullptr, ""},
      {"a slash in the name", "a/b aGVs", "upload: invalid file name!\n", nullptr, ""},
      {"a name of two dots", ".. aGVs", "upload: invalid file name!\n", nullptr, ""},
      {"an empty name", " aGVs", "upload: invalid file name!\n", nullptr, ""},
      {"no request at all", "", "upload: invalid file name!\n", nullptr, ""},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.name);
    Console console;
    // The limit counts decoded bytes, not the length of the request, which is why 12 characters
    // pass.
    console.assignUploadLimit(9);
    SocketPair pair;
    testing::internal::CaptureStdout();
    console.runCommandLine(pair.console, "upload", c.request);
    const std::string log = testing::internal::GetCapturedStdout();
    EXPECT_EQ(pair.drain(), c.reply);
    // Rows that expect no file have a null name here.
    if (c.file != nullptr)
    {
      EXPECT_EQ(testsupport::readFile(uploaded(c.file)), c.content);
    }
    // Compares two truth values: the log line must appear for the refused row and be missing for
    // the others.
    EXPECT_EQ(log.find("Console: refused an upload of \"big.bin\" larger than 9 bytes") != std::string::npos,
              c.reply.find("refused") != std::string::npos)
        << log;
  }
  // The settings file was written under uploads, so none may exist directly in the home folder.
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/config.json")));
  // A refused upload leaves no partial file behind.
  EXPECT_FALSE(std::filesystem::exists(uploaded("big.bin")));
  EXPECT_FALSE(std::filesystem::exists(folder.path("home/b")));
}

TEST_F(ConsoleUploadTest, TheUploadHandlerNeverReadsTheSocket)
{
  // The request comes with the line; what waits on the socket belongs to the next command.
  Console console;
  // The client writes a well-formed request of 11 bytes, newline included, while the command line
  // itself carries none. The handler must fail on the empty request and leave those bytes waiting.
  SocketPair pair;
  pair.write("x.txt aGVs\n");
  console.runCommandLine(pair.console, "upload", "");
  EXPECT_EQ(pair.drain(), "upload: invalid file name!\n");
  char rest[16] = {};
  // Receiving at the console's end returns the full 11 bytes, so the handler consumed nothing.
  EXPECT_EQ(::recv(pair.console, rest, sizeof rest, MSG_DONTWAIT), 11);
}

TEST_F(ConsoleUploadTest, AnUnwritableUploadFolderIsReportedAsAFailure)
{
  // A plain file where the upload folder should be.
  testsupport::writeFile(folder.path("home/uploads"), "in the way");
  Console console;
  SocketPair pair;
  // Name and data are both valid, so the failure can come only from the folder that cannot be
  // made.
  console.runCommandLine(pair.console, "upload", "x.txt aGVs");
  EXPECT_EQ(pair.drain(), "can't create file!\n");
}

} // namespace
