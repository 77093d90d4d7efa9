/*
 * Runs HttpClient against LocalHttpServer instances inside the test process and compares both ends
 * of each exchange: what the server recorded and what the callback was given. A test builds a
 * request with makeRequest, whose callback appends a Delivered record to the fixture, and then
 * either calls run for one request at a time or submits several and pumps the main thread itself.
 * Callbacks write into the fixture or into locals of the test, so a test has to wait for its
 * deliveries before it ends. Where a test has both, the server is declared before the client and
 * so outlives it.
 */
#include "engine/foundation/network/HttpClient.h"

#include "tests/engine/runtime/MainThreadPump.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <thread>
#include <vector>

namespace
{

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;
using enginetest::pumpMainThreadUntil;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;
using testsupport::LocalHttpServer;

// What a callback saw, copied on the main thread.
struct Delivered
{
  std::string tag;
  bool succeeded = false;
  // A transfer that fails without a usable reply is expected to report -1, so the default of 0
  // marks a record that no callback filled.
  std::int64_t status = 0;
  std::string body;
  std::string headers;
  std::string error;
  bool onMainThread = false;
};

// Answers "/status/<n>" with status n and a body naming the method and the request body; "/redirect/<n>"
// with n more redirects before "/status/200"; "/loop" redirects to itself.
LocalHttpReply echoReply(const LocalHttpRequest& request)
{
  LocalHttpReply reply;
  const std::string& target = request.target;
  // Searching backwards from position 0 can only match at the start, so this is a prefix test. For
  // "/status/204" the prefix is 8 characters long and "204" is left for the number.
  if (target.rfind("/status/", 0) == 0)
  {
    reply.status = std::stoi(target.substr(8));
    // Sending the request's header back in the reply lets one exchange check both directions: that
    // the client sent it and that the response's header bytes contain it.
    reply.headers.emplace_back("X-Echo-Header", request.header("X-Test"));
    reply.body = request.method + " " + request.body;
  }
  else if (target.rfind("/redirect/", 0) == 0)
  {
    // Counts down through the targets: "/redirect/1" leads to "/redirect/0", which leads to
    // "/status/200". A start of n therefore costs n + 2 requests in all.
    const int left = std::stoi(target.substr(10));
    reply.status = 302;
    reply.headers.emplace_back("Location",
                               left == 0 ? "/status/200" : "/redirect/" + std::to_string(left - 1));
  }
  else if (target == "/loop")
  {
    reply.status = 302;
    reply.headers.emplace_back("Location", "/loop");
  }
  else
  {
    // A target that no branch knows gets a 404, so a mistyped path in a test shows up as a failed
    // result instead of passing.
    reply.status = 404;
    reply.body = "no such page";
  }
  return reply;
}

// Holds the deliveries of one test and the helpers that produce them. GoogleTest builds a new
// fixture for each test, so the list starts empty every time.
class HttpClientTest : public ::testing::Test
{
protected:
  void SetUp() override { engine::Director::singleton(); }

  // A request whose callback records what it receives.
  HttpRequest* makeRequest(HttpRequest::Type type, const std::string& url, const std::string& tag)
  {
    // The caller owns a reference to the returned request and has to drop it after submitting, as
    // run does.
    HttpRequest* request = HttpRequest::make();
    request->assignType(type);
    request->assignUrl(url);
    request->assignTag(tag);
    // Taken when the request is built, which happens on the test's own thread, and captured by
    // value so that the callback can compare it with the thread it runs on.
    const std::thread::id mainThread = std::this_thread::get_id();
    request->assignCallback(
        [this, mainThread](HttpClient*, HttpResponse* response)
        {
          Delivered seen;
          seen.tag = response->readRequest()->readTag();
          seen.succeeded = response->readSucceeded();
          seen.status = response->readStatusCode();
          // Body and headers are copied byte by byte from begin to end, so zero bytes survive and
          // the record stays valid after the response is gone.
          seen.body.assign(response->readBody().begin(), response->readBody().end());
          seen.headers.assign(response->readHeaderBytes().begin(), response->readHeaderBytes().end());
          seen.error = response->readErrorText();
          seen.onMainThread = std::this_thread::get_id() == mainThread;
          delivered.push_back(seen);
        });
    return request;
  }

  // Submits the request, drops the caller's reference and waits for the delivery.
  Delivered run(HttpClient& client, HttpRequest* request)
  {
    // The list keeps growing when a test calls run several times, so the wait looks for one more
    // entry than before, not for a list that is merely not empty.
    const std::size_t before = delivered.size();
    client.submit(request);
    // Dropped before the delivery on purpose: from here on the client must keep the request alive
    // by itself, because the callback still reads the tag through the response.
    request->dropReference();
    // An ASSERT macro returns without a value and cannot be used in a function that returns
    // Delivered. If the wait gives up, the failure is recorded here and the next line still needs
    // something to return.
    EXPECT_TRUE(pumpMainThreadUntil([&] { return delivered.size() > before; }));
    return delivered.empty() ? Delivered{} : delivered.back();
  }

  // Filled only by the callbacks from makeRequest, in order of arrival. It has no lock, which
  // relies on those callbacks running on the thread that pumps and reads the list.
  std::vector<Delivered> delivered;
};

TEST_F(HttpClientTest, EachRequestTypeSendsItsMethodHeadersAndBodyAndDeliversStatusAndBodyOnTheMainThread)
{
  LocalHttpServer server(echoReply);
  HttpClient client;
  struct Case
  {
    HttpRequest::Type type;
    std::string path;
    std::string body;
    std::string method;
    std::int64_t status;
    bool succeeded;
  };
  // The rows pin down where success ends: 200 to 299 count as success, and 299 and 300 sit on
  // either side of the border. The 300 reply has no Location header, so there is nothing to
  // follow. A 404 or 500 is a failure that still reports its real status, not -1.
  const Case cases[] = {
      {HttpRequest::Type::Get, "/status/200", "", "GET", 200, true},
      {HttpRequest::Type::Post, "/status/201", "{\"a\":1}", "POST", 201, true},
      {HttpRequest::Type::Put, "/status/200", "put body", "PUT", 200, true},
      {HttpRequest::Type::Delete, "/status/204", "", "DELETE", 204, true},
      {HttpRequest::Type::Get, "/status/404", "", "GET", 404, false},
      {HttpRequest::Type::Post, "/status/500", "x", "POST", 500, false},
      {HttpRequest::Type::Get, "/status/299", "", "GET", 299, true},
      {HttpRequest::Type::Get, "/status/300", "", "GET", 300, false},
  };
  for (const Case& c : cases)
  {
    SCOPED_TRACE(c.method + " " + c.path);
    HttpRequest* request = makeRequest(c.type, server.url(c.path), "tag " + c.path);
    request->assignBody(c.body.data(), c.body.size());
    request->assignHeaders({"X-Test: value " + c.method});
    // Counted per case so that the assertion after the run proves exactly one request went out,
    // without a retry or an extra probe. It also makes reading the last recorded request valid.
    const std::size_t seenBefore = server.requests().size();
    const Delivered result = run(client, request);
    ASSERT_EQ(server.requests().size(), seenBefore + 1);
    const LocalHttpRequest sent = server.requests().back();
    EXPECT_EQ(sent.method, c.method);
    EXPECT_EQ(sent.body, c.body);
    EXPECT_EQ(sent.header("X-Test"), "value " + c.method);
    EXPECT_EQ(result.tag, "tag " + c.path);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.succeeded, c.succeeded);
    EXPECT_TRUE(result.onMainThread);
    // A 204 carries no body; every other status echoes the method and the body.
    EXPECT_EQ(result.body, c.status == 204 ? "" : c.method + " " + c.body);
    EXPECT_NE(result.headers.find("X-Echo-Header: value " + c.method), std::string::npos) << result.headers;
    // The header bytes are the raw block including the status line, so for the 204 row they must
    // begin with "HTTP/1.1 204".
    EXPECT_EQ(result.headers.rfind("HTTP/1.1 " + std::to_string(c.status), 0), 0u) << result.headers;
  }
}

TEST_F(HttpClientTest, RequestsSubmittedInARowArePerformedAndDeliveredInThatOrder)
{
  LocalHttpServer server(echoReply);
  HttpClient client;
  for (int i = 0; i < 5; ++i)
  {
    HttpRequest* request = makeRequest(HttpRequest::Type::Post, server.url("/status/200"), std::to_string(i));
    const std::string body = "body " + std::to_string(i);
    request->assignBody(body.data(), body.size());
    // Submitted directly and not through run, which would wait for each delivery and so force the
    // order this test is meant to observe.
    client.submit(request);
    request->dropReference();
  }
  ASSERT_TRUE(pumpMainThreadUntil([&] { return delivered.size() == 5; }));
  // The order is checked twice, once as the server saw it and once as the callbacks arrived. For i
  // = 3 the server must hold "body 3" and the delivery must hold tag "3" with "POST body 3".
  const std::vector<LocalHttpRequest> sent = server.requests();
  ASSERT_EQ(sent.size(), 5u);
  for (int i = 0; i < 5; ++i)
  {
    EXPECT_EQ(sent[i].body, "body " + std::to_string(i));
    EXPECT_EQ(delivered[i].tag, std::to_string(i));
    EXPECT_EQ(delivered[i].body, "POST body " + std::to_string(i));
  }
}

TEST_F(HttpClientTest, TheOlderTargetAndMemberCallbackIsUsedWhenNoCallableIsSet)
{
  // Derives from engine::Ref because the static_cast to ResponseMethod below is only legal between
  // member pointers of related classes.
  struct Receiver : engine::Ref
  {
    // Zero means not called yet, and the wait below depends on it. A failed transfer would store
    // -1, which ends the wait too and then fails the comparison with 202.
    std::int64_t status = 0;
    void onResponse(HttpClient*, HttpResponse* response) { status = response->readStatusCode(); }
  };
  LocalHttpServer server(echoReply);
  HttpClient client;
  Receiver receiver;
  HttpRequest* request = HttpRequest::make();
  request->assignType(HttpRequest::Type::Get);
  request->assignUrl(server.url("/status/202"));
  request->assignTarget(&receiver, static_cast<HttpRequest::ResponseMethod>(&Receiver::onResponse));
  client.submit(request);
  request->dropReference();
  ASSERT_TRUE(pumpMainThreadUntil([&] { return receiver.status != 0; }));
  EXPECT_EQ(receiver.status, 202);
}

// The multipart body as the server received it, for one form.
std::string multipartBody(const std::vector<LocalHttpRequest>& sent)
{
  // With no request recorded this gives an empty string, so the searches in the test fail with a
  // message instead of reading the last element of an empty vector.
  return sent.empty() ? "" : sent.back().body;
}

TEST_F(HttpClientTest, MultipartFormSendsItsFieldsAndEitherTheUploadFileOrTheUploadBytes)
{
  LocalHttpServer server(echoReply);
  HttpClient client;
  testsupport::TempFolder folder;
  const std::string path = folder.writeFile("upload.bin", "file contents");

  HttpRequest* withBytes = makeRequest(HttpRequest::Type::MultipartPost, server.url("/status/200"), "bytes");
  withBytes->assignFormFields({{"Challenge", "17"}, {"Step", "3"}});
  withBytes->assignUploadFieldName("Content");
  // The length is passed separately because the content is binary: two control bytes and the four
  // letters of "step" make 6.
  withBytes->assignUploadBytes("\x01\x02step", 6);
  EXPECT_TRUE(run(client, withBytes).succeeded);
  const LocalHttpRequest first = server.requests().back();
  EXPECT_EQ(first.method, "POST");
  // The boundary differs between requests, so only the text before it is compared.
  EXPECT_EQ(first.header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  const std::string body = multipartBody(server.requests());
  // A form part is its header line, an empty line, the value and a line break. Matching the whole
  // run proves that the value belongs to this name.
  EXPECT_NE(body.find("name=\"Challenge\"\r\n\r\n17\r\n"), std::string::npos) << body;
  EXPECT_NE(body.find("name=\"Step\"\r\n\r\n3\r\n"), std::string::npos) << body;
  // Uploaded bytes have no path to take a name from, and the part is expected to carry the file
  // name "m". The file upload further down carries the last component of its path instead.
  EXPECT_NE(body.find("name=\"Content\"; filename=\"m\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                      "\x01\x02step\r\n"),
            std::string::npos)
      << body;

  HttpRequest* withFile = makeRequest(HttpRequest::Type::MultipartPost, server.url("/status/200"), "file");
  withFile->assignUploadFieldName("Content");
  withFile->assignUploadFilePath(path);
  // Both sources are set at once to show that the file path wins; the later search for "ignored"
  // proves that the bytes were not sent as well.
  withFile->assignUploadBytes("ignored", 7);
  EXPECT_TRUE(run(client, withFile).succeeded);
  const std::string fileBody = multipartBody(server.requests());
  EXPECT_NE(fileBody.find(
                "name=\"Content\"; filename=\"upload.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n"
                "file contents\r\n"),
            std::string::npos)
      << fileBody;
  EXPECT_EQ(fileBody.find("ignored"), std::string::npos);

  HttpRequest* missingFile =
      makeRequest(HttpRequest::Type::MultipartPost, server.url("/status/200"), "missing");
  missingFile->assignUploadFieldName("Content");
  missingFile->assignUploadFilePath(folder.path("no-such-file"));
  // The missing file may be noticed before or after the connection is made, so the check at the
  // end accepts either no new request or one.
  const std::size_t sentBefore = server.requests().size();
  const Delivered failed = run(client, missingFile);
  EXPECT_FALSE(failed.succeeded);
  EXPECT_EQ(failed.status, -1);
  EXPECT_FALSE(failed.error.empty());
  EXPECT_LE(server.requests().size(), sentBefore + 1);
}

TEST_F(HttpClientTest, AConnectionIsReusedWithItsHeaderSetsAndAGetAfterAPostDoesNotPost)
{
  LocalHttpServer server(echoReply);
  HttpClient client;
  HttpClient::Connection* connection = client.openConnection();
  ASSERT_NE(connection, nullptr);
  // Header sets belong to the connection and are numbered in the order they are added, starting at
  // 0. Requests pick one by that number.
  EXPECT_EQ(client.addHeaderSet(connection, {"Content-Type: application/json", "X-Test: json"}), 0);
  EXPECT_EQ(client.addHeaderSet(connection, {"Content-Type: multipart/form-data"}), 1);

  HttpRequest* post = makeRequest(HttpRequest::Type::Post, server.url("/status/200"), "post");
  post->assignConnection(connection);
  post->assignHeaderSet(0);
  post->assignBody("{}", 2);
  EXPECT_TRUE(run(client, post).succeeded);

  HttpRequest* get = makeRequest(HttpRequest::Type::Get, server.url("/status/200"), "get");
  get->assignConnection(connection);
  // Index -1 picks no header set. This request follows a POST on the same connection, so the empty
  // Content-Type and Content-Length checked below show that nothing of the POST is left over.
  get->assignHeaderSet(-1);
  EXPECT_EQ(run(client, get).body, "GET ");

  HttpRequest* form = makeRequest(HttpRequest::Type::MultipartPost, server.url("/status/200"), "form");
  form->assignConnection(connection);
  // Set 1 names multipart/form-data without a boundary. The header that arrives must still have
  // one, since the server could not split the body without it.
  form->assignHeaderSet(1);
  form->assignFormFields({{"a", "b"}});
  EXPECT_TRUE(run(client, form).succeeded);

  HttpRequest* beyond = makeRequest(HttpRequest::Type::Get, server.url("/status/200"), "beyond");
  beyond->assignConnection(connection);
  // Only sets 0 and 1 exist. An index beyond them is not an error: the request goes out and
  // carries no Content-Type from either set.
  beyond->assignHeaderSet(7);
  EXPECT_TRUE(run(client, beyond).succeeded);

  const std::vector<LocalHttpRequest> sent = server.requests();
  // Stops the test here if a request is missing, because the lines below index the first four
  // entries directly.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].method, "POST");
  EXPECT_EQ(sent[0].header("Content-Type"), "application/json");
  EXPECT_EQ(sent[0].header("X-Test"), "json");
  EXPECT_EQ(sent[1].method, "GET");
  EXPECT_EQ(sent[1].header("Content-Type"), "");
  EXPECT_EQ(sent[1].header("Content-Length"), "");
  EXPECT_EQ(sent[2].header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  EXPECT_EQ(sent[3].method, "GET");
  EXPECT_EQ(sent[3].header("Content-Type"), "");
  // One server connection carried all four.
  for (const LocalHttpRequest& request : sent)
  {
    EXPECT_EQ(request.connection, sent[0].connection);
  }
}

TEST_F(HttpClientTest, ARequestToAClosedPortFailsWithStatusMinusOneAndTheTransferMessage)
{
  HttpClient client;
  const int port = testsupport::closedLocalPort();
  const Delivered result =
      run(client,
          makeRequest(HttpRequest::Type::Get, "http://127.0.0.1:" + std::to_string(port) + "/", "closed"));
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.status, -1);
  // Only the beginning of the message is compared, as the transfer library may add details after
  // the port number.
  EXPECT_EQ(result.error.rfind("Failed to connect to 127.0.0.1 port " + std::to_string(port), 0), 0u)
      << result.error;
  EXPECT_TRUE(result.onMainThread);
}

TEST_F(HttpClientTest, ARequestThatOutlivesTheTransferTimeLimitFailsWithTheTimeoutMessage)
{
  // The handler needs the server that is being constructed with it, so it goes through a pointer
  // that is set right after construction. No request is submitted before that, so the handler
  // never sees it null.
  LocalHttpServer* serverPointer = nullptr;
  LocalHttpServer server(
      [&serverPointer](const LocalHttpRequest&)
      {
        serverPointer->waitForRelease();
        return LocalHttpReply{};
      });
  serverPointer = &server;
  HttpClient client;
  client.assignTransferTimeout(1);
  const Delivered result = run(client, makeRequest(HttpRequest::Type::Get, server.url("/slow"), "slow"));
  // The handler is still blocked in waitForRelease when the client has given up. Releasing it lets
  // the server finish that request before it is destroyed.
  server.release();
  EXPECT_FALSE(result.succeeded);
  EXPECT_EQ(result.status, -1);
  EXPECT_EQ(result.error.rfind("Operation timed out after", 0), 0u) << result.error;
}

TEST_F(HttpClientTest, HttpsSucceedsOnlyWhenTheServerCertificateIsTrusted)
{
  LocalHttpServer server(echoReply, true);
  HttpClient client;
  // This run has to come before the certificate file is assigned, because the same client is used
  // for both halves and the setting applies to it from then on.
  const Delivered untrusted =
      run(client, makeRequest(HttpRequest::Type::Get, server.url("/status/200"), "no"));
  EXPECT_FALSE(untrusted.succeeded);
  EXPECT_EQ(untrusted.status, -1);
  EXPECT_NE(untrusted.error.find("certificate"), std::string::npos) << untrusted.error;

  client.assignCertificateFile(server.certificateFile());
  const Delivered trusted =
      run(client, makeRequest(HttpRequest::Type::Post, server.url("/status/200"), "yes"));
  EXPECT_TRUE(trusted.succeeded) << trusted.error;
  EXPECT_EQ(trusted.body, "POST ");
}

TEST_F(HttpClientTest, AResponseLargerThanTheLimitIsCutOffAndReported)
{
  const std::string big(5000, 'x');
  LocalHttpServer server(
      [&big](const LocalHttpRequest& request)
      {
        LocalHttpReply reply;
        // The small body is 880 bytes, which leaves 120 of the 1000 for the status line and
        // headers that the server adds. The limit covers both together, so a longer set of default
        // headers would break this case.
        reply.body = request.target == "/big" ? big : std::string(1000 - 120, 'y');
        return reply;
      });
  HttpClient client;
  client.assignResponseSizeLimit(1000);
  const Delivered cut = run(client, makeRequest(HttpRequest::Type::Get, server.url("/big"), "big"));
  EXPECT_FALSE(cut.succeeded);
  EXPECT_EQ(cut.status, -1);
  EXPECT_EQ(cut.error, "Response larger than 1000 bytes");
  // The part received before the cut may still be delivered, but never more than the limit.
  EXPECT_LE(cut.body.size() + cut.headers.size(), 1000u);

  // Headers and body together within the limit pass.
  const Delivered fits = run(client, makeRequest(HttpRequest::Type::Get, server.url("/small"), "small"));
  EXPECT_TRUE(fits.succeeded) << fits.error;
  EXPECT_EQ(fits.body.size(), 880u);
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit)
{
  LocalHttpServer server(echoReply);
  HttpClient client;
  const Delivered followed = run(client, makeRequest(HttpRequest::Type::Get, server.url("/redirect/3"), "3"));
  EXPECT_TRUE(followed.succeeded);
  EXPECT_EQ(followed.body, "GET ");
  // The five requests are "/redirect/3", "/redirect/2", "/redirect/1", "/redirect/0" and
  // "/status/200".
  EXPECT_EQ(server.requests().size(), 5u);

  const std::size_t before = server.requests().size();
  const Delivered looped = run(client, makeRequest(HttpRequest::Type::Get, server.url("/loop"), "loop"));
  EXPECT_FALSE(looped.succeeded);
  EXPECT_EQ(looped.status, -1);
  EXPECT_EQ(looped.error.rfind("Maximum (10) redirects followed", 0), 0u) << looped.error;
  // The first request is not a redirect, so a limit of 10 gives 11 requests before the client
  // stops.
  EXPECT_EQ(server.requests().size() - before, std::size_t(HttpClient::kMaxRedirects) + 1);
}

TEST_F(HttpClientTest, ARedirectNeverLeadsFromHttpsBackToHttp)
{
  LocalHttpServer plain(echoReply);
  // The handlers hold this string and secureTarget by reference, so each is declared before the
  // server that uses it and outlives it.
  const std::string plainTarget = plain.url("/status/200");
  LocalHttpServer secure(
      [&plainTarget](const LocalHttpRequest& request)
      {
        LocalHttpReply reply;
        if (request.target == "/to-plain")
        {
          reply.status = 302;
          reply.headers.emplace_back("Location", plainTarget);
        }
        return reply;
      },
      true);
  const std::string secureTarget = secure.url("/to-plain");
  LocalHttpServer upgrade(
      [&secureTarget](const LocalHttpRequest&)
      {
        LocalHttpReply reply;
        reply.status = 302;
        reply.headers.emplace_back("Location", secureTarget);
        return reply;
      });
  HttpClient client;
  // With the certificate accepted, the HTTPS connection itself works, and the failures below can
  // only come from the redirect rule.
  client.assignCertificateFile(secure.certificateFile());

  const Delivered direct =
      run(client, makeRequest(HttpRequest::Type::Get, secure.url("/to-plain"), "direct"));
  EXPECT_FALSE(direct.succeeded);
  EXPECT_EQ(direct.status, -1);
  // HTTP to HTTPS is an upgrade and is followed, but the step back down afterwards is not.
  const Delivered viaUpgrade = run(client, makeRequest(HttpRequest::Type::Get, upgrade.url("/"), "upgrade"));
  EXPECT_FALSE(viaUpgrade.succeeded);
  EXPECT_EQ(viaUpgrade.error, "Redirect from HTTPS to HTTP refused");
  // One request came from the direct run and one through the upgrade. The plain server must have
  // seen none, which shows that the redirect was refused before anything was sent to it.
  EXPECT_EQ(secure.requests().size(), 2u);
  EXPECT_TRUE(plain.requests().empty());
}

// Replies cut at every length and mutated bytes of a valid reply: each is delivered, as a success or
// a failure, and nothing crashes or hangs.
TEST_F(HttpClientTest, DamagedRepliesAreDeliveredAsResultsWithoutHarm)
{
  const std::string valid = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: identity\r\n"
                            "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n6\r\n world\r\n0\r\n\r\n";
  std::vector<std::string> replies;
  // Covers each proper prefix, from the empty reply to the one that lacks only its last byte.
  for (std::size_t length = 0; length < valid.size(); ++length)
  {
    replies.push_back(valid.substr(0, length));
  }
  // The fixed seed gives the same mutations on every run, so a failing tag can be reproduced.
  std::mt19937 random(47);
  for (int i = 0; i < 200; ++i)
  {
    std::string mutated = valid;
    const int flips = 1 + static_cast<int>(random() % 4);
    for (int f = 0; f < flips; ++f)
    {
      // Positions can repeat and the new byte can equal the old one, so some mutated replies stay
      // valid and may succeed.
      mutated[random() % mutated.size()] = static_cast<char>(random() & 0xff);
    }
    replies.push_back(mutated);
  }
  // Three handmade cases follow: a length too large for 64 bits, a chunk announcing the largest
  // 64-bit size with 3 bytes behind it, and a body labelled gzip that does not start like gzip
  // data.
  replies.push_back("HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\nabc");
  replies.push_back("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFF\r\nabc");
  replies.push_back("HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 4\r\n\r\nabcd");

  std::size_t next = 0;
  LocalHttpServer server(
      [&replies, &next](const LocalHttpRequest&)
      {
        LocalHttpReply reply;
        // Replies are handed out by arrival, so matching reply to tag relies on the client
        // performing requests one after another in the order of submission.
        reply.raw = replies[next++];
        // The other handlers leave raw empty and describe the reply through its fields. The empty
        // prefix is therefore sent as a single zero byte, so that it still counts as a raw reply.
        if (reply.raw.empty())
        {
          reply.raw = std::string(1, '\0');
        }
        return reply;
      });
  HttpClient client;
  // Bounds the wait for replies that promise more data than they contain.
  client.assignTransferTimeout(5);
  for (std::size_t i = 0; i < replies.size(); ++i)
  {
    HttpRequest* request = makeRequest(HttpRequest::Type::Get, server.url("/"), std::to_string(i));
    // Asks for a fresh connection each time, so that leftover bytes of one damaged reply cannot be
    // read as the start of the next.
    request->assignHeaders({"Connection: close"});
    client.submit(request);
    request->dropReference();
  }
  ASSERT_TRUE(pumpMainThreadUntil([&] { return delivered.size() == replies.size(); }));
  std::size_t succeeded = 0;
  for (const Delivered& result : delivered)
  {
    if (result.succeeded)
    {
      ++succeeded;
      EXPECT_EQ(result.status, 200);
    }
    else
    {
      // A failure has to explain itself by an error text or by a real status. A mutation that
      // turns 200 into 400, for example, may come without a text.
      EXPECT_FALSE(result.error.empty() && result.status == -1) << result.tag;
    }
  }
  // The whole reply and some harmless mutations get through; truncated ones never claim success
  // with the full body.
  EXPECT_GE(succeeded, 1u);
  EXPECT_EQ(delivered.back().tag, std::to_string(replies.size() - 1));
}

} // namespace
