/*
 * Creates requests, copies their upload bytes, and returns the request reference that a response
 * holds.
 */
#include "engine/foundation/network/HttpRequest.h"

namespace engine::network
{

HttpRequest* HttpRequest::make()
{
  return new HttpRequest();
}

void HttpRequest::assignUploadBytes(const void* bytes, std::int64_t length)
{
  const char* first = static_cast<const char*>(bytes);
  // Null or a length of zero or less drops earlier bytes.
  if (first == nullptr || length <= 0)
  {
    uploadBytes.clear();
    return;
  }
  uploadBytes.assign(first, first + length);
}

HttpResponse::~HttpResponse()
{
  if (request != nullptr)
  {
    request->dropReference();
  }
}

} // namespace engine::network
