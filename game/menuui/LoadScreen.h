#pragma once
// The loading screen as the game flow uses it: it loads the art a game needs over the following
// frames and then runs the completion once. Without a screen there is no art to load, so the
// completion runs at once.

#include <functional>
#include <string>
#include <vector>

namespace menuui
{

class LoadScreen
{
public:
  LoadScreen() = default;
  virtual ~LoadScreen() = default;
  LoadScreen(const LoadScreen&) = delete;
  LoadScreen& operator=(const LoadScreen&) = delete;

  virtual void start(std::vector<std::string> resources, std::function<void()> completion)
  {
    (void)resources;
    completion();
  }
};

} // namespace menuui
