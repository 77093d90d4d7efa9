// The queue behind each kind of scripted input: reports pushed from any thread, taken all at once in
// arrival order by the view's next poll.
#pragma once

#include <mutex>
#include <vector>

namespace platform::uikit
{

template <typename Report> class ScriptedQueue
{
public:
  void push(const Report& report)
  {
    std::lock_guard<std::mutex> lock(mutex);
    reports.push_back(report);
  }
  std::vector<Report> take()
  {
    std::lock_guard<std::mutex> lock(mutex);
    std::vector<Report> taken;
    taken.swap(reports);
    return taken;
  }

private:
  std::mutex mutex;
  std::vector<Report> reports;
};

} // namespace platform::uikit
