#include "game/utils/DeviceQueries.h"

#include "platform/foundation/PreferredLanguages.h"

#include <sys/utsname.h>
#include <unistd.h>

namespace z2d::utils
{

namespace
{

// The model name the desktop answers with.
constexpr std::string_view kDesktopModel = "Desktop";
// A side inset above this many points marks a screen with a cut-out beside it.
constexpr float kLargeInset = 20.0f;

} // namespace

uint64_t physicalMemory()
{
  const long pages = sysconf(_SC_PHYS_PAGES);
  const long pageSize = sysconf(_SC_PAGESIZE);
  if (pages <= 0 || pageSize <= 0)
    return 0;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::string preferredLanguage()
{
  return platform::foundation::preferredLanguages().front();
}

bool isIPadModel(std::string_view model)
{
  return model.find("iPad") != std::string_view::npos;
}

bool isIPad()
{
  return isIPadModel(kDesktopModel);
}

bool hasLargeSideInset(const SideInsets& insets)
{
  return insets.left > kLargeInset || insets.right > kLargeInset;
}

bool hasLargeSideInset()
{
  // A desktop window's content reaches every edge: its insets are all 0.
  return hasLargeSideInset(SideInsets{});
}

int32_t majorVersionOf(std::string_view release)
{
  int32_t major = 0;
  std::size_t i = 0;
  for (; i < release.size() && release[i] >= '0' && release[i] <= '9' && major < 100000; ++i)
    major = major * 10 + (release[i] - '0');
  return i == 0 ? 0 : major;
}

int32_t osMajorVersion()
{
  utsname names{};
  if (uname(&names) != 0)
    return 0;
  return majorVersionOf(names.release);
}

} // namespace z2d::utils
