// Node colour and opacity with their cascades, components, and the glue to the Scheduler and the
// ActionManager and the EventDispatcher.
#include "engine/runtime/EventDispatcher.h"
#include "engine/runtime/Scheduler.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Component.h"
#include "engine/scene/Node.h"

#include <new>

namespace engine
{

namespace
{

// own × parent / 255, truncated: 128 under 128 gives 64.
std::uint8_t cascadeChannel(std::uint8_t own, std::uint8_t parentValue)
{
  // The operands are promoted to int, so the largest product, 65025, cannot overflow. A 255 on
  // either side returns the other value unchanged, which makes 255 the neutral parent value; 200
  // under 100 gives 78.
  return static_cast<std::uint8_t>(static_cast<double>(own * parentValue) / 255.0);
}

} // namespace

void Node::assignOpacity(std::uint8_t value)
{
  // The shown value set here is provisional, since the refresh recomputes it from the parent: 200
  // under a cascading parent shown at 128 ends as 100.
  opacity = shownOpacity = value;
  refreshCascadedOpacity();
}

void Node::propagateParentOpacity(std::uint8_t parentOpacity)
{
  // Starts from the node's own opacity and not from the last shown one, so repeated passes do not
  // compound the fade.
  shownOpacity = cascadeChannel(opacity, parentOpacity);
  refreshColourState();
  // The flag governs only the way down: the node itself has already taken the parent's value, but
  // its children are left untouched.
  if (!opacityCascades)
  {
    return;
  }
  for (Node* child : children)
  {
    child->propagateParentOpacity(shownOpacity);
  }
}

bool Node::shownOpacityFollowsParent() const
{
  const std::uint8_t parentOpacity =
      parent != nullptr && parent->isOpacityCascading() ? parent->readShownOpacity() : std::uint8_t(255);
  // The same truncating helper produces both sides, so an exact comparison is enough.
  return shownOpacity == cascadeChannel(opacity, parentOpacity);
}

bool Node::shownColourFollowsParent() const
{
  const ByteRGB parentColour =
      parent != nullptr && parent->isColourCascading() ? parent->readShownColour() : ByteRGB(255, 255, 255);
  return shownColour == ByteRGB(cascadeChannel(colour.r, parentColour.r),
                                cascadeChannel(colour.g, parentColour.g),
                                cascadeChannel(colour.b, parentColour.b));
}

void Node::refreshCascadedOpacity()
{
  // A missing parent, or one that does not cascade, counts as 255, so the node shows its own
  // opacity.
  const std::uint8_t parentOpacity =
      parent != nullptr && parent->isOpacityCascading() ? parent->readShownOpacity() : std::uint8_t(255);
  propagateParentOpacity(parentOpacity);
}

void Node::assignOpacityCascading(bool on)
{
  if (opacityCascades == on)
  {
    return;
  }
  // Must be set before the refresh, because propagateParentOpacity reads it to decide whether to
  // go down to the children.
  opacityCascades = on;
  if (on)
  {
    refreshCascadedOpacity();
  }
  else
  {
    stopOpacityCascade();
  }
}

void Node::stopOpacityCascade()
{
  shownOpacity = opacity;
  for (Node* child : children)
  {
    // Passing 255 gives each child its own opacity back; a child that cascades itself then hands
    // that value on to its own children.
    child->propagateParentOpacity(255);
  }
}

void Node::assignColour(const ByteRGB& value)
{
  colour = shownColour = value;
  refreshCascadedColour();
}

void Node::propagateParentColour(const ByteRGB& parentColour)
{
  // Each channel is scaled separately: (200, 100, 50) under (128, 255, 0) shows as (100, 100, 0).
  shownColour = ByteRGB(cascadeChannel(colour.r, parentColour.r), cascadeChannel(colour.g, parentColour.g),
                        cascadeChannel(colour.b, parentColour.b));
  refreshColourState();
  if (!colourCascades)
  {
    return;
  }
  for (Node* child : children)
  {
    child->propagateParentColour(shownColour);
  }
}

void Node::refreshCascadedColour()
{
  const ByteRGB parentColour =
      parent != nullptr && parent->isColourCascading() ? parent->readShownColour() : ByteRGB(255, 255, 255);
  propagateParentColour(parentColour);
}

void Node::assignColourCascading(bool on)
{
  if (colourCascades == on)
  {
    return;
  }
  colourCascades = on;
  if (on)
  {
    refreshCascadedColour();
  }
  else
  {
    stopColourCascade();
  }
}

void Node::stopColourCascade()
{
  for (Node* child : children)
  {
    child->propagateParentColour(ByteRGB(255, 255, 255));
  }
}

Action* Node::startAction(Action* action)
{
  if (actionManager != nullptr)
  {
    actionManager->enlistAction(action, this, !onStage);
  }
  // The action comes back even when there is no manager to enlist it, so the result does not tell
  // whether it will run.
  return action;
}

void Node::haltAction(Action* action)
{
  if (actionManager != nullptr)
  {
    actionManager->haltAction(action);
  }
}

void Node::haltAllActions()
{
  if (actionManager != nullptr)
  {
    actionManager->haltAllForTarget(this);
  }
}

Action* Node::findActionByTag(std::int32_t value) const
{
  return actionManager == nullptr ? nullptr : actionManager->findActionByTag(value, this);
}

void Node::startPerFrameUpdateAtPriority(std::int32_t priority)
{
  if (scheduler != nullptr)
  {
    scheduler->scheduleUpdate(this, priority, !onStage);
  }
}

void Node::stopPerFrameUpdate()
{
  if (scheduler != nullptr)
  {
    scheduler->removeFrameCallback(this);
  }
}

void Node::cancelAllScheduled()
{
  if (scheduler != nullptr)
  {
    scheduler->cancelAllForTarget(this);
  }
}

void Node::stepFrame(float dt)
{
  if (components != nullptr && !components->isEmpty())
  {
    components->stepAll(dt);
  }
}

void Node::resumeWork()
{
  if (scheduler != nullptr)
  {
    scheduler->thawTarget(this);
  }
  if (actionManager != nullptr)
  {
    actionManager->thawTarget(this);
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->resumeListenersOfNode(this, false);
  }
}

void Node::pauseWork()
{
  if (scheduler != nullptr)
  {
    scheduler->freezeTarget(this);
  }
  if (actionManager != nullptr)
  {
    actionManager->freezeTarget(this);
  }
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->pauseListenersOfNode(this, false);
  }
}

void Node::assignEventDispatcher(EventDispatcher* dispatcher)
{
  if (dispatcher == eventDispatcher)
  {
    return;
  }
  if (eventDispatcher != nullptr)
  {
    // Must come before the reference is dropped, since that may destroy the old dispatcher.
    eventDispatcher->dropListenersOfNode(this, false);
    eventDispatcher->dropReference();
  }
  eventDispatcher = dispatcher;
  if (eventDispatcher != nullptr)
  {
    eventDispatcher->addReference();
  }
}

void Node::assignScheduler(Scheduler* value)
{
  if (value == scheduler)
  {
    return;
  }
  if (scheduler != nullptr)
  {
    // Work scheduled for this node is cancelled, not carried over, so callers must schedule it
    // again on the new scheduler.
    scheduler->cancelAllForTarget(this);
  }
  if (value != nullptr)
  {
    // The new scheduler is held before the old one is let go, so it survives even if the old one
    // held its last other reference.
    value->addReference();
  }
  if (scheduler != nullptr)
  {
    scheduler->dropReference();
  }
  scheduler = value;
}

void Node::assignActionManager(ActionManager* manager)
{
  if (manager == actionManager)
  {
    return;
  }
  if (actionManager != nullptr)
  {
    // Running actions end here and do not move to the new manager; the references are then
    // exchanged in the same order as in assignScheduler.
    actionManager->haltAllForTarget(this);
  }
  if (manager != nullptr)
  {
    manager->addReference();
  }
  if (actionManager != nullptr)
  {
    actionManager->dropReference();
  }
  actionManager = manager;
}

bool Node::attachComponent(Component* component)
{
  // The table is made on the first attach, so a node without components carries just a null
  // pointer, which the other component methods treat as an empty table. If the allocation fails,
  // nothing is scheduled or attached.
  if (components == nullptr)
  {
    components.reset(new (std::nothrow) ComponentTable(this));
    if (components == nullptr)
    {
      return false;
    }
  }
  // Asks for updates at priority 0; with no scheduler this does nothing and the component is still
  // passed to the table.
  startPerFrameUpdate();
  return components->attach(component);
}

bool Node::detachComponentNamed(const std::string& componentName)
{
  return components != nullptr && components->detachNamed(componentName);
}

bool Node::detachComponent(Component* component)
{
  return components != nullptr && components->detach(component);
}

void Node::detachAllComponents()
{
  if (components != nullptr)
  {
    components->detachAll();
  }
}

Component* Node::findComponent(const std::string& componentName) const
{
  return components == nullptr ? nullptr : components->find(componentName);
}

} // namespace engine
