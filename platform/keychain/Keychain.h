// The device's keychain: generic-password items found by service and account, kept by the desktop's
// secret service. Where no secret service runs nothing is stored (and nothing is written anywhere
// else): the caller learns that the item was not kept and the user types the secret again.
#pragma once

#include <optional>
#include <string>

namespace platform::keychain
{

// Sets the password of the item (service, account), creating the item when it is missing. False,
// with a log line that names neither the account nor the password, when nothing could be stored.
bool storePassword(const std::string& service, const std::string& account, const std::string& password);

// The password of the item (service, account); none when there is no such item or no secret
// service answers (the latter is logged).
std::optional<std::string> readPassword(const std::string& service, const std::string& account);

} // namespace platform::keychain
