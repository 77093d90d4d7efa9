#include "game/utils/DeviceQueries.h"

#include "platform/foundation/PreferredLanguages.h"

#include <unistd.h>

namespace z2d::utils
{

namespace
{

// The model name the desktop answers with.
constexpr std::string_view kDesktopModel = "Desktop";
// The system version a desktop answers with. The callers compare it with the versions of the small
// devices the game also runs on, where low numbers mark older, weaker machines; a desktop is none of
// those, and its kernel's release numbers count something else altogether.
constexpr int32_t kDesktopSystemVersion = 17;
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

int32_t osMajorVersion()
{
  return kDesktopSystemVersion;
}

} // namespace z2d::utils
