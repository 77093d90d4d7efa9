// One HTTP exchange of the multiplayer client: only status 200 carries a body, one callback is
// called, a delivered request cannot be sent again, and the bytes of a memory part are the
// request's own.

#include "game/net/Request.h"
#include "tests/game/net/NetRig.h"

#include <gmock/gmock.h>

namespace
{

using nettest::NetRig;
using testsupport::LocalHttpReply;
using testsupport::LocalHttpRequest;

// Builds single requests directly on the shared HTTP client, beside the rig's own client, and aims
// them at the rig's fake server. A test fills in the address, the method and a callback, sends,
// then pumps the main thread until the request is idle before it looks at what the callback or the
// server saw.
class RequestTest : public NetRig
{
protected:
  std::shared_ptr<net::Request> make()
  {
    engine::network::HttpClient& http = *engine::network::HttpClient::shared();
    // Opened on the first call only, so the requests of one test, such as the five of the status
    // loop, share one connection and its two header sets.
    if (connection == nullptr)
    {
      connection = http.openConnection();
      jsonSet = http.addHeaderSet(connection, {"Content-Type: application/json"});
      multipartSet = http.addHeaderSet(connection, {"Content-Type: multipart/form-data"});
    }
    return std::make_shared<net::Request>(http, connection, jsonSet, multipartSet);
  }
  static bool deliveredTo(const std::shared_ptr<net::Request>& request)
  {
    return enginetest::pumpMainThreadUntil([&] { return request->isIdle(); });
  }

  engine::network::HttpConnection* connection = nullptr;
  int32_t jsonSet = -1;
  int32_t multipartSet = -1;
};

TEST_F(RequestTest, OnlyStatus200CarriesABody)
{
  for (const int status : {200, 201, 204, 404, 500})
  {
    server.setOverride([&](const LocalHttpRequest&) -> std::optional<LocalHttpReply>
                       { return nettest::reply(status, status == 204 ? "" : "body"); });
    const std::shared_ptr<net::Request> request = make();
    long seenStatus = 0;
    // Starts as text no reply holds: for a status other than 200 the expected body is empty, so an
    // empty start would hide a callback that was never called.
    std::string seenBody = "unset";
    std::string seenTag;
    request->setUrl(server.root() + "x");
    request->setGet();
    request->setTaggedBodyCallback("tag-1",
                                   [&](long replyStatus, const std::string& tag, const std::string& body)
                                   {
                                     seenStatus = replyStatus;
                                     seenTag = tag;
                                     seenBody = body;
                                   });
    request->send();
    // The callback writes to locals of this round by reference, so the reply has to be in before
    // the round ends.
    ASSERT_TRUE(deliveredTo(request));
    EXPECT_EQ(seenStatus, status);
    EXPECT_EQ(seenTag, "tag-1");
    EXPECT_EQ(seenBody, status == 200 ? "body" : "") << status;
  }
}

TEST_F(RequestTest, TheBodyCallbackWinsAndADeliveredRequestIsNotSentAgain)
{
  const std::shared_ptr<net::Request> request = make();
  int bodyCalls = 0;
  int taggedCalls = 0;
  request->setUrl(server.root() + "GameSession/logout");
  request->setPostJson("{}");
  // Both kinds of callback are set, the tagged one first; the counts below show that only the
  // plain one runs.
  request->setTaggedBodyCallback("t", [&](long, const std::string&, const std::string&) { ++taggedCalls; });
  request->setBodyCallback([&](long, const std::string&) { ++bodyCalls; });
  request->send();
  ASSERT_TRUE(deliveredTo(request));
  request->send();
  ASSERT_TRUE(enginetest::pumpMainThreadUntil([] { return true; }));
  EXPECT_EQ(bodyCalls, 1);
  EXPECT_EQ(taggedCalls, 0);
  // The rig's client sends nothing in this test, so a second entry could only come from the
  // repeated send.
  EXPECT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Content-Type"), "application/json");
}

TEST_F(RequestTest, TheCallersBufferMayBeReusedAtOnceAfterAMemoryPart)
{
  const std::shared_ptr<net::Request> request = make();
  std::string buffer = "first bytes";
  request->setUrl(server.root() + "x");
  request->setMultipartData("Content", buffer.data(), buffer.size(), {{"A", "1"}});
  // Both texts are 11 bytes long, so the string is overwritten in place: a request that had kept
  // only the pointer would send these bytes instead.
  buffer.assign("overwritten");
  bool replied = false;
  request->setBodyCallback([&](long, const std::string&) { replied = true; });
  request->send();
  ASSERT_TRUE(deliveredTo(request));
  EXPECT_TRUE(replied);
  const auto form = testsupport::parseMultipart(server.requests()[0].body);
  ASSERT_TRUE(form.has_value());
  // The extra field A comes first as a part of its own, then the memory part.
  ASSERT_EQ(form->size(), 2u);
  EXPECT_EQ(form->at(0).name, "A");
  EXPECT_EQ(form->at(1).value, "first bytes");
  EXPECT_EQ(form->at(1).fileName, "m");
}

} // namespace
