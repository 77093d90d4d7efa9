// One log line for outside data that a reader refuses (an image whose header claims more than the
// file holds, a container that lies about its size). Lines go to standard output; tests may watch
// them through a sink.
#pragma once

#include <functional>
#include <string>

namespace engine::engineutil
{

[[gnu::format(printf, 1, 2)]] void logDataRefusal(const char* format, ...);

// Replaces the observer that sees every refusal line (without its line feed); empty removes it.
void assignDataRefusalSink(std::function<void(const std::string&)> sink);

} // namespace engine::engineutil
