// What every transfer of the HTTP client and the downloader sets on its libcurl handle: verified
// TLS, HTTP and HTTPS only, a bounded number of redirects that never lead from HTTPS back to HTTP.
#pragma once

#include <curl/curl.h>

#include <string>

namespace engine::network
{

inline constexpr const char* kDowngradeRefusedText = "Redirect from HTTPS to HTTP refused";

// Watches the requests of one transfer (the first and every redirect) for a step down from HTTPS.
struct RedirectGuard
{
  CURL* handle = nullptr;
  bool sawHttps = false;
  bool refused = false;
};

// Initialises libcurl once per process.
void prepareCurl();

// Peer and host verification on (a certificate file, when given, replaces the system's
// authorities), no signals, HTTP and HTTPS only, at most HttpClient::kMaxRedirects redirects, and
// the downgrade guard. The guard must outlive the transfer. False when an option is refused.
bool applySafeTransferOptions(CURL* handle, const std::string& url, const std::string& certificateFile,
                              RedirectGuard& guard);

} // namespace engine::network
