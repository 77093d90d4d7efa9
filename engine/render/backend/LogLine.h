// The renderer's and backend's refusals: one engine log line on standard output.
#pragma once

namespace engine::backend
{

[[gnu::format(printf, 1, 2)]] void logLine(const char* format, ...);

} // namespace engine::backend
