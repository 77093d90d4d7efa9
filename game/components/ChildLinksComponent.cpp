/*
 * Compares, saves and reads the record of a parent's child slots. Reading is a state machine over
 * JSON events: String turns a key into state_, the value that follows goes into the field state_
 * names, and state_ then returns to None. inLinks_ and inLink_ tell how deep in the slot array the
 * reader stands, and slot values go to the last element of links. The finished component stays in
 * built_ after the closing EndObject until component() moves it out; an empty built_ is what lets
 * the next StartObject begin a new one.
 */
#include "game/components/ChildLinksComponent.h"

#include "game/staticmodel/FormationLayout.h"
#include "game/staticmodel/TransporterSpec.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <utility>

namespace components
{

namespace
{

// Must equal the defaults of entity, lastUnloaded and leader in the header, since write compares
// against it to leave out "lc" and "leader".
constexpr uint32_t kNone = 0xFFFFFFFF;

void writeName(JsonWriter& writer, const char* key, const std::string& name)
{
  writer.Key(key);
  writer.String(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
}

} // namespace

std::unique_ptr<Component> ChildLinksComponent::clone() const
{
  return std::make_unique<ChildLinksComponent>(*this);
}

bool ChildLinksComponent::equals(const Component& other) const
{
  // The cast is unchecked, so the caller must pass a component of the same type.
  const auto& that = static_cast<const ChildLinksComponent&>(other);
  if (links.size() != that.links.size())
  {
    return false;
  }
  // Slots are compared by index, so the same children in another order count as different; the two
  // floats must match exactly.
  for (std::size_t i = 0; i < links.size(); ++i)
  {
    const ChildLink& a = links[i];
    const ChildLink& b = that.links[i];
    if (a.entity != b.entity || a.attachment != b.attachment || a.f[0] != b.f[0] || a.f[1] != b.f[1] ||
        a.permanent != b.permanent)
    {
      return false;
    }
  }
  return formationLayout == that.formationLayout && transport == that.transport &&
         leavesMapOnUnload == that.leavesMapOnUnload && lastUnloaded == that.lastUnloaded &&
         contentsVisible == that.contentsVisible && doorsOpen == that.doorsOpen;
}

ChildLinksComponentFactory::ChildLinksComponentFactory(
    staticmodel::FormationLayoutManager& layouts, const staticmodel::TransporterSpecManager& transporterSpecs)
    : layouts_(layouts), transporterSpecs_(transporterSpecs)
{
}

void ChildLinksComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& links = static_cast<const ChildLinksComponent&>(component);
  writer.StartObject();
  writer.Key("l");
  writer.StartArray();
  // Each slot is written in full, an empty one with entity 4294967295, which Uint reads back as
  // the same empty marker.
  for (const ChildLink& link : links.links)
  {
    writer.StartObject();
    writer.Key("e");
    writer.Uint(link.entity);
    writer.Key("p");
    writer.Bool(link.permanent);
    writer.Key("a");
    writer.Int(link.attachment);
    writer.Key("f");
    writer.StartArray();
    writer.Double(link.f[0]);
    writer.Double(link.f[1]);
    writer.EndArray();
    writer.EndObject();
  }
  writer.EndArray();
  // From here on a key is written only when its field differs from the default. The reader starts
  // from a fresh component, so a missing key restores that default; changing a default in the
  // header changes what older JSON means.
  if (links.formationLayout != nullptr)
  {
    writeName(writer, "fl", links.formationLayout->name());
  }
  if (links.transport)
  {
    writer.Key("tr");
    writer.Bool(true);
  }
  if (links.leavesMapOnUnload)
  {
    writer.Key("lmou");
    writer.Bool(true);
  }
  if (links.lastUnloaded != kNone)
  {
    writer.Key("lc");
    writer.Uint(links.lastUnloaded);
  }
  if (links.contentsVisible)
  {
    writer.Key("cv");
    writer.Bool(true);
  }
  if (links.transporterSpec != nullptr)
  {
    writeName(writer, "trs", links.transporterSpec->name);
  }
  if (links.doorsOpen)
  {
    writer.Key("do");
    writer.Bool(true);
  }
  if (links.leader != kNone)
  {
    writer.Key("leader");
    writer.Uint(links.leader);
  }
  writer.EndObject();
}

void ChildLinksComponentFactory::resetReading()
{
  built_.reset();
  state_ = None;
  inLinks_ = false;
  inLink_ = false;
  fNumbers_ = 0;
}

ChildLink* ChildLinksComponentFactory::openLink()
{
  // The pointer goes into the links vector, so it must not be kept past the next emplace_back.
  return inLink_ && built_ != nullptr && !built_->links.empty() ? &built_->links.back() : nullptr;
}

bool ChildLinksComponentFactory::unexpected(const char* what)
{
  // The message quotes the State number: a bool after "e" gives "Did not expect a bool in state
  // 2".
  return fail(std::string("Did not expect ") + what + " in state " +
              std::to_string(static_cast<int>(state_)));
}

bool ChildLinksComponentFactory::StartObject()
{
  // Outside the slot array an object can only be the component itself; inside it, each object is a
  // new slot.
  if (!inLinks_)
  {
    if (built_ != nullptr)
    {
      // Only link objects nest inside the component's object.
      return outcome(JsonHandler::StartObject());
    }
    resetReading();
    built_ = std::make_unique<ChildLinksComponent>();
    return true;
  }
  if (inLink_)
  {
    return outcome(JsonHandler::StartObject());
  }
  // The new slot holds the defaults, so keys missing from its object leave it empty, with
  // attachment -1, f of 0 and 1, and permanent set.
  built_->links.emplace_back();
  inLink_ = true;
  fNumbers_ = 0;
  state_ = None;
  return true;
}

bool ChildLinksComponentFactory::String(const char* text, uint32_t length, bool copy)
{
  if (built_ == nullptr)
  {
    // A bare string where the component's object belongs.
    return outcome(JsonHandler::String(text, length, copy));
  }
  const std::string value(text, length);
  // Keys and string values both arrive here; state_ None means that the text is a key.
  switch (state_)
  {
  case None:
  {
    // Whole strings are compared, so "l" does not catch "lc", "lmou" or "leader", and the order of
    // the rows does not matter.
    static const std::pair<const char*, State> keys[] = {{"l", Links},
                                                         {"e", Entity},
                                                         {"p", Permanent},
                                                         {"a", Attachment},
                                                         {"f", F},
                                                         {"fl", Layout},
                                                         {"tr", Transport},
                                                         {"lmou", LeavesMap},
                                                         {"lc", LastUnloaded},
                                                         {"cv", ContentsVisible},
                                                         {"trs", TransporterSpecName},
                                                         {"do", DoorsOpen},
                                                         {"leader", Leader}};
    for (const auto& [key, state] : keys)
    {
      if (value != key)
      {
        continue;
      }
      // The slot keys act on the link whose object is open; there is none outside one.
      if ((state == Entity || state == Permanent || state == Attachment || state == F) &&
          openLink() == nullptr)
      {
        return fail("Did not expect key '" + value + "' outside a link");
      }
      state_ = state;
      return true;
    }
    // Other keys are skipped.
    return true;
  }
  case Entity:
    // "none" is the one string an entity accepts; child ids come in as numbers through Uint.
    if (value != "none")
    {
      return unexpected("a string");
    }
    // No null check is needed: the Entity state is entered only with a link open, and closing the
    // link resets state_.
    openLink()->entity = kNone;
    break;
  case Layout:
    built_->formationLayout = layouts_.layoutByName(value);
    break;
  case TransporterSpecName:
    built_->transporterSpec = transporterSpecs_.findSpec(value);
    break;
  default:
    return unexpected("a string");
  }
  state_ = None;
  return true;
}

bool ChildLinksComponentFactory::Bool(bool value)
{
  if (built_ == nullptr)
  {
    return outcome(JsonHandler::Bool(value));
  }
  switch (state_)
  {
  case Permanent:
    openLink()->permanent = value;
    break;
  case Transport:
    built_->transport = value;
    break;
  case LeavesMap:
    built_->leavesMapOnUnload = value;
    break;
  case ContentsVisible:
    built_->contentsVisible = value;
    break;
  case DoorsOpen:
    built_->doorsOpen = value;
    break;
  default:
    return unexpected("a bool");
  }
  state_ = None;
  return true;
}

bool ChildLinksComponentFactory::storeF(double value)
{
  // state_ stays F through the whole array, so this runs once per number; EndArray is what ends
  // the state. For [0.5, 2, 3], f ends as 0.5 and 3.
  ChildLink* link = openLink();
  if (link == nullptr)
  {
    return unexpected("a number");
  }
  // The first number is the first value; every later one replaces the second.
  const int index = fNumbers_ == 0 ? 0 : 1;
  ++fNumbers_;
  return takeFloat(value, link->f[index]);
}

bool ChildLinksComponentFactory::Uint(uint32_t value)
{
  if (built_ == nullptr)
  {
    return outcome(JsonHandler::Uint(value));
  }
  // The JSON reader reports integers from zero up as Uint and negative ones as Int, so attachment
  // 4 arrives here and attachment -1 in Int.
  switch (state_)
  {
  case Entity:
    openLink()->entity = value;
    break;
  case Attachment:
    if (!takeInt32(value, openLink()->attachment))
    {
      return false;
    }
    break;
  case F:
    // Returns without clearing state_, because more numbers of the array may follow.
    return storeF(value);
  case Transport:
    // "tr" and "lmou" also accept a number: 1 means true and any other value false. "cv" and "do"
    // take a bool alone.
    built_->transport = value == 1;
    break;
  case LeavesMap:
    built_->leavesMapOnUnload = value == 1;
    break;
  case LastUnloaded:
    built_->lastUnloaded = value;
    break;
  case Leader:
    built_->leader = value;
    break;
  default:
    return unexpected("a uint");
  }
  state_ = None;
  return true;
}

bool ChildLinksComponentFactory::Int(int32_t value)
{
  if (built_ == nullptr)
  {
    return outcome(JsonHandler::Int(value));
  }
  // Just the fields that may be negative are handled here; a negative entity, "lc" or "leader" is
  // refused.
  switch (state_)
  {
  case Attachment:
    openLink()->attachment = value;
    state_ = None;
    return true;
  case F:
    return storeF(value);
  default:
    return unexpected("an int");
  }
}

bool ChildLinksComponentFactory::Double(double value)
{
  if (built_ == nullptr)
  {
    return outcome(JsonHandler::Double(value));
  }
  // Fractions belong to "f" alone, so even an attachment written as 4.0 is refused.
  if (state_ != F)
  {
    return unexpected("a double");
  }
  return storeF(value);
}

bool ChildLinksComponentFactory::StartArray()
{
  if (built_ != nullptr && state_ == Links && !inLinks_)
  {
    inLinks_ = true;
    // Clearing the state lets the first string inside a slot object be read as a key.
    state_ = None;
    return true;
  }
  if (built_ != nullptr && state_ == F)
  {
    // A repeated "f" in one slot starts again at the first value.
    fNumbers_ = 0;
    return true;
  }
  return outcome(JsonHandler::StartArray());
}

bool ChildLinksComponentFactory::EndArray(uint32_t count)
{
  // This test must come first: an "f" array closes while inLinks_ and inLink_ are both set, which
  // the next test would turn away.
  if (state_ == F)
  {
    state_ = None;
    return true;
  }
  if (!inLinks_ || inLink_)
  {
    return outcome(JsonHandler::EndArray(count));
  }
  inLinks_ = false;
  state_ = None;
  return true;
}

bool ChildLinksComponentFactory::EndObject(uint32_t)
{
  // The innermost object closes first. A link's end leaves the handler in place for further slots;
  // the component's own end pops it.
  if (inLink_)
  {
    inLink_ = false;
    state_ = None;
    return true;
  }
  state_ = None;
  inLinks_ = false;
  popHandler();
  return true;
}

} // namespace components
