// Tabs: a control showing one of several page containers, chosen by a row or column of headers along
// one of its edges. Each header is a check button with a title; tapping an unselected header selects
// its tab, enlarges the header and shows its container.
#pragma once

#include "engine/foundation/Colour.h"
#include "engine/widgets/CheckBox.h"
#include "engine/widgets/Layout.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine
{
class Label;
}

namespace engine::ui
{

class TabControl;

class TabHeader : public AbstractCheckButton
{
public:
  enum class EventType : std::int32_t
  {
    Selected = 0,
    Unselected = 1,
  };
  enum class FontKind : std::int32_t
  {
    System = 0,
    TrueType = 1,
    BitmapFont = 2,
  };
  using SelectedCallback = std::function<void(std::int32_t, EventType)>;

  // Headers are tapped to choose their tab, so they take touches from the start.
  TabHeader() { assignTouchEnabled(true); }
  ~TabHeader() override;

  static TabHeader* make();

  std::string describe() const override { return "TabHeader"; }
  void prepareRenderers() override;
  void sizeChanged() override;
  void confirmTouch() override;
  void copyKindProperties(Widget* model) override;
  void raiseTickChanged(bool nowTicked) override;
  Widget* makeBlankCopy() override { return TabHeader::make(); }

  void assignTitleText(const std::string& text);
  void assignTitleColour(const ByteRGBA& colour);
  void assignTitleFontSize(float size);
  void assignTitleFontName(const std::string& name);
  Label* titleLabel() const { return title; }
  FontKind fontKind() const { return kind; }
  float titleFontSize() const { return fontSize; }

private:
  friend class TabControl;
  void centreTitle();
  void refreshNodeSize();

  Label* title = nullptr;
  float fontSize = 12.0f;
  TabControl* owner = nullptr;
  SelectedCallback selectedCallback;
  FontKind kind = FontKind::System;
};

class TabControl : public Widget
{
public:
  enum class HeaderDock : std::int32_t
  {
    Top = 0,
    Left = 1,
    Bottom = 2,
    Right = 3,
  };
  enum class EventType : std::int32_t
  {
    SelectChanged = 0,
  };
  using TabChangedCallback = std::function<void(std::int32_t, EventType)>;

  struct Tab
  {
    TabHeader* header = nullptr;
    Layout* container = nullptr;
  };

  TabControl();
  ~TabControl() override;

  static TabControl* make();

  std::string describe() const override { return "TabControl"; }
  void sizeChanged() override;
  void copyKindProperties(Widget* model) override;
  Widget* makeBlankCopy() override { return TabControl::make(); }
  // A header or container that leaves the control takes its whole tab with it (the other half
  // leaves too), so that the tab records only ever name nodes the control holds.
  void detachChild(Node* child, bool cleanup) override;
  void detachProtectedChild(Node* child, bool cleanup) override;
  void detachAllProtectedChildren(bool cleanup) override;

  void addTabAt(std::int32_t index, TabHeader* header, Layout* container);
  void selectTab(std::int32_t index);
  void handleHeaderEvent(std::int32_t index, TabHeader::EventType event);
  void assignHeaderWidth(float width);
  void assignHeaderHeight(float height);
  void assignHeaderDock(HeaderDock dock);
  void assignHeaderSelectedZoom(float zoom);
  void setIgnoreHeaderTextureSize(bool on);
  void setTabChangedCallback(const TabChangedCallback& callback) { tabChanged = callback; }

  std::int32_t tabCount() const { return static_cast<std::int32_t>(tabs.size()); }
  TabHeader* headerAt(std::int32_t index) const;
  Layout* containerAt(std::int32_t index) const;
  std::int32_t selectedIndex() const;
  HeaderDock headerDock() const { return dock; }

private:
  void deactivate(Tab* tab);
  void activate(Tab* tab);
  Vector2F headerAnchor() const;
  void layoutHeaders(std::size_t from);
  void layoutContainers();
  void fitHeader(TabHeader* header);
  bool holdsTabNode(const Node* node) const;
  // Runs a detach with every tab's nodes held, then lets go of the tabs that lost a node.
  template <typename Detach> void detachKeepingTabs(bool cleanup, Detach detach);
  void forgetTabsThatLeft(bool cleanup);

  TabChangedCallback tabChanged;
  Tab* selected = nullptr;
  std::int32_t headerHeight = 20;
  std::int32_t headerWidth = 50;
  HeaderDock dock = HeaderDock::Top;
  Vector2F containerPosition;
  Extent2F containerSize;
  float selectedZoom = 0.1f;
  bool ignoreHeaderTextureSize = true;
  std::vector<Tab*> tabs;
};

} // namespace engine::ui
