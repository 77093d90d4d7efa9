// The multiplayer password, kept in the device's keychain as one item per user name, so that the
// lobby can log in on its own with the user name from the settings. Where the device has no
// keychain the password is kept in this program's memory only (never in a file or the log) until
// the program ends, and the player is told once that it was not saved.
#pragma once

#include <map>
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
  // user name or the password) and the password is kept in memory for this run instead.
  void savePassword(const std::string& userName, const std::string& password);
  // The password kept in memory for this run when the keychain did not take it, else the one the
  // keychain holds; empty when neither.
  std::string loadPassword(const std::string& userName) const;
  // True once after a password could not be saved in the keychain (the player is told so once).
  bool takeUnsavedNotice();

private:
  // Passwords that the keychain did not take, by user name; the memory is wiped when they go.
  std::map<std::string, std::string> unsaved_;
  bool unsavedNotice_ = false;
  bool noticeGiven_ = false;

public:
  ~PasswordStore();
};

} // namespace z2d::utils
