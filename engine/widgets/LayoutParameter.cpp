/*
 * Creates and copies the placement data of widgets: duplicate asks the concrete type for a blank
 * object, then the virtual copyFrom fills in the shared margin and the fields of its own kind.
 */
#include "engine/widgets/LayoutParameter.h"

#include <new>

namespace engine::ui
{

namespace
{
template <typename T> T* makeParameter()
{
  T* parameter = new (std::nothrow) T();
  if (parameter != nullptr)
    parameter->deferRelease();
  return parameter;
}
} // namespace

void LayoutParameter::copyFrom(LayoutParameter* model)
{
  if (model != nullptr)
    marginValue = model->marginValue;
}

LayoutParameter* LayoutParameter::duplicate()
{
  LayoutParameter* copy = makeBlankCopy();
  if (copy != nullptr)
    copy->copyFrom(this);
  return copy;
}

LinearLayoutParameter* LinearLayoutParameter::make()
{
  return makeParameter<LinearLayoutParameter>();
}

void LinearLayoutParameter::copyFrom(LayoutParameter* model)
{
  LayoutParameter::copyFrom(model);
  // A model of another kind still hands over its margin; the failed cast only skips the gravity.
  if (auto* linear = dynamic_cast<LinearLayoutParameter*>(model))
    gravityValue = linear->gravityValue;
}

RelativeLayoutParameter* RelativeLayoutParameter::make()
{
  return makeParameter<RelativeLayoutParameter>();
}

void RelativeLayoutParameter::copyFrom(LayoutParameter* model)
{
  LayoutParameter::copyFrom(model);
  if (auto* relative = dynamic_cast<RelativeLayoutParameter*>(model))
  {
    // The placed flag is not copied, so a duplicate starts out unplaced.
    alignValue = relative->alignValue;
    relativeNameValue = relative->relativeNameValue;
    relativeToNameValue = relative->relativeToNameValue;
  }
}

} // namespace engine::ui
