/*
 * Pairs each header with a page container and shows the page of the selected pair. A tap reaches
 * confirmTouch on the header, which ticks it and raises the change; the callback stored by
 * addTabAt carries that to handleHeaderEvent, which swaps the old tab for the new one and tells
 * the listener. The selection is a pointer to a tab record, so it survives inserts that shift the
 * indices. Both halves are protected children of the control, and a record is dropped once either
 * half has left. Positions come from the control's extent, the header size and the dock.
 */
#include "engine/widgets/TabControl.h"

#include "engine/foundation/FileUtils.h"
#include "engine/scene/RefVector.h"
#include "engine/scene/Sprite.h"
#include "engine/text/Label.h"
#include "engine/text/TrueTypeConfig.h"

#include <algorithm>
#include <cctype>
#include <new>

namespace engine::ui
{

// ---- Header ----

TabHeader::~TabHeader() = default;

// Returns null when allocation or preparation fails. On success the release is deferred, so a
// caller that wants to keep the header must attach or hold it.
TabHeader* TabHeader::make()
{
  auto* header = new (std::nothrow) TabHeader();
  if (header == nullptr)
    return nullptr;
  if (!header->prepare())
  {
    header->dropReference();
    return nullptr;
  }
  if (header->tickRenderer() != nullptr)
    header->tickRenderer()->assignVisibility(false);
  // The same anchor headerAnchor gives for the top dock, which is the control's default; addTabAt
  // replaces it with the one for the dock in use.
  header->assignAnchor(Vector2F(0.5f, 0.0f));
  header->deferRelease();
  return header;
}

void TabHeader::prepareRenderers()
{
  AbstractCheckButton::prepareRenderers();
  // The sprites go to depth -2 so that the title, attached at -1, is drawn over them. A renderer
  // that was not made is skipped.
  for (Sprite* sprite :
       {boxRenderer(), boxPressedRenderer(), tickRenderer(), boxDisabledRenderer(), tickDisabledRenderer()})
    if (sprite != nullptr)
      changeProtectedChildDepth(sprite, -2);
  title = Label::makeEmpty();
  if (title != nullptr)
    attachProtectedChildWithTag(title, -1, -1);
}

void TabHeader::centreTitle()
{
  if (title != nullptr)
    title->assignPosition(Vector2F(contentExtent.width * 0.5f, contentExtent.height * 0.5f));
}

void TabHeader::refreshNodeSize()
{
  // Calls Node's version directly to put back customSize, so a longer title or larger font does
  // not resize the header. The sizeChanged call after it centres the title again.
  Node::assignContentExtent(customSize);
  sizeChanged();
}

void TabHeader::sizeChanged()
{
  AbstractCheckButton::sizeChanged();
  centreTitle();
}

void TabHeader::assignTitleText(const std::string& text)
{
  if (title == nullptr || title->readText() == text)
    return;
  title->assignText(text);
  refreshNodeSize();
}

void TabHeader::assignTitleColour(const ByteRGBA& colour)
{
  if (title != nullptr)
    title->assignTextColour(colour);
}

void TabHeader::assignTitleFontSize(float size)
{
  // Stored before the title is checked and whatever the font kind, because assignTitleFontName
  // reads it for the next TrueType or system font. With a bitmap font the label itself is left
  // alone.
  fontSize = size;
  if (title == nullptr)
    return;
  if (kind == FontKind::TrueType)
  {
    TrueTypeConfig config = title->readTrueTypeConfig();
    config.fontSize = size;
    title->assignTrueTypeConfig(config);
  }
  else if (kind == FontKind::System)
  {
    title->assignSystemFontSize(size);
  }
  if (kind != FontKind::BitmapFont)
    refreshNodeSize();
}

void TabHeader::assignTitleFontName(const std::string& name)
{
  if (title == nullptr)
    return;
  // An existing file is loaded as a font; any other name is taken as the name of a system font.
  if (FileUtils::shared()->isFileExist(name))
  {
    std::string lower = name;
    // Lower case lets TITLE.FNT match as well. The lambda takes unsigned char because std::tolower
    // is undefined for negative values other than EOF.
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.find(".fnt") != std::string::npos)
    {
      title->assignBitmapFont(name, 0.0f);
      kind = FontKind::BitmapFont;
    }
    else
    {
      TrueTypeConfig config = title->readTrueTypeConfig();
      config.fontFilePath = name;
      config.fontSize = fontSize;
      title->assignTrueTypeConfig(config);
      kind = FontKind::TrueType;
    }
  }
  else
  {
    title->assignSystemFontName(name);
    // Tests the kind of the font being replaced, so it has to run before kind is overwritten
    // below.
    if (kind == FontKind::TrueType)
      title->markSystemFontDirty();
    title->assignSystemFontSize(fontSize);
    kind = FontKind::System;
  }
  refreshNodeSize();
}

void TabHeader::confirmTouch()
{
  // The hold lets the code ask, after the handlers in Widget::confirmTouch have run, whether this
  // header is still in place.
  const HandlerHold hold(this);
  // Goes to Widget rather than AbstractCheckButton, and a ticked header returns below. A second
  // tap on the selected header therefore neither unticks it nor raises another change.
  Widget::confirmTouch();
  if (!hold.stillPlaced() || isTicked())
    return;
  setTicked(true);
  raiseTickChanged(true);
}

void TabHeader::raiseTickChanged(bool nowTicked)
{
  // A header outside a control reports nothing, not even to eventCallback.
  if (owner == nullptr)
    return;
  const HandlerHold hold(this);
  if (selectedCallback)
  {
    // The index is looked up at the time of the event instead of being stored, since inserts and
    // removals shift it.
    for (std::int32_t i = 0; i < owner->tabCount(); ++i)
      if (owner->headerAt(i) == this)
      {
        // A local copy runs, so the stored callback can be cleared or replaced during the call, as
        // forgetTabsThatLeft does when a handler detaches this tab.
        const SelectedCallback callback = selectedCallback;
        callback(i, nowTicked ? EventType::Selected : EventType::Unselected);
        break;
      }
    // The control's own callback may have taken the header away.
    if (!hold.stillPlaced())
      return;
  }
  if (eventCallback)
  {
    const EventCallback callback = eventCallback;
    callback(this, nowTicked ? 0 : 1);
  }
}

void TabHeader::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<TabHeader*>(model);
  if (other == nullptr)
    return;
  AbstractCheckButton::copyKindProperties(model);
  kind = other->kind;
  fontSize = other->fontSize;
  // The owner is not copied, so the copy stays silent until addTabAt gives it one, and addTabAt
  // replaces this callback too.
  selectedCallback = other->selectedCallback;
}

// ---- Control ----

TabControl::TabControl()
{
  contentExtent = Extent2F(200.0f, 200.0f);
}

TabControl::~TabControl()
{
  // A header can outlive the control if someone else holds it. Clearing its owner makes
  // raiseTickChanged return before it reaches the stored callback, which still captures this
  // control. Only the records are deleted here, not the nodes.
  for (Tab* tab : tabs)
  {
    if (tab->header != nullptr && tab->header->owner == this)
      tab->header->owner = nullptr;
    delete tab;
  }
}

TabControl* TabControl::make()
{
  return makePrepared<TabControl>();
}

TabHeader* TabControl::headerAt(std::int32_t index) const
{
  if (index < 0 || index >= tabCount())
    return nullptr;
  return tabs[static_cast<std::size_t>(index)]->header;
}

Layout* TabControl::containerAt(std::int32_t index) const
{
  if (index < 0 || index >= tabCount())
    return nullptr;
  return tabs[static_cast<std::size_t>(index)]->container;
}

std::int32_t TabControl::selectedIndex() const
{
  // The list holds no null records, so a null selection is not found and gives -1.
  auto found = std::find(tabs.begin(), tabs.end(), selected);
  return found == tabs.end() ? -1 : static_cast<std::int32_t>(found - tabs.begin());
}

// The anchor is the middle of the header edge that touches the page, so an enlarged header grows
// away from the page instead of over it.
Vector2F TabControl::headerAnchor() const
{
  switch (dock)
  {
  case HeaderDock::Top:
    return Vector2F(0.5f, 0.0f);
  case HeaderDock::Left:
    return Vector2F(1.0f, 0.5f);
  case HeaderDock::Bottom:
    return Vector2F(0.5f, 1.0f);
  case HeaderDock::Right:
    return Vector2F(0.0f, 0.5f);
  }
  return Vector2F(0.5f, 0.0f);
}

void TabControl::deactivate(Tab* tab)
{
  if (tab == nullptr)
    return;
  // Unselected headers sit at -2 and the selected one at -1, so the enlarged header covers its
  // neighbours. Pages are attached at -3, below both.
  changeProtectedChildDepth(tab->header, -2);
  tab->header->assignScale(1.0f);
  tab->header->setTicked(false);
  tab->container->assignVisibility(false);
}

void TabControl::activate(Tab* tab)
{
  if (tab == nullptr)
    return;
  changeProtectedChildDepth(tab->header, -1);
  tab->header->assignScale(1.0f + selectedZoom);
  tab->header->setTicked(true);
  tab->container->assignVisibility(true);
}

void TabControl::fitHeader(TabHeader* header)
{
  // The qualified call skips TabHeader::sizeChanged, so the title is not centred again here; the
  // renderers are then fitted at once.
  header->AbstractCheckButton::sizeChanged();
  header->fitRenderers();
}

void TabControl::addTabAt(std::int32_t index, TabHeader* header, Layout* container)
{
  // An index equal to the count appends: with three tabs, 3 is accepted and 4 is ignored.
  if (header == nullptr || container == nullptr || index < 0 || index > tabCount())
    return;
  attachProtectedChildWithTag(container, -3, -1);
  attachProtectedChildWithTag(header, -2, -1);
  // The control owns this record and deletes it in forgetTabsThatLeft or in the destructor.
  auto* tab = new Tab{header, container};
  tabs.insert(tabs.begin() + index, tab);
  header->owner = this;
  header->selectedCallback = [this](std::int32_t at, TabHeader::EventType event)
  { handleHeaderEvent(at, event); };
  // A tab added to an empty control is selected at once, which also runs the tabChanged callback.
  // Later tabs start unticked with their page hidden.
  if (tabs.size() == 1)
    handleHeaderEvent(0, TabHeader::EventType::Selected);
  else
    deactivate(tab);
  const Extent2F headerSize(static_cast<float>(headerWidth), static_cast<float>(headerHeight));
  header->assignContentExtent(headerSize);
  header->assignAnchor(headerAnchor());
  // The two flags must be opposites: when the control ignores texture sizes, the header has to use
  // its assigned size. The extent is assigned again after the switch so that it holds under the
  // new mode.
  if (header->isIgnoringContentSize() == ignoreHeaderTextureSize)
  {
    header->assignIgnoreContentSize(!ignoreHeaderTextureSize);
    if (ignoreHeaderTextureSize)
      header->assignContentExtent(headerSize);
    fitHeader(header);
  }
  // Headers before the index keep their places; the new one and those after it move along by one.
  layoutHeaders(static_cast<std::size_t>(index));
  // A zero size in both directions means the page area has not been worked out yet. Otherwise only
  // the new page needs placing.
  if (containerSize.width == 0.0f && containerSize.height == 0.0f)
  {
    layoutContainers();
  }
  else
  {
    container->assignPosition(containerPosition);
    container->assignContentExtent(containerSize);
  }
}

bool TabControl::holdsTabNode(const Node* node) const
{
  return std::any_of(tabs.begin(), tabs.end(),
                     [node](const Tab* tab) { return tab->header == node || tab->container == node; });
}

template <typename Detach> void TabControl::detachKeepingTabs(bool cleanup, Detach detach)
{
  // The detach may drop the last reference to a header; its record must still be readable after.
  RefVector<Node> held;
  for (Tab* tab : tabs)
  {
    held.append(tab->header);
    held.append(tab->container);
  }
  detach();
  forgetTabsThatLeft(cleanup);
}

void TabControl::forgetTabsThatLeft(bool cleanup)
{
  // Works in two passes: records leave the list first and nodes are detached second, so nothing
  // reached from a detach finds a half-removed tab.
  std::vector<Tab*> gone;
  for (auto it = tabs.begin(); it != tabs.end();)
  {
    Tab* tab = *it;
    if (tab->header->readParent() == this && tab->container->readParent() == this)
    {
      ++it;
      continue;
    }
    gone.push_back(tab);
    it = tabs.erase(it);
    // No other tab is chosen in its place, so selectedIndex gives -1 until the next selection.
    if (tab == selected)
      selected = nullptr;
  }
  for (Tab* tab : gone)
  {
    if (tab->header->owner == this)
    {
      tab->header->owner = nullptr;
      tab->header->selectedCallback = nullptr;
    }
    // A header without its page, or a page without its header, has no use here.
    for (Node* half : {static_cast<Node*>(tab->header), static_cast<Node*>(tab->container)})
      if (half->readParent() == this)
        Widget::detachProtectedChild(half, cleanup);
    delete tab;
  }
  if (!gone.empty())
    layoutHeaders(0);
}

void TabControl::detachChild(Node* child, bool cleanup)
{
  // Headers and pages are protected children, so a request to detach one as an ordinary child is
  // sent down the protected path.
  if (child != nullptr && holdsTabNode(child))
    detachProtectedChild(child, cleanup);
  else
    Widget::detachChild(child, cleanup);
}

void TabControl::detachProtectedChild(Node* child, bool cleanup)
{
  detachKeepingTabs(cleanup, [&] { Widget::detachProtectedChild(child, cleanup); });
}

void TabControl::detachAllProtectedChildren(bool cleanup)
{
  detachKeepingTabs(cleanup, [&] { Widget::detachAllProtectedChildren(cleanup); });
}

// Places headers from the given position on, counted from the left for top and bottom docks and
// from the top for side docks. For a 200 by 200 control with 50 by 20 headers docked at the top,
// tab 0 lands at (25, 180) and tab 1 at (75, 180); docked left, they land at (50, 190) and (50,
// 170).
void TabControl::layoutHeaders(std::size_t from)
{
  const float W = contentExtent.width;
  const float H = contentExtent.height;
  const float w = static_cast<float>(headerWidth);
  const float h = static_cast<float>(headerHeight);
  for (std::size_t j = from; j < tabs.size(); ++j)
  {
    const float i = static_cast<float>(j);
    Vector2F at;
    switch (dock)
    {
    case HeaderDock::Top:
      at = Vector2F(w / 2.0f + w * i, H - h);
      break;
    case HeaderDock::Left:
      at = Vector2F(w, H - h / 2.0f - h * i);
      break;
    case HeaderDock::Bottom:
      at = Vector2F(w / 2.0f + w * i, h);
      break;
    case HeaderDock::Right:
      at = Vector2F(W - w, H - h / 2.0f - h * i);
      break;
    }
    tabs[j]->header->assignPosition(at);
  }
}

// Gives every page, hidden ones included, the area the headers leave free. A 200 by 200 control
// with 50 by 20 headers gets a 200 by 180 page at (0, 0) for the top dock and a 150 by 200 page at
// (50, 0) for the left dock.
void TabControl::layoutContainers()
{
  const float W = contentExtent.width;
  const float H = contentExtent.height;
  const float w = static_cast<float>(headerWidth);
  const float h = static_cast<float>(headerHeight);
  switch (dock)
  {
  case HeaderDock::Top:
    containerPosition = Vector2F(0.0f, 0.0f);
    containerSize = Extent2F(W, H - h);
    break;
  case HeaderDock::Left:
    containerPosition = Vector2F(w, 0.0f);
    containerSize = Extent2F(W - w, H);
    break;
  case HeaderDock::Bottom:
    containerPosition = Vector2F(0.0f, h);
    containerSize = Extent2F(W, H - h);
    break;
  case HeaderDock::Right:
    containerPosition = Vector2F(0.0f, 0.0f);
    containerSize = Extent2F(W - w, H);
    break;
  }
  for (Tab* tab : tabs)
  {
    tab->container->assignPosition(containerPosition);
    tab->container->assignContentExtent(containerSize);
  }
}

void TabControl::selectTab(std::int32_t index)
{
  handleHeaderEvent(index, TabHeader::EventType::Selected);
}

void TabControl::handleHeaderEvent(std::int32_t index, TabHeader::EventType event)
{
  const bool valid = index >= 0 && index < tabCount();
  if (event == TabHeader::EventType::Selected)
  {
    // The old tab is closed even when the index is out of range, so selectTab(-1) clears the
    // selection.
    deactivate(selected);
    selected = nullptr;
    if (valid)
    {
      selected = tabs[static_cast<std::size_t>(index)];
      activate(selected);
    }
  }
  else if (valid && tabs[static_cast<std::size_t>(index)] == selected)
  {
    deactivate(selected);
    selected = nullptr;
  }
  if (tabChanged)
  {
    // A copy runs: the callback may replace itself.
    const TabChangedCallback callback = tabChanged;
    // Runs after every event, including one that leaves the selection as it was; the index is -1
    // when no tab is selected.
    callback(selectedIndex(), EventType::SelectChanged);
  }
}

void TabControl::assignHeaderWidth(float width)
{
  // The fraction is dropped, so 50.9 becomes 50.
  headerWidth = static_cast<std::int32_t>(width);
  if (dock == HeaderDock::Top || dock == HeaderDock::Bottom)
    layoutHeaders(0);
  else
    layoutContainers();
}

void TabControl::assignHeaderHeight(float height)
{
  headerHeight = static_cast<std::int32_t>(height);
  if (dock == HeaderDock::Left || dock == HeaderDock::Right)
    layoutHeaders(0);
  else
    layoutContainers();
}

void TabControl::assignHeaderDock(HeaderDock value)
{
  if (value == dock)
    return;
  dock = value;
  layoutHeaders(0);
  layoutContainers();
  for (Tab* tab : tabs)
    tab->header->assignAnchor(headerAnchor());
}

void TabControl::assignHeaderSelectedZoom(float zoom)
{
  if (zoom == selectedZoom)
    return;
  selectedZoom = zoom;
  if (selected != nullptr)
    selected->header->assignScale(1.0f + selectedZoom);
}

void TabControl::setIgnoreHeaderTextureSize(bool on)
{
  if (on == ignoreHeaderTextureSize)
    return;
  ignoreHeaderTextureSize = on;
  for (Tab* tab : tabs)
  {
    // The flags are opposites, as in addTabAt: ignoring the texture size makes each header use the
    // size assigned here.
    tab->header->assignIgnoreContentSize(!on);
    if (on)
      tab->header->assignContentExtent(
          Extent2F(static_cast<float>(headerWidth), static_cast<float>(headerHeight)));
    fitHeader(tab->header);
  }
}

void TabControl::sizeChanged()
{
  layoutHeaders(0);
  layoutContainers();
}

void TabControl::copyKindProperties(Widget* model)
{
  auto* other = dynamic_cast<TabControl*>(model);
  if (other == nullptr)
    return;
  // Copies settings and the listener, not the tabs, and lays nothing out itself.
  headerHeight = other->headerHeight;
  headerWidth = other->headerWidth;
  dock = other->dock;
  selectedZoom = other->selectedZoom;
  tabChanged = other->tabChanged;
}

} // namespace engine::ui
