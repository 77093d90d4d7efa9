/*
 * Lays out a weapon table by duplicating the texts of one template row and two headings. The
 * constructor does the whole job in order: it finds the controls, collects the weapons that have a
 * default attack, adds range headings, sorts, resizes the scrolled area and then places the rows
 * from the top down. The resizing has to come before the rows, because the change in height shifts
 * every starting position. After that only the scroll handlers run, and they work on the scroll
 * view alone.
 */
#include "game/wincontrollers/WeaponsChartController.h"

#include "engine/widgets/Layout.h"
#include "engine/widgets/ScrollView.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "game/menuui/WindowControlHelpers.h"
#include "game/menuui/ControlLookup.h"
#include "game/staticmodel/Mod.h"
#include "game/staticmodel/WeaponSpecManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace wincontrollers
{

namespace
{

constexpr const char* kChartOwner = "WeaponsChart";

// Pairs a weapon with its default attack so that the table is looked up once. The attack is never
// null, as weapons without one are skipped before this is filled.
struct ChartedWeapon
{
  const staticmodel::RangedWeaponSpec* spec;
  const staticmodel::RangeEffectTable* attack;
};

// A copy of a template text, added to the template's parent.
engine::ui::Text* chartCopyOf(engine::ui::Text* model)
{
  auto* copy = dynamic_cast<engine::ui::Text*>(model->duplicate());
  if (copy != nullptr && model->readParent() != nullptr)
  {
    model->readParent()->attachChild(copy);
  }
  return copy;
}

bool hasArmour(staticmodel::Era era)
{
  return era == staticmodel::Era::WW2 || era == staticmodel::Era::Space || era == staticmodel::Era::Modern;
}

} // namespace

WeaponsChartController::WeaponsChartController(engine::Node* root, scripting::CommandManager& commands,
                                               staticmodel::WeaponSpecManager& weapons,
                                               const staticmodel::Mod& mod)
    : root(root), commandManager(commands)
{
  engine::ui::Text* nameText = menuui::requireText(root, "weaponNameText0", kChartOwner);
  engine::ui::Text* vsSoft = menuui::requireText(root, "vsSoftText0", kChartOwner);
  engine::ui::Text* vsArmoured = menuui::requireText(root, "vsArmouredText0", kChartOwner);
  engine::ui::Text* cell = menuui::requireText(root, "cell1", kChartOwner);
  engine::ui::Text* heading1 = menuui::requireText(root, "heading1", kChartOwner);
  engine::ui::Text* heading2 = menuui::requireText(root, "heading2", kChartOwner);
  scrollView = menuui::requireScrollView(root, "mainScrollView", kChartOwner);
  slider = menuui::findNamedSlider(root, "mainSlider");
  // A missing template control ends the construction before any text is moved or copied. The
  // slider is left out of this test because it is merely hidden when present.
  if (nameText == nullptr || nameText->readParent() == nullptr || vsSoft == nullptr ||
      vsArmoured == nullptr || cell == nullptr || heading1 == nullptr || heading2 == nullptr ||
      scrollView == nullptr)
  {
    return;
  }
  if (slider != nullptr)
  {
    slider->assignVisibility(false);
  }

  std::vector<ChartedWeapon> charted;
  // Ends as the longest range of any charted weapon, which is the number of the last heading.
  std::int32_t ranges = 0;
  for (const std::string& name : weapons.weaponNames())
  {
    const staticmodel::RangedWeaponSpec* spec = weapons.rangedWeaponSpecQuiet(name);
    const staticmodel::RangeEffectTable* attack = spec != nullptr ? spec->defaultAttack() : nullptr;
    if (attack == nullptr)
    {
      continue;
    }
    charted.push_back({spec, attack});
    ranges = std::max(ranges, attack->maxRange());
  }

  // The two headings of the window file set the column width. With heading1 at x 100 and heading2
  // at 140 the spacing is 40, so heading 3 lands at 180 and heading 4 at 220. A longest range of 2
  // or less adds no heading.
  const float spacing = heading2->readPositionX() - heading1->readPositionX();
  for (std::int32_t n = 3; n <= ranges; ++n)
  {
    if (engine::ui::Text* heading = chartCopyOf(heading1))
    {
      heading->assignPosition(engine::Vector2F(
          heading2->readPositionX() + static_cast<float>(n - 2) * spacing, heading2->readPositionY()));
      heading->replaceText(std::to_string(n));
    }
  }

  // Byte order, a prefix before the longer name; equal names keep no particular order.
  std::sort(charted.begin(), charted.end(),
            [](const ChartedWeapon& a, const ChartedWeapon& b)
            { return a.spec->displayName() < b.spec->displayName(); });

  // Room for two lines of text and a gap, rounded up to whole units: a text 18 high gives 43.2, so
  // 44.
  const float rowHeight = std::ceil(nameText->readContentExtent().height * 2.4f);
  const engine::Extent2F view = scrollView->readContentExtent();
  const float oldHeight = scrollView->contentAreaSize().height;
  // The area is never shorter than the view: 10 rows of 44 need 440, but a view 600 high keeps it
  // at 600.
  const float newHeight = std::max(rowHeight * static_cast<float>(charted.size()), view.height);
  scrollView->resizeContentArea(engine::Extent2F(scrollView->contentAreaSize().width, newHeight));
  menuui::showScrolling(scrollView, nameText);
  // Positions count upward from the bottom, so a taller area must lift the first row by the same
  // amount to keep its distance from the top. Growing from 500 to 900 lifts it by 400; a shrinking
  // area gives a negative growth and lowers it.
  const float growth = newHeight - oldHeight;
  float nameY = nameText->readPositionY() + growth;
  float softY = vsSoft->readPositionY() + growth;
  float armouredY = vsArmoured->readPositionY() + growth;
  float y = cell->readPositionY() + growth;
  // The drop from the soft line to the armoured line, used below for the second number of each
  // cell.
  const float armouredOffset = vsSoft->readPositionY() - vsArmoured->readPositionY();
  const bool armour = hasArmour(mod.era());
  // In these two eras the first column shows the effect against a charging enemy in place of the
  // plain effect at range 1.
  const bool chargingFirst = mod.era() == staticmodel::Era::Napoleonic || mod.era() == staticmodel::Era::ACW;

  engine::ui::Text* rowName = nameText;
  engine::ui::Text* rowSoft = vsSoft;
  engine::ui::Text* rowArmoured = vsArmoured;
  for (std::size_t j = 0; j < charted.size(); ++j)
  {
    if (j > 0)
    {
      rowName = chartCopyOf(rowName);
      rowSoft = chartCopyOf(rowSoft);
      rowArmoured = chartCopyOf(rowArmoured);
      if (rowName == nullptr || rowSoft == nullptr || rowArmoured == nullptr)
      {
        return;
      }
    }
    rowName->assignPositionY(nameY);
    rowSoft->assignPositionY(softY);
    rowArmoured->assignPositionY(armouredY);
    rowName->replaceText(charted[j].spec->displayName());
    const staticmodel::RangeEffectTable& attack = *charted[j].attack;
    for (std::int32_t k = 0; k < attack.maxRange(); ++k)
    {
      // The template cell itself becomes the first number and the model for all others. It keeps
      // its own x there, so later reads of its x still give the first column.
      engine::ui::Text* valueCell = j == 0 && k == 0 ? cell : chartCopyOf(cell);
      if (valueCell == nullptr)
      {
        continue;
      }
      const float x = cell->readPositionX() + spacing * static_cast<float>(k);
      valueCell->assignPosition(engine::Vector2F(x, y));
      // k counts columns from 0 while ranges count from 1, so k = 2 asks for the effect at range
      // 3.
      const float v = k == 0 && chargingFirst ? attack.vsCharging() : attack.effectAtRange(k + 1, false);
      if (armour)
      {
        valueCell->replaceText(fmt::format("{:.0f}", v));
        if (engine::ui::Text* armoured = chartCopyOf(cell))
        {
          armoured->assignPosition(engine::Vector2F(x, y - armouredOffset));
          armoured->replaceText(fmt::format("{:.0f}", attack.effectAtRange(k + 1, true)));
        }
      }
      else
      {
        // Without armour the effect is a fraction: 0.35 is shown as 35%.
        valueCell->replaceText(fmt::format("{:.0f}%", v * 100.0f));
      }
    }
    nameY -= rowHeight;
    softY -= rowHeight;
    armouredY -= rowHeight;
    y -= rowHeight;
    if (!armour)
    {
      rowSoft->assignVisibility(false);
      rowArmoured->assignVisibility(false);
    }
  }
}

bool WeaponsChartController::onWheel(const engine::Vector2F& location, float notches)
{
  return menuui::turnWheelOver(scrollView, location, notches, menuui::WheelHitTest::None);
}

bool WeaponsChartController::onScroll(const engine::Vector2F& location, const engine::Vector2F& delta)
{
  return menuui::scrollByWheel(scrollView, location, delta, menuui::WheelHitTest::None);
}

} // namespace wincontrollers
