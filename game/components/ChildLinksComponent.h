#pragma once
// A parent's slots for child entities: formation figures, weapon-carrying parts, units aboard a
// transport, a joined leader. The entity store destroys the linked children with their parent.

#include "game/components/Component.h"
#include "game/components/StatefulComponentFactory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace staticmodel
{
class FormationLayout;
class FormationLayoutManager;
struct TransporterSpec;
class TransporterSpecManager;
} // namespace staticmodel

namespace components
{

// One slot of a ChildLinks component.
struct ChildLink
{
  // The child in this slot; 0xFFFFFFFF when the slot is empty.
  uint32_t entity = 0xFFFFFFFF;
  // Attachment point in the parent's model at which the child is placed; -1 none.
  int32_t attachment = -1;
  // Two numbers kept with the slot for the systems that use the link.
  std::array<float, 2> f = {0.0f, 1.0f};
  // The slot belongs to the entity's make-up and is filled from the blueprint's children; other
  // slots take units that board or join.
  bool permanent = true;
};

class ChildLinksComponent : public Component
{
public:
  ComponentType type() const override { return ChildLinks; }
  std::unique_ptr<Component> clone() const override;
  // Compares every saved field except the leader and the transporter spec.
  bool equals(const Component& other) const override;

  // The slots, in index order ("l").
  std::vector<ChildLink> links;
  // How the children stand as figures ("fl"); shared static data, null when none.
  const staticmodel::FormationLayout* formationLayout = nullptr;
  // Units may board the free non-permanent slots ("tr").
  bool transport = false;
  // The transport leaves the map after unloading ("lmou").
  bool leavesMapOnUnload = false;
  // The children are positioned along with a transport only when set ("cv").
  bool contentsVisible = false;
  // The unit last unloaded from this transport ("lc"); 0xFFFFFFFF none.
  uint32_t lastUnloaded = 0xFFFFFFFF;
  // The leader joined to this unit ("leader"); 0xFFFFFFFF none.
  uint32_t leader = 0xFFFFFFFF;
  // Capacity and loading points of a transport ("trs"); shared static data, null when none.
  const staticmodel::TransporterSpec* transporterSpec = nullptr;
  // The doors are open ("do").
  bool doorsOpen = false;
};

// Reads and writes {"l": [{"e", "p", "a", "f": [two numbers]}], "fl", "tr", "lmou", "lc", "cv",
// "trs", "do", "leader"}; layouts and transporter specs are resolved by name.
class ChildLinksComponentFactory final : public StatefulComponentFactory
{
public:
  ChildLinksComponentFactory(staticmodel::FormationLayoutManager& layouts,
                             const staticmodel::TransporterSpecManager& transporterSpecs);

  std::unique_ptr<Component> component() override { return std::move(built_); }
  ComponentType type() const override { return ChildLinks; }
  void write(const Component& component, JsonWriter& writer) override;

  bool StartObject() override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool Bool(bool value) override;
  bool Uint(uint32_t value) override;
  bool Int(int32_t value) override;
  bool Double(double value) override;
  bool StartArray() override;
  bool EndArray(uint32_t elementCount) override;
  bool EndObject(uint32_t memberCount) override;

private:
  // The key just read; the numbers are the ones that messages quote.
  enum State : int
  {
    None = 0,
    Links = 1,
    Entity = 2,
    Permanent = 3,
    Attachment = 4,
    F = 5,
    Layout = 6,
    Transport = 7,
    LeavesMap = 8,
    LastUnloaded = 9,
    ContentsVisible = 10,
    TransporterSpecName = 11,
    DoorsOpen = 12,
    Leader = 13
  };

  void resetReading() override;
  // The link whose object is open; null outside a link object.
  ChildLink* openLink();
  bool storeF(double value);
  bool unexpected(const char* what);

  staticmodel::FormationLayoutManager& layouts_;
  const staticmodel::TransporterSpecManager& transporterSpecs_;
  std::unique_ptr<ChildLinksComponent> built_;
  State state_ = None;
  bool inLinks_ = false;
  bool inLink_ = false;
  int fNumbers_ = 0;
};

} // namespace components
