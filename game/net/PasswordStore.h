// The multiplayer password, kept in the device's keychain as one item per user name, so that the
// lobby can log in on its own with the user name from the settings. Where the device has no
// keychain nothing is kept (never a clear-text file): the user types the password again.
#pragma once

#include <string>

namespace z2d::utils
{

// The keychain's generic-password items by service and account. False / none when nothing could be
// stored or read.
bool storeKeychainPassword(const std::string& service, const std::string& account,
                           const std::string& password);
bool readKeychainPassword(const std::string& service, const std::string& account, std::string& password);

class PasswordStore
{
public:
  static constexpr const char* SERVICE = "TarvelMultiplayer";

  PasswordStore() = default;
  PasswordStore(const PasswordStore&) = delete;
  PasswordStore& operator=(const PasswordStore&) = delete;

  // Creates the user's item or replaces its password. A store that fails is logged (without the
  // user name or the password) and leaves what was there before.
  void savePassword(const std::string& userName, const std::string& password);
  // The stored password; empty when none is known or it cannot be read.
  std::string loadPassword(const std::string& userName) const;
};

} // namespace z2d::utils
