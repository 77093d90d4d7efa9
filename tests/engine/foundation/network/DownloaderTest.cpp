/*
 * Runs Downloader against a local HTTP server and a temporary folder, then checks the files left
 * behind and the codes and texts handed to the callbacks. The fixture's serve method shapes its
 * replies from flags that a test sets beforehand, and the two recording callbacks collect reports
 * in vectors. Tests pump the main thread until enough completions have been recorded, and only
 * then look at the results. Unfinished files carry the suffix ".part", and several tests write
 * such a file first to make a download resume. The last fixture-free test works on the wrapper for
 * received chunks without a server.
 */
#include "engine/foundation/network/Downloader.h"

#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{

using engine::network::Downloader;
using engine::network::DownloaderHints;
using engine::network::DownloadTask;
using enginetest::pumpMainThreadUntil;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;
using testsupport::LocalHttpServer;

// One progress report: bytes is what arrived since the previous report, total the running sum, and
// expected the full size.
struct Progress
{
  std::string identifier;
  std::int64_t bytes;
  std::int64_t total;
  std::int64_t expected;
};

// One finished task, failed or not. It holds copies, because the callback receives its arguments
// by reference and the tests read them later.
struct Completion
{
  std::string identifier;
  int code;
  int errorCode;
  std::string errorText;
  std::vector<unsigned char> data;
};

// A file of recognisable bytes.
std::string downloadContent(std::size_t size)
{
  std::string content(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
  {
    // Steps of 7 run through all 26 letters, and i / 251 moves the pattern on by one letter every
    // 251 bytes. Byte 251 is therefore (1757 + 1) % 26 = 16, 'q', where the plain cycle would give
    // 'p'. A lost or misplaced chunk is then much more likely to show than with a pattern that
    // repeats every 26 bytes.
    content[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
  }
  return content;
}

// Serves "/file" as the content in two halves (honouring "Range: bytes=<n>-" with a 206); when
// gated, the second half waits for the server's release. "/missing" is a 404.
class DownloaderTest : public ::testing::Test
{
protected:
  void SetUp() override { engine::Director::singleton(); }

  // The flags are read when a request comes in, so a test has to set them before it creates the
  // task.
  LocalHttpReply serve(const LocalHttpRequest& request)
  {
    LocalHttpReply reply;
    if (request.target != "/file")
    {
      reply.status = 404;
      reply.body = "not here";
      return reply;
    }
    std::size_t from = 0;
    const std::string range = request.header("Range");
    // rfind with position 0 is a prefix test. Without the prefix, or with honourRanges off, the
    // whole content is sent and the status is left at its default.
    if (honourRanges && range.rfind("bytes=", 0) == 0)
    {
      // For "bytes=1000-" the number starts at index 6 and stoull stops at the dash, giving 1000.
      // The reply then says "bytes 1000-307199/307200", since the last position is inclusive.
      from = std::stoull(range.substr(6));
      reply.status = 206;
      reply.headers.emplace_back("Content-Range", "bytes " + std::to_string(from) + "-" +
                                                      std::to_string(content.size() - 1) + "/" +
                                                      std::to_string(content.size()));
    }
    const std::string rest = content.substr(from);
    // The full 307200 bytes split into two halves of 153600. With an odd length the second half is
    // one byte longer.
    reply.segments = {rest.substr(0, rest.size() / 2), rest.substr(rest.size() / 2)};
    if (gated)
    {
      // Segments count from 0, so the first half goes out at once and only the second waits. A
      // test that sets gated must call release, or the download never finishes.
      reply.beforeSegment = [this](std::size_t segment)
      {
        if (segment == 1)
        {
          server->waitForRelease();
        }
      };
    }
    if (cutShort)
    {
      // Promises 100 bytes more than are sent, so the client sees the connection end too early.
      reply.contentLength = static_cast<std::int64_t>(rest.size()) + 100;
      reply.headers.emplace_back("Connection", "close");
    }
    return reply;
  }

  // The returned callback keeps a pointer to the fixture, so a downloader must not outlive it. The
  // tests keep theirs as locals, which are gone before the fixture is.
  Downloader::ProgressCallback recordProgress()
  {
    return [this](const DownloadTask& task, std::int64_t bytes, std::int64_t total, std::int64_t expected,
                  const Downloader::CopyReceived& copy)
    {
      progress.push_back({task.identifier, bytes, total, expected});
      if (copyOnProgress)
      {
        // Room for everything: the report's own count may already be stale when it arrives.
        std::vector<char> buffer(content.size());
        // The copier moves only whole chunks that fit, so a buffer as large as the entire content
        // can never be too small. The return value is the number of bytes moved.
        const std::int64_t moved = copy(buffer.data(), static_cast<std::int64_t>(buffer.size()));
        copied.append(buffer.data(), static_cast<std::size_t>(moved));
      }
      // Runs after the report is stored, so a hook can already see it in progress.
      if (onProgress)
      {
        onProgress();
      }
    };
  }

  Downloader::CompletionCallback recordCompletion()
  {
    return [this](const DownloadTask& task, int code, int errorCode, const std::string& text,
                  const std::vector<unsigned char>& data) {
      completions.push_back({task.identifier, code, errorCode, text, data});
    };
  }

  // Returns a fresh value each time, so a test can change limits in its own copy. With this suffix
  // "map.bin" grows as "map.bin.part".
  DownloaderHints hints()
  {
    DownloaderHints value;
    value.folder = folder.path();
    value.tempFileNameSuffix = ".part";
    return value;
  }

  static std::shared_ptr<const DownloadTask> task(const std::string& id, const std::string& url,
                                                  const std::string& name)
  {
    return std::make_shared<const DownloadTask>(DownloadTask{id, url, name});
  }

  bool waitForCompletions(std::size_t count)
  {
    // The count covers everything since completions was last cleared, including tasks a test has
    // waited for before. A false result means the wait gave up.
    return pumpMainThreadUntil([&] { return completions.size() >= count; });
  }

  bool exists(const std::string& name) const { return std::filesystem::exists(folder.path(name)); }

  testsupport::TempFolder folder;
  std::string content = downloadContent(300 * 1024);
  bool honourRanges = true;
  bool gated = false;
  bool cutShort = false;
  bool copyOnProgress = false;
  std::string copied;
  std::function<void()> onProgress;
  std::vector<Progress> progress;
  std::vector<Completion> completions;
  // Optional, because each test starts it with its own handler and one replaces it midway. As the
  // last member it is destroyed first, while the content and flags that serve reads still exist.
  std::optional<LocalHttpServer> server;
};

TEST_F(DownloaderTest, AFileArrivesUnderItsNameOnlyWhenCompleteAndProgressIsReported)
{
  gated = true;
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  // Half the file has arrived and the rest is held back: the partial file exists, the final name does not.
  bool checked = false;
  onProgress = [&]
  {
    // The hook runs on every report, but only the first is sure to come while the second half is
    // held back. Releasing there lets the download finish.
    if (!checked)
    {
      checked = true;
      EXPECT_TRUE(exists("map.bin.part"));
      EXPECT_FALSE(exists("map.bin"));
      server->release();
    }
  };
  Downloader downloader(recordProgress(), recordCompletion(), hints());
  downloader.createFileTask(task("t1", server->url("/file"), "map.bin"));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_TRUE(checked);
  EXPECT_EQ(completions[0].identifier, "t1");
  EXPECT_EQ(completions[0].code, Downloader::kSucceeded) << completions[0].errorText;
  EXPECT_EQ(folder.readFile("map.bin"), content);
  EXPECT_FALSE(exists("map.bin.part"));
  ASSERT_FALSE(progress.empty());
  std::int64_t sum = 0;
  for (const Progress& step : progress)
  {
    sum += step.bytes;
    // Each report must add exactly its own bytes to the total, so none is skipped or counted
    // twice.
    EXPECT_EQ(step.total, sum);
    EXPECT_EQ(step.expected, static_cast<std::int64_t>(content.size()));
  }
  EXPECT_EQ(progress.back().total, static_cast<std::int64_t>(content.size()));
}

TEST_F(DownloaderTest, AFailedDownloadLeavesNoFileAndAnOlderFileUntouched)
{
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  // Nothing listens on this port, so the connection itself fails before any HTTP status exists.
  const std::string closedUrl =
      "http://127.0.0.1:" + std::to_string(testsupport::closedLocalPort()) + "/file";
  struct Case
  {
    std::string url;
    bool cutShort;
    std::int64_t sizeLimit;
    std::string text;
  };
  // 1 << 30 is far above the 307200 bytes served and so never interferes, while 1000 is well below
  // and makes the third case fail on size alone.
  const Case cases[] = {
      {server->url("/missing"), false, 1 << 30,
       "Downloader: Failed to download " + server->url("/missing") + " with status code (404)"},
      {closedUrl, false, 1 << 30, "Failed to connect to 127.0.0.1 port"},
      {server->url("/file"), false, 1000,
       "Downloader: " + server->url("/file") + " is larger than 1000 bytes"},
      {server->url("/file"), true, 1 << 30, "transfer closed with 100 bytes remaining to read"},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.url + " " + c.text);
    completions.clear();
    cutShort = c.cutShort;
    // Each case runs two tasks on the same address, one with no earlier file and one that would
    // replace this file. A failure must not create the first or alter the second.
    folder.writeFile("kept.bin", "older contents");
    DownloaderHints limited = hints();
    limited.sizeLimit = c.sizeLimit;
    Downloader downloader(recordProgress(), recordCompletion(), limited);
    downloader.createFileTask(task("fresh", c.url, "fresh.bin"));
    downloader.createFileTask(task("kept", c.url, "kept.bin"));
    ASSERT_TRUE(waitForCompletions(2));
    for (const Completion& done : completions)
    {
      EXPECT_EQ(done.code, Downloader::kInternalError);
      // Only the beginning is compared, because the connection error goes on with a port number
      // that the expected text leaves out.
      EXPECT_EQ(done.errorText.rfind(c.text, 0), 0u) << done.errorText;
    }
    EXPECT_FALSE(exists("fresh.bin"));
    EXPECT_FALSE(exists("fresh.bin.part"));
    EXPECT_FALSE(exists("kept.bin.part"));
    EXPECT_EQ(folder.readFile("kept.bin"), "older contents");
  }
}

TEST_F(DownloaderTest, ADownloadResumesFromItsPartialFileAndStartsOverWhenTheServerSendsItAll)
{
  for (const bool ranges : {true, false})
  {
    SCOPED_TRACE(ranges ? "server honours ranges" : "server ignores ranges");
    honourRanges = ranges;
    completions.clear();
    // Replacing the server also starts a new list of requests, which the count of one below relies
    // on. The address is asked for again because it belongs to the new server.
    server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
    // The partial file holds the true first 1000 bytes, so appending the rest gives the original
    // content.
    folder.writeFile("resumed.bin.part", content.substr(0, 1000));
    Downloader downloader(recordProgress(), recordCompletion(), hints());
    downloader.createFileTask(task("r", server->url("/file"), "resumed.bin"));
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completions[0].code, Downloader::kSucceeded) << completions[0].errorText;
    ASSERT_EQ(server->requests().size(), 1u);
    // The request is the same in both rounds: the client learns only from the reply whether its
    // range was honoured.
    EXPECT_EQ(server->requests()[0].header("Range"), "bytes=1000-");
    // If the server ignores the range, appending its reply would give 1000 + 307200 bytes, so the
    // partial bytes must be dropped first. Comparing inside EXPECT_TRUE keeps a failure from
    // printing both long strings.
    EXPECT_TRUE(folder.readFile("resumed.bin") == content);
    EXPECT_FALSE(exists("resumed.bin.part"));
    // Otherwise the second round could pass on the file left by the first.
    std::filesystem::remove(folder.path("resumed.bin"));
  }
}

TEST_F(DownloaderTest, DestroyingMidDownloadKeepsThePartialFileForTheNextDownloadToResume)
{
  gated = true;
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  {
    Downloader first(recordProgress(), recordCompletion(), hints());
    first.createFileTask(task("cut", server->url("/file"), "big.bin"));
    // Waits for proof that data has arrived, since destroying the downloader earlier could leave
    // no partial file to resume.
    ASSERT_TRUE(pumpMainThreadUntil([&] { return !progress.empty(); }));
    first.doDestroy();
  }
  const std::int64_t kept =
      static_cast<std::int64_t>(std::filesystem::file_size(folder.path("big.bin.part")));
  // The gate holds back the second half, so the file ends at 153600 of 307200 bytes.
  EXPECT_EQ(kept, static_cast<std::int64_t>(content.size() / 2));
  EXPECT_FALSE(exists("big.bin"));
  // Nothing of the destroyed downloader reaches its owner afterwards.
  pumpMainThreadUntil([] { return true; });
  // A destroyed download reports neither success nor failure.
  EXPECT_TRUE(completions.empty());

  // gated is still set, so the second download's reply also passes through waitForRelease. The
  // release has to come before the wait for its completion.
  server->release();
  Downloader second(recordProgress(), recordCompletion(), hints());
  second.createFileTask(task("again", server->url("/file"), "big.bin"));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions[0].identifier, "again");
  EXPECT_EQ(completions[0].code, Downloader::kSucceeded) << completions[0].errorText;
  // The list still contains the first download's request, so the resumed one is the last entry.
  EXPECT_EQ(server->requests().back().header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_TRUE(folder.readFile("big.bin") == content);
}

TEST_F(DownloaderTest, AnAnswerThatNeitherContinuesNorReplacesThePartialFileFailsTheDownload)
{
  // Each partial file holds 50 bytes, so a fitting reply is a 206 starting at byte 50. These are a
  // 206 starting at 0, a 206 without a range, a 201, and a 203 whose range is right but whose
  // status is not.
  const struct
  {
    int status;
    std::string range;
  } answers[] = {{206, "bytes 0-99/100"}, {206, ""}, {201, ""}, {203, "bytes 50-99/100"}};
  std::size_t next = 0;
  // Answers are handed out by request count, so each task must send exactly one request.
  server.emplace(
      [&](const LocalHttpRequest&)
      {
        LocalHttpReply reply;
        reply.status = answers[next].status;
        if (!answers[next].range.empty())
        {
          reply.headers.emplace_back("Content-Range", answers[next].range);
        }
        ++next;
        reply.body = content.substr(0, 50);
        return reply;
      });
  DownloaderHints oneAtATime = hints();
  // With one task at a time the requests cannot overlap, which keeps the shared counter in step
  // with the tasks.
  oneAtATime.countOfMaxProcessingTasks = 1;
  Downloader downloader(recordProgress(), recordCompletion(), oneAtATime);
  for (std::size_t i = 0; i < std::size(answers); ++i)
  {
    const std::string name = "odd" + std::to_string(i);
    folder.writeFile(name + ".part", content.substr(0, 50));
    downloader.createFileTask(task(name, server->url("/file"), name));
  }
  ASSERT_TRUE(waitForCompletions(std::size(answers)));
  for (const Completion& done : completions)
  {
    SCOPED_TRACE(done.identifier);
    EXPECT_EQ(done.code, Downloader::kInternalError);
    EXPECT_EQ(done.errorText,
              "Downloader: " + server->url("/file") + " did not answer with the rest of the partial file");
    EXPECT_FALSE(exists(done.identifier));
    // Unlike a download cut off by destroying its owner, a refused answer also costs the partial
    // file, so a later attempt would start from nothing.
    EXPECT_FALSE(exists(done.identifier + ".part"));
  }
}

TEST_F(DownloaderTest, ANameThatWouldLeaveTheFolderIsRefusedBeforeAnythingIsFetched)
{
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  // Covers parent and current folder, an empty name, a subfolder, an absolute path and a
  // backslash. The last string needs its explicit length of 8: built from the literal alone it
  // would end at the nul and become the harmless name "nul".
  const std::string escapes[] = {
      "../escaped.bin",           "..", ".", "", "sub/inner.bin", "/tmp/absolute.bin", "back\\slash.bin",
      std::string("nul\0name", 8)};
  Downloader downloader(recordProgress(), recordCompletion(), hints());
  for (const std::string& name : escapes)
  {
    // The name doubles as the identifier, which lets the check below rebuild the expected message
    // for each task.
    downloader.createFileTask(task(name, server->url("/file"), name));
  }
  ASSERT_TRUE(waitForCompletions(std::size(escapes)));
  for (const Completion& done : completions)
  {
    SCOPED_TRACE(done.identifier);
    EXPECT_EQ(done.code, Downloader::kFileOperationFailed);
    EXPECT_EQ(done.errorText, "Downloader: refused to store '" + done.identifier + "' outside its folder");
  }
  // An empty request list shows that the refusal came before any network traffic.
  EXPECT_TRUE(server->requests().empty());
  EXPECT_FALSE(std::filesystem::exists(folder.root().parent_path() / "escaped.bin"));
  EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.bin"));
}

TEST_F(DownloaderTest, AMemoryDownloadHandsOverItsBytesThroughTheCopierAndTheCompletion)
{
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  // Copying every chunk as it is reported leaves nothing for the completion.
  copyOnProgress = true;
  Downloader downloader(recordProgress(), recordCompletion(), hints());
  // A data task stores no file, so the empty name that a file task refuses is accepted here.
  downloader.createDataTask(task("copied", server->url("/file"), ""));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions[0].code, Downloader::kSucceeded);
  EXPECT_EQ(copied.size(), content.size());
  EXPECT_TRUE(copied == content);
  // The copier removes what it hands over, so the completion must not deliver those bytes a second
  // time.
  EXPECT_EQ(completions[0].data.size(), 0u);
  EXPECT_EQ(progress.back().total, static_cast<std::int64_t>(content.size()));

  // Without copying, the completion carries everything.
  copyOnProgress = false;
  downloader.createDataTask(task("whole", server->url("/file"), ""));
  downloader.createDataTask(task("missing", server->url("/missing"), ""));
  // completions still holds "copied", hence three. The other two may finish in either order and
  // are told apart by identifier.
  ASSERT_TRUE(waitForCompletions(3));
  for (const Completion& done : completions)
  {
    if (done.identifier == "whole")
    {
      EXPECT_EQ(done.code, Downloader::kSucceeded);
      EXPECT_TRUE(std::string(done.data.begin(), done.data.end()) == content);
    }
    else if (done.identifier == "missing")
    {
      EXPECT_EQ(done.code, Downloader::kInternalError);
      EXPECT_EQ(done.errorText,
                "Downloader: Failed to download " + server->url("/missing") + " with status code (404)");
      // The text sent along with the 404 must not be passed off as downloaded data.
      EXPECT_TRUE(done.data.empty());
    }
  }
}

// Replies to a resumed download cut at every length and mutated: each task completes with a code;
// a success leaves exactly the served bytes after the partial ones, a failure leaves no file.
TEST_F(DownloaderTest, DamagedRepliesToAResumedDownloadEndWithACodeAndNoBrokenFile)
{
  // Fits a partial file of 4 bytes: positions 4 to 11 are the 8 bytes of the body, and the
  // finished file would be "ABCDEFGHIJKL".
  const std::string valid = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 4-11/12\r\n"
                            "Content-Length: 8\r\n\r\nEFGHIJKL";
  std::vector<std::string> replies;
  // Cuts the reply after every byte from the first to the last but one, so the status line, the
  // headers and the body are each broken at every point.
  for (std::size_t length = 1; length < valid.size(); ++length)
  {
    replies.push_back(valid.substr(0, length));
  }
  // The fixed seed produces the same damaged replies on every run, so a failure can be repeated.
  std::mt19937 random(141);
  for (int i = 0; i < 120; ++i)
  {
    std::string mutated = valid;
    // Overwrites one to three bytes. A position can come up twice or receive the value it already
    // had, so some of these replies may still be valid.
    for (int flips = 1 + static_cast<int>(random() % 3); flips > 0; --flips)
    {
      mutated[random() % mutated.size()] = static_cast<char>(random() & 0xff);
    }
    replies.push_back(mutated);
  }
  // The start position here is too large for a 64-bit integer, and the next reply has a negative
  // one. Both must end as ordinary completions.
  replies.push_back("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 99999999999999999999999-1/2\r\n"
                    "Content-Length: 2\r\n\r\nxy");
  replies.push_back(
      "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes -4-11/12\r\nContent-Length: 1\r\n\r\nx");
  std::size_t next = 0;
  server.emplace(
      [&replies, &next](const LocalHttpRequest&)
      {
        LocalHttpReply reply;
        // The reply is chosen by request count, so the tasks have to run one at a time, with one
        // request each, for reply i to meet partial file i.
        reply.raw = replies[next++];
        return reply;
      });
  DownloaderHints oneAtATime = hints();
  oneAtATime.countOfMaxProcessingTasks = 1;
  // Limits how long a reply that stops short can hold up the tasks queued behind it.
  oneAtATime.timeoutInSeconds = 5;
  Downloader downloader(recordProgress(), recordCompletion(), oneAtATime);
  for (std::size_t i = 0; i < replies.size(); ++i)
  {
    const std::string name = "r" + std::to_string(i);
    folder.writeFile(name + ".part", "ABCD");
    downloader.createFileTask(task(name, server->url("/file"), name));
  }
  ASSERT_TRUE(waitForCompletions(replies.size()));
  std::size_t succeeded = 0;
  for (const Completion& done : completions)
  {
    SCOPED_TRACE(done.identifier);
    if (done.code == Downloader::kSucceeded)
    {
      ++succeeded;
      const std::string stored = folder.readFile(done.identifier);
      EXPECT_FALSE(exists(done.identifier + ".part"));
      // At most the 4 partial bytes and the 8 served ones. A shorter success is possible too: if
      // damage turns 206 into 200, the body replaces the partial file and 8 bytes remain.
      EXPECT_LE(stored.size(), 12u);
      // Longer than any one served body: the answer continued the partial bytes, which stay first.
      if (stored.size() > 8)
      {
        EXPECT_EQ(stored.substr(0, 4), "ABCD");
      }
    }
    else
    {
      EXPECT_FALSE(exists(done.identifier));
      EXPECT_FALSE(exists(done.identifier + ".part"));
      EXPECT_FALSE(done.errorText.empty());
    }
  }
  // Without at least one success the checks on stored files above would never have run.
  EXPECT_GE(succeeded, 1u);
}

TEST(DownloadTaskWrapperTest, TheCopierMovesWholeChunksOldestFirstWhileEachFits)
{
  engine::network::DownloadTaskWrapper wrapper(std::make_shared<const DownloadTask>());
  wrapper.addData("abc", 3);
  wrapper.addData("defg", 4);
  wrapper.addData("hijkl", 5);
  char buffer[16] = {};
  // 8 bytes of room: "abc" and "defg" fit, "hijkl" would not.
  EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 8), 7);
  EXPECT_EQ(std::string(buffer, 7), "abcdefg");
  // This count covers only what is still waiting, the 5 bytes of "hijkl", while the total stays at
  // 3 + 4 + 5 = 12 however much has been handed over.
  EXPECT_EQ(wrapper.readBytesReceived(), 5);
  EXPECT_EQ(wrapper.readTotalBytesReceived(), 12);
  // A chunk is never split: 4 bytes of room for a chunk of 5 moves nothing, and the chunk stays
  // for later.
  EXPECT_EQ(wrapper.transferDataToBuffer(buffer, 4), 0);
  // Takes whatever the copier left and empties the wrapper, so the waiting count drops to 0.
  const std::vector<unsigned char> rest = wrapper.takeAll();
  EXPECT_EQ(std::string(rest.begin(), rest.end()), "hijkl");
  EXPECT_EQ(wrapper.readBytesReceived(), 0);
}

TEST_F(DownloaderTest, TasksBeyondTheLimitWaitAndAllComplete)
{
  server.emplace([this](const LocalHttpRequest& request) { return serve(request); });
  DownloaderHints one = hints();
  one.countOfMaxProcessingTasks = 1;
  Downloader downloader(recordProgress(), recordCompletion(), one);
  for (int i = 0; i < 3; ++i)
  {
    // Different names keep the three downloads from sharing a partial file.
    downloader.createFileTask(task(std::to_string(i), server->url("/file"), "f" + std::to_string(i)));
  }
  ASSERT_TRUE(waitForCompletions(3));
  // One worker: the tasks ran one after another in the order they were made.
  for (int i = 0; i < 3; ++i)
  {
    EXPECT_EQ(completions[i].identifier, std::to_string(i));
    EXPECT_TRUE(folder.readFile("f" + std::to_string(i)) == content);
  }
}

} // namespace
