// The tab control: the first tab selected on insertion and later ones deactivated, header and
// container placement for each dock, taps on headers selecting (and re-tapping changing nothing),
// deselecting by an index outside the tabs, and bitmap-font titles by an upper-case extension.
#include "engine/widgets/TabControl.h"
#include "engine/text/BMFontConfiguration.h"
#include "engine/text/FontAtlasRegistry.h"
#include "engine/text/Label.h"
#include "tests/engine/widgets/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

namespace tabcontrol_test
{

using namespace engine;
using engine::ui::TabControl;
using Dock = TabControl::HeaderDock;

// Builds tab controls in the fixture's scene and checks which tab is selected, where headers and
// containers are placed, and how a title's font kind is chosen. Most tests start from makeTabs,
// which adds three tabs, attaches the control and then empties the shared change log, so the log
// holds only what the test itself causes. Selection is driven both by taps and by direct calls,
// and is read back through the index, the header's state and the container's visibility. Teardown
// empties the static font caches before the fixture's own teardown.
class TabControlTest : public widgettest::WidgetFixture
{
protected:
  void TearDown() override
  {
    BMFontConfiguration::purgeCache();
    FontAtlasRegistry::purgeAll();
    WidgetFixture::TearDown();
  }
  // A 200 x 200 control centred at (300, 300) with three tabs, logging selection changes.
  TabControl* makeTabs(Dock dock = Dock::Top)
  {
    TabControl* tabs = TabControl::make();
    tabs->assignHeaderDock(dock);
    tabs->setTabChangedCallback([this](std::int32_t index, TabControl::EventType)
                                { changes.push_back(index); });
    for (int i = 0; i < 3; ++i)
      tabs->addTabAt(i, ui::TabHeader::make(), ui::Layout::make());
    tabs->assignPosition(Vector2F(300.0f, 300.0f));
    scene->attachChild(tabs);
    changes.clear();
    return tabs;
  }

  std::vector<std::int32_t> changes;
};

TEST_F(TabControlTest, TheFirstTabIsSelectedAndLaterOnesStartInactive)
{
  TabControl* tabs = makeTabs();
  EXPECT_EQ(tabs->selectedIndex(), 0);
  // The selected header has the higher depth, -1 against -2, so it draws over its neighbours, and
  // it is enlarged to 1.1.
  EXPECT_EQ(tabs->headerAt(0)->readLocalDepth(), -1);
  EXPECT_FLOAT_EQ(tabs->headerAt(0)->readScaleX(), 1.1f);
  EXPECT_TRUE(tabs->headerAt(0)->isTicked());
  EXPECT_TRUE(tabs->containerAt(0)->readVisibility());
  for (std::int32_t i = 1; i < 3; ++i)
  {
    EXPECT_EQ(tabs->headerAt(i)->readLocalDepth(), -2) << i;
    EXPECT_FLOAT_EQ(tabs->headerAt(i)->readScaleX(), 1.0f) << i;
    EXPECT_FALSE(tabs->headerAt(i)->isTicked()) << i;
    EXPECT_FALSE(tabs->containerAt(i)->readVisibility()) << i;
  }
  // An index past the end is ignored.
  tabs->addTabAt(5, ui::TabHeader::make(), ui::Layout::make());
  EXPECT_EQ(tabs->tabCount(), 3);
}

TEST_F(TabControlTest, HeadersAndContainersFollowTheDock)
{
  struct Case
  {
    Dock dock;
    Vector2F header0;
    Vector2F header1;
    Vector2F anchor;
    Vector2F containerAt;
    Extent2F containerSize;
  };
  // Headers are 50 x 20 in a 200 x 200 control. On top they run from the left, centred at x 25 and
  // 75, with their lower edge at 180, which leaves a container 180 high. On the left they run
  // downwards, centred at y 190 and 170, with their right edge at x 50, which leaves a container
  // 150 wide.
  const Case cases[] = {
      {Dock::Top, {25.0f, 180.0f}, {75.0f, 180.0f}, {0.5f, 0.0f}, {0.0f, 0.0f}, {200.0f, 180.0f}},
      {Dock::Left, {50.0f, 190.0f}, {50.0f, 170.0f}, {1.0f, 0.5f}, {50.0f, 0.0f}, {150.0f, 200.0f}},
      {Dock::Bottom, {25.0f, 20.0f}, {75.0f, 20.0f}, {0.5f, 1.0f}, {0.0f, 20.0f}, {200.0f, 180.0f}},
      {Dock::Right, {150.0f, 190.0f}, {150.0f, 170.0f}, {0.0f, 0.5f}, {0.0f, 0.0f}, {150.0f, 200.0f}},
  };
  for (const Case& c : cases)
  {
    // Built on the top dock and then moved, so the move is what places them.
    TabControl* tabs = makeTabs();
    tabs->assignHeaderDock(c.dock);
    const auto dock = static_cast<int>(c.dock);
    EXPECT_FLOAT_EQ(tabs->headerAt(0)->readPosition().x, c.header0.x) << dock;
    EXPECT_FLOAT_EQ(tabs->headerAt(0)->readPosition().y, c.header0.y) << dock;
    EXPECT_FLOAT_EQ(tabs->headerAt(1)->readPosition().x, c.header1.x) << dock;
    EXPECT_FLOAT_EQ(tabs->headerAt(1)->readPosition().y, c.header1.y) << dock;
    // The anchor lies on the header edge that touches the container, so a selected header scaled
    // by 1.1 grows away from the container and not into it.
    EXPECT_FLOAT_EQ(tabs->headerAt(1)->readAnchor().x, c.anchor.x) << dock;
    EXPECT_FLOAT_EQ(tabs->headerAt(1)->readAnchor().y, c.anchor.y) << dock;
    // Hidden containers are checked as well: all three share one place and size, whichever is
    // selected.
    for (std::int32_t i = 0; i < 3; ++i)
    {
      EXPECT_FLOAT_EQ(tabs->containerAt(i)->readPosition().x, c.containerAt.x) << dock;
      EXPECT_FLOAT_EQ(tabs->containerAt(i)->readPosition().y, c.containerAt.y) << dock;
      EXPECT_FLOAT_EQ(tabs->containerAt(i)->readContentExtent().width, c.containerSize.width) << dock;
      EXPECT_FLOAT_EQ(tabs->containerAt(i)->readContentExtent().height, c.containerSize.height) << dock;
    }
    EXPECT_FLOAT_EQ(tabs->headerAt(2)->readContentExtent().width, 50.0f) << dock;
    // Each case builds its own control at the same position, so the old one leaves first.
    scene->detachChild(tabs, true);
  }
}

TEST_F(TabControlTest, TappingAHeaderSelectsItsTabAndTappingItAgainChangesNothing)
{
  TabControl* tabs = makeTabs();
  // Header 1 spans the control's x 50..100 and y 180..200: scene (250..300, 380..400).
  tap(275.0f, 390.0f);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(changes, (std::vector<std::int32_t>{1}));
  EXPECT_FALSE(tabs->containerAt(0)->readVisibility());
  EXPECT_TRUE(tabs->containerAt(1)->readVisibility());
  // Losing the selection also undoes the enlargement.
  EXPECT_FLOAT_EQ(tabs->headerAt(0)->readScaleX(), 1.0f);
  // The same point still hits header 1, now selected; the log must keep its single entry.
  tap(275.0f, 390.0f);
  EXPECT_EQ(tabs->selectedIndex(), 1);
  EXPECT_EQ(changes, (std::vector<std::int32_t>{1}));
}

TEST_F(TabControlTest, SelectingAnIndexOutsideTheTabsDeselects)
{
  TabControl* tabs = makeTabs();
  // Deselecting is reported like any other change, with -1 as the index, and leaves no tab ticked
  // or shown.
  tabs->selectTab(-1);
  EXPECT_EQ(tabs->selectedIndex(), -1);
  EXPECT_FALSE(tabs->headerAt(0)->isTicked());
  EXPECT_FALSE(tabs->containerAt(0)->readVisibility());
  EXPECT_EQ(changes, (std::vector<std::int32_t>{-1}));
  // With nothing selected there is no old tab to deactivate, and selecting must still work from
  // that state.
  tabs->selectTab(2);
  EXPECT_EQ(tabs->selectedIndex(), 2);
  EXPECT_EQ(changes, (std::vector<std::int32_t>{-1, 2}));
}

TEST_F(TabControlTest, AnUpperCaseBitmapFontExtensionNamesABitmapFontTitle)
{
  ui::TabHeader* header = ui::TabHeader::make();
  // The font description below names this image as its only page, and its scaleW and scaleH match
  // the 64 x 64 size.
  imageFile("sheet", 64, 64);
  const std::string path = folder.path("TITLE.FNT");
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the header reads it. The font holds one glyph, id 65, the letter A.
  std::ofstream(path)
      << "info face=\"Tiny\" size=24 bold=0 italic=0 charset=\"\" unicode=1 stretchH=100 smooth=1 "
         "aa=1 padding=0,0,0,0 spacing=1,1\n"
         "common lineHeight=24 base=20 scaleW=64 scaleH=64 pages=1 packed=0\n"
         "page id=0 file=\"sheet.png\"\n"
         "chars count=1\n"
         "char id=65 x=0 y=0 width=20 height=24 xoffset=0 yoffset=0 xadvance=20 page=0 chnl=15\n";
  header->assignTitleFontName(path);
  EXPECT_EQ(header->fontKind(), ui::TabHeader::FontKind::BitmapFont);
  // The kind is checked on the header and on its label, since each reports its own.
  EXPECT_EQ(header->titleLabel()->readFontKind(), Label::FontKind::BitmapFont);
  // A name without the bitmap-font extension must switch the same header back to a system font, so
  // the earlier kind does not stick.
  header->assignTitleFontName("Helvetica");
  EXPECT_EQ(header->fontKind(), ui::TabHeader::FontKind::System);
}

} // namespace tabcontrol_test
