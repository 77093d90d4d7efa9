#include "platform/keychain/Keychain.h"

#include <libsecret/secret.h>

#include <cstdio>

namespace platform::keychain
{

namespace
{

// Items are matched on both attributes exactly, so one service's accounts never see another's.
const SecretSchema* passwordSchema()
{
  static const SecretSchema schema = {"org.tarvel.Password",
                                      SECRET_SCHEMA_NONE,
                                      {
                                          {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
                                          {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
                                      },
                                      0,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr,
                                      nullptr};
  return &schema;
}

// The platform layer sits below the game's logger, so it reports on the standard error stream. The
// message of the secret service's error names the failure, never the item's secret.
void reportFailure(const char* what, GError* error)
{
  std::fprintf(stderr, "Keychain: %s: %s\n", what,
               error != nullptr && error->message != nullptr ? error->message : "unknown error");
  if (error != nullptr)
  {
    g_error_free(error);
  }
}

} // namespace

bool storePassword(const std::string& service, const std::string& account, const std::string& password)
{
  GError* error = nullptr;
  const std::string label = service + " password";
  const gboolean stored = secret_password_store_sync(
      passwordSchema(), SECRET_COLLECTION_DEFAULT, label.c_str(), password.c_str(), nullptr, &error,
      "service", service.c_str(), "account", account.c_str(), nullptr);
  if (!stored || error != nullptr)
  {
    reportFailure("the password was not stored (no secret service?)", error);
    return false;
  }
  return true;
}

std::optional<std::string> readPassword(const std::string& service, const std::string& account)
{
  GError* error = nullptr;
  gchar* password = secret_password_lookup_sync(passwordSchema(), nullptr, &error, "service", service.c_str(),
                                                "account", account.c_str(), nullptr);
  if (error != nullptr)
  {
    reportFailure("the password could not be read (no secret service?)", error);
    if (password != nullptr)
    {
      secret_password_free(password);
    }
    return std::nullopt;
  }
  if (password == nullptr)
  {
    return std::nullopt;
  }
  std::string result(password);
  // Wipes the secret's copy in the library's secure memory before it is released.
  secret_password_free(password);
  return result;
}

} // namespace platform::keychain
