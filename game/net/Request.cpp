/*
 * Carries one HTTP exchange from preparation to reply, then waits to be reused. reset() makes a
 * fresh engine record, the setters fill it, send() submits it, and onHttpResponse() passes the
 * outcome to one stored callback. The record is a counted reference, dropped on reply, abandon(),
 * reset() and destruction; while it is null the setters change nothing on the engine's side. An
 * idle request therefore needs reset() before it can be prepared and sent again.
 */
#include "game/net/Request.h"

#include "engine/foundation/network/HttpClient.h"
#include "engine/foundation/network/HttpRequest.h"

namespace net
{

using engine::network::HttpRequest;

Request::Request(engine::network::HttpClient& http, engine::network::HttpConnection* connection,
                 int32_t jsonHeaderSet, int32_t multipartHeaderSet)
    : http_(http), connection_(connection), jsonHeaderSet_(jsonHeaderSet),
      multipartHeaderSet_(multipartHeaderSet)
{
  // A new request starts out ready to be prepared, not idle.
  reset();
}

Request::~Request()
{
  releaseRecord();
}

void Request::releaseRecord()
{
  if (record_ != nullptr)
  {
    // Drops only the reference held here; clearing the pointer keeps a second call from dropping
    // it twice.
    record_->dropReference();
    record_ = nullptr;
  }
}

void Request::reset()
{
  idle_ = false;
  releaseRecord();
  record_ = HttpRequest::make();
  record_->assignConnection(connection_);
  record_->assignHeaderSet(-1);
  bodyCallback_ = nullptr;
  taggedBodyCallback_ = nullptr;
  dataCallback_ = nullptr;
}

void Request::abandon()
{
  // An idle request has already let go of its record, through a reply or an earlier call.
  if (idle_)
  {
    return;
  }
  releaseRecord();
  bodyCallback_ = nullptr;
  taggedBodyCallback_ = nullptr;
  dataCallback_ = nullptr;
  idle_ = true;
}

void Request::setUrl(const std::string& url)
{
  if (record_ != nullptr)
  {
    record_->assignUrl(url);
  }
}

void Request::setTimeouts(int32_t connectSeconds, int32_t transferSeconds)
{
  if (record_ != nullptr)
  {
    record_->assignTimeouts(connectSeconds, transferSeconds);
  }
}

void Request::setGet()
{
  if (record_ != nullptr)
  {
    record_->assignType(HttpRequest::Type::Get);
    // Puts back the value reset() starts with, so a record first prepared as a post does not keep
    // the JSON or multipart header set.
    record_->assignHeaderSet(-1);
  }
}

void Request::setPostJson(const std::string& text)
{
  if (record_ != nullptr)
  {
    record_->assignType(HttpRequest::Type::Post);
    record_->assignBody(text.data(), text.size());
    record_->assignHeaderSet(jsonHeaderSet_);
  }
}

void Request::setMultipartFile(const std::string& partName, const std::string& filePath,
                               const std::map<std::string, std::string>& fields)
{
  if (record_ != nullptr)
  {
    record_->assignHeaderSet(multipartHeaderSet_);
    record_->assignFormFields(fields);
    record_->assignType(HttpRequest::Type::MultipartPost);
    record_->assignUploadFieldName(partName);
    record_->assignUploadFilePath(filePath);
  }
}

void Request::setMultipartData(const std::string& partName, const char* bytes, std::size_t size,
                               const std::map<std::string, std::string>& fields)
{
  if (record_ != nullptr)
  {
    record_->assignHeaderSet(multipartHeaderSet_);
    record_->assignFormFields(fields);
    record_->assignType(HttpRequest::Type::MultipartPost);
    record_->assignUploadFieldName(partName);
    // The one difference from setMultipartFile(): the upload comes from memory instead of a path.
    record_->assignUploadBytes(bytes, static_cast<std::int64_t>(size));
  }
}

void Request::setTaggedBodyCallback(const std::string& tag, TaggedBodyCallback callback)
{
  if (record_ != nullptr)
  {
    // The tag travels on the engine's record and is read back from the response. A record has one
    // tag, so the last tagged setter called decides it.
    record_->assignTag(tag);
  }
  taggedBodyCallback_ = std::move(callback);
}

void Request::setTaggedDataCallback(const std::string& tag, DataCallback callback)
{
  if (record_ != nullptr)
  {
    record_->assignTag(tag);
  }
  dataCallback_ = std::move(callback);
}

void Request::send()
{
  // No record means the exchange was answered or abandoned.
  if (record_ == nullptr || idle_)
  {
    return;
  }
  // The pool may be gone (the client with it) before the reply arrives on the main thread.
  std::weak_ptr<Request> self = weak_from_this();
  // The callback is stored in the record, which this request holds; a strong pointer in it would
  // close a cycle and keep the request alive for as long as the record kept the callback.
  record_->assignCallback(
      [self](engine::network::HttpClient*, engine::network::HttpResponse* response)
      {
        if (std::shared_ptr<Request> request = self.lock())
        {
          request->onHttpResponse(response);
        }
      });
  http_.submit(record_);
}

void Request::onHttpResponse(engine::network::HttpResponse* response)
{
  // Callbacks may reuse the pool (and so this request) while they run: take everything first.
  const long status = static_cast<long>(response->readStatusCode());
  const std::string tag = response->readRequest()->readTag();
  const std::vector<char>& bytes = response->readBody();
  BodyCallback body = std::move(bodyCallback_);
  TaggedBodyCallback tagged = std::move(taggedBodyCallback_);
  DataCallback data = std::move(dataCallback_);
  bodyCallback_ = nullptr;
  taggedBodyCallback_ = nullptr;
  dataCallback_ = nullptr;
  // Letting go of the record and turning idle come before the callback runs. A callback may call
  // reset() and prepare the next exchange on this same object, and doing this afterwards would
  // throw that exchange away.
  releaseRecord();
  idle_ = true;
  // Keeps this request alive through the callback even if the client drops its pool.
  std::shared_ptr<Request> keep = shared_from_this();
  // At most one callback runs: the plain body callback wins over the tagged one, and both win over
  // the data callback. With none set the reply is dropped.
  if (body || tagged)
  {
    // A 404 with an error page, for example, arrives as status 404 and an empty text.
    const std::string text = status == 200 ? std::string(bytes.begin(), bytes.end()) : std::string();
    if (body)
    {
      body(status, text);
    }
    else
    {
      tagged(status, tag, text);
    }
  }
  else if (data)
  {
    if (status == 200)
    {
      // The pointer leads into the response's body, not to a copy made for the callback, which
      // must copy whatever it wants to keep after it returns.
      data(status, tag, bytes.data(), bytes.size());
    }
    else
    {
      data(status, tag, nullptr, 0);
    }
  }
}

} // namespace net
