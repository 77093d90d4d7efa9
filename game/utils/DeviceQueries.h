// Facts about the device and the user's locale that the engine does not offer; each call queries
// the platform afresh and nothing is cached or logged.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace z2d::utils
{

// The machine's physical memory in bytes (0 when the system does not say).
uint64_t physicalMemory();
// The first of the user's preferred languages, such as en or en-GB.
std::string preferredLanguage();
// Whether the device is a tablet of the large kind; a desktop is not.
bool isIPad();
// Whether the key window's safe area is inset more than 20 points on the left or the right (a
// sensor housing beside the screen); a desktop window has no insets.
bool hasLargeSideInset();
// The major number of the operating system's version; 0 when it cannot be read.
int32_t osMajorVersion();

// The rules behind the queries, for a device model name, a window's insets in points and a version
// text ("6.1.0-18-amd64": 6).
bool isIPadModel(std::string_view model);
struct SideInsets
{
  float top = 0.0f;
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
};
bool hasLargeSideInset(const SideInsets& insets);
int32_t majorVersionOf(std::string_view release);

} // namespace z2d::utils
