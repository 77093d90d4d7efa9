// Armatures built in code for the runtime tests: bone data with sprite displays, movements with key
// frames, registered in the data store under one name; sprite frames of plain textures; and a fixture
// with a Director on the recording device and a release pool.
#pragma once

#include "engine/editor/armature/Armature.h"
#include "engine/editor/armature/ArmatureAnimation.h"
#include "engine/editor/armature/ArmatureDataManager.h"
#include "engine/editor/armature/ArmatureDataRecords.h"
#include "engine/editor/armature/Bone.h"
#include "engine/foundation/Value.h"
#include "engine/runtime/memory/Ref.h"
#include "engine/scene/SpriteFrameCache.h"
#include "tests/engine/scene/SpriteTestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace armaturetest
{

// Adds a frame of the whole texture to the sprite-frame cache under the name.
inline void addSpriteFrame(const std::string& name, engine::Texture2D* texture, int width, int height)
{
  using engine::Value;
  using engine::ValueStringMap;
  const std::string size = "{" + std::to_string(width) + "," + std::to_string(height) + "}";
  const ValueStringMap frame{{"frame", Value("{{0,0}," + size + "}")},
                             {"rotated", Value(false)},
                             {"offset", Value("{0,0}")},
                             {"sourceSize", Value(size)}};
  const ValueStringMap frames{{name, Value(frame)}};
  const ValueStringMap metadata{{"format", Value(2)}, {"size", Value(size)}};
  const ValueStringMap sheet{{"frames", Value(frames)}, {"metadata", Value(metadata)}};
  engine::SpriteFrameCache::singleton()->addFramesFromDictionary(sheet, texture, "armature-test.plist",
                                                                 nullptr);
}

// One armature with its animation, built in code and registered with the data store.
class ArmatureBuilder
{
public:
  explicit ArmatureBuilder(const std::string& name, float dataVersion = 0.1f)
  {
    armature = new editor::ArmatureData();
    armature->name = name;
    armature->dataVersion = dataVersion;
    animation = new editor::AnimationData();
    animation->name = name;
  }
  ~ArmatureBuilder()
  {
    armature->dropReference();
    animation->dropReference();
  }
  ArmatureBuilder(const ArmatureBuilder&) = delete;
  ArmatureBuilder& operator=(const ArmatureBuilder&) = delete;

  // A bone with one sprite display per name (a name starting with '@' makes a nested armature, one
  // starting with '%' a particle system from that file).
  editor::BoneData* bone(const std::string& name, const std::string& parent = "",
                         const std::vector<std::string>& displays = {})
  {
    auto* data = new editor::BoneData();
    data->name = name;
    data->parentName = parent;
    for (const std::string& display : displays)
    {
      editor::DisplayData* shown = nullptr;
      if (!display.empty() && display[0] == '@')
      {
        shown = new editor::ArmatureDisplayData();
        shown->displayName = display.substr(1);
      }
      else if (!display.empty() && display[0] == '%')
      {
        shown = new editor::ParticleDisplayData();
        shown->displayName = display.substr(1);
      }
      else
      {
        shown = new editor::SpriteDisplayData();
        shown->displayName = display;
      }
      data->addDisplay(shown);
      shown->dropReference();
    }
    armature->addBone(data);
    data->dropReference();
    return data;
  }

  editor::MovementData* movement(const std::string& name, int duration, bool loop = true, int transition = 0)
  {
    auto* data = new editor::MovementData();
    data->name = name;
    data->duration = duration;
    data->loop = loop;
    data->transitionFrames = transition;
    animation->addMovement(data);
    data->dropReference();
    return data;
  }

  static editor::MovementBoneData* boneMovement(editor::MovementData* movement, const std::string& boneName)
  {
    auto* data = new editor::MovementBoneData();
    data->name = boneName;
    movement->addBoneMovement(data);
    data->dropReference();
    return data;
  }

  static editor::FrameData* frame(editor::MovementBoneData* boneMovement, int frameIndex, float x,
                                  float y = 0.0f, int displayIndex = 0)
  {
    auto* data = new editor::FrameData();
    data->frameIndex = frameIndex;
    data->x = x;
    data->y = y;
    data->displayIndex = displayIndex;
    boneMovement->addFrame(data);
    data->dropReference();
    return data;
  }

  void registerAll(const std::string& filePath = "armature-test.json")
  {
    editor::ArmatureDataManager* manager = editor::ArmatureDataManager::singleton();
    manager->addArmature(armature->name, armature, filePath);
    manager->addAnimation(animation->name, animation, filePath);
  }

  editor::ArmatureData* armature = nullptr;
  editor::AnimationData* animation = nullptr;
};

// Events a player hands out, in order.
struct EventLog
{
  struct Entry
  {
    std::string what;
    int origin = 0;
    int current = 0;
    bool operator==(const Entry&) const = default;
    friend void PrintTo(const Entry& entry, std::ostream* out)
    {
      *out << entry.what << " (" << entry.origin << ", " << entry.current << ")";
    }
  };

  void listenTo(editor::ArmatureAnimation* player)
  {
    player->assignMovementListener(
        [this](editor::Armature*, editor::MovementEventKind kind, const std::string& id)
        {
          static const char* const names[] = {"start", "complete", "loop"};
          entries.push_back(Entry{std::string(names[kind]) + " " + id, 0, 0});
        });
    player->assignFrameListener(
        [this](editor::Bone* bone, const std::string& name, int origin, int current) {
          entries.push_back(Entry{bone->readName() + ":" + name, origin, current});
        });
  }
  std::vector<std::string> names() const
  {
    std::vector<std::string> out;
    for (const Entry& entry : entries)
      out.push_back(entry.what);
    return out;
  }

  std::vector<Entry> entries;
};

class ArmatureFixture : public spritetest::SpriteFixture
{
protected:
  void TearDown() override
  {
    pool.drain();
    editor::ArmatureDataManager* manager = editor::ArmatureDataManager::singleton();
    manager->unloadFile("armature-test.json");
    manager->unloadFile("");
    manager->prepare();
    engine::SpriteFrameCache::discardSingleton();
    pool.drain();
    SpriteFixture::TearDown();
  }

  // An armature built from the registered data of that name.
  editor::Armature* armatureNamed(const std::string& name)
  {
    editor::Armature* armature = editor::Armature::make();
    EXPECT_NE(armature, nullptr);
    armature->prepareWithName(name);
    return armature;
  }

  static constexpr float kFrame = 1.0f / 60.0f;
};

} // namespace armaturetest
