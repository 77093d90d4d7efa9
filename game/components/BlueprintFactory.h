#pragma once
// Reads one blueprint file: hands its "components" entity object to the entity factory (which fills
// the draft the blueprint manager installed) and keeps the "children" table of child-link index to
// blueprint name. Its source is compiled into the state library, beside the entity factory it drives.

#include "game/components/Blueprint.h"
#include "game/utils/JsonHandler.h"

#include <string>

namespace state
{
class EntityFactory;
}

namespace components
{

class BlueprintFactory : public z2d::utils::JsonHandler
{
public:
  explicit BlueprintFactory(state::EntityFactory& entityFactory);
  BlueprintFactory(const BlueprintFactory&) = delete;
  BlueprintFactory& operator=(const BlueprintFactory&) = delete;

  // The children read from the file.
  const Blueprint::ChildMap& children() const { return children_; }
  Blueprint::ChildMap takeChildren() { return std::move(children_); }

  bool Uint(uint32_t value) override;
  bool String(const char* text, uint32_t length, bool copy) override;
  bool StartObject() override;
  bool EndObject(uint32_t memberCount) override;
  // The entity factory's result stays in the draft.
  bool subHandlerFinished(z2d::utils::JsonHandler* child) override;
  std::string name() override { return "BlueprintFactory"; }
  void abandon() override {}

private:
  enum State
  {
    TopLevel = 0,
    InChildren = 1
  };

  Blueprint::ChildMap children_;
  // The child-link index whose blueprint name comes next; -1 when a key comes next.
  int pendingChild_ = -1;
  // Whether a name is due: an index of -1 in the file is a key like any other.
  bool expectChildName_ = false;
  state::EntityFactory& entityFactory_;
  State state_ = TopLevel;
  // The file's own object and the "children" object: a further object inside either is refused, so
  // that this handler ends exactly with the file's object.
  bool fileObjectOpen_ = false;
  bool childrenObjectOpen_ = false;
};

} // namespace components
