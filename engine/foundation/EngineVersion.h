// The engine's version text, shown by the configuration record and the debug console.
#pragma once

namespace engine::engineutil
{

inline const char* engineVersion()
{
  return "engine-4.0";
}

} // namespace engine::engineutil
