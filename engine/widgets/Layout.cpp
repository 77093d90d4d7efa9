/*
 * Arranges child widgets in a row, in a column or relative to each other, paints an optional
 * backdrop and can clip its content to its own rectangle. Changes to the children, the size or the
 * layout type only set layoutDirty; traverse runs the pending pass just before drawing, and
 * forceLayout runs it at once. The backdrop is a colour or gradient layer with an image above it,
 * held as protected children. The clipping shape is not a child, so stage, depth and camera
 * changes are passed on to it by hand.
 */
#include "engine/widgets/Layout.h"

#include "engine/foundation/ObjectFactory.h"
#include "engine/render/RenderCommands.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Director.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/Layer.h"
#include "engine/widgets/LayoutParameter.h"
#include "engine/widgets/Scale9Sprite.h"
#include "engine/widgets/StencilStateManager.h"

namespace engine::ui
{

namespace
{
const ObjectFactory::TypeEntry layoutFactoryEntry("Layout", []() -> Ref* { return Layout::make(); });
} // namespace

Layout::Layout() : stencilState(std::make_unique<StencilStateManager>())
{
  afterStencilCommand = std::make_unique<CallbackCommand>();
}

Layout::~Layout()
{
  if (stencilShape != nullptr)
  {
    if (stencilShape->isOnStage())
      stencilShape->leaveStage();
    stencilShape->dropReference();
    stencilShape = nullptr;
  }
}

Layout* Layout::make()
{
  return makePrepared<Layout>();
}

bool Layout::prepare()
{
  if (!Widget::prepare())
    return false;
  assignIgnoreContentSize(false);
  assignContentExtent(Extent2F());
  assignAnchor(Vector2F());
  searchFunction = [this](FocusDirection direction, Widget* base)
  { return nearestChildIndex(direction, base); };
  return true;
}

// ---- Layout pass ----

void Layout::chooseLayoutType(LayoutType value)
{
  // The type must be set first, since supplyLayoutParameter reads it. The loop runs over a copy
  // that holds each child, so it stays valid if the list changes.
  type = value;
  RefVector<Node> kids = children;
  for (Node* child : kids)
    if (auto* widget = dynamic_cast<Widget*>(child))
      supplyLayoutParameter(widget);
  layoutDirty = true;
}

void Layout::forceLayout()
{
  requestLayout();
  runLayout();
}

void Layout::runLayout()
{
  if (!layoutDirty)
    return;
  sortChildrenByDepth();
  if (LayoutManager* manager = makeLayoutManager())
    manager->arrange(this);
  // Cleared last, so that a resize of this layout during arrange does not order another pass for
  // the next frame.
  layoutDirty = false;
}

LayoutManager* Layout::makeLayoutManager()
{
  switch (type)
  {
  case LayoutType::LinearVertical:
    return LinearVerticalLayoutManager::make();
  case LayoutType::LinearHorizontal:
    return LinearHorizontalLayoutManager::make();
  case LayoutType::Relative:
    return RelativeLayoutManager::make();
  default:
    // Other types have no manager: runLayout then arranges nothing but still clears the flag.
    return nullptr;
  }
}

void Layout::supplyLayoutParameter(Widget* child)
{
  if (child == nullptr)
    return;
  LayoutParameter* current = child->readLayoutParameter();
  switch (type)
  {
  case LayoutType::LinearVertical:
  case LayoutType::LinearHorizontal:
    // A null parameter or one of another kind fails the cast, and a fresh linear one is stored.
    // Going from vertical to horizontal keeps the parameter the child already has.
    if (dynamic_cast<LinearLayoutParameter*>(current) == nullptr)
      child->storeLayoutParameter(LinearLayoutParameter::make());
    break;
  case LayoutType::Relative:
    if (dynamic_cast<RelativeLayoutParameter*>(current) == nullptr)
      child->storeLayoutParameter(RelativeLayoutParameter::make());
    break;
  default:
    break;
  }
}

// ---- Children ----

void Layout::attachChild(Node* child)
{
  if (child == nullptr)
    return;
  attachChildWithTag(child, child->readLocalDepth(), child->readTag());
}

void Layout::attachChildAtDepth(Node* child, std::int32_t depth)
{
  if (child == nullptr)
    return;
  attachChildWithTag(child, depth, child->readTag());
}

void Layout::attachChildWithTag(Node* child, std::int32_t depth, std::int32_t childTag)
{
  if (child == nullptr)
    return;
  if (auto* widget = dynamic_cast<Widget*>(child))
    supplyLayoutParameter(widget);
  // The layout's depth replaces whatever global depth the child had, so that it is queued together
  // with its parent.
  child->assignGlobalDepth(globalDepth);
  Widget::attachChildWithTag(child, depth, childTag);
  layoutDirty = true;
}

void Layout::attachChildWithName(Node* child, std::int32_t depth, const std::string& childName)
{
  if (child == nullptr)
    return;
  if (auto* widget = dynamic_cast<Widget*>(child))
    supplyLayoutParameter(widget);
  child->assignGlobalDepth(globalDepth);
  Widget::attachChildWithName(child, depth, childName);
  layoutDirty = true;
}

void Layout::detachChild(Node* child, bool cleanup)
{
  Widget::detachChild(child, cleanup);
  layoutDirty = true;
}

void Layout::detachAllChildrenAndCleanup()
{
  Widget::detachAllChildrenAndCleanup();
  layoutDirty = true;
}

void Layout::detachAllChildren(bool cleanup)
{
  Widget::detachAllChildren(cleanup);
  layoutDirty = true;
}

// ---- Scene-graph hooks ----

void Layout::enterStage()
{
  Widget::enterStage();
  // The stencil is not among the children, so the base call does not reach it.
  if (stencilShape != nullptr)
    stencilShape->enterStage();
  layoutDirty = true;
}

void Layout::leaveStage()
{
  Widget::leaveStage();
  if (stencilShape != nullptr)
    stencilShape->leaveStage();
}

void Layout::assignGlobalDepth(float depth)
{
  Widget::assignGlobalDepth(depth);
  if (stencilShape != nullptr)
    stencilShape->assignGlobalDepth(depth);
  for (Node* child : children)
    child->assignGlobalDepth(depth);
}

void Layout::assignCameraMask(std::uint16_t mask, bool applyToChildren)
{
  Widget::assignCameraMask(mask, applyToChildren);
  if (stencilShape != nullptr)
    stencilShape->assignCameraMask(mask, applyToChildren);
}

void Layout::traverse(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  if (!visible)
    return;
  noteDrawn();
  // Pending sizes and positions are settled here, ahead of either drawing path, so a change shows
  // in the same frame.
  fitRenderers();
  runLayout();
  if (clipping)
    traverseClipped(renderer, parentModelView, parentFlags);
  else
    ProtectedNode::traverse(renderer, parentModelView, parentFlags);
}

void Layout::sizeChanged()
{
  Widget::sizeChanged();
  // The rectangle was drawn for the old size, so the clip area would lag behind without this.
  if (clipping)
    drawStencilRectangle();
  layoutDirty = true;
  if (backdropRenderer != nullptr)
  {
    backdropRenderer->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
    // A sliced backdrop fills the layout, while a plain one keeps its natural size: in a 200 by
    // 100 layout a 50 by 50 image stays 50 by 50, centred at (100, 50).
    backdropRenderer->assignPreferredSize(backdropSlice ? contentExtent : backdropImageSize);
  }
  if (colourLayer != nullptr)
    colourLayer->assignContentExtent(contentExtent);
  if (gradientLayer != nullptr)
    gradientLayer->assignContentExtent(contentExtent);
}

// ---- Clipping ----

void Layout::enableClipping(bool on)
{
  if (clipping == on)
    return;
  clipping = on;
  if (on)
  {
    stencilShape = DrawNode::make(2.0f);
    if (stencilShape == nullptr)
    {
      // Rolled back, so traverse keeps to the unclipped path and a later call can try again.
      clipping = false;
      return;
    }
    stencilShape->assignGlobalDepth(globalDepth);
    // If the layout is already on the stage, its enterStage has run without this new stencil, so
    // the stencil has to enter here.
    if (onStage)
      stencilShape->enterStage();
    // This is the layout's own reference, dropped when clipping is turned off or in the
    // destructor.
    stencilShape->addReference();
    drawStencilRectangle();
  }
  else
  {
    if (stencilShape != nullptr)
    {
      if (onStage)
        stencilShape->leaveStage();
      stencilShape->dropReference();
    }
    stencilShape = nullptr;
  }
}

void Layout::drawStencilRectangle()
{
  if (stencilShape == nullptr)
    return;
  // Without erasing, the old polygons would remain, and a shrunken layout would still let through
  // its former area.
  stencilShape->eraseAll();
  const Vector2F corners[4] = {Vector2F(0.0f, 0.0f), Vector2F(contentExtent.width, 0.0f),
                               Vector2F(contentExtent.width, contentExtent.height),
                               Vector2F(0.0f, contentExtent.height)};
  const Color4F green(0.0f, 1.0f, 0.0f, 1.0f);
  stencilShape->addPolygon(corners, 4, green, 0.0f, green);
}

// Draws in three steps inside one group command: the stencil shape, a callback for the stencil
// state, then the children and the layout's own drawing. With no renderer the group steps are
// skipped, but the children are still traversed.
void Layout::traverseClipped(Renderer* renderer, const Matrix4F& parentModelView, std::uint32_t parentFlags)
{
  const std::uint32_t flags = combineParentTransform(parentModelView, parentFlags);
  const Matrix4F modelView = modelViewMatrix;
  if (director != nullptr)
  {
    director->duplicateTopMatrix(Director::ModelView);
    director->replaceTopMatrix(Director::ModelView, modelView);
  }
  // The group's queue id is taken on the first clipped drawing, so that layouts that never clip hold
  // none.
  if (groupCommand == nullptr && renderer != nullptr)
    groupCommand = std::make_unique<GroupCommand>(*renderer);
  const bool grouped = renderer != nullptr && groupCommand != nullptr;
  if (grouped)
  {
    groupCommand->resetWithOrder(globalDepth);
    // Submitted before enterQueue, so the group itself lands in the outer queue and what follows
    // lands inside it; leaveQueue below must match.
    renderer->submitCommand(groupCommand.get());
    renderer->enterQueue(groupCommand->readQueueId());
    stencilState->beginVisit(globalDepth, modelView, contentExtent);
  }
  if (stencilShape != nullptr)
    stencilShape->traverse(renderer, modelView, flags);
  if (grouped)
  {
    afterStencilCommand->prepare(globalDepth);
    // Runs when the renderer reaches the command, not during this traversal, so it captures the
    // state object and no locals.
    afterStencilCommand->callable = [state = stencilState.get()] { state->afterStencilDrawn(); };
    renderer->submitCommand(afterStencilCommand.get());
  }

  sortChildrenByDepth();
  sortProtectedChildrenByDepth();
  // Copies holding each child: a child's traversal may change either list.
  const RefVector<Node> ordinary = children;
  const RefVector<Node> own = readProtectedChildren();
  std::size_t i = 0;
  // Negative depths come first, ordinary children before protected ones. With ordinary depths -1,
  // 0 and 3 and a backdrop at -2 and -1, the order is ordinary -1, backdrop -2 and -1, the
  // layout's own drawing, then ordinary 0 and 3, so an ordinary child of negative depth lies
  // beneath the backdrop. The indices carry on into the later loops, which finish each list.
  for (; i < ordinary.size() && ordinary[i]->readLocalDepth() < 0; ++i)
    if (ordinary[i]->readParent() == this)
      ordinary[i]->traverse(renderer, modelView, flags);
  std::size_t j = 0;
  for (; j < own.size() && own[j]->readLocalDepth() < 0; ++j)
    if (own[j]->readParent() == this)
      own[j]->traverse(renderer, modelView, flags);
  if (isSeenByVisitingCamera())
    emitDrawCommands(renderer, modelView, flags);
  for (; j < own.size(); ++j)
    if (own[j]->readParent() == this)
      own[j]->traverse(renderer, modelView, flags);
  for (; i < ordinary.size(); ++i)
    if (ordinary[i]->readParent() == this)
      ordinary[i]->traverse(renderer, modelView, flags);

  if (grouped)
  {
    stencilState->finishVisit(globalDepth);
    renderer->leaveQueue();
  }
  if (director != nullptr)
    director->discardTopMatrix(Director::ModelView);
}

// ---- Background ----

void Layout::makeBackdropRenderer()
{
  if (backdropRenderer != nullptr)
    return;
  backdropRenderer = Scale9Sprite::make();
  if (backdropRenderer == nullptr)
    return;
  backdropRenderer->assignSliceMode(Scale9Sprite::SliceMode::Simple);
  attachProtectedChildWithTag(backdropRenderer, -1, -1);
  backdropRenderer->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
}

void Layout::setBackdropSliceEnabled(bool on)
{
  if (backdropSlice == on)
    return;
  backdropSlice = on;
  if (backdropRenderer == nullptr)
  {
    makeBackdropRenderer();
    if (backdropRenderer == nullptr)
      return;
    setBackdropImage(backdropName, backdropImageKind);
  }
  backdropRenderer->assignSliceMode(on ? Scale9Sprite::SliceMode::Slice : Scale9Sprite::SliceMode::Simple);
  backdropRenderer->assignPreferredSize(on ? contentExtent : backdropImageSize);
  if (on)
    backdropRenderer->assignCapInsets(backdropInsets);
}

void Layout::setBackdropImage(const std::string& name, std::int32_t kind)
{
  // An empty name is ignored and does not clear the current picture.
  if (name.empty())
    return;
  if (backdropRenderer == nullptr)
  {
    makeBackdropRenderer();
    if (backdropRenderer == nullptr)
      return;
    backdropRenderer->assignSliceMode(backdropSlice ? Scale9Sprite::SliceMode::Slice
                                                    : Scale9Sprite::SliceMode::Simple);
  }
  backdropName = name;
  backdropImageKind = kind;
  if (kind == 1)
    backdropRenderer->prepareFromFrameName(name);
  else if (kind == 0)
    backdropRenderer->prepareFromFile(name);
  // Taken right after loading, before assignPreferredSize changes the sprite, so it is the
  // picture's natural size.
  backdropImageSize = backdropRenderer->readContentExtent();
  backdropRenderer->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
  backdropRenderer->assignPreferredSize(backdropSlice ? contentExtent : backdropImageSize);
  // Colour and opacity may have been set before a renderer existed; the stored values take effect
  // here.
  backdropRenderer->assignColour(backdropImageColour);
  backdropRenderer->assignOpacity(backdropImageOpacity);
}

void Layout::setBackdropSliceInsets(const Box2F& insets)
{
  backdropInsets = insets;
  if (backdropSlice && backdropRenderer != nullptr)
    backdropRenderer->assignCapInsets(insets);
}

void Layout::setBackdropFillKind(BackdropFillKind kind)
{
  if (fillKind == kind)
    return;
  switch (fillKind)
  {
  case BackdropFillKind::Solid:
    if (colourLayer != nullptr)
      detachProtectedChild(colourLayer, true);
    // The pointer is cleared along with the detachment, since the layer may be freed by it and the
    // setters test for null.
    colourLayer = nullptr;
    break;
  case BackdropFillKind::Gradient:
    if (gradientLayer != nullptr)
      detachProtectedChild(gradientLayer, true);
    gradientLayer = nullptr;
    break;
  default:
    if (colourLayer != nullptr)
      detachProtectedChild(colourLayer, true);
    if (gradientLayer != nullptr)
      detachProtectedChild(gradientLayer, true);
    colourLayer = nullptr;
    gradientLayer = nullptr;
    break;
  }
  fillKind = kind;
  if (kind == BackdropFillKind::Gradient)
  {
    gradientLayer = LayerGradient::make();
    // The kind is already recorded, so without a layer the setters just store their values.
    if (gradientLayer == nullptr)
      return;
    gradientLayer->assignContentExtent(contentExtent);
    gradientLayer->assignOpacity(fillOpacity);
    gradientLayer->assignStartColour(gradientStart);
    gradientLayer->assignEndColour(gradientEnd);
    gradientLayer->assignDirection(gradientVector);
    // Depth -2 places the fill under the backdrop image, which sits at -1.
    attachProtectedChildWithTag(gradientLayer, -2, -1);
  }
  else if (kind == BackdropFillKind::Solid)
  {
    colourLayer = LayerColor::make();
    if (colourLayer == nullptr)
      return;
    colourLayer->assignContentExtent(contentExtent);
    colourLayer->assignOpacity(fillOpacity);
    colourLayer->assignColour(solidColour);
    attachProtectedChildWithTag(colourLayer, -2, -1);
  }
}

void Layout::setBackdropColor(const ByteRGB& colour)
{
  solidColour = colour;
  if (colourLayer != nullptr)
    colourLayer->assignColour(colour);
}

void Layout::setBackdropGradient(const ByteRGB& start, const ByteRGB& end)
{
  gradientStart = start;
  if (gradientLayer != nullptr)
    gradientLayer->assignStartColour(start);
  gradientEnd = end;
  if (gradientLayer != nullptr)
    gradientLayer->assignEndColour(end);
}

void Layout::setBackdropOpacity(std::uint8_t value)
{
  // One opacity serves both kinds of fill, so it carries over when the kind changes.
  fillOpacity = value;
  if (fillKind == BackdropFillKind::Gradient && gradientLayer != nullptr)
    gradientLayer->assignOpacity(value);
  else if (fillKind == BackdropFillKind::Solid && colourLayer != nullptr)
    colourLayer->assignOpacity(value);
}

void Layout::setBackdropVector(const Vector2F& vector)
{
  gradientVector = vector;
  if (gradientLayer != nullptr)
    gradientLayer->assignDirection(vector);
}

void Layout::setBackdropImageColor(const ByteRGB& colour)
{
  backdropImageColour = colour;
  if (backdropRenderer != nullptr)
    backdropRenderer->assignColour(colour);
}

void Layout::setBackdropImageOpacity(std::uint8_t value)
{
  backdropImageOpacity = value;
  if (backdropRenderer != nullptr)
    backdropRenderer->assignOpacity(value);
}

// ---- Cloning ----

void Layout::copyKindProperties(Widget* model)
{
  auto* layout = dynamic_cast<Layout*>(model);
  if (layout == nullptr)
    return;
  // Set before the image, because setBackdropImage picks the preferred size from this flag.
  setBackdropSliceEnabled(layout->backdropSlice);
  setBackdropImage(layout->backdropName, layout->backdropImageKind);
  setBackdropSliceInsets(layout->backdropInsets);
  setBackdropFillKind(layout->fillKind);
  setBackdropColor(layout->solidColour);
  setBackdropGradient(layout->gradientStart, layout->gradientEnd);
  setBackdropOpacity(layout->fillOpacity);
  setBackdropVector(layout->gradientVector);
  // Through the getter: a scroll view's type is its content area's.
  chooseLayoutType(layout->layoutType());
  // Builds a stencil of this layout's own, using its current size and depth, and shares nothing
  // with the model's.
  enableClipping(layout->clipping);
  touchIntercept = layout->touchIntercept;
}

} // namespace engine::ui
