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
// The major number of the operating system's version in the numbering of the small devices, where
// numbers up to 12 mark the older ones; a desktop answers as a current system.
int32_t osMajorVersion();

// The rules behind the queries, for a device model name and a window's insets in points.
bool isIPadModel(std::string_view model);
struct SideInsets
{
  float top = 0.0f;
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
};
bool hasLargeSideInset(const SideInsets& insets);

} // namespace z2d::utils
