// The interface of things that can be started and stopped without knowing their class (editor
// components, timelines, particle effects).
#pragma once

namespace engine
{

class PlayableProtocol
{
public:
  virtual ~PlayableProtocol() = default;
  virtual void startPlaying() = 0;
  virtual void stopPlaying() = 0;
};

} // namespace engine
