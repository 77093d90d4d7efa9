#include "game/components/BlueprintFactory.h"

#include "game/state/EntityFactory.h"

#include <climits>
#include <cstdlib>

namespace components
{

namespace
{

// Base-10 like the loader always read it: leading digits count, text that is not a number gives 0;
// values beyond an int are clamped instead of wrapping.
int childIndexOf(const std::string& key)
{
  const long long value = std::strtoll(key.c_str(), nullptr, 10);
  if (value > INT_MAX)
  {
    return INT_MAX;
  }
  if (value < INT_MIN)
  {
    return INT_MIN;
  }
  return static_cast<int>(value);
}

} // namespace

BlueprintFactory::BlueprintFactory(state::EntityFactory& entityFactory) : entityFactory_(entityFactory)
{
}

bool BlueprintFactory::Uint(uint32_t value)
{
  if (!fileObjectOpen_)
  {
    // A file that is a bare number is no blueprint.
    return JsonHandler::Uint(value);
  }
  // Accepted and ignored at the file's own levels. A number in place of a value still ends that
  // member, so that the next string is read for what it is.
  if (state_ == InChildren)
  {
    if (!childrenObjectOpen_)
    {
      state_ = TopLevel;
    }
    expectChildName_ = false;
    pendingChild_ = -1;
  }
  return true;
}

bool BlueprintFactory::StartObject()
{
  if (state_ == TopLevel && !fileObjectOpen_)
  {
    fileObjectOpen_ = true;
    return true;
  }
  if (state_ == InChildren && !childrenObjectOpen_)
  {
    childrenObjectOpen_ = true;
    return true;
  }
  return JsonHandler::StartObject();
}

bool BlueprintFactory::String(const char* text, uint32_t length, bool copy)
{
  if (!fileObjectOpen_)
  {
    return JsonHandler::String(text, length, copy);
  }
  std::string value(text, length);
  switch (state_)
  {
  case TopLevel:
    if (value == "components")
    {
      pushSubHandler(&entityFactory_);
      return true;
    }
    if (value == "children")
    {
      state_ = InChildren;
      childrenObjectOpen_ = false;
      children_.clear();
      pendingChild_ = -1;
      expectChildName_ = false;
      return true;
    }
    reportError("Unrecognised key '" + value + "'");
    return false;
  case InChildren:
    if (!childrenObjectOpen_)
    {
      break;
    }
    if (!expectChildName_)
    {
      pendingChild_ = childIndexOf(value);
      expectChildName_ = true;
      return true;
    }
    // For an index given twice the first name stays.
    children_.emplace(pendingChild_, std::move(value));
    pendingChild_ = -1;
    expectChildName_ = false;
    return true;
  }
  reportError("Did not expect a string here");
  return false;
}

bool BlueprintFactory::EndObject(uint32_t)
{
  if (state_ == InChildren)
  {
    state_ = TopLevel;
    childrenObjectOpen_ = false;
    return true;
  }
  fileObjectOpen_ = false;
  popHandler();
  return true;
}

bool BlueprintFactory::subHandlerFinished(z2d::utils::JsonHandler*)
{
  return true;
}

} // namespace components
