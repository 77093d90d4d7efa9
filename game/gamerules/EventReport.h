// The written account of one combat that the combat rules hand to the event log through the event
// bus: its text lines in the order written.
#pragma once

#include <string>
#include <vector>

namespace gamerules
{

class EventReport
{
public:
  std::vector<std::string> lines;
};

} // namespace gamerules
