#include "game/net/PasswordStore.h"

#include "game/core/log/Logger.h"
#include "platform/keychain/Keychain.h"

#include <optional>

namespace z2d::utils
{

bool storeKeychainPassword(const std::string& service, const std::string& account,
                           const std::string& password)
{
  return platform::keychain::storePassword(service, account, password);
}

bool readKeychainPassword(const std::string& service, const std::string& account, std::string& password)
{
  std::optional<std::string> stored = platform::keychain::readPassword(service, account);
  if (!stored.has_value())
  {
    password.clear();
    return false;
  }
  password = std::move(*stored);
  return true;
}

void PasswordStore::savePassword(const std::string& userName, const std::string& password)
{
  if (!storeKeychainPassword(SERVICE, userName, password))
  {
    logger_log(LOG_LEVEL_WARNING, "PasswordStore: the keychain is not available; the password was not kept.");
  }
}

std::string PasswordStore::loadPassword(const std::string& userName) const
{
  std::string password;
  readKeychainPassword(SERVICE, userName, password);
  return password;
}

} // namespace z2d::utils
