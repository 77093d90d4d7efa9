#pragma once
// The sounds of an entity: moving, turning as a linked member, being hit and being destroyed.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <memory>
#include <vector>

namespace z2d::utils
{
class InternedString;
}

namespace components
{

class SoundComponent : public Component
{
public:
  using Names = std::vector<const z2d::utils::InternedString*>;

  ComponentType type() const override { return Sound; }
  std::unique_ptr<Component> clone() const override;
  // The four lists element by element, both flags, and end delays within 1.1920929e-7.
  bool equals(const Component& other) const override;

  // Played while the entity moves ("move").
  Names moveSounds;
  // Played when the entity turns as a linked member of another ("lturn").
  Names linkedTurnSounds;
  // Played when a hit leaves the entity at 0 hit points or fewer ("dest").
  Names destructionSounds;
  // Played when a hit leaves it above 0 ("t-hit").
  Names hitSounds;
  // Pitch and gain of the move sound follow the entity's speed ("vm").
  bool followsSpeed = false;
  // The move sounds also play while the entity turns ("mt").
  bool moveOnTurn = false;
  // Thousandths by which the move sound outlasts the end of a move ("msed").
  float moveSoundEndDelay = 0.0f;
};

// Reads and writes {"move": [names], "lturn": [...], "dest": [...], "t-hit": [...], "vm": bool,
// "mt": bool, "msed": number with a fraction}.
class SoundComponentFactory final : public StatefulComponentFactory
{
public:
  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return Sound; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool Bool(bool value) override;
  bool Double(double value) override;
  bool EndObject(uint32_t memberCount) override;

private:
  enum class Expect
  {
    Key,
    Move,
    LinkedTurn,
    Destruction,
    Hit,
    FollowsSpeed,
    MoveOnTurn,
    EndDelay
  };

  void resetReading() override;
  // The list that the current key fills; null for the other keys.
  SoundComponent::Names* currentList();

  std::unique_ptr<SoundComponent> built_;
  Expect expect_ = Expect::Key;
  bool inArray_ = false;
};

} // namespace components
