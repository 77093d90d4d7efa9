// One HTTP request and the response the client made for it. Both are reference-counted: the caller
// keeps its request, and the client hands the response to the request's callback on the main thread.
#pragma once

#include "engine/runtime/memory/Ref.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace engine::network
{

class HttpClient;
class HttpResponse;
struct HttpConnection;

class HttpRequest : public Ref
{
public:
  enum class Type : std::int32_t
  {
    Get = 0,
    Post = 1,
    Put = 2,
    Delete = 3,
    MultipartPost = 4,
    // A new request, before its type is chosen.
    Unknown = 5,
  };

  using ResponseCallback = std::function<void(HttpClient*, HttpResponse*)>;
  // The older callback form: a member of a reference-counted target.
  using ResponseMethod = void (Ref::*)(HttpClient*, HttpResponse*);

  // A new request (type Unknown, no callback, no connection, header set -1); the caller owns the
  // one reference.
  static HttpRequest* make();

  void assignType(Type value) { type = value; }
  Type readType() const { return type; }
  void assignUrl(const std::string& value) { url = value; }
  const std::string& readUrl() const { return url; }
  // The POST or PUT body.
  void assignBody(const char* bytes, std::size_t length) { body.assign(bytes, bytes + length); }
  const std::vector<char>& readBody() const { return body; }
  void assignTag(const std::string& value) { tag = value; }
  const std::string& readTag() const { return tag; }
  void assignCallback(ResponseCallback value) { callback = std::move(value); }
  const ResponseCallback& readCallback() const { return callback; }
  // Used when no callable is set. The target is not retained: it must outlive the delivery.
  void assignTarget(Ref* value, ResponseMethod method)
  {
    target = value;
    targetMethod = method;
  }
  Ref* readTarget() const { return target; }
  ResponseMethod readTargetMethod() const { return targetMethod; }
  void assignUserData(void* value) { userData = value; }
  void* readUserData() const { return userData; }
  // Header lines ("Name: value") for a transfer on a fresh handle.
  void assignHeaders(std::vector<std::string> value) { headers = std::move(value); }
  const std::vector<std::string>& readHeaders() const { return headers; }

  // Multipart form: a file to send as the upload part (wins over the upload bytes), or bytes, sent
  // under the file name "m"; the upload part's field name; and the plain text fields.
  void assignUploadFilePath(const std::string& value) { uploadFilePath = value; }
  const std::string& readUploadFilePath() const { return uploadFilePath; }
  // The bytes are copied: the transfer runs on another thread after this call returns.
  void assignUploadBytes(const void* bytes, std::int64_t length);
  const std::vector<char>& readUploadBytes() const { return uploadBytes; }
  void assignUploadFieldName(const std::string& value) { uploadFieldName = value; }
  const std::string& readUploadFieldName() const { return uploadFieldName; }
  void assignFormFields(std::map<std::string, std::string> value) { formFields = std::move(value); }
  const std::map<std::string, std::string>& readFormFields() const { return formFields; }

  // A reusable connection of the client (null for a fresh handle) and the index of one of its
  // header sets (-1 for none).
  void assignConnection(HttpConnection* value) { connection = value; }
  HttpConnection* readConnection() const { return connection; }
  void assignHeaderSet(std::int32_t value) { headerSet = value; }
  std::int32_t readHeaderSet() const { return headerSet; }

  // Time limits of this transfer in seconds, in place of the client's; 0 keeps the client's.
  void assignTimeouts(std::int32_t connectSeconds, std::int32_t transferSeconds)
  {
    connectTimeout = connectSeconds;
    transferTimeout = transferSeconds;
  }
  std::int32_t readConnectTimeout() const { return connectTimeout; }
  std::int32_t readTransferTimeout() const { return transferTimeout; }

private:
  HttpRequest() = default;

  Type type = Type::Unknown;
  std::string url;
  std::vector<char> body;
  std::string tag;
  Ref* target = nullptr;
  ResponseMethod targetMethod = nullptr;
  ResponseCallback callback;
  void* userData = nullptr;
  std::vector<std::string> headers;
  std::string uploadFilePath;
  std::vector<char> uploadBytes;
  std::string uploadFieldName;
  std::map<std::string, std::string> formFields;
  HttpConnection* connection = nullptr;
  std::int32_t headerSet = -1;
  std::int32_t connectTimeout = 0;
  std::int32_t transferTimeout = 0;
};

class HttpResponse : public Ref
{
public:
  // Takes over one reference to the request, which it gives back when it goes.
  explicit HttpResponse(HttpRequest* request) : request(request) {}
  ~HttpResponse() override;

  HttpRequest* readRequest() const { return request; }
  // True only for a completed transfer with a status of 200-299.
  bool readSucceeded() const { return succeeded; }
  // The body as received, content encodings decoded.
  const std::vector<char>& readBody() const { return body; }
  // Every received header line, raw, in arrival order.
  const std::vector<char>& readHeaderBytes() const { return headerBytes; }
  // The HTTP status; -1 when the transfer did not complete.
  std::int64_t readStatusCode() const { return statusCode; }
  const std::string& readErrorText() const { return errorText; }

private:
  friend class HttpClient;

  HttpRequest* request;
  bool succeeded = false;
  std::vector<char> body;
  std::vector<char> headerBytes;
  std::int64_t statusCode = -1;
  std::string errorText;
};

} // namespace engine::network
