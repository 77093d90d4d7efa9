/*
 * Keeps counted names in a hash map and converts them to and from a JSON object nested under the
 * key "a". Reading moves from the outer object to the point after "a" and then into the counts,
 * tracked by afterA_ and inCounts_. Inside the counts, String() keeps a name in pendingName_ and
 * the number that follows goes through storeCount(), which uses the name up.
 */
#include "game/components/InventoryComponent.h"

#include <limits>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace components
{

std::unique_ptr<Component> InventoryComponent::clone() const
{
  return std::make_unique<InventoryComponent>(*this);
}

bool InventoryComponent::equals(const Component& other) const
{
  const auto& that = static_cast<const InventoryComponent&>(other);
  // With equal sizes and unique names, finding each entry of this map in the other one is enough.
  if (counts.size() != that.counts.size())
  {
    return false;
  }
  for (const auto& [name, count] : counts)
  {
    const auto found = that.counts.find(name);
    if (found == that.counts.end() || found->second != count)
    {
      return false;
    }
  }
  return true;
}

void InventoryComponentFactory::write(const Component& component, JsonWriter& writer)
{
  const auto& inventory = static_cast<const InventoryComponent&>(component);
  writer.StartObject();
  writer.Key("a");
  writer.StartObject();
  for (const auto& [name, count] : inventory.counts)
  {
    // Used-up stocks are dropped: a missing name reads back as none left.
    if (name.empty() || count <= 0)
    {
      continue;
    }
    writer.Key(name.c_str(), static_cast<rapidjson::SizeType>(name.size()));
    writer.Int(count);
  }
  writer.EndObject();
  writer.EndObject();
}

void InventoryComponentFactory::resetReading()
{
  built_.reset();
  afterA_ = false;
  inCounts_ = false;
  pendingName_.clear();
}

bool InventoryComponentFactory::StartObject()
{
  if (inCounts_)
  {
    return fail();
  }
  if (afterA_)
  {
    inCounts_ = true;
  }
  else
  {
    built_ = std::make_unique<InventoryComponent>();
    pendingName_.clear();
  }
  afterA_ = false;
  return true;
}

bool InventoryComponentFactory::String(const char* text, uint32_t length, bool)
{
  if (afterA_)
  {
    // A string where the counts object belongs.
    return fail();
  }
  if (inCounts_)
  {
    if (!pendingName_.empty())
    {
      // A name was read, so this is its value: counts are numbers.
      return fail();
    }
    pendingName_.assign(text, length);
    return true;
  }
  // Another name passes here without effect, but a number after it fails in storeCount(), since
  // inCounts_ is still false.
  if (std::string(text, length) == "a")
  {
    afterA_ = true;
  }
  return true;
}

bool InventoryComponentFactory::storeCount(int64_t value)
{
  std::string name;
  // The swap empties pendingName_ whatever the outcome, so the next string is taken as a name
  // again.
  name.swap(pendingName_);
  // A count beyond the field's range would wrap into a different number.
  if (!inCounts_ || name.empty() || built_ == nullptr || value > std::numeric_limits<int32_t>::max())
  {
    return fail();
  }
  // A repeated name overwrites the earlier count. The 64-bit parameter holds signed and unsigned
  // input exactly, so 3000000000 was refused above instead of wrapping to -1294967296.
  built_->counts[name] = static_cast<int32_t>(value);
  return true;
}

bool InventoryComponentFactory::Int(int32_t value)
{
  return storeCount(value);
}

bool InventoryComponentFactory::Uint(uint32_t value)
{
  return storeCount(value);
}

bool InventoryComponentFactory::EndObject(uint32_t)
{
  // The counts object closes first; the component ends with the outer one.
  if (inCounts_)
  {
    inCounts_ = false;
    return true;
  }
  afterA_ = false;
  popHandler();
  return true;
}

} // namespace components
