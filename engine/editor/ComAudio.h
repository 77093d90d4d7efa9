// A sound attached to a node by the layout editor: background music that starts while its data is
// read, or an effect preloaded and played on demand. When its node leaves the stage, every sound of
// the program stops.
#pragma once

#include "engine/scene/Component.h"
#include "engine/scene/PlayableProtocol.h"

#include <cstdint>
#include <string>

namespace editor
{

class ComAudio : public engine::Component, public engine::PlayableProtocol
{
public:
  // Also the class name that marks a sound effect in editor data.
  static constexpr const char* defaultName = "EngineComAudio";

  // Owed to the release pool; null on failure.
  static ComAudio* make();

  ComAudio();
  ~ComAudio() override = default;

  // Takes an EditorComponentData.
  bool readFromData(void* data) override;
  void ownerLeftStage() override;
  void detachingFromOwner() override;
  void startPlaying() override;
  void stopPlaying() override;

  void assignFilePath(const std::string& path) { filePath = path; }
  const std::string& readFilePath() const { return filePath; }
  void assignLoop(bool on) { loop = on; }
  bool readLoop() const { return loop; }
  std::uint32_t readEffectId() const { return effectId; }

private:
  void stopAllSound();

  std::string filePath;
  bool loop = false;
  std::uint32_t effectId = 0;
};

} // namespace editor
