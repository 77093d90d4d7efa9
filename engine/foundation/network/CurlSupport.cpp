/*
 * Configures libcurl transfers so that one which has used https does not go on over plain http.
 * applySafeTransferOptions fills the guard and registers curlCheckRequestScheme, which reads and
 * updates it before each request. libcurl keeps only the guard's address, so the guard must stay
 * in place until the handle's last transfer ends.
 */
#include "engine/foundation/network/CurlSupport.h"

#include "engine/foundation/network/HttpClient.h"

#include <strings.h>

#include <mutex>

namespace engine::network
{

namespace
{

bool curlStartsWithHttps(const char* url)
{
  return strncasecmp(url, "https://", 8) == 0;
}

// Runs before every request of a transfer, redirects included, once its connection stands.
int curlCheckRequestScheme(void* user, char*, char*, int, int)
{
  auto* guard = static_cast<RedirectGuard*>(user);
  if (guard == nullptr || guard->handle == nullptr)
  {
    return CURL_PREREQFUNC_OK;
  }
  char* url = nullptr;
  if (curl_easy_getinfo(guard->handle, CURLINFO_EFFECTIVE_URL, &url) != CURLE_OK || url == nullptr)
  {
    // Without a readable URL, a transfer that has already used https is stopped and another goes
    // on.
    guard->refused = guard->sawHttps;
  }
  else if (curlStartsWithHttps(url))
  {
    guard->sawHttps = true;
  }
  else if (guard->sawHttps)
  {
    // A chain of http, https, http is stopped at its third request.
    guard->refused = true;
  }
  return guard->refused ? CURL_PREREQFUNC_ABORT : CURL_PREREQFUNC_OK;
}

} // namespace

void prepareCurl()
{
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool applySafeTransferOptions(CURL* handle, const std::string& url, const std::string& certificateFile,
                              RedirectGuard& guard)
{
  // Clears what an earlier transfer left in a reused guard.
  guard = RedirectGuard{};
  guard.handle = handle;
  guard.sawHttps = curlStartsWithHttps(url.c_str());
  const char* caFile = certificateFile.empty() ? nullptr : certificateFile.c_str();
  // The chain stops at the first option that fails, so after false the handle is only partly
  // configured. A transfer starting with http may be redirected to either scheme, which leaves a
  // later downgrade to the callback.
  return curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
         (caFile == nullptr || curl_easy_setopt(handle, CURLOPT_CAINFO, caFile) == CURLE_OK) &&
         curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, guard.sawHttps ? "https" : "http,https") ==
             CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_MAXREDIRS, HttpClient::kMaxRedirects) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PREREQFUNCTION, curlCheckRequestScheme) == CURLE_OK &&
         curl_easy_setopt(handle, CURLOPT_PREREQDATA, &guard) == CURLE_OK;
}

} // namespace engine::network
