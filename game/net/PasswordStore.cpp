/*
 * Stores passwords through the platform keychain, with a map in memory for those it refuses.
 * savePassword() first drops the user's entry from that map and refills it only if the keychain
 * fails, so loadPassword() can look there first and ask the keychain second. A failed save also
 * raises a notice, which takeUnsavedNotice() hands out once.
 */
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
    // A failed read empties the caller's string, so an earlier value cannot pass for the stored
    // one.
    password.clear();
    return false;
  }
  password = std::move(*stored);
  return true;
}

namespace
{

void wipe(std::string& secret)
{
  // clear() alone need not overwrite the characters, and plain writes just before it could be
  // optimized away; volatile writes are kept.
  volatile char* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i)
  {
    bytes[i] = 0;
  }
  secret.clear();
}

} // namespace

PasswordStore::~PasswordStore()
{
  for (auto& [user, password] : unsaved_)
  {
    wipe(password);
  }
}

void PasswordStore::savePassword(const std::string& userName, const std::string& password)
{
  const auto kept = unsaved_.find(userName);
  if (kept != unsaved_.end())
  {
    // Must go even if the keychain then accepts the new password, or loadPassword() would keep
    // returning this older one.
    wipe(kept->second);
    unsaved_.erase(kept);
  }
  if (storeKeychainPassword(SERVICE, userName, password))
  {
    return;
  }
  logger_log(
      LOG_LEVEL_WARNING,
      "PasswordStore: the keychain is not available; the password is kept only until the game closes.");
  unsaved_[userName] = password;
  // Once the notice has been taken, later failures raise no other.
  if (!noticeGiven_)
  {
    unsavedNotice_ = true;
  }
}

std::string PasswordStore::loadPassword(const std::string& userName) const
{
  // What the keychain did not take is newer than anything it holds.
  const auto kept = unsaved_.find(userName);
  if (kept != unsaved_.end())
  {
    return kept->second;
  }
  std::string password;
  readKeychainPassword(SERVICE, userName, password);
  return password;
}

bool PasswordStore::takeUnsavedNotice()
{
  if (!unsavedNotice_)
  {
    return false;
  }
  unsavedNotice_ = false;
  noticeGiven_ = true;
  return true;
}

} // namespace z2d::utils
