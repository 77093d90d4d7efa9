/*
 * Supplies the callables through which layout loading reaches widgets and layout components while
 * handling plain nodes. The loader hooks find the widget behind a node by a dynamic cast and pass
 * over a node of another kind. The binder wraps a node's layout component in a setter object that
 * forwards each call to it.
 */
#include "engine/editor/WidgetBindings.h"

#include "engine/widgets/LayoutComponent.h"
#include "engine/widgets/ListView.h"
#include "engine/widgets/PageView.h"
#include "engine/widgets/Widget.h"

#include <memory>
#include <utility>

namespace editor
{

namespace
{

// Borrows the component and neither retains nor frees it, so a setter object must not be used
// after its component is gone.
class WidgetLayoutSetters final : public LayoutComponentSetters
{
public:
  explicit WidgetLayoutSetters(engine::ui::LayoutComponent* component) : component(component) {}

  void enablePercentX(bool on) override { component->enablePositionPercentX(on); }
  void enablePercentY(bool on) override { component->enablePositionPercentY(on); }
  void assignPercentX(float fraction) override { component->assignPositionPercentX(fraction); }
  void assignPercentY(float fraction) override { component->assignPositionPercentY(fraction); }
  void enablePercentWidth(bool on) override { component->enablePercentWidth(on); }
  void enablePercentHeight(bool on) override { component->enablePercentHeight(on); }
  void assignPercentWidth(float fraction) override { component->assignPercentWidth(fraction); }
  void assignPercentHeight(float fraction) override { component->assignPercentHeight(fraction); }
  void enableStretchWidth(bool on) override { component->enableStretchWidth(on); }
  void enableStretchHeight(bool on) override { component->enableStretchHeight(on); }
  // The dock numbers are the edge enumerators' values (none, left/bottom, right/top, both).
  void assignHorizontalDock(int dock) override
  {
    // The range is checked before the cast so that the component receives only named edges: 3
    // passes as it is, while 4 or -1 becomes None.
    component->assignHorizontalEdge(dock >= 0 && dock <= 3 ? static_cast<engine::ui::LayoutComponent::HorizontalEdge>(dock)
                                                           : engine::ui::LayoutComponent::HorizontalEdge::None);
  }
  void assignVerticalDock(int dock) override
  {
    component->assignVerticalEdge(dock >= 0 && dock <= 3 ? static_cast<engine::ui::LayoutComponent::VerticalEdge>(dock)
                                                         : engine::ui::LayoutComponent::VerticalEdge::None);
  }
  void assignTopMargin(float margin) override { component->assignTopMargin(margin); }
  void assignBottomMargin(float margin) override { component->assignBottomMargin(margin); }
  void assignLeftMargin(float margin) override { component->assignLeftMargin(margin); }
  void assignRightMargin(float margin) override { component->assignRightMargin(margin); }

private:
  engine::ui::LayoutComponent* component;
};

// A null node gives null as well, since dynamic_cast passes null through; the hooks rely on this
// and make no null check of their own.
engine::ui::Widget* asWidget(engine::Node* node)
{
  return dynamic_cast<engine::ui::Widget*>(node);
}

} // namespace

engine::LayoutLoader::WidgetHooks widgetLoaderHooks()
{
  engine::LayoutLoader::WidgetHooks hooks;
  // On false both strings are left untouched, so the caller must look at the result before using
  // them.
  hooks.readCallbackTexts = [](engine::Node* node, std::string* name, std::string* type) {
    engine::ui::Widget* widget = asWidget(node);
    if (widget == nullptr)
    {
      return false;
    }
    *name = widget->readCallbackName();
    *type = widget->readCallbackType();
    return true;
  };
  hooks.setClickCallback = [](engine::Node* node, WidgetCallBackHandlerProtocol::ClickCallback callback) {
    if (engine::ui::Widget* widget = asWidget(node))
    {
      widget->setClickCallback(std::move(callback));
    }
  };
  hooks.setTouchCallback = [](engine::Node* node, WidgetCallBackHandlerProtocol::TouchCallback callback) {
    if (engine::ui::Widget* widget = asWidget(node))
    {
      // The widget reports an enumerator while the protocol's callback takes an int, hence the
      // wrapper. It owns the moved callback, which therefore lives as long as the widget keeps the
      // wrapper. The callback should hold a target, because calling an empty std::function throws.
      widget->setTouchCallback([callback = std::move(callback)](engine::Ref* sender, engine::ui::Widget::TouchEventType kind) {
        callback(sender, static_cast<int>(kind));
      });
    }
  };
  hooks.setEventCallback = [](engine::Node* node, WidgetCallBackHandlerProtocol::EventCallback callback) {
    if (engine::ui::Widget* widget = asWidget(node))
    {
      widget->setEventCallback([callback = std::move(callback)](engine::Ref* sender, std::int32_t code) {
        callback(sender, static_cast<int>(code));
      });
    }
  };
  // Page views take only panels, as pages; list views only widgets, as items. Anything else given to
  // either is left out of the tree.
  hooks.attachByContainerRule = [](engine::Node* parent, engine::Node* child) {
    // The result says whether a container rule applied, not whether the child was attached. A
    // button given to a page view is dropped and still gives true; false leaves the attaching to
    // the caller.
    if (auto* pages = dynamic_cast<engine::ui::PageView*>(parent))
    {
      if (auto* page = dynamic_cast<engine::ui::Layout*>(child))
      {
        pages->appendPage(page);
      }
      return true;
    }
    if (auto* list = dynamic_cast<engine::ui::ListView*>(parent))
    {
      if (auto* item = asWidget(child))
      {
        list->appendItem(item);
      }
      return true;
    }
    return false;
  };
  return hooks;
}

LayoutComponentBinder widgetLayoutComponentBinder()
{
  return [](engine::Node* node) -> std::unique_ptr<LayoutComponentSetters> {
    // The caller owns only the returned wrapper. A null component gives a null result, which the
    // caller has to check.
    engine::ui::LayoutComponent* component = engine::ui::LayoutComponent::bindToNode(node);
    if (component == nullptr)
    {
      return nullptr;
    }
    return std::make_unique<WidgetLayoutSetters>(component);
  };
}

} // namespace editor
